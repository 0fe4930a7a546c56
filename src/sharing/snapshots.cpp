/*
 * Builds snapshot contents by comparing each vehicle's files in the game pak with its defaults,
 * and turns a snapshot or the defaults back into rewritten pak entries. _build_snapshot_vehicles
 * reads each vehicle's main file and wheel files and keeps the scalar values whose text differs
 * from the default, plus an engine sound prefix that differs from the default one.
 * _snapshot_apply_entries and _snapshot_reset_entries collect rewritten texts in a SnapshotWrite's
 * entry map, reading through an overlay so that a vehicle sees writes an earlier vehicle has
 * queued; the caller writes that map in one rewrite. A small scanner over the raw text finds and
 * replaces the sound prefix, and snapshot_unsafe_value screens every string a snapshot would
 * write.
 */
#include "sharing/snapshots.h"

#include <exception>
#include <stdexcept>

#include "cls/cls_edit.h"
#include "cls/cls_parser.h"
#include "core/json_access.h"
#include "core/json_text.h"
#include "sharing/config_files.h"
#include "sharing/written_values.h"
#include "vehicle/config_model.h"
#include "vehicle/vehicle_save.h"
#include "vehicle/wheel_places.h"

namespace haulvane::sharing {

namespace {

using json_access::object_member;
using json_access::object_or_empty;
using json_access::string_or;

constexpr std::string_view kSoundKey = "EngineSoundPrefix";

// The six ASCII whitespace characters that may stand between the key, the '=' and the opening
// quote.
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The main file of `vid` as text; nothing when the id cannot name a vehicle
// folder or the entry is missing, unreadable or not UTF-8.
std::optional<std::string> main_text(const pak::EntrySource& pak, std::string_view vid) {
  // Ids that fail is_vehicle_id are never read, and any exception from the read gives nothing, so
  // callers skip that vehicle.
  if (!vehicle::is_vehicle_id(vid)) return std::nullopt;
  try {
    return pak::read_text(pak, vehicle::vehicle_main_entry(vid));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The pairs whose current value in `parsed` (the default where the file has
// none) differs from the default by its text form. Only scalars other than
// null are kept: a block where a value was expected is no difference.
JsonObject differences(const Json& parsed, const vehicle::PairList& pairs) {
  JsonObject out;
  for (const vehicle::PathValue& p : pairs) {
    const Json* found = cls::cls_get(parsed, p.path);
    // A path the file does not set falls back to its default and so never counts as a difference.
    const Json& now = found ? *found : p.value;
    if (now.is_null() || !_is_scalar(now)) continue;
    // Example: a default of 5 where the file holds 7 stores 7 under that path.
    if (json_text::scalar_text(now) != json_text::scalar_text(p.value)) out[p.path] = now;
  }
  return out;
}

// The wheel's own file in `pak`, invalid UTF-8 read as U+FFFD; empty when it
// is missing or cannot be read.
std::string own_wheel_text(const pak::EntrySource& pak, std::string_view vid,
                           std::string_view wheel) {
  try {
    // Only the first place of the wheel is read here, while write_wheel writes to every place the
    // pak holds.
    if (auto bytes = pak.read(vehicle::wheel_file_places(vid, wheel)[0])) {
      return vehicle::utf8_replacing_invalid(*bytes);
    }
  } catch (const std::exception&) {
  }
  return {};
}

// Each (start of the quoted value, its end) after "EngineSoundPrefix = ".
template <class Visit>
void each_sound_value(std::string_view text, const Visit& visit) {
  // Each occurrence of the key is tried in turn; one not followed by '=' and a quoted value is
  // passed over and the search resumes one character later.
  for (std::size_t q = text.find(kSoundKey); q != std::string_view::npos;
       q = text.find(kSoundKey, q + 1)) {
    std::size_t i = q + kSoundKey.size();
    while (i < text.size() && is_space(text[i])) ++i;
    if (i >= text.size() || text[i] != '=') continue;
    ++i;
    while (i < text.size() && is_space(text[i])) ++i;
    if (i >= text.size() || text[i] != '"') continue;
    const std::size_t close = text.find('"', i + 1);
    if (close == std::string_view::npos) continue;
    // The visited range excludes both quotes; a visit returning false ends the scan, which is how
    // snapshot_sound_prefix takes only the first value.
    if (!visit(i + 1, close)) return;
  }
}

// Each written value of `changes` set in `text`, in order.
std::string set_values(std::string text, const JsonObject& changes) {
  // Each change is set in the text returned for the one before, in the object's order.
  for (const auto& kv : changes) text = cls::cls_set_value(text, kv.key(), kv.value());
  return text;
}

// Each place of the wheel that `pak` holds, with the values set; a place that
// cannot be read is passed over.
void write_wheel(const pak::EntrySource& pak, std::string_view vid, std::string_view wheel,
                 const JsonObject& values, pak::EntryMap& entries) {
  // Places are taken by reference so each one can be moved into the entry map.
  for (std::string& place : vehicle::wheel_file_places(vid, wheel)) {
    std::optional<std::string> bytes;
    try {
      bytes = pak.read(place);
    } catch (const std::exception&) {
      continue;
    }
    if (!bytes) continue;
    entries.set(std::move(place), set_values(vehicle::utf8_replacing_invalid(*bytes), values));
  }
}

}  // namespace

SnapshotVehicles _build_snapshot_vehicles(const JsonObject& defaults, const pak::EntrySource& pak,
                                          const GoOn& go_on) {
  SnapshotVehicles out;
  std::size_t index = 0;
  for (const auto& kv : defaults) {
    // go_on is asked before the 5th, 9th, 13th and later vehicles, never before the first, and
    // never when empty; the throw aborts the whole build, so no partial result is returned.
    if (index > 0 && index % 4 == 0 && go_on && !go_on()) throw std::runtime_error("Stopped");
    ++index;
    const std::string_view vid = kv.key();
    const std::optional<std::string> main = main_text(pak, vid);
    // A vehicle whose main file cannot be read is left out of the snapshot.
    if (!main) continue;
    // A defaults entry that is not an object is treated as an empty one, so the get_object calls
    // below always have an object.
    const Json entry = kv.value().is_object() ? kv.value() : Json(JsonObject{});

    JsonObject snapshot;
    JsonObject changes =
        differences(cls::cls_parse(*main), vehicle::_vehicle_default_main_paths(entry));
    JsonObject wheels;
    if (const JsonObject* wheel_defaults = object_member(entry.get_object(), "wheels")) {
      for (const auto& wheel : *wheel_defaults) {
        if (!wheel.value().is_object()) continue;
        JsonObject diff =
            differences(cls::cls_parse(own_wheel_text(pak, vid, wheel.key())),
                        vehicle::_vehicle_wheel_pairs_from_defaults_wheel(wheel.value()));
        // Only wheels whose defaults are objects are compared, and a wheel with no differences is
        // left out.
        if (!diff.empty()) wheels[wheel.key()] = std::move(diff);
      }
    }
    const std::string default_sound = string_or(entry.get_object(), "engineSoundPrefix");
    const std::optional<std::string> sound = snapshot_sound_prefix(*main);

    // The total counts main and wheel changes; the sound prefix is not counted.
    out.total_changes += changes.size();
    for (const auto& wheel : wheels) out.total_changes += wheel.value().get_object().size();
    if (!changes.empty()) snapshot["changes"] = std::move(changes);
    if (!wheels.empty()) snapshot["wheelChanges"] = std::move(wheels);
    // The sound is kept only when found, non-empty and different from the default.
    if (sound && !sound->empty() && *sound != default_sound) snapshot["soundPrefix"] = *sound;
    // A vehicle with no difference at all is left out of the snapshot.
    if (!snapshot.empty()) out.vehicles[vid] = std::move(snapshot);
  }
  return out;
}

// Counted as in the build, but over stored entries, skipping any that are not objects: 3 changes
// plus wheels of 2 and 1 give 6.
std::size_t snapshot_total_changes(const JsonObject& vehicles) {
  std::size_t n = 0;
  for (const auto& kv : vehicles) {
    if (!kv.value().is_object()) continue;
    const JsonObject& entry = kv.value().get_object();
    n += object_or_empty(entry, "changes").size();
    for (const auto& wheel : object_or_empty(entry, "wheelChanges")) {
      if (wheel.value().is_object()) n += wheel.value().get_object().size();
    }
  }
  return n;
}

JsonObject snapshot_file(std::string_view created, std::string_view note,
                         const JsonObject& vehicles) {
  return JsonObject{{"format", SNAPSHOT_FORMAT},
                    {"version", 1},
                    {"created", created},
                    {"author_note", note},
                    {"vehicles", vehicles}};
}

std::optional<std::string> snapshot_sound_prefix(std::string_view text) {
  std::optional<std::string> found;
  each_sound_value(text, [&](std::size_t begin, std::size_t end) {
    found = std::string(text.substr(begin, end - begin));
    return false;
  });
  return found;
}

// Every quoted value is replaced and the text between is copied; done marks how far the input has
// been copied. Example: prefix "y" turns EngineSoundPrefix = "x" into EngineSoundPrefix = "y",
// keeping the quotes; text with no match is returned unchanged.
std::string set_snapshot_sound_prefix(std::string_view text, std::string_view prefix) {
  std::string out;
  std::size_t done = 0;
  each_sound_value(text, [&](std::size_t begin, std::size_t end) {
    out.append(text.substr(done, begin - done));
    out.append(prefix);
    done = end;
    return true;
  });
  out.append(text.substr(done));
  return out;
}

SnapshotWrite _snapshot_apply_entries(const pak::EntrySource& pak, const JsonObject& vehicles,
                                      const VehicleDone& done) {
  SnapshotWrite out;
  // A vehicle sees what an earlier one of the same apply is about to write.
  const pak::OverlaySource source(pak, out.entries);
  std::size_t position = 0;
  for (const auto& kv : vehicles) {
    ++position;
    const std::string_view vid = kv.key();
    // A skipped vehicle gets no entry and is not counted as modified.
    const std::optional<std::string> main = main_text(source, vid);
    if (!main) {
      if (done) done(position, vid, true);
      continue;
    }
    static const JsonObject kEmpty;
    const JsonObject& entry = kv.value().is_object() ? kv.value().get_object() : kEmpty;
    std::string text = vehicle::_vehicle_edit_main_text(
        *main, written_values(object_or_empty(entry, "changes")), "");
    const std::string sound = string_or(entry, "soundPrefix");
    if (!sound.empty()) text = set_snapshot_sound_prefix(text, sound);
    // The main entry is written and counted even when the snapshot holds no changes for it, as
    // long as its main file could be read.
    out.entries.set(vehicle::vehicle_main_entry(vid), std::move(text));
    ++out.vehicles_modified;

    try {
      for (const auto& wheel : object_or_empty(entry, "wheelChanges")) {
        if (!wheel.value().is_object()) continue;
        write_wheel(source, vid, wheel.key(), written_values(wheel.value().get_object()),
                    out.entries);
      }
    } catch (const std::exception&) {
      // The rest of this vehicle's wheels stay as they are.
    }
    // Progress is reported only after the vehicle's wheels are handled.
    if (done) done(position, vid, false);
  }
  return out;
}

SnapshotWrite _snapshot_reset_entries(const pak::EntrySource& pak, const JsonObject& defaults,
                                      const VehicleDone& done) {
  SnapshotWrite out;
  const pak::OverlaySource source(pak, out.entries);
  std::size_t position = 0;
  for (const auto& kv : defaults) {
    ++position;
    const std::string_view vid = kv.key();
    const std::optional<std::string> main = main_text(source, vid);
    if (!main) {
      if (done) done(position, vid, true);
      continue;
    }
    std::string text = vehicle::_vehicle_apply_main_defaults(*main, kv.value());
    const std::string sound =
        kv.value().is_object() ? string_or(kv.value().get_object(), "engineSoundPrefix") : "";
    if (!sound.empty()) {
      // The sound is replaced only when one is detected and it differs from the default.
      const std::optional<std::string> current = cls::cls_detect_sound_prefix(text);
      if (current && *current != sound) text = cls::cls_replace_sound(text, *current, sound);
    }
    out.entries.set(vehicle::vehicle_main_entry(vid), std::move(text));
    ++out.vehicles_modified;
    // Wheel defaults are merged only when the entry is an object with a "wheels" member.
    if (kv.value().is_object()) {
      if (const Json* wheels = kv.value().get_object().if_contains("wheels")) {
        vehicle::_vehicle_merge_wheel_default_entries(source, vid, *wheels, out.entries);
      }
    }
    if (done) done(position, vid, false);
  }
  return out;
}

// Returns the message for the first offending string, checking each vehicle's changes, then its
// wheels, then its sound prefix; entries that are not objects are passed over.
std::optional<std::string> snapshot_unsafe_value(const JsonObject& vehicles) {
  for (const auto& kv : vehicles) {
    if (!kv.value().is_object()) continue;
    const JsonObject& entry = kv.value().get_object();
    // Example: for a path a.b of vehicle t1 the text reads The snapshot's value for "a.b" of
    // vehicle "t1".
    const std::string of_vehicle = " of vehicle \"" + std::string(kv.key()) + "\"";
    if (auto path = first_unsafe_path(object_or_empty(entry, "changes"))) {
      return unsafe_string_message("The snapshot's value for \"" + *path + "\"" + of_vehicle);
    }
    for (const auto& wheel : object_or_empty(entry, "wheelChanges")) {
      if (!wheel.value().is_object()) continue;
      if (auto path = first_unsafe_path(wheel.value().get_object())) {
        return unsafe_string_message("The snapshot's value for \"" + *path + "\" of wheel \"" +
                                     std::string(wheel.key()) + "\"" + of_vehicle);
      }
    }
    if (!cls::cls_is_safe_string(string_or(entry, "soundPrefix"))) {
      return unsafe_string_message("The snapshot's sound prefix" + of_vehicle);
    }
  }
  return std::nullopt;
}

}  // namespace haulvane::sharing
