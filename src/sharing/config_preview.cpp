/*
 * Builds the preview for applying a configuration to one vehicle. The rows come in three groups:
 * the main file's rows (from the defaults entry's main pairs plus the configuration's other scalar
 * paths), then each wheel's rows (comparing its file in the game pak, or its defaults, with the
 * configuration), then one engine sound row. ConfigSharing::preview resolves the target id, reads
 * the configuration's values, the main file and the archive, and passes them to
 * _config_preview_rows. Any exception inside the call becomes an ApiError 500. The written helper
 * decides which configuration values count as given.
 */
#include "sharing/config_preview.h"

#include <algorithm>
#include <exception>
#include <map>
#include <set>
#include <vector>

#include "cls/cls_edit.h"
#include "cls/cls_parser.h"
#include "core/api_error.h"
#include "core/json_access.h"
#include "core/json_text.h"
#include "core/text.h"
#include "sharing/config_labels.h"
#include "sharing/config_sharing.h"
#include "sharing/written_values.h"
#include "vehicle/config_model.h"
#include "vehicle/wheel_places.h"

namespace haulvane::sharing {

namespace {

bool differ(const Json& a, const Json& b) {
  return json_text::scalar_text(a) != json_text::scalar_text(b);
}

JsonObject row(std::string_view path, std::string_view label, const Json& current,
               const Json& config_value, bool will_change, std::string_view type,
               const Json& wheel) {
  return JsonObject{{"path", path},
                    {"label", label},
                    {"default_value", current},
                    {"config_value", config_value},
                    {"will_change", will_change},
                    {"type", type},
                    {"wheel", wheel}};
}

// The value apply writes for `path`, or nullptr when it writes none.
const Json* written(const JsonObject& changes, std::string_view path) {
  // is_written_value judges by both the path and the value.
  const Json* v = changes.if_contains(path);
  return v != nullptr && is_written_value(path, *v) ? v : nullptr;
}

void main_rows(JsonArray& out, const JsonObject& entry, const Json& parsed,
               const JsonObject& changes) {
  // The string_views in `defaults` and `paths` point into `pairs`, which lives until the function
  // returns.
  const vehicle::PairList pairs = vehicle::_vehicle_default_main_paths(Json(entry));
  std::map<std::string_view, const Json*> defaults;
  std::vector<std::string_view> paths;
  for (const vehicle::PathValue& p : pairs) {
    // Noise paths are skipped, and for a repeated path the first pair's value is kept.
    if (_is_noise_export_path(p.path) || defaults.contains(p.path)) continue;
    defaults.emplace(p.path, &p.value);
    paths.push_back(p.path);
  }
  std::vector<std::string_view> extra;
  for (const auto& kv : changes) {
    if (_is_noise_export_path(kv.key()) || defaults.contains(kv.key())) continue;
    // Only scalar values get extra rows; their paths are sorted by bytes and placed after the
    // default paths.
    if (_is_scalar(kv.value())) extra.push_back(kv.key());
  }
  std::sort(extra.begin(), extra.end());
  paths.insert(paths.end(), extra.begin(), extra.end());

  for (std::string_view path : paths) {
    // The file's value; where it holds a blank text or a block, the default.
    Json current;
    // When the file has nothing at the path, `current` stays null.
    if (const Json* v = cls::cls_get(parsed, path)) {
      const bool unusable =
          !_is_scalar(*v) || (v->is_string() && vehicle::is_blank_text(v->get_string()));
      // A blank text or a block falls back to the default when there is one, and otherwise stays
      // null.
      if (!unusable) {
        current = *v;
      } else if (auto d = defaults.find(path); d != defaults.end()) {
        current = *d->second;
      }
    }
    const Json* given = written(changes, path);
    // With no written value, config_value repeats the current value and will_change is false.
    out.push_back(row(path, _config_label_for_path(path), current, given ? *given : current,
                      given != nullptr && differ(current, *given), "main", nullptr));
  }
}

// The first member of `o` whose name equals `name` in any letter case, as an
// object; an empty one when there is none or it is not an object.
const JsonObject& member_any_case(const JsonObject& o, std::string_view name) {
  // A static, so the reference returned for a missing member stays valid after the call.
  static const JsonObject empty;
  const std::string wanted = ascii_lower(name);
  for (const auto& kv : o) {
    if (ascii_lower(kv.key()) == wanted)
      return kv.value().is_object() ? kv.value().get_object() : empty;
  }
  return empty;
}

// The wheel names of the defaults, then of the configuration, each once in
// any letter case (the first spelling met), by their lower-case form.
std::vector<std::string> wheel_names(const JsonObject& defaults_wheels, const JsonObject& config) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  for (const JsonObject* o : {&defaults_wheels, &config}) {
    for (const auto& kv : *o) {
      if (seen.insert(ascii_lower(kv.key())).second) names.emplace_back(kv.key());
    }
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const std::string la = ascii_lower(a), lb = ascii_lower(b);
    return la != lb ? la < lb : a < b;
  });
  return names;
}

