/*
 * Builds, lists and reads shared vehicle configuration files. An export parses the request
 * strictly, takes the sound prefix from the vehicle defaults when the request has none, keeps only
 * exportable scalar members, stamps a created time and writes the JSON file atomically into the
 * share folder. The list reads the folder's .json files newest first, keeps those in the config
 * format and turns each into a summary row with a change count and the manifest's icon. Import
 * reads one file by path, accepts the config or snapshot format and tells whether a config's
 * vehicle is in the defaults.
 */
#include "sharing/config_files.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "core/api_error.h"
#include "core/helpers.h"
#include "core/json_access.h"
#include "core/json_text.h"
#include "core/name_makers.h"
#include "core/text.h"
#include "core/unicode_tables.h"
#include "pak/vehicle_layout.h"
#include "sharing/config_sharing.h"
#include "sharing/written_values.h"
#include "vehicle/defaults_store.h"

namespace haulvane::sharing {

namespace {

using json_access::non_null;
using json_access::object_member;
using json_access::string_member;

// A member that must be an object when present; empty when absent or null.
JsonObject object_or_throw(const JsonObject& o, std::string_view key) {
  const Json* v = non_null(o, key);
  if (v == nullptr) return {};
  if (!v->is_object()) throw std::runtime_error("\"" + std::string(key) + "\" must be an object");
  return v->get_object();
}

// A member that must be a string when present; empty when absent or null.
std::string string_or_throw(const JsonObject& o, std::string_view key) {
  const Json* v = non_null(o, key);
  if (v == nullptr) return {};
  if (!v->is_string()) throw std::runtime_error("\"" + std::string(key) + "\" must be a string");
  return std::string(v->get_string());
}

// The members of `values` that an export keeps, in order.
JsonObject exportable(const JsonObject& values) {
  JsonObject out;
  for (const auto& kv : values) {
    // Noise paths and values that _export_scalar_ok rejects are dropped; the order of the kept
    // members is unchanged.
    if (!_is_noise_export_path(kv.key()) && _export_scalar_ok(kv.value())) {
      out[kv.key()] = kv.value();
    }
  }
  return out;
}

std::size_t scalar_count(const JsonObject& o) {
  // Only members that _is_scalar accepts count as changes.
  return static_cast<std::size_t>(
      std::count_if(o.begin(), o.end(), [](const auto& kv) { return _is_scalar(kv.value()); }));
}

}  // namespace

std::string created_text(const LocalTime& t) {
  char buf[32];
  // Fields are zero-padded, giving 19 characters for a four-digit year; larger values are cut at
  // the 32-byte buffer by snprintf rather than overflowing it.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return buf;
}

std::string _config_get_display_name(const JsonObject& assets_manifest, std::string_view vid) {
  // An empty or missing display_name falls through to prettify_truck of the id, just like a
  // vehicle missing from the manifest.
  if (const JsonObject* entry = object_member(assets_manifest, vid)) {
    const std::string_view name = string_member(*entry, "display_name").value_or("");
    if (!name.empty()) {
      return vehicle::display_name_with_label(name,
                                              string_member(*entry, "body_label").value_or(""));
    }
  }
  return prettify_truck(vid);
}

std::optional<std::string> _find_wheel_zip_in_pak(const pak::EntrySource& archive,
                                                  std::string_view vid, std::string_view wheel) {
  // Matches .cls entries under the vehicle's folder whose file name is
  // "auto_wheel_<vid>_<wheel>.cls"; the wheel part is compared ASCII case-insensitively, the vid
  // part exactly, so wheel "Front" finds auto_wheel_<vid>_front.cls.
  const std::string folder = pak::vehicle_entry_name(vid, "");
  const std::string lead = "auto_wheel_" + std::string(vid) + "_";
  const std::string wanted = ascii_lower(wheel);
  const std::vector<std::string> found = archive.list([&](std::string_view name) {
    if (!name.starts_with(folder) || !name.ends_with(".cls")) return false;
    const std::string_view file = pak::entry_file_name(name);
    if (!file.starts_with(lead)) return false;
    std::string_view short_name = file.substr(lead.size());
    // Strips the ".cls" that the entry name was checked to end with.
    short_name.remove_suffix(4);
    return ascii_lower(short_name) == wanted;
  });
  if (found.empty()) return std::nullopt;
  // When several entries match, the first in the archive's listing order wins.
  return found.front();
}

ConfigValues read_config_values(const JsonObject& config) {
  ConfigValues v;
  v.vehicle_id = json_access::string_or(config, "vehicle_id");
  v.display_name = json_access::string_or(config, "display_name");
  // Unlike the strings above, "changes" and "wheelChanges" throw when present with the wrong type;
  // ConfigSharing::apply turns that into 400.
  v.changes = object_or_throw(config, "changes");
  v.wheel_changes = object_or_throw(config, "wheelChanges");
  v.sound_prefix = json_access::string_or(config, "soundPrefix");
  return v;
}

ExportRequest parse_export_request(const JsonObject& body) {
  ExportRequest r;
  const Json* vid = non_null(body, "vehicle_id");
  // An absent, null or empty vehicle_id is a 400; a present non-string one throws runtime_error on
  // the next line, which export_config reports as 500.
  if (vid == nullptr || (vid->is_string() && vid->get_string().empty())) {
    throw ApiError(400, "No vehicle_id");
  }
  r.vehicle_id = string_or_throw(body, "vehicle_id");
  r.changes = object_or_throw(body, "changes");
  r.wheel_changes = object_or_throw(body, "wheelChanges");
  for (const auto& wheel : r.wheel_changes) {
    // Null wheel entries pass here and are dropped later by build_config_file.
    if (!wheel.value().is_object() && !wheel.value().is_null()) {
      throw std::runtime_error("\"wheelChanges\" must map wheel names to objects");
    }
  }
  r.sound_prefix = string_or_throw(body, "soundPrefix");
  r.author_note = trim_note(string_or_throw(body, "author_note"));
  return r;
}

JsonObject build_config_file(const ExportRequest& request, std::string_view display_name,
                             std::string_view sound_prefix, std::string_view created) {
  JsonObject wheels;
  for (const auto& wheel : request.wheel_changes) {
    if (!wheel.value().is_object()) continue;
    JsonObject kept = exportable(wheel.value().get_object());
    if (!kept.empty()) wheels[wheel.key()] = std::move(kept);
  }
  // "changes" is always written, possibly empty; wheels with no exportable member are left out of
  // "wheelChanges".
  JsonObject file{{"format", CONFIG_FORMAT},
                  {"version", 1},
                  {"vehicle_id", request.vehicle_id},
                  {"display_name", display_name},
                  {"created", created},
                  {"author_note", request.author_note},
                  {"changes", exportable(request.changes)},
                  {"wheelChanges", std::move(wheels)}};
  if (!sound_prefix.empty()) file["soundPrefix"] = sound_prefix;
  return file;
}

std::size_t config_change_count(const JsonObject& config) {
  std::size_t n = 0;
  if (const JsonObject* changes = object_member(config, "changes")) n += scalar_count(*changes);
  if (const JsonObject* wheels = object_member(config, "wheelChanges")) {
    for (const auto& wheel : *wheels) {
      if (wheel.value().is_object()) n += scalar_count(wheel.value().get_object());
    }
  }
  // A non-empty soundPrefix counts as one change: three scalar changes, one wheel with two scalars
  // and a prefix give 6.
  if (!string_member(config, "soundPrefix").value_or("").empty()) ++n;
  return n;
}

JsonObject config_list_row(std::string_view filename, const JsonObject& config,
                           const JsonObject& assets_manifest) {
  const std::string vid = json_access::string_or(config, "vehicle_id");
  std::string display = json_access::string_or(config, "display_name");
  // An empty display name falls back to the vehicle id; the icon stays empty when the manifest has
  // no entry for the vehicle.
  if (display.empty()) display = vid;
  std::string icon;
  if (const JsonObject* entry = object_member(assets_manifest, vid)) {
    icon = json_access::string_or(*entry, "icon");
  }
  return JsonObject{{"filename", filename},
                    {"vehicle_id", vid},
                    {"display_name", display},
                    {"created", json_access::string_or(config, "created")},
                    {"author_note", json_access::string_or(config, "author_note")},
                    {"change_count", config_change_count(config)},
                    {"icon", icon}};
}

std::optional<std::vector<FolderEntry>> json_files_newest_first(
    const std::filesystem::path& folder) {
  std::optional<std::vector<FolderEntry>> entries = list_folder(folder);
  // A folder that cannot be listed gives nothing, which list() treats as an empty folder.
  if (!entries) return std::nullopt;
  std::vector<FolderEntry> files;
  for (FolderEntry& e : *entries) {
    if (!e.is_dir && e.name.ends_with(".json")) files.push_back(std::move(e));
  }
  // The stable sort keeps the folder's listing order among files with the same mtime.
  std::stable_sort(files.begin(), files.end(),
                   [](const FolderEntry& a, const FolderEntry& b) { return a.mtime > b.mtime; });
  return files;
}

std::string trim_note(std::string_view s) {
  std::size_t begin = s.size();
  std::size_t end = 0;
  // next_code_point advances i; begin is the start of the first non-space code point and end the
  // end of the last. "  ab " gives begin 2, end 4, so "ab"; an empty or all-space note leaves
  // begin = size and end = 0, giving an empty string.
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t at = i;
    if (unicode::is_space_char(unicode::next_code_point(s, i))) continue;
    begin = std::min(begin, at);
    end = i;
  }
  return begin < end ? std::string(s.substr(begin, end - begin)) : std::string();
}

