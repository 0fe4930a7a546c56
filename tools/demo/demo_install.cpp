/*
 * Builds a whole demo installation. The vehicle, economy and world entries are generated from
 * named forks of one seeded stream. Padding entries are planned by name, size and seed only, and
 * their bytes are made while the pak is written. All entries are sorted, written under a ".part"
 * name and then renamed, after which the saves and the manifest overlay are written. ensure_demo
 * compares a marker of the options and the generator version with the one on disk to decide
 * whether to reuse an installation, and it writes that marker only after a successful install.
 */
#include "demo/demo_install.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <stdexcept>
#include <string_view>

#include "core/app_paths.h"
#include "core/files.h"
#include "core/helpers.h"
#include "core/json_text.h"
#include "demo/cls_writer.h"
#include "demo/demo_entries.h"
#include "demo/demo_mod_economy.h"
#include "demo/demo_mod_world.h"
#include "demo/demo_random.h"
#include "demo/demo_saves.h"
#include "demo/demo_vehicles.h"
#include "discovery/save_storage.h"
#include "pak/zip_writer.h"
#include "vehicle/defaults_store.h"

namespace fs = std::filesystem;

namespace haulvane::demo {

namespace {

// Game-like folders and extensions for the padding. Most of an installed pak
// is binary (textures, meshes, sounds); a share is text in the game's style.
struct PaddingKind {
  std::string_view folder;
  std::string_view extension;
  bool text;
  // Size range in KiB before plan_padding scales it and trims up to 1023 bytes from it.
  std::uint32_t min_kib;
  std::uint32_t max_kib;
};

constexpr PaddingKind kPaddingKinds[] = {
    {"textures/environment", ".tga.d", false, 16, 96},
    {"textures/trucks", ".tga.d", false, 16, 128},
    {"meshes/environment", ".mesh", false, 8, 64},
    {"meshes/trucks", ".mesh", false, 8, 64},
    {"sounds/ambient", ".snd", false, 8, 48},
    {"ssl/autogen_designer_wizard/levels", ".cls", true, 4, 32},
    {"ssl/environment/props", ".cls", true, 4, 24},
    {"_templates/landscape", ".sso", true, 4, 16},
};

// One pak entry before writing. Either content points into a generated DemoEntries, which must
// outlive write_pak, or padding and padding_seed let padding_content make the bytes at write time,
// so the padding is never held in memory all at once.
struct PlannedEntry {
  std::string name;
  // A generated entry's bytes; empty for padding, which is made while writing.
  const std::string* content = nullptr;
  // Exact byte count of the entry, used for progress; padding_content produces exactly this many
  // bytes.
  std::uint64_t size = 0;
  const PaddingKind* padding = nullptr;
  // Drawn from the planning stream, so an entry's bytes do not depend on the order in which
  // entries are written.
  std::uint64_t padding_seed = 0;
};

// Text in the game's layout, so that text padding reads like the real files.
std::string padding_text(DemoRandom& rng, std::uint64_t size) {
  static constexpr std::string_view kKeys[] = {
      "radius", "height", "density", "lodDistance", "castShadows", "materialName",
      "scale",  "offset", "mass",    "friction",    "isStatic",    "colorTint"};
  ClsWriter w;
  w.reserve(size + 96);
  w.open("properties");
  int block = 0;
  // Keeps about 40 bytes of room for the last member and the closing lines; any overshoot from the
  // closing brackets is cut by the resize below.
  while (w.size() + 40 < size) {
    w.open("block_" + std::to_string(block++));
    const long long lines = rng.between(3, 9);
    for (long long i = 0; i < lines && w.size() + 40 < size; ++i) {
      const std::string_view key = kKeys[rng.between(0, std::size(kKeys) - 1)];
      // The plain six-digit form, a -0 included.
      w.token(key, json_text::cls_real(rng.rounded(-500.0, 500.0, 3)));
    }
    w.close();
  }
  w.close();
  std::string out = w.take();
  // Short output is filled with blanks and long output is cut, so the result is exactly size
  // bytes; back() needs size of at least 1, and plan_padding never plans an empty entry.
  if (out.size() < size) out.append(size - out.size(), ' ');
  out.resize(size);
  out.back() = '\n';
  return out;
}

std::string padding_content(const PlannedEntry& e) {
  DemoRandom rng(e.padding_seed);
  if (e.padding->text) return padding_text(rng, e.size);
  std::string out(e.size, '\0');
  rng.fill(out.data(), out.size());
  return out;
}

// Names and sizes of the padding entries, about `mib` MiB in all.
std::vector<PlannedEntry> plan_padding(std::uint64_t mib, DemoRandom rng) {
  std::vector<PlannedEntry> out;
  // MiB to bytes, for example 3 MiB is 3145728 bytes.
  const std::uint64_t target = mib << 20;
  // Past 1 GiB the entries grow instead of multiplying, so that the archive
  // keeps about 30 000 of them, well inside the 65 535 a plain ZIP can count.
  const std::uint64_t scale = std::max<std::uint64_t>(1, (mib + 1023) / 1024);
  std::uint64_t total = 0;
  std::size_t n = 0;
  while (total < target) {
    const PaddingKind& kind = kPaddingKinds[rng.between(0, std::size(kPaddingKinds) - 1)];
    PlannedEntry e;
    // With mib 3584 the scale is (3584 + 1023) / 1024 = 4, so a truck texture of 16 to 128 KiB
    // becomes 64 to 512 KiB.
    const std::uint64_t kib =
        scale * static_cast<std::uint64_t>(rng.between(kind.min_kib, kind.max_kib));
    // Subtracting 0 to 1023 bytes keeps sizes off round KiB values, and the min with what remains
    // makes the last entry end exactly on target.
    e.size = std::min<std::uint64_t>(kib * 1024 - static_cast<std::uint64_t>(rng.between(0, 1023)),
                                     target - total);
    // Guards against an empty entry, which padding_text could not end with a newline.
    if (e.size == 0) break;
    char leaf[32];
    // The running number makes every padding name distinct within its folder, and n % 97 spreads
    // the entries over 97 packs; n 200 gives /pack_006/item_000200.
    std::snprintf(leaf, sizeof leaf, "/pack_%03zu/item_%06zu", n % 97, n);
    e.name = std::string(kind.folder) + leaf + std::string(kind.extension);
    e.padding = &kind;
    e.padding_seed = rng.next();
    total += e.size;
    out.push_back(std::move(e));
    ++n;
  }
  return out;
}

// Overlay entries, in the scan's form, for the vehicles the shipped manifest
// does not name; an empty overlay is not written.
void write_manifest_overlay(const DemoInstallation& inst, const fs::path& shipped) {
  // A missing or unreadable shipped manifest counts as empty, so every vehicle then gets an
  // overlay entry.
  const JsonObject known = json_text::read_json_object_or_empty(shipped);
  std::vector<std::string> ids = inst.vehicle_ids;
  // Sorting fixes the order in which overlay entries are added for the same vehicles.
  std::sort(ids.begin(), ids.end());
  JsonObject overlay;
  for (const std::string& id : ids) {
    if (!known.contains(id)) overlay[id] = vehicle::manifest_overlay_entry(id);
  }
  if (overlay.empty()) return;
  // Pointing both app data and home at the installation's LocalAppData makes AppPaths resolve the
  // writable assets folder inside the demo tree, not the user's.
  Environment env;
  env.local_appdata = inst.local_appdata;
  env.home = inst.local_appdata;
  env.resource_root = inst.root;  // not read here, but the tree wants a root
  const AppPaths paths(env);
  atomic_write(paths.get_writable_assets_dir() / "manifest.json",
               json_text::file(Json(std::move(overlay)), 1, false));
}

void write_pak(const fs::path& pak, std::vector<PlannedEntry>& plan, const DemoProgress& progress) {
  // Sorting by name gives the same archive order for the same options and puts equal names side by
  // side for the check below.
  std::sort(plan.begin(), plan.end(),
            [](const PlannedEntry& a, const PlannedEntry& b) { return a.name < b.name; });
  for (std::size_t i = 1; i < plan.size(); ++i) {
    if (plan[i].name == plan[i - 1].name) {
      throw std::logic_error("demo installation: two entries named " + plan[i].name);
    }
  }
  std::uint64_t planned = 0;
  for (const PlannedEntry& e : plan) planned += e.size;

  fs::create_directories(pak.parent_path());
  fs::path part = pak;
  part += ".part";
  {
    // The writer lives in this block, so it is finished and destroyed before the rename.
    pak::ZipWriter writer = pak::ZipWriter::to_file(part);
    std::uint64_t written = 0;
    std::uint64_t reported = 0;
    if (progress) progress(0, planned);
    for (const PlannedEntry& e : plan) {
      if (e.content) {
        writer.add(e.name, *e.content);
      } else {
        writer.add(e.name, padding_content(e));
      }
      written += e.size;
      // Reports about once every 64 MiB, and once more when the last byte is written.
      if (progress && (written - reported >= (64u << 20) || written == planned)) {
        progress(written, planned);
        reported = written;
      }
    }
    writer.finish();
  }
  fs::rename(part, pak);
}

// Bump when the generator's output changes, so that ensure_demo() makes the
// editor's demo installation again instead of keeping an old one.
constexpr int kGeneratorVersion = 1;
constexpr std::string_view kMarkerName = "demo-installation.json";

// The shipped manifest path is not recorded, so changing only that path reuses the existing
// installation.
Json marker_for(const DemoOptions& o) {
  JsonObject m;
  m["generator"] = kGeneratorVersion;
  m["vehicles"] = o.vehicles;
  m["pad_mib"] = o.pad_mib;
  m["seed"] = o.seed;
  return m;
}

// Only these two trees are removed; other files under the root, such as the marker, stay.
void remove_installation(const DemoInstallation& inst) {
  fs::remove_all(inst.root / "Game");
  fs::remove_all(inst.local_appdata);
}

}  // namespace

DemoInstallation demo_layout(const fs::path& root) {
  DemoInstallation d;
  d.root = root;
  d.pak = root / "Game" / "root" / "paks" / "client" / "default" / "default_other.pak";
  d.local_appdata = root / "LocalAppData";
  d.save_dir = d.local_appdata / discovery::save_storage_below_local_appdata() /
               std::string(DEMO_STEAM_ID) / "Main" / "save";
  return d;
}

fs::path source_resource_root() {
#ifdef HAULVANE_SOURCE_RESOURCES
  return fs::path(HAULVANE_SOURCE_RESOURCES);
#else
  return {};
#endif
}

fs::path default_shipped_manifest() {
  const fs::path root = source_resource_root();
  if (root.empty()) return {};
  return root / "assets" / "vehicles" / "manifest.json";
}

DemoInstallation install_demo(const fs::path& root, const DemoOptions& options,
                              const DemoProgress& progress) {
  if (options.vehicles < 1 || options.vehicles > MAX_VEHICLES) {
    throw std::invalid_argument("the number of vehicles must be from 1 to " +
                                std::to_string(MAX_VEHICLES));
  }
  if (options.pad_mib > MAX_PAD_MIB) {
    throw std::invalid_argument("the padding must be at most " + std::to_string(MAX_PAD_MIB) +
                                " MiB (the game pak is a plain ZIP, below 4 GiB)");
  }
  DemoInstallation inst = demo_layout(fs::absolute(root));
  // Clearing first keeps the files of a larger earlier run from lingering.
  remove_installation(inst);

  const DemoRandom rng(options.seed);
  inst.vehicle_ids = demo_vehicle_ids(options.vehicles);
  const DemoEntries vehicles = demo_vehicle_entries(inst.vehicle_ids, rng.fork("vehicles"));
  const DemoEntries economy = demo_economy_entries(inst.vehicle_ids, rng.fork("economy"));
  const DemoEntries world = demo_world_entries(rng.fork("world"));

  // Each part draws from its own named fork, so changing one part's draws leaves the others alone.
  std::vector<PlannedEntry> plan = plan_padding(options.pad_mib, rng.fork("padding"));
  for (const DemoEntries* part : {&vehicles, &economy, &world}) {
    for (const DemoEntry& e : *part) {
      PlannedEntry p;
      p.name = e.name;
      // Points into vehicles, economy and world, which stay alive until write_pak returns.
      p.content = &e.content;
      p.size = e.content.size();
      plan.push_back(std::move(p));
    }
  }
  write_pak(inst.pak, plan, progress);

  write_demo_saves(inst.local_appdata, inst.vehicle_ids, rng.fork("saves"));
  write_manifest_overlay(inst, options.shipped_manifest);
  return inst;
}

std::optional<fs::path> demo_base_dir() {
  // An empty variable counts as unset, so the lookup falls through to HOME.
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache && *cache) return fs::path(cache) / "haulvane-demo";
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".cache" / "haulvane-demo";
  return std::nullopt;
}

DemoInstallation ensure_demo(const fs::path& base, bool reset, const DemoOptions& options,
                             const DemoProgress& progress) {
  const fs::path marker = base / kMarkerName;
  // The marker is compared byte for byte, so its exact formatting matters.
  const std::string expected = json_text::file(marker_for(options), 2, true);
  if (!reset) {
    std::error_code ec;
    DemoInstallation inst = demo_layout(fs::absolute(base));
    // Filesystem errors go into ec and count as false, which leads to a reinstall.
    if (read_file_bytes(marker) == expected && fs::is_regular_file(inst.pak, ec) &&
        fs::is_directory(inst.save_dir, ec)) {
      // The vehicle ids are computed again from the count instead of being read from disk.
      inst.vehicle_ids = demo_vehicle_ids(options.vehicles);
      return inst;
    }
  }
  fs::create_directories(base);
  // Removed before installing, so an interrupted install is not taken as complete on the next run.
  fs::remove(marker);
  DemoInstallation inst = install_demo(base, options, progress);
  // Written last, only after install_demo returns without throwing.
  atomic_write(marker, expected);
  return inst;
}

}  // namespace haulvane::demo
