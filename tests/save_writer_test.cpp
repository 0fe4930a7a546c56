// Applying an edit request to a save's "SslValue", and the change log between
// the states before and after.

#include "save/save_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "core/json_text.h"

namespace haulvane::save {
namespace {

// Parses JSON text and takes the result as an object. Fixtures are written as text so that
// expectations can be compared with the compact text of the edited save.
JsonObject object(std::string_view text) {
  return json_text::parse(text).as_object();
}

// A request that changes nothing but what a test adds to it.
JsonObject base_request() {
  // Carries each member the failure cases below show a request must have. Recovery, difficulty,
  // resources and stats are empty objects, and trucks and maps are empty arrays, so only what a
  // test sets gives those sections any work.
  return object(R"({"general": {"companyName": "Co", "money": 0, "xp": 0, "skipTutorial": false},
      "recovery": {}, "difficulty": {}, "resources": {}, "trucks": [], "maps": [], "stats": {}})");
}

// Swaps in the parsed text as the request's truck list without checking its shape.
JsonObject with_trucks(std::string_view trucks_text) {
  JsonObject r = base_request();
  r["trucks"] = json_text::parse(trucks_text);
  return r;
}

// Parses a fresh save, edits it in place and returns it. An edit that fails throws out of here.
JsonObject edited(std::string_view ssl_text, const JsonObject& request) {
  JsonObject v = object(ssl_text);
  apply_save_edit(v, request);
  return v;
}

// The compact text has no spaces and keeps member order. The expectations depend on that order,
// because members the edit adds come after the ones the save already had.
std::string text(const Json& v) {
  return json_text::compact(v);
}

// The realistic pair: a save with trucks deployed on two maps, and a request
// that touches every kind of member.
constexpr std::string_view kSave = R"({
  "companyName": "Old Haulers", "money": 1000, "xp": 5, "skipTutorial": false, "gameTime": 3600,
  "hardmodeOptions": {"fuel": false, "bridges": 0},
  "recoveryCoins": {"rb_map_01_storm_preparation": 3},
  "fobsResources": {"rb_map_01_storm_preparation": {"resources": [9, 9, 9, 9, 1, 2, 3, 4, 77]},
                    "rb_map_02_storm_aftermath": {"resources": [1, 1, 1, 1, 5]}},
  "unlockedLevels": ["rb_map_01_storm_preparation", "rb_map_02_storm_aftermath"],
  "completedLevels": ["rb_map_01_storm_preparation"],
  "levelsProgress": {"rb_map_01_storm_preparation": 100, "rb_map_02_storm_aftermath": 10},
  "buildings": {"rb_map_01_storm_preparation": [{"isDiscovered": false, "isDone": false},
                                                {"isDiscovered": true, "isDone": false}]},
  "storedTrucks": {"mule_t1_cargo_res": [0, 1, 2], "tuz_119lynx_scout_res": [4]},
  "lockedTrucks": ["kronenwerk_l34_dozer_old"],
  "newUnlockedTrucks": ["tuz_119lynx_scout_res"],
  "trucks": {"rb_map_01_storm_preparation": {"trucks": [{"name": "mule_t1_cargo_res", "id": 1},
                 {"name": "tuz_119lynx_scout_res"}, {"name": "mule_t1_cargo_res", "id": 2}]},
             "rb_map_02_storm_aftermath": {"trucks": [{"name": "mule_t1_cargo_res", "id": 3}]}},
  "profileStatistics": {"bridgesBuilt": 2, "totalMoneyEarned": 5000}
})";

// Covers every section. "xp" arrives as the text "5" and is stored as the number 5. "do_backup"
// leaves no trace in the edited save.
constexpr std::string_view kRequest = R"({
  "general": {"companyName": "New Haulers", "money": 1250000, "xp": "5", "skipTutorial": true},
  "recovery": {"rb_map_01_storm_preparation": 5, "rb_map_03_incommunicado": 2},
  "difficulty": {"fuel": 1, "bridges": 2, "vehicleCost": 3},
  "resources": {"rb_map_02_storm_aftermath": {"logs": 8, "concrete": 6}},
  "trucks": [{"id": "mule_t1_cargo_res", "count": 1, "locked": false},
             {"id": "kronenwerk_l34_dozer_old", "count": 2, "locked": true},
             {"id": "tuz_119lynx_scout_res", "count": 0, "locked": true},
             {"id": "derry_longhorn_4520_res", "count": 0, "locked": true}],
  "maps": [{"id": "rb_map_01_storm_preparation", "unlocked": true, "completed": true,
            "progress": 100, "infiniteRecovery": true, "discoverBuildings": true},
           {"id": "rb_map_03_incommunicado", "unlocked": true, "completed": false, "progress": 0}],
  "stats": {"bridgesBuilt": 3},
  "do_backup": true
})";

