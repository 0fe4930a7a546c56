#include "demo/demo_save_career.h"

#include <cstddef>
#include <span>

#include "game/game_data.h"

namespace haulvane::demo {

namespace {

// One unlocked map: its place in the catalogue and the range its progress is
// drawn from (100 to 100 for a completed map).
struct MapStep {
  std::size_t level;
  int lo, hi;
};

// A long career: the first five maps done, three under way, the add-on map
// started, the two last maps of the campaign still locked.
constexpr MapStep kLate[] = {{0, 100, 100}, {1, 100, 100}, {2, 100, 100},
                             {3, 100, 100}, {4, 100, 100}, {5, 62, 88},
                             {6, 27, 54},   {7, 4, 17},    {10, 31, 58}};
// A new company: the first map half done, the second just reached.
constexpr MapStep kEarly[] = {{0, 23, 38}, {1, 2, 9}};

}  // namespace

DemoCareer plan_demo_career(std::string slot, DemoStage stage, DemoRandom rng) {
  DemoCareer career;
  career.slot = std::move(slot);
  career.stage = stage;
  const std::span<const MapStep> steps =
      stage == DemoStage::late ? std::span<const MapStep>(kLate) : std::span<const MapStep>(kEarly);
  int best_open = -1;
  for (const MapStep& step : steps) {
    DemoMapPlan m;
    m.id = game::ALL_LEVELS[step.level];
    m.progress = static_cast<int>(rng.between(step.lo, step.hi));
    m.completed = m.progress >= 100;
    m.fog = m.progress > 0;
    m.terrain_deform = m.progress >= 15;
    m.terraforming = m.progress >= 40;
    // Roads get paved on every other finished map and where the work goes on.
    m.extrusion = m.progress >= 60 && (!m.completed || step.level % 2 == 0);
    // Trucks stay where the work is, plus a few on the first map's base.
    m.trucks_deployed = !m.completed || step.level == 0;
    if (!m.completed && m.progress > best_open) {
      best_open = m.progress;
      career.last_map = m.id;
    }
    career.maps.push_back(m);
  }
  if (career.last_map.empty()) career.last_map = career.maps.front().id;
  return career;
}

}  // namespace haulvane::demo
