/*
 * Serves the vehicle backup folder: it lists the pak copies and entry folders, copies the game pak
 * into the folder and back, and restores or deletes entry folders. Names from requests pass
 * is_backup_name and the path helpers before anything is touched. An entry holding changelog.json
 * is restored through plan_changelog_restore, which works out both the pak entries to write and a
 * prerestore record; that record is saved as a new entry before rewrite_vehicle changes the pak.
 * An entry with only .cls files is written back file by file. Both restores take the pak edit lock
 * and then the vehicle's lock, in that order.
 */
#include "vehicle/vehicle_backups.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "cls/cls_edit.h"
#include "cls/cls_parser.h"
#include "core/api_error.h"
#include "core/backup_stamp.h"
#include "core/files.h"
#include "core/json_access.h"
#include "core/json_text.h"
#include "pak/pak_service.h"
#include "pak/vehicle_layout.h"
#include "vehicle/config_model.h"
#include "vehicle/vehicle_reset.h"
#include "vehicle/vehicle_save.h"
#include "vehicle/wheel_places.h"

namespace fs = std::filesystem;

namespace haulvane::vehicle {

namespace {

// The kind of the entry saved before a change-log restore; it is one of kEntryKinds, so the
// listing reads it back as "prerestore".
constexpr std::string_view kRestoreKind = "prerestore";
constexpr std::string_view kPakBackupPrefix = "default_other_";
constexpr std::string_view kPakSuffix = ".pak";
constexpr std::string_view kModPrefix = "mod_";
// Suffixes are tried in this order by parse_entry_name, and the first that matches wins.
constexpr std::string_view kEntryKinds[] = {"auto", "prereset", "prerestore", "config_apply"};

// Python's rsplit("_", 2): at most three pieces, cut from the right.
std::vector<std::string_view> rsplit3(std::string_view s) {
  std::vector<std::string_view> pieces;
  std::string_view rest = s;
  // Stops after two cuts: "a_b_c_d" gives "a_b", "c", "d", while "ab" gives just "ab".
  while (pieces.size() < 2) {
    const std::size_t at = rest.rfind('_');
    if (at == std::string_view::npos) break;
    pieces.insert(pieces.begin(), rest.substr(at + 1));
    rest = rest.substr(0, at);
  }
  pieces.insert(pieces.begin(), rest);
  return pieces;
}

std::string ts_of(std::string_view date, std::string_view time) {
  std::string t(time);
  // A time piece "HH-MM-SS" from a name becomes "HH:MM:SS", joined to the date with a space.
  std::replace(t.begin(), t.end(), '-', ':');
  return std::string(date) + " " + t;
}

double rounded_1(double v) {
  // 2.46 gives 24.6, which rounds to 25, so the result is 2.5.
  return std::round(v * 10.0) / 10.0;
}

bool is_permission_error(const std::error_code& ec) {
  return ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted;
}

std::uintmax_t tree_size(const fs::path& folder) {
  std::uintmax_t total = 0;
  std::error_code ec;
  // An error ends the walk and an unreadable file adds nothing, so the total is what could be read
  // and the listing never throws on it.
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code st;
    if (it->is_regular_file(st)) {
      const std::uintmax_t size = it->file_size(st);
      if (!st) total += size;
    }
  }
  return total;
}

// Files directly in `folder` whose names end in ".cls", sorted by name.
std::vector<std::string> cls_files_in(const fs::path& folder) {
  std::vector<std::string> out;
  // A missing or unreadable folder counts as empty.
  for (const FolderEntry& e : list_folder(folder).value_or(std::vector<FolderEntry>{})) {
    if (!e.is_dir && e.name.ends_with(".cls")) out.push_back(e.name);
  }
  return out;
}

Json changelog_or_null(const fs::path& folder) {
  std::optional<std::string> bytes = read_file_bytes(folder / kChangelogFile);
  // A missing or unparsable change log gives null, so one bad entry does not stop the whole
  // listing.
  if (!bytes) return nullptr;
  try {
    return json_text::parse(*bytes);
  } catch (const std::exception&) {
    return nullptr;
  }
}

Json value_at(const Json& parsed, std::string_view path) {
  const Json* v = cls::cls_get(parsed, path);
  return v ? *v : Json();
}

// The recorded "old" of one change, null when the change is not an object.
Json old_of(const Json& change) {
  if (!change.is_object()) return nullptr;
  const Json* v = change.get_object().if_contains("old");
  return v ? *v : Json();
}

// The backup name member of a request: ApiError 400 "No backup_name" when it is
// missing or empty, "Invalid backup name" when it is no plain name.
std::string entry_name_of(const JsonObject& request) {
  const std::string name = json_access::string_or(request, "backup_name");
  if (name.empty()) throw ApiError(400, "No backup_name");
  if (!is_backup_name(name)) throw ApiError(400, "Invalid backup name");
  return name;
}

// The folder of a named vehicle backup entry, which must exist and must not be
// a mod backup.
fs::path entry_path(VehicleEditor& vehicles, const std::string& name) {
  const fs::path path = vehicles.paths().get_vehicle_backup_dir() / name;
  std::error_code ec;
  // symlink_status makes a dangling link count as present; "mod_" folders get the same 404 as
  // absent ones, so they cannot be restored or deleted here.
  if (std::string_view(name).starts_with(kModPrefix) || !fs::exists(fs::symlink_status(path, ec))) {
    throw ApiError(404, "Backup not found");
  }
  return path;
}

// The pak backup file a request names: 400 for a missing or bad name, 404 when
// there is no such file or its name does not end in ".pak".
fs::path pak_backup_path(VehicleEditor& vehicles, const JsonObject& request) {
  const std::string name = json_access::string_or(request, "name");
  if (!is_backup_name(name)) throw ApiError(400, "Invalid backup name");
  const fs::path path = vehicles.paths().get_vehicle_backup_dir() / name;
  std::error_code ec;
  // is_regular_file follows links, so a link to a regular file with a ".pak" name is accepted.
  if (!name.ends_with(kPakSuffix) || !fs::is_regular_file(path, ec)) {
    throw ApiError(404, "Backup file not found");
  }
  return path;
}

double size_mb(const fs::path& file) {
  std::error_code ec;
  const std::uintmax_t bytes = fs::file_size(file, ec);
  // A file that cannot be sized reports 0.0 MB instead of throwing; 1048576 is 1024 × 1024.
  return rounded_1(ec ? 0.0 : static_cast<double>(bytes) / 1048576.0);
}

// The vehicle of a file restore: the id of the main file directly in the entry
// ("auto_<letters, digits, underscores>.cls", not a wheel file).
std::optional<std::string> file_restore_vehicle(const std::vector<std::string>& files) {
  constexpr std::string_view kAuto = "auto_";
  for (const std::string& f : files) {
    std::string_view name = f;
    if (!name.starts_with(kAuto) || name.starts_with("auto_wheel_")) continue;
    // Drops "auto_" and the four characters of ".cls": "auto_T1.cls" gives "T1", and "auto_.cls"
    // gives an empty id, which is refused.
    std::string_view id = name.substr(kAuto.size(), name.size() - kAuto.size() - 4);
    const bool word = !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
    // The first match in name order wins.
    if (word) return std::string(id);
  }
  return std::nullopt;
}

// Writes `entries` for `vid`: ApiError 500 with the rewrite's message, or
// "PAK write failed" when the pak has gone.
void rewrite_vehicle(VehicleEditor& vehicles, std::string_view vid, const pak::EntryMap& entries) {
  bool written = false;
  try {
    written = vehicles.pak()._pak_write_cls(entries);
  } catch (const std::exception& e) {
    throw ApiError(500, e.what());
  }
  if (!written) throw ApiError(500, "PAK write failed");
  // The cache of vid is dropped only after a successful write, because a write that does not
  // succeed throws first.
  vehicles.pak()._pak_cache_invalidate(vid);
}

JsonObject restore_from_changelog(VehicleEditor& vehicles, const fs::path& folder) {
  Json log;
  try {
    // A read error, a parse error and a log that is no object all end in the same 500.
    log = json_text::parse(read_whole_file(folder / kChangelogFile));
    if (!log.is_object()) throw std::runtime_error("the change log is not a JSON object");
  } catch (const std::exception& e) {
    throw ApiError(500, std::string("Cannot read changelog: ") + e.what());
  }
  const JsonObject& changelog = log.get_object();
  const std::string vid = json_access::string_or(changelog, "vehicle");
  if (vid.empty()) throw ApiError(400, "No vehicle in changelog");
  // One error covers a bad id, a missing pak and an unreadable or absent main file.
  const ApiError not_in_pak(404, "Vehicle " + vid + " not found in pak");
  // The id is checked before it goes into any entry name.
  if (!is_vehicle_id(vid)) throw not_in_pak;

  // The pak edit lock comes first and then the vehicle's lock, the same order as in
  // restore_from_files.
  std::unique_lock<std::mutex> edit = vehicles.pak().edit_lock();
  std::unique_lock<std::mutex> guard = vehicles.locks().lock(vid);
  ChangelogRestore plan;
  {
    // The source lives only in this block, which ends before the prerestore entry is written and
    // the pak is rewritten.
    const std::optional<pak::PakSource> source = open_pak_or(vehicles.pak(), not_in_pak);
    std::optional<std::string> main;
    try {
      if (source) main = pak::read_text(*source, vehicle_main_entry(vid));
    } catch (const std::exception&) {
      throw not_in_pak;
    }
    if (!main) throw not_in_pak;
    plan = plan_changelog_restore(*source, vid, *main, changelog);
  }
  // Saved before the rewrite, so what the restore overwrites is on disk first; if the rewrite then
  // throws, this entry stays behind.
  write_vehicle_backup_entry(vehicles.paths(), *vehicles.env().clock, vid, kRestoreKind,
                             plan.prerestore);
  rewrite_vehicle(vehicles, vid, plan.entries);
  // restored_fields counts every member of "changes", including those with a null old value that
  // were not written.
  const JsonObject* changes = json_access::object_member(changelog, "changes");
  return JsonObject{
      {"ok", true}, {"vehicle", vid}, {"restored_fields", changes ? changes->size() : 0}};
}

JsonObject restore_from_files(VehicleEditor& vehicles, const fs::path& folder,
                              const std::vector<std::string>& files) {
  const std::optional<std::string> vid = file_restore_vehicle(files);
  if (!vid) throw ApiError(400, "Cannot determine vehicle from backup files");
  std::unique_lock<std::mutex> edit = vehicles.pak().edit_lock();
  std::unique_lock<std::mutex> guard = vehicles.locks().lock(*vid);
  pak::EntryMap entries;
  for (const std::string& f : files) {
    // Each .cls file goes back whole, under the pak entry name for that file of this vehicle.
    entries.set(pak::vehicle_entry_name(*vid, f), read_whole_file(folder / f));
  }
  rewrite_vehicle(vehicles, *vid, entries);
  return JsonObject{{"ok", true}, {"vehicle", *vid}, {"restored_files", entries.size()}};
}

}  // namespace

