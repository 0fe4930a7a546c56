#include "vehicle/config_model.h"

#include "cls/cls_edit.h"
#include "cls/cls_parser.h"
#include "core/files.h"
#include "core/text.h"
#include "core/unicode_tables.h"
#include "pak/vehicle_layout.h"
#include "vehicle/wheel_places.h"

namespace haulvane::vehicle {

namespace {

constexpr std::array<std::string_view, 20> kScalarGroups = {
    "engine", "drivetrain",     "steering",        "fuel",         "water",
    "winch",  "crane_ik",       "crane_rb",        "dozer",        "flattener",
    "roller", "paver",          "sand_scalper",    "bridge",       "dump",
    "towing", "gearbox_params", "gearbox_special", "reserve_tank", "center_of_mass"};

const JsonObject* object_at(const JsonObject& o, std::string_view key) {
  const Json* v = o.if_contains(key);
  return v && v->is_object() ? &v->get_object() : nullptr;
}

const JsonArray* array_at(const JsonObject& o, std::string_view key) {
  const Json* v = o.if_contains(key);
  return v && v->is_array() ? &v->get_array() : nullptr;
}

// "<array path>.[<i>]."
std::string element_prefix(std::string_view array_path, std::size_t i) {
  std::string p(array_path);
  p += ".[";
  p += std::to_string(i);
  p += "].";
  return p;
}

// The parts one after the other.
template <class... Parts>
std::string joined(const Parts&... parts) {
  std::string out;
  (out.append(std::string_view(parts)), ...);
  return out;
}

// Each scalar member of `o` as (prefix + key, value).
void append_scalars(PairList& out, std::string_view prefix, const JsonObject& o) {
  for (const auto& kv : o) {
    if (_vd_is_scalar(kv.value())) out.push_back({joined(prefix, kv.key()), kv.value()});
  }
}

// Each element of `list` that is an object, under "<path>.[i].", i counting
// every element.
void append_elements(PairList& out, std::string_view path, const JsonArray& list) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].is_object()) append_scalars(out, element_prefix(path, i), list[i].get_object());
  }
}

void append_suspension(PairList& out, const JsonObject& s) {
  const Json* type = s.if_contains("type");
  if (type == nullptr || !type->is_string()) return;
  if (type->get_string() == "axleCollection") {
    if (const JsonArray* axles = array_at(s, "axles")) append_elements(out, AXLES_PATH, *axles);
  } else if (type->get_string() == "set") {
    for (std::string_view side : {"front", "rear"}) {
      if (const JsonObject* o = object_at(s, side)) {
        append_scalars(out, joined(SUSPENSION_SET_PATH, ".", side, "."), *o);
      }
    }
    const Json* rear_differs = s.if_contains("rearDiffers");
    Json value = rear_differs ? *rear_differs : Json();
    if (_vd_is_scalar(value)) out.push_back({std::string(SUSPENSION_REAR_DIFFERS_PATH), value});
  }
}

// Adds (path, member `key` of `group`) when it is a scalar, null when absent.
void export_member(JsonObject& out, const JsonObject& group, std::string_view key,
                   std::string_view path) {
  const Json* v = group.if_contains(key);
  if (v == nullptr) {
    out[path] = nullptr;
  } else if (_vd_is_scalar(*v)) {
    out[path] = *v;
  }
}

void export_fields(JsonObject& out, const JsonObject& answer, bool optional_groups) {
  for (const LoadField& f : LOAD_GROUP_FIELDS) {
    if (f.prop_block.empty() == optional_groups) continue;
    if (const JsonObject* group = object_at(answer, f.group)) {
      export_member(out, *group, f.key, f.path);
    }
  }
}

void export_gearbox_objects(JsonObject& out, const JsonObject& answer) {
  const JsonObject* params = object_at(answer, "gearboxParams");
  if (params == nullptr) return;
  for (std::string_view name : GEARBOX_GEAR_OBJECTS) {
    const JsonObject* gear = object_at(*params, name);
    if (gear == nullptr) continue;
    for (std::string_view field : GEARBOX_GEAR_FIELDS) {
      export_member(out, *gear, field, gearbox_field_path(name, field));
    }
  }
}

