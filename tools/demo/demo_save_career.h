#pragma once
// How far one demo save slot has come: the maps it has unlocked, how much of
// each is done, where trucks stand and which maps carry per-map files. The
// save document and the per-map files are both drawn from this one plan, so
// that they tell the same story (fog only where the player has driven, ...).

#include <string>
#include <string_view>
#include <vector>

#include "demo/demo_random.h"

namespace haulvane::demo {

enum class DemoStage { early, late };

struct DemoMapPlan {
  std::string_view id;  // a map id of the game catalogue
  int progress = 0;     // percent of the map's objectives done
  bool completed = false;
  bool trucks_deployed = false;
  // Per-map files the game has written for this map.
  bool fog = false;             // driven on
  bool terrain_deform = false;  // ruts left by heavy trucks
  bool terraforming = false;    // ground dug or filled (with its tile grid)
  bool extrusion = false;       // asphalt or sand laid (with its tile grid)
};

struct DemoCareer {
  std::string slot;
  DemoStage stage = DemoStage::early;
  std::vector<DemoMapPlan> maps;  // the unlocked maps, in catalogue order
  std::string_view last_map;      // where the player saved
};

// The plan of a slot at `stage`; progress values are drawn from `rng`.
DemoCareer plan_demo_career(std::string slot, DemoStage stage, DemoRandom rng);

}  // namespace haulvane::demo
