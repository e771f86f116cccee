#pragma once

// Which automatic backups go: the newest of each of the last seven days that have backups and the newest of
// each of the last four weeks (Monday to Sunday) that have backups stay, every other one goes.

#include <cstddef>
#include <string>
#include <vector>

#include "backup_names.hpp"

namespace arvelo::host {

inline constexpr std::size_t BACKUP_DAYS_KEPT = 7;
inline constexpr std::size_t BACKUP_WEEKS_KEPT = 4;

// The backups among `names` to remove, given the moment `now`. Names that are not the host's own are never
// among them; nor are backups dated after `now` (a clock set back must not cost the backups made before).
std::vector<std::string> backupsToRemove(const std::vector<std::string>& names, const BackupMoment& now);

}  // namespace arvelo::host