void export_gears(JsonObject& out, const JsonObject& answer) {
  const JsonArray* gears = array_at(answer, "gears");
  if (gears == nullptr) return;
  struct Field {
    std::string_view key, tail;
  };
  constexpr Field kFields[] = {{"angularVelocity", "angularVelocity"},
                               {"gearRatio", "gearRatio"},
                               {"targetSpeedMin", "targetSpeedRangeKmh.x"},
                               {"targetSpeedMax", "targetSpeedRangeKmh.y"}};
  for (std::size_t i = 0; i < gears->size(); ++i) {
    if (!(*gears)[i].is_object()) continue;
    const std::string prefix = element_prefix(GEARS_PATH, i);
    for (const Field& f : kFields) {
      export_member(out, (*gears)[i].get_object(), f.key, joined(prefix, f.tail));
    }
  }
}

void export_suspension(JsonObject& out, const JsonObject& answer) {
  const JsonObject* s = object_at(answer, "suspension");
  if (s == nullptr) return;
  const Json* type = s->if_contains("type");
  if (type == nullptr || !type->is_string()) return;
  if (type->get_string() == "axleCollection") {
    const JsonArray* axles = array_at(*s, "axles");
    if (axles == nullptr) return;
    for (std::size_t i = 0; i < axles->size(); ++i) {
      if (!(*axles)[i].is_object()) continue;
      const std::string prefix = element_prefix(AXLES_PATH, i);
      for (std::string_view key : SUSPENSION_FIELDS) {
        export_member(out, (*axles)[i].get_object(), key, joined(prefix, key));
      }
    }
  } else if (type->get_string() == "set") {
    for (std::string_view side : {"front", "rear"}) {
      const JsonObject* o = object_at(*s, side);
      if (o == nullptr) continue;
      const std::string prefix = joined(SUSPENSION_SET_PATH, ".", side, ".");
      for (std::string_view key : SUSPENSION_FIELDS) {
        export_member(out, *o, key, joined(prefix, key));
      }
    }
  }
}

void export_wheel_slots(JsonObject& out, const JsonObject& answer) {
  const JsonArray* slots = array_at(answer, "wheelSlots");
  if (slots == nullptr) return;
  constexpr std::string_view kKeys[] = {"steeringAngle", "handbrakeStrength",
                                        "isConnectedToHandbrake", "torqueType"};
  for (const Json& slot : *slots) {
    if (!slot.is_object()) continue;
    const Json* index = slot.get_object().if_contains("index");
    if (index == nullptr || !(index->is_int64() || index->is_uint64())) continue;
    std::string prefix(WHEEL_SLOTS_PATH);
    prefix += ".[";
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
    if (!p.value.is_null()) text = cls::cls_set_value(text, p.path, p.value);
  }
  return text;
}

}  // namespace

JsonObject members_present(const JsonObject& from, std::span<const std::string_view> keys) {
  JsonObject out;
  for (std::string_view k : keys) {
    if (const Json* v = from.if_contains(k)) out[k] = *v;
  }
  return out;
}

JsonArray members_present_each(const JsonArray* blocks, std::span<const std::string_view> keys) {
  JsonArray out;
  if (blocks == nullptr) return out;
  for (const Json& b : *blocks) {
    if (b.is_object()) out.emplace_back(members_present(b.get_object(), keys));
  }
  return out;
}

std::string gearbox_field_path(std::string_view gear_object, std::string_view field) {
  return joined(GEARBOX_PARAMS_PREFIX, gear_object, ".", field);
}

const JsonObject* cls_object_at(const Json& doc, std::string_view path) {
  const Json* v = cls::cls_get(doc, path);
  return v != nullptr && v->is_object() ? &v->get_object() : nullptr;
}

