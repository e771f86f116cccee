#include "backup_rotation.hpp"

#include <algorithm>
#include <chrono>
#include <set>
#include <utility>

namespace arvelo::host {

namespace {

std::chrono::sys_days dayOf(const BackupMoment& m) {
    return std::chrono::year_month_day{std::chrono::year{m.year}, std::chrono::month{static_cast<unsigned>(m.month)},
                                       std::chrono::day{static_cast<unsigned>(m.day)}};
}

// The Monday the day's week starts on.
std::chrono::sys_days weekOf(std::chrono::sys_days day) {
    const unsigned sinceMonday = std::chrono::weekday{day}.iso_encoding() - 1;
    return day - std::chrono::days{sinceMonday};
}

}  // namespace

std::vector<std::string> backupsToRemove(const std::vector<std::string>& names, const BackupMoment& now) {
    std::vector<std::pair<BackupName, std::string>> dated;
    for (const auto& name : names) {
        auto read = readBackupName(name);
        if (read && read->moment <= now) dated.emplace_back(*read, name);
    }
    // Newest first: the first one seen of a day or week is its newest, and days and weeks come newest first.
    std::sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // The same name twice is one file.
    dated.erase(std::unique(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                dated.end());
    std::set<std::chrono::sys_days> days, weeks;
    std::vector<std::string> remove;
    for (const auto& [read, name] : dated) {
        const auto day = dayOf(read.moment);
        const bool newestOfDay = days.insert(day).second && days.size() <= BACKUP_DAYS_KEPT;
        const bool newestOfWeek = weeks.insert(weekOf(day)).second && weeks.size() <= BACKUP_WEEKS_KEPT;
        if (!newestOfDay && !newestOfWeek) remove.push_back(name);
    }
    return remove;
}

}  // namespace arvelo::host
