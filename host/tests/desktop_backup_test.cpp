// The automatic backups through the real window: the page hands the host its encrypted backup, lists the
// host's files and reads one back; a chosen folder takes the next ones.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "window_driver.hpp"

using namespace arvelo::host::testing;
using nlohmann::json;

namespace {

constexpr const char* PASSWORD = "Sicherungspasswort";

// The backup text as the page builds it from what it has stored, kept in the page as globalThis.backupText.
constexpr const char* BUILD_BACKUP = R"(
    const auth = localStorage.getItem('stundenwacht-auth-v1');
    const payload = localStorage.getItem('stundenwacht-encrypted-state-v1');
    globalThis.backupText = JSON.stringify({type: 'stundenwacht-encrypted-backup-v1', createdAt: new Date().toISOString(),
                                            auth: JSON.parse(auth), payload: JSON.parse(payload)});
    return globalThis.backupText;)";

// Binary, so the bytes compare exactly with what the page handed over. A file that cannot be
// opened gives an empty string, which then fails the comparison.
std::string readText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// One window and one data folder serve the whole suite, and the tests build on each other: the
// first writes the backup that the other two look up as backups[0], the second has to leave the
// folder's files as they are, and the third deletes the chosen folder. They therefore need the
// order in which they stand.
class BackupWindow : public ::testing::Test {
protected:
    static inline fs::path dataDir;
    static inline fs::path chosen;
    static inline std::unique_ptr<arvelo::host::DesktopShell> shell;

    static void SetUpTestSuite() {
        // The process id keeps runs side by side apart. The chosen folder lies inside the data
        // folder, so one remove_all clears both, and its name carries a space and an umlaut
        // through being stored and answered.
        dataDir = fs::temp_directory_path() / ("arvelo-backup-window-" + std::to_string(getpid()));
        chosen = dataDir / "gewählter Ordner";
        fs::remove_all(dataDir);
        fs::create_directories(chosen);
        arvelo::host::DesktopOptions options;
        options.dataDir = dataDir.string();
        options.saveDownloadsTo = (dataDir / "downloads").string();
        options.backupFolderChoice = chosen.string();
        std::string error;
        shell = arvelo::host::DesktopShell::open(options, error);
        ASSERT_TRUE(shell) << error;
        // The page is ready only once it has loaded and its engine has reported so. runJs gives
        // values as JSON text, hence the quotes inside the compared string.
        ASSERT_TRUE(spinUntil([] { return !webkit_web_view_is_loading(view()) && runJs(view(), "return document.documentElement.dataset.engine || ''").value == "\"ready\""; },
                              30s));
        const std::string password = jsonString(PASSWORD);
        runJs(view(), "document.getElementById('authPassword').value = " + password + ";" +
                          "document.getElementById('authPasswordConfirm').value = " + password + ";" +
                          "document.getElementById('authSubmit').click(); return null");
        ASSERT_TRUE(spinUntil([] { return runJs(view(), "return document.getElementById('appShell').hidden").value == "false"; },
                              30s));
    }

    static void TearDownTestSuite() {
        shell.reset();
        // Lets the event loop run on after the window is gone, before its folder is deleted.
        spinFor(200ms);
        fs::remove_all(dataDir);
    }

    static WebKitWebView* view() { return shell->view(); }

    // A host call from the page: {"value": ...} or {"error": "..."}.
    static json invoke(const std::string& command, const std::string& args) {
        // The promise settles after this script has returned, so its outcome is left in a page
        // global and polled below. Clearing that first keeps an earlier answer from being taken
        // for this one. `args` is script source, not JSON, which lets a test pass
        // globalThis.backupText.
        runJs(view(), "globalThis.hostAnswer = null;"
                      "arvelo.hostInvoke('" + command + "', " + args + ").then("
                      "  value => { globalThis.hostAnswer = {value}; }, error => { globalThis.hostAnswer = {error: error.message}; });"
                      "return null");
        // An answer of null would arrive as {"value":null}, so the bare text "null" can only mean
        // still waiting. After a timeout it parses to a JSON null, which contains no "value".
        std::string answer = "null";
        EXPECT_TRUE(spinUntil([&] { return (answer = runJs(view(), "return globalThis.hostAnswer").value) != "null"; }, 30s))
            << command << ' ' << args << " was not answered";
        return json::parse(answer, nullptr, false);
    }

    static std::string build() {
        // runJs returns the page's string as JSON text; parsing once takes off that outer layer
        // and leaves the backup text itself. The page keeps the same text for the backup_write
        // that follows.
        auto built = runJs(view(), BUILD_BACKUP);
        EXPECT_TRUE(built.ok) << built.value;
        return json::parse(built.value, nullptr, false).get<std::string>();
    }

    // Counts each entry directly inside, hidden ones too, so a temporary file left behind would
    // show. Throws if the folder does not exist.
    static std::size_t filesIn(const fs::path& folder) {
        return std::distance(fs::directory_iterator(folder), fs::directory_iterator());
    }
};

