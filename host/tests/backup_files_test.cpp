// The automatic backups' names, the texts taken as one, and the files on disk (real files in a folder of the
// test's own).

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "backup_files.hpp"

using namespace arvelo::host;
namespace fs = std::filesystem;

namespace {

// Reads in binary mode so the comparison is byte for byte. A file that cannot be opened gives an
// empty string, not an error.
std::string readText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Replaces an existing file. The temporary stream is closed at the end of the statement, so the
// next read sees the whole text.
void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The payload goes into the JSON as it is, so a caller has to pass quotes and line breaks already
// escaped.
std::string backupText(const std::string& payload) {
    return R"({"type":"stundenwacht-encrypted-backup-v1","createdAt":"2026-03-09T07:05:03.000Z","payload":")" + payload +
           R"("})";
}

// Keeps the order of the list, so comparing the result checks the sorting as well as the names.
std::vector<std::string> namesIn(const std::vector<BackupFile>& files) {
    std::vector<std::string> names;
    for (const auto& file : files) names.push_back(file.name);
    return names;
}

// Gives each test an empty data folder of its own. SetUp does not create the backup folder below
// it, so a test can see what happens before the first write.
class BackupFiles : public ::testing::Test {
protected:
    fs::path dataDir;

    void SetUp() override {
        // Process id and test name together keep parallel runs and different tests out of each
        // other's files.
        dataDir = fs::temp_directory_path() /
                  ("arvelo-backup-files-" + std::to_string(getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An earlier run that was killed may have left a folder under the same process id.
        fs::remove_all(dataDir);
        fs::create_directories(dataDir);
    }
    // Runs after a failed ASSERT too, so a failing test does not leave its folder behind.
    void TearDown() override { fs::remove_all(dataDir); }
};

}  // namespace

// A name counts only if all of it fits the pattern and its date and time exist: 29 February passes
// for 2024 and fails for 2025. The suffix starts at 2, since the first backup of a second has
// none, so -0, -1 and -02 are refused. The name with a zero byte is built with its length, 36 + 1
// + 4 = 41; otherwise it would end at .json and pass as valid.
TEST(BackupNames, AcceptsOnlyTheHostsOwnNames) {
    struct Case {
        std::string name;
        bool own;
    } cases[] = {
        {"arvelo-backup_2026-03-09_070503.json", true},
        {"arvelo-backup_2026-03-09_070503-2.json", true},
        {"arvelo-backup_2026-03-09_070503-17.json", true},
        {"arvelo-backup_2024-02-29_235959.json", true},
        // Paths, and names that lead out of the folder.
        {"../arvelo-backup_2026-03-09_070503.json", false},
        {"backups/arvelo-backup_2026-03-09_070503.json", false},
        {"/tmp/arvelo-backup_2026-03-09_070503.json", false},
        {"arvelo-backup_2026-03-09_070503.json/..", false},
        {"..", false},
        {".", false},
        {"", false},
        // A write in progress, and other endings.
        {".arvelo-backup-Ab12Cd.tmp", false},
        {".arvelo-backup_2026-03-09_070503.json", false},
        {"arvelo-backup_2026-03-09_070503.json.tmp", false},
        {"arvelo-backup_2026-03-09_070503.JSON", false},
        {"arvelo-backup_2026-03-09_070503.txt", false},
        {"arvelo-backup_2026-03-09_070503", false},
        // The page's own export (minutes only), and near misses.
        {"arvelo-backup_2026-03-09_0705.json", false},
        {"Arvelo-backup_2026-03-09_070503.json", false},
        {" arvelo-backup_2026-03-09_070503.json", false},
        {"arvelo-backup_2026-03-09_070503.json\n", false},
        {std::string("arvelo-backup_2026-03-09_070503.json\0.txt", 41), false},
        {"arvelo-backup_2026-3-09_070503.json", false},
        {"arvelo-backup_2026-03-09_070503-1.json", false},
        {"arvelo-backup_2026-03-09_070503-02.json", false},
        {"arvelo-backup_2026-03-09_070503-0.json", false},
        {"arvelo-backup_2026-03-09_070503-1234567.json", false},
        {"arvelo-backup_2026-03-09_070503--2.json", false},
        // Moments that never were.
        {"arvelo-backup_2026-13-09_070503.json", false},
        {"arvelo-backup_2026-00-09_070503.json", false},
        {"arvelo-backup_2026-02-30_070503.json", false},
        {"arvelo-backup_2025-02-29_070503.json", false},
        {"arvelo-backup_2026-03-00_070503.json", false},
        {"arvelo-backup_2026-03-09_240000.json", false},
        {"arvelo-backup_2026-03-09_076000.json", false},
        {"arvelo-backup_2026-03-09_070560.json", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isBackupName(c.name), c.own) << '"' << c.name << '"';

    // One-digit parts are padded with zeros, so 7:05:03 becomes 070503, and the names of different
    // seconds sort by time.
    const BackupMoment moment{2026, 3, 9, 7, 5, 3};
    EXPECT_EQ(makeBackupName(moment), "arvelo-backup_2026-03-09_070503.json");
    EXPECT_EQ(makeBackupName(moment, 3), "arvelo-backup_2026-03-09_070503-3.json");
    EXPECT_EQ(isoMoment(moment), "2026-03-09T07:05:03");
    const auto read = readBackupName("arvelo-backup_2026-03-09_070503-3.json");
    // read is dereferenced below, so a name that was not understood has to end the test here.
    ASSERT_TRUE(read);
    EXPECT_EQ(read->moment, moment);
    EXPECT_EQ(read->sequence, 3);
}

// The text must be one complete JSON object whose own "type" is exactly the encrypted kind. White
// space around it is allowed; an array around it, a key in other letter case or text after the
// closing brace is not.
TEST(BackupNames, TakesOnlyAnEncryptedBackupAsText) {
    const std::string type = R"("type":"stundenwacht-encrypted-backup-v1")";
    std::string largest = "{" + type + R"(,"pad":")";
    // Fills up to exactly the limit: the 2 taken off leaves room for the closing quote and brace.
    // The same text with one space more is still valid JSON, so only its length can refuse it.
    largest += std::string(BACKUP_TEXT_LIMIT - largest.size() - 2, 'a') + "\"}";
    ASSERT_EQ(largest.size(), BACKUP_TEXT_LIMIT);
    struct Case {
        std::string text;
        bool backup;
    } cases[] = {
        {"{" + type + "}", true},
        {backupText("abc"), true},
        {" {" + type + "} \n", true},
        {largest, true},
        {largest + " ", false},
        {"", false},
        {"null", false},
        {"[]", false},
        {"\"stundenwacht-encrypted-backup-v1\"", false},
        {"{}", false},
        {R"({"type":"stundenwacht-backup-v1"})", false},
        {R"({"type":1})", false},
        {R"({"Type":"stundenwacht-encrypted-backup-v1"})", false},
        {R"([{"type":"stundenwacht-encrypted-backup-v1"}])", false},
        {"{" + type, false},
        {"{" + type + "} x", false},
    };
    // The message shows only the first 80 bytes, since two of the texts are as long as the limit
    // or longer.
    for (const auto& c : cases) EXPECT_EQ(isBackupText(c.text), c.backup) << c.text.substr(0, 80);
}

// Follows one folder from its creation through three writes. std::nullopt from writeBackup means
// success, and the BackupFile passed in then describes the new file.
TEST_F(BackupFiles, AWriteIsListedAndReadBackExactly) {
    const fs::path folder = defaultBackupFolder(dataDir);
    EXPECT_EQ(folder, dataDir / "backups");
    EXPECT_TRUE(listBackups(folder).empty());  // not there yet

    // The payload mixes a non-ASCII letter with escaped characters, so a size counted in letters
    // or a text that was parsed and written anew would show up below.
    const std::string text = backupText("ä\\n\\\"first\\\"");
    BackupFile written;
    ASSERT_EQ(writeBackup(folder, text, {2026, 3, 8, 21, 0, 0}, written), std::nullopt);
    EXPECT_EQ(written.name, "arvelo-backup_2026-03-08_210000.json");
    EXPECT_EQ(written.size, text.size());
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    // The mask leaves only the permission bits: the new folder is open to its owner and to nobody
    // else.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(readText(folder / written.name), text);

    // Two on the next day in the same second: the later one gets a name of its own and is the newer one;
    // the day keeps only it.
    BackupFile first, again;
    ASSERT_EQ(writeBackup(folder, backupText("morning"), {2026, 3, 9, 7, 5, 3}, first), std::nullopt);
    EXPECT_EQ(first.name, "arvelo-backup_2026-03-09_070503.json");
    const std::string second = backupText("second");
    ASSERT_EQ(writeBackup(folder, second, {2026, 3, 9, 7, 5, 3}, again), std::nullopt);
    EXPECT_EQ(again.name, "arvelo-backup_2026-03-09_070503-2.json");

    const auto listed = listBackups(folder);
    // The entries are read by index below, newest first, so a wrong count has to end the test
    // here.
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].name, again.name);
    EXPECT_EQ(listed[0].created, "2026-03-09T07:05:03");
    EXPECT_EQ(listed[0].size, second.size());
    EXPECT_EQ(listed[1].name, written.name);
    EXPECT_EQ(listed[1].created, "2026-03-08T21:00:00");
    EXPECT_EQ(listed[1].size, text.size());
    EXPECT_EQ(readBackup(folder, written.name), text);
    EXPECT_EQ(readBackup(folder, again.name), second);
    // The morning's file was removed by the write that followed it, as a day keeps only its newest
    // backup.
    EXPECT_EQ(readBackup(folder, first.name), std::nullopt);
    // Nothing else was left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

