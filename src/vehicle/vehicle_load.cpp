#include "vehicle/vehicle_load.h"

#include <algorithm>
#include <exception>

#include "cls/cls_edit.h"
#include "cls/cls_parser.h"
#include "core/api_error.h"
#include "core/files.h"
#include "core/text.h"
#include "vehicle/config_model.h"

namespace haulvane::vehicle {

namespace {

constexpr std::string_view kWheelSlotFields[] = {
    "steeringAngle", "handbrakeStrength", "isConnectedToHandbrake", "torqueType", "isRear",
    "isRightSided",  "geomName",          "editableWheel"};
constexpr std::string_view kWheelRecordFields[] = {"width", "radius", "mass", "substanceFriction",
                                                   "sidewaysFrictionMultiplier"};

Json member_or_null(const JsonObject& o, std::string_view key) {
  const Json* v = o.if_contains(key);
  return v ? *v : Json();
}

// A main-file value, else the defaults' flat value for the same dot path.
class Lookup {
 public:
  Lookup(const Json& parsed, const JsonObject& defaults) : parsed_(parsed), defaults_(defaults) {}
  Json operator()(std::string_view path) const {
    if (const Json* v = cls::cls_get(parsed_, path)) return *v;
    return member_or_null(defaults_, path);
  }

 private:
  const Json& parsed_;
  const JsonObject& defaults_;
};

JsonArray gears_of(const Json& parsed) {
  JsonArray out;
  const JsonArray* gears = cls_array_at(parsed, GEARS_PATH);
  if (gears == nullptr) return out;
  for (const Json& g : *gears) {
    if (!g.is_object()) continue;
    const JsonObject& o = g.get_object();
    JsonObject rec{{"angularVelocity", member_or_null(o, "angularVelocity")},
                   {"gearRatio", member_or_null(o, "gearRatio")}};
    if (const Json* range = o.if_contains("targetSpeedRangeKmh"); range && range->is_object()) {
      rec["targetSpeedMin"] = member_or_null(range->get_object(), "x");
      rec["targetSpeedMax"] = member_or_null(range->get_object(), "y");
    }
    out.push_back(std::move(rec));
  }
  return out;
}

JsonObject suspension_of(const Json& parsed) {
  if (const JsonArray* axles = cls_array_at(parsed, AXLES_PATH)) {
    return JsonObject{{"type", "axleCollection"},
                      {"axles", members_present_each(axles, SUSPENSION_FIELDS)}};
  }
  JsonObject out{{"type", "set"}};
  if (const JsonObject* front = cls_object_at(parsed, SUSPENSION_FRONT_PATH)) {
    out["front"] = members_present(*front, SUSPENSION_FIELDS);
  }
  if (const JsonObject* rear = cls_object_at(parsed, SUSPENSION_REAR_PATH)) {
    out["rear"] = members_present(*rear, SUSPENSION_FIELDS);
  }
  return out;
}

// One record per object element, keeping its position in the whole array.
JsonArray wheel_slots_of(const Json* slots) {
  JsonArray out;
  if (slots == nullptr || !slots->is_array()) return out;
  const JsonArray& list = slots->get_array();
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!list[i].is_object()) continue;
    JsonObject rec{{"index", static_cast<std::int64_t>(i)}};
    for (auto& kv : members_present(list[i].get_object(), kWheelSlotFields)) {
      rec[kv.key()] = std::move(kv.value());
    }
    out.push_back(std::move(rec));
  }
  return out;
}

// The answer's group `name`, created empty when absent.
JsonObject& group_of(JsonObject& answer, std::string_view name) {
  Json& g = answer[name];
  if (!g.is_object()) g = JsonObject{};
  return g.get_object();
}

bool friction_value_kept(const Json& v) {
  if (v.is_string()) return !is_blank_text(v.get_string());
  return v.is_bool() || v.is_int64() || v.is_uint64() || v.is_double();
}

JsonObject friction_table_of(const Json& wheel) {
  JsonObject out;
  const JsonObject* list = cls_object_at(wheel, FRICTION_BASE_PATH);
  if (list == nullptr) return out;
  for (const auto& surface : *list) {
    if (!surface.value().is_object()) continue;
    JsonObject fields;
    for (const auto& f : surface.value().get_object()) {
      if (f.key() != "__type" && friction_value_kept(f.value())) fields[f.key()] = f.value();
    }
    if (!fields.empty()) out[surface.key()] = std::move(fields);
  }
  return out;
}

// Group -> member -> the dot path it is read from, for every member the groups
// can hold ("reverseGear.gearRatio" for the gear objects), so that the page
// writes each value where it was read without a copy of this table.
JsonObject field_paths() {
  JsonObject out;
  for (const LoadField& f : LOAD_GROUP_FIELDS) group_of(out, f.group)[f.key] = f.path;
  JsonObject& gearbox = group_of(out, "gearboxParams");
  for (std::string_view name : GEARBOX_GEAR_OBJECTS) {
    for (std::string_view field : GEARBOX_GEAR_FIELDS) {
      gearbox[std::string(name) + "." + std::string(field)] = gearbox_field_path(name, field);
    }
  }
  return out;
}

}  // namespace