const JsonArray* cls_array_at(const Json& doc, std::string_view path) {
  const Json* v = cls::cls_get(doc, path);
  return v != nullptr && v->is_array() ? &v->get_array() : nullptr;
}

const std::array<LoadField, 60> LOAD_GROUP_FIELDS = {{
    {"", "engine", "torque", "properties.prop_truck_rb.engine.params.torque"},
    {"", "engine", "brakesDelay", "properties.prop_truck_rb.engine.params.brakesDelay"},
    {"", "engine", "maxDeltaAngVel", "properties.prop_truck_rb.engine.params.maxDeltaAngVel"},
    {"", "engine", "responsiveness", "properties.prop_truck_rb.engine.params.responsiveness"},
    {"", "engine", "jerkingScale", "properties.prop_truck_rb.engine.params.jerkingScale"},
    {"", "engine", "jerkingPeriod", "properties.prop_truck_rb.engine.params.jerkingPeriod"},
    {"", "engine", "rpmDropTime", "properties.prop_truck_rb.engine.params.rpmDropTime"},
    {"", "engine", "rpmDropTimeOnHandbrake",
     "properties.prop_truck_rb.engine.params.rpmDropTimeOnHandbrake"},
    {"", "drivetrain", "awdMode", "properties.prop_truck_gearbox_controller.awdMode"},
    {"", "drivetrain", "difflockMode", "properties.prop_truck_gearbox_controller.difflockMode"},
    {"", "drivetrain", "isLowGearAvailable",
     "properties.prop_truck_gearbox_controller.isLowGearAvailable"},
    {"", "drivetrain", "highGearAngularSpeedMultiplier",
     "properties.prop_truck_gearbox_controller.highGearAngularSpeedMultiplier"},
    {"", "drivetrain", "diffLockType", "properties.prop_truck_rb.diffLockType"},
    {"", "drivetrain", "pedalsResponsiveness", "properties.prop_truck_rb.pedalsResponsiveness"},
    {"", "steering", "maxSteerSpeed", "properties.prop_truck_rb.maxSteerSpeed"},
    {"", "steering", "backSteerSpeed", "properties.prop_truck_rb.backSteerSpeed"},
    {"", "fuel", "maxFuelTankVolume", "properties.prop_fuel_tank.maxFuelTankVolume"},
    {"", "fuel", "startFuelTankVolume", "properties.prop_fuel_tank.startFuelTankVolume"},
    {"", "fuel", "fuelConsumption", "properties.prop_fuel_tank.fuelConsumption"},
    {"", "fuel", "reverseFuelConsumptionCoeff",
     "properties.prop_fuel_tank.reverseFuelConsumptionCoeff"},
    {"", "fuel", "awdFuelConsumptionCoeff", "properties.prop_fuel_tank.awdFuelConsumptionCoeff"},
    {"", "fuel", "lowRangeFuelConsumptionCoeff",
     "properties.prop_fuel_tank.lowRangeFuelConsumptionCoeff"},
    {"", "water", "waterHeightDelta", "properties.prop_truck_teleporter.waterHeightDelta"},
    {"", "water", "truckVisibilityInFogOfWar",
     "properties.prop_truck_view.truckVisibilityInFogOfWar"},
    {"", "water", "warningLevel", "properties.prop_truck_under_water_cheker.warningLevel"},
    {"", "water", "floodTime", "properties.prop_truck_under_water_cheker.floodTime"},
    {"", "water", "waterDragMultiplier",
     "properties.prop_phys_substance_target.waterDragMultiplier"},
    {"", "water", "oilDragMultiplier", "properties.prop_phys_substance_target.oilDragMultiplier"},
    {"", "centerOfMass", "y", "properties.prop_truck_rb.centerOfMassOffset.y"},
    {"", "gearboxParams", "clutchSwitchTime",
     "properties.prop_truck_rb.gearbox.params.clutchSwitchTime"},
    {"", "gearboxParams", "defaultGearSwitchDelay",
     "properties.prop_truck_rb.gearbox.params.defaultGearSwitchDelay"},
    {"", "gearboxParams", "upperGearSwitchDelayBase",
     "properties.prop_truck_rb.gearbox.params.upperGearSwitchDelayBase"},
    {"", "gearboxParams", "downGearSwitchDelay",
     "properties.prop_truck_rb.gearbox.params.downGearSwitchDelay"},
    {"", "gearboxParams", "neutralGearSwitchingDelay",
     "properties.prop_truck_rb.gearbox.params.neutralGearSwitchingDelay"},
    {"prop_truck_view_winch_controller", "winch", "maxLength",
     "properties.prop_truck_view_winch_controller.winch.maxLength"},
    {"prop_truck_view_winch_controller", "winch", "minLength",
     "properties.prop_truck_view_winch_controller.winch.minLength"},
    {"prop_truck_view_winch_controller", "winch", "pullStrength",
     "properties.prop_truck_view_winch_controller.winch.pullStrength"},
    {"prop_truck_view_winch_controller", "winch", "winchPullSpeed",
     "properties.prop_truck_view_winch_controller.winchPullSpeed"},
    {"prop_ik", "crane_ik", "movementspeedXZ", "properties.prop_ik.movementspeedXZ"},
    {"prop_ik", "crane_ik", "movementspeedY", "properties.prop_ik.movementspeedY"},
    {"prop_truck_crane_rb", "crane_rb", "maxLength",
     "properties.prop_truck_crane_rb.winch.maxLength"},
    {"prop_truck_crane_rb", "crane_rb", "strength",
     "properties.prop_truck_crane_rb.winch.strength"},
    {"prop_truck_mobile_sand_screen", "sand_scalper", "sandDistance",
     "properties.prop_truck_mobile_sand_screen.sandDistance"},
    {"prop_truck_mobile_sand_screen", "sand_scalper", "materialCheckRadius",
     "properties.prop_truck_mobile_sand_screen.materialCheckRadius"},
    {"prop_truck_mobile_sand_screen", "sand_scalper", "usableCheckerDistance",
     "properties.prop_usable.smartsEntryPoints.SandStorage.checkers.UsableCheckerDistance."
     "distance"},
    {"prop_truck_mobile_sand_screen", "sand_scalper", "focusDistance",
     "properties.prop_usable.smartsEntryPoints.SandStorage.focusDistance"},
    {"prop_terraforming_bucket", "dozer", "emptyBladeAngle",
     "properties.prop_terraforming_bucket.emptyBladeAngle"},
    {"prop_terraforming_bucket", "dozer", "fullBladeAngle",
     "properties.prop_terraforming_bucket.fullBladeAngle"},
    {"prop_truck_flattener", "flattener", "sizeX",
     "properties.prop_truck_flattener.flattener.size.x"},
    {"prop_truck_asphalt_roller", "roller", "sizeX",
     "properties.prop_truck_asphalt_roller.asphaltRoller.size.x"},
    {"prop_truck_asphalter", "paver", "sizeX", "properties.prop_truck_asphalter.asphalter.size.x"},
    {"prop_bridgelayer", "bridge", "bridgePrice", "properties.prop_bridgelayer.bridgePrice"},
    {"prop_bridgelayer", "bridge", "delayAttachDetach",
     "properties.prop_bridgelayer.delayAttachDetach"},
    {"prop_load_volume", "dump", "volumeMass", "properties.prop_load_volume.volumeMass"},
    {"prop_load_volume", "dump", "pourMultiplier", "properties.prop_load_volume.pourMultiplier"},
    {"prop_load_volume_controller", "dump", "sandDistance",
     "properties.prop_load_volume_controller.sandDistance"},
    {"prop_load_volume_controller", "dump", "refillSpeed",
     "properties.prop_load_volume_controller.refillSpeed"},
    {"prop_load_volume_controller", "dump", "motorMaxForce",
     "properties.prop_load_volume_controller.motorMaxForce"},
    {"prop_reserve_tank", "reserve_tank", "maxFuelTankVolume",
     "properties.prop_reserve_tank.maxFuelTankVolume"},
    {"prop_reserve_tank", "reserve_tank", "infinityFuel",
     "properties.prop_reserve_tank.infinityFuel"},
}};