// The dozer asks to be locked, but it is unowned and raised to 2 copies, so it leaves lockedTrucks
// and joins newUnlockedTrucks. The scout is owned and set to 0, so it leaves storedTrucks and
// newUnlockedTrucks and is added to lockedTrucks. The Derry truck is owned neither before nor
// after and changes nothing.
TEST(ApplySaveEdit, WholeDocument) {
  // Traced: map 2's resources [1,1,1,1,5] become [1,1,1,1,8,0,6,0], with logs at index 4, concrete
  // at index 6 and the list padded to eight slots. Map 1's nine entries stay because no map 1
  // resources are given. The mule drops from copies [0,1,2] to [0] and keeps one deployed copy on
  // each map (ids 1 and 3). Map 2 leaves unlockedLevels because the maps list omits it, yet keeps
  // its progress of 10.
  const JsonObject v = edited(kSave, object(kRequest));
  // Members the edit creates come last, in the order the edit creates them.
  EXPECT_EQ(
      text(v),
      R"({"companyName":"New Haulers","money":1250000,"xp":5,"skipTutorial":true,"gameTime":3600,)"
      R"("hardmodeOptions":{"fuel":true,"bridges":2,"convoyTerrainDeformationEnable":false,)"
      R"("realisticConvoys":false,"objectiveReward":0,"quarryZones":0,"recovery":0,)"
      R"("vehicleCost":3},)"
      R"("recoveryCoins":{"rb_map_01_storm_preparation":5,"rb_map_03_incommunicado":2},)"
      R"("fobsResources":{"rb_map_01_storm_preparation":{"resources":[9,9,9,9,1,2,3,4,77]},)"
      R"("rb_map_02_storm_aftermath":{"resources":[1,1,1,1,8,0,6,0]}},)"
      R"("unlockedLevels":["rb_map_01_storm_preparation","rb_map_03_incommunicado"],)"
      R"("completedLevels":["rb_map_01_storm_preparation"],)"
      R"("levelsProgress":{"rb_map_01_storm_preparation":100,"rb_map_02_storm_aftermath":10,)"
      R"("rb_map_03_incommunicado":0},)"
      R"("buildings":{"rb_map_01_storm_preparation":[{"isDiscovered":true,"isDone":false},)"
      R"({"isDiscovered":true,"isDone":false}]},)"
      R"("storedTrucks":{"mule_t1_cargo_res":[0],"kronenwerk_l34_dozer_old":[0,1]},)"
      R"("lockedTrucks":["tuz_119lynx_scout_res"],)"
      R"("newUnlockedTrucks":["mule_t1_cargo_res","kronenwerk_l34_dozer_old"],)"
      R"("trucks":{"rb_map_01_storm_preparation":{"trucks":[{"name":"mule_t1_cargo_res","id":1}]},)"
      R"("rb_map_02_storm_aftermath":{"trucks":[{"name":"mule_t1_cargo_res","id":3}]}},)"
      R"("profileStatistics":{"bridgesBuilt":3,"totalMoneyEarned":5000},)"
      R"("completedSideObjectivesCount":0,)"
      R"("storedTrucksForAchievement":["mule_t1_cargo_res","kronenwerk_l34_dozer_old"],)"
      R"("levelsPurposes":{"rb_map_01_storm_preparation":{"infiniteRecoveryCoins":true}}})");
}

// Entries come grouped in a fixed category order: general, difficulty, recovery, resources, maps,
// trucks, buildings, stats. Within trucks they go by id, so the dozer comes before the mule, which
// comes before the scout.
TEST(ComputeChangelog, WholeLogInOrder) {
  const JsonObject before = object(kSave);
  // No XP entry is expected, because the edit stores the number 5, equal to the save's. Map 3's
  // progress of 0, the padded resource slots and the new convoy and recovery options also log
  // nothing, since an absent value reads as the default the edit writes.
  const JsonObject after = edited(kSave, object(kRequest));
  // Known map ids are shown as a number and a name in parentheses after the field name.
  const std::string m1 = "(Map 1 · Storm Preparation)";
  const std::string m2 = "(Map 2 · Storm Aftermath)";
  const std::string m3 = "(Map 3 · Incommunicado)";
  // Builds one expected entry with members in the order field, from, to, category. Every value is
  // a string and nothing is escaped, so arguments must not hold quotes or backslashes.
  auto e = [](std::string f, std::string from, std::string to, std::string cat) {
    return "{\"field\":\"" + f + "\",\"from\":\"" + from + "\",\"to\":\"" + to +
           "\",\"category\":\"" + cat + "\"}";
  };
  // Difficulty trace: bridges 0 and 2 read "Easy" and "Tough". objectiveReward, quarryZones and
  // vehicleCost were absent and read "Normal", then become 0 ("Easy"), 0 ("Trivial") and 3
  // ("Tough"). Truck ids show with underscores as spaces and each word capitalised, with "_old"
  // shown as "(Rusty)" and "_res" as "(Restored)".
  const std::string expected =
      "[" + e("Company Name", "Old Haulers", "New Haulers", "general") + "," +
      e("Money", "$1,000", "$1,250,000", "general") + "," +
      e("Skip Tutorial", "No", "Yes", "general") + "," +
      e("Difficulty: Fuel", "OFF", "ON", "difficulty") + "," +
      e("Difficulty: Bridge Costs", "Easy", "Tough", "difficulty") + "," +
      e("Difficulty: Economic Modifiers", "Normal", "Easy", "difficulty") + "," +
      e("Difficulty: Quarry Zone Size", "Normal", "Trivial", "difficulty") + "," +
      e("Difficulty: Vehicle Cost", "Normal", "Tough", "difficulty") + "," +
      e("Recovery " + m1, "3", "5", "recovery") + "," + e("Recovery " + m3, "0", "2", "recovery") +
      "," + e("Logs " + m2, "5", "8", "resources") + "," +
      e("Concrete " + m2, "0", "6", "resources") + "," +
      e("Map Unlocked " + m2, "Yes", "No", "maps") + "," +
      e("Map Unlocked " + m3, "No", "Yes", "maps") + "," +
      e("Infinite Recovery " + m1, "No", "Yes", "maps") + "," +
      e("Truck owned: Kronenwerk L34 Dozer (Rusty)", "0", "2", "trucks") + "," +
      e("Truck lock: Kronenwerk L34 Dozer (Rusty)", "Locked", "Unlocked", "trucks") + "," +
      e("Truck owned: Mule T1 Cargo (Restored)", "3", "1", "trucks") + "," +
      e("Truck owned: Tuz 119Lynx Scout (Restored)", "1", "0", "trucks") + "," +
      e("Truck lock: Tuz 119Lynx Scout (Restored)", "Unlocked", "Locked", "trucks") + "," +
      e("Buildings Discovered " + m1, "1/2", "2/2", "buildings") + "," +
      e("Stat: Bridges Built", "2", "3", "stats") + "]";
  // Money uses the dollar form with thousands separators. The dozer starts from 0 because it was
  // absent from storedTrucks before the edit.
  EXPECT_EQ(text(compute_changelog(before, after)), expected);
}

