/*
 * Resets vehicles in the game pak to their defaults. vehicle_reset handles one vehicle: it checks
 * for a defaults entry and a pak, then takes the pak edit lock and the vehicle's lock. It reads
 * the main file from the archive, writes a "prereset" backup entry built by prereset_members,
 * builds the new entries with vehicle_reset_entries, rewrites the archive once and invalidates
 * that vehicle's cache. reset_all_factory walks the factory defaults in sorted id order under the
 * edit lock, gathers every vehicle's entries in one pending map, writes them in a single rewrite
 * and clears the cache. same_json_value decides which default values would actually change
 * anything.
 */
#include "vehicle/vehicle_reset.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <optional>
#include <vector>

#include "cls/cls_edit.h"
#include "cls/cls_parser.h"
#include "core/api_error.h"
#include "core/json_access.h"
#include "core/text.h"
#include "pak/pak_service.h"
#include "vehicle/config_model.h"
#include "vehicle/vehicle_save.h"
#include "vehicle/wheel_places.h"

namespace haulvane::vehicle {

namespace {

// Passed to write_vehicle_backup_entry, which ends the backup folder name with "_prereset" and
// records it as the log's "kind".
constexpr std::string_view kResetKind = "prereset";

// Booleans are not counted, so a boolean never compares equal to a number.
bool is_number(const Json& v) {
  return v.is_int64() || v.is_uint64() || v.is_double();
}

// Integers beyond 2^53 are rounded when converted, so comparisons against a real use the rounded
// value.
double as_double(const Json& v) {
  if (v.is_int64()) return static_cast<double>(v.get_int64());
  if (v.is_uint64()) return static_cast<double>(v.get_uint64());
  return v.get_double();
}

// A path missing from the parsed file reads as null, so only a null default counts as unchanged
// there.
Json current_value(const Json& parsed, std::string_view path) {
  const Json* v = cls::cls_get(parsed, path);
  return v ? *v : Json();
}

// "engineSoundPrefix" of a defaults entry when it is a non-empty text.
std::optional<std::string> default_sound_prefix(const Json& entry) {
  if (!entry.is_object()) return std::nullopt;
  std::optional<std::string_view> p =
      json_access::string_member(entry.get_object(), "engineSoundPrefix");
  if (!p || p->empty()) return std::nullopt;
  return std::string(*p);
}

// The static empty value lets callers hold a reference in every case. A missing or non-object
// entry yields null, which prereset_members treats as having no wheels.
const Json& wheels_of(const Json& entry) {
  static const Json none;
  if (!entry.is_object()) return none;
  const Json* w = entry.get_object().if_contains("wheels");
  return w ? *w : none;
}

// The pairs of `pairs` whose value in `parsed` differs, as {"old", "new"}.
JsonObject differing(const Json& parsed, const PairList& pairs) {
  JsonObject out;
  for (const PathValue& p : pairs) {
    Json old = current_value(parsed, p.path);
    if (!same_json_value(old, p.value)) {
      out[p.path] = JsonObject{{"old", std::move(old)}, {"new", p.value}};
    }
  }
  return out;
}

}  // namespace

// Only an exception becomes `failure`. A nullopt from open_game_pak (no pak) is returned as it is.
std::optional<pak::PakSource> open_pak_or(pak::PakService& pak, const ApiError& failure) {
  try {
    return pak.open_game_pak();
  } catch (const std::exception&) {
    throw failure;
  }
}

bool same_json_value(const Json& a, const Json& b) {
  if (is_number(a) && is_number(b)) {
    // Either side real: both compare as doubles, so 5 and 5.0 give 5.0 == 5.0, which is true.
    if (a.is_double() || b.is_double()) return as_double(a) == as_double(b);
    if (a.is_int64() && b.is_int64()) return a.get_int64() == b.get_int64();
    if (a.is_uint64() && b.is_uint64()) return a.get_uint64() == b.get_uint64();
    // One signed, one unsigned: equal only when the signed one is not negative.
    const std::int64_t s = a.is_int64() ? a.get_int64() : b.get_int64();
    const std::uint64_t u = a.is_uint64() ? a.get_uint64() : b.get_uint64();
    // The sign check stops -1 from matching 18446744073709551615 after the cast.
    return s >= 0 && static_cast<std::uint64_t>(s) == u;
  }
  // Mismatched numeric kinds were settled above, so this rejects cases such as a string against
  // null.
  if (a.kind() != b.kind()) return false;
  if (a.is_array()) {
    const JsonArray& x = a.get_array();
    const JsonArray& y = b.get_array();
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
      if (!same_json_value(x[i], y[i])) return false;
    }
    return true;
  }
  if (a.is_object()) {
    const JsonObject& x = a.get_object();
    const JsonObject& y = b.get_object();
    // Equal sizes plus every key of x found in y means the key sets match.
    if (x.size() != y.size()) return false;
    for (const auto& kv : x) {
      const Json* other = y.if_contains(kv.key());
      if (other == nullptr || !same_json_value(kv.value(), *other)) return false;
    }
    return true;
  }
  return a == b;
}

