#pragma once
// One lock per vehicle: every write of a vehicle (save, reset, restore,
// configuration apply) holds it from reading the vehicle's text to the end of
// the archive rewrite, so that no edit is lost to a write that read the text
// before it.

#include "core/keyed_locks.h"

namespace haulvane::vehicle {

// Keyed by vehicle id.
using VehicleLocks = KeyedLocks;

}  // namespace haulvane::vehicle