// Each case gives the save's copy list for "rig" and the requested count. Existing copy numbers
// are kept in order up to the count, with repeats dropped, and the smallest unused non-negative
// numbers fill the rest. For example, [3, 0] raised to 4 keeps 3 and 0, then adds 1 and 2.
TEST(ApplySaveEdit, CopyNumbers) {
  struct Case {
    const char* existing;  // "storedTrucks".rig, or "" when absent
    // Total copies of "rig" the request asks for.
    std::int64_t count;
    // Expected copy list, as compact text.
    const char* copies;
  } cases[] = {
      {"[5, 7]", 3, "[5,7,0]"},
      {"[0, 1, 2]", 5, "[0,1,2,3,4]"},
      {"[0, 1, 2, 3]", 2, "[0,1]"},
      {"[3, 0]", 4, "[3,0,1,2]"},
      {"[1, 1, 2]", 3, "[1,2,0]"},       // a repeated copy counts once
      {"[1.0, 1, true]", 2, "[1.0,0]"},  // 1.0, 1 and true are one copy number
      {"[2.5, \"a\"]", 3, "[2.5,\"a\",0]"},
      {"", 2, "[0,1]"},
  };
  // The [2.5, "a"] case shows values that are not whole numbers being kept and counted toward the
  // total. They block no number, so 0 is added as the third copy.
  for (const Case& c : cases) {
    // An empty existing list gives a save with no storedTrucks at all, which the edit then
    // creates.
    const std::string ssl = *c.existing
                                ? std::string(R"({"storedTrucks": {"rig": )") + c.existing + "}}"
                                : std::string("{}");
    const JsonObject v =
        edited(ssl, with_trucks(R"([{"id": "rig", "count": )" + std::to_string(c.count) + "}]"));
    EXPECT_EQ(text(v.at("storedTrucks").at("rig")), c.copies) << c.existing << " -> " << c.count;
  }
}

// The count arrives as the text "2" and is read as 2. "rig" is added to newUnlockedTrucks but not
// again to storedTrucksForAchievement, which already names it.
TEST(ApplySaveEdit, RaisingAnUnownedTruckUnlocksIt) {
  const JsonObject v = edited(R"({"lockedTrucks": ["b", "rig", "rig"], "newUnlockedTrucks": ["a"],
                                  "storedTrucksForAchievement": ["rig"]})",
                              with_trucks(R"([{"id": "rig", "count": "2", "locked": true}])"));
  EXPECT_EQ(text(v.at("storedTrucks")), R"({"rig":[0,1]})");
  EXPECT_EQ(text(v.at("lockedTrucks")), R"(["b","rig"])");  // the first occurrence only
  EXPECT_EQ(text(v.at("newUnlockedTrucks")), R"(["a","rig"])");
  EXPECT_EQ(text(v.at("storedTrucksForAchievement")), R"(["rig"])");
}