EntryName parse_entry_name(std::string_view folder_name) {
  EntryName out{std::string(folder_name), "manual", std::nullopt};
  std::string_view base = folder_name;
  for (std::string_view kind : kEntryKinds) {
    // The kind must follow an underscore with something before it, so a bare "auto" or "xauto"
    // stays manual.
    if (folder_name.size() > kind.size() && folder_name.ends_with(kind) &&
        folder_name[folder_name.size() - kind.size() - 1] == '_') {
      out.kind = std::string(kind);
      base = folder_name.substr(0, folder_name.size() - kind.size() - 1);
      break;
    }
  }
  const std::vector<std::string_view> pieces = rsplit3(base);
  // "x_a_b_auto" gives kind "auto", base "x_a_b", vehicle "x" and time "a b"; "mine" gives vehicle
  // "mine", kind "manual" and no time.
  out.vehicle = std::string(pieces.size() == 3 ? pieces[0] : base);
  if (pieces.size() == 3) out.ts = ts_of(pieces[1], pieces[2]);
  return out;
}

std::optional<std::string> pak_backup_ts(std::string_view file_name) {
  std::string_view stem = file_name;
  if (stem.ends_with(kPakSuffix)) stem.remove_suffix(kPakSuffix.size());
  const std::vector<std::string_view> pieces = rsplit3(stem);
  // "default_other_A_B.pak" gives "A B"; the first piece is not checked.
  if (pieces.size() != 3) return std::nullopt;
  return ts_of(pieces[1], pieces[2]);
}

