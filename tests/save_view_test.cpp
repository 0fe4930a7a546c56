// The editable view of a save: truck list, per-map values, play statistics,
// difficulty options and the messages for members of an unexpected shape.

#include "save/save_view.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/json_text.h"
#include "game/game_data.h"

namespace haulvane::save {
namespace {

// Thin wrapper so the tests can parse JSON text without spelling out the namespace.
Json parse(std::string_view text) {
  return json_text::parse(text);
}

// Wraps the text as the "SslValue" member of a top-level object, which is the shape
// build_save_view expects.
Json doc(std::string_view ssl_text) {
  return Json{{"SslValue", parse(ssl_text)}};
}

// Answers no for every slot file name, so every file-exists flag in the view reads false.
const SlotFileProbe kNoFiles = [](std::string_view) { return false; };

JsonObject view_of(std::string_view ssl_text, const SlotFileProbe& probe = kNoFiles) {
  return build_save_view(doc(ssl_text), probe);
}

// Returns nullptr when the id is absent, so callers can check with ASSERT_NE before dereferencing.
const JsonObject* find_truck(const JsonObject& view, std::string_view id) {
  for (const Json& t : view.at("trucks").get_array())
    if (t.at("id").get_string() == id) return &t.get_object();
  return nullptr;
}

// Throws instead of returning, so a missing map fails the test with its id named.
const JsonObject& map_entry(const JsonObject& view, std::string_view id) {
  for (const Json& m : view.at("maps").get_array())
    if (m.at("id").get_string() == id) return m.get_object();
  throw std::runtime_error("no map " + std::string(id));
}

std::vector<std::string> truck_ids(const JsonObject& view) {
  std::vector<std::string> out;
  for (const Json& t : view.at("trucks").get_array()) out.emplace_back(t.at("id").get_string());
  return out;
}

// Even an object without SslValue builds a full view: seven members in this fixed order, each
// filled with defaults.
TEST(SaveView, EmptyDocumentGivesDefaultsInFixedOrder) {
  const JsonObject view = build_save_view(parse("{}"), kNoFiles);
  std::vector<std::string> keys;
  for (const auto& m : view) keys.emplace_back(m.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"general", "difficulty", "resources", "trucks", "maps",
                                            "recovery", "stats"}));
  EXPECT_EQ(json_text::compact(view.at("general")),
            R"({"companyName":"","money":0,"xp":0,"skipTutorial":false,)"
            R"("completedSideObjectivesCount":0})");
  // Not every default is zero: bridges, objectiveReward and quarryZones default to 1, and
  // vehicleCost defaults to 2.
  EXPECT_EQ(json_text::compact(view.at("difficulty")),
            R"({"fuel":0,"convoyTerrainDeformationEnable":0,"realisticConvoys":0,"bridges":1,)"
            R"("objectiveReward":1,"quarryZones":1,"recovery":0,"vehicleCost":2})");
  EXPECT_EQ(json_text::compact(view.at("stats")),
            R"({"profileStatistics":{},"session":{"playTime":"0h 00m","distance":"0.00 km",)"
            R"("asphalt":"0 m","sand":"0 m","roads":"0","aiTrucks":"0","objectives":"0",)"
            R"("lastMap":"","saveTime":""}})");
  // Every catalogue truck but the "base_" twin of a listed one.
  EXPECT_EQ(view.at("trucks").get_array().size(), game::ALL_TRUCKS.size() - 1);
  // Every catalogue level gets a map entry, even when the save names none.
  EXPECT_EQ(view.at("maps").get_array().size(), game::ALL_LEVELS.size());
}

TEST(SaveView, GeneralValuesAreConverted) {
  const JsonObject g = view_of(R"({"companyName":"Ölwerk","money":"  1250 ","xp":12.9,)"
                               R"("skipTutorial":[0],"completedSideObjectivesCount":true})")
                           .at("general")
                           .get_object();
  // Text with spaces around it is trimmed to 1250, 12.9 is truncated to 12, the non-empty array
  // [0] reads as true, and true reads as 1.
  EXPECT_EQ(json_text::compact(g),
            R"({"companyName":"Ölwerk","money":1250,"xp":12,"skipTutorial":true,)"
            R"("completedSideObjectivesCount":1})");
}

