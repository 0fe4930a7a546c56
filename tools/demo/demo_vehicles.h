#pragma once
// The vehicles of the demo game pak: main files in the game's CLS layout,
// wheel files in the places the game keeps them, preview and base folders.
// Together the vehicles cover every group the editor reads from a vehicle.

#include <string>
#include <vector>

#include "demo/demo_entries.h"
#include "demo/demo_random.h"

namespace haulvane::demo {

// The ids of an installation with `count` vehicles: trucks of the game
// catalogue first, then made-up ids in the same style once the catalogue is
// used up. Deterministic; every id is a plain lower-case name.
std::vector<std::string> demo_vehicle_ids(int count);

// Every archive entry of those vehicles (inside and outside the trucks folder).
// Which entries exist follows from the ids alone; `rng` draws the values. An id
// given twice gets one folder.
DemoEntries demo_vehicle_entries(const std::vector<std::string>& ids, DemoRandom rng);

}  // namespace haulvane::demo