std::optional<JsonObject> read_object_file(const std::filesystem::path& file) {
  const std::optional<std::string> bytes = read_file_bytes(file);
  // An unreadable file, bad JSON and a non-object root all give nothing, so the caller can skip
  // the file.
  if (!bytes) return std::nullopt;
  try {
    Json v = json_text::parse(*bytes);
    if (!v.is_object()) return std::nullopt;
    return std::move(v.get_object());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// ---------------------------------------------------------------- the service

std::string config_target(const JsonObject& body, const JsonObject& config) {
  std::string target = json_access::string_or(body, "target_vehicle_id");
  // A non-empty target_vehicle_id overrides the configuration's own vehicle_id.
  return target.empty() ? json_access::string_or(config, "vehicle_id") : target;
}

JsonObject ConfigSharing::export_config(const JsonObject& body) {
  try {
    const ExportRequest request = parse_export_request(body);
    std::string sound = request.sound_prefix;
    if (sound.empty()) {
      // The defaults may have no prefix either; then the file gets no soundPrefix member.
      sound = json_access::string_or(vehicles_.defaults().entry_of(request.vehicle_id),
                                     "engineSoundPrefix");
    }
    const std::string display =
        _config_get_display_name(vehicles_.defaults().assets_manifest(), request.vehicle_id);
    const std::filesystem::path folder = paths_.get_config_share_dir();
    const std::string filename = _config_share_filename(paths_, *env_.clock, request.vehicle_id,
                                                        display, request.author_note);
    const JsonObject file =
        build_config_file(request, display, sound, created_text(env_.clock->now()));
    atomic_write(folder / filename, json_text::file(file, 2, false));
    return JsonObject{{"ok", true},
                      {"filename", filename},
                      {"path", (folder / filename).string()},
                      {"folder", folder.string()}};
  } catch (const ApiError&) {
    // An ApiError such as 400 "No vehicle_id" keeps its status; any other failure becomes 500.
    throw;
  } catch (const std::exception& e) {
    throw ApiError(500, std::string("Export failed: ") + e.what());
  }
}

JsonObject ConfigSharing::list() {
  const std::filesystem::path folder = paths_.get_config_share_dir();
  const JsonObject manifest = vehicles_.defaults().assets_manifest();
  JsonArray rows;
  // One file that cannot be used, or a folder that cannot be listed, is no
  // failure of the list.
  for (const FolderEntry& e :
       json_files_newest_first(folder).value_or(std::vector<FolderEntry>{})) {
    const std::optional<JsonObject> config = read_object_file(folder / e.name);
    // A missing format compares unequal as an empty optional, so such files are skipped too.
    if (!config || string_member(*config, "format") != CONFIG_FORMAT) continue;
    JsonObject row = config_list_row(e.name, *config, manifest);
    row["path"] = (folder / e.name).string();
    rows.push_back(std::move(row));
  }
  return JsonObject{{"configs", std::move(rows)}, {"folder", folder.string()}};
}

JsonObject ConfigSharing::import_file(std::string_view file_path) {
  std::error_code ec;
  const std::filesystem::path file(file_path);
  if (file_path.empty() || !std::filesystem::is_regular_file(file, ec)) {
    throw ApiError(404, "File not found");
  }
  Json parsed;
  try {
    const std::string bytes = read_whole_file(file);
    // Invalid UTF-8 is refused before parsing and reported as 400 "Cannot read file: ...".
    if (!is_valid_utf8(bytes)) throw std::runtime_error("the file is not UTF-8 text");
    parsed = json_text::parse(bytes);
  } catch (const std::exception& e) {
    throw ApiError(400, std::string("Cannot read file: ") + e.what());
  }
  if (!parsed.is_object()) throw std::runtime_error("The file does not hold a JSON object");
  const JsonObject& config = parsed.get_object();
  const std::optional<std::string_view> format = string_member(config, "format");
  // A missing format fails both comparisons and is refused with 400.
  if (format != CONFIG_FORMAT && format != SNAPSHOT_FORMAT) {
    throw ApiError(400, "Not a valid Haulvane config or snapshot file");
  }
  bool found = false;
  if (format == CONFIG_FORMAT) {
    const std::optional<std::string_view> vid = string_member(config, "vehicle_id");
    // Only a config file is checked against the defaults; a snapshot always reports vehicle_found
    // false.
    found = vid && vehicles_.defaults()._load_vehicle_defaults()->contains(*vid);
  }
  return JsonObject{{"ok", true}, {"config", parsed}, {"vehicle_found", found}};
}

std::filesystem::path ConfigSharing::open_folder() {
  // The absolute path is resolved against the current working directory, and the same path is both
  // opened and returned.
  const std::filesystem::path folder = std::filesystem::absolute(paths_.get_config_share_dir());
  desktop_.open_folder(folder);
  return folder;
}

}  // namespace haulvane::sharing
