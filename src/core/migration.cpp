#include "core/migration.h"

#include <exception>
#include <system_error>

#include "core/files.h"

namespace haulvane {

namespace fs = std::filesystem;

namespace {

// Copies every entry of `old_dir` that `new_dir` lacks. `new_dir` is a getter
// because the new folder is only made when there is something to copy.
void copy_entries(const fs::path& old_dir, const std::function<fs::path()>& new_dir) {
  std::optional<std::vector<FolderEntry>> entries = list_folder(old_dir);
  if (!entries || entries->empty()) return;
  fs::path target = new_dir();
  for (const FolderEntry& e : *entries) {
    fs::path dst = target / e.name;
    std::error_code ec;
    if (fs::exists(dst, ec) || ec) continue;
    try {
      copy_tree_keep_times(old_dir / e.name, dst);
    } catch (const std::exception&) {
      // One unreadable backup must not keep the others from moving.
    }
  }
}

}  // namespace

void _migrate_old_backups(const AppPaths& paths, const Clock& clock,
                          const PathSearch& find_save_dir,
                          const PathSearch& find_game_pak_no_settings) {
  fs::path marker = paths.get_app_data_dir() / ".migrated";
  std::error_code ec;
  if (fs::exists(marker, ec)) return;

  if (std::optional<fs::path> save_dir = find_save_dir()) {
    copy_entries(*save_dir / "BACKUP", [&] { return paths.get_save_backup_dir(); });
  }

  try {
    if (std::optional<fs::path> pak = find_game_pak_no_settings()) {
      fs::path old_vehicle = pak->parent_path() / "VEHICLE_BACKUPS";
      copy_entries(old_vehicle, [&] { return paths.get_vehicle_backup_dir(); });
      fs::path old_mods = old_vehicle / "installed_mods.json";
      fs::path new_mods = paths.get_config_dir() / "installed_mods.json";
      if (fs::exists(old_mods) && !fs::exists(new_mods)) copy_file_keep_times(old_mods, new_mods);
    }
  } catch (const std::exception&) {
    // The archive side is best effort: an old install may be gone or unreadable.
  }

  atomic_write(marker, clock.now().iso());
}

}  // namespace haulvane
