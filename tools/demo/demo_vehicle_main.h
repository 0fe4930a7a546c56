#pragma once
// The main file auto_<id>.cls of one vehicle in the game's layout: the top
// level "properties" block, property blocks at three blanks, prop_truck_rb
// with engine, gearbox and gears, wheel slots, the suspension in one of its
// two forms and sometimes a centre-of-mass block; then the drivetrain, fuel,
// water and view blocks, the work equipment of the shape, and the engine
// sound names. Values are drawn from `rng`.

#include <string>

#include "demo/demo_random.h"
#include "demo/demo_vehicle_fields.h"
#include "demo/demo_vehicle_shape.h"

namespace haulvane::demo {

// `coverage` is shared by all vehicles of one installation.
std::string vehicle_main_text(const VehicleShape& shape, DemoRandom& rng, Coverage& coverage);

}  // namespace haulvane::demo
