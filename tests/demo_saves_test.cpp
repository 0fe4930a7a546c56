// The demo save storage: where it lies and that the save search finds it,
// both slots read alike by the program and by Python, the save view of a rich
// early and late career, per-map files that the world resets accept, and the
// same bytes from the same inputs, also over an earlier storage.

#include "demo/demo_saves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/environment.h"
#include "core/files.h"
#include "core/json_text.h"
#include "discovery/save_storage.h"
#include "editor.h"
#include "game/game_data.h"
#include "save/save_slots.h"
#include "save/save_view.h"
#include "save/ssf1_codec.h"
#include "support/save_fixture.h"
#include "support/test_env.h"

namespace haulvane::demo {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Catalogue trucks first, then ids only the demo pak has, as the installer passes them.
const std::vector<std::string> kVehicles = {
    "mule_t1_cargo_res",          "tayga_6455b_dumptruck_res",
    "azov_4317dl_cargo_res",      "epec_tc305_heavy_crane_new",
    "kronenwerk_l34_dozer_res",   "voron_3327_cargo_res",
    "mtk_md76_harvester_res",     "arling_750r_roller_new",
    "demo_kestrel_4x4_scout_new", "demo_ridgeback_t8_dumptruck_res"};

constexpr std::string_view kMapSuffixes[] = {
    "_fog_of_war",     "_terraforming", "_terraforming_tile_grid",
    "_terrain_deform", "_extrusion",    "_extrusion_tile_grid"};

// Owns the temporary folder of one demo. local is the LocalAppData folder created inside it, and
// save_dir is the path that write_demo_saves returned.
struct Demo {
  TempDir dir;
  fs::path local;
  fs::path save_dir;
};

// Writes a demo into a fresh temporary folder. The saves depend only on ids and seed, so two calls
// with the defaults must give the same files, which the last test checks.
std::unique_ptr<Demo> make_demo(const std::vector<std::string>& ids = kVehicles,
                                std::uint64_t seed = 7) {
  auto d = std::make_unique<Demo>();
  d->local = d->dir.path() / "LocalAppData";
  // The generator gets the seed through DemoRandom, so rewriting with the same ids and seed 7 must
  // reproduce the same bytes.
  d->save_dir = write_demo_saves(d->local, ids, DemoRandom(seed));
  return d;
}

// Every file below `root` by its relative path, with its bytes.
std::map<std::string, std::string> tree(const fs::path& root) {
  // The map is sorted by relative path, so two trees compare equal whatever order the directory
  // iterator visits files in.
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file())
      out[fs::relative(e.path(), root).generic_string()] = *read_file_bytes(e.path());
  return out;
}

std::vector<std::string> slots_of(const fs::path& save_dir) {
  std::vector<std::string> out;
  for (const Json& s : save::SaveSlots::list_slots(save_dir)) out.emplace_back(s.get_string());
  return out;
}

Json decode(const fs::path& file) {
  return save::decode_completesave(*read_file_bytes(file));
}

// The existence callback looks in the slot's own folder, so the view reflects the per-map files
// actually written there.
JsonObject view_of(const fs::path& slot_dir) {
  return save::build_save_view(decode(slot_dir / "CompleteSave"), [&](std::string_view name) {
    return fs::exists(slot_dir / std::string(name));
  });
}

// The SslValue object of a decoded save, which holds unlockedLevels, hardmodeOptions, storedTrucks
// and lockedTrucks.
const JsonObject& ssl(const Json& doc) {
  return doc.at("SslValue").get_object();
}

bool is_map_file(const std::string& name) {
  return name != "CompleteSave" && name != "CompleteSaveBackup";
}

// One demo shared by the tests that only read it.
class DemoSaves : public ::testing::Test {
 protected:
  // The demo is built once per suite and kept behind a raw static pointer so that every test reads
  // the same files. Tests of this fixture must therefore not change them.
  static void SetUpTestSuite() { demo_ = make_demo().release(); }
  static void TearDownTestSuite() {
    delete demo_;
    demo_ = nullptr;
  }
  static Demo* demo_;
};
Demo* DemoSaves::demo_ = nullptr;

