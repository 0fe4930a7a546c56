#pragma once
// The walks over a vehicle's repeated blocks: gears, suspension axles and
// sides, wheel slots and friction surfaces. Each walk visits the blocks of one
// list once, in order, with the dot path of their fields in the main or wheel
// file, so that the vehicle load, the archive scan and the config model read
// the same blocks under the same paths and each takes what it needs. The lists
// come from a parsed file (cls_array_at, cls_object_at) or from a defaults
// entry or load answer that holds them in the same shape; a missing list
// (nullptr) is walked as an empty one, and members that are not blocks are
// passed over.

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/json.h"

namespace haulvane::vehicle {

// Where a vehicle's files keep the lists and blocks.
inline constexpr std::string_view GEARS_PATH = "properties.prop_truck_rb.gearbox.params.gears";
inline constexpr std::string_view AXLES_PATH = "properties.prop_truck_rb.suspensionAxleCollection";
inline constexpr std::string_view SUSPENSION_SET_PATH = "properties.prop_truck_rb.suspensionSet";
inline constexpr std::string_view WHEEL_SLOTS_PATH = "properties.prop_truck_rb.wheelSlotWithDescs";
// In a wheel file: friction values live at this path + "." + surface + "." + field.
inline constexpr std::string_view FRICTION_BASE_PATH =
    "properties.prop_truck_friction_updater.frictionMaterialsList";

// One block met by a walk.
struct Block {
  std::size_t index;         // position in the whole list, blocks or not
  std::string_view name;     // the member name ("front", a surface); empty in arrays
  const JsonObject& fields;  // the block itself
  std::string prefix;        // the dot path of its fields, up to and with the last "."
};
using BlockVisit = std::function<void(const Block&)>;

// "<array path>.[<i>]."
std::string element_prefix(std::string_view array_path, std::size_t i);

// The gears of the gearbox, under GEARS_PATH.[i].
void walk_gears(const JsonArray* gears, const BlockVisit& visit);
// The axles of an axle collection, under AXLES_PATH.[i].
void walk_axles(const JsonArray* axles, const BlockVisit& visit);
// "front", then "rear", of a suspension set, under SUSPENSION_SET_PATH.<side>.
void walk_suspension_sides(const JsonObject* set, const BlockVisit& visit);
// The wheel slots, under WHEEL_SLOTS_PATH.[i].
void walk_wheel_slots(const JsonArray* slots, const BlockVisit& visit);
// The surfaces of a friction list, under FRICTION_BASE_PATH.<surface>, in the
// list's order; with `only`, just those surfaces, in that order.
void walk_friction_surfaces(const JsonObject* list, const BlockVisit& visit,
                            std::span<const std::string_view> only = {});

// Those of `keys` that `from` has, in the order of `keys`.
JsonObject members_present(const JsonObject& from, std::span<const std::string_view> keys);

// The value at dot path `path` of a parsed CLS document when it is a block
// (an object) or an array respectively, else nullptr.
const JsonObject* cls_object_at(const Json& doc, std::string_view path);
const JsonArray* cls_array_at(const Json& doc, std::string_view path);

}  // namespace haulvane::vehicle
