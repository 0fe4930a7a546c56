#pragma once
// A complete generated game installation for trying the editor, for the
// browser tests and for the benchmarks. The same options give the same bytes.
//
//   DIR/Game/root/paks/client/default/default_other.pak   the game pak
//   DIR/LocalAppData/Mirewood/HaulVaneGame/storage/steam/user/<id>/Main/save
//   DIR/LocalAppData/<app-data tree>/assets/vehicles/manifest.json   overlay
//
// The pak is written in the game's style (stored entries, zero times, version
// made by 63) beside its place and renamed into it, so an interrupted install
// never leaves a half archive under the real name.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace haulvane::demo {

// The most vehicles an installation holds.
inline constexpr int MAX_VEHICLES = 10000;
// The game pak has no ZIP64 records, so it must stay below 4 GiB.
inline constexpr std::uint64_t MAX_PAD_MIB = 3584;

struct DemoOptions {
  int vehicles = 24;  // 1 to MAX_VEHICLES
  // Extra entries outside the vehicle and mod files, about this many MiB in
  // all, for benchmark-sized archives.
  std::uint64_t pad_mib = 0;
  std::uint64_t seed = 1;
  // The shipped manifest; vehicles it does not name get overlay entries.
  std::filesystem::path shipped_manifest;
};

struct DemoInstallation {
  std::filesystem::path root;
  std::filesystem::path pak;
  std::filesystem::path local_appdata;
  std::filesystem::path save_dir;
  std::vector<std::string> vehicle_ids;
};

// Where an installation under `root` keeps its files (nothing is created).
DemoInstallation demo_layout(const std::filesystem::path& root);

// The resource root of this source tree (it may not exist); empty when the
// build does not know the source tree.
std::filesystem::path source_resource_root();

// The shipped manifest of that resource root (it may not exist); empty as above.
std::filesystem::path default_shipped_manifest();

// Called with (bytes written, bytes planned) while the pak is written, first
// with nothing written yet.
using DemoProgress = std::function<void(std::uint64_t, std::uint64_t)>;

// Writes the whole installation under `root`, replacing an earlier one.
DemoInstallation install_demo(const std::filesystem::path& root, const DemoOptions& options,
                              const DemoProgress& progress = {});

// The base of the editor's own demo installation: $XDG_CACHE_HOME/haulvane-demo,
// else ~/.cache/haulvane-demo; nothing when neither variable is set. Outside
// the player's data on purpose: the demo never touches a real installation.
std::optional<std::filesystem::path> demo_base_dir();

// The installation under `base` with `options`, made when it is missing,
// incomplete, made with other options or by an older generator, or when
// `reset` is set. Otherwise the existing one is used as it is, with the
// player's edits. A marker in `base` records what made it.
DemoInstallation ensure_demo(const std::filesystem::path& base, bool reset,
                             const DemoOptions& options, const DemoProgress& progress = {});

}  // namespace haulvane::demo