bool _vd_is_scalar(const Json& v) {
  return !v.is_object() && !v.is_array();
}

bool is_blank_text(std::string_view s) {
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
  if (!entry.is_object()) return out;
  const JsonObject& e = entry.get_object();
  for (std::string_view name : kScalarGroups) {
    if (const JsonObject* group = object_at(e, name)) append_scalars(out, "", *group);
  }
  if (const JsonArray* gears = array_at(e, "gears")) append_elements(out, GEARS_PATH, *gears);
  if (const JsonObject* s = object_at(e, "suspension")) append_suspension(out, *s);
  if (const JsonArray* slots = array_at(e, "wheelSlots")) {
    append_elements(out, WHEEL_SLOTS_PATH, *slots);
  }
  return out;
}

PairList _vehicle_wheel_pairs_from_defaults_wheel(const Json& wheel) {
  PairList out;
  if (!wheel.is_object()) return out;
  for (const auto& kv : wheel.get_object()) {
    if (kv.key() == "friction" && kv.value().is_object()) {
      for (const auto& surface : kv.value().get_object()) {
        if (!surface.value().is_object()) continue;
        std::string prefix(FRICTION_BASE_PATH);
        prefix += '.';
        prefix += surface.key();
        prefix += '.';
        append_scalars(out, prefix, surface.value().get_object());
      }
    } else if (_vd_is_scalar(kv.value())) {
      out.push_back({std::string(kv.key()), kv.value()});
    }
  }
  return out;
}