pak::EntryMap vehicle_reset_entries(const pak::EntrySource& source, std::string_view vid,
                                    std::string_view main_text, const Json& entry) {
  // Defaults go in first, so the sound prefix is detected on the text that will actually be
  // written.
  std::string text = _vehicle_apply_main_defaults(main_text, entry);
  if (std::optional<std::string> prefix = default_sound_prefix(entry)) {
    std::optional<std::string> current = cls::cls_detect_sound_prefix(text);
    // When no prefix is detected, the sound set is left untouched.
    if (current && *current != *prefix) text = cls::cls_replace_sound(text, *current, *prefix);
  }
  pak::EntryMap entries;
  entries.set(vehicle_main_entry(vid), std::move(text));
  // Wheel places are added to the same map, so one rewrite covers the main file and its wheels.
  _vehicle_merge_wheel_default_entries(source, vid, wheels_of(entry), entries);
  return entries;
}

JsonObject prereset_members(const pak::EntrySource& source, std::string_view vid,
                            std::string_view main_text, const Json& entry) {
  JsonObject members;
  // The original text is parsed, so "old" values are what the pak holds now.
  const Json parsed = cls::cls_parse(main_text);
  members["changes"] = differing(parsed, _vehicle_default_main_paths(entry));
  if (std::optional<std::string> prefix = default_sound_prefix(entry)) {
    std::optional<std::string> current = cls::cls_detect_sound_prefix(main_text);
    if (current && *current != *prefix) {
      members["soundChange"] = JsonObject{{"old", *current}, {"new", *prefix}};
    }
  }
  const Json& wheels = wheels_of(entry);
  if (!wheels.is_object()) return members;
  JsonObject wheel_changes;
  try {
    for (const auto& wheel : wheels.get_object()) {
      const PairList pairs = _vehicle_wheel_pairs_from_defaults_wheel(wheel.value());
      if (pairs.empty()) continue;
      // Only the vehicle's own wheel place (index 0) is compared. A place the source lacks is
      // skipped.
      const std::optional<std::string> bytes = source.read(wheel_file_places(vid, wheel.key())[0]);
      if (!bytes) continue;
      // A wheel file that is not UTF-8 ends the whole wheel comparison, not just this wheel.
      if (!is_valid_utf8(*bytes)) break;
      JsonObject diff = differing(cls::cls_parse(*bytes), pairs);
      if (!diff.empty()) wheel_changes[wheel.key()] = std::move(diff);
    }
  } catch (const std::exception&) {
    // What was compared so far still goes into the change log.
  }
  if (!wheel_changes.empty()) members["wheelChanges"] = std::move(wheel_changes);
  return members;
}

std::string vehicle_reset(VehicleEditor& vehicles, std::string_view vid) {
  // An id that is not a vehicle id gets an empty entry and so fails as "No defaults".
  const JsonObject entry = is_vehicle_id(vid) ? vehicles.defaults().entry_of(vid) : JsonObject{};
  if (entry.empty()) throw ApiError(404, "No defaults for this vehicle");
  if (!vehicles.locator()._find_game_pak()) throw ApiError(404, "PAK not found");
  const ApiError not_in_pak(404, "Vehicle not found in pak");

  // Held from the read to the end of the rewrite, as the save does.
  std::unique_lock<std::mutex> edit = vehicles.pak().edit_lock();
  std::unique_lock<std::mutex> guard = vehicles.locks().lock(vid);
  const Json defaults(entry);
  pak::EntryMap entries;
  {
    // Straight from the archive, never the text cache; closed before the rewrite.
    const std::optional<pak::PakSource> source = open_pak_or(vehicles.pak(), not_in_pak);
    std::optional<std::string> main;
    try {
      // Only an exception from the read maps to "not in pak". A missing source is reported below
      // as "PAK not found".
      if (source) main = pak::read_text(*source, vehicle_main_entry(vid));
    } catch (const std::exception&) {
      throw not_in_pak;
    }
    if (!source) throw ApiError(404, "PAK not found");
    if (!main) throw not_in_pak;
    // The backup is written before the rewrite, so it remains even if the rewrite then fails.
    write_vehicle_backup_entry(vehicles.paths(), *vehicles.env().clock, vid, kResetKind,
                               prereset_members(*source, vid, *main, defaults));
    entries = vehicle_reset_entries(*source, vid, *main, defaults);
  }

  bool written = false;
  try {
    written = vehicles.pak()._pak_write_cls(entries);
  } catch (const std::exception& e) {
    throw ApiError(500, e.what());
  }
  if (!written) throw ApiError(500, "PAK write failed");
  // Runs only after a successful write, so the next load sees the new text.
  vehicles.pak()._pak_cache_invalidate(vid);
  // The count is the main file plus every wheel place that was set.
  return "Reset " + std::string(vid) + " to defaults (" + std::to_string(entries.size()) +
         " file(s) updated in PAK).";
}

