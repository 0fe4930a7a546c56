#pragma once
// The built-in mod menu: the catalogue as the interface lists it, enabling a
// mod (back up what its patcher will replace, rewrite the pak once, record
// it), changing an enabled mod's settings, disabling it (its backups written
// back), and listing, restoring and deleting the per-mod backups.
//
// Every operation that backs up or rewrites pak entries, or changes the state
// or the backups, holds the pak edit lock from its first read to its last
// state write, so a backup always holds what the pak had just before the
// rewrite and no two such operations interleave. The listings take no lock
// but the state's own. Refusals are ApiError with the status and message the
// interface shows; a refusal leaves the pak and the state as they were.

#include <filesystem>
#include <string_view>

#include "core/app_paths.h"
#include "core/environment.h"
#include "core/json.h"
#include "discovery/game_locator.h"
#include "mods/builtin_state.h"
#include "mods/mod_backups.h"
#include "mods/mod_catalogue.h"
#include "mods/patch_rules.h"
#include "mods/patcher_registry.h"
#include "pak/pak_service.h"

namespace haulvane::mods {

// The patcher of a mod id, or nullptr (APPLY_FN_MAP's find_patcher; tests hand in others).
using PatcherLookup = Patcher (*)(std::string_view id);

class ModMenu {
 public:
  // All of them must outlive the menu.
  ModMenu(const Environment& env, const AppPaths& paths, discovery::GameLocator& locator,
          pak::PakService& pak, PatcherLookup patchers = find_patcher);
  ModMenu(const ModMenu&) = delete;
  ModMenu& operator=(const ModMenu&) = delete;

  // {mods: every catalogue mod with installed, available, has_patcher,
  // saved_properties and active_conflicts, pak_found}.
  JsonObject builtin_list();

  // Checks the id (404 "Unknown mod"), then the game pak (404), then runs
  // `action`: "install" enables (enable()), "uninstall" disables, anything
  // else is 400 "Invalid action". `properties` is the request's member (null
  // when absent).
  JsonObject toggle(std::string_view mod_id, std::string_view action, const Json& properties);

  // The new settings of an enabled mod, in one rewrite: the patcher runs on
  // the pak overlaid with the mod's backups, and its output goes in together
  // with the backups of entries it no longer covers. Entries it now covers
  // that had no backup are backed up first. On a patcher failure or an empty
  // output the backups alone are written back and the record stays. Answers
  // {ok, properties}.
  JsonObject update_props(std::string_view mod_id, const Json& properties);

  // {backups: the mod backup folders, newest first, backup_dir}.
  JsonObject list_backups();
  // Writes every backup file of the folder back; the mod's record goes, the
  // folder stays. {ok, restored_files}.
  JsonObject restore_backup(const Json& mod_id);
  // Deletes a disabled mod's backup folder. {ok}.
  JsonObject delete_backup(const Json& mod_id);

  // Where the pieces live, for the operations that act on every mod at once.
  BuiltinState& state() { return state_; }
  ModBackups& backups() { return backups_; }
  // get_mods_dir(): the mod data folder, `mods` under the resource root.
  std::filesystem::path get_mods_dir() const { return env_.resource_root / "mods"; }

 private:
  JsonObject enable(const ModDef& mod, const Json& properties);
  JsonObject disable(const ModDef& mod);
  // The settings change itself; the record is the mod's current one. Returns
  // the number of entries the patcher produced.
  std::size_t change_settings(const ModDef& mod, Patcher patcher, const JsonObject& record,
                              const Properties& props);
  // _pak_write_cls, its failure as 500 with its message.
  void write_pak(const pak::EntryMap& entries);

  const Environment& env_;
  discovery::GameLocator& locator_;
  pak::PakService& pak_;
  PatcherLookup patchers_;
  BuiltinState state_;
  ModBackups backups_;
};

}  // namespace haulvane::mods
