/*
 * Builds the vehicle defaults map from the game pak and hands it to the store to write.
 * scan_pak_defaults finds and opens the archive, then walks its vehicles. For each record,
 * _scan_extract_vehicle reads the main CLS file and parses it once. It passes that parsed document
 * to the _scan_extract_* helpers, which copy listed paths and blocks into one JSON entry, and it
 * does the same for each wheel file under the vehicle's folder. Entries collect in one object that
 * becomes the whole defaults file. Ids missing from the shipped defaults are passed on as new, and
 * ids whose main file fails are reported in the final event.
 */
#include "vehicle/pak_scan.h"

#include <algorithm>

#include "cls/cls_edit.h"
#include "cls/cls_parser.h"
#include "core/json_access.h"
#include "core/text.h"
#include "pak/vehicle_layout.h"
#include "vehicle/block_walks.h"
#include "vehicle/config_model.h"
#include "vehicle/scan_paths.h"
#include "vehicle/vehicle_refresh.h"

namespace fs = std::filesystem;

namespace haulvane::vehicle {

namespace {

// The ten wheel slot fields copied from each block of the wheel slot array; a block keeps only
// those of them it has, so slot objects may differ in their keys.
constexpr std::string_view kSlotFields[] = {"steeringAngle",
                                            "handbrakeStrength",
                                            "torqueType",
                                            "isConnectedToHandbrake",
                                            "isRear",
                                            "isRightSided",
                                            "enableLateralForce",
                                            "editableWheel",
                                            "geomName",
                                            "suspensionCollectionAxleIndex"};

// Reads one archive entry as text and throws away the error message read_entry_text fills in;
// callers only act on whether text came back.
std::optional<std::string> entry_text(const pak::ZipReader& zip, std::string_view name) {
  std::string error;
  return read_entry_text(zip, name, error);
}

}  // namespace

JsonObject _scan_extract_props(const Json& doc, std::span<const std::string_view> paths) {
  JsonObject out;
  out.reserve(paths.size());
  for (std::string_view path : paths) {
    // A path the document lacks still gets a key, holding null, so a group object has the same
    // keys for every vehicle; the found value is copied out of `doc`.
    const Json* v = cls::cls_get(doc, path);
    out[path] = v != nullptr ? *v : Json(nullptr);
  }
  return out;
}

JsonArray _scan_extract_gears(const Json& doc) {
  JsonArray gears;
  walk_gears(cls_array_at(doc, GEARS_PATH), [&](const Block& g) {
    JsonObject gear = members_present(g.fields, GEARBOX_GEAR_FIELDS);
    // targetSpeedRangeKmh is a nested block, so its x and y are flattened into dotted keys: a
    // range {"x": 5, "y": 30} gives "targetSpeedRangeKmh.x": 5 and "targetSpeedRangeKmh.y": 30,
    // and a missing x or y is left out.
    if (const JsonObject* range = json_access::object_member(g.fields, "targetSpeedRangeKmh")) {
      if (const Json* x = range->if_contains("x")) gear["targetSpeedRangeKmh.x"] = *x;
      if (const Json* y = range->if_contains("y")) gear["targetSpeedRangeKmh.y"] = *y;
    }
    gears.emplace_back(std::move(gear));
  });
  return gears;
}

std::optional<JsonObject> _scan_extract_suspension(const Json& doc) {
  // A non-empty axle collection wins outright: the suspension set is not looked at then, even when
  // it has values.
  if (const JsonArray* list = cls_array_at(doc, AXLES_PATH); list != nullptr && !list->empty()) {
    JsonArray axles;
    walk_axles(list, [&](const Block& axle) {
      axles.emplace_back(members_present(axle.fields, SUSPENSION_FIELDS));
    });
    return JsonObject{{"type", "axleCollection"}, {"axles", std::move(axles)}};
  }
  JsonObject set{{"type", "set"}};
  // Set once any side block has any field at all, even one outside SUSPENSION_FIELDS; a side is
  // stored under its block name even when it keeps no field.
  bool any_values = false;
  walk_suspension_sides(cls_object_at(doc, SUSPENSION_SET_PATH), [&](const Block& side) {
    any_values = any_values || !side.fields.empty();
    set[side.name] = members_present(side.fields, SUSPENSION_FIELDS);
  });
  // With no side holding values there is no suspension to record, and rearDiffers alone does not
  // make one.
  if (!any_values) return std::nullopt;
  if (const Json* differs = cls::cls_get(doc, SUSPENSION_REAR_DIFFERS_PATH)) {
    set["rearDiffers"] = *differs;
  }
  return set;
}

std::optional<JsonObject> _scan_extract_wheel_friction(const Json& doc) {
  JsonObject friction;
  walk_friction_surfaces(
      cls_object_at(doc, FRICTION_BASE_PATH),
      [&](const Block& surface) {
        JsonObject fields = members_present(surface.fields, SCAN_FRICTION_FIELDS);
        // Surfaces with none of the three friction fields are dropped, so a wheel file without any
        // gives nullopt rather than an empty object.
        if (!fields.empty()) friction[surface.name] = std::move(fields);
      },
      SCAN_FRICTION_SURFACES);
  if (friction.empty()) return std::nullopt;
  return friction;
}

JsonArray _scan_extract_wheel_slots(const Json& doc) {
  JsonArray slots;
  walk_wheel_slots(cls_array_at(doc, WHEEL_SLOTS_PATH), [&](const Block& slot) {
    slots.emplace_back(members_present(slot.fields, kSlotFields));
  });
  return slots;
}

std::optional<JsonObject> _scan_extract_vehicle(const pak::ZipReader& zip, std::string_view vid,
                                                const std::vector<std::string>& entry_names) {
  // The main file is the only required one: when it cannot be read the caller counts the whole
  // vehicle as a failure, while a failing wheel file below is just skipped.
  const std::optional<std::string> text = entry_text(zip, pak::vehicle_entry_name(vid));
  if (!text) return std::nullopt;
  const Json doc = cls::cls_parse(*text);

  JsonObject entry;
  JsonArray blocks;
  // propBlocks and the sound prefix come from the raw text, not from the parsed document.
  for (std::string& b : cls::cls_detect_prop_blocks(*text)) blocks.emplace_back(std::move(b));
  entry["propBlocks"] = std::move(blocks);
  // Every main group is written even when all its values are null, while gears, suspension and
  // wheel slots below appear only when they found something.
  for (const ScanGroup& group : SCAN_MAIN_PROPS) {
    entry[group.name] = _scan_extract_props(doc, group.paths);
  }
  if (JsonArray gears = _scan_extract_gears(doc); !gears.empty()) entry["gears"] = std::move(gears);
  if (auto suspension = _scan_extract_suspension(doc)) entry["suspension"] = std::move(*suspension);
  if (auto prefix = cls::cls_detect_sound_prefix(*text)) entry["engineSoundPrefix"] = *prefix;
  if (JsonArray slots = _scan_extract_wheel_slots(doc); !slots.empty()) {
    entry["wheelSlots"] = std::move(slots);
  }

  JsonObject wheels;
  for (const std::string& name : entry_names) {
    const std::string_view file = pak::entry_file_name(name);
    // Only entries whose file name is_wheel_file_name accepts are read; other files under the
    // vehicle's folder are ignored.
    if (!is_wheel_file_name(file)) continue;
    const std::optional<std::string> wheel_text = entry_text(zip, name);
    if (!wheel_text) continue;
    const Json wheel_doc = cls::cls_parse(*wheel_text);
    JsonObject wheel = _scan_extract_props(wheel_doc, SCAN_WHEEL_PROPS);
    if (auto friction = _scan_extract_wheel_friction(wheel_doc)) {
      wheel["friction"] = std::move(*friction);
    }
    // A later file of the same short name wins.
    wheels[wheel_short_name(vid, file)] = std::move(wheel);
  }
  if (!wheels.empty()) entry["wheels"] = std::move(wheels);
  return entry;
}

void scan_pak_defaults(VehicleEditor& vehicles, app::EventSink& events) {
  // Without a pak the scan stops with an error event, and neither file is touched.
  const std::optional<fs::path> pak = vehicles.locator()._find_game_pak();
  if (!pak) {
    events.send(
        JsonObject{{"type", "error"}, {"msg", "No PAK file found. Set your game path first."}});
    return;
  }
  std::optional<StreamArchive> archive = open_stream_archive(*pak, events);
  if (!archive) return;

  // The ids come from the shipped assets copy of the defaults file, not the writable one. A
  // vehicle found by an earlier scan therefore still counts as new; write_scan_output skips ids
  // the overlay already names.
  const VehicleIdSet bundled = vehicles.defaults()._get_bundled_vehicle_ids();
  // `defaults` refers into `written`, so the entries added through it during the walk are exactly
  // what write_scan_output receives, with no copy of the map.
  Json written = JsonObject{};  // built in place: it is the file's whole content
  JsonObject& defaults = written.get_object();
  // Room for one entry per vehicle in the archive directory; failed vehicles leave some of it
  // unused.
  defaults.reserve(archive->by_id.size());
  JsonArray new_ids;
  JsonArray failures;
  // Whether every vehicle was visited; the callback only collects results, and nothing is written
  // while the walk runs.
  const bool finished = walk_stream_vehicles(
      *archive, vehicles._scan_cancel, events, [&](const pak::VehicleRecord& rec) {
        if (auto entry = _scan_extract_vehicle(archive->zip, rec.id, rec.files)) {
          defaults[rec.id] = std::move(*entry);
          // A vehicle counts as new only once its main file was extracted; failed ids go to
          // failures and never reach the overlay.
          if (!bundled->contains(rec.id)) new_ids.emplace_back(rec.id);
        } else {
          failures.emplace_back(rec.id);
        }
      });
  // A cancel, or nobody to see the result: nothing is written.
  if (!finished) return;

  // The defaults file is written before the overlay, and refresh_caches runs only after both
  // writes have returned; a throwing write skips it and the done event.
  vehicles.defaults().write_scan_output(written, new_ids);
  refresh_caches(vehicles);

  // Counts are read before the arrays are moved into the event; total is the number of distinct
  // ids extracted, and failed ids are not part of it.
  const std::size_t new_count = new_ids.size();
  const std::size_t failed = failures.size();
  events.send(JsonObject{{"type", "done"},
                         {"total", defaults.size()},
                         {"new_count", new_count},
                         {"new_ids", std::move(new_ids)},
                         {"failed", failed},
                         {"failures", std::move(failures)}});
}

}  // namespace haulvane::vehicle
