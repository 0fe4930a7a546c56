// The vehicle defaults store over its files in a temp tree: which defaults
// file is active and when it is parsed again, broken files, the maps a caller
// holds across a reload, the process-long factory map and bundled ids, the
// manifest merge, and the display name with a body label.

#include "vehicle/defaults_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "core/files.h"
#include "core/json_text.h"
#include "support/game_env.h"
#include "support/test_env.h"

namespace haulvane::vehicle {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

class DefaultsStoreTest : public ::testing::Test {
 protected:
  DefaultsStoreTest()
      : env_(testing::make_resources_environment(tmp_.path())), paths_(env_), store_(paths_) {}

  fs::path assets(std::string_view file) const {
    return paths_.get_assets_dir() / "vehicles" / file;
  }
  fs::path writable(std::string_view file) const { return paths_.get_writable_assets_dir() / file; }

  static void put(const fs::path& p, std::string_view text) { atomic_write(p, text); }
  // Sets a file's time apart from anything written in the same tick.
  static void set_time(const fs::path& p, int seconds_ago) {
    fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::seconds(seconds_ago));
  }

  static std::string ids(const DefaultsMap& map) {
    std::string out;
    for (const auto& kv : *map) out += std::string(kv.key()) + ";";
    return out;
  }

  TempDir tmp_;
  Environment env_;
  AppPaths paths_;
  DefaultsStore store_;
};

TEST_F(DefaultsStoreTest, ActiveFileIsTheWritableCopyWhileItExists) {
  put(assets("vehicle_defaults.json"), R"({"shipped": {}})");
  EXPECT_EQ(store_._defaults_json_path(), assets("vehicle_defaults.json"));
  EXPECT_EQ(ids(store_._load_vehicle_defaults()), "shipped;");

  put(writable("vehicle_defaults.json"), R"({"scanned": {}, "other": {}})");
  set_time(writable("vehicle_defaults.json"), 50);
  EXPECT_EQ(store_._defaults_json_path(), writable("vehicle_defaults.json"));
  EXPECT_EQ(ids(store_._load_vehicle_defaults()), "scanned;other;");

  // Deleted while running: the next load is the assets copy again.
  fs::remove(writable("vehicle_defaults.json"));
  EXPECT_EQ(ids(store_._load_vehicle_defaults()), "shipped;");
}

TEST_F(DefaultsStoreTest, ReloadsOnlyWhenTheModificationTimeChanges) {
  const fs::path file = writable("vehicle_defaults.json");
  put(file, R"({"a": {}})");
  set_time(file, 100);
  const DefaultsMap first = store_._load_vehicle_defaults();
  const auto time = fs::last_write_time(file);

  // New content under the old time is not seen: the file is not parsed again.
  put(file, R"({"b": {}})");
  fs::last_write_time(file, time);
  EXPECT_EQ(store_._load_vehicle_defaults(), first);

  // A different time is enough, without any reset.
  set_time(file, 10);
  const DefaultsMap second = store_._load_vehicle_defaults();
  EXPECT_EQ(ids(second), "b;");
  // The map a caller got earlier is never changed by a reload.
  EXPECT_EQ(ids(first), "a;");

  // Going back to an older time is a change too.
  put(file, R"({"c": {}})");
  fs::last_write_time(file, time);
  EXPECT_EQ(ids(store_._load_vehicle_defaults()), "c;");

  // Only a reset makes the store read a file whose time stayed the same.
  put(file, R"({"d": {}})");
  fs::last_write_time(file, time);
  EXPECT_EQ(ids(store_._load_vehicle_defaults()), "c;");
  store_._reset_vehicle_defaults_cache();
  EXPECT_EQ(ids(store_._load_vehicle_defaults()), "d;");
}

TEST_F(DefaultsStoreTest, NoDefaultsFileGivesAnEmptyMap) {
  EXPECT_TRUE(store_._load_vehicle_defaults()->empty());
  EXPECT_TRUE(store_.entry_of("anything").empty());
}

TEST_F(DefaultsStoreTest, BrokenWritableCopyFailsEveryLoadAndKeepsTheCache) {
  put(assets("vehicle_defaults.json"), R"({"shipped": {}})");
  const fs::path file = writable("vehicle_defaults.json");
  put(file, R"({"good": {"torque": 1}})");
  set_time(file, 100);
  ASSERT_EQ(ids(store_._load_vehicle_defaults()), "good;");

  for (std::string_view broken : {"", "{\"a\": ", "[1, 2]", "\xff\xfe{}"}) {
    SCOPED_TRACE(std::string(broken));
    put(file, broken);
    set_time(file, 20);
    EXPECT_THROW(store_._load_vehicle_defaults(), std::exception);
    EXPECT_THROW(store_._load_vehicle_defaults(), std::exception);  // tried again, not cached
  }
  put(file, R"({"fixed": {}})");
  set_time(file, 5);
  EXPECT_EQ(ids(store_._load_vehicle_defaults()), "fixed;");
}

TEST_F(DefaultsStoreTest, EntryOfGivesOneVehicleOrNothing) {
  put(assets("vehicle_defaults.json"), R"({"a": {"engineSoundPrefix": "v8"}, "b": 3})");
  EXPECT_EQ(json_text::compact(store_.entry_of("a")), R"({"engineSoundPrefix":"v8"})");
  EXPECT_TRUE(store_.entry_of("b").empty());  // not an object
  EXPECT_TRUE(store_.entry_of("c").empty());
}