// With a count of 1, each map keeps only its first deployed "rig" (n 1 on map a, n 3 on map b) and
// drops later ones. Other trucks and other members such as "fob" stay. "c" is not an object and is
// passed over rather than failing.
TEST(ApplySaveEdit, LoweringTrimsDeployedCopiesPerMap) {
  const JsonObject v = edited(R"({"storedTrucks": {"rig": [0, 1, 2], "other": [0]},
      "trucks": {"a": {"trucks": [{"name": "rig", "n": 1}, {"name": "other"}, {"name": "rig", "n": 2}]},
                 "b": {"trucks": [{"name": "rig", "n": 3}, {"name": "rig", "n": 4}], "fob": 1},
                 "c": "not a map"}})",
                              with_trucks(R"([{"id": "rig", "count": 1}])"));
  EXPECT_EQ(text(v.at("trucks")),
            R"({"a":{"trucks":[{"name":"rig","n":1},{"name":"other"}]},)"
            R"("b":{"trucks":[{"name":"rig","n":3}],"fob":1},"c":"not a map"})");
  // "other" is not named in the request, so its copies are untouched.
  EXPECT_EQ(text(v.at("storedTrucks")), R"({"rig":[0],"other":[0]})");
}

// "a" and "z" keep their order around the removed "rig", and its deployed copy on map m is
// dropped.
TEST(ApplySaveEdit, CountZero) {
  constexpr std::string_view kOwned = R"({"storedTrucks": {"a": [0], "rig": [0, 1], "z": [0]},
      "lockedTrucks": [], "newUnlockedTrucks": ["rig"], "storedTrucksForAchievement": ["rig"],
      "trucks": {"m": {"trucks": [{"name": "rig"}, {"name": "a"}]}}})";
  // An owned truck set to 0 is removed in place, leaves the unlock lists and is locked when asked.
  JsonObject v = edited(kOwned, with_trucks(R"([{"id": "rig", "count": 0, "locked": true}])"));
  EXPECT_EQ(text(v.at("storedTrucks")), R"({"a":[0],"z":[0]})");
  EXPECT_EQ(text(v.at("lockedTrucks")), R"(["rig"])");
  EXPECT_EQ(text(v.at("newUnlockedTrucks")), "[]");
  EXPECT_EQ(text(v.at("storedTrucksForAchievement")), "[]");
  EXPECT_EQ(text(v.at("trucks")), R"({"m":{"trucks":[{"name":"a"}]}})");

  // A truck the save does not own is left alone, even when it asks to be locked.
  const std::string untouched = R"({"storedTrucks":{"a":[0]},"lockedTrucks":[],)"
                                R"("newUnlockedTrucks":["ghost"],"storedTrucksForAchievement":[]})";
  // "ghost" stays in newUnlockedTrucks, since only ownership in storedTrucks lets a zero count
  // act.
  v = edited(untouched, with_trucks(R"([{"id": "ghost", "count": 0, "locked": true}])"));
  for (const char* key :
       {"storedTrucks", "lockedTrucks", "newUnlockedTrucks", "storedTrucksForAchievement"})
    EXPECT_EQ(text(v.at(key)), text(object(untouched).at(key))) << key;
}

// The flags are read by truthiness: an empty text and 0 count as false. "clear_all_locks" empties
// lockedTrucks and wins when both are set. "lock_all" appends each owned truck not yet locked
// ("a", as "b" is already there) and empties newUnlockedTrucks. "x" is locked but not owned and
// stays.
TEST(ApplySaveEdit, LockFlags) {
  constexpr std::string_view kSaveText = R"({"storedTrucks": {"a": [0], "b": [0]},
      "lockedTrucks": ["x", "b"], "newUnlockedTrucks": ["a"]})";
  struct Case {
    const char* flags;
    // Expected lockedTrucks after the edit.
    const char* locked;
    // Expected newUnlockedTrucks after the edit.
    const char* fresh;
  } cases[] = {
      {R"({"lock_all": true, "clear_all_locks": true})", "[]", R"(["a"])"},
      {R"({"clear_all_locks": 1})", "[]", R"(["a"])"},
      {R"({"lock_all": true})", R"(["x","b","a"])", "[]"},
      {R"({"lock_all": "", "clear_all_locks": 0})", R"(["x","b"])", R"(["a"])"},
  };
  for (const Case& c : cases) {
    JsonObject r = base_request();
    // Copies each flag into the request, replacing any member of the same name.
    for (const auto& f : object(c.flags)) r[f.key()] = f.value();
    const JsonObject v = edited(kSaveText, r);
    EXPECT_EQ(text(v.at("lockedTrucks")), c.locked) << c.flags;
    EXPECT_EQ(text(v.at("newUnlockedTrucks")), c.fresh) << c.flags;
  }
}

// Both level lists are rebuilt from the maps list alone, so "m1", absent from the request, drops
// from each. "completed": 0 counts as false. Progress is written only for a map that gives one
// ("55" becomes 55). infiniteRecovery 0 sets the flag to false while other members of that purpose
// object survive.
TEST(ApplySaveEdit, MapsReplaceLevelListsWhole) {
  JsonObject r = base_request();
  r["maps"] = json_text::parse(R"([{"id": "m2", "unlocked": true, "completed": 0, "progress": "55"},
      {"id": "m3", "unlocked": false, "completed": true, "infiniteRecovery": 0}])");
  const JsonObject v = edited(R"({"unlockedLevels": ["m1", "m2"], "completedLevels": ["m1"],
      "levelsPurposes": {"m3": {"other": 1, "infiniteRecoveryCoins": true}}})",
                              r);
  EXPECT_EQ(text(v.at("unlockedLevels")), R"(["m2"])");
  EXPECT_EQ(text(v.at("completedLevels")), R"(["m3"])");
  EXPECT_EQ(text(v.at("levelsProgress")), R"({"m2":55})");
  EXPECT_EQ(text(v.at("levelsPurposes")), R"({"m3":{"other":1,"infiniteRecoveryCoins":false}})");
}

