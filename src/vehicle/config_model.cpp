/*
 * Moves a vehicle's values between grouped JSON (defaults entries, load answers), flat dot-path
 * pair lists or maps, and .cls text. kLoadCells is expanded once into load_group_fields, which the
 * export uses to map each answer member back to its file path. Defaults entries become pair lists
 * through their scalar groups and the block walks. set_pairs writes the non-null pairs into text
 * one after another, after the centre-of-mass block has been ensured or removed. Wheel defaults
 * are written into every place of each wheel file read from the entry source.
 */
#include "vehicle/config_model.h"

#include "cls/cls_edit.h"
#include "cls/cls_parser.h"
#include "core/files.h"
#include "core/json_access.h"
#include "core/text.h"
#include "core/unicode_tables.h"
#include "pak/vehicle_layout.h"
#include "vehicle/wheel_places.h"

namespace haulvane::vehicle {

namespace {

using json_access::array_member;
using json_access::object_member;
using json_access::string_member;

// Each group's member names are taken as whole paths (append_scalars with an empty prefix), so a
// defaults group already holds dot-path keys; this order is the order its pairs are set in.
constexpr std::array<std::string_view, 20> kScalarGroups = {
    "engine", "drivetrain",     "steering",        "fuel",         "water",
    "winch",  "crane_ik",       "crane_rb",        "dozer",        "flattener",
    "roller", "paver",          "sand_scalper",    "bridge",       "dump",
    "towing", "gearbox_params", "gearbox_special", "reserve_tank", "center_of_mass"};

// Load fields a prefix at a time: each tail is both the answer's key and the
// rest of its path, but for a cell that names its one field otherwise.
struct LoadCell {
  // Non-empty only for the rows of optional groups; export_fields splits fixed and optional rows
  // on it.
  std::string_view prop_block;
  std::string_view group;
  std::string_view prefix;
  // Expansion stops at the first empty tail, so the tails must be packed from the front.
  std::array<std::string_view, 8> tails;  // unused places stay empty
  // Every tail of the cell would take this same key, so it is only used with a single tail.
  std::string_view key = {};              // the answer's key of the one tail, when not the tail
};

// Shared by two sand_scalper cells, one of which renames its nested tail through `key`.
constexpr std::string_view kSandStorage = "properties.prop_usable.smartsEntryPoints.SandStorage.";

// Row order is answer order and export order. The first eleven cells give the 34 fixed rows and
// the rest give the 26 optional ones. e.g. the flattener cell yields key "sizeX" at
// "properties.prop_truck_flattener.flattener.size.x".
constexpr LoadCell kLoadCells[] = {
    {"",
     "engine",
     "properties.prop_truck_rb.engine.params.",
     {"torque", "brakesDelay", "maxDeltaAngVel", "responsiveness", "jerkingScale", "jerkingPeriod",
      "rpmDropTime", "rpmDropTimeOnHandbrake"}},
    {"",
     "drivetrain",
     "properties.prop_truck_gearbox_controller.",
     {"awdMode", "difflockMode", "isLowGearAvailable", "highGearAngularSpeedMultiplier"}},
    {"", "drivetrain", "properties.prop_truck_rb.", {"diffLockType", "pedalsResponsiveness"}},
    {"", "steering", "properties.prop_truck_rb.", {"maxSteerSpeed", "backSteerSpeed"}},
    {"",
     "fuel",
     "properties.prop_fuel_tank.",
     {"maxFuelTankVolume", "startFuelTankVolume", "fuelConsumption", "reverseFuelConsumptionCoeff",
      "awdFuelConsumptionCoeff", "lowRangeFuelConsumptionCoeff"}},
    {"", "water", "properties.prop_truck_teleporter.", {"waterHeightDelta"}},
    {"", "water", "properties.prop_truck_view.", {"truckVisibilityInFogOfWar"}},
    {"", "water", "properties.prop_truck_under_water_cheker.", {"warningLevel", "floodTime"}},
    {"",
     "water",
     "properties.prop_phys_substance_target.",
     {"waterDragMultiplier", "oilDragMultiplier"}},
    {"", "centerOfMass", CENTER_OF_MASS_PREFIX, {"y"}},
    {"",
     "gearboxParams",
     GEARBOX_PARAMS_PREFIX,
     {"clutchSwitchTime", "defaultGearSwitchDelay", "upperGearSwitchDelayBase",
      "downGearSwitchDelay", "neutralGearSwitchingDelay"}},
    {"prop_truck_view_winch_controller",
     "winch",
     "properties.prop_truck_view_winch_controller.winch.",
     {"maxLength", "minLength", "pullStrength"}},
    {"prop_truck_view_winch_controller",
     "winch",
     "properties.prop_truck_view_winch_controller.",
     {"winchPullSpeed"}},
    {"prop_ik", "crane_ik", "properties.prop_ik.", {"movementspeedXZ", "movementspeedY"}},
    {"prop_truck_crane_rb",
     "crane_rb",
     "properties.prop_truck_crane_rb.winch.",
     {"maxLength", "strength"}},
    {"prop_truck_mobile_sand_screen",
     "sand_scalper",
     "properties.prop_truck_mobile_sand_screen.",
     {"sandDistance", "materialCheckRadius"}},
    {"prop_truck_mobile_sand_screen",
     "sand_scalper",
     kSandStorage,
     {"checkers.UsableCheckerDistance.distance"},
     "usableCheckerDistance"},
    {"prop_truck_mobile_sand_screen", "sand_scalper", kSandStorage, {"focusDistance"}},
    {"prop_terraforming_bucket",
     "dozer",
     "properties.prop_terraforming_bucket.",
     {"emptyBladeAngle", "fullBladeAngle"}},
    {"prop_truck_flattener",
     "flattener",
     "properties.prop_truck_flattener.flattener.size.",
     {"x"},
     "sizeX"},
    {"prop_truck_asphalt_roller",
     "roller",
     "properties.prop_truck_asphalt_roller.asphaltRoller.size.",
     {"x"},
     "sizeX"},
    {"prop_truck_asphalter",
     "paver",
     "properties.prop_truck_asphalter.asphalter.size.",
     {"x"},
     "sizeX"},
    {"prop_bridgelayer",
     "bridge",
     "properties.prop_bridgelayer.",
     {"bridgePrice", "delayAttachDetach"}},
    {"prop_load_volume", "dump", "properties.prop_load_volume.", {"volumeMass", "pourMultiplier"}},
    {"prop_load_volume_controller",
     "dump",
     "properties.prop_load_volume_controller.",
     {"sandDistance", "refillSpeed", "motorMaxForce"}},
    {"prop_reserve_tank",
     "reserve_tank",
     "properties.prop_reserve_tank.",
     {"maxFuelTankVolume", "infinityFuel"}},
};

// The parts one after the other.
template <class... Parts>
std::string joined(const Parts&... parts) {
  // Each part is viewed as a string_view before being appended, so strings, views and literals
  // mix: joined("a.", "b") is "a.b".
  std::string out;
  (out.append(std::string_view(parts)), ...);
  return out;
}

// Each scalar member of `o` as (prefix + key, value).
void append_scalars(PairList& out, std::string_view prefix, const JsonObject& o) {
  for (const auto& kv : o) {
    // Nested objects and arrays are dropped, so inner blocks need their own walk; nulls are kept
    // as pairs.
    if (_vd_is_scalar(kv.value())) out.push_back({joined(prefix, kv.key()), kv.value()});
  }
}

// A walk's visit that appends each block's scalars under its prefix.
BlockVisit scalars_into(PairList& out) {
  // Captures `out` by reference; every use here passes the visit straight into a walk, so it never
  // outlives `out`.
  return [&out](const Block& b) { append_scalars(out, b.prefix, b.fields); };
}

void append_suspension(PairList& out, const JsonObject& s) {
  // A missing or non-string type gives nullopt, which matches neither branch, so the suspension
  // adds nothing.
  const std::optional<std::string_view> type = string_member(s, "type");
  if (type == "axleCollection") {
    walk_axles(array_member(s, "axles"), scalars_into(out));
  } else if (type == "set") {
    walk_suspension_sides(&s, scalars_into(out));
    const Json* rear_differs = s.if_contains("rearDiffers");
    // A missing rearDiffers is still recorded, as a default-built Json, in line with null pairs
    // marking values the vehicle lacks.
    Json value = rear_differs ? *rear_differs : Json();
    if (_vd_is_scalar(value)) out.push_back({std::string(SUSPENSION_REAR_DIFFERS_PATH), value});
  }
}

// Adds (path, member `key` of `group`) when it is a scalar, null when absent.
void export_member(JsonObject& out, const JsonObject& group, std::string_view key,
                   std::string_view path) {
  const Json* v = group.if_contains(key);
  if (v == nullptr) {
    // An absent member exports as null so a configuration records the lack; a present object or
    // array is left out entirely.
    out[path] = nullptr;
  } else if (_vd_is_scalar(*v)) {
    out[path] = *v;
  }
}

void export_fields(JsonObject& out, const JsonObject& answer, bool optional_groups) {
  for (const LoadField& f : load_group_fields()) {
    // false keeps the rows with an empty prop_block, true keeps the others, so the two calls in
    // _vehicle_build_config_export_main put the fixed fields first and the optional ones after
    // suspension.
    if (f.prop_block.empty() == optional_groups) continue;
    // A group the answer lacks (an optional block the file does not have) contributes no keys, not
    // even nulls.
    if (const JsonObject* group = object_member(answer, f.group)) {
      export_member(out, *group, f.key, f.path);
    }
  }
}

void export_gearbox_objects(JsonObject& out, const JsonObject& answer) {
  const JsonObject* params = object_member(answer, "gearboxParams");
  if (params == nullptr) return;
  for (std::string_view name : GEARBOX_GEAR_OBJECTS) {
    const JsonObject* gear = object_member(*params, name);
    // A missing gear object is skipped, but a missing field inside a present one exports as null,
    // e.g. at "...params.highGear.gearRatio".
    if (gear == nullptr) continue;
    for (std::string_view field : GEARBOX_GEAR_FIELDS) {
      export_member(out, *gear, field, gearbox_field_path(name, field));
    }
  }
}

void export_gears(JsonObject& out, const JsonObject& answer) {
  struct Field {
    std::string_view key, tail;
  };
  // targetSpeedMin and targetSpeedMax map to the x and y of the file's targetSpeedRangeKmh, so the
  // answer's key and the path's tail differ.
  constexpr Field kFields[] = {{"angularVelocity", "angularVelocity"},
                               {"gearRatio", "gearRatio"},
                               {"targetSpeedMin", "targetSpeedRangeKmh.x"},
                               {"targetSpeedMax", "targetSpeedRangeKmh.y"}};
  // Paths use the gear's position in the answer's array: the third gear writes
  // "...gears.[2].gearRatio".
  walk_gears(array_member(answer, "gears"), [&](const Block& gear) {
    for (const Field& f : kFields)
      export_member(out, gear.fields, f.key, joined(gear.prefix, f.tail));
  });
}

void export_suspension(JsonObject& out, const JsonObject& answer) {
  const JsonObject* s = object_member(answer, "suspension");
  if (s == nullptr) return;
  // One field list serves both axles and set sides; only the walk's prefix differs.
  const auto fields = [&](const Block& b) {
    for (std::string_view key : SUSPENSION_FIELDS) {
      export_member(out, b.fields, key, joined(b.prefix, key));
    }
  };
  const std::optional<std::string_view> type = string_member(*s, "type");
  if (type == "axleCollection") {
    walk_axles(array_member(*s, "axles"), fields);
  } else if (type == "set") {
    walk_suspension_sides(s, fields);
  }
}

// The answer's slots carry their array position as "index" (other elements
// of the file's array were left out), which their paths use.
void export_wheel_slots(JsonObject& out, const JsonObject& answer) {
  const JsonArray* slots = array_member(answer, "wheelSlots");
  if (slots == nullptr) return;
  constexpr std::string_view kKeys[] = {"steeringAngle", "handbrakeStrength",
                                        "isConnectedToHandbrake", "torqueType"};
  for (const Json& slot : *slots) {
    if (!slot.is_object()) continue;
    const Json* index = slot.get_object().if_contains("index");
    // Only an integer index can name the slot's place in the file; a slot without one is skipped.
    if (index == nullptr || !(index->is_int64() || index->is_uint64())) continue;
    std::string prefix(WHEEL_SLOTS_PATH);
    prefix += ".[";
    // e.g. index 1 gives "properties.prop_truck_rb.wheelSlotWithDescs.[1].steeringAngle".
    prefix += index->is_int64() ? std::to_string(index->get_int64())
                                : std::to_string(index->get_uint64());
    prefix += "].";
    for (std::string_view key : kKeys) {
      const Json* v = slot.get_object().if_contains(key);
      // Slots leave out what they lack, unlike the groups.
      if (v != nullptr && !v->is_null() && _vd_is_scalar(*v)) out[joined(prefix, key)] = *v;
    }
  }
}

std::string set_pairs(std::string text, const PairList& pairs) {
  for (const PathValue& p : pairs) {
    // Each call works on the text the previous one returned, so pairs land in list order; nulls
    // are skipped so absent values never create fields.
    if (!p.value.is_null()) text = cls::cls_set_value(text, p.path, p.value);
  }
  return text;
}

}  // namespace

const std::vector<LoadField>& load_group_fields() {
  // Built once on the first call (static initialisation is thread-safe in C++) and handed out by
  // reference.
  static const std::vector<LoadField> fields = [] {
    std::vector<LoadField> out;
    for (const LoadCell& cell : kLoadCells) {
      for (std::string_view tail : cell.tails) {
        if (tail.empty()) break;
        // A cell's `key` replaces the tail as the answer key while the path keeps the tail:
        // "checkers.UsableCheckerDistance.distance" is read into "usableCheckerDistance".
        out.push_back({cell.prop_block, cell.group, cell.key.empty() ? tail : cell.key,
                       joined(cell.prefix, tail)});
      }
    }
    return out;
  }();
  return fields;
}

std::string gearbox_field_path(std::string_view gear_object, std::string_view field) {
  return joined(GEARBOX_PARAMS_PREFIX, gear_object, ".", field);
}

bool _vd_is_scalar(const Json& v) {
  // Null counts as a scalar here; callers that must not write nulls test for them separately.
  return !v.is_object() && !v.is_array();
}

bool is_blank_text(std::string_view s) {
  // Steps by code point, next_code_point advancing i; an empty string is blank because the loop
  // never runs.
  for (std::size_t i = 0; i < s.size();) {
    if (!unicode::is_space_char(unicode::next_code_point(s, i))) return false;
  }
  return true;
}

const std::array<std::string_view, 20>& _vehicle_default_scalar_group_names() {
  return kScalarGroups;
}

PairList _vehicle_default_main_paths(const Json& entry) {
  PairList out;
  // An entry that is not an object yields no pairs rather than failing.
  if (!entry.is_object()) return out;
  const JsonObject& e = entry.get_object();
  for (std::string_view name : kScalarGroups) {
    // Scalar groups come first, then gears, suspension and wheel slots;
    // _vehicle_apply_main_defaults sets them in this order.
    if (const JsonObject* group = object_member(e, name)) append_scalars(out, "", *group);
  }
  walk_gears(array_member(e, "gears"), scalars_into(out));
  if (const JsonObject* s = object_member(e, "suspension")) append_suspension(out, *s);
  walk_wheel_slots(array_member(e, "wheelSlots"), scalars_into(out));
  return out;
}

PairList _vehicle_wheel_pairs_from_defaults_wheel(const Json& wheel) {
  PairList out;
  if (!wheel.is_object()) return out;
  for (const auto& kv : wheel.get_object()) {
    // Only an object "friction" is walked as surfaces; any other scalar member, "friction"
    // included, is kept with its key as the path.
    if (kv.key() == "friction" && kv.value().is_object()) {
      walk_friction_surfaces(&kv.value().get_object(), scalars_into(out));
    } else if (_vd_is_scalar(kv.value())) {
      out.push_back({std::string(kv.key()), kv.value()});
    }
  }
  return out;
}

JsonObject _vehicle_current_wheel_flat_from_parsed(const Json& parsed) {
  // Built once, e.g. "properties.prop_truck_wheel.radius".
  static const std::vector<std::string> kDirectPaths = [] {
    constexpr std::string_view kTails[] = {"width",
                                           "radius",
                                           "geomRadius",
                                           "mass",
                                           "substanceFriction",
                                           "sidewaysFrictionMultiplier",
                                           "softForceScale",
                                           "isSoftContactEnableForStaticOnly",
                                           "isSoftContactEnabled",
                                           "activateCriticalCollisionTypeOnInit"};
    std::vector<std::string> paths;
    for (std::string_view tail : kTails) paths.push_back(joined(WHEEL_BLOCK_PATH, ".", tail));
    return paths;
  }();
  JsonObject out;
  const auto blank = [](const Json& v) { return v.is_string() && is_blank_text(v.get_string()); };
  for (const std::string& path : kDirectPaths) {
    const Json* v = cls::cls_get(parsed, path);
    // A missing field is recorded as null so its absence shows when compared; a blank string is
    // left out entirely.
    if (v == nullptr) {
      out[path] = nullptr;
    } else if (!blank(*v) && _vd_is_scalar(*v)) {
      out[path] = *v;
    }
  }
  // nameTpl is added only when present, a string and not blank; it never becomes null.
  if (const Json* v = cls::cls_get(parsed, NAME_TPL_PATH); v && v->is_string() && !blank(*v)) {
    out[NAME_TPL_PATH] = *v;
  }
  walk_friction_surfaces(cls_object_at(parsed, FRICTION_BASE_PATH), [&](const Block& surface) {
    for (const auto& field : surface.fields) {
      // "__type" is the surface's .cls type tag, not a value.
      if (field.key() != "__type" && !blank(field.value()) && _vd_is_scalar(field.value())) {
        out[joined(surface.prefix, field.key())] = field.value();
      }
    }
  });
  return out;
}

JsonObject _vehicle_build_config_export_main(const JsonObject& answer) {
  JsonObject out;
  // The order of these calls fixes the map's member order: fixed groups, gear objects, gears,
  // suspension, optional groups, then wheel slots.
  export_fields(out, answer, false);
  export_gearbox_objects(out, answer);
  export_gears(out, answer);
  export_suspension(out, answer);
  export_fields(out, answer, true);
  export_wheel_slots(out, answer);
  return out;
}

std::string _vehicle_apply_main_defaults(std::string_view text, const Json& entry) {
  const PairList pairs = _vehicle_default_main_paths(entry);
  bool any_com = false, any_com_value = false;
  for (const PathValue& p : pairs) {
    // any_com records that the entry mentions the block at all; any_com_value records that at
    // least one of its values is not null.
    if (!std::string_view(p.path).starts_with(CENTER_OF_MASS_PREFIX)) continue;
    any_com = true;
    any_com_value = any_com_value || !p.value.is_null();
  }
  std::string out(text);
  // An entry whose centre-of-mass values are all null removes the block. With y at 0.5 the block
  // is ensured first, so set_pairs can write y. An entry without such pairs leaves the block as it
  // is.
  if (any_com) {
    // A vehicle whose untouched file has no block loses the one an edit added.
    out = any_com_value ? cls::cls_ensure_center_of_mass_block(out)
                        : cls::cls_remove_center_of_mass_block(out);
  }
  return set_pairs(std::move(out), pairs);
}

void _vehicle_merge_wheel_default_entries(const pak::EntrySource& source, std::string_view vid,
                                          const Json& wheels, pak::EntryMap& entries) {
  if (!wheels.is_object()) return;
  for (const auto& wheel : wheels.get_object()) {
    const PairList pairs = _vehicle_wheel_pairs_from_defaults_wheel(wheel.value());
    // A wheel without pairs is skipped, so its files are not rewritten.
    if (pairs.empty()) continue;
    for (WheelPlaceText& place :
         read_wheel_places(source, vid, wheel.key(), BadWheelPlace::kReplace)) {
      entries.set(std::move(place.entry), set_pairs(std::move(place.text), pairs));
    }
  }
}

std::string vehicle_main_entry(std::string_view vid) {
  return pak::vehicle_entry_name(vid);
}

bool is_vehicle_id(std::string_view vid) {
  // A plain name is still refused when it holds ".." anywhere, e.g. "a..b".
  return is_plain_name(vid) && vid.find("..") == std::string_view::npos;
}

bool is_wheel_file_name(std::string_view file_name) {
  // Only the name is lowercased for the search, so "Wheel" matches, but the extension must be
  // exactly ".cls".
  return file_name.ends_with(".cls") && ascii_lower(file_name).find("wheel") != std::string::npos;
}

std::string wheel_short_name(std::string_view vid, std::string_view file_name) {
  std::string_view name = file_name;
  if (name.ends_with(".cls")) name.remove_suffix(4);
  const std::string lead = "auto_wheel_" + std::string(vid) + "_";
  // The lead is cut only when something would be left: for vid "t1", "auto_wheel_t1_big.cls" gives
  // "big", while "auto_wheel_t1_.cls" stays "auto_wheel_t1_".
  if (name.size() > lead.size() && name.starts_with(lead)) name.remove_prefix(lead.size());
  return std::string(name);
}

}  // namespace haulvane::vehicle