JsonObject _vehicle_current_wheel_flat_from_parsed(const Json& parsed) {
  JsonObject out;
  const auto blank = [](const Json& v) { return v.is_string() && is_blank_text(v.get_string()); };
  for (std::string_view path : WHEEL_DIRECT_PATHS) {
    const Json* v = cls::cls_get(parsed, path);
    if (v == nullptr) {
      out[path] = nullptr;
    } else if (!blank(*v) && _vd_is_scalar(*v)) {
      out[path] = *v;
    }
  }
  if (const Json* v = cls::cls_get(parsed, NAME_TPL_PATH); v && v->is_string() && !blank(*v)) {
    out[NAME_TPL_PATH] = *v;
  }
  const Json* list = cls::cls_get(parsed, FRICTION_BASE_PATH);
  if (list == nullptr || !list->is_object()) return out;
  for (const auto& surface : list->get_object()) {
    if (!surface.value().is_object()) continue;
    for (const auto& field : surface.value().get_object()) {
      if (field.key() == "__type" || blank(field.value()) || !_vd_is_scalar(field.value())) {
        continue;
      }
      std::string path(FRICTION_BASE_PATH);
      path += '.';
      path += surface.key();
      path += '.';
      path += field.key();
      out[path] = field.value();
    }
  }
  return out;
}

JsonObject _vehicle_build_config_export_main(const JsonObject& answer) {
  JsonObject out;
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
    if (!std::string_view(p.path).starts_with(CENTER_OF_MASS_PREFIX)) continue;
    any_com = true;
    any_com_value = any_com_value || !p.value.is_null();
  }
  std::string out(text);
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
  return is_plain_name(vid) && vid.find("..") == std::string_view::npos;
}

bool is_wheel_file_name(std::string_view file_name) {
  return file_name.ends_with(".cls") && ascii_lower(file_name).find("wheel") != std::string::npos;
}

std::string wheel_short_name(std::string_view vid, std::string_view file_name) {
  std::string_view name = file_name;
  if (name.ends_with(".cls")) name.remove_suffix(4);
  const std::string lead = "auto_wheel_" + std::string(vid) + "_";
  if (name.size() > lead.size() && name.starts_with(lead)) name.remove_prefix(lead.size());
  return std::string(name);
}

}  // namespace haulvane::vehicle