bool is_backup_name(std::string_view name) {
  return is_plain_name(name) && name.find("..") == std::string_view::npos;
}

ChangelogRestore plan_changelog_restore(const pak::EntrySource& source, std::string_view vid,
                                        std::string_view main_text, const JsonObject& changelog) {
  ChangelogRestore out;
  // Parses the current main file, so each prerestore "old" is what the file holds now.
  const Json parsed = cls::cls_parse(main_text);
  const JsonObject& changes = json_access::object_or_empty(changelog, "changes");

  JsonObject pre_changes;
  bool com_value = false;
  // Each change is recorded the other way round, with the current value as "old" and the logged
  // old as "new", so restoring the prerestore entry undoes this restore; changes with a null old
  // are recorded too.
  for (const auto& kv : changes) {
    Json old = old_of(kv.value());
    if (!old.is_null() && std::string_view(kv.key()).starts_with(CENTER_OF_MASS_PREFIX)) {
      com_value = true;
    }
    pre_changes[kv.key()] =
        JsonObject{{"old", value_at(parsed, kv.key())}, {"new", std::move(old)}};
  }
  out.prerestore["changes"] = std::move(pre_changes);

  const Json* sound = changelog.if_contains("soundChange");
  if (sound != nullptr) {
    std::optional<std::string> current = cls::cls_detect_sound_prefix(main_text);
    out.prerestore["soundChange"] =
        JsonObject{{"old", current ? Json(*current) : Json()}, {"new", old_of(*sound)}};
  }

  // A value of the centre of mass needs its block; a null old value means the
  // save added the block, and the file is then left as it is.
  std::string text =
      com_value ? cls::cls_ensure_center_of_mass_block(main_text) : std::string(main_text);
  // Changes are applied one after another to the same text, in the log's order.
  for (const auto& kv : changes) {
    const Json old = old_of(kv.value());
    if (!old.is_null()) text = cls::cls_set_value(text, kv.key(), old);
  }

  pak::EntryMap wheels;
  JsonObject pre_wheels;
  if (const JsonObject* wheel_changes = json_access::object_member(changelog, "wheelChanges")) {
    for (const auto& wheel : *wheel_changes) {
      if (!wheel.value().is_object()) continue;
      // Only the vehicle's own wheel file: the preview and base copies stay.
      std::string place = wheel_file_places(vid, wheel.key())[0];
      std::optional<std::string> wheel_text;
      try {
        wheel_text = pak::read_text(source, place);
      } catch (const std::exception&) {
      }
      // A wheel file that cannot be read is skipped, and nothing is recorded or written for it.
      if (!wheel_text) continue;
      const Json wheel_parsed = cls::cls_parse(*wheel_text);
      JsonObject pre;
      std::string edited = *wheel_text;
      for (const auto& kv : wheel.value().get_object()) {
        Json old = old_of(kv.value());
        if (old.is_null()) continue;
        edited = cls::cls_set_value(edited, kv.key(), old);
        pre[kv.key()] =
            JsonObject{{"old", value_at(wheel_parsed, kv.key())}, {"new", std::move(old)}};
      }
      // A wheel with no non-null old value gets no prerestore member, but its file is still set in
      // the rewrite, unchanged.
      if (!pre.empty()) pre_wheels[wheel.key()] = std::move(pre);
      wheels.set(std::move(place), std::move(edited));
    }
  }
  if (!pre_wheels.empty()) out.prerestore["wheelChanges"] = std::move(pre_wheels);

  // The sound is handled last and read from the already edited text, only when the logged old
  // prefix is non-empty and differs from the current one.
  if (sound != nullptr && sound->is_object()) {
    const std::optional<std::string_view> old =
        json_access::string_member(sound->get_object(), "old");
    if (old && !old->empty()) {
      std::optional<std::string> current = cls::cls_detect_sound_prefix(text);
      if (current && *current != *old) text = cls::cls_replace_sound(text, *current, *old);
    }
  }
  // The main file is set before the wheel files.
  out.entries.set(vehicle_main_entry(vid), std::move(text));
  for (const pak::EntryMap::Entry& e : wheels) out.entries.set(e.name, e.bytes);
  return out;
}