// Resource slots by name: logs is index 4, concrete index 6, steelPipes index 7. A shorter list is
// padded with zeros, so [5, 6] becomes [5,6,0,0,1,0,0,4] and "x" survives. A map entry that is not
// an object ("broken": 12), or a new map, gets a fresh object of eight zeros.
TEST(ApplySaveEdit, ResourcesAndRecovery) {
  JsonObject r = base_request();
  r["resources"] = json_text::parse(R"({"short": {"logs": 1, "steelPipes": "4"},
      "broken": {"concrete": 3}, "new": {}})");
  // 7.9 is truncated to 7 and true counts as 1. Existing coin members keep their save order, n
  // then m.
  r["recovery"] = json_text::parse(R"({"m": 7.9, "n": true})");
  const JsonObject v = edited(R"({"fobsResources": {"short": {"resources": [5, 6], "x": 1},
      "broken": 12}, "recoveryCoins": {"n": 0, "m": 1}})",
                              r);
  EXPECT_EQ(text(v.at("fobsResources")),
            R"({"short":{"resources":[5,6,0,0,1,0,0,4],"x":1},)"
            R"("broken":{"resources":[0,0,0,0,0,0,3,0]},"new":{"resources":[0,0,0,0,0,0,0,0]}})");
  EXPECT_EQ(text(v.at("recoveryCoins")), R"({"n":1,"m":7})");
}

// When general omits the count, the save's value stays but is stored as a number ("12" becomes
// 12). When given, 3.7 is truncated to 3.
TEST(ApplySaveEdit, GeneralKeepsSideObjectivesUnlessGiven) {
  JsonObject r = base_request();
  EXPECT_EQ(
      edited(R"({"completedSideObjectivesCount": "12"})", r).at("completedSideObjectivesCount"),
      12);
  r["general"].as_object()["completedSideObjectivesCount"] = 3.7;
  EXPECT_EQ(edited(R"({"completedSideObjectivesCount": 12})", r).at("completedSideObjectivesCount"),
            3);
  // The name goes in unchanged, whatever it is.
  r["general"].as_object()["companyName"] = json_text::parse(R"({"odd": [1]})");
  EXPECT_EQ(text(edited("{}", r).at("companyName")), R"({"odd":[1]})");
}

// Each case adds members to the request and gives the expected buildings. "m3" holds text rather
// than a list and is never touched.
TEST(ApplySaveEdit, Buildings) {
  constexpr std::string_view kSaveText = R"({"buildings": {"m1": [{"isDiscovered": true,
      "isDone": true}, {}], "m2": [{"isDone": false}], "m3": "none"}})";
  struct Case {
    const char* extra;  // members added to the request
    const char* buildings;
  } cases[] = {
      {"{}",
       R"({"m1":[{"isDiscovered":true,"isDone":true},{}],"m2":[{"isDone":false}],"m3":"none"})"},
      {R"({"discover_all_buildings": true})",
       R"({"m1":[{"isDiscovered":true,"isDone":true},{"isDiscovered":true}],)"
       R"("m2":[{"isDone":false,"isDiscovered":true}],"m3":"none"})"},
      {R"({"complete_all_buildings": true})",
       R"({"m1":[{"isDiscovered":true,"isDone":true},{"isDone":true}],)"
       R"("m2":[{"isDone":true}],"m3":"none"})"},
      // Per map, and a false flag never clears anything.
      {R"({"maps": [{"id": "m2", "completeBuildings": true, "discoverBuildings": false},
                    {"id": "m1", "discoverBuildings": false}, {"id": "m3", "completeBuildings": true},
                    {"id": "m9", "completeBuildings": true}]})",
       R"({"m1":[{"isDiscovered":true,"isDone":true},{}],"m2":[{"isDone":true}],"m3":"none"})"},
  };
  // discover_all_buildings appends isDiscovered: true to each building object lacking it, and
  // complete_all_buildings does the same with isDone. In the per-map case, m3 is not a list and m9
  // has no buildings, so neither changes.
  for (const Case& c : cases) {
    JsonObject r = base_request();
    for (const auto& f : object(c.extra)) r[f.key()] = f.value();
    EXPECT_EQ(text(edited(kSaveText, r).at("buildings")), c.buildings) << c.extra;
  }
  // Buildings are never created.
  JsonObject r = base_request();
  r["discover_all_buildings"] = true;
  // The flag finds no buildings member and creates none.
  EXPECT_FALSE(edited("{}", r).contains("buildings"));
}

