#pragma once
// The save storage of the demo installation: one Steam user with two save
// slots, each with CompleteSave, the game's CompleteSaveBackup copy and
// per-map files, all in the SSF1 container.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "demo/demo_random.h"

namespace haulvane::demo {

inline constexpr std::string_view DEMO_STEAM_ID = "76561190000000042";

// Writes Mirewood/HaulVaneGame/storage/steam/user/<DEMO_STEAM_ID>/Main/save
// below `local_appdata` (replacing what is there) and returns that save folder.
// `vehicle_ids` are the vehicles of the demo pak; the saves own some of them.
std::filesystem::path write_demo_saves(const std::filesystem::path& local_appdata,
                                       const std::vector<std::string>& vehicle_ids,
                                       DemoRandom rng);

}  // namespace haulvane::demo