TEST_F(DemoSaves, LiesWhereTheSaveSearchLooksAndNowhereElse) {
  // The save search is given only base. It must find the steam id folder by itself and resolve to
  // the very folder the demo wrote.
  const fs::path base = demo_->local / discovery::save_storage_below_local_appdata();
  EXPECT_EQ(demo_->save_dir, base / std::string(DEMO_STEAM_ID) / "Main" / "save");
  const discovery::SaveStorage found = discovery::inspect_save_base(base, RealPathProbe());
  EXPECT_EQ(found.steam_id, std::string(DEMO_STEAM_ID));
  EXPECT_EQ(found.resolved, demo_->save_dir);

  // Two slots under the game's folder names, and nothing else in the save folder.
  const std::vector<std::string> slots = slots_of(demo_->save_dir);
  ASSERT_EQ(slots.size(), 2u);
  // An equal listing means the save folder holds exactly the slot folders and no other entry.
  EXPECT_EQ(testing::sorted_names_in(demo_->save_dir), slots);
  for (const std::string& slot : slots) {
    const fs::path dir = demo_->save_dir / slot;
    EXPECT_TRUE(fs::is_regular_file(dir / "CompleteSave")) << slot;
    EXPECT_TRUE(fs::is_regular_file(dir / "CompleteSaveBackup")) << slot;
    const std::vector<std::string> names = testing::sorted_names_in(dir);
    // Besides CompleteSave and CompleteSaveBackup, each slot needs at least two per-map files.
    EXPECT_GT(std::count_if(names.begin(), names.end(), is_map_file), 1) << slot;
  }
  // Nothing beside the storage, no work folder left behind.
  EXPECT_EQ(testing::sorted_names_in(demo_->dir.path()), std::vector<std::string>{"LocalAppData"});
  EXPECT_EQ(testing::sorted_names_in(demo_->local), std::vector<std::string>{"Mirewood"});
  // The parent of base holds only "user", which also proves that no hidden work folder remains
  // beside it.
  EXPECT_EQ(testing::sorted_names_in(base.parent_path()), std::vector<std::string>{"user"});
  EXPECT_EQ(testing::sorted_names_in(base), std::vector<std::string>{std::string(DEMO_STEAM_ID)});
}

// Python reads both saves and one file of each kind per slot (each run costs a
// process); the program's decoder reads every file.
TEST_F(DemoSaves, EverySaveFileReadsAlikeInTheProgramAndInPython) {
  for (const std::string& slot : slots_of(demo_->save_dir)) {
    const fs::path dir = demo_->save_dir / slot;
    const std::string save = *read_file_bytes(dir / "CompleteSave");
    // The backup is byte-for-byte the same as the save.
    EXPECT_EQ(*read_file_bytes(dir / "CompleteSaveBackup"), save) << slot;
    // Python's reading of the file must equal the program's decoding once it is converted by
    // python_form.
    EXPECT_EQ(testing::python_read_save(dir / "CompleteSave"),
              testing::python_form(save::decode_completesave(save)))
        << slot;
    // Only the first file of each kind goes to Python; insert().second is true just once per kind.
    std::set<std::string_view> kinds_checked;
    for (const std::string& name : testing::sorted_names_in(dir)) {
      if (!is_map_file(name)) continue;
      SCOPED_TRACE(slot + "/" + name);
      const std::string bytes = *read_file_bytes(dir / name);
      // Each per-map file must start with the four bytes "SSF1" before its payload is decoded.
      EXPECT_EQ(bytes.substr(0, 4), "SSF1");
      const std::string payload = save::decode_ssf1_raw(bytes);
      const auto kind = std::find_if(std::begin(kMapSuffixes), std::end(kMapSuffixes),
                                     [&](std::string_view s) { return name.ends_with(s); });
      ASSERT_NE(kind, std::end(kMapSuffixes)) << "not a per-map file of the game";
      if (kinds_checked.insert(*kind).second) {
        EXPECT_EQ(testing::python_read_ssf1(dir / name), payload);
      }
      // A reset keeps the first 16 bytes and zeroes the rest: there must be a rest to zero.
      ASSERT_GT(payload.size(), 16u);
      EXPECT_TRUE(std::any_of(payload.begin() + 16, payload.end(), [](char c) { return c != 0; }));
    }
  }
}