// The wheel's values in its own file in the archive; empty on any failure.
JsonObject current_wheel_values(const pak::EntrySource* archive, std::string_view vid,
                                std::string_view wheel) {
  // Without an archive the wheel's values come only from its defaults.
  if (archive == nullptr) return {};
  try {
    const std::optional<std::string> entry = _find_wheel_zip_in_pak(*archive, vid, wheel);
    if (!entry) return {};
    const std::optional<std::string> bytes = archive->read(*entry);
    if (!bytes) return {};
    // Invalid UTF-8 is replaced before parsing. Errors from lookup, reading or parsing all yield
    // an empty object through the catch.
    return vehicle::_vehicle_current_wheel_flat_from_parsed(
        cls::cls_parse(vehicle::utf8_replacing_invalid(*bytes)));
  } catch (const std::exception&) {
    return {};
  }
}

void wheel_rows(JsonArray& out, std::string_view vid, const JsonObject& entry,
                const pak::EntrySource* archive, const JsonObject& config_wheels) {
  const JsonObject& defaults_wheels = json_access::object_or_empty(entry, "wheels");
  for (const std::string& name : wheel_names(defaults_wheels, config_wheels)) {
    const JsonObject& defaults = member_any_case(defaults_wheels, name);
    const JsonObject& given = member_any_case(config_wheels, name);
    const vehicle::PairList pairs =
        vehicle::_vehicle_wheel_pairs_from_defaults_wheel(Json(defaults));
    JsonObject current = current_wheel_values(archive, vid, name);
    // When the file gave no values, every default pair is used, nulls included. Otherwise only
    // non-null defaults fill the paths the file lacks.
    if (current.empty()) {
      for (const vehicle::PathValue& p : pairs) current[p.path] = p.value;
    }
    for (const vehicle::PathValue& p : pairs) {
      if (!p.value.is_null() && !current.contains(p.path)) current[p.path] = p.value;
    }
    // A std::set gives each path once, in byte order, whether it came from the file or the
    // configuration.
    std::set<std::string> paths;
    for (const auto& kv : current) paths.emplace(kv.key());
    for (const auto& kv : given) paths.emplace(kv.key());
    for (const std::string& path : paths) {
      if (_is_noise_export_path(path)) continue;
      const Json* found = current.if_contains(path);
      const Json now = found ? *found : Json();
      const Json* value = written(given, path);
      // A path with neither a current value nor a written configuration value gets no row.
      if (value == nullptr && now.is_null()) continue;
      // A written value against a null current value always counts as a change.
      const bool change = value != nullptr && (now.is_null() || differ(now, *value));
      out.push_back(row(path, _config_label_for_path(path), now, value ? *value : now, change,
                        "wheel", Json(name)));
    }
  }
}

void sound_row(JsonArray& out, const JsonObject& entry, const std::optional<std::string>& main_text,
               std::string_view given) {
  Json current;
  // A readable main file decides on its own, even if no prefix is detected in it. Only when the
  // file is absent does the entry's "engineSoundPrefix" serve.
  if (main_text) {
    if (auto prefix = cls::cls_detect_sound_prefix(*main_text)) current = *prefix;
  } else {
    current = json_access::string_or(entry, "engineSoundPrefix");
  }
  const bool has_current = current.is_string() && !current.get_string().empty();
  // No row at all when neither a current prefix nor a configured one exists.
  if (!has_current && given.empty()) return;
  // Apply renames a sound set the file has; without one it changes nothing.
  const bool change = !given.empty() && has_current && current.get_string() != given;
  out.push_back(row("__sound__", "Engine / Sound Prefix", current,
                    given.empty() ? current : Json(given), change, "sound", nullptr));
}

}  // namespace

JsonArray _config_preview_rows(std::string_view vid, const JsonObject& entry,
                               const std::optional<std::string>& main_text,
                               const pak::EntrySource* archive, const ConfigValues& config) {
  JsonArray rows;
  // Without main text an empty object is used, so no current value is read from a file.
  const Json parsed = main_text ? cls::cls_parse(*main_text) : Json(JsonObject{});
  main_rows(rows, entry, parsed, config.changes);
  wheel_rows(rows, vid, entry, archive, config.wheel_changes);
  // The append order here fixes the row order: main, then wheels, then sound.
  sound_row(rows, entry, main_text, config.sound_prefix);
  return rows;
}

JsonObject ConfigSharing::preview(const JsonObject& body) {
  const JsonObject& config = json_access::object_or_empty(body, "config");
  const std::string target = config_target(body, config);
  // Thrown before the try, so it keeps status 400 instead of becoming a 500.
  if (target.empty()) throw ApiError(400, "No vehicle_id");
  try {
    const ConfigValues values = read_config_values(config);
    // An id that cannot name a vehicle folder has no files: only the
    // configuration's own values are shown.
    const bool plain = vehicle::is_vehicle_id(target);
    const JsonObject entry = vehicles_.defaults().entry_of(target);
    const std::optional<std::string> main =
        plain ? vehicles_.pak()._pak_read_cls(target) : std::nullopt;
    const std::optional<pak::PakSource> archive = [&]() -> std::optional<pak::PakSource> {
      if (!plain) return std::nullopt;
      try {
        return vehicles_.pak().open_game_pak();
      } catch (const std::exception&) {
        return std::nullopt;  // wheels then show their defaults
      }
    }();
    return JsonObject{
        {"diff", _config_preview_rows(target, entry, main, archive ? &*archive : nullptr, values)},
        {"vehicle_id", target}};
  } catch (const std::exception& e) {
    throw ApiError(500, std::string("Preview failed: ") + e.what());
  }
}

}  // namespace haulvane::sharing
