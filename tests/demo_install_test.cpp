// The demo installation as a whole: layout, the pak read by outside tools,
// the saves decoded by Python, the manifest overlay, determinism, and the
// editor's make-once / reset rule.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "core/files.h"
#include "core/json_text.h"
#include "demo/demo_install.h"
#include "pak/vehicle_layout.h"
#include "pak/zip_reader.h"
#include "support/save_fixture.h"
#include "support/test_env.h"
#include "support/zip_fixture.h"

namespace fs = std::filesystem;
using namespace haulvane;
using haulvane::testing::TempDir;

namespace {

// Every regular file under `root`, by relative path, with its bytes.
std::map<std::string, std::string> tree(const fs::path& root) {
  // Keys are paths relative to `root` in generic form, so trees installed under different temp
  // roots compare equal, and the ordered map lets `==` compare whole trees; `value()` throws
  // rather than hiding a failed read.
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (e.is_regular_file()) {
      out[fs::relative(e.path(), root).generic_string()] = read_file_bytes(e.path()).value();
    }
  }
  return out;
}

// Six vehicles with 2 MiB of padding and seed 7; the 2 MiB is what lets the textures and meshes
// total in the outside-tools test pass its check of more than 1 MiB.
demo::DemoOptions small_options() {
  demo::DemoOptions o;
  o.vehicles = 6;
  o.pad_mib = 2;
  o.seed = 7;
  return o;
}

TEST(DemoInstall, OutsideToolsReadThePakAndTheSaves) {
  TempDir tmp;
  const demo::DemoInstallation inst = demo::install_demo(tmp.path(), small_options());
  EXPECT_EQ(inst.pak, demo::demo_layout(fs::absolute(tmp.path())).pak);
  EXPECT_EQ(inst.save_dir, demo::demo_layout(fs::absolute(tmp.path())).save_dir);
  // No `.part` file may be left beside the pak once the install returns.
  EXPECT_FALSE(fs::exists(inst.pak.string() + ".part"));

  // CRCs and sizes as Python's zipfile and unzip check them.
  EXPECT_EQ(haulvane::testing::outside_zip_check(inst.pak), "");

  // The game's style, entry by entry, and nothing the rewrite would refuse.
  pak::ZipReader reader = pak::ZipReader::open(inst.pak);
  // `std::nullopt` means the reader found nothing in the archive that would stop a rewrite.
  EXPECT_EQ(reader.rewrite_obstacle(), std::nullopt);
  // Sums the uncompressed sizes of the padding entries; with `pad_mib` 2 this must pass `1u <<
  // 20`, that is 1,048,576 bytes.
  std::uint64_t padding = 0;
  for (const pak::CentralEntry& e : reader.entries()) {
    // Every entry must be stored (method 0) with a zeroed DOS time and date and version-made-by
    // 63.
    EXPECT_EQ(e.method, 0) << e.name;
    EXPECT_EQ(e.mod_time, 0) << e.name;
    EXPECT_EQ(e.mod_date, 0) << e.name;
    EXPECT_EQ(e.version_made_by, 63) << e.name;
    if (e.name.starts_with("textures/") || e.name.starts_with("meshes/")) {
      padding += e.uncompressed_size;
    }
  }
  EXPECT_GT(padding, 1u << 20);

  // The vehicles are what the pak service lists.
  std::vector<std::string_view> names;
  // The views point into `reader.entries()`, so `reader` must outlive `names`.
  for (const pak::CentralEntry& e : reader.entries()) names.emplace_back(e.name);
  std::vector<std::string> listed;
  for (const pak::VehicleRecord& v : pak::vehicles_of(names)) listed.push_back(v.id);
  std::vector<std::string> ids = inst.vehicle_ids;
  // Both lists are sorted because install order and listing order need not agree.
  std::sort(ids.begin(), ids.end());
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, ids);

  // Both slots, read by Python's zlib and json.
  int slots = 0;
  // Only subdirectories count as slots, and each must hold both save files; the Python decode must
  // already be in canonical form, as its reparse and reformat must give back the same text.
  for (const auto& slot : fs::directory_iterator(inst.save_dir)) {
    if (!slot.is_directory()) continue;
    ++slots;
    for (const char* file : {"CompleteSave", "CompleteSaveBackup"}) {
      const fs::path p = slot.path() / file;
      ASSERT_TRUE(fs::is_regular_file(p)) << p;
      const std::string python = haulvane::testing::python_read_save(p);
      EXPECT_EQ(python, haulvane::testing::python_form(json_text::parse(python))) << p;
    }
  }
  EXPECT_EQ(slots, 2);
}

TEST(DemoInstall, SameOptionsSameBytesOtherSeedOtherBytes) {
  TempDir a, b, c;
  demo::install_demo(a.path(), small_options());
  demo::install_demo(b.path(), small_options());
  demo::DemoOptions other = small_options();
  other.seed = 8;
  demo::install_demo(c.path(), other);

  // More than five files rules out two near-empty trees passing as equal.
  const auto ta = tree(a.path());
  EXPECT_GT(ta.size(), 5u);
  EXPECT_TRUE(ta == tree(b.path()));

  const auto tc = tree(c.path());
  // Written in the tree's own key form: relative to the root, with forward slashes.
  const std::string pak = "Game/root/paks/client/default/default_other.pak";
  ASSERT_TRUE(ta.count(pak) && tc.count(pak));
  EXPECT_NE(ta.at(pak), tc.at(pak));
}

