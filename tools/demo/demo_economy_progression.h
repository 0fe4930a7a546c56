#pragma once
// The progression files of the demo pak: the hard mode settings (fuel,
// convoys, recovery and the other difficulty options by level), the player
// ranks with the experience each requires, and the cargo converter recipes
// with their input and output amounts.

#include "demo/demo_entries.h"
#include "demo/demo_random.h"

namespace haulvane::demo {

DemoEntry demo_hard_mode_settings();
DemoEntry demo_player_ranks(DemoRandom rng);
DemoEntry demo_recipe_library(DemoRandom rng);

}  // namespace haulvane::demo
