#pragma once
// Backup folders of both editors: the name of a new one, `root/<prefix><stamp>
// <suffix>`, stamped with the local time now or with the next second whose name
// is still free (so an earlier backup of the same object and kind is never
// replaced); the change log file inside one; and taking away one that a failed
// write left half made.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/clock.h"

namespace haulvane {

struct StampedFolder {
  std::filesystem::path folder;
  std::string stamp;  // YYYY-MM-DD_HH-MM-SS, as in the folder name
};

// How many later seconds a backup name may move to before giving up.
inline constexpr int kMaxBackupLaterSeconds = 3600;

// Offers the folder of `now`, then of each next second, to `claim` and returns
// the first it accepts. `claim` answers whether the name is free for this
// backup (a caller that creates the folder takes the name at once); it may
// throw, which ends the search. After kMaxBackupLaterSeconds later seconds
// throws std::runtime_error "A backup named <name> already exists".
StampedFolder next_free_backup_folder(
    const std::filesystem::path& root, std::string_view prefix, std::string_view suffix,
    const LocalTime& now, const std::function<bool(const std::filesystem::path&)>& claim);

// The file in a backup folder that lists what the backed-up change altered.
inline constexpr std::string_view kChangelogFile = "changelog.json";

// Removes `folder` and everything in it, for a backup whose copy or change log
// failed part-way: a half-made backup would later be offered for restoring.
// Errors of the removal are ignored: the failure that left the backup half
// made is the one to report.
void remove_half_made_backup(const std::filesystem::path& folder);

}  // namespace haulvane
