#pragma once
// Where the game lies when it runs on Linux (and the Steam Deck) under Steam's
// Proton: the game pak in a Steam library's steamapps/common, the save storage
// inside the library's Proton prefixes (steamapps/compatdata/<app id>/pfx).

#include <filesystem>
#include <optional>
#include <vector>

#include "core/environment.h"
#include "discovery/library_folders.h"

namespace haulvane::discovery {

// Where Steam keeps its root under `home`, in search order: the native
// ~/.steam/steam and ~/.local/share/Steam, then the Flatpak's
// (~/.var/app/com.valvesoftware.Steam/.local/share/Steam, …/data/Steam) and the
// Snap's (~/snap/steam/common/.local/share/Steam, …/common/.steam/steam).
std::vector<std::filesystem::path> linux_steam_roots(const std::filesystem::path& home);

// The Steam roots under `home` (linux_steam_roots), then every library their
// steamapps/libraryfolders.vdf lists, in that order. Only folders that `probe`
// sees are kept, each once: ~/.steam/steam is usually a link to another root,
// so duplicates are told by canonical path.
std::vector<std::filesystem::path> linux_steam_libraries(const std::filesystem::path& home,
                                                         const PathProbe& probe,
                                                         const ReadFile& read_file);

// The first <library>/steamapps/common/HaulVane/root/paks/client/default/
// default_other.pak that `probe` sees.
std::optional<std::filesystem::path> find_proton_pak(
    const std::vector<std::filesystem::path>& libraries, const PathProbe& probe);

// The save storage bases (…/Mirewood/HaulVaneGame/storage/steam/user under the
// prefix user's AppData/Local) of every Proton prefix of the libraries, in
// library order and then prefix name order; only bases that exist.
std::vector<std::filesystem::path> proton_save_bases(
    const std::vector<std::filesystem::path>& libraries, const PathProbe& probe);

}  // namespace haulvane::discovery