TEST(SaveView, TruckListOrderFiltersAndCounts) {
  const JsonObject view = view_of(R"({
    "storedTrucks": {"zz_custom_rig": [0, 1], "mule_t1_cargo_res": [3],
                     "n_and_s_700s_tower_crane": [0], "base_only_rig": [0],
                     "base_hollander_m7_trench_digger_res": [0]},
    "trucks": {"rb_map_04_salt_mines": {"trucks": [
                  {"name": "mule_t1_cargo_res"}, {"name": "deployed_only_rig"},
                  {"name": "mule_t1_cargo_res"}, {"name": ""}, {"other": 1},
                  {"name": "mule_t1_cargo_res"}, {"name": "n_and_s_260gantry_crane_railroad"}]},
               "side_area": {"trucks": [{"name": "mule_t1_cargo_res"}]},
               "not_a_map": [1, 2]},
    "lockedTrucks": ["mule_t1_cargo_res"],
    "newUnlockedTrucks": ["zz_custom_rig"]
  })");
  // The blank name, the member without a name and the "not_a_map" array add no ids and cause no
  // failure.
  const std::vector<std::string> ids = truck_ids(view);
  // The catalogue first, in its order, then stored-only ids, then deployed-only ids.
  ASSERT_EQ(ids.size(), game::ALL_TRUCKS.size() - 1 + 3);
  EXPECT_EQ(ids.front(), game::ALL_TRUCKS.front());
  EXPECT_EQ(std::vector<std::string>(ids.end() - 3, ids.end()),
            (std::vector<std::string>{"zz_custom_rig", "base_only_rig", "deployed_only_rig"}));
  const std::set<std::string> listed(ids.begin(), ids.end());
  // The "base_" twin is dropped because its unprefixed id is in the catalogue.
  EXPECT_FALSE(listed.contains("base_hollander_m7_trench_digger_res"));
  EXPECT_TRUE(listed.contains("hollander_m7_trench_digger_res"));
  // Blocked ids are left out even when the save stores or deploys them.
  for (std::string_view blocked : game::BLOCKED_TRUCKS)
    EXPECT_FALSE(listed.contains(std::string(blocked)));

  const JsonObject* mule = find_truck(view, "mule_t1_cargo_res");
  ASSERT_NE(mule, nullptr);
  // count is the stored array's length (one element, whatever its value); deployed sums three on
  // the salt mines and one on side_area. A known level gets its label with the count in brackets;
  // side_area is not a catalogue level and appears as its raw id, with no count.
  EXPECT_EQ(json_text::compact(*mule),
            R"j({"id":"mule_t1_cargo_res","name":"Mule T1 Cargo (Restored)","count":1,)j"
            R"j("deployed":4,"deployedMaps":["Map 4 · Salt Mines (3)","side_area"],)j"
            R"j("locked":true,"unlocked":false,"isExtra":false})j");
  const JsonObject* custom = find_truck(view, "zz_custom_rig");
  ASSERT_NE(custom, nullptr);
  // Two elements in its stored array give a count of 2.
  EXPECT_EQ(custom->at("count"), 2);
  EXPECT_EQ(custom->at("unlocked"), true);
  EXPECT_EQ(custom->at("deployedMaps"), JsonArray());
  // A deployed-only truck's deployed count comes from its single deployed entry.
  EXPECT_EQ(find_truck(view, "deployed_only_rig")->at("deployed"), 1);
}

TEST(SaveView, ExtraTrucksAreMarked) {
  const JsonObject view = view_of(R"({"storedTrucks": {"mule_t1_vagrant": [0]}})");
  const JsonObject* t = find_truck(view, "mule_t1_vagrant");
  ASSERT_NE(t, nullptr);
  // isExtra comes from the catalogue, not from anything in the save.
  EXPECT_EQ(t->at("isExtra"), true);
  EXPECT_EQ(find_truck(view, "mule_t1_cargo_res")->at("isExtra"), false);
}