TEST_F(BackupWindow, WritesListsAndReadsTheEncryptedBackup) {
    // Stops here if the window did not open, since view() would go through a null pointer.
    ASSERT_TRUE(shell);
    const std::string text = build();
    // The encrypted record, not a plain one.
    ASSERT_TRUE(json::parse(text, nullptr, false)["payload"]["data"].is_string()) << text.substr(0, 200);

    const json written = invoke("backup_write", "{text: globalThis.backupText}");
    ASSERT_TRUE(written.contains("value")) << written;
    const std::string name = written["value"]["name"];
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(arvelo-backup_\d{4}-\d\d-\d\d_\d{6}(-\d+)?\.json)"))) << name;
    EXPECT_EQ(written["value"]["size"], text.size());
    const fs::path folder = dataDir / "backups";
    EXPECT_EQ(readText(folder / name), text);
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    const json listed = invoke("backup_list", "{}");
    ASSERT_TRUE(listed.contains("value")) << listed;
    EXPECT_EQ(listed["value"]["folder"], folder.string());
    ASSERT_EQ(listed["value"]["backups"].size(), 1u) << listed;
    // The expected creation time is cut out of the name: "arvelo-backup_" is 14 characters, the
    // date takes the next 10 and the time starts at 25, so arvelo-backup_2026-03-09_070503.json
    // gives 2026-03-09T07:05:03.
    const json& entry = listed["value"]["backups"][0];
    EXPECT_EQ(entry["name"], name);
    EXPECT_EQ(entry["size"], text.size());
    // arvelo-backup_YYYY-MM-DD_HHMMSS → YYYY-MM-DDTHH:MM:SS
    EXPECT_EQ(entry["created"], name.substr(14, 10) + "T" + name.substr(25, 2) + ":" + name.substr(27, 2) + ":" +
                                    name.substr(29, 2));

    EXPECT_EQ(invoke("backup_read", "{name: " + jsonString(name) + "}"), (json{{"value", text}}));
}

TEST_F(BackupWindow, RefusesTextsThatAreNoBackupAndNamesThatAreNotListed) {
    ASSERT_TRUE(shell);
    const fs::path folder = dataDir / "backups";
    const std::size_t before = filesIn(folder);
    for (const char* args : {"{text: '{}'}", "{text: JSON.stringify({type: 'stundenwacht-backup-v1'})}",
                             "{text: 'kein JSON'}", "{text: 42}", "{}"}) {
        EXPECT_EQ(invoke("backup_write", args), (json{{"error", "Ungültiges Backup."}})) << args;
    }
    // The name of a file that really exists: "../backups/" and the absolute path below lead to it
    // and are still refused, so the form of the name decides. The last name has the right form but
    // no file behind it.
    const std::string name = invoke("backup_list", "{}")["value"]["backups"][0]["name"];
    for (const std::string& bad : {std::string("../backup-folder"), std::string(".arvelo-backup-Ab12Cd.tmp"),
                                   "backups/" + name, "../backups/" + name, (folder / name).string(),
                                   std::string("arvelo-backup_2020-01-01_000000.json")}) {
        EXPECT_EQ(invoke("backup_read", "{name: " + jsonString(bad) + "}"), (json{{"error", "Backup nicht gefunden."}}))
            << bad;
    }
    EXPECT_EQ(invoke("backup_read", "{}"), (json{{"error", "Backup nicht gefunden."}}));
    EXPECT_EQ(filesIn(folder), before);
}

TEST_F(BackupWindow, AChosenFolderTakesTheNextBackups) {
    ASSERT_TRUE(shell);
    const fs::path folder = dataDir / "backups";
    const std::string earlier = invoke("backup_list", "{}")["value"]["backups"][0]["name"];
    const std::string earlierText = readText(folder / earlier);
    const std::size_t before = filesIn(folder);

    EXPECT_EQ(invoke("backup_choose_folder", "{}"), (json{{"value", chosen.string()}}));
    // The choice is kept in the data folder as one line, the path and a newline, outside the
    // backups folder.
    EXPECT_EQ(readText(dataDir / "backup-folder"), chosen.string() + "\n");

    const std::string text = build();
    const json written = invoke("backup_write", "{text: globalThis.backupText}");
    ASSERT_TRUE(written.contains("value")) << written;
    const std::string name = written["value"]["name"];
    EXPECT_EQ(readText(chosen / name), text);
    EXPECT_EQ(filesIn(chosen), 1u);
    // The data folder's backups are left as they were (a name may repeat there: it comes from the clock).
    EXPECT_EQ(filesIn(folder), before);
    EXPECT_EQ(readText(folder / earlier), earlierText);
    // The list follows the folder in use: the earlier backup still exists but is not merged in.
    const json listed = invoke("backup_list", "{}");
    EXPECT_EQ(listed["value"]["folder"], chosen.string());
    ASSERT_EQ(listed["value"]["backups"].size(), 1u) << listed;
    EXPECT_EQ(listed["value"]["backups"][0]["name"], name);
    EXPECT_EQ(invoke("backup_read", "{name: " + jsonString(name) + "}"), (json{{"value", text}}));

    // A chosen folder that is gone: the backups go to the data folder again.
    fs::remove_all(chosen);
    const json fallback = invoke("backup_list", "{}");
    EXPECT_EQ(fallback["value"]["folder"], folder.string());
    ASSERT_EQ(fallback["value"]["backups"].size(), 1u) << fallback;
    EXPECT_EQ(fallback["value"]["backups"][0]["name"], earlier);
    // Reading follows the same fallback as listing, so the earlier file can be read again by its
    // name.
    EXPECT_EQ(invoke("backup_read", "{name: " + jsonString(earlier) + "}"), (json{{"value", earlierText}}));
}

}  // namespace
