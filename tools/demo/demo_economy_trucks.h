#pragma once
// The truck library of the demo pak: one TruckInfo block per truck of the game
// catalogue and of the demo pak, with buy and sell costs, rank and whether an
// objective unlocks it. Rusty "_old" variants come in each form that the sale
// price rules tell apart; AI-only and mission trucks cannot be bought (-1).

#include <string>
#include <vector>

#include "demo/demo_entries.h"
#include "demo/demo_random.h"

namespace haulvane::demo {

// The library entry (under the trucks folder); every id of `vehicle_ids` has a block.
DemoEntry demo_truck_library(const std::vector<std::string>& vehicle_ids, DemoRandom rng);

}  // namespace haulvane::demo
