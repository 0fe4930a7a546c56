#include "vehicle/vehicle_save.h"

#include <exception>
#include <map>
#include <optional>

#include "cls/cls_edit.h"
#include "cls/cls_parser.h"
#include "core/api_error.h"
#include "core/backup_stamp.h"
#include "core/files.h"
#include "core/json_access.h"
#include "core/json_text.h"
#include "pak/entry_map.h"
#include "pak/entry_source.h"
#include "vehicle/config_model.h"
#include "vehicle/wheel_places.h"

namespace fs = std::filesystem;

namespace haulvane::vehicle {

namespace {

constexpr std::string_view kSaveKind = "auto";

[[noreturn]] void bad_member(std::string_view name, std::string_view shape) {
  throw ApiError(400, "\"" + std::string(name) + "\" must be " + std::string(shape));
}

// The entries a save reads, taken from one opening of the archive and closed
// again before the rewrite replaces it.
struct VehicleFiles {
  std::string main;
  std::map<std::string, std::string, std::less<>> wheels;  // existing wheel places -> text
};

std::optional<VehicleFiles> read_vehicle_files(pak::PakService& pak, std::string_view vid,
                                               const JsonObject& wheel_changes) {
  VehicleFiles files;
  try {
    const std::optional<pak::PakSource> source = pak.open_game_pak();
    if (!source) return std::nullopt;
    std::optional<std::string> main = pak::read_text(*source, vehicle_main_entry(vid));
    if (!main) return std::nullopt;
    files.main = std::move(*main);
    for (const auto& wheel : wheel_changes) {
      for (WheelPlaceText& place :
           read_wheel_places(*source, vid, wheel.key(), BadWheelPlace::kSkip)) {
        files.wheels.emplace(std::move(place.entry), std::move(place.text));
      }
    }
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return files;
}

Json old_value(const Json& parsed, std::string_view path) {
  const Json* v = cls::cls_get(parsed, path);
  return v ? *v : Json();
}

JsonObject old_and_new(const Json* parsed, const JsonObject& changes) {
  JsonObject out;
  for (const auto& kv : changes) {
    out[kv.key()] =
        JsonObject{{"old", parsed ? old_value(*parsed, kv.key()) : Json()}, {"new", kv.value()}};
  }
  return out;
}

// The change log's members after "kind".
JsonObject changelog_members(std::string_view vid, const VehicleFiles& files,
                             const SaveRequest& request) {
  JsonObject members;
  const Json parsed = cls::cls_parse(files.main);
  members["changes"] = old_and_new(&parsed, request.changes);
  if (!request.wheel_changes.empty()) {
    JsonObject wheels;
    for (const auto& wheel : request.wheel_changes) {
      // Old values come from the vehicle's own wheel file only.
      const std::string own = wheel_file_places(vid, wheel.key())[0];
      std::optional<Json> wheel_parsed;
      if (auto it = files.wheels.find(own); it != files.wheels.end()) {
        wheel_parsed = cls::cls_parse(it->second);
      }
      wheels[wheel.key()] =
          old_and_new(wheel_parsed ? &*wheel_parsed : nullptr, wheel.value().get_object());
    }
    members["wheelChanges"] = std::move(wheels);
  }
  if (!request.sound_prefix.empty()) {
    std::optional<std::string> old = cls::cls_detect_sound_prefix(files.main);
    if (old && *old != request.sound_prefix) {
      members["soundChange"] = JsonObject{{"old", *old}, {"new", request.sound_prefix}};
    }
  }
  return members;
}

}  // namespace

SaveRequest parse_save_request(const JsonObject& body) {
  SaveRequest r;
  if (const Json* v = json_access::non_null(body, "changes")) {
    if (!v->is_object()) bad_member("changes", "an object of dot paths to values");
    r.changes = v->get_object();
  }
  if (const Json* v = json_access::non_null(body, "wheelChanges")) {
    if (!v->is_object()) bad_member("wheelChanges", "an object of wheel names to objects");
    for (const auto& wheel : v->get_object()) {
      if (!wheel.value().is_object()) {
        bad_member("wheelChanges", "an object of wheel names to objects");
      }
    }
    r.wheel_changes = v->get_object();
  }
  if (const Json* v = json_access::non_null(body, "soundPrefix")) {
    if (!v->is_string()) bad_member("soundPrefix", "a string");
    r.sound_prefix = std::string(v->get_string());
  }
  if (const Json* v = json_access::non_null(body, "do_backup")) {
    if (!v->is_bool()) bad_member("do_backup", "a boolean");
    r.do_backup = v->get_bool();
  }
  return r;
}

std::string _vehicle_edit_main_text(std::string_view text, const JsonObject& changes,
                                    std::string_view sound_prefix) {
  std::string out(text);
  for (const auto& kv : changes) {
    if (std::string_view(kv.key()).starts_with(CENTER_OF_MASS_PREFIX)) {
      out = cls::cls_ensure_center_of_mass_block(out);
      break;
    }
  }
  out = _vehicle_edit_wheel_text(out, changes);
  if (!sound_prefix.empty()) {
    std::optional<std::string> current = cls::cls_detect_sound_prefix(out);
    if (current && *current != sound_prefix)
      out = cls::cls_replace_sound(out, *current, sound_prefix);
  }
  return out;
}

std::string _vehicle_edit_wheel_text(std::string_view text, const JsonObject& changes) {
  std::string out(text);
  for (const auto& kv : changes) {
    if (!kv.value().is_null()) out = cls::cls_set_value(out, kv.key(), kv.value());
  }
  return out;
}

std::string vehicle_save(VehicleEditor& vehicles, std::string_view vid,
                         const SaveRequest& request) {
  const ApiError not_found(404, "Vehicle not found");
  if (!is_vehicle_id(vid)) throw not_found;
  // Both held from the read to the end of the rewrite: a second write of this
  // vehicle reads what this one wrote, and the backup entry holds what the pak
  // had just before this write. The pak edit lock comes first.
  std::unique_lock<std::mutex> edit = vehicles.pak().edit_lock();
  std::unique_lock<std::mutex> guard = vehicles.locks().lock(vid);
  // Straight from the archive, not the text cache: a text cached from before
  // another write's rewrite would carry that write's edits away.
  const std::optional<VehicleFiles> files =
      read_vehicle_files(vehicles.pak(), vid, request.wheel_changes);
  if (!files) throw not_found;

  const bool anything =
      !request.changes.empty() || !request.wheel_changes.empty() || !request.sound_prefix.empty();
  if (request.do_backup && anything) {
    write_vehicle_backup_entry(vehicles.paths(), *vehicles.env().clock, vid, kSaveKind,
                               changelog_members(vid, *files, request));
  }

  pak::EntryMap entries;
  entries.set(vehicle_main_entry(vid),
              _vehicle_edit_main_text(files->main, request.changes, request.sound_prefix));
  for (const auto& wheel : request.wheel_changes) {
    for (std::string& place : wheel_file_places(vid, wheel.key())) {
      auto it = files->wheels.find(place);
      if (it == files->wheels.end()) continue;
      entries.set(std::move(place),
                  _vehicle_edit_wheel_text(it->second, wheel.value().get_object()));
    }
  }

  bool written = false;
  try {
    written = vehicles.pak()._pak_write_cls(entries);
  } catch (const std::exception& e) {
    throw ApiError(500, e.what());
  }
  // The pak went away between the read and the rewrite: nothing was saved.
  if (!written) throw ApiError(500, "Game pak not found; nothing was saved");
  return "Saved " + std::string(vid) + " (" + std::to_string(entries.size()) + " files)";
}

VehicleBackupEntry write_vehicle_backup_entry(const AppPaths& paths, const Clock& clock,
                                              std::string_view vid, std::string_view kind,
                                              const JsonObject& members) {
  const fs::path root = paths.get_vehicle_backup_dir();
  const LocalTime now = clock.now();
  // Creating the folder claims the name, so two writers never share one.
  // The suffix is appended, not "_" + kind: GCC 12 at -O3 warns falsely
  // (-Wrestrict) on a one-character literal joined to a string.
  const std::string suffix = std::string(1, '_').append(kind);
  const StampedFolder stamped = next_free_backup_folder(
      root, std::string(vid) + "_", suffix, now, [](const fs::path& folder) {
        std::error_code ec;
        if (fs::create_directory(folder, ec)) return true;
        if (!fs::exists(fs::symlink_status(folder))) {
          throw fs::filesystem_error("Cannot create the backup folder", folder, ec);
        }
        return false;
      });
  VehicleBackupEntry entry{stamped.folder, stamped.stamp};
  JsonObject log{{"vehicle", vid}, {"timestamp", entry.stamp}, {"kind", kind}};
  for (const auto& kv : members) log[kv.key()] = kv.value();
  try {
    atomic_write(entry.folder / kChangelogFile, json_text::file(log, 2, true));
  } catch (...) {
    // An entry without its change log could not undo anything.
    remove_half_made_backup(entry.folder);
    throw;
  }
  return entry;
}

}  // namespace haulvane::vehicle
