#pragma once
// The game files that the economy and progression mods read and rewrite: the
// truck library, depot stores, price lists, hard mode settings, player ranks,
// recipes. Their content is such that each mod's rules find something to change.

#include <string>
#include <vector>

#include "demo/demo_entries.h"
#include "demo/demo_random.h"

namespace haulvane::demo {

DemoEntries demo_economy_entries(const std::vector<std::string>& vehicle_ids, DemoRandom rng);

}  // namespace haulvane::demo
