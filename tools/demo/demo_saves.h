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
// below `local_appdata` and returns that save folder. The user folder is built
// beside the base and swapped in whole: an earlier one is replaced, and an
// interrupted run leaves no half folder in the base; other user folders are
// not touched. `vehicle_ids` are the vehicles of the demo pak (may be empty);
// the saves own some of them. Same arguments, same bytes. Throws when a file
// cannot be written.
std::filesystem::path write_demo_saves(const std::filesystem::path& local_appdata,
                                       const std::vector<std::string>& vehicle_ids, DemoRandom rng);

}  // namespace haulvane::demo