TEST_F(DefaultsStoreTest, FactoryDefaultsAreReadOnceForTheProcess) {
  // Missing at the first call: empty for good, even once the file appears.
  EXPECT_TRUE(store_._load_factory_defaults()->empty());
  put(assets("vehicle_factory_defaults.json"), R"({"a": {}})");
  EXPECT_TRUE(store_._load_factory_defaults()->empty());

  DefaultsStore other(paths_);
  const DefaultsMap kept = other._load_factory_defaults();
  EXPECT_EQ(ids(kept), "a;");
  put(assets("vehicle_factory_defaults.json"), R"({"b": {}})");
  other._reset_vehicle_defaults_cache();
  EXPECT_EQ(other._load_factory_defaults(), kept);
}

TEST_F(DefaultsStoreTest, BrokenFactoryFileFailsEveryCall) {
  put(assets("vehicle_factory_defaults.json"), "{broken");
  EXPECT_THROW(store_._load_factory_defaults(), std::exception);
  put(assets("vehicle_factory_defaults.json"), R"({"a": {}})");
  EXPECT_EQ(ids(store_._load_factory_defaults()), "a;");
}

TEST_F(DefaultsStoreTest, BundledIdsComeFromTheAssetsCopyOnly) {
  put(assets("vehicle_defaults.json"), R"({"shipped_a": {}, "shipped_b": {}})");
  put(writable("vehicle_defaults.json"), R"({"scanned": {}})");
  const VehicleIdSet bundled = store_._get_bundled_vehicle_ids();
  EXPECT_EQ(*bundled, (std::set<std::string, std::less<>>{"shipped_a", "shipped_b"}));
  // Kept for the process: a later change of the file is not read.
  put(assets("vehicle_defaults.json"), R"({"other": {}})");
  EXPECT_EQ(store_._get_bundled_vehicle_ids(), bundled);

  // An assets copy that does not parse gives no ids at all, for good.
  DefaultsStore broken(paths_);
  put(assets("vehicle_defaults.json"), "{nope");
  EXPECT_TRUE(broken._get_bundled_vehicle_ids()->empty());
  put(assets("vehicle_defaults.json"), R"({"x": {}})");
  EXPECT_TRUE(broken._get_bundled_vehicle_ids()->empty());
}

TEST_F(DefaultsStoreTest, OverlayEntriesReplaceWholeManifestEntries) {
  put(assets("manifest.json"), R"({
    "a": {"display_name": "Alpha", "body_label": "Cargo - Long", "category": "Cargo"},
    "b": {"display_name": "Bravo", "icon": "b.png"}
  })");
  put(writable("manifest.json"), R"({
    "a": {"display_name": "Alpha II"},
    "n": {"display_name": "New One", "icon": "", "icon_path": "", "extra": [1]}
  })");
  EXPECT_EQ(json_text::compact(store_._load_manifest()),
            R"({"a":{"display_name":"Alpha II"},"b":{"display_name":"Bravo","icon":"b.png"},)"
            R"("n":{"display_name":"New One","icon":"","icon_path":"","extra":[1]}})");
  EXPECT_EQ(store_.assets_manifest().size(), 2u);
}

TEST_F(DefaultsStoreTest, BrokenOrMissingManifestFilesCountAsEmpty) {
  EXPECT_TRUE(store_._load_manifest().empty());
  put(writable("manifest.json"), R"({"n": {"display_name": "N"}})");
  EXPECT_EQ(json_text::compact(store_._load_manifest()), R"({"n":{"display_name":"N"}})");
  put(assets("manifest.json"), R"({"a": {"display_name": "A"}})");
  put(writable("manifest.json"), "[broken");
  EXPECT_EQ(json_text::compact(store_._load_manifest()), R"({"a":{"display_name":"A"}})");
  put(assets("manifest.json"), "\"a text\"");
  EXPECT_TRUE(store_._load_manifest().empty());
}

struct LabelCase {
  std::string_view label;
  std::string_view expected;
};

class DisplayNameWithLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(DisplayNameWithLabel, CleansTheLabel) {
  EXPECT_EQ(display_name_with_label("Truck", GetParam().label), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Labels, DisplayNameWithLabel,
    ::testing::Values(
        LabelCase{"", "Truck"}, LabelCase{"   ", "Truck"},
        LabelCase{"Restored", "Truck \u00b7 Restored"},
        LabelCase{"  Restored \t", "Truck \u00b7 Restored"},
        LabelCase{"Cargo - Long Bed", "Truck \u00b7 Long Bed"},
        LabelCase{"cargo-Long", "Truck \u00b7 Long"},
        LabelCase{"ROAD WORKS  -  Paver", "Truck \u00b7 Paver"},
        LabelCase{"Special Equipment - Bridge", "Truck \u00b7 Bridge"},
        LabelCase{"Scouts - Trail", "Truck \u00b7 Trail"},
        LabelCase{"Scout - Trail", "Truck \u00b7 Trail"}, LabelCase{"Cranes -", "Truck"},
        // Only a category word followed by a hyphen goes.
        LabelCase{"Cargo Long", "Truck \u00b7 Cargo Long"},
        LabelCase{"Special - X", "Truck \u00b7 Special - X"},
        LabelCase{"Long - Cargo", "Truck \u00b7 Long - Cargo"},
        LabelCase{"Logging -- A", "Truck \u00b7 - A"}, LabelCase{"Scouts", "Truck \u00b7 Scouts"},
        // White space of any script counts.
        LabelCase{"Logging\u3000-\u2003Forest\u00a0", "Truck \u00b7 Forest"},
        // The word must open the label.
        LabelCase{"\u00a0Cargo - Long", "Truck \u00b7 Cargo - Long"},
        LabelCase{"\u041a\u0440\u043e\u0442", "Truck \u00b7 \u041a\u0440\u043e\u0442"}));

}  // namespace
}  // namespace haulvane::vehicle
