/*
 * Builds the Linux search. linux_steam_libraries gathers the Steam roots under the home folder and
 * the libraries their libraryfolders.vdf lists, keeping each existing folder once. That one list
 * then feeds both find_proton_pak and proton_save_bases. Folder existence is asked of the
 * PathProbe, while Proton prefixes are listed through list_folder.
 */
#include "discovery/proton_installs.h"

#include <set>
#include <system_error>

#include "core/files.h"
#include "discovery/save_storage.h"

namespace haulvane::discovery {

namespace fs = std::filesystem;

namespace {

// Gives the key that tells duplicate folders apart: the canonical path, so a symlinked root and
// its target compare equal. When canonical fails, the lexically normal form is used instead, so an
// unresolvable folder still gets a key rather than an error.
fs::path identity(const fs::path& p) {
  std::error_code ec;
  fs::path c = fs::canonical(p, ec);
  return ec ? p.lexically_normal() : c;
}

}  // namespace

std::vector<fs::path> linux_steam_roots(const fs::path& home) {
  const fs::path flatpak = home / ".var" / "app" / "com.valvesoftware.Steam";
  const fs::path snap = home / "snap" / "steam" / "common";
  return {
      home / ".steam" / "steam",
      home / ".local" / "share" / "Steam",
      flatpak / ".local" / "share" / "Steam",
      flatpak / "data" / "Steam",
      snap / ".local" / "share" / "Steam",
      snap / ".steam" / "steam",
  };
}

std::vector<fs::path> linux_steam_libraries(const fs::path& home, const PathProbe& probe,
                                            const ReadFile& read_file) {
  const std::vector<fs::path> roots = linux_steam_roots(home);
  std::vector<fs::path> candidates = roots;
  for (const fs::path& root : roots) {
    // Only roots that exist are asked for a library list. The roots themselves stay candidates
    // either way and are filtered below.
    if (!probe.is_dir(root)) continue;
    for (const std::string& listed :
         read_library_folders(root / "steamapps" / "libraryfolders.vdf", probe, read_file)) {
      // An empty listed value is skipped rather than turned into an empty path candidate.
      if (!listed.empty()) candidates.emplace_back(listed);
    }
  }
  std::vector<fs::path> out;
  std::set<fs::path> seen;
  for (const fs::path& c : candidates) {
    if (!probe.is_dir(c)) continue;
    // The first spelling seen goes into the output. A later folder with the same identity, such as
    // ~/.steam/steam linking to ~/.local/share/Steam, is dropped.
    if (seen.insert(identity(c)).second) out.push_back(c);
  }
  return out;
}

std::optional<fs::path> find_proton_pak(const std::vector<fs::path>& libraries,
                                        const PathProbe& probe) {
  for (const fs::path& library : libraries) {
    fs::path pak = library / "steamapps" / "common" / "HaulVane" / "root" / "paks" / "client" /
                   "default" / "default_other.pak";
    if (probe.exists(pak)) return pak;
  }
  return std::nullopt;
}

std::vector<fs::path> proton_save_bases(const std::vector<fs::path>& libraries,
                                        const PathProbe& probe) {
  std::vector<fs::path> out;
  for (const fs::path& library : libraries) {
    const fs::path compatdata = library / "steamapps" / "compatdata";
    std::optional<std::vector<FolderEntry>> prefixes = list_folder(compatdata);
    // An unreadable or missing compatdata folder only skips that library.
    if (!prefixes) continue;
    for (const FolderEntry& prefix : *prefixes) {
      if (!prefix.is_dir) continue;
      fs::path base = compatdata / prefix.name / "pfx" / "drive_c" / "users" / "steamuser" /
                      "AppData" / "Local" / save_storage_below_local_appdata();
      if (probe.is_dir(base)) out.push_back(std::move(base));
    }
  }
  return out;
}

}  // namespace haulvane::discovery