// For each ending, the late slot must have files on at least two maps but not on every map, and
// only on maps listed in unlockedLevels.
TEST_F(DemoSaves, MapFilesCoverSeveralMapsButNotAll) {
  const fs::path late = demo_->save_dir / "SLOT_1";
  const Json doc = decode(late / "CompleteSave");
  std::set<std::string> unlocked;
  for (const Json& id : ssl(doc).at("unlockedLevels").get_array())
    unlocked.emplace(id.get_string());
  for (std::string_view suffix : kMapSuffixes) {
    int maps = 0;
    for (std::string_view map : game::ALL_LEVELS) {
      const std::string map_id(map);
      // A per-map file is named by the level id followed by the ending, with no separator added.
      if (!fs::exists(late / (map_id + std::string(suffix)))) continue;
      ++maps;
      EXPECT_TRUE(unlocked.contains(map_id)) << map << suffix << " on a locked map";
    }
    EXPECT_GE(maps, 2) << suffix;
    EXPECT_LT(maps, static_cast<int>(game::ALL_LEVELS.size())) << suffix;
  }
  // A tile grid only ever stands beside the grid it indexes.
  for (const std::string& name : testing::sorted_names_in(late)) {
    if (!name.ends_with("_tile_grid")) continue;
    // Cutting "_tile_grid" off, for example from a "_terraforming_tile_grid" file, gives the
    // "_terraforming" file that must stand beside it.
    EXPECT_TRUE(fs::exists(late / name.substr(0, name.size() - std::string("_tile_grid").size())))
        << name;
  }
}

// The view members the editor shows, for both careers and for a pak with no,
// only catalogue, or also made-up vehicles.
class DemoSaveViews : public ::testing::TestWithParam<std::vector<std::string>> {};

