#pragma once
// The JSON document of a demo CompleteSave: {"SslType", "SslValue"} with every
// member the save editor reads (company, money, experience and rank, trucks
// owned, locked and deployed, map progress, buildings, resources, recovery
// coins, difficulty options, play statistics) in the shapes the game writes.

#include <string>
#include <vector>

#include "core/json.h"
#include "demo/demo_random.h"
#include "demo/demo_save_career.h"

namespace haulvane::demo {

// The document of `career`. The fleet mixes `vehicle_ids` (the demo pak's
// vehicles; may be empty) with other catalogue trucks. `world` gives what is
// the same for a map in every slot (its buildings); `rng` the slot's values.
Json demo_save_document(const DemoCareer& career, const std::vector<std::string>& vehicle_ids,
                        DemoRandom world, DemoRandom rng);

}  // namespace haulvane::demo
