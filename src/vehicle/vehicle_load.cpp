/*
 * Builds the vehicle page's load answer. vehicle_load checks the id, reads the main text through
 * the pak service and collects wheel texts from the vehicle listing. build_vehicle_load_answer
 * then parses the main file, fills the groups of load_group_fields through Lookup (main-file
 * value, else flat default), and adds gears, suspension, wheel slots, wheel records, field paths
 * and the two export maps. configExportMain is built from the finished answer, so it must come
 * after every group is filled.
 */
#include "vehicle/vehicle_load.h"

#include <algorithm>
#include <exception>

#include "cls/cls_edit.h"
#include "cls/cls_parser.h"
#include "core/api_error.h"
#include "core/files.h"
#include "core/json_access.h"
#include "core/text.h"
#include "vehicle/block_walks.h"
#include "vehicle/config_model.h"

namespace haulvane::vehicle {

namespace {

using json_access::array_member;
using json_access::object_member;
using json_access::object_or_empty;
using json_access::string_member;

// Slot members copied into a slot record only when present in the slot.
constexpr std::string_view kWheelSlotFields[] = {
    "steeringAngle", "handbrakeStrength", "isConnectedToHandbrake", "torqueType", "isRear",
    "isRightSided",  "geomName",          "editableWheel"};
// Every one of these keys appears in a wheel record, as null when the wheel block lacks it.
constexpr std::string_view kWheelRecordFields[] = {"width", "radius", "mass", "substanceFriction",
                                                   "sidewaysFrictionMultiplier"};

// A copy of the member, or JSON null when the key is absent.
Json member_or_null(const JsonObject& o, std::string_view key) {
  const Json* v = o.if_contains(key);
  return v ? *v : Json();
}

// A main-file value, else the defaults' flat value for the same dot path.
class Lookup {
 public:
  // Keeps references only; the parsed text and the defaults must outlive the Lookup.
  Lookup(const Json& parsed, const JsonObject& defaults) : parsed_(parsed), defaults_(defaults) {}
  Json operator()(std::string_view path) const {
    // Example: path "a.b" missing from the main file returns defaults_["a.b"] as a flat key, or
    // null when that key is absent too.
    if (const Json* v = cls::cls_get(parsed_, path)) return *v;
    return member_or_null(defaults_, path);
  }

 private:
  const Json& parsed_;
  const JsonObject& defaults_;
};

JsonArray gears_of(const Json& parsed) {
  JsonArray out;
  walk_gears(cls_array_at(parsed, GEARS_PATH), [&](const Block& gear) {
    JsonObject rec{{"angularVelocity", member_or_null(gear.fields, "angularVelocity")},
                   {"gearRatio", member_or_null(gear.fields, "gearRatio")}};
    // The speed limits are added only when "targetSpeedRangeKmh" is an object; its "x" and "y"
    // become min and max.
    if (const JsonObject* range = object_member(gear.fields, "targetSpeedRangeKmh")) {
      rec["targetSpeedMin"] = member_or_null(*range, "x");
      rec["targetSpeedMax"] = member_or_null(*range, "y");
    }
    out.push_back(std::move(rec));
  });
  return out;
}

JsonObject suspension_of(const Json& parsed) {
  // An axle list takes precedence; only without one is the suspension set read, keyed by side
  // name. "type" tells the page which shape it got.
  if (const JsonArray* list = cls_array_at(parsed, AXLES_PATH)) {
    JsonArray axles;
    walk_axles(list, [&](const Block& axle) {
      axles.emplace_back(members_present(axle.fields, SUSPENSION_FIELDS));
    });
    return JsonObject{{"type", "axleCollection"}, {"axles", std::move(axles)}};
  }
  JsonObject out{{"type", "set"}};
  walk_suspension_sides(cls_object_at(parsed, SUSPENSION_SET_PATH), [&](const Block& side) {
    out[side.name] = members_present(side.fields, SUSPENSION_FIELDS);
  });
  return out;
}

// One record per slot, keeping its position in the whole array.
JsonArray wheel_slots_of(const JsonArray* slots) {
  JsonArray out;
  walk_wheel_slots(slots, [&](const Block& slot) {
    // The slot's position in the whole array, kept even when walk_wheel_slots passes over some
    // entries.
    JsonObject rec{{"index", static_cast<std::int64_t>(slot.index)}};
    for (auto& kv : members_present(slot.fields, kWheelSlotFields)) {
      rec[kv.key()] = std::move(kv.value());
    }
    out.push_back(std::move(rec));
  });
  return out;
}

// The answer's group `name`, created empty when absent.
JsonObject& group_of(JsonObject& answer, std::string_view name) {
  Json& g = answer[name];
  // operator[] inserts null for a missing name; that null, or any other non-object value, is
  // replaced by an empty object.
  if (!g.is_object()) g = JsonObject{};
  return g.get_object();
}

bool friction_value_kept(const Json& v) {
  // Blank strings, nulls, arrays and objects are dropped; booleans and numbers are kept.
  if (v.is_string()) return !is_blank_text(v.get_string());
  return v.is_bool() || v.is_int64() || v.is_uint64() || v.is_double();
}

JsonObject friction_table_of(const Json& wheel) {
  JsonObject out;
  walk_friction_surfaces(cls_object_at(wheel, FRICTION_BASE_PATH), [&](const Block& surface) {
    JsonObject fields;
    for (const auto& f : surface.fields) {
      if (f.key() != "__type" && friction_value_kept(f.value())) fields[f.key()] = f.value();
    }
    // A surface whose fields are all dropped, or that holds only "__type", is left out of the
    // table.
    if (!fields.empty()) out[surface.name] = std::move(fields);
  });
  return out;
}

// Group -> member -> the dot path it is read from, for every member the groups
// can hold ("reverseGear.gearRatio" for the gear objects), so that the page
// writes each value where it was read without a copy of this table.
JsonObject field_paths() {
  JsonObject out;
  for (const LoadField& f : load_group_fields()) group_of(out, f.group)[f.key] = f.path;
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
    // A main-file parse failure becomes ApiError 500 with the parser's message after "Parse error:
    // ".
    parsed = cls::cls_parse(main_text);
  } catch (const std::exception& e) {
    throw ApiError(500, std::string("Parse error: ") + e.what());
  }
  const Lookup lookup(parsed, defaults);
  // Property blocks are detected from the raw text, not from the parsed tree.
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
  // Null when the main text shows no sound prefix; the default prefix is empty text when the entry
  // has none.
  answer["engineSoundPrefix"] = prefix ? Json(*prefix) : Json();
  answer["defaultSoundPrefix"] = string_member(defaults, "engineSoundPrefix").value_or("");