// Every check runs on both slots for each pak. views keeps each slot's view for the comparison
// after the loop.
TEST_P(DemoSaveViews, ViewIsRichAndCoherent) {
  const std::vector<std::string>& ids = GetParam();
  const auto demo = make_demo(ids);
  const std::set<std::string> pak(ids.begin(), ids.end());
  const std::set<std::string> catalogue(game::ALL_TRUCKS.begin(), game::ALL_TRUCKS.end());

  std::map<std::string, JsonObject> views;
  for (const std::string& slot : slots_of(demo->save_dir)) {
    SCOPED_TRACE(slot);
    const JsonObject view = view_of(demo->save_dir / slot);
    const JsonObject& general = view.at("general").get_object();
    EXPECT_FALSE(general.at("companyName").get_string().empty());
    EXPECT_GT(general.at("money").as_int64(), 0);
    EXPECT_GT(general.at("xp").as_int64(), 0);

    int owned = 0, from_pak = 0, from_catalogue_only = 0;
    std::set<std::string> deployed_on;
    for (const Json& t : view.at("trucks").get_array()) {
      const std::string id(t.at("id").get_string());
      const std::int64_t count = t.at("count").as_int64();
      // This is checked before the zero-count skip, so a truck that is not owned must also have
      // zero deployments.
      EXPECT_LE(t.at("deployed").as_int64(), count) << id << " deployed more often than owned";
      if (count == 0) continue;
      ++owned;
      from_pak += pak.contains(id);
      // The bools add as 0 or 1. A catalogue-only truck is one not in the pak; for the
      // CatalogueOnly pak that means a truck outside its 24 ids.
      from_catalogue_only += catalogue.contains(id) && !pak.contains(id);
      for (const Json& where : t.at("deployedMaps").get_array()) {
        std::string label(where.get_string());
        // Everything from the first " (" on is dropped, so labels for one map count once. Without
        // " (", find returns npos and substr keeps the whole label.
        deployed_on.insert(label.substr(0, label.find(" (")));
      }
    }
    EXPECT_GE(owned, 4);
    // With the NoVehicles pak no owned truck can come from the pak, so from_pak is only required
    // when ids are given.
    if (!pak.empty()) {
      EXPECT_GE(from_pak, 1);
    }
    EXPECT_GE(from_catalogue_only, 1);
    EXPECT_GE(deployed_on.size(), 2u) << "trucks deployed on several maps";

    int unlocked = 0, with_fog = 0, with_buildings = 0;
    for (const Json& m : view.at("maps").get_array()) {
      const JsonObject& map = m.get_object();
      const bool is_unlocked = map.at("unlocked").as_bool();
      unlocked += is_unlocked;
      // Completed maps and maps with a fog file must both be unlocked.
      if (map.at("completed").as_bool()) {
        EXPECT_TRUE(is_unlocked) << map.at("id");
      }
      if (map.at("fogFileExists").as_bool()) {
        EXPECT_TRUE(is_unlocked) << map.at("id");
        ++with_fog;
      }
      const std::int64_t total = map.at("buildingTotal").as_int64();
      // The building counts must be ordered as done ≤ discovered ≤ total.
      EXPECT_LE(map.at("buildingDone").as_int64(), map.at("buildingDiscovered").as_int64());
      EXPECT_LE(map.at("buildingDiscovered").as_int64(), total);
      with_buildings += total > 0;
    }
    EXPECT_GE(unlocked, 2);
    EXPECT_GE(with_fog, 2);
    EXPECT_LT(with_fog, static_cast<int>(game::ALL_LEVELS.size()));
    EXPECT_GE(with_buildings, 2);

    int stocked = 0, with_coins = 0;
    // resources maps each level to resource names and counts. A level counts as stocked when its
    // counts add up to more than zero.
    for (const auto& [map, res] : view.at("resources").get_object()) {
      std::int64_t sum = 0;
      for (const auto& [name, n] : res.get_object()) sum += n.as_int64();
      stocked += sum > 0;
    }
    // A level counts toward with_coins when its recovery value is above zero.
    for (const auto& [map, n] : view.at("recovery").get_object()) with_coins += n.as_int64() > 0;
    EXPECT_GE(stocked, 2);
    EXPECT_GE(with_coins, 2);

    int changed_options = 0;
    for (const game::DifficultyDef& def : game::DIFFICULTY_DEFS)
      changed_options += view.at("difficulty").at(def.key).as_int64() != def.default_index;
    EXPECT_GE(changed_options, 1);

    const JsonObject& stats = view.at("stats").get_object();
    const JsonObject& profile = stats.at("profileStatistics").get_object();
    for (const char* key :
         {"vehiclesReachedRouteEnd", "vehiclesRecovered", "resourcesRecycled", "resourcesPurchased",
          "bridgesBuilt", "totalMoneyEarned", "totalSunkenTruck"})
      EXPECT_TRUE(profile.contains(key) && profile.at(key).is_number()) << key;
    const JsonObject& session = stats.at("session").get_object();
    // The session fields are formatted text, so they are compared against the text a zero value
    // would give.
    EXPECT_NE(session.at("playTime").get_string(), "0h 00m");
    EXPECT_NE(session.at("distance").get_string(), "0.00 km");
    EXPECT_NE(session.at("asphalt").get_string(), "0 m");
    EXPECT_FALSE(session.at("saveTime").get_string().empty());
    EXPECT_TRUE(session.at("lastMap").get_string().starts_with("Map ")) << session.at("lastMap");
    views[slot] = view;
  }

  // One long career and one just started.
  ASSERT_EQ(views.size(), 2u);
  auto unlocked_maps = [](const JsonObject& v) {
    return std::count_if(v.at("maps").get_array().begin(), v.at("maps").get_array().end(),
                         [](const Json& m) { return m.at("unlocked").as_bool(); });
  };
  auto completed_maps = [](const JsonObject& v) {
    return std::count_if(v.at("maps").get_array().begin(), v.at("maps").get_array().end(),
                         [](const Json& m) { return m.at("completed").as_bool(); });
  };
  // SLOT_1 must hold the long career and SLOT_2 the one just started. Only SLOT_1 may have
  // completed maps.
  const JsonObject& late = views.at("SLOT_1");
  const JsonObject& early = views.at("SLOT_2");
  EXPECT_GT(late.at("general").at("xp").as_int64(), early.at("general").at("xp").as_int64());
  EXPECT_GT(unlocked_maps(late), unlocked_maps(early));
  EXPECT_GT(completed_maps(late), 0);
  EXPECT_EQ(completed_maps(early), 0);
}

