#pragma once
// The mod-menu backup folder, backups/builtin/ in the application-data folder:
// one sub-folder per mod id holding the bytes each backed-up entry had before
// the mod was enabled, under the entry's safe name ("/" written as "__"), the
// mod's change log, and while an enable runs its intent marker. Names that
// come from requests or from the state file pass the plain-name check before
// they become file names.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_paths.h"
#include "core/clock.h"
#include "core/json.h"
#include "mods/mod_catalogue.h"
#include "pak/entry_map.h"

namespace haulvane::mods {

// An enable writes this into the mod's folder before its rewrite and removes
// it once the state is saved: found later, it says the backups beside it hold
// the entries as they were before the mod, and the rewrite may have happened.
inline constexpr std::string_view kEnableMarker = "enable_pending.json";

// The safe name of an entry path, and back. The way back assumes the path
// holds no "__" of its own.
std::string safe_name(std::string_view entry);
std::string entry_of_safe_name(std::string_view safe);

// The mod's change log as an enable writes it: mod_id, mod_name, action
// "install", timestamp, files, properties and one "enable" change.
JsonObject enable_changelog(const ModDef& mod, std::string_view stamp,
                            const std::vector<std::string>& files, const JsonObject& properties);

// `log` after a settings change from `old_props` to `props` at `stamp`: an
// "update" change listing every key whose value differs (an absent one
// counting as null) with old, new and the property's label, when any does;
// then properties and timestamp set to the new ones. False when `log` is not
// of a shape that can take the change (its changes are no list).
bool add_settings_change(JsonObject& log, const ModDef& mod, std::string_view stamp,
                         const JsonObject& old_props, const JsonObject& props);

class ModBackups {
 public:
  ModBackups(const AppPaths& paths, const Clock& clock) : paths_(paths), clock_(clock) {}

  // _builtin_backup_dir(): the folder, created.
  std::filesystem::path root() const { return paths_.get_builtin_backup_dir(); }
  // The sub-folder of mod `id` (not created). `id` must be a plain name.
  std::filesystem::path folder(std::string_view id) const { return root() / std::string(id); }

  // Writes one backup file atomically, making the folder. Throws on failure.
  static void write_file(const std::filesystem::path& folder, std::string_view safe,
                         std::string_view bytes);
  // Removes every file directly in the folder (a fresh enable's backups
  // replace whatever an earlier one left); makes the folder when missing.
  static void clear_files(const std::filesystem::path& folder);
  // The entries of `backup_map` (entry path -> safe name) whose file exists,
  // in the map's order. Safe names that are no plain names are passed over;
  // a file that exists but cannot be read throws.
  static pak::EntryMap read_listed(const std::filesystem::path& folder,
                                   const JsonObject& backup_map);
  // Every file directly in the folder but the change log and the marker, by
  // the entry path of its name, in name order.
  static pak::EntryMap read_all(const std::filesystem::path& folder);

  // The marker with the backup map taken so far; nullopt when there is none
  // or it does not read as one.
  static std::optional<JsonObject> read_marker(const std::filesystem::path& folder);
  static void write_marker(const std::filesystem::path& folder, const JsonObject& backup_map);
  static void remove_marker(const std::filesystem::path& folder);

  // The parsed change log: nullopt when it is missing or does not parse.
  static std::optional<Json> read_changelog(const std::filesystem::path& folder);
  static void write_changelog(const std::filesystem::path& folder, const JsonObject& log);

  // The listing's elements, newest folder first (see mod_menu.h).
  JsonArray list(const JsonObject& state) const;

 private:
  const AppPaths& paths_;
  const Clock& clock_;
};

}  // namespace haulvane::mods