JsonObject backup_pak(VehicleEditor& vehicles) {
  // A missing pak is refused before the backup lock is taken.
  const std::optional<fs::path> pak = vehicles.locator()._find_game_pak();
  if (!pak) throw ApiError(404, "PAK not found");
  // Only one copy runs at a time, so two requests cannot pick the same free name.
  std::lock_guard<std::mutex> lock(vehicles.pak_backup_lock());
  fs::path target;
  try {
    const fs::path root = vehicles.paths().get_vehicle_backup_dir();
    target =
        next_free_backup_folder(root, kPakBackupPrefix, kPakSuffix, vehicles.env().clock->now(),
                                [](const fs::path& p) {
                                  std::error_code ec;
                                  // A name is free only when nothing at all is there, dangling
                                  // links included.
                                  return !fs::exists(fs::symlink_status(p, ec));
                                })
            .folder;
    // Copied under a temp name that is no ".pak" name and renamed when whole:
    // a failed copy never shows in the listing as a backup.
    replace_with_copy(*pak, target);
  } catch (const fs::filesystem_error& e) {
    // Permission errors get a hint; other filesystem errors and any other exception get the plain
    // message.
    if (is_permission_error(e.code())) {
      throw ApiError(500, "Permission denied — is the game running or the file locked?");
    }
    throw ApiError(500, std::string("Backup failed: ") + e.what());
  } catch (const std::exception& e) {
    throw ApiError(500, std::string("Backup failed: ") + e.what());
  }
  return JsonObject{{"ok", true}, {"path", target.string()}, {"size_mb", size_mb(target)}};
}