TEST_F(BackupFiles, AKilledWriteLeavesTheNewestBackupIntact) {
    const fs::path folder = defaultBackupFolder(dataDir);
    const std::string first = backupText("first");
    BackupFile written;
    ASSERT_EQ(writeBackup(folder, first, {2026, 3, 9, 7, 5, 3}, written), std::nullopt);

    // What a write killed before its rename leaves, and things in the folder that are not backups.
    const std::string half = backupText("killed").substr(0, 30);
    // The 30 bytes end inside the value of "type", so this is no valid backup text, and the name
    // has the leading dot and the ending of a write in progress.
    writeText(folder / ".arvelo-backup-Xy12Zq.tmp", half);
    writeText(folder / "notizen.txt", "nicht anfassen");
    writeText(dataDir / "outside.json", backupText("outside"));
    // The link has a valid name and leads to a valid backup text, so it can only be refused for
    // being a link. It and the folder below also carry later dates than the real backup and would
    // head the list if they counted.
    fs::create_symlink(dataDir / "outside.json", folder / "arvelo-backup_2026-03-10_080000.json");
    fs::create_directory(folder / "arvelo-backup_2026-03-11_080000.json");

    EXPECT_EQ(namesIn(listBackups(folder)), std::vector<std::string>{written.name});
    EXPECT_EQ(readBackup(folder, written.name), first);

    // The next write goes ahead as usual and leaves the rest alone.
    const std::string next = backupText("next");
    BackupFile later;
    ASSERT_EQ(writeBackup(folder, next, {2026, 3, 12, 9, 0, 0}, later), std::nullopt);
    // 9 March stays beside 12 March, since only two days have backups so far.
    EXPECT_EQ(namesIn(listBackups(folder)), (std::vector<std::string>{later.name, written.name}));
    EXPECT_EQ(readBackup(folder, later.name), next);
    // Rotation removes only backups: neither the half-written file nor the note is cleaned up.
    EXPECT_EQ(readText(folder / ".arvelo-backup-Xy12Zq.tmp"), half);
    EXPECT_EQ(readText(folder / "notizen.txt"), "nicht anfassen");

    // Reading takes only a listed backup by its plain name.
    const std::string refused[] = {
        ".arvelo-backup-Xy12Zq.tmp",
        "notizen.txt",
        "arvelo-backup_2026-03-10_080000.json",  // the link out of the folder
        "arvelo-backup_2026-03-11_080000.json",  // a folder
        "arvelo-backup_2026-03-13_080000.json",  // not there
        "../outside.json",
        "./" + written.name,
        (folder / written.name).string(),
    };
    // The last two names lead to a backup that is listed, and are refused only because they
    // contain a path.
    for (const auto& name : refused) EXPECT_EQ(readBackup(folder, name), std::nullopt) << name;
}