// Each map marked unlocked gets the owned trucks after the edit: "a" and the newly bought
// "new_rig", in storedTrucks order. "m3" loses "old". "m2" is not unlocked and keeps its list.
// "m1" is created after the existing keys.
TEST(ApplySaveEdit, UnlockAllMapTrucks) {
  JsonObject r = base_request();
  r["unlock_all_map_trucks"] = true;
  r["maps"] = json_text::parse(R"([{"id": "m1", "unlocked": true}, {"id": "m2"},
      {"id": "m3", "unlocked": true}])");
  r["trucks"] = json_text::parse(R"([{"id": "new_rig", "count": 1}])");
  const JsonObject v = edited(R"({"storedTrucks": {"a": [0]},
      "unlockedTrucks": {"m3": ["old"], "m2": ["kept"]}})",
                              r);
  EXPECT_EQ(text(v.at("unlockedTrucks")),
            R"({"m3":["a","new_rig"],"m2":["kept"],"m1":["a","new_rig"]})");
}

TEST(ApplySaveEdit, DifficultyWritesEveryOption) {
  JsonObject r = base_request();
  r["difficulty"] = json_text::parse(R"({"fuel": "yes", "realisticConvoys": [], "quarryZones": "3",
      "recovery": 2.0, "unknown": 9})");
  EXPECT_EQ(text(edited("{}", r).at("hardmodeOptions")),
            R"({"fuel":true,"convoyTerrainDeformationEnable":false,"realisticConvoys":false,)"
            R"("bridges":0,"objectiveReward":0,"quarryZones":3,"recovery":2,"vehicleCost":0})");
}

// 4.5 is truncated to 4, and " -3 " with its spaces reads as -3. "other" is not in the request and
// keeps its value, while "bridgesBuilt" is appended.
TEST(ApplySaveEdit, StatsAreWholeNumbers) {
  JsonObject r = base_request();
  r["stats"] = json_text::parse(R"({"bridgesBuilt": 4.5, "custom": " -3 "})");
  EXPECT_EQ(
      text(
          edited(R"({"profileStatistics": {"custom": 1, "other": 2}})", r).at("profileStatistics")),
      R"({"custom":-3,"other":2,"bridgesBuilt":4})");
}

// Each case replaces one request member and expects std::runtime_error. The message names the path
// with dots for members and [index] for list items. Counts must lie from 0 to 100000, with the
// truck id named, and 1e300 is rejected as not a whole number and printed as 1e+300.
TEST(ApplySaveEdit, BadRequestsFailWithTheMemberNamed) {
  struct Case {
    const char* member;  // replaced in the base request ("" = removed)
    const char* value;
    const char* message;
  } cases[] = {
      {"general", "", "missing general"},
      {"general", "[]", "general is not an object (found an array)"},
      {"general", R"({"companyName": "x", "money": 1, "xp": 1})", "missing general.skipTutorial"},
      {"general", R"({"companyName": "x", "money": "lots", "xp": 1, "skipTutorial": true})",
       R"(general.money: not a whole number: "lots")"},
      {"stats", "", "missing stats"},
      {"stats", R"({"bridgesBuilt": null})", "stats.bridgesBuilt: not a whole number: null"},
      {"recovery", "5", "recovery is not an object (found a number)"},
      {"recovery", R"({"m": "x"})", R"(recovery.m: not a whole number: "x")"},
      {"difficulty", R"({"bridges": null})", "difficulty.bridges: not a whole number: null"},
      {"resources", R"({"m": 5})", "resources.m is not an object (found a number)"},
      {"resources", R"({"m": {"logs": {}}})", "resources.m.logs: not a whole number: {}"},
      {"trucks", "{}", "trucks is not an array (found an object)"},
      {"trucks", "[5]", "trucks[0] is not an object (found a number)"},
      {"trucks", R"([{"count": 1}])", "missing trucks[0].id"},
      {"trucks", R"([{"id": 7, "count": 1}])", "trucks[0].id is not a text: 7"},
      {"trucks", R"([{"id": "rig"}])", "missing trucks[0].count"},
      {"trucks", R"([{"id": "a", "count": 1}, {"id": "rig", "count": 1000000000000}])",
       "trucks[1].count: 1000000000000 copies of rig is out of range (0 to 100000)"},
      {"trucks", R"([{"id": "rig", "count": -1}])",
       "trucks[0].count: -1 copies of rig is out of range (0 to 100000)"},
      {"trucks", R"([{"id": "rig", "count": 1e300}])",
       "trucks[0].count: not a whole number: 1e+300"},
      {"maps", R"({"id": "m"})", "maps is not an array (found an object)"},
      {"maps", R"([{"unlocked": true}])", "missing maps[0].id"},
      {"maps", R"([{"id": "m", "progress": "half"}])",
       R"(maps[0].progress: not a whole number: "half")"},
  };
  for (const Case& c : cases) {
    JsonObject r = base_request();
    // An empty value erases the member, which checks the missing-member message.
    if (*c.value) {
      r[c.member] = json_text::parse(c.value);
    } else {
      r.erase(c.member);
    }
    // The save is empty, so each failure comes from the request. The out-of-range case shows a
    // valid first truck passing before the second is reported at index 1.
    JsonObject v;
    try {
      apply_save_edit(v, r);
      ADD_FAILURE() << "no failure for " << c.member << " = " << c.value;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.member << " = " << c.value;
    }
  }
}