TEST(SaveView, ResourcesReadPositionsFourToSeven) {
  const JsonObject res = view_of(R"({"fobsResources": {
      "rb_map_01_storm_preparation": {"resources": [1, 2, 3, 4, 50]},
      "rb_map_02_storm_aftermath": {"resources": [0, 0, 0, 0, 5, 6.9, "7", true, 99]},
      "rb_map_03_incommunicado": [1, 2, 3, 4, 5, 6, 7, 8],
      "rb_map_04_salt_mines": {}}})")
                             .at("resources")
                             .get_object();
  // Positions 4 to 7 map to logs, steelBeams, concrete and steelPipes. A short array leaves
  // missing positions at 0, and anything past position 7 (the 99) is ignored.
  EXPECT_EQ(json_text::compact(res.at("rb_map_01_storm_preparation")),
            R"({"logs":50,"steelBeams":0,"concrete":0,"steelPipes":0})");
  // 6.9 is truncated to 6, the text "7" reads as 7, and true reads as 1.
  EXPECT_EQ(json_text::compact(res.at("rb_map_02_storm_aftermath")),
            R"({"logs":5,"steelBeams":6,"concrete":7,"steelPipes":1})");
  // A bare array instead of an object, an object with no resources, and a map absent from the save
  // all give zeros.
  for (const char* zero :
       {"rb_map_03_incommunicado", "rb_map_04_salt_mines", "rb_map_05_dam_break"})
    EXPECT_EQ(json_text::compact(res.at(zero)),
              R"({"logs":0,"steelBeams":0,"concrete":0,"steelPipes":0})")
        << zero;
}

TEST(SaveView, DifficultyNullAndZero) {
  const JsonObject d = view_of(R"({"hardmodeOptions": {"fuel": 0, "realisticConvoys": "x",
      "bridges": null, "objectiveReward": 2, "quarryZones": "3", "recovery": true}})")
                           .at("difficulty")
                           .get_object();
  // 0 is kept, null falls back to the default of 1, "x" reads as 1 and "3" as 3, so these options
  // are not parsed the way money is.
  EXPECT_EQ(json_text::compact(d),
            R"({"fuel":0,"convoyTerrainDeformationEnable":0,"realisticConvoys":1,"bridges":1,)"
            R"("objectiveReward":2,"quarryZones":3,"recovery":1,"vehicleCost":2})");
}

TEST(SaveView, SessionTexts) {
  struct Case {
    const char* ssl;
    const char* member;
    const char* shown;
  } cases[] = {
      {R"({"totalDistance": 1500})", "distance", "1.50 km"},
      {R"({"totalDistance": 1234567.8})", "distance", "1234.57 km"},
      {R"({"totalDistance": 4})", "distance", "0.00 km"},
      {R"({"asphaltPaved": 2.5})", "asphalt", "2 m"},
      {R"({"asphaltPaved": 3.5})", "asphalt", "4 m"},
      {R"({"asphaltPaved": -0.4})", "asphalt", "0 m"},
      {R"({"asphaltPaved": 1e20})", "asphalt", "100000000000000000000 m"},
      {R"({"sandMound": 17})", "sand", "17 m"},
      {R"({"sandMound": 0.5})", "sand", "0 m"},
      {R"({"roadPlanBuiltRoads": 3})", "roads", "3"},
      {R"({"roadPlanBuiltRoads": 3.0})", "roads", "3.0"},
      {R"({"passedAiTrucks": "12"})", "aiTrucks", "12"},
      {R"({"completedSideObjectivesCount": 4})", "objectives", "4"},
      {R"({"gameTime": 43500})", "playTime", "12h 05m"},
      {R"({"lastLoadedLevel": "rb_map_12_autumn_finds"})", "lastMap", "Map 12 · Autumn Finds"},
      {R"({"lastLoadedLevel": "rb_map_99_beta"})", "lastMap", "rb_map_99_beta"},
      {R"({"saveTimeSerializable": {}})", "saveTime", ""},
      {R"({"saveTimeSerializable": {"year": 2025, "month": 3, "day": 1, "hours": 14,
          "minutes": 7}})",
       "saveTime", "2025-03-01  14:07"},
      {R"({"saveTimeSerializable": {"year": 2025, "month": 12, "day": 31, "hours": 23,
          "minutes": 59}})",
       "saveTime", "2025-12-31  23:59"},
      {R"({"saveTimeSerializable": {"minutes": 5}})", "saveTime", "0-01-01  00:05"},
  };
  // Distance is metres shown as km with two decimals (1500 → 1.50). Asphalt and sand round half to
  // even (2.5 → 2, 3.5 → 4) and show 1e20 in full. Roads echo the number's text, so 3.0 stays
  // "3.0". gameTime 43500 s is 12 h plus 300 s, giving 12h 05m. A known level shows its label, an
  // unknown one its raw id. Time parts left out default to year 0, month 1, day 1, hour 0.
  for (const Case& c : cases) {
    const JsonObject view = view_of(c.ssl);
    EXPECT_EQ(view.at("stats").at("session").at(c.member), c.shown) << c.ssl;
  }
}