// The instantiation passes only the ids as parameters and takes each test name by info.index. The
// order of Values must therefore match the order of kPaks.
struct NamedPak {
  const char* name;
  std::vector<std::string> ids;
};
const NamedPak kPaks[] = {
    {"NoVehicles", {}},
    {"CatalogueAndMadeUp", kVehicles},
    {"CatalogueOnly",
     std::vector<std::string>(game::ALL_TRUCKS.begin(), game::ALL_TRUCKS.begin() + 24)}};

INSTANTIATE_TEST_SUITE_P(Paks, DemoSaveViews,
                         ::testing::Values(kPaks[0].ids, kPaks[1].ids, kPaks[2].ids),
                         [](const auto& info) { return std::string(kPaks[info.index].name); });

TEST_F(DemoSaves, LateCareerHoldsWhatOnlyLongPlayBrings) {
  const fs::path late = demo_->save_dir / "SLOT_1";
  const Json doc = decode(late / "CompleteSave");
  const JsonObject view = view_of(late);

  bool twice_on_one_map = false, extra_owned = false, made_up_owned = false;
  for (const Json& t : view.at("trucks").get_array()) {
    for (const Json& where : t.at("deployedMaps").get_array())
      twice_on_one_map |= where.get_string().ends_with(")");
    if (t.at("count").as_int64() == 0) continue;
    extra_owned |= t.at("isExtra").as_bool();
    const std::string_view id = t.at("id").get_string();
    // As kVehicles lists them, ids starting with "demo_" are ones only the demo pak has.
    made_up_owned |= id.starts_with("demo_");
  }
  EXPECT_TRUE(twice_on_one_map);
  EXPECT_TRUE(extra_owned);
  EXPECT_TRUE(made_up_owned) << "a vehicle only the demo pak has";

  // An integer option the player never set is stored as null.
  const JsonObject& options = ssl(doc).at("hardmodeOptions").get_object();
  EXPECT_TRUE(std::any_of(options.begin(), options.end(),
                          [](const auto& m) { return m.value().is_null(); }));
  // Locked trucks are ones not owned; a truck stored but never offered stays out of the view.
  const JsonObject& stored = ssl(doc).at("storedTrucks").get_object();
  // No id in lockedTrucks may appear among storedTrucks.
  for (const Json& id : ssl(doc).at("lockedTrucks").get_array())
    EXPECT_FALSE(stored.contains(id.get_string())) << id;
  // At least one stored truck must be one that is_blocked_truck reports.
  EXPECT_TRUE(std::any_of(stored.begin(), stored.end(),
                          [](const auto& m) { return game::is_blocked_truck(m.key()); }));
}