  for (const LoadField& f : load_group_fields()) {
    // Fields tied to a property block wait for the second pass below, which adds them only when
    // that block is present, so a field of an absent block is missing rather than null.
    if (f.prop_block.empty()) group_of(answer, f.group)[f.key] = lookup(f.path);
  }
  JsonObject& gearbox = group_of(answer, "gearboxParams");
  for (std::string_view name : GEARBOX_GEAR_OBJECTS) {
    JsonObject gear;
    for (std::string_view field : GEARBOX_GEAR_FIELDS) {
      // Each gear object becomes a nested object of its fields under gearboxParams, beside the
      // flat gearbox fields already filled.
      gear[field] = lookup(gearbox_field_path(name, field));
    }
    gearbox[name] = std::move(gear);
  }
  answer["gears"] = gears_of(parsed);
  answer["suspension"] = suspension_of(parsed);
  answer["wheelSlots"] = wheel_slots_of(cls_array_at(parsed, WHEEL_SLOTS_PATH));
  answer["wheelSlotsDefaults"] = wheel_slots_of(array_member(defaults, "wheelSlots"));
  for (const LoadField& f : load_group_fields()) {
    if (!f.prop_block.empty() && has_block(f.prop_block)) {
      group_of(answer, f.group)[f.key] = lookup(f.path);
    }
  }

  JsonObject wheel_records, export_wheels;
  for (const WheelText& w : wheels) {
    // A wheel whose text fails to parse gets neither a record nor an export entry. A parsed wheel
    // without the wheel block still gets its export entry.
    try {
      const Json wheel = cls::cls_parse(w.text);
      if (const JsonObject* props = cls_object_at(wheel, WHEEL_BLOCK_PATH)) {
        JsonObject rec;
        for (std::string_view key : kWheelRecordFields) rec[key] = member_or_null(*props, key);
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
  answer["wheelDefaults"] = object_or_empty(defaults, "wheelDefaults");
  answer["defaults"] = defaults;
  // Reads the groups filled above from `answer`, so it must stay after them.
  answer["configExportMain"] = _vehicle_build_config_export_main(answer);
  answer["configExportWheels"] = std::move(export_wheels);
  answer["field_paths"] = field_paths();
  return answer;
}

std::vector<std::string> vehicle_wheel_file_names(const pak::VehicleRecord& record) {
  std::vector<std::string> names;
  for (const std::string& entry : record.files) {
    // Only the last component of each entry name is tested and kept, in listing order.
    const std::string_view last = pak::entry_file_name(entry);
    if (is_wheel_file_name(last)) names.emplace_back(last);
  }
  return names;
}

JsonObject vehicle_load(VehicleEditor& vehicles, std::string_view vid) {
  constexpr std::string_view kNotFound = "Vehicle not found in pak";
  // The id is checked before the pak is touched; a bad id gets the same 404 as a missing vehicle.
  if (!is_vehicle_id(vid)) throw ApiError(404, std::string(kNotFound));
  pak::PakService& pak = vehicles.pak();
  std::optional<std::string> text = pak._pak_read_cls(vid);
  if (!text) throw ApiError(404, std::string(kNotFound));
  const JsonObject defaults = vehicles.defaults().entry_of(vid);

  std::vector<WheelText> wheels;
  // The local shared_ptr keeps the listing alive while `record` points into it.
  std::shared_ptr<const pak::VehicleList> list = pak._pak_list_vehicles();
  // A vehicle missing from the listing still loads, with no wheels.
  if (const pak::VehicleRecord* record = list->find(vid)) {
    for (const std::string& name : vehicle_wheel_file_names(*record)) {
      try {
        // A wheel that reads as nullopt and one that throws are both left out.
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
