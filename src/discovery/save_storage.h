#pragma once
// The game's save storage: below a base folder, one folder per user named by
// the user's Steam id, whose save folder is Main/save.

#include <filesystem>
#include <optional>
#include <string>

#include "core/environment.h"

namespace haulvane::discovery {

// Mirewood/HaulVaneGame/storage/steam/user, the base below a local
// application-data folder.
std::filesystem::path save_storage_below_local_appdata();

// What one base holds.
struct SaveStorage {
  bool base_exists = false;
  std::optional<std::string> steam_id;            // the user folder chosen
  std::optional<std::filesystem::path> resolved;  // its Main/save
  bool resolved_exists = false;
};

// The first user folder (in name order) whose Main/save exists; failing that
// the first user folder at all (its save folder then missing); failing that
// none. Never throws for missing or unreadable folders.
SaveStorage inspect_save_base(const std::filesystem::path& base, const PathProbe& probe);

}  // namespace haulvane::discovery
