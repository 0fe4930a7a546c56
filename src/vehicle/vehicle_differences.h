#pragma once
// How far the vehicles are from their defaults: the values a vehicle's load
// answer shows that differ from what its defaults entry records at the same
// dot path, so the vehicle list can mark the vehicles that were edited.
// Reads only.

#include <cstddef>

#include "core/json.h"
#include "vehicle/vehicle_editor.h"

namespace haulvane::vehicle {

// The exported values of `load_answer` ("configExportMain" and, per wheel,
// "configExportWheels") that differ from its "defaults" entry. Only paths the
// entry records count; a recorded null means "no such value", so a value
// there differs. Numbers compare by value (5 and 5.0 are the same).
std::size_t differing_values(const JsonObject& load_answer);

// {"vehicles": {id: differing_values}} of the vehicles of the active defaults
// with at least one differing value; vehicles that cannot be loaded (not in
// the game pak, unreadable) are passed over.
JsonObject edited_vehicles(VehicleEditor& vehicles);

}  // namespace haulvane::vehicle
