#pragma once
// Editor snapshots, format "haulvane_editor_snapshot" version 1: every vehicle
// value that differs from the vehicle defaults, for all vehicles at once, and
// the two ways back into the game pak, applying a snapshot and resetting every
// vehicle to its defaults. These are the pure pieces; SnapshotService runs
// them on the editor's files.
//
// Values are compared by their text forms (json_text::scalar_text), so a file
// value 1.0 against a default 1 is a difference and a value the file lacks
// never is. A snapshot's values go through written_values.h: noise paths,
// nulls, arrays and objects are never written.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "pak/entry_map.h"
#include "pak/entry_source.h"

namespace haulvane::sharing {

// The file of the autosave, beside the saved snapshots.
inline constexpr std::string_view AUTOSAVE_FILE = "_autosave.json";
inline constexpr std::string_view AUTOSAVE_NOTE = "__autosave__";

struct SnapshotVehicles {
  JsonObject vehicles;  // vehicle id -> {"changes"?, "wheelChanges"?, "soundPrefix"?}
  std::size_t total_changes = 0;
};

// Asked before every fourth vehicle (the 4th, 8th, ... counted from 0) of a
// long walk: gives way to other threads and answers whether to go on.
using GoOn = std::function<bool()>;

// The snapshot entries of every vehicle of `defaults` (in its order) that
// differs from its defaults, read from `pak`: the main pairs and, from each
// wheel's own file, the wheel pairs whose current text form differs from the
// default's; the sound prefix of "EngineSoundPrefix" when it is not empty and
// differs from "engineSoundPrefix". A vehicle whose main file `pak` cannot
// give is left out; a wheel file that cannot be read counts as empty. Throws
// std::runtime_error "Stopped" when `go_on` answers false.
SnapshotVehicles _build_snapshot_vehicles(const JsonObject& defaults, const pak::EntrySource& pak,
                                          const GoOn& go_on);

// The total changes of a snapshot's "vehicles": the members of every
// "changes" object and of every wheel object of every "wheelChanges".
std::size_t snapshot_total_changes(const JsonObject& vehicles);

// The file of a snapshot, members in the format's order.
JsonObject snapshot_file(std::string_view created, std::string_view note,
                         const JsonObject& vehicles);

// The first quoted value after "EngineSoundPrefix", optional white space, "="
// and optional white space; nothing when there is none.
std::optional<std::string> snapshot_sound_prefix(std::string_view text);
// Every such quoted value replaced by `prefix`.
std::string set_snapshot_sound_prefix(std::string_view text, std::string_view prefix);

// After each vehicle of an apply or reset: its position counted from 1, its
// id and whether it was skipped (its main file cannot be read).
using VehicleDone = std::function<void(std::size_t position, std::string_view vid, bool skipped)>;

struct SnapshotWrite {
  pak::EntryMap entries;
  std::size_t vehicles_modified = 0;
};

// The entries that write `vehicles` (a snapshot's "vehicles") back, read from
// `pak` with the entries already made laid over it: each vehicle's main file
// (counted as modified, also with no changes) with its written values set, the
// centre-of-mass block made sure of first when one of them lies in it, and its
// "EngineSoundPrefix" values set to a non-empty "soundPrefix"; each wheel's
// values in each of its places. Vehicles whose ids cannot name a folder, or
// whose main file `pak` lacks, are skipped. A wheel place that cannot be read
// is passed over; a failure while editing a vehicle's wheels passes over the
// rest of its wheels.
SnapshotWrite _snapshot_apply_entries(const pak::EntrySource& pak, const JsonObject& vehicles,
                                      const VehicleDone& done);

// The entries that reset every vehicle of `defaults` to its defaults: the main
// defaults written in, the sound set renamed to a differing non-empty
// "engineSoundPrefix", and the wheel defaults merged. Failures of the wheel
// merge are thrown.
SnapshotWrite _snapshot_reset_entries(const pak::EntrySource& pak, const JsonObject& defaults,
                                      const VehicleDone& done);

// The message of the first string of `vehicles` that cannot be written
// safely, or nothing.
std::optional<std::string> snapshot_unsafe_value(const JsonObject& vehicles);

}  // namespace haulvane::sharing