JsonObject restore_pak_backup(VehicleEditor& vehicles, const JsonObject& request) {
  // The name is checked before the pak is looked up, so a bad name answers 400 even when there is
  // no pak.
  const fs::path backup = pak_backup_path(vehicles, request);
  if (!vehicles.locator()._find_game_pak()) throw ApiError(404, "Game PAK not found");
  // The whole pak changes: no save or mod may back up or patch meanwhile.
  std::unique_lock<std::mutex> edit = vehicles.pak().edit_lock();
  bool replaced = false;
  try {
    replaced = vehicles.pak()._pak_replace_with_copy(backup);
  } catch (const fs::filesystem_error& e) {
    if (is_permission_error(e.code()))
      throw ApiError(500, "Permission denied — is the game running?");
    throw ApiError(500, std::string("Restore failed: ") + e.what());
  } catch (const std::exception& e) {
    throw ApiError(500, std::string("Restore failed: ") + e.what());
  }
  // A false from the replace is answered like a pak that vanished after the check above.
  if (!replaced) throw ApiError(404, "Game PAK not found");
  // The size reported is that of the backup copied in.
  return JsonObject{{"ok", true}, {"size_mb", size_mb(backup)}};
}

void delete_pak_backup(VehicleEditor& vehicles, const JsonObject& request) {
  const fs::path backup = pak_backup_path(vehicles, request);
  std::error_code ec;
  // The name was checked and the file found above; a remove that does not succeed answers 500 with
  // the system's message.
  fs::remove(backup, ec);
  if (ec) throw ApiError(500, "Delete failed: " + ec.message());
}

