#pragma once
// The game files that the machine, building, camera, world and effects mods
// read and rewrite: winch controller, construction library, terraforming,
// road plans, cameras, shakes, wheel trails, particles, plants and bushes.
// Their content is such that each mod's rules find something to change.

#include "demo/demo_entries.h"
#include "demo/demo_random.h"

namespace haulvane::demo {

DemoEntries demo_world_entries(DemoRandom rng);

}  // namespace haulvane::demo
