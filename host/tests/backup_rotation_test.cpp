// Which automatic backups stay, over series of days with the clock handed in.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "backup_rotation.hpp"

using namespace arvelo::host;
namespace chr = std::chrono;

namespace {

BackupMoment at(chr::sys_days day, int hour, int minute, int second) {
    const chr::year_month_day date{day};
    return {int(date.year()), int(unsigned(date.month())), int(unsigned(date.day())), hour, minute, second};
}

chr::sys_days date(int year, unsigned month, unsigned day) {
    return chr::year_month_day{chr::year{year}, chr::month{month}, chr::day{day}};
}

// One day's backups in the order they are written: two in the same second, then one in the afternoon.
std::vector<std::pair<std::string, BackupMoment>> backupsOf(chr::sys_days day, int count) {
    std::vector<std::pair<std::string, BackupMoment>> made;
    const BackupMoment times[] = {at(day, 7, 0, 0), at(day, 7, 0, 0), at(day, 16, 20, 5)};
    for (int i = 0; i < count; ++i) made.emplace_back(makeBackupName(times[i], i == 1 ? 2 : 1), times[i]);
    return made;
}

struct Series {
    const char* what;
    std::vector<std::pair<chr::sys_days, int>> days;  // each day with backups and how many, oldest first
    std::vector<chr::sys_days> kept;                  // the days whose newest backup stays
};

}  // namespace

TEST(BackupRotation, KeepsTheNewestOfSevenDaysAndFourWeeks) {
    std::vector<std::pair<chr::sys_days, int>> forty;
    for (int i = 0; i < 40; ++i) forty.emplace_back(date(2026, 1, 1) + chr::days{i}, i % 3 + 1);
    const Series series[] = {
        // 1 January to Monday 9 February: the last seven days, and the weeks from 26 January and 19 January
        // (the weeks from 9 and 2 February end on days kept already).
        {"forty days in a row",
         forty,
         {date(2026, 2, 9), date(2026, 2, 8), date(2026, 2, 7), date(2026, 2, 6), date(2026, 2, 5), date(2026, 2, 4),
          date(2026, 2, 3), date(2026, 2, 1), date(2026, 1, 25)}},
        // Seven days with backups reach back to 30 March; weeks without backups do not count.
        {"days with gaps",
         {{date(2026, 3, 2), 2}, {date(2026, 3, 4), 3}, {date(2026, 3, 11), 1}, {date(2026, 3, 13), 2},
          {date(2026, 3, 16), 2}, {date(2026, 3, 27), 3}, {date(2026, 3, 30), 1}, {date(2026, 4, 1), 2},
          {date(2026, 4, 2), 2}, {date(2026, 4, 3), 1}, {date(2026, 4, 6), 3}, {date(2026, 4, 7), 2},
          {date(2026, 4, 9), 2}},
         {date(2026, 4, 9), date(2026, 4, 7), date(2026, 4, 6), date(2026, 4, 3), date(2026, 4, 2), date(2026, 4, 1),
          date(2026, 3, 30), date(2026, 3, 27), date(2026, 3, 16)}},
        // Weeks start on Monday across the turn of the year: 29 December and 2 January are one week.
        {"a week across the new year",
         {{date(2025, 12, 15), 1}, {date(2025, 12, 22), 2}, {date(2025, 12, 29), 3}, {date(2026, 1, 2), 1},
          {date(2026, 1, 5), 1}, {date(2026, 1, 6), 2}, {date(2026, 1, 7), 1}, {date(2026, 1, 8), 3},
          {date(2026, 1, 9), 1}, {date(2026, 1, 10), 2}, {date(2026, 1, 11), 1}},
         {date(2026, 1, 11), date(2026, 1, 10), date(2026, 1, 9), date(2026, 1, 8), date(2026, 1, 7), date(2026, 1, 6),
          date(2026, 1, 5), date(2026, 1, 2), date(2025, 12, 22), date(2025, 12, 15)}},
    };
    for (const auto& s : series) {
        SCOPED_TRACE(s.what);
        std::vector<std::pair<std::string, BackupMoment>> written;
        std::map<chr::sys_days, std::string> newestOf;
        for (const auto& [day, count] : s.days) {
            for (auto& made : backupsOf(day, count)) written.push_back(made);
            newestOf[day] = written.back().first;
        }
        std::set<std::string> expected;
        for (auto day : s.kept) expected.insert(newestOf.at(day));
        ASSERT_EQ(expected.size(), s.kept.size());

        // As the host does it: the folder is rotated after every write.
        std::set<std::string> folder;
        for (const auto& [name, moment] : written) {
            folder.insert(name);
            const auto remove = backupsToRemove({folder.begin(), folder.end()}, moment);
            EXPECT_EQ(std::count(remove.begin(), remove.end(), name), 0) << "the newest " << name << " went";
            for (const auto& gone : remove) EXPECT_EQ(folder.erase(gone), 1u) << gone;
        }
        EXPECT_EQ(folder, expected);

        // All at once, from the full series, comes to the same.
        std::vector<std::string> all;
        for (const auto& made : written) all.push_back(made.first);
        std::set<std::string> left(all.begin(), all.end());
        for (const auto& gone : backupsToRemove(all, written.back().second)) left.erase(gone);
        EXPECT_EQ(left, expected);
    }
}

TEST(BackupRotation, RemovesOnlyTheHostsOwnBackupsUpToNow) {
    std::vector<std::string> names;
    for (unsigned day = 1; day <= 8; ++day) names.push_back(makeBackupName({2026, 1, int(day), 12, 0, 0}));
    // A clock that was once set ahead left this one; it neither goes nor takes the place of a real day.
    names.push_back(makeBackupName({2027, 6, 1, 12, 0, 0}));
    const std::vector<std::string> foreign = {
        "notes.txt", ".arvelo-backup-Ab12Cd.tmp", "arvelo-backup_2026-01-01_1200.json",
        "arvelo-backup_2026-01-01_120000.json.tmp", "arvelo-backup_2026-13-01_120000.json",
        "../arvelo-backup_2026-01-01_120000.json", "sub/arvelo-backup_2026-01-01_120000.json",
        "arvelo-backup_2026-01-01_120000-1.json"};
    names.insert(names.end(), foreign.begin(), foreign.end());
    // The same file named twice is kept once, not removed as its own older copy.
    names.push_back(makeBackupName({2026, 1, 8, 12, 0, 0}));

    const auto remove = backupsToRemove(names, {2026, 1, 8, 13, 0, 0});
    // Days 8 to 2 stay; 4 January is the newest of the week from 29 December; 1 January goes.
    EXPECT_EQ(remove, std::vector<std::string>{makeBackupName({2026, 1, 1, 12, 0, 0})});
    EXPECT_TRUE(backupsToRemove(foreign, {2026, 1, 8, 13, 0, 0}).empty());
}
