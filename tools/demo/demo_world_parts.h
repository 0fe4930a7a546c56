#pragma once
// The groups of world files that demo_world_entries puts together, each from
// its own random stream: machines and building (winch, constructions,
// terraforming, road plans), cameras (eagle, follow camera, its field-of-view
// slider, shakes), effects (weather presets, wheel trails, the game session's
// particles) and plants (plant physics, bushes, static big trees).

#include "demo/demo_entries.h"
#include "demo/demo_random.h"

namespace haulvane::demo::world {

DemoEntries machine_entries(DemoRandom rng);
DemoEntries camera_entries(DemoRandom rng);
DemoEntries effect_entries(DemoRandom rng);
DemoEntries plant_entries(DemoRandom rng);

}  // namespace haulvane::demo::world
