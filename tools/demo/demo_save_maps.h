#pragma once
// The per-map files of a demo save slot as the game lays them out: fog of war,
// terrain deformation, terraforming and extrusion grids, and the tile grids
// that mark which tiles of the last two changed. Each payload opens with a
// 16-byte header (format version, width, height, cell size as little-endian
// 32-bit numbers) that a world reset keeps; zero cells mean "nothing there"
// (no fog, no rut, untouched ground), as a reset leaves them.

#include <string>
#include <vector>

#include "demo/demo_random.h"
#include "demo/demo_save_career.h"

namespace haulvane::demo {

struct DemoMapFile {
  std::string name;     // "<map id>_fog_of_war", "<map id>_terraforming", ...
  std::string payload;  // the bytes inside the SSF1 container
};

// The files `career` calls for, map by map in its order. `world` fixes a map's
// grid sizes (the same in every slot); `rng` what the player did there.
std::vector<DemoMapFile> demo_map_files(const DemoCareer& career, DemoRandom world, DemoRandom rng);

}  // namespace haulvane::demo
