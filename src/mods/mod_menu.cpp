/*
 * Serves the built-in mod requests: listing, enabling, disabling, changing settings, and listing,
 * restoring or deleting backups. Each operation that changes the pak holds the pak service's edit
 * lock throughout. It runs the mod's patcher over the game pak, overlaid with earlier backups,
 * plus the mod data folder. Pak entries are backed up before they are overwritten, the pak is
 * written, and the state file records the files, backup_map and properties. During an enable, a
 * marker in the backup folder records the backups, so an interrupted run can be resumed. Failures
 * leave as ApiError with an HTTP-style status.
 */
#include "mods/mod_menu.h"

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "core/api_error.h"
#include "core/files.h"
#include "core/json_access.h"
#include "mods/mod_data_source.h"
#include "mods/mod_properties.h"
#include "pak/entry_source.h"

namespace fs = std::filesystem;

namespace haulvane::mods {

namespace {

// A single static error, copied by each throw of it.
const ApiError& unknown_mod() {
  static const ApiError e(404, "Unknown mod");
  return e;
}

// The request's properties member: absent or null is no values at all.
const JsonObject& requested_properties(const Json& member) {
  // A static empty object, so the function can return a reference in every case.
  static const JsonObject none;
  if (member.is_null()) return none;
  if (!member.is_object()) throw ApiError(400, "Invalid properties");
  return member.get_object();
}

// Falls back to the raw id for an id the catalogue lacks.
std::string name_of(std::string_view id) {
  const ModDef* mod = find_builtin_mod(id);
  return std::string(mod ? mod->name : id);
}

std::vector<std::string> names_of(const pak::EntryMap& entries) {
  std::vector<std::string> names;
  for (const pak::EntryMap::Entry& e : entries) names.push_back(e.name);
  return names;
}

JsonArray json_names(const std::vector<std::string>& names) {
  JsonArray out;
  for (const std::string& n : names) out.emplace_back(n);
  return out;
}

// Linear search; array members that are not strings are ignored.
bool lists(const JsonArray& names, std::string_view name) {
  for (const Json& n : names) {
    if (n.is_string() && std::string_view(n.get_string()) == name) return true;
  }
  return false;
}

// `first`, then the entries of `rest` that `first` does not have.
pak::EntryMap merged(const pak::EntryMap& first, const pak::EntryMap& rest) {
  // Entries of first win; with first {a} and rest {a, b}, the result has first's a and rest's b.
  pak::EntryMap out = first;
  for (const pak::EntryMap::Entry& e : rest) {
    if (!out.contains(e.name)) out.set(e.name, e.bytes);
  }
  return out;
}

// The game pak opened for one operation's reads; closed again before the
// rewrite replaces the file.
pak::PakSource open_pak(pak::PakService& pak, std::string_view no_pak) {
  // Errors while opening become a 500 with their message; a missing pak becomes a 500 with the
  // given text.
  try {
    std::optional<pak::PakSource> source = pak.open_game_pak();
    if (source) return std::move(*source);
  } catch (const std::exception& e) {
    throw ApiError(500, e.what());
  }
  throw ApiError(500, std::string(no_pak));
}

pak::EntryMap run_patcher(Patcher patcher, const pak::EntrySource& source, const Properties& props,
                          const pak::EntrySource& mod_data) {
  // Any std::exception from the patcher becomes a 500 prefixed "Apply failed: ".
  try {
    return patcher(PatchInput{source, props, mod_data});
  } catch (const std::exception& e) {
    throw ApiError(500, std::string("Apply failed: ") + e.what());
  }
}

// Backs up every entry of `output` that `skip` does not name and the pak has,
// into `folder`; returns their entry paths and safe names. A failure is 500
// "Backup failed: ..." before anything reaches the pak.
JsonObject back_up(const pak::EntrySource& pak, const pak::EntryMap& output, const fs::path& folder,
                   const std::function<bool(std::string_view)>& skip) {
  JsonObject taken;
  try {
    for (const pak::EntryMap::Entry& e : output) {
      if (skip(e.name)) continue;
      std::optional<std::string> bytes = pak.read(e.name);
      if (!bytes) continue;  // not in the pak yet: the mod adds it
      // The backup file takes the name safe_name derives from the entry path, and taken maps the
      // entry path to that name.
      const std::string safe = safe_name(e.name);
      ModBackups::write_file(folder, safe, *bytes);
      taken[e.name] = safe;
    }
  } catch (const std::exception& e) {
    throw ApiError(500, std::string("Backup failed: ") + e.what());
  }
  return taken;
}

}  // namespace

// The state file lives in the config directory; the backups use the environment's clock.
ModMenu::ModMenu(const Environment& env, const AppPaths& paths, discovery::GameLocator& locator,
                 pak::PakService& pak, PatcherLookup patchers)
    : env_(env),
      locator_(locator),
      pak_(pak),
      patchers_(patchers),
      state_(paths.get_config_dir() / std::string(kBuiltinStateFile)),
      backups_(paths, *env.clock) {}

void ModMenu::write_pak(const pak::EntryMap& entries) {
  bool written = false;
  try {
    // A false result means no pak was found to write.
    written = pak_._pak_write_cls(entries);
  } catch (const std::exception& e) {
    throw ApiError(500, e.what());
  }
  if (!written) throw ApiError(500, "PAK not found. Set your game path first.");
}

JsonObject ModMenu::builtin_list() {
  // Loaded once per call, so the whole list reflects one snapshot of the state.
  const JsonObject state = state_._load_builtin_state();
  // Looked up once; every mod reports the same availability.
  const bool pak_found = locator_._find_game_pak().has_value();
  JsonArray mods;
  for (const ModDef& mod : CODE_MODS) {
    JsonObject m = mod_definition_json(mod);
    const JsonObject* record = json_access::object_member(state, mod.id);
    // Any state entry counts as installed, including one holding only properties from an enable
    // that produced no files.
    m["installed"] = state.contains(mod.id);
    m["available"] = pak_found;
    // Whether this build can enable it at all, so the list does not offer what must fail.
    m["has_patcher"] = patchers_(mod.id) != nullptr;
    m["saved_properties"] =
        record != nullptr ? json_access::object_or_empty(*record, "properties") : JsonObject();
    JsonArray active;
    // Only conflicts that are installed are listed, by display name.
    for (std::string_view c : mod.conflicts) {
      if (state.contains(c)) active.emplace_back(name_of(c));
    }
    m["active_conflicts"] = std::move(active);
    mods.push_back(std::move(m));
  }
  return JsonObject{{"mods", std::move(mods)}, {"pak_found", pak_found}};
}

JsonObject ModMenu::toggle(std::string_view mod_id, std::string_view action,
                           const Json& properties) {
  const ModDef* mod = find_builtin_mod(mod_id);
  // Unknown ids are refused before the lock is taken.
  if (mod == nullptr) throw unknown_mod();
  // The lock is held until enable or disable returns, so no other pak edit interleaves.
  std::unique_lock<std::mutex> edit = pak_.edit_lock();
  if (!locator_._find_game_pak()) throw ApiError(404, "PAK not found. Set your game path first.");
  if (action == "install") return enable(*mod, properties);
  if (action == "uninstall") return disable(*mod);
  throw ApiError(400, "Invalid action");
}

JsonObject ModMenu::enable(const ModDef& mod, const Json& properties) {
  const JsonObject state = state_._load_builtin_state();
  // Only this mod's own conflict list is checked.
  for (std::string_view c : mod.conflicts) {
    if (state.contains(c)) {
      throw ApiError(409, "Conflicts with '" + name_of(c) +
                              "' which is currently installed. Uninstall it first.");
    }
  }
  const Properties props = build_property_map(mod, requested_properties(properties));
  const Patcher patcher = patchers_(mod.id);
  if (patcher == nullptr) {
    throw ApiError(500, "No apply function for mod '" + std::string(mod.id) + "'");
  }
  const fs::path folder = backups_.folder(mod.id);

  // Enabled before, with backups: taking them again would store the mod's own
  // changes as "before", so this is a change of its settings.
  if (const JsonObject* record = json_access::object_member(state, mod.id);
      record != nullptr && record->contains("backup_map")) {
    // Patches again from the recorded backups rather than from the pak, so that the mod's current
    // bytes are never taken as the state before the mod.
    const std::size_t count = change_settings(mod, patcher, *record, props);
    ModBackups::remove_marker(folder);
    return JsonObject{{"ok", true}, {"action", "installed"}, {"file_count", count}};
  }

  constexpr std::string_view kNoFiles = "No files generated by mod. Is the PAK readable?";
  // The pak is checked again here; toggle checked it before calling enable.
  if (!locator_._find_game_pak()) throw ApiError(500, std::string(kNoFiles));

  // An earlier enable that did not finish left its marker: its backups hold
  // the entries from before the mod, and the pak may already carry the mod.
  std::optional<JsonObject> kept_map = ModBackups::read_marker(folder);
  const pak::EntryMap kept =
      kept_map ? ModBackups::read_listed(folder, *kept_map) : pak::EntryMap();

  pak::EntryMap output;
  JsonObject backup_map;
  {
    // The pak source lives only in this block, so it is closed before write_pak rewrites the file.
    const pak::PakSource pak = open_pak(pak_, kNoFiles);
    // The patcher reads the pre-mod bytes kept by an unfinished enable in place of the pak's
    // copies, which may already carry the mod.
    const pak::OverlaySource input(pak, kept);
    const FolderSource mod_data(get_mods_dir());
    output = run_patcher(patcher, input, props, mod_data);
    if (output.empty()) {
      // Nothing to write: only the properties are recorded, with no backup_map, so a later
      // settings change builds the full record.
      state_.put(mod.id, JsonObject{{"properties", props}});
      return JsonObject{{"ok", true}, {"patched", 0}};
    }
    // A fresh enable empties the folder of stale files; a resumed one keeps them because they hold
    // the pre-mod bytes.
    if (!kept_map) {
      try {
        ModBackups::clear_files(folder);
      } catch (const std::exception& e) {
        throw ApiError(500, std::string("Backup failed: ") + e.what());
      }
    }
    for (const pak::EntryMap::Entry& e : kept) backup_map[e.name] = safe_name(e.name);
    // Entries already kept are skipped, so the pak's possibly modded copy never replaces their
    // pre-mod backup.
    for (auto& kv :
         back_up(pak, output, folder, [&](std::string_view name) { return kept.contains(name); })) {
      backup_map[kv.key()] = kv.value();
    }
    try {
      // The marker is written before the pak changes; if the run stops before it is removed, the
      // next enable resumes from it.
      ModBackups::write_marker(folder, backup_map);
    } catch (const std::exception& e) {
      throw ApiError(500, std::string("Backup failed: ") + e.what());
    }
  }

  // What an unfinished enable had backed up and this output leaves out goes
  // back too, so that nothing the mod may have written stays without a record.
  write_pak(merged(output, kept));

  // The same stamp goes into the record and the change log.
  const std::string stamp = env_.clock->now().stamp();
  const std::vector<std::string> files = names_of(output);
  state_.put(mod.id, JsonObject{{"id", mod.id},
                                {"date", stamp},
                                {"files", json_names(files)},
                                {"backup_map", backup_map},
                                {"properties", props}});
  // The marker is removed only after the state holds the full record.
  ModBackups::remove_marker(folder);
  ModBackups::write_changelog(folder, enable_changelog(mod, stamp, files, props));
  return JsonObject{{"ok", true}, {"action", "installed"}, {"file_count", output.size()}};
}

JsonObject ModMenu::disable(const ModDef& mod) {
  const JsonObject state = state_._load_builtin_state();
  const Json* record = state.if_contains(mod.id);
  if (record == nullptr) throw ApiError(400, "Mod is not installed");
  const fs::path folder = backups_.folder(mod.id);
  // A record with no backup_map gives an empty restore, and the pak is left untouched.
  const JsonObject* map = record->is_object()
                              ? json_access::object_member(record->get_object(), "backup_map")
                              : nullptr;
  const pak::EntryMap restore = map ? ModBackups::read_listed(folder, *map) : pak::EntryMap();
  if (!restore.empty()) write_pak(restore);
  std::error_code ec;
  // Errors while removing the folder are ignored; the state entry is erased regardless.
  fs::remove_all(folder, ec);
  state_.erase(mod.id);
  return JsonObject{{"ok", true}, {"action", "uninstalled"}};
}

JsonObject ModMenu::update_props(std::string_view mod_id, const Json& properties) {
  const ModDef* mod = find_builtin_mod(mod_id);
  if (mod == nullptr) throw unknown_mod();
  std::unique_lock<std::mutex> edit = pak_.edit_lock();
  const JsonObject state = state_._load_builtin_state();
  const JsonObject* record = json_access::object_member(state, mod->id);
  // A state entry that is not an object still passes and reaches change_settings as an empty
  // record.
  if (!state.contains(mod->id)) throw ApiError(400, "Mod is not installed. Enable it first.");
  if (!locator_._find_game_pak()) throw ApiError(404, "PAK not found.");
  // The properties are built before the patcher is looked up.
  const Properties props = build_property_map(*mod, requested_properties(properties));
  const Patcher patcher = patchers_(mod->id);
  if (patcher == nullptr) {
    throw ApiError(500, "No apply function for '" + std::string(mod->id) + "'");
  }
  change_settings(*mod, patcher, record ? *record : JsonObject(), props);
  return JsonObject{{"ok", true}, {"properties", props}};
}

std::size_t ModMenu::change_settings(const ModDef& mod, Patcher patcher, const JsonObject& record,
                                     const Properties& props) {
  const fs::path folder = backups_.folder(mod.id);
  const JsonObject old_map = json_access::object_or_empty(record, "backup_map");
  const JsonArray old_files = json_access::array_or_empty(record, "files");
  // The pre-mod bytes of every backed-up entry; the patcher starts from them, so new settings
  // never stack on the old ones.
  const pak::EntryMap restore = ModBackups::read_listed(folder, old_map);

  pak::EntryMap output;
  JsonObject taken;
  std::optional<std::string> failure;
  {
    // Opened outside the try, so a missing pak fails before anything is written.
    const pak::PakSource pak = open_pak(pak_, "PAK not found.");
    const pak::OverlaySource input(pak, restore);
    const FolderSource mod_data(get_mods_dir());
    try {
      output = run_patcher(patcher, input, props, mod_data);
      if (output.empty()) failure = "No files generated.";
    } catch (const ApiError& e) {
      failure = e.what();
    }
    // Entries this output covers for the first time get their backup now, so
    // that a disable still undoes them; the mod's own added entries need none.
    if (!failure) {
      // Entries already backed up, or listed as files the mod wrote, are skipped; a listed file
      // without a backup is one the mod added, and its current bytes are the mod's own.
      taken = back_up(pak, output, folder, [&](std::string_view name) {
        return old_map.contains(name) || lists(old_files, name);
      });
    }
  }
  if (failure) {
    // The entries end as they were before the mod, the record as it was.
    if (!restore.empty()) {
      try {
        // Write errors are swallowed so that the patcher's failure is the one reported.
        pak_._pak_write_cls(restore);
      } catch (const std::exception&) {
      }
    }
    throw ApiError(500, *failure);
  }

  // Entries the old output had but the new one lacks go back to their backups; with restore {a, b}
  // and output {a}, the pak gets patched a and original b.
  write_pak(merged(output, restore));

  const std::string stamp = env_.clock->now().stamp();
  JsonObject next;
  JsonArray files = old_files;
  JsonObject map = old_map;
  // The file list only grows; earlier names stay even when the new output leaves them out.
  for (const pak::EntryMap::Entry& e : output) {
    if (!lists(files, e.name)) files.emplace_back(e.name);
  }
  for (auto& kv : taken) map[kv.key()] = kv.value();
  if (record.contains("backup_map")) {
    next = record;
    next["date"] = stamp;
    // Only additions happen, so an unchanged size means an unchanged list or map.
    if (files.size() != old_files.size()) next["files"] = files;
    if (map.size() != old_map.size()) next["backup_map"] = map;
    next["properties"] = props;
  } else {
    // A mod that had produced nothing now has entries: the full record.
    next = JsonObject{{"id", mod.id},
                      {"date", stamp},
                      {"files", files},
                      {"backup_map", map},
                      {"properties", props}};
  }
  state_.put(mod.id, next);

  try {
    std::optional<Json> log = ModBackups::read_changelog(folder);
    JsonObject changelog;
    if (log && log->is_object()) {
      changelog = log->get_object();
    } else {
      // With no readable log, one is started from the enable record with an empty list of changes.
      changelog = enable_changelog(mod, stamp, names_of(output), props);
      changelog["changes"] = JsonArray();
    }
    // The log is written only when add_settings_change reports that it recorded a change.
    if (add_settings_change(changelog, mod, stamp,
                            json_access::object_or_empty(record, "properties"), props)) {
      ModBackups::write_changelog(folder, changelog);
    }
  } catch (const std::exception&) {
    // The settings are in force; the change log is a record of them only.
  }
  // Counts only this run's output, not the merged restore.
  return output.size();
}

JsonObject ModMenu::list_backups() {
  const JsonObject state = state_._load_builtin_state();
  // The list is built against the current state; backup_dir is the root folder's path as a string.
  return JsonObject{{"backups", backups_.list(state)}, {"backup_dir", backups_.root().string()}};
}

namespace {

// The plain-named mod id of a backup request, or the refusals of a missing
// (400) or unusable (404) one.
std::string backup_id(const Json& mod_id) {
  // Anything but a non-empty string is refused with 400.
  if (!mod_id.is_string() || mod_id.get_string().empty()) throw ApiError(400, "No mod_id");
  return std::string(mod_id.get_string());
}

const ApiError& backup_not_found() {
  static const ApiError e(404, "Backup not found");
  return e;
}

bool is_folder(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

}  // namespace

JsonObject ModMenu::restore_backup(const Json& mod_id) {
  const std::string id = backup_id(mod_id);
  // The id is checked before it becomes part of a path.
  if (!is_plain_name(id)) throw backup_not_found();
  std::unique_lock<std::mutex> edit = pak_.edit_lock();
  const fs::path folder = backups_.folder(id);
  if (!is_folder(folder)) throw backup_not_found();
  if (!locator_._find_game_pak()) throw ApiError(404, "PAK not found");
  // Every file in the folder comes back, not just those in a state record.
  const pak::EntryMap entries = ModBackups::read_all(folder);
  if (entries.empty()) throw ApiError(400, "No backup files found");
  write_pak(entries);
  // The state entry is dropped, while the backup folder stays for a later restore or delete.
  if (state_._load_builtin_state().contains(id)) state_.erase(id);
  return JsonObject{{"ok", true}, {"restored_files", entries.size()}};
}

JsonObject ModMenu::delete_backup(const Json& mod_id) {
  const std::string id = backup_id(mod_id);
  std::unique_lock<std::mutex> edit = pak_.edit_lock();
  // An enabled mod is refused before its id is validated.
  if (state_._load_builtin_state().contains(id)) {
    throw ApiError(400, "Mod is currently enabled. Disable it first.");
  }
  if (!is_plain_name(id)) throw backup_not_found();
  const fs::path folder = backups_.folder(id);
  if (!is_folder(folder)) throw backup_not_found();
  std::error_code ec;
  fs::remove_all(folder, ec);
  // Unlike disable, a failed removal is reported as a 500.
  if (ec) throw ApiError(500, ec.message());
  return JsonObject{{"ok", true}};
}

}  // namespace haulvane::mods