// Save paths are prefixed with "SslValue". Wrong types for storedTrucks, lockedTrucks,
// hardmodeOptions and buildings fail with the base request alone. The other checks are reached
// only when the request works on that part: the copy list and deployed lists when trimming "rig",
// a building when discovering, and a purpose entry when setting infinite recovery.
TEST(ApplySaveEdit, SavesOfAnUnexpectedShapeFailWithTheMemberNamed) {
  struct Case {
    const char* ssl;
    const char* extra;  // members set in the request
    const char* message;
  } cases[] = {
      {R"({"storedTrucks": []})", "{}", "SslValue.storedTrucks is not an object (found an array)"},
      {R"({"lockedTrucks": {}})", "{}", "SslValue.lockedTrucks is not an array (found an object)"},
      {R"({"storedTrucks": {"rig": 2}})", R"({"trucks": [{"id": "rig", "count": 1}]})",
       "SslValue.storedTrucks.rig is not an array (found a number)"},
      {R"({"storedTrucks": {"rig": [0, 1]}, "trucks": []})",
       R"({"trucks": [{"id": "rig", "count": 1}]})",
       "SslValue.trucks is not an object (found an array)"},
      {R"({"storedTrucks": {"rig": [0, 1]}, "trucks": {"m": {"trucks": 3}}})",
       R"({"trucks": [{"id": "rig", "count": 1}]})",
       "SslValue.trucks.m.trucks is not an array (found a number)"},
      {R"({"hardmodeOptions": null})", "{}",
       "SslValue.hardmodeOptions is not an object (found null)"},
      {R"({"fobsResources": {"m": {"resources": "full"}}})", R"({"resources": {"m": {}}})",
       "SslValue.fobsResources.m.resources is not an array (found a text)"},
      {R"({"buildings": {"m": [1]}})", R"({"discover_all_buildings": true})",
       "SslValue.buildings.m[0] is not an object (found a number)"},
      {R"({"buildings": []})", "{}", "SslValue.buildings is not an object (found an array)"},
      {R"({"levelsPurposes": {"m": 1}})", R"({"maps": [{"id": "m", "infiniteRecovery": true}]})",
       "SslValue.levelsPurposes.m is not an object (found a number)"},
  };
  for (const Case& c : cases) {
    JsonObject r = base_request();
    for (const auto& f : object(c.extra)) r[f.key()] = f.value();
    JsonObject v = object(c.ssl);
    try {
      apply_save_edit(v, r);
      ADD_FAILURE() << "no failure for " << c.ssl;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.ssl;
    }
  }
}

// Commas go every three digits, and the money form puts "$" before any sign, as in "$-1,234". The
// int64 minimum prints in full. Digit text and true are read as numbers, other text passes
// through, and null shows "None". The uint64 maximum lies past the int64 range and is printed
// plain, with no separators or "$".
TEST(NumberForms, CountedAndMoney) {
  struct Case {
    Json value;
    const char* counted;
    const char* money;
  } cases[] = {
      {0, "0", "$0"},
      {999, "999", "$999"},
      {1000, "1,000", "$1,000"},
      {1250000, "1,250,000", "$1,250,000"},
      {-1234, "-1,234", "$-1,234"},
      {-999, "-999", "$-999"},
      {std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808",
       "$-9,223,372,036,854,775,808"},
      {1234.9, "1,234", "$1,234"},  // made a whole number by truncation
      {"12345", "12,345", "$12,345"},
      {true, "1", "$1"},
      {"lots", "lots", "lots"},
      {nullptr, "None", "None"},
      {std::numeric_limits<std::uint64_t>::max(), "18446744073709551615", "18446744073709551615"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(counted_form(c.value), c.counted) << text(c.value);
    EXPECT_EQ(money_form(c.value), c.money) << text(c.value);
  }
}

// XP uses the counted form and money the dollar form. An empty save compared with an empty name,
// zero money, false skipTutorial and zero side objectives logs nothing, since absent values read
// as those. skipTutorial 1 and true both show "Yes" but are still logged, so from and to can
// match.
TEST(ComputeChangelog, GeneralValuesCompareByTheirText) {
  struct Case {
    const char* before;
    const char* after;
    const char* log;
  } cases[] = {
      {R"({"money": 1000, "xp": 5})", R"({"money": 1250000, "xp": 5})",
       R"([{"field":"Money","from":"$1,000","to":"$1,250,000","category":"general"}])"},
      {R"({"xp": 1234})", R"({"xp": 1235})",
       R"([{"field":"XP","from":"1,234","to":"1,235","category":"general"}])"},
      {R"({})",
       R"({"companyName": "", "money": 0, "skipTutorial": false,)"
       R"( "completedSideObjectivesCount": 0})",
       "[]"},
      {R"({"completedSideObjectivesCount": 2})", R"({"completedSideObjectivesCount": 1002})",
       R"([{"field":"Side Objectives Completed","from":"2","to":"1,002","category":"general"}])"},
      {R"({"skipTutorial": 1})", R"({"skipTutorial": true})",
       R"([{"field":"Skip Tutorial","from":"Yes","to":"Yes","category":"general"}])"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text(compute_changelog(object(c.before), object(c.after))), c.log) << c.before;
  }
}

// Map truck lists count distinct ids, so ["a","b","b"] is 2 trucks. Against ["b","c","d"], the
// unlocked entry counts the 2 ids added and the locked entry the 1 removed, both showing totals of
// 2 and 3. A value that is not a list reads as 0 trucks, and a map that loses none gets no locked
// entry.
TEST(ComputeChangelog, MapTrucksBuildingsAndStats) {
  const JsonObject before = object(R"({
    "unlockedTrucks": {"rb_map_04_salt_mines": ["a", "b", "b"], "rb_map_05_dam_break": "x"},
    "buildings": {"zone_x": [{"isDiscovered": true}, 5], "rb_map_04_salt_mines": {}},
    "profileStatistics": {"totalSunkenTruck": 1, "totalMoneyEarned": 999}})");
  const JsonObject after = object(R"({
    "unlockedTrucks": {"rb_map_04_salt_mines": ["b", "c", "d"], "rb_map_05_dam_break": ["a"]},
    "buildings": {"zone_x": [{"isDiscovered": true, "isDone": true}, 5],
                  "rb_map_04_salt_mines": [{"isDone": true}]},
    "profileStatistics": {"totalSunkenTruck": 1, "totalMoneyEarned": 1000, "vehiclesRecovered": 2}})");
  // A building item that is not an object counts in the total but never as done, so zone_x goes
  // from 0/2 to 1/2, and an object in place of a list is 0/0. "zone_x" is shown as it stands.
  // Stats use the counted form without "$", even for money earned, and a stat absent before reads
  // as 0.
  EXPECT_EQ(
      text(compute_changelog(before, after)),
      R"j([{"field":"Map trucks unlocked (Map 4 · Salt Mines)","from":"2 trucks",)j"
      R"j("to":"3 trucks (+2)","category":"trucks"},)j"
      R"j({"field":"Map trucks locked (Map 4 · Salt Mines)","from":"2 trucks",)j"
      R"j("to":"3 trucks (-1)","category":"trucks"},)j"
      R"j({"field":"Map trucks unlocked (Map 5 · Dam Break)","from":"0 trucks",)j"
      R"j("to":"1 trucks (+1)","category":"trucks"},)j"
      R"j({"field":"Buildings Completed (zone_x)","from":"0/2","to":"1/2","category":"buildings"},)j"
      R"j({"field":"Buildings Completed (Map 4 · Salt Mines)","from":"0/0","to":"1/1",)j"
      R"j("category":"buildings"},)j"
      R"j({"field":"Stat: Vehicles Recovered","from":"0","to":"2","category":"stats"},)j"
      R"j({"field":"Stat: Total Money Earned","from":"999","to":"1,000","category":"stats"}])j");
}