TEST(SaveView, ProfileStatisticsPassThrough) {
  const JsonObject view = view_of(R"({"profileStatistics": {"b": 1.5, "a": [true]}})");
  // The statistics object is copied as is, keeping its member order (b before a) rather than
  // sorting it.
  EXPECT_EQ(json_text::compact(view.at("stats").at("profileStatistics")),
            R"({"b":1.5,"a":[true]})");
}

TEST(SaveView, MapEntries) {
  const std::set<std::string> files = {
      "rb_map_01_storm_preparation_fog_of_war", "rb_map_01_storm_preparation_terrain_deform",
      "rb_map_02_storm_aftermath_terraforming", "rb_map_02_storm_aftermath_extrusion",
      "rb_map_03_incommunicado_extrusion_tile_grid"};
  // Stands in for the slot folder: a map's files count as present only when their exact names are
  // in the set.
  const SlotFileProbe probe = [&](std::string_view name) {
    return files.contains(std::string(name));
  };
  const JsonObject view = view_of(R"({
    "unlockedLevels": ["rb_map_01_storm_preparation", "rb_map_02_storm_aftermath"],
    "completedLevels": ["rb_map_02_storm_aftermath"],
    "levelsProgress": {"rb_map_01_storm_preparation": 42.7},
    "levelsPurposes": {"rb_map_01_storm_preparation": {"infiniteRecoveryCoins": true},
                       "rb_map_02_storm_aftermath": {}},
    "buildings": {"rb_map_01_storm_preparation": [{"isDiscovered": true, "isDone": true},
                    {"isDiscovered": true}, {"isDone": false}]},
    "unlockedTrucks": {"rb_map_01_storm_preparation": ["a", "b"],
                       "rb_map_02_storm_aftermath": {"a": 1}}
  })",
                                  probe);
  // progress 42.7 is truncated to 42. Of the three buildings, two are discovered and one is done.
  // An unlockedTrucks array counts its elements. terrainFileExists is true for map 1 because of
  // its _terrain_deform file.
  EXPECT_EQ(json_text::compact(map_entry(view, "rb_map_01_storm_preparation")),
            R"({"id":"rb_map_01_storm_preparation","label":"Map 1 · Storm Preparation",)"
            R"("unlocked":true,"completed":false,"progress":42,"fogFileExists":true,)"
            R"("infiniteRecovery":true,"buildingTotal":3,"buildingDiscovered":2,)"
            R"("buildingDone":1,"terrainFileExists":true,"extrusionFileExists":false,)"
            R"("unlockedTruckCount":2})");
  // Map 2's terrainFileExists comes from _terraforming instead, so either file sets it. Its
  // unlockedTrucks object counts 0, and an empty purposes object leaves infiniteRecovery false.
  EXPECT_EQ(json_text::compact(map_entry(view, "rb_map_02_storm_aftermath")),
            R"({"id":"rb_map_02_storm_aftermath","label":"Map 2 · Storm Aftermath",)"
            R"("unlocked":true,"completed":true,"progress":0,"fogFileExists":false,)"
            R"("infiniteRecovery":false,"buildingTotal":0,"buildingDiscovered":0,)"
            R"("buildingDone":0,"terrainFileExists":true,"extrusionFileExists":true,)"
            R"("unlockedTruckCount":0})");
  // A tile grid alone is not the extrusion file.
  EXPECT_EQ(map_entry(view, "rb_map_03_incommunicado").at("extrusionFileExists"), false);
}

