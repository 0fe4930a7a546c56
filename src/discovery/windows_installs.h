#pragma once
// Where the game pak lies in the Windows releases: the Steam release inside a
// Steam library, the Game Pass release in a Games or XboxGames folder on a
// drive. Candidates are plain path strings in Windows form, so that their order
// can be checked on any machine through a PathProbe.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/environment.h"
#include "discovery/library_folders.h"

namespace haulvane::discovery {

// Below the game's installation root.
inline constexpr std::string_view kGamePakSuffix = R"(paks\client\default\default_other.pak)";
inline constexpr std::string_view kWindowsSteamLibraryList =
    R"(C:\Program Files (x86)\Steam\steamapps\libraryfolders.vdf)";

// The Steam libraries to try, in order: `listed` (from the library list), then
// X:\SteamLibrary, X:\Program Files (x86)\Steam, X:\Program Files\Steam for each
// drive C to H.
std::vector<std::string> windows_steam_libraries(const std::vector<std::string>& listed);

// Every place of the game pak, in the order they are tried: the game's folder
// in each of `steam_libraries`, then X:\{Games,XboxGames}\HaulVane\{Content,root}
// for each drive C to J.
std::vector<std::string> windows_pak_candidates(const std::vector<std::string>& steam_libraries);

// The first candidate that `probe` sees, reading the library list through
// `read_file` when the probe sees it; nullopt when there is none.
std::optional<std::filesystem::path> find_windows_pak(const PathProbe& probe,
                                                      const ReadFile& read_file);

}  // namespace haulvane::discovery