void reset_all_factory(VehicleEditor& vehicles, app::EventSink& events) {
  const DefaultsMap factory = vehicles.defaults()._load_factory_defaults();
  // Both a missing map and an empty one report the same error.
  if (!factory || factory->empty()) {
    events.send(
        JsonObject{{"type", "error"},
                   {"msg", "No factory defaults found. Run Scan PAK first to create them."}});
    return;
  }
  if (!vehicles.locator()._find_game_pak()) {
    events.send(
        JsonObject{{"type", "error"}, {"msg", "PAK file not found. Set your game path first."}});
    return;
  }
  std::vector<std::string> ids;
  ids.reserve(factory->size());
  for (const auto& kv : *factory) ids.emplace_back(kv.key());
  // Sorting makes the walk order fixed, which also fixes which vehicle's write wins on a shared
  // wheel place.
  std::sort(ids.begin(), ids.end());
  const std::size_t total = ids.size();
  events.send(JsonObject{{"type", "start"}, {"total", total}});

  // Held while the vehicles are prepared and written: what each read is what
  // the one rewrite then replaces.
  std::unique_lock<std::mutex> edit = vehicles.pak().edit_lock();
  pak::EntryMap pending;
  JsonArray failures;
  std::size_t prepared = 0;
  std::size_t handled = 0;
  bool stopped = false;
  {
    // Without an archive that opens, every vehicle fails to read below.
    const std::optional<pak::PakSource> pak_source = [&]() -> std::optional<pak::PakSource> {
      try {
        return vehicles.pak().open_game_pak();
      } catch (const std::exception&) {
        return std::nullopt;
      }
    }();
    // Each vehicle reads what the ones before it are about to write, so that
    // wheel places two vehicles share are reset one after the other.
    std::optional<pak::OverlaySource> overlay;
    // The overlay holds `pending` by reference, so entries added later in the loop are visible to
    // later reads.
    if (pak_source) overlay.emplace(*pak_source, pending);
    for (; handled < total; ++handled) {
      // Checked before each vehicle; `handled` counts only vehicles already reported.
      if (vehicles._reset_all_cancel.is_set()) {
        stopped = true;
        break;
      }
      const std::string& vid = ids[handled];
      bool ok = false;
      try {
        std::optional<std::string> main;
        // An invalid id or a missing main file leaves `main` empty, and the vehicle counts as
        // failed.
        if (overlay && is_vehicle_id(vid)) main = pak::read_text(*overlay, vehicle_main_entry(vid));
        if (main) {
          pak::EntryMap entries = vehicle_reset_entries(*overlay, vid, *main, factory->at(vid));
          // A later vehicle's entry with the same name replaces the earlier one in `pending`.
          for (const pak::EntryMap::Entry& e : entries) pending.set(e.name, e.bytes);
          ok = true;
        }
      } catch (const std::exception&) {
        ok = false;
      }
      if (ok) {
        ++prepared;
      } else {
        failures.emplace_back(vid);
      }
      const JsonObject progress{{"type", "progress"},
                                {"current", handled + 1},
                                {"total", total},
                                {"vid", vid},
                                {"ok", ok}};
      // Nobody reads the rest once the client has gone: what is prepared is
      // written, as after a cancel.
      if (!events.send(progress)) {
        // The break skips the loop's increment, so this counts the vehicle whose progress was just
        // sent.
        ++handled;
        stopped = true;
        break;
      }
    }
  }

  std::optional<std::string> write_failure;
  // With nothing prepared there is no rewrite, and so no write failure.
  if (!pending.empty()) {
    try {
      if (!vehicles.pak()._pak_write_cls(pending)) write_failure = "the game pak is gone";
    } catch (const std::exception& e) {
      write_failure = e.what();
    }
  }
  // The cache is cleared whether the write succeeded, failed or never happened.
  vehicles.pak()._pak_cache_clear();

  if (stopped) {
    if (write_failure) {
      events.send(JsonObject{{"type", "error"}, {"msg", "PAK write failed: " + *write_failure}});
    } else {
      // `done` counts every vehicle handled, failed ones included.
      events.send(JsonObject{{"type", "cancelled"}, {"done", handled}, {"total", total}});
    }
    return;
  }
  if (write_failure) {
    // Nothing was written: every vehicle failed.
    prepared = 0;
    failures.clear();
    for (const std::string& vid : ids) failures.emplace_back(vid);
  }
  // Taken before `failures` is moved into the message.
  const std::size_t failed = failures.size();
  events.send(JsonObject{{"type", "done"},
                         {"total", total},
                         {"reset", prepared},
                         {"failed", failed},
                         {"failures", std::move(failures)}});
}

}  // namespace haulvane::vehicle
