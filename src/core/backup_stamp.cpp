/*
 * Picks a free stamped backup folder name by stepping one second at a time from now, and removes a
 * backup folder left incomplete.
 */
#include "core/backup_stamp.h"

#include <stdexcept>
#include <system_error>

namespace haulvane {

StampedFolder next_free_backup_folder(
    const std::filesystem::path& root, std::string_view prefix, std::string_view suffix,
    const LocalTime& now, const std::function<bool(const std::filesystem::path&)>& claim) {
  StampedFolder out;
  // later runs from 0 through kMaxBackupLaterSeconds, so up to 3601 names are offered before the
  // throw.
  for (int later = 0;; ++later) {
    out.stamp = now.plus_seconds(later).stamp();
    out.folder = root / (std::string(prefix) + out.stamp + std::string(suffix));
    if (claim(out.folder)) return out;
    if (later == kMaxBackupLaterSeconds) {
      throw std::runtime_error("A backup named " + out.folder.filename().string() +
                               " already exists");
    }
  }
}

void remove_half_made_backup(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

}  // namespace haulvane