JsonObject build_vehicle_load_answer(std::string_view vid, std::string_view main_text,
                                     const JsonObject& defaults,
                                     const std::vector<WheelText>& wheels) {
  Json parsed;
  try {
    parsed = cls::cls_parse(main_text);
  } catch (const std::exception& e) {
    throw ApiError(500, std::string("Parse error: ") + e.what());
  }
  const Lookup lookup(parsed, defaults);
  const std::vector<std::string> blocks = cls::cls_detect_prop_blocks(main_text);
  const auto has_block = [&](std::string_view b) {
    return std::find(blocks.begin(), blocks.end(), b) != blocks.end();
  };

  JsonObject answer;
  answer["id"] = vid;
  JsonArray block_list;
  for (const std::string& b : blocks) block_list.emplace_back(b);
  answer["propBlocks"] = std::move(block_list);
  std::optional<std::string> prefix = cls::cls_detect_sound_prefix(main_text);
  answer["engineSoundPrefix"] = prefix ? Json(*prefix) : Json();
  const Json* default_prefix = defaults.if_contains("engineSoundPrefix");
  answer["defaultSoundPrefix"] =
      default_prefix && default_prefix->is_string() ? *default_prefix : Json("");

  for (const LoadField& f : LOAD_GROUP_FIELDS) {
    if (f.prop_block.empty()) group_of(answer, f.group)[f.key] = lookup(f.path);
  }
  JsonObject& gearbox = group_of(answer, "gearboxParams");
  for (std::string_view name : GEARBOX_GEAR_OBJECTS) {
    JsonObject gear;
    for (std::string_view field : GEARBOX_GEAR_FIELDS) {
      gear[field] = lookup(gearbox_field_path(name, field));
    }
    gearbox[name] = std::move(gear);
  }
  answer["gears"] = gears_of(parsed);
  answer["suspension"] = suspension_of(parsed);
  answer["wheelSlots"] = wheel_slots_of(cls::cls_get(parsed, WHEEL_SLOTS_PATH));
  answer["wheelSlotsDefaults"] = wheel_slots_of(defaults.if_contains("wheelSlots"));
  for (const LoadField& f : LOAD_GROUP_FIELDS) {
    if (!f.prop_block.empty() && has_block(f.prop_block)) {
      group_of(answer, f.group)[f.key] = lookup(f.path);
    }
  }

  JsonObject wheel_records, export_wheels;
  for (const WheelText& w : wheels) {
    try {
      const Json wheel = cls::cls_parse(w.text);
      if (const Json* props = cls::cls_get(wheel, WHEEL_BLOCK_PATH); props && props->is_object()) {
        JsonObject rec;
        for (std::string_view key : kWheelRecordFields) {
          rec[key] = member_or_null(props->get_object(), key);
        }
        const Json* name_tpl = cls::cls_get(wheel, NAME_TPL_PATH);
        rec["nameTpl"] = name_tpl ? *name_tpl : Json();
        JsonObject friction = friction_table_of(wheel);
        if (!friction.empty()) rec["frictionMaterials"] = std::move(friction);
        wheel_records[w.short_name] = std::move(rec);
      }
      export_wheels[w.short_name] = _vehicle_current_wheel_flat_from_parsed(wheel);
    } catch (const std::exception&) {
      // One unreadable wheel file must not hide the vehicle.
    }
  }
  answer["wheels"] = std::move(wheel_records);
  const Json* wheel_defaults = defaults.if_contains("wheelDefaults");
  answer["wheelDefaults"] =
      wheel_defaults && wheel_defaults->is_object() ? *wheel_defaults : Json(JsonObject{});
  answer["defaults"] = defaults;
  answer["configExportMain"] = _vehicle_build_config_export_main(answer);
  answer["configExportWheels"] = std::move(export_wheels);
  answer["field_paths"] = field_paths();
  return answer;
}

std::vector<std::string> vehicle_wheel_file_names(const pak::VehicleRecord& record) {
  std::vector<std::string> names;
  for (const std::string& entry : record.files) {
    const std::string_view last = pak::entry_file_name(entry);
    if (is_wheel_file_name(last)) names.emplace_back(last);
  }
  return names;
}

JsonObject vehicle_load(VehicleEditor& vehicles, std::string_view vid) {
  constexpr std::string_view kNotFound = "Vehicle not found in pak";
  if (!is_vehicle_id(vid)) throw ApiError(404, std::string(kNotFound));
  pak::PakService& pak = vehicles.pak();
  std::optional<std::string> text = pak._pak_read_cls(vid);
  if (!text) throw ApiError(404, std::string(kNotFound));
  const JsonObject defaults = vehicles.defaults().entry_of(vid);

  std::vector<WheelText> wheels;
  std::shared_ptr<const pak::VehicleList> list = pak._pak_list_vehicles();
  if (const pak::VehicleRecord* record = list->find(vid)) {
    for (const std::string& name : vehicle_wheel_file_names(*record)) {
      try {
        if (std::optional<std::string> wheel = pak._pak_read_cls(vid, name)) {
          wheels.push_back({wheel_short_name(vid, name), std::move(*wheel)});
        }
      } catch (const std::exception&) {
        // Left out like a missing file.
      }
    }
  }
  return build_vehicle_load_answer(vid, *text, defaults, wheels);
}

}  // namespace haulvane::vehicle
