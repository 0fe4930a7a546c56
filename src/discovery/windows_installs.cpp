/*
 * Builds candidate strings in Windows form and tests them in order. Library list entries come
 * first, then fixed Steam folders on drives C to H, each mapped to the game's pak, then Game Pass
 * folders on drives C to J.
 */
#include "discovery/windows_installs.h"

namespace haulvane::discovery {

namespace {

std::string drive(char letter) {
  return std::string(1, letter) + ":\\";
}

}  // namespace

std::vector<std::string> windows_steam_libraries(const std::vector<std::string>& listed) {
  std::vector<std::string> out = listed;
  // Six drives times three folders add 18 libraries after the listed ones.
  for (char letter = 'C'; letter <= 'H'; ++letter) {
    const std::string root = drive(letter);
    out.push_back(root + "SteamLibrary");
    out.push_back(root + "Program Files (x86)\\Steam");
    out.push_back(root + "Program Files\\Steam");
  }
  return out;
}

std::vector<std::string> windows_pak_candidates(const std::vector<std::string>& steam_libraries) {
  std::vector<std::string> out;
  for (const std::string& library : steam_libraries) {
    // For example, D:\SteamLibrary gives
    // D:\SteamLibrary\steamapps\common\HaulVane\root\paks\client\default\default_other.pak.
    out.push_back(library + "\\steamapps\\common\\HaulVane\\root\\" + std::string(kGamePakSuffix));
  }
  // Eight drives times two folders times two subfolders add 32 candidates after the Steam ones.
  for (char letter = 'C'; letter <= 'J'; ++letter) {
    for (const char* folder : {"Games", "XboxGames"}) {
      for (const char* sub : {"Content", "root"}) {
        out.push_back(drive(letter) + folder + "\\HaulVane\\" + sub + "\\" +
                      std::string(kGamePakSuffix));
      }
    }
  }
  return out;
}

std::optional<std::filesystem::path> find_windows_pak(const PathProbe& probe,
                                                      const ReadFile& read_file) {
  const std::vector<std::string> listed =
      read_library_folders(std::string(kWindowsSteamLibraryList), probe, read_file);
  for (const std::string& candidate : windows_pak_candidates(windows_steam_libraries(listed))) {
    // The first hit wins, so listed libraries take priority over the fixed drive guesses.
    if (probe.exists(candidate)) return std::filesystem::path(candidate);
  }
  return std::nullopt;
}

}  // namespace haulvane::discovery