// Entries sort by code point: "Zed" (Z) before "b_rig" (b) before "émile_rig" (é). A copy value of
// true or false reads as 1 or 0 copies. "ghost" leaves lockedTrucks but is owned in neither state
// and gets no entry. "b_rig" shows as "B Rig", while "é" is not upper-cased.
TEST(ComputeChangelog, TrucksSortByCodePoint) {
  const JsonObject before = object(R"({"storedTrucks": {"émile_rig": [0], "b_rig": true},
      "lockedTrucks": ["ghost", "Zed"]})");
  const JsonObject after = object(R"({"storedTrucks": {"Zed": [0, 1], "b_rig": false},
      "lockedTrucks": []})");
  EXPECT_EQ(text(compute_changelog(before, after)),
            R"([{"field":"Truck owned: Zed","from":"0","to":"2","category":"trucks"},)"
            R"({"field":"Truck lock: Zed","from":"Locked","to":"Unlocked","category":"trucks"},)"
            R"({"field":"Truck owned: B Rig","from":"1","to":"0","category":"trucks"},)"
            R"({"field":"Truck owned: émile Rig","from":"1","to":"0","category":"trucks"}])");
}

// fuel false, vehicleCost 2 and recovery null log nothing against absent values, so each matches
// its option's absent reading. In the second case quarryZones null to 1 logs nothing, and
// vehicleCost null to 0 reads "Normal" to "Trivial".
TEST(ComputeChangelog, DifficultyLabels) {
  EXPECT_EQ(text(compute_changelog(object(R"({"hardmodeOptions": {"bridges": 0}})"),
                                   object(R"({"hardmodeOptions": {"bridges": 2, "fuel": false,)"
                                          R"( "vehicleCost": 2, "recovery": null}})"))),
            R"([{"field":"Difficulty: Bridge Costs","from":"Easy","to":"Tough",)"
            R"("category":"difficulty"}])");
  // A stored null reads as the default, as the view shows it: saving the
  // shown default logs nothing, and a real change starts from the default.
  EXPECT_EQ(text(compute_changelog(
                object(R"({"hardmodeOptions": {"quarryZones": null, "vehicleCost": null}})"),
                object(R"({"hardmodeOptions": {"quarryZones": 1, "vehicleCost": 0}})"))),
            R"([{"field":"Difficulty: Vehicle Cost","from":"Normal","to":"Trivial",)"
            R"("category":"difficulty"}])");
}

}  // namespace
}  // namespace haulvane::save