TEST(DemoInstall, OverlayNamesOnlyVehiclesTheShippedManifestLacks) {
  TempDir tmp;
  demo::DemoOptions o = small_options();
  o.pad_mib = 0;
  // The probe install uses the same options as the real one apart from the manifest, so its ids
  // are taken to be the ids the real install will make.
  const std::vector<std::string> ids = demo::install_demo(tmp.path() / "probe", o).vehicle_ids;
  ASSERT_GE(ids.size(), 3u);

  const fs::path shipped = tmp.path() / "manifest.json";
  // Built by concatenation, which holds only while the ids need no JSON escaping.
  atomic_write(shipped, "{\"" + ids[0] + "\": {\"display_name\": \"Known\"}, \"" + ids[2] +
                            "\": {\"display_name\": \"Also known\"}}");
  o.shipped_manifest = shipped;
  const demo::DemoInstallation inst = demo::install_demo(tmp.path() / "inst", o);

  fs::path overlay;
  // Searches all of `local_appdata`; if more than one `manifest.json` exists, the last one seen is
  // used.
  for (const auto& e : fs::recursive_directory_iterator(inst.local_appdata)) {
    if (e.path().filename() == "manifest.json") overlay = e.path();
  }
  ASSERT_FALSE(overlay.empty());
  EXPECT_EQ(overlay.parent_path().filename(), "vehicles");
  const Json m = json_text::parse(read_file_bytes(overlay).value());
  std::vector<std::string> named;
  // `named` is not sorted before the comparison, so the overlay object must also yield its keys in
  // sorted order.
  for (const auto& kv : m.as_object()) {
    named.emplace_back(kv.key());
    EXPECT_EQ(kv.value().at("icon"), "");
    EXPECT_TRUE(kv.value().at("display_name").is_string());
  }
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i != 0 && i != 2) expected.push_back(ids[i]);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(named, expected);
}

TEST(DemoInstall, EnsureMakesOnceKeepsEditsAndResets) {
  TempDir tmp;
  const fs::path base = tmp.path() / "haulvane-demo";
  int made = 0;
  // Each fresh make is taken to report progress with zero bytes written exactly once, so `made`
  // counts makes.
  auto count = [&](std::uint64_t written, std::uint64_t) { made += written == 0; };
  const demo::DemoOptions no_manifest;  // the default options name no shipped manifest

  demo::DemoInstallation inst = demo::ensure_demo(base, false, no_manifest, count);
  EXPECT_EQ(made, 1);
  ASSERT_TRUE(fs::is_regular_file(inst.pak));
  const std::string original = read_file_bytes(inst.pak).value();

  // The player's edits survive the next start.
  atomic_write(inst.pak, original + "edited");
  inst = demo::ensure_demo(base, false, no_manifest, count);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(read_file_bytes(inst.pak).value(), original + "edited");
  // The default options give 24 vehicles.
  EXPECT_EQ(inst.vehicle_ids.size(), 24u);

  // Reset, and an installation interrupted before it was complete, make it again.
  inst = demo::ensure_demo(base, true, no_manifest, count);
  EXPECT_EQ(made, 2);
  EXPECT_EQ(read_file_bytes(inst.pak).value(), original);
  // Losing either the marker file or the save directory counts as an unfinished installation and
  // causes a new make.
  fs::remove(base / "demo-installation.json");
  inst = demo::ensure_demo(base, false, no_manifest, count);
  EXPECT_EQ(made, 3);
  fs::remove_all(inst.save_dir);
  inst = demo::ensure_demo(base, false, no_manifest, count);
  EXPECT_EQ(made, 4);
  EXPECT_TRUE(fs::is_directory(inst.save_dir));
}

// An installation made with other options is not taken for the one asked for.
TEST(DemoInstall, EnsureRemakesForOtherOptions) {
  TempDir tmp;
  const fs::path base = tmp.path() / "demo";
  int made = 0;
  auto count = [&](std::uint64_t written, std::uint64_t) { made += written == 0; };
  demo::DemoOptions o = small_options();
  o.pad_mib = 0;

  demo::DemoInstallation inst = demo::ensure_demo(base, false, o, count);
  EXPECT_EQ(made, 1);
  inst = demo::ensure_demo(base, false, o, count);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(inst.vehicle_ids.size(), 6u);

  // Each change starts from `o` and alters one option only, so every pass tests that single
  // option.
  struct Change {
    const char* what;
    void (*apply)(demo::DemoOptions&);
  };
  const Change changes[] = {
      {"vehicles", [](demo::DemoOptions& d) { d.vehicles = 7; }},
      {"padding", [](demo::DemoOptions& d) { d.pad_mib = 1; }},
      {"seed", [](demo::DemoOptions& d) { d.seed = 9; }},
  };
  for (const Change& c : changes) {
    demo::DemoOptions other = o;
    c.apply(other);
    const int before = made;
    // A differing option forces exactly one new make; the second call with the same options reuses
    // it.
    inst = demo::ensure_demo(base, false, other, count);
    EXPECT_EQ(made, before + 1) << c.what;
    EXPECT_EQ(inst.vehicle_ids.size(), static_cast<std::size_t>(other.vehicles)) << c.what;
    inst = demo::ensure_demo(base, false, other, count);
    EXPECT_EQ(made, before + 1) << c.what;
  }
}

TEST(DemoInstall, RefusesOptionsOutOfRange) {
  TempDir tmp;
  // Zero, negative and more than 10000 vehicles are all rejected.
  for (int vehicles : {0, -1, 10001}) {
    demo::DemoOptions o;
    o.vehicles = vehicles;
    EXPECT_THROW(demo::install_demo(tmp.path(), o), std::invalid_argument) << vehicles;
  }
  demo::DemoOptions o;
  o.pad_mib = demo::MAX_PAD_MIB + 1;
  EXPECT_THROW(demo::install_demo(tmp.path(), o), std::invalid_argument);
  // Nothing is written under the root before the options are refused.
  EXPECT_FALSE(fs::exists(tmp.path() / "Game"));
}

}  // namespace