// The program's own save routes on the demo: the search finds it, both slots
// load, a save of the unchanged view logs no change and reads back alike, and the world resets
// reset every per-map file without skipping one.
TEST(DemoSavesInEditor, LoadSaveAndWorldResetsAcceptTheDemo) {
  TempDir root;
  const fs::path save_dir =
      write_demo_saves(root.path() / "LocalAppData", kVehicles, DemoRandom(3));
  // The editor finds the saves through the test environment rooted at root. Its listed save_dir
  // must equal the folder write_demo_saves returned.
  Editor editor(testing::make_test_environment(root.path()));
  save::SaveSlots& saves = editor.save_slots();
  const JsonObject listed = saves.slots();
  EXPECT_EQ(listed.at("save_dir").get_string(), save_dir.string());
  ASSERT_EQ(listed.at("slots").get_array().size(), 2u);

  for (const Json& s : listed.at("slots").get_array()) {
    const std::string slot(s.get_string());
    SCOPED_TRACE(slot);
    const fs::path dir = save_dir / slot;
    const JsonObject view = saves.load(slot);
    // What the editor sends back when nothing was changed: the view, with the
    // statistics it edits.
    JsonObject request = view;
    // Only int64 profile statistics go back in the request, replacing the whole stats object of
    // the view.
    JsonObject stats;
    for (const auto& [key, value] : view.at("stats").at("profileStatistics").get_object())
      if (value.is_int64()) stats[key] = value;
    request["stats"] = std::move(stats);
    const JsonObject saved = saves.save(slot, request);
    // An empty changelog means saving the unchanged view recorded no change.
    EXPECT_EQ(json_text::compact(saved.at("changelog")), "[]");
    const JsonObject again = saves.load(slot);
    // The reloaded view must match the first load in each listed part, compared as compact JSON
    // text.
    for (const char* part : {"general", "difficulty", "resources", "maps", "recovery"})
      EXPECT_EQ(json_text::compact(again.at(part)), json_text::compact(view.at(part))) << part;

    std::map<std::string, std::string> before;
    // Payloads are decoded before the resets so they can be compared with the files afterwards.
    for (const std::string& name : testing::sorted_names_in(dir))
      if (is_map_file(name)) before[name] = save::decode_ssf1_raw(*read_file_bytes(dir / name));

    JsonArray levels;
    for (std::string_view id : game::ALL_LEVELS) levels.emplace_back(id);
    // Fog is cleared on every level first. Then the terrain and extrusion files are reset on every
    // level, and none may be skipped.
    const JsonObject fog =
        editor.world_resets().clear_fog(JsonObject{{"slot", slot}, {"levels", levels}});
    const JsonObject reset = editor.world_resets().reset_map_files(JsonObject{
        {"slot", slot}, {"levels", levels}, {"types", JsonArray{"terrain", "extrusion"}}});
    EXPECT_TRUE(reset.at("skipped").get_array().empty()) << json_text::compact(reset);
    const auto fog_files = std::count_if(before.begin(), before.end(), [](const auto& f) {
      return f.first.ends_with("_fog_of_war");
    });
    EXPECT_EQ(static_cast<std::ptrdiff_t>(fog.at("cleared").get_array().size()), fog_files);
    // Fog files cleared plus files reset must equal the number of per-map files found before.
    EXPECT_EQ(fog.at("cleared").get_array().size() + reset.at("reset").get_array().size(),
              before.size());
    for (const auto& [name, payload] : before) {
      const std::string now = save::decode_ssf1_raw(*read_file_bytes(dir / name));
      // Every payload must keep its size and first 16 bytes and be all zero after them.
      ASSERT_EQ(now.size(), payload.size()) << name;
      EXPECT_EQ(now.substr(0, 16), payload.substr(0, 16)) << name;
      EXPECT_EQ(now.find_first_not_of('\0', 16), std::string::npos) << name;
    }
  }
}

TEST(DemoSavesBytes, SameInputsGiveSameBytesAlsoOverAnEarlierStorage) {
  const auto a = make_demo();
  const auto b = make_demo();
  const std::map<std::string, std::string> want = tree(b->local);
  // An empty tree would make the equality below trivially true.
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(tree(a->local), want);

  // An earlier storage with an extra slot, a changed save and a work folder
  // left by an interrupted run is replaced whole.
  const fs::path user = a->save_dir.parent_path().parent_path();
  fs::create_directories(a->save_dir / "SLOT_3");
  atomic_write(a->save_dir / "SLOT_3" / "CompleteSave", "old");
  atomic_write(a->save_dir / "SLOT_1" / "CompleteSave", "changed");
  const fs::path left_over =
      user.parent_path().parent_path() / ("." + user.filename().string() + ".new");
  fs::create_directories(left_over / "Main" / "save" / "SLOT_4");
  atomic_write(left_over / "Main" / "save" / "SLOT_4" / "CompleteSave", "half");
  // Rewriting with the same ids and seed 7 must return the same path. It must drop SLOT_3, restore
  // SLOT_1 and remove the work folder.
  EXPECT_EQ(write_demo_saves(a->local, kVehicles, DemoRandom(7)), a->save_dir);
  EXPECT_EQ(tree(a->local), want);
  EXPECT_FALSE(fs::exists(left_over));

  // Another seed, other saves.
  const auto c = make_demo(kVehicles, 8);
  EXPECT_NE(
      *read_file_bytes(c->save_dir / "SLOT_1" / "CompleteSave"),
      want.at(fs::relative(a->save_dir / "SLOT_1" / "CompleteSave", a->local).generic_string()));
}

}  // namespace
}  // namespace haulvane::demo
