#pragma once
// What the save backup list and the restore read from a backup folder's name.

#include <optional>
#include <string>
#include <string_view>

namespace haulvane::save {

// A backup name split at underscores: the slot is its first two parts (the
// whole name when it has no underscore), the kind "auto" for a name ending in
// "_auto" and "manual" otherwise, and the time "YYYY-MM-DD HH:MM:SS" from the
// third and fourth parts when the name has both.
struct BackupName {
  std::string slot;
  std::string kind;
  std::optional<std::string> ts;
};
BackupName parse_backup_name(std::string_view name);

// The slot a restore writes to: the first two underscore-separated parts, or
// nullopt when the name has no underscore.
std::optional<std::string> slot_of_backup(std::string_view name);

}  // namespace haulvane::save