TEST(SaveView, RecoveryCoins) {
  // Coin counts given as text are converted; every catalogue level has a recovery member.
  EXPECT_EQ(view_of(R"({"recoveryCoins": {"rb_map_05_dam_break": "7"}})")
                .at("recovery")
                .at("rb_map_05_dam_break"),
            7);
  // Coins that are not an object read as none, not as a failure.
  EXPECT_EQ(view_of(R"({"recoveryCoins": [5]})").at("recovery").at("rb_map_01_storm_preparation"),
            0);
}

// Messages give the member's path from the document root, with dots between names and [n] for
// array positions, then the found kind or the offending value.
TEST(SaveView, UnexpectedShapesFailWithTheMemberNamed) {
  struct Case {
    const char* document;
    const char* message;
  } cases[] = {
      {R"([1])", "the save document is not an object (found an array)"},
      {R"({"SslValue": "x"})", "SslValue is not an object (found a text)"},
      {R"({"SslValue": {"money": "abc"}})", R"(SslValue.money: not a whole number: "abc")"},
      {R"({"SslValue": {"xp": null}})", "SslValue.xp: not a whole number: null"},
      {R"({"SslValue": {"storedTrucks": []}})",
       "SslValue.storedTrucks is not an object (found an array)"},
      {R"({"SslValue": {"storedTrucks": {"rig": 3}}})",
       "SslValue.storedTrucks.rig is not an array (found a number)"},
      {R"({"SslValue": {"trucks": {"m": {"trucks": [7]}}}})",
       "SslValue.trucks.m.trucks[0] is not an object (found a number)"},
      {R"({"SslValue": {"trucks": {"m": {"trucks": [{"name": 5}]}}}})",
       "SslValue.trucks.m.trucks[0].name is not a text: 5"},
      {R"({"SslValue": {"fobsResources": {"rb_map_01_storm_preparation": {"resources": {}}}}})",
       "SslValue.fobsResources.rb_map_01_storm_preparation.resources is not an array (found an "
       "object)"},
      {R"({"SslValue": {"hardmodeOptions": {"bridges": [1]}}})",
       "SslValue.hardmodeOptions.bridges: not a whole number: [1]"},
      {R"({"SslValue": {"buildings": {"rb_map_06_sinkholes": [1]}}})",
       "SslValue.buildings.rb_map_06_sinkholes[0] is not an object (found a number)"},
      {R"({"SslValue": {"totalDistance": "far"}})",
       R"(SslValue.totalDistance is not a number: "far")"},
      {R"({"SslValue": {"saveTimeSerializable": {"year": "MMXXV"}}})",
       R"(SslValue.saveTimeSerializable.year: not a whole number: "MMXXV")"},
      {R"({"SslValue": {"unlockedLevels": "rb_map_01_storm_preparation"}})",
       "SslValue.unlockedLevels is not an array (found a text)"},
  };
  // A build that does not throw is recorded as a failure, and the loop goes on with the next case.
  for (const Case& c : cases) {
    try {
      build_save_view(parse(c.document), kNoFiles);
      ADD_FAILURE() << "no failure for " << c.document;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(SaveView, LongValuesAreCutInMessages) {
  const std::string long_text(500, 'x');
  try {
    build_save_view(doc("{\"money\": \"" + long_text + "\"}"), kNoFiles);
    FAIL();
  } catch (const std::runtime_error& e) {
    // The 500-character value is cut short, so the whole message stays under 120 characters and
    // ends with "...".
    EXPECT_LT(std::string(e.what()).size(), 120u);
    EXPECT_TRUE(std::string(e.what()).ends_with("...")) << e.what();
  }
}

TEST(SaveSummary, MoneyXpNameAndDifficulty) {
  const JsonObject s = save_summary(doc(R"({"money": 1000, "companyName": "Haul Co",
      "hardmodeOptions": {"bridges": 0, "fuel": true}})"));
  // The summary keeps its own member order, different from general's; xp defaults to 0, bridges 0
  // is kept, and fuel true reads as 1.
  EXPECT_EQ(json_text::compact(s),
            R"({"money":1000,"xp":0,"companyName":"Haul Co","difficulty":{"fuel":1,)"
            R"("convoyTerrainDeformationEnable":0,"realisticConvoys":0,"bridges":0,)"
            R"("objectiveReward":1,"quarryZones":1,"recovery":0,"vehicleCost":2}})");
}

}  // namespace
}  // namespace haulvane::save
