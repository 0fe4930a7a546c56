/*
 * Joins the machine, camera, effect and plant entries in that order, and each part draws from its
 * own named fork of rng.
 */
#include "demo/demo_mod_world.h"

#include "demo/demo_world_parts.h"

namespace haulvane::demo {

DemoEntries demo_world_entries(DemoRandom rng) {
  DemoEntries out;
  for (const DemoEntries& part :
       {world::machine_entries(rng.fork("machines")), world::camera_entries(rng.fork("cameras")),
        world::effect_entries(rng.fork("effects")), world::plant_entries(rng.fork("plants"))}) {
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

}  // namespace haulvane::demo