JsonObject list_vehicle_backups(VehicleEditor& vehicles) {
  const fs::path root = vehicles.paths().get_vehicle_backup_dir();
  // A missing backup folder lists as empty.
  std::vector<FolderEntry> items = list_folder(root).value_or(std::vector<FolderEntry>{});
  // Newest first; within one time, later names (later stamps) first.
  std::stable_sort(items.begin(), items.end(), [](const FolderEntry& a, const FolderEntry& b) {
    return a.mtime != b.mtime ? a.mtime > b.mtime : a.name > b.name;
  });
  const Clock& clock = *vehicles.env().clock;
  JsonArray backups;
  JsonArray paks;
  for (const FolderEntry& e : items) {
    if (!e.is_dir) {
      // Other files are not listed, so a copy still under its temp name never shows.
      if (!e.name.ends_with(kPakSuffix)) continue;
      // With no stamp in the name, the listing falls back to the item's modification time, shown
      // in local time.
      const std::optional<std::string> ts = pak_backup_ts(e.name);
      paks.emplace_back(
          JsonObject{{"name", e.name},
                     {"ts", ts ? *ts : clock.local(e.mtime).display()},
                     {"size_mb", rounded_1(static_cast<double>(e.size) / 1048576.0)}});
      continue;
    }
    if (std::string_view(e.name).starts_with(kModPrefix)) continue;
    const fs::path folder = root / e.name;
    const EntryName parts = parse_entry_name(e.name);
    // has_cls and size_kb each read the folder, so every entry costs a look inside it.
    backups.emplace_back(JsonObject{
        {"name", e.name},
        {"vehicle", parts.vehicle},
        {"kind", parts.kind},
        {"ts", parts.ts ? *parts.ts : clock.local(e.mtime).display()},
        {"changelog", changelog_or_null(folder)},
        {"has_cls", !cls_files_in(folder).empty()},
        {"size_kb", rounded_1(static_cast<double>(tree_size(folder)) / 1024.0)},
    });
  }
  return JsonObject{{"backups", std::move(backups)},
                    {"pak_backups", std::move(paks)},
                    {"backup_dir", root.string()}};
}

JsonObject restore_vehicle_backup(VehicleEditor& vehicles, const JsonObject& request) {
  const std::string name = entry_name_of(request);
  const fs::path folder = entry_path(vehicles, name);
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    throw std::runtime_error(name + " is a file, not a vehicle backup entry");
  }
  // A change log takes priority over .cls files in the same entry.
  if (fs::exists(folder / kChangelogFile, ec)) return restore_from_changelog(vehicles, folder);
  const std::vector<std::string> files = cls_files_in(folder);
  if (files.empty()) throw ApiError(400, "Backup has no changelog or .cls files");
  return restore_from_files(vehicles, folder, files);
}

void delete_vehicle_backup(VehicleEditor& vehicles, const JsonObject& request) {
  const std::string name = entry_name_of(request);
  const fs::path folder = entry_path(vehicles, name);
  std::error_code ec;
  // Uses symlink_status so that a link to a folder is refused rather than followed by remove_all.
  if (!fs::is_directory(fs::symlink_status(folder, ec))) {
    throw ApiError(500, name + " is not a vehicle backup entry folder");
  }
  try {
    // Uses the throwing form of remove_all, so a partial delete still answers 500 with the error.
    fs::remove_all(folder);
  } catch (const fs::filesystem_error& e) {
    throw ApiError(500, e.what());
  }
}

}  // namespace haulvane::vehicle