// No test code removes anything here: writeBackup itself rotates the folder after it has written.
TEST_F(BackupFiles, WritesRotateTheFolder) {
    const fs::path folder = defaultBackupFolder(dataDir);
    fs::create_directory(folder);
    writeText(folder / "notizen.txt", "bleibt");
    // Monday 5 to Tuesday 13 January, one a day.
    BackupFile written;
    for (int day = 5; day <= 13; ++day) {
        ASSERT_EQ(writeBackup(folder, backupText(std::to_string(day)), {2026, 1, day, 18, 0, 0}, written), std::nullopt);
    }
    std::vector<std::string> expected;
    // Nine days are written and the newest seven stay, 13 down to 7. The weekly rule saves neither
    // 5 nor 6 January, as the newest backup of their week is 11 January, which is kept already.
    for (int day = 13; day >= 7; --day) expected.push_back(makeBackupName({2026, 1, day, 18, 0, 0}));
    EXPECT_EQ(namesIn(listBackups(folder)), expected);
    EXPECT_EQ(readText(folder / "notizen.txt"), "bleibt");
}

// The choice is kept as one line in the file backup-folder, and backupFolder looks at it anew on
// each call. It falls back to the default folder when there is no record, when the recorded folder
// is gone or when the recorded path is relative.
TEST_F(BackupFiles, TheChosenFolderIsRememberedWhileItExists) {
    const fs::path chosen = dataDir / "gewählt";
    fs::create_directory(chosen);
    EXPECT_EQ(backupFolder(dataDir), dataDir / "backups");

    ASSERT_EQ(rememberBackupFolder(dataDir, chosen), std::nullopt);
    EXPECT_EQ(readText(dataDir / "backup-folder"), chosen.string() + "\n");
    EXPECT_EQ(backupFolder(dataDir), chosen);
    // The record was put in place whole: no temporary file is left beside it.
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(dataDir)) entries.push_back(entry.path().filename().string());
    // A directory is read in no fixed order, so the names are sorted before they are compared. The
    // list also shows that asking for the default folder did not create it.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"backup-folder", "gewählt"}));

    // Only absolute paths on one line are remembered; the earlier choice stays.
    for (const char* bad : {"relativ/ordner", "/tmp/zwei\nZeilen", ""}) {
        // A relative path would depend on the working directory, and a line break would split the
        // one-line record. A refusal returns the text for the user and leaves the record as it
        // was.
        EXPECT_EQ(rememberBackupFolder(dataDir, bad), "Der Ordner konnte nicht gespeichert werden.") << bad;
    }
    EXPECT_EQ(backupFolder(dataDir), chosen);

    // The record still names the folder, but a choice that no longer exists is passed over.
    fs::remove(chosen);
    EXPECT_EQ(backupFolder(dataDir), dataDir / "backups");
    // Written directly, past the check in rememberBackupFolder, to show that reading does not rely
    // on it.
    writeText(dataDir / "backup-folder", "relativ\n");
    EXPECT_EQ(backupFolder(dataDir), dataDir / "backups");
}
