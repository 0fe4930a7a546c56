#pragma once
// The vehicle config model: a vehicle's values as flat (dot path -> value)
// lists and maps, and back into .cls text. Load, save, resets, configuration
// files, snapshots and the assistant all go through these, so they agree on
// which paths exist and how they are written. Every function is pure: the
// wheel merge reads the archive entries it needs through the EntrySource its
// caller hands in. None fails on values of the wrong kind: those contribute
// nothing.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "pak/entry_map.h"
#include "pak/entry_source.h"
#include "vehicle/block_walks.h"

namespace haulvane::vehicle {

// One (dot path, value) of a pair list; a null value means the vehicle has no
// such value and is never written into a file.
struct PathValue {
  std::string path;
  Json value;
};
using PairList = std::vector<PathValue>;

// Flat maps are JSON objects: dot path -> value, in the order they were filled.

// The other places of a vehicle's files the load, the scan and the config
// model read (the lists and blocks are in block_walks.h).
inline constexpr std::string_view GEARBOX_PARAMS_PREFIX =
    "properties.prop_truck_rb.gearbox.params.";
inline constexpr std::string_view SUSPENSION_REAR_DIFFERS_PATH =
    "properties.prop_truck_rb.suspensionSet.rearDiffers";
inline constexpr std::string_view WHEEL_BLOCK_PATH = "properties.prop_truck_wheel";
inline constexpr std::string_view NAME_TPL_PATH = "properties.geom.nameTpl";
// Dot paths under this prefix need the centre-of-mass block to exist.
inline constexpr std::string_view CENTER_OF_MASS_PREFIX =
    "properties.prop_truck_rb.centerOfMassOffset.";

// One scalar of the vehicle load answer: member `key` of answer group `group`,
// read from dot path `path`. Rows with a `prop_block` belong to optional
// groups, present only when the main file has that block. The configuration
// export maps the same members back to the same paths.
struct LoadField {
  std::string_view prop_block;
  std::string_view group;
  std::string_view key;
  std::string path;
};
// The 60 fields: the fixed groups first (engine ... gearboxParams), then the
// optional ones, each in answer order.
const std::vector<LoadField>& load_group_fields();

// The gear objects of "gearboxParams" and their members.
inline constexpr std::array<std::string_view, 3> GEARBOX_GEAR_OBJECTS = {"reverseGear", "highGear",
                                                                         "lowRangeGear"};
inline constexpr std::array<std::string_view, 2> GEARBOX_GEAR_FIELDS = {"angularVelocity",
                                                                        "gearRatio"};
// GEARBOX_PARAMS_PREFIX + gear object + "." + field, e.g.
// "properties.prop_truck_rb.gearbox.params.highGear.gearRatio".
std::string gearbox_field_path(std::string_view gear_object, std::string_view field);

// Members of one axle or one side of a suspension set.
inline constexpr std::array<std::string_view, 5> SUSPENSION_FIELDS = {"min", "max", "height",
                                                                      "strength", "damping"};

// True for integers, reals, strings, booleans and null.
bool _vd_is_scalar(const Json& v);

// True when `s` is empty or only white space (any Unicode space).
bool is_blank_text(std::string_view s);

// The 20 scalar group names of a defaults entry, in the order main pairs take them.
const std::array<std::string_view, 20>& _vehicle_default_scalar_group_names();

// The main pairs of a vehicle defaults entry: its scalar groups, gears,
// suspension and wheel slots as dot paths of the main file, nulls included.
PairList _vehicle_default_main_paths(const Json& entry);

// The wheel pairs of one wheel defaults entry: its dot-path keys and its
// "friction" table under FRICTION_BASE_PATH.
PairList _vehicle_wheel_pairs_from_defaults_wheel(const Json& wheel);

// The current values of a parsed wheel file: the ten values read straight
// from its wheel block (width, radius, geomRadius, mass, substanceFriction,
// sidewaysFrictionMultiplier, softForceScale, isSoftContactEnableForStaticOnly,
// isSoftContactEnabled, activateCriticalCollisionTypeOnInit; null when missing,
// left out when a blank string), a non-blank properties.geom.nameTpl, and
// every friction field but "__type".
JsonObject _vehicle_current_wheel_flat_from_parsed(const Json& parsed);

// The dot-path map of the values a vehicle load answer shows, in the answer's
// group order; what configuration export writes.
JsonObject _vehicle_build_config_export_main(const JsonObject& answer);

// `text` with the entry's main pairs written in: the centre-of-mass block
// added or removed as the entry says, then every non-null pair set in order.
std::string _vehicle_apply_main_defaults(std::string_view text, const Json& entry);

// For each wheel of `wheels` (short name -> wheel defaults entry) that has
// pairs, every place of its file that `source` holds (invalid UTF-8 read as
// U+FFFD) with the non-null pairs set, stored in `entries` in place of
// anything there. Nothing happens when `wheels` is not an object. A read
// failure of `source` is thrown. Callers hand in the pak itself, not the text
// cache, which may hold texts older than the archive.
void _vehicle_merge_wheel_default_entries(const pak::EntrySource& source, std::string_view vid,
                                          const Json& wheels, pak::EntryMap& entries);

// The archive entry of a vehicle's main file.
std::string vehicle_main_entry(std::string_view vid);

// True when `vid` can name a vehicle folder: a plain name without "..".
bool is_vehicle_id(std::string_view vid);

// True for the name of a wheel file: "wheel" in it in any letter case, ending
// in ".cls".
bool is_wheel_file_name(std::string_view file_name);

// The short name of a wheel file (its last name component, with or without
// ".cls"): without ".cls" and without a leading "auto_wheel_<vid>_"; the whole
// name without ".cls" when nothing would be left.
std::string wheel_short_name(std::string_view vid, std::string_view file_name);

}  // namespace haulvane::vehicle
