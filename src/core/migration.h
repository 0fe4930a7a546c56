#pragma once
// One-time move of backups from the folders that earlier versions used (the
// save folder's BACKUP, VEHICLE_BACKUPS beside the game pak) into the
// application-data tree. Copies only; the old folders are never changed.

#include <filesystem>
#include <functional>
#include <optional>

#include "core/app_paths.h"
#include "core/clock.h"

namespace haulvane {

using PathSearch = std::function<std::optional<std::filesystem::path>()>;

// Does nothing when the marker .migrated exists in the tree's root. Otherwise
// copies the entries of <save dir>/BACKUP into backups/save and those of
// <pak folder>/VEHICLE_BACKUPS into backups/vehicle, skipping names already
// present and ignoring failures on single entries; copies
// VEHICLE_BACKUPS/installed_mods.json to config/ when config/ has none; then
// writes the marker holding now() in ISO form. Everything about the pak side is
// best effort; a failure of the save side propagates and leaves no marker, so
// the next call tries again.
void _migrate_old_backups(const AppPaths& paths, const Clock& clock,
                          const PathSearch& find_save_dir,
                          const PathSearch& find_game_pak_no_settings);

}  // namespace haulvane
