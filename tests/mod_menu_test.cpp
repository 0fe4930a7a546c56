// The mod menu through its routes and its service: the mod list, the refusals
// in the order the interface relies on (with the pak and the state left as
// they were), records, backups and change logs, enabling and disabling every
// economy mod on the demo pak back to the exact bytes, settings changes in one
// rewrite, repeated and interrupted enables, the backups that cannot be
// written, entries a settings change covers for the first time, restoring,
// deleting and listing backups, and the pak edit lock.

#include "mods/mod_menu.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/api_error.h"
#include "core/files.h"
#include "core/json_text.h"
#include "demo/demo_install.h"
#include "mods/mod_data_source.h"
#include "mods/patchers_economy.h"
#include "pak/zip_reader.h"
#include "support/file_fixture.h"
#include "support/game_env.h"
#include "support/http_answer.h"
#include "support/test_env.h"
#include "support/zip_fixture.h"

namespace haulvane::mods {
namespace {

namespace fs = std::filesystem;
using testing::Answer;
using testing::kTestStamp;

// Truck library text placed at TRUCK_LIBRARY_ENTRY by install(). The concurrency test requires it
// back byte for byte, unusual spacing included, after whichever of sell_rusty or unlock_trucks won
// is uninstalled.
const std::string kLibrary =
    "trucks = {\n"
    " t_old = {\n"
    "  buyCost   =   1000\n"
    "  sellCost   =   0\n"
    "  isUnlockingInObjective   =   True\n"
    "  __type = \"TruckInfo\"\n"
    " }\n"
    " ai = {\n"
    "  buyCost   =   -1\n"
    "  __type = \"TruckInfo\"\n"
    " }\n"
    "}\n";
// Depot store text put at two of the DEPOT_STORE_FILES, so depot_prices reports two files. Prices
// scale from these values: a multiplier of 50 gives 1200*50/100 = 600 and 600*50/100 = 300, and
// 150 gives 1800 and 900.
const std::string kStore = "goods = [ { pricePurchase = 1200 priceSale = 600 } ]";
// Ranks entry at PLAYER_RANKS_ENTRY. xp_ranks scales requiredXp from it, so multipliers of 50, 20
// and 10 give 500, 200 and 100 in the tests below.
const std::string kRanks = "ranks = [ { requiredXp = 1000 } ]";
// Contents of kOtherEntry. The test patchers write that entry, so comparing against this text
// shows whether it was backed up and put back.
const std::string kOther = "other";
constexpr std::string_view kOtherEntry = "ssl/other/file.txt";
// An entry the installed pak lacks. The depot test patcher adds it at 77, and there are no earlier
// bytes of it to back up.
constexpr std::string_view kAddedEntry = "ssl/new/added.txt";

// The entries of an archive by name.
std::map<std::string, std::string> entries_of(const fs::path& pak) {
  const pak::ZipReader r = pak::ZipReader::open(pak);
  std::map<std::string, std::string> out;
  for (const pak::CentralEntry& e : r.entries()) out[e.name] = r.read(e);
  return out;
}

// Depot prices for the tests of failures: price_multiplier 1 fails, 2 gives
// nothing, 77 also writes an entry the pak has and one it lacks.
pak::EntryMap test_depot_prices(const PatchInput& in) {
  const Json v = property_or(in.properties, "price_multiplier", Json(50));
  if (v == Json(1)) throw PatchError("bad value");
  if (v == Json(2)) return {};
  pak::EntryMap out = _apply_depot_prices(in);
  if (v == Json(77)) {
    out.set(std::string(kOtherEntry), "patched");
    out.set(std::string(kAddedEntry), "added");
  }
  return out;
}

// A patcher for a mod with a real-valued property: the value's text in one entry.
pak::EntryMap test_terraforming(const PatchInput& in) {
  pak::EntryMap out;
  out.set(std::string(kOtherEntry),
          "depth = " + value_text(number_of(in.properties.at("dig_depth"), "dig_depth")));
  return out;
}

// Patcher lookup handed to the fixture's own ModMenu. The two test patchers replace depot_prices
// and terraforming, and every other id resolves exactly as find_patcher does.
Patcher test_patchers(std::string_view id) {
  if (id == "depot_prices") return test_depot_prices;
  if (id == "terraforming") return test_terraforming;
  return find_patcher(id);
}

// Status and message of a caught ApiError. The defaults, status 0 and an empty message, mean the
// call returned without one.
struct Refusal {
  int status = 0;
  std::string message;
};

// Runs f and turns an ApiError into a Refusal. Any other exception passes through and fails the
// test, and a normal return yields the default Refusal.
template <class F>
Refusal refusal_of(F&& f) {
  try {
    f();
  } catch (const ApiError& e) {
    return {e.status(), e.what()};
  }
  return {};
}

// Fixture giving each test a fresh temporary directory and a test server built on it. menu_ is a
// ModMenu for direct calls: it shares the server editor's environment, paths, locator and pak but
// uses test_patchers.
class ModMenuTest : public ::testing::Test {
 protected:
  ModMenuTest()
      : server_(testing::make_test_environment(tmp_.path())),
        menu_(editor().env(), editor().paths(), editor().locator(), editor().pak(), test_patchers) {
  }

  Editor& editor() { return server_.editor(); }
  // Path where the game pak lives under the temporary directory. The file exists only after
  // install() or install_game_pak.
  fs::path pak() const { return testing::game_pak_under(tmp_.path()); }
  // Writes a pak holding the truck library, two of the depot store files, the ranks entry and
  // kOtherEntry, and points the editor at it. Only two store files are present, which gives the
  // file_count of 2 the depot tests expect.
  void install() {
    testing::install_game_pak(editor(), pak(),
                              {{std::string(TRUCK_LIBRARY_ENTRY), kLibrary},
                               {std::string(DEPOT_STORE_FILES[0]), kStore},
                               {std::string(DEPOT_STORE_FILES[5]), kStore},
                               {std::string(PLAYER_RANKS_ENTRY), kRanks},
                               {std::string(kOtherEntry), kOther}});
  }
  // "<no pak>" stands in when there is no file, so byte comparisons also work before install() and
  // after the pak is moved away.
  std::string pak_bytes() const { return read_file_bytes(pak()).value_or("<no pak>"); }
  // Reads one entry from the pak as it is now, or "<missing>" when the entry is absent.
  std::string entry(std::string_view name) const {
    return pak::ZipReader::open(pak()).read(name).value_or("<missing>");
  }
  Answer post(const std::string& path, const std::string& body) {
    return testing::http_post(server_, path, body);
  }
  Answer get(const std::string& path) { return testing::http_get(server_, path); }
  // The state file recording enabled mods. Tests that must leave nothing recorded check that it
  // does not exist at all.
  fs::path state_file() { return editor().paths().get_config_dir() / "builtin_mods.json"; }
  std::string state_text() { return read_file_bytes(state_file()).value_or("<no state>"); }
  // The state as an object, for looking up single records. state_text() is used instead wherever
  // the exact formatting matters.
  JsonObject state() { return json_text::read_json_object_or_empty(state_file()); }
  fs::path backups() { return editor().paths().get_builtin_backup_dir(); }
  std::string backup(std::string_view mod, std::string_view entry) {
    return read_file_bytes(backups() / std::string(mod) / safe_name(entry)).value_or("<none>");
  }
  // Parses the change log kept in the mod's backup folder, next to its entry backups.
  Json changelog(std::string_view mod) {
    return json_text::parse(read_whole_file(backups() / std::string(mod) / "changelog.json"));
  }
  JsonObject props(std::string_view text) { return json_text::parse(text).as_object(); }
  // The error text of a JSON answer, or "<no error>" when the body is not an object or has no
  // error field. A missing error therefore never matches an expected message.
  std::string error_of(const Answer& a) {
    return a.body.is_object() && a.body.as_object().contains("error")
               ? std::string(a.body.at("error").as_string())
               : "<no error>";
  }

  // Members are initialised in declaration order: tmp_ must come before server_, which uses its
  // path, and server_ before menu_, which uses its editor.
  testing::TempDir tmp_;
  testing::TestServer server_;
  ModMenu menu_;
};

// ---------------------------------------------------------------- the mod list

TEST_F(ModMenuTest, TheListShowsStateConflictsAndWhetherThePakIsThere) {
  // Before install(), pak_found is false and all 23 catalogue mods come back in CODE_MODS order.
  // Each is unavailable and not installed, with no saved values or conflicts, and carries its
  // definition's properties.
  Answer a = get("/api/modmenu/builtin");
  ASSERT_EQ(a.status, 200);
  EXPECT_EQ(a.body.at("pak_found"), Json(false));
  const JsonArray& mods = a.body.at("mods").as_array();
  ASSERT_EQ(mods.size(), 23u);
  for (std::size_t i = 0; i < mods.size(); ++i) {
    const JsonObject& m = mods[i].as_object();
    EXPECT_EQ(m.at("id"), Json(CODE_MODS[i].id));
    EXPECT_EQ(m.at("available"), Json(false));
    // has_patcher follows find_patcher itself, not the fixture's test_patchers.
    EXPECT_EQ(m.at("has_patcher"), Json(find_patcher(CODE_MODS[i].id) != nullptr));
    EXPECT_EQ(m.at("installed"), Json(false));
    EXPECT_EQ(m.at("saved_properties"), Json(JsonObject()));
    EXPECT_EQ(m.at("active_conflicts"), Json(JsonArray()));
    EXPECT_EQ(m.at("properties"), mod_definition_json(CODE_MODS[i]).at("properties"));
  }

  // After sell_rusty is enabled at 40, every mod becomes available but only sell_rusty is
  // installed, with exactly the values sent. unlock_trucks lists it under its display name as an
  // active conflict.
  install();
  ASSERT_EQ(
      post("/api/modmenu/toggle", R"({"mod_id": "sell_rusty", "properties": {"sell_percent": 40}})")
          .status,
      200);
  a = get("/api/modmenu/builtin");
  EXPECT_EQ(a.body.at("pak_found"), Json(true));
  for (const Json& m : a.body.at("mods").as_array()) {
    const std::string id(m.at("id").as_string());
    EXPECT_EQ(m.at("available"), Json(true)) << id;
    EXPECT_EQ(m.at("installed"), Json(id == "sell_rusty")) << id;
    EXPECT_EQ(json_text::compact(m.at("saved_properties")),
              id == "sell_rusty" ? R"({"sell_percent":40})" : "{}")
        << id;
    EXPECT_EQ(json_text::compact(m.at("active_conflicts")),
              id == "unlock_trucks" ? R"(["Sell Rusty Trucks"])" : "[]")
        << id;
  }
}

// ---------------------------------------------------------------- refusals

TEST_F(ModMenuTest, RefusalsComeInTheirOrderAndChangeNothing) {
  // One request per row: with_pak picks the phase the row runs in, followed by the expected status
  // and error text. A missing action means an enable, while an explicit null is as invalid as an
  // unknown word. Ids must match a catalogue id exactly, so a non-string, differently cased or
  // path-like id is an unknown mod.
  struct Case {
    bool with_pak;
    const char* path;
    const char* body;
    int status;
    const char* error;
  } cases[] = {
      // toggle: the id, then the pak, then the action
      {false, "/api/modmenu/toggle", R"({"mod_id": "nope", "action": "x"})", 404, "Unknown mod"},
      {false, "/api/modmenu/toggle", R"({"mod_id": "xp_ranks", "action": "x"})", 404,
       "PAK not found. Set your game path first."},
      {false, "/api/modmenu/toggle", R"({"mod_id": "xp_ranks"})", 404,
       "PAK not found. Set your game path first."},
      {true, "/api/modmenu/toggle", R"({"mod_id": "xp_ranks", "action": "x"})", 400,
       "Invalid action"},
      {true, "/api/modmenu/toggle", R"({"mod_id": "xp_ranks", "action": null})", 400,
       "Invalid action"},
      {true, "/api/modmenu/toggle", R"({"mod_id": "xp_ranks", "action": "uninstall"})", 400,
       "Mod is not installed"},
      {true, "/api/modmenu/toggle", R"({"mod_id": "longer_winch"})", 500,
       "No apply function for mod 'longer_winch'"},
      {true, "/api/modmenu/toggle", R"({"mod_id": "xp_ranks", "properties": [1]})", 400,
       "Invalid properties"},
      {true, "/api/modmenu/toggle", R"({"mod_id": "xp_ranks", "properties": "x"})", 400,
       "Invalid properties"},
      // unknown ids and missing bodies
      {true, "/api/modmenu/toggle", "", 404, "Unknown mod"},
      {true, "/api/modmenu/toggle", "null", 404, "Unknown mod"},
      {true, "/api/modmenu/toggle", R"({"mod_id": 5})", 404, "Unknown mod"},
      {true, "/api/modmenu/toggle", R"({"mod_id": "XP_RANKS"})", 404, "Unknown mod"},
      {true, "/api/modmenu/toggle", R"({"mod_id": "../xp_ranks"})", 404, "Unknown mod"},
      // update_props: the id, then enabled, then the pak
      {false, "/api/modmenu/update_props", R"({"mod_id": "nope"})", 404, "Unknown mod"},
      {false, "/api/modmenu/update_props", R"({"mod_id": "xp_ranks"})", 400,
       "Mod is not installed. Enable it first."},
      {true, "/api/modmenu/update_props", "", 404, "Unknown mod"},
      // backups: a mod id that is missing, or names no folder of its own
      {true, "/api/modmenu/restore_backup", "", 400, "No mod_id"},
      {true, "/api/modmenu/restore_backup", R"({"mod_id": ""})", 400, "No mod_id"},
      {true, "/api/modmenu/restore_backup", R"({"mod_id": 7})", 400, "No mod_id"},
      {true, "/api/modmenu/delete_backup", R"({})", 400, "No mod_id"},
      {true, "/api/modmenu/restore_backup", R"({"mod_id": "xp_ranks"})", 404, "Backup not found"},
  };
  // Backup ids that are dot names, contain a separator, or look like a drive or an absolute path.
  // Both backup routes must answer 404 Backup not found for each of them.
  const char* climbing[] = {"..",  ".",    "../config", "../../LocalAppData",
                            "a/b", "a\\b", "c:x",       "/tmp"};
  // A file in the config directory that must survive every refused delete_backup. It is checked
  // once both phases are over.
  fs::create_directories(editor().paths().get_config_dir());
  atomic_write(editor().paths().get_config_dir() / "keep.json", "{}");

  // The first phase runs without a pak, the second with one. After each, the pak bytes ("<no pak>"
  // in the first) must be unchanged, and there must be no state file and no backup folder.
  for (bool with_pak : {false, true}) {
    if (with_pak) install();
    const std::string pak_before = pak_bytes();
    for (const Case& c : cases) {
      if (c.with_pak != with_pak) continue;
      Answer a = post(c.path, c.body);
      EXPECT_EQ(a.status, c.status) << c.path << " " << c.body;
      EXPECT_EQ(error_of(a), c.error) << c.path << " " << c.body;
    }
    if (with_pak) {
      for (const char* id : climbing) {
        for (const char* route : {"/api/modmenu/restore_backup", "/api/modmenu/delete_backup"}) {
          Answer a = post(route, json_text::compact(JsonObject{{"mod_id", id}}));
          EXPECT_EQ(a.status, 404) << route << " " << id;
          EXPECT_EQ(error_of(a), "Backup not found") << route << " " << id;
        }
      }
    }
    EXPECT_EQ(pak_bytes(), pak_before);
    EXPECT_FALSE(fs::exists(state_file()));
    EXPECT_TRUE(testing::sorted_names_in(backups()).empty());
  }
  EXPECT_TRUE(fs::exists(editor().paths().get_config_dir() / "keep.json"));

  // A conflicting mod is named; the first stays as it was enabled.
  ASSERT_EQ(post("/api/modmenu/toggle", R"({"mod_id": "sell_rusty"})").status, 200);
  const std::string pak_before = pak_bytes();
  const std::string state_before = state_text();
  // The conflict is refused with 409, naming the installed mod by display name. update_props on
  // the conflicting mod is 400 because that mod is not enabled, and neither call changes the pak
  // or the state.
  Answer a = post("/api/modmenu/toggle", R"({"mod_id": "unlock_trucks"})");
  EXPECT_EQ(a.status, 409);
  EXPECT_EQ(error_of(a),
            "Conflicts with 'Sell Rusty Trucks' which is currently installed. Uninstall it first.");
  a = post("/api/modmenu/update_props", R"({"mod_id": "unlock_trucks"})");
  EXPECT_EQ(a.status, 400);
  EXPECT_EQ(pak_bytes(), pak_before);
  EXPECT_EQ(state_text(), state_before);
  // Backups of an enabled mod cannot be deleted.
  a = post("/api/modmenu/delete_backup", R"({"mod_id": "sell_rusty"})");
  EXPECT_EQ(a.status, 400);
  EXPECT_EQ(error_of(a), "Mod is currently enabled. Disable it first.");

  // A record of a mod this build has no patcher for (written by a later build, say).
  JsonObject with_winch = state();
  // A record for longer_winch is put in the state by hand so that update_props passes the enabled
  // check and reaches the patcher lookup. Its 500 message is worded differently from the toggle
  // one, and the state text is put back afterwards.
  with_winch["longer_winch"] = JsonObject{{"properties", JsonObject{{"max_length", 60}}}};
  atomic_write(state_file(), json_text::file(with_winch, 2, true));
  a = post("/api/modmenu/update_props", R"({"mod_id": "longer_winch"})");
  EXPECT_EQ(a.status, 500);
  EXPECT_EQ(error_of(a), "No apply function for 'longer_winch'");
  EXPECT_EQ(pak_bytes(), pak_before);
  atomic_write(state_file(), state_before);

  // An enabled mod whose pak went away.
  fs::rename(pak(), pak().string() + ".away");
  a = post("/api/modmenu/update_props", R"({"mod_id": "sell_rusty"})");
  EXPECT_EQ(a.status, 404);
  EXPECT_EQ(error_of(a), "PAK not found.");
  a = post("/api/modmenu/restore_backup", R"({"mod_id": "sell_rusty"})");
  EXPECT_EQ(a.status, 404);
  EXPECT_EQ(error_of(a), "PAK not found");
  EXPECT_EQ(state_text(), state_before);
}

// ---------------------------------------------------------------- records and change logs

TEST_F(ModMenuTest, AnEnableRecordsBacksUpAndLogsASettingsChangeAppends) {
  install();
  // Enabling depot_prices at 50 answers with the two store entries it wrote. The first store holds
  // the halved prices, and both backups hold kStore as it was before the mod.
  Answer a = post(
      "/api/modmenu/toggle",
      R"({"mod_id": "depot_prices", "action": "install", "properties": {"price_multiplier": 50}})");
  ASSERT_EQ(a.status, 200);
  EXPECT_EQ(json_text::compact(a.body), R"({"action":"installed","file_count":2,"ok":true})");
  const std::string store0(DEPOT_STORE_FILES[0]), store5(DEPOT_STORE_FILES[5]);
  EXPECT_EQ(entry(store0), "goods = [ { pricePurchase = 600 priceSale = 300 } ]");
  EXPECT_EQ(backup("depot_prices", store0), kStore);
  EXPECT_EQ(backup("depot_prices", store5), kStore);
  // The mod's folder holds exactly the change log and one flattened file per entry. safe_name
  // turns the entry's path into a single file name, as the next assertion pins.
  EXPECT_EQ(testing::sorted_names_in(backups() / "depot_prices"),
            (std::vector<std::string>{"changelog.json", safe_name(store0), safe_name(store5)}));
  EXPECT_EQ(
      safe_name(store0),
      "ssl__autogen_designer_wizard__buildings__auto_building_store__auto_building_store.cls");

  // files and map are spelled out with the indentation they have in the state text: two spaces per
  // level, and record keys in the order id, date, files, backup_map, properties.
  const std::string files = "[\n      \"" + store0 + "\",\n      \"" + store5 + "\"\n    ]";
  const std::string map = "{\n      \"" + store0 + "\": \"" + safe_name(store0) + "\",\n      \"" +
                          store5 + "\": \"" + safe_name(store5) + "\"\n    }";
  EXPECT_EQ(state_text(),
            std::string("{\n  \"depot_prices\": {\n    \"id\": \"depot_prices\",\n") +
                "    \"date\": \"" + kTestStamp + "\",\n    \"files\": " + files +
                ",\n    \"backup_map\": " + map +
                ",\n    \"properties\": {\n      \"price_multiplier\": 50\n    }\n  }\n}");
  // The change log repeats the record's files and properties. Its changes list starts with one
  // enable entry that carries each value as {"value": ...}.
  EXPECT_EQ(
      json_text::compact(changelog("depot_prices")),
      std::string(R"({"mod_id":"depot_prices","mod_name":"Depot Prices","action":"install",)") +
          R"("timestamp":")" + kTestStamp + R"(","files":[")" + store0 + R"(",")" + store5 +
          R"("],"properties":{"price_multiplier":50},"changes":[{"type":"enable",)" +
          R"("description":"Enabled \"Depot Prices\"","properties":{"price_multiplier":{"value":50}}}]})");

  // The unknown property x is dropped from both the answer and the record, so only known
  // properties are kept.
  a = post("/api/modmenu/update_props",
           R"({"mod_id": "depot_prices", "properties": {"price_multiplier": 150, "x": 1}})");
  ASSERT_EQ(a.status, 200);
  EXPECT_EQ(json_text::compact(a.body), R"({"ok":true,"properties":{"price_multiplier":150}})");
  // Scaled from the entries as they were before the mod, not from the 50 % prices.
  EXPECT_EQ(entry(store5), "goods = [ { pricePurchase = 1800 priceSale = 900 } ]");
  // A settings change leaves the existing backup alone.
  EXPECT_EQ(backup("depot_prices", store5), kStore);
  const JsonObject record = state().at("depot_prices").as_object();
  EXPECT_EQ(json_text::compact(record.at("properties")), R"({"price_multiplier":150})");
  // The update entry holds only changed properties, each as old, new and its label, and the log's
  // top-level properties follow the latest values.
  const Json log = changelog("depot_prices");
  ASSERT_EQ(log.at("changes").as_array().size(), 2u);
  EXPECT_EQ(json_text::compact(log.at("changes").as_array()[1]),
            std::string(R"({"type":"update","timestamp":")") + kTestStamp +
                R"(","description":"Updated settings","diff":{"price_multiplier":)"
                R"({"old":50,"new":150,"label":"Price Multiplier"}}})");
  EXPECT_EQ(json_text::compact(log.at("properties")), R"({"price_multiplier":150})");

  // The same values again: no change to log.
  ASSERT_EQ(post("/api/modmenu/update_props",
                 R"({"mod_id": "depot_prices", "properties": {"price_multiplier": 150.9}})")
                .status,
            200);
  // 150.9 is taken as the stored 150, so nothing changed and no third entry is logged.
  EXPECT_EQ(changelog("depot_prices").at("changes").as_array().size(), 2u);

  // A change log that does not parse is started again.
  atomic_write(backups() / "depot_prices" / "changelog.json", "{not json");
  ASSERT_EQ(post("/api/modmenu/update_props",
                 R"({"mod_id": "depot_prices", "properties": {"price_multiplier": 10}})")
                .status,
            200);
  // The restarted log still lists both files, taken from the record. It holds only the latest
  // change, whose old value of 150 also comes from the record.
  const Json fresh = changelog("depot_prices");
  EXPECT_EQ(fresh.at("files").as_array().size(), 2u);
  ASSERT_EQ(fresh.at("changes").as_array().size(), 1u);
  EXPECT_EQ(json_text::compact(fresh.at("changes").as_array()[0].at("diff")),
            R"({"price_multiplier":{"old":150,"new":10,"label":"Price Multiplier"}})");
}

// dig_depth sent as the integer 2 is handled as a real, so the patcher's text and the state file
// both show 2.0. deform_speed_multiplier, which was not sent, is stored as 100 with no point, as
// the record's last property.
TEST_F(ModMenuTest, RealValuesKeepTheirPointInTheStateFile) {
  install();
  menu_.toggle("terraforming", "install", json_text::parse(R"({"dig_depth": 2})"));
  EXPECT_EQ(entry(kOtherEntry), "depth = 2.0");
  EXPECT_NE(state_text().find("\"dig_depth\": 2.0,"), std::string::npos) << state_text();
  EXPECT_NE(state_text().find("\"deform_speed_multiplier\": 100\n"), std::string::npos);
  // Read back, the value is still a real.
  EXPECT_TRUE(state().at("terraforming").at("properties").at("dig_depth").is_double());
}

TEST_F(ModMenuTest, AModThatProducesNothingIsRecordedWithItsValuesOnly) {
  // With only kOtherEntry in the pak, xp_ranks has nothing to patch. The answer reports patched 0,
  // and the record keeps just the properties, with no files, date or backup map. No backup folder
  // is made, and the pak stays byte for byte.
  testing::install_game_pak(editor(), pak(), {{std::string(kOtherEntry), kOther}});
  const std::string before = pak_bytes();
  Answer a =
      post("/api/modmenu/toggle", R"({"mod_id": "xp_ranks", "properties": {"xp_multiplier": 5}})");
  ASSERT_EQ(a.status, 200);
  EXPECT_EQ(json_text::compact(a.body), R"({"ok":true,"patched":0})");
  EXPECT_EQ(json_text::compact(state()), R"({"xp_ranks":{"properties":{"xp_multiplier":5}}})");
  EXPECT_EQ(pak_bytes(), before);
  EXPECT_FALSE(fs::exists(backups() / "xp_ranks"));
  // Uninstalling that mod removes its record and leaves the pak alone, so the state becomes an
  // empty object.
  EXPECT_EQ(
      json_text::compact(
          post("/api/modmenu/toggle", R"({"mod_id": "xp_ranks", "action": "uninstall"})").body),
      R"({"action":"uninstalled","ok":true})");
  EXPECT_EQ(pak_bytes(), before);
  EXPECT_EQ(json_text::compact(state()), "{}");
}

TEST_F(ModMenuTest, PropertyValuesOfTheWrongKindTakeTheDefault) {
  install();
  // Each xp_multiplier value sent, paired with what the state stores; the default here is 100.
  // Non-numbers, null, arrays, objects and numbers too large (1e30, the largest 64-bit unsigned
  // value) fall back to it. 65.7 is cut to 65, true counts as 1, a number string with spaces
  // around it is read, and -5 is kept.
  struct Case {
    const char* sent;
    const char* stored;
  } cases[] = {
      {R"("abc")", "100"},    {"null", "100"}, {"[50]", "100"},
      {R"({"v": 1})", "100"}, {"1e30", "100"}, {"18446744073709551615", "100"},
      {"65.7", "65"},         {"true", "1"},   {R"(" 40 ")", "40"},
      {"-5", "-5"},
  };
  // Each case enables and then uninstalls, and the ranks entry must be back to kRanks before the
  // next value is tried.
  for (const Case& c : cases) {
    const std::string body =
        std::string(R"({"mod_id": "xp_ranks", "properties": {"xp_multiplier": )") + c.sent + "}}";
    Answer a = post("/api/modmenu/toggle", body);
    ASSERT_EQ(a.status, 200) << c.sent;
    EXPECT_EQ(json_text::compact(state().at("xp_ranks").at("properties")),
              std::string(R"({"xp_multiplier":)") + c.stored + "}")
        << c.sent;
    ASSERT_EQ(
        post("/api/modmenu/toggle", R"({"mod_id": "xp_ranks", "action": "uninstall"})").status,
        200);
    EXPECT_EQ(entry(PLAYER_RANKS_ENTRY), kRanks) << c.sent;
  }
}

// FolderSource reads only plain relative names of files under its root. Parent steps, a leading
// slash, doubled or back slashes, a directory, a missing name and the empty string all fail.
// outside.txt sits next to the root to check that ../ cannot reach it.
TEST(ModDataFolder, FilesBelowItByPlainRelativeNames) {
  testing::TempDir tmp;
  const fs::path root = tmp.path() / "mods";
  fs::create_directories(root / "interactive_trees");
  atomic_write(root / "interactive_trees" / "a.sso", "A");
  atomic_write(root / "top.txt", "T");
  atomic_write(tmp.path() / "outside.txt", "secret");
  const FolderSource source(root);
  EXPECT_EQ(source.read("interactive_trees/a.sso"), "A");
  EXPECT_EQ(source.read("top.txt"), "T");
  for (const char* bad : {"../outside.txt", "interactive_trees/../../outside.txt", "/top.txt",
                          "interactive_trees//a.sso", "interactive_trees", "missing", "",
                          "interactive_trees\\a.sso"}) {
    EXPECT_FALSE(source.read(bad)) << bad;
  }
  // list returns every file below the prefix with forward slashes, here in sorted order. A root
  // that does not exist lists nothing and reads nothing.
  EXPECT_EQ(source.list(""), (std::vector<std::string>{"interactive_trees/a.sso", "top.txt"}));
  EXPECT_EQ(source.list("interactive_trees/"),
            (std::vector<std::string>{"interactive_trees/a.sso"}));
  EXPECT_TRUE(FolderSource(tmp.path() / "none").list("").empty());
  EXPECT_FALSE(FolderSource(tmp.path() / "none").read("top.txt"));
}

// ---------------------------------------------------------------- the demo pak, back to the byte

TEST(DemoPakMods, EnablingChangingAndDisablingLeaveEveryEntryAsItWas) {
  // Each economy mod runs twice against the demo pak, the second time with a settings change
  // between enable and disable. Both times the pak must end with exactly the original names and
  // bytes.
  testing::TempDir tmp;
  const demo::DemoInstallation inst = demo::install_demo(tmp.path() / "demo", {});
  testing::TestServer server(testing::make_test_environment(tmp.path()));
  server.editor().locator().set_game_pak_path(inst.pak.string());
  const auto original = entries_of(inst.pak);
  auto post = [&](const std::string& body) {
    return testing::http_post(server, "/api/modmenu/toggle", body).status;
  };

  // Each mod's first and second property sets. The second set is sent to update_props and must
  // change the entries.
  struct Case {
    const char* id;
    const char* first;
    const char* second;
  } cases[] = {
      {"sell_rusty", R"({"sell_percent": 60})", R"({"sell_percent": 5})"},
      {"unlock_trucks", R"({"buy_price": 2500})", R"({"buy_price": 1})"},
      {"depot_prices", R"({"price_multiplier": 10})", R"({"price_multiplier": 200})"},
      {"resource_prices", R"({"price_multiplier": 30})", R"({"price_multiplier": 170})"},
      {"intermap_costs", R"({"railway_cost": 60})", R"({"airway_cost": 0})"},
      {"recycling_values", R"({"value_multiplier": 50})", R"({"value_multiplier": 500})"},
      {"difficulty_tweaker", R"({"fuel_consumption": 10})", R"({"convoy_reward": 500})"},
      {"xp_ranks", R"({"xp_multiplier": 10})", R"({"xp_multiplier": 200})"},
      {"factory_recipes", R"({"input_multiplier": 10})", R"({"input_multiplier": 200})"},
  };
  for (const Case& c : cases) {
    for (bool change : {false, true}) {
      const std::string enable =
          std::string(R"({"mod_id": ")") + c.id + R"(", "properties": )" + c.first + "}";
      ASSERT_EQ(post(enable), 200) << c.id;
      const auto enabled = entries_of(inst.pak);
      std::size_t changed = 0;
      // enabled.at throws for a name the enabled pak lacks. Together with the size check, this
      // means the names must stay the same while at least one entry's bytes change.
      for (const auto& [name, bytes] : original) changed += enabled.at(name) != bytes;
      EXPECT_GT(changed, 0u) << c.id;
      EXPECT_EQ(enabled.size(), original.size()) << c.id;
      if (change) {
        const std::string update =
            std::string(R"({"mod_id": ")") + c.id + R"(", "properties": )" + c.second + "}";
        ASSERT_EQ(testing::http_post(server, "/api/modmenu/update_props", update).status, 200)
            << c.id;
        EXPECT_NE(entries_of(inst.pak), enabled) << c.id;
      }
      ASSERT_EQ(post(std::string(R"({"action": "uninstall", "mod_id": ")") + c.id + "\"}"), 200)
          << c.id;
      // entries_of compares names and contents only, so the archive may be laid out differently as
      // long as every entry is back.
      EXPECT_TRUE(entries_of(inst.pak) == original) << c.id << (change ? " after a change" : "");
    }
  }
}

// ---------------------------------------------------------------- repeated and interrupted enables

TEST_F(ModMenuTest, ARepeatedEnableChangesTheSettingsAndKeepsTheFirstBackups) {
  install();
  ASSERT_EQ(
      post("/api/modmenu/toggle", R"({"mod_id": "xp_ranks", "properties": {"xp_multiplier": 50}})")
          .status,
      200);
  // A second enable of an installed mod acts as a settings change. 20 is applied to the original
  // 1000, giving 200 rather than 100 from the 500 the first enable left. The first backup stays,
  // and the log gains a second entry.
  Answer a =
      post("/api/modmenu/toggle", R"({"mod_id": "xp_ranks", "properties": {"xp_multiplier": 20}})");
  ASSERT_EQ(a.status, 200);
  EXPECT_EQ(json_text::compact(a.body), R"({"action":"installed","file_count":1,"ok":true})");
  EXPECT_EQ(entry(PLAYER_RANKS_ENTRY), "ranks = [ { requiredXp = 200 } ]");
  EXPECT_EQ(backup("xp_ranks", PLAYER_RANKS_ENTRY), kRanks);
  EXPECT_EQ(changelog("xp_ranks").at("changes").as_array().size(), 2u);
  ASSERT_EQ(post("/api/modmenu/toggle", R"({"mod_id": "xp_ranks", "action": "uninstall"})").status,
            200);
  EXPECT_EQ(entry(PLAYER_RANKS_ENTRY), kRanks);
}

TEST_F(ModMenuTest, AnEnableThatDidNotFinishIsTakenUpWhereItStopped) {
  install();
  const fs::path folder = backups() / "xp_ranks";
  // The enable ran its rewrite and stopped before the state was saved.
  ASSERT_EQ(
      post("/api/modmenu/toggle", R"({"mod_id": "xp_ranks", "properties": {"xp_multiplier": 50}})")
          .status,
      200);
  // The marker is written with the record's own backup map and the state is emptied. The pak
  // therefore holds the 500 requirement while nothing records the mod.
  ModBackups::write_marker(folder, state().at("xp_ranks").at("backup_map").as_object());
  atomic_write(state_file(), "{}");
  EXPECT_EQ(entry(PLAYER_RANKS_ENTRY), "ranks = [ { requiredXp = 500 } ]");

  // The next enable reads the marked backups as the bytes before the mod, so 20 of 1000 is 200.
  // The marker is removed once that enable completes.
  ASSERT_EQ(
      post("/api/modmenu/toggle", R"({"mod_id": "xp_ranks", "properties": {"xp_multiplier": 20}})")
          .status,
      200);
  // From the bytes before the mod, not from the half-price ranks.
  EXPECT_EQ(entry(PLAYER_RANKS_ENTRY), "ranks = [ { requiredXp = 200 } ]");
  EXPECT_EQ(backup("xp_ranks", PLAYER_RANKS_ENTRY), kRanks);
  EXPECT_FALSE(fs::exists(folder / std::string(kEnableMarker)));
  ASSERT_EQ(post("/api/modmenu/toggle", R"({"mod_id": "xp_ranks", "action": "uninstall"})").status,
            200);
  EXPECT_EQ(entry(PLAYER_RANKS_ENTRY), kRanks);

  // Without a marker a folder left behind is stale: the backups are taken afresh.
  ASSERT_EQ(
      post("/api/modmenu/toggle", R"({"mod_id": "xp_ranks", "properties": {"xp_multiplier": 50}})")
          .status,
      200);
  // restore_backup puts kRanks back and drops the record but keeps the folder. A new pak with
  // requiredXp 3000 and a stray file in that folder then follow.
  ASSERT_EQ(post("/api/modmenu/restore_backup", R"({"mod_id": "xp_ranks"})").status, 200);
  testing::install_game_pak(
      editor(), pak(), {{std::string(PLAYER_RANKS_ENTRY), "ranks = [ { requiredXp = 3000 } ]"}});
  atomic_write(folder / "ssl__stale__entry.cls", "stale");
  // Enabling at 50 starts from the new bytes, 3000 to 1500. The old backup is replaced with the
  // new bytes, and the stray file is cleared.
  ASSERT_EQ(
      post("/api/modmenu/toggle", R"({"mod_id": "xp_ranks", "properties": {"xp_multiplier": 50}})")
          .status,
      200);
  EXPECT_EQ(entry(PLAYER_RANKS_ENTRY), "ranks = [ { requiredXp = 1500 } ]");
  EXPECT_EQ(backup("xp_ranks", PLAYER_RANKS_ENTRY), "ranks = [ { requiredXp = 3000 } ]");
  EXPECT_FALSE(fs::exists(folder / "ssl__stale__entry.cls"));
}

TEST_F(ModMenuTest, AFailedEnableRewriteKeepsThePakAndItsMarkedBackups) {
  install();
  const std::string before = pak_bytes();
  // A non-empty directory at the pak's path plus ".tmp" makes the enable's pak rewrite fail with
  // 500.
  const fs::path blocker = pak().string() + ".tmp";
  fs::create_directories(blocker);
  atomic_write(blocker / "keep", "x");
  Answer a = post("/api/modmenu/toggle", R"({"mod_id": "xp_ranks"})");
  EXPECT_EQ(a.status, 500);
  // The pak and state stay as they were, but the backups are already written and marked. The next
  // enable therefore picks them up as an unfinished one.
  EXPECT_EQ(pak_bytes(), before);
  EXPECT_FALSE(fs::exists(state_file()));
  EXPECT_TRUE(fs::exists(backups() / "xp_ranks" / std::string(kEnableMarker)));
  fs::remove_all(blocker);
  // With the directory gone, the retry at 10 gives 100 from the marked kRanks.
  ASSERT_EQ(
      post("/api/modmenu/toggle", R"({"mod_id": "xp_ranks", "properties": {"xp_multiplier": 10}})")
          .status,
      200);
  EXPECT_EQ(entry(PLAYER_RANKS_ENTRY), "ranks = [ { requiredXp = 100 } ]");
  EXPECT_EQ(backup("xp_ranks", PLAYER_RANKS_ENTRY), kRanks);
}

// ---------------------------------------------------------------- backups that fail, entries that
// are new

TEST_F(ModMenuTest, ABackupThatCannotBeWrittenFailsTheEnableBeforeThePakIsTouched) {
  install();
  const std::string before = pak_bytes();
  // A file where the mod's backup folder belongs.
  atomic_write(backups() / "depot_prices", "in the way");
  // Backups are written before the pak. A failure there answers 500 with a "Backup failed: "
  // message and leaves the pak and state untouched.
  Answer a = post("/api/modmenu/toggle", R"({"mod_id": "depot_prices"})");
  EXPECT_EQ(a.status, 500);
  EXPECT_TRUE(error_of(a).starts_with("Backup failed: ")) << error_of(a);
  EXPECT_EQ(pak_bytes(), before);
  EXPECT_FALSE(fs::exists(state_file()));

  // A disk too full for the backup files.
  fs::remove(backups() / "depot_prices");
  {
    // FileSizeLimit limits file writes only inside this block, so the assertions after it run
    // without the limit.
    testing::FileSizeLimit full(4);
    a = post("/api/modmenu/toggle", R"({"mod_id": "depot_prices"})");
  }
  EXPECT_EQ(a.status, 500);
  EXPECT_TRUE(error_of(a).starts_with("Backup failed: ")) << error_of(a);
  EXPECT_EQ(pak_bytes(), before);
}

TEST_F(ModMenuTest, ASettingsChangeBacksUpEntriesItCoversForTheFirstTime) {
  install();
  // Enabled with default values, the store prices halve. The update at 77 then also writes
  // kOtherEntry, which the pak has, and kAddedEntry, which it lacks.
  menu_.toggle("depot_prices", "install", Json());
  menu_.update_props("depot_prices", json_text::parse(R"({"price_multiplier": 77})"));
  EXPECT_EQ(entry(kOtherEntry), "patched");
  EXPECT_EQ(entry(kAddedEntry), "added");
  // The record's files grow to four, with the new entry last, but the backup map grows only to
  // three. kOtherEntry gets a backup of its original bytes, while kAddedEntry gets none because
  // the pak had nothing there.
  const JsonObject record = state().at("depot_prices").as_object();
  EXPECT_EQ(record.at("files").as_array().size(), 4u);
  EXPECT_EQ(record.at("files").as_array().back(), Json(kAddedEntry));
  EXPECT_EQ(record.at("backup_map").as_object().size(), 3u);
  EXPECT_EQ(record.at("backup_map").at(kOtherEntry), Json(safe_name(kOtherEntry)));
  EXPECT_EQ(backup("depot_prices", kOtherEntry), kOther);

  // Again: the entry is not backed up a second time.
  menu_.update_props("depot_prices", json_text::parse(R"({"price_multiplier": 77})"));
  // Had the entry been backed up again, its backup would now hold "patched".
  EXPECT_EQ(backup("depot_prices", kOtherEntry), kOther);

  // Back to the plain output: the entry it no longer covers goes back in the same rewrite.
  menu_.update_props("depot_prices", json_text::parse(R"({"price_multiplier": 50})"));
  EXPECT_EQ(entry(kOtherEntry), kOther);

  // Uninstalling while kOtherEntry is covered again puts both it and the stores back from their
  // backups.
  menu_.update_props("depot_prices", json_text::parse(R"({"price_multiplier": 77})"));
  menu_.toggle("depot_prices", "uninstall", Json());
  EXPECT_EQ(entry(kOtherEntry), kOther);
  EXPECT_EQ(entry(DEPOT_STORE_FILES[0]), kStore);
  EXPECT_EQ(entry(kAddedEntry), "added");  // what the mod added stays
}

TEST_F(ModMenuTest, ASettingsChangeThatFailsPutsTheBackupsBackAndKeepsTheRecord) {
  install();
  menu_.toggle("depot_prices", "install", Json());
  const std::string record = json_text::compact(state());
  EXPECT_EQ(entry(DEPOT_STORE_FILES[0]), "goods = [ { pricePurchase = 600 priceSale = 300 } ]");

  // A patcher that throws during a settings change answers 500 "Apply failed: ...". The store
  // entries are back to kStore from the backups, and the record is unchanged.
  Refusal r = refusal_of(
      [&] { menu_.update_props("depot_prices", json_text::parse(R"({"price_multiplier": 1})")); });
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(r.message, "Apply failed: bad value");
  EXPECT_EQ(entry(DEPOT_STORE_FILES[0]), kStore);
  EXPECT_EQ(json_text::compact(state()), record);

  // An empty patcher output is refused as "No files generated." with the same outcome.
  r = refusal_of(
      [&] { menu_.update_props("depot_prices", json_text::parse(R"({"price_multiplier": 2})")); });
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(r.message, "No files generated.");
  EXPECT_EQ(entry(DEPOT_STORE_FILES[5]), kStore);
  EXPECT_EQ(json_text::compact(state()), record);

  // An enable whose patcher fails writes nothing and records nothing.
  r = refusal_of([&] {
    // The uninstall succeeds first and removes the record. The install that follows throws, so the
    // state ends empty with no new record.
    menu_.toggle("depot_prices", "uninstall", Json());
    menu_.toggle("depot_prices", "install", json_text::parse(R"({"price_multiplier": 1})"));
  });
  EXPECT_EQ(r.status, 500);
  EXPECT_EQ(r.message, "Apply failed: bad value");
  EXPECT_EQ(json_text::compact(state()), "{}");
}

TEST_F(ModMenuTest, ASettingsChangeIsOneRewriteThatLeavesThePakWhenItFails) {
  install();
  ASSERT_EQ(
      post("/api/modmenu/toggle", R"({"mod_id": "xp_ranks", "properties": {"xp_multiplier": 50}})")
          .status,
      200);
  const std::string enabled = pak_bytes();
  const std::string record = state_text();
  // The same kind of directory at the pak's path plus ".tmp" makes the settings change's rewrite
  // fail, and the state text must stay as it was after the enable.
  const fs::path blocker = pak().string() + ".tmp";
  fs::create_directories(blocker);
  atomic_write(blocker / "keep", "x");
  Answer a = post("/api/modmenu/update_props",
                  R"({"mod_id": "xp_ranks", "properties": {"xp_multiplier": 10}})");
  EXPECT_EQ(a.status, 500);
  EXPECT_EQ(pak_bytes(), enabled);  // not the backups, not the new values
  EXPECT_EQ(state_text(), record);
  fs::remove_all(blocker);
}

// ---------------------------------------------------------------- restore, delete, list

TEST_F(ModMenuTest, RestoreWritesTheBackupsBackAndDeleteThenRemovesThem) {
  install();
  ASSERT_EQ(post("/api/modmenu/toggle", R"({"mod_id": "depot_prices"})").status, 200);
  ASSERT_EQ(post("/api/modmenu/toggle", R"({"mod_id": "xp_ranks"})").status, 200);
  // Restoring depot_prices writes both store backups back and drops only its own record. xp_ranks,
  // enabled with default values, keeps its record, and the depot folder stays.
  Answer a = post("/api/modmenu/restore_backup", R"({"mod_id": "depot_prices"})");
  ASSERT_EQ(a.status, 200);
  EXPECT_EQ(json_text::compact(a.body), R"({"ok":true,"restored_files":2})");
  EXPECT_EQ(entry(DEPOT_STORE_FILES[0]), kStore);
  EXPECT_EQ(json_text::compact(state().at("xp_ranks").at("properties")),
            R"({"xp_multiplier":100})");
  EXPECT_FALSE(state().contains("depot_prices"));
  EXPECT_TRUE(fs::is_directory(backups() / "depot_prices"));

  // Again, on a mod that is no longer enabled: the files go back, the state stays.
  const std::string state_before = state_text();
  EXPECT_EQ(post("/api/modmenu/restore_backup", R"({"mod_id": "depot_prices"})").status, 200);
  EXPECT_EQ(state_text(), state_before);

  // Deleting is refused for the still-enabled xp_ranks and succeeds for depot_prices with a bare
  // ok answer. A second delete then finds no folder.
  EXPECT_EQ(post("/api/modmenu/delete_backup", R"({"mod_id": "xp_ranks"})").status, 400);
  a = post("/api/modmenu/delete_backup", R"({"mod_id": "depot_prices"})");
  EXPECT_EQ(json_text::compact(a.body), R"({"ok":true})");
  EXPECT_FALSE(fs::exists(backups() / "depot_prices"));
  EXPECT_EQ(post("/api/modmenu/delete_backup", R"({"mod_id": "depot_prices"})").status, 404);

  // A folder that cannot be deleted.
  fs::create_directories(backups() / "stuck");
  atomic_write(backups() / "stuck" / "ssl__a.txt", "a");
  {
    // Immutable tries to make the file undeletable. Where it cannot, ok() is false and the 500
    // check is skipped; once the block ends, the file can be deleted again.
    testing::Immutable stuck(backups() / "stuck" / "ssl__a.txt");
    if (stuck.ok()) {
      a = post("/api/modmenu/delete_backup", R"({"mod_id": "stuck"})");
      EXPECT_EQ(a.status, 500);
      EXPECT_NE(error_of(a), "<no error>");
    }
  }
  EXPECT_EQ(post("/api/modmenu/delete_backup", R"({"mod_id": "stuck"})").status, 200);

  // A folder with nothing to restore.
  fs::create_directories(backups() / "empty_one");
  // A folder holding only a change log has no entry backups, so restore answers 400.
  ModBackups::write_changelog(backups() / "empty_one", JsonObject{{"mod_id", "empty_one"}});
  a = post("/api/modmenu/restore_backup", R"({"mod_id": "empty_one"})");
  EXPECT_EQ(a.status, 400);
  EXPECT_EQ(error_of(a), "No backup files found");
}

TEST_F(ModMenuTest, TheBackupListShowsEachFolderNewestFirst) {
  install();
  ASSERT_EQ(post("/api/modmenu/toggle", R"({"mod_id": "depot_prices"})").status, 200);
  const fs::path root = backups();
  // A folder of a mod the catalogue does not know, with a change log that does
  // not parse, an unfinished enable's marker and a file in a sub-folder.
  testing::put_dated(root / "old_mod" / "ssl__a.txt", std::string(1000, 'a'), 3);
  testing::put_dated(root / "old_mod" / "changelog.json", "{broken", 3);
  testing::put_dated(root / "old_mod" / std::string(kEnableMarker), "{}", 3);
  testing::put_dated(root / "old_mod" / "nested" / "b.txt", std::string(1100, 'b'), 3);
  fs::last_write_time(root / "old_mod", testing::past_time(3));
  // One with a change log of another time; a plain file, which is no backup.
  testing::put_dated(root / "xp_ranks" / "changelog.json",
                     R"({"timestamp": "2025-01-31_14-05-09", "mod_id": "xp_ranks"})", 4);
  fs::last_write_time(root / "xp_ranks", testing::past_time(4));
  // A plain file at the top of the backup directory is not listed, so only the three folders
  // appear.
  atomic_write(root / "stray.txt", "x");

  Answer a = get("/api/modmenu/list_backups");
  ASSERT_EQ(a.status, 200);
  EXPECT_EQ(a.body.at("backup_dir"), Json(root.string()));
  const JsonArray& list = a.body.at("backups").as_array();
  ASSERT_EQ(list.size(), 3u);
  // depot_prices takes its name, icon and category from the catalogue. It counts its two entry
  // backups but not the change log, and it is active because it is enabled.
  const JsonObject& depot = list[0].as_object();
  EXPECT_EQ(depot.at("name"), Json("depot_prices"));
  EXPECT_EQ(depot.at("mod_name"), Json("Depot Prices"));
  EXPECT_EQ(depot.at("icon"), Json("resources"));
  EXPECT_EQ(depot.at("category"), Json("Economy"));
  EXPECT_EQ(depot.at("ts"), Json("2025-03-01 14:05:09"));
  EXPECT_EQ(depot.at("file_count"), Json(2));
  EXPECT_EQ(depot.at("is_active"), Json(true));
  EXPECT_EQ(depot.at("changelog").at("mod_id"), Json("depot_prices"));
  // size_kb counts every file in the folder, change log included, in KiB rounded to one decimal.
  const double kb = static_cast<double>(2 * kStore.size() +
                                        fs::file_size(root / "depot_prices" / "changelog.json")) /
                    1024.0;
  EXPECT_EQ(depot.at("size_kb"), Json(std::round(kb * 10) / 10));

  const JsonObject& ranks = list[1].as_object();
  EXPECT_EQ(ranks.at("name"), Json("xp_ranks"));
  // The change log's stamp is shown with a space between date and time and with colons inside the
  // time.
  EXPECT_EQ(ranks.at("ts"), Json("2025-01-31 14:05:09"));
  // xp_ranks has only a change log, so it counts no files, and it is not enabled.
  EXPECT_EQ(ranks.at("file_count"), Json(0));
  EXPECT_EQ(ranks.at("is_active"), Json(false));

  const JsonObject& old = list[2].as_object();
  EXPECT_EQ(old.at("name"), Json("old_mod"));
  // A folder the catalogue does not know shows its own name, the icon "settings" and an empty
  // category. Its unparsable change log shows as null, and its time comes from the folder's
  // modification time through the environment's clock.
  EXPECT_EQ(old.at("mod_name"), Json("old_mod"));
  EXPECT_EQ(old.at("icon"), Json("settings"));
  EXPECT_EQ(old.at("category"), Json(""));
  EXPECT_EQ(old.at("changelog"), Json());
  const auto folder_time = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
      std::chrono::file_clock::to_sys(testing::past_time(3)));
  EXPECT_EQ(old.at("ts"), Json(editor().env().clock->local(folder_time).display()));
  // Only ssl__a.txt counts as a backup file, not the change log, the marker or the nested file.
  // Every file counts toward the size: 2109 / 1024 is about 2.06, shown as 2.1.
  EXPECT_EQ(old.at("file_count"), Json(1));
  EXPECT_EQ(old.at("size_kb"), Json(2.1));  // (1000 + 7 + 2 + 1100) / 1024
}

// ---------------------------------------------------------------- the state file and the lock

TEST_F(ModMenuTest, TheStateKeepsTheOrderOfEnablingAndSurvivesABrokenFile) {
  install();
  // xp_ranks is enabled first, then disabled and enabled again, and its record moves to the end.
  // The state keeps mods in the order they were last enabled.
  for (const char* id : {"xp_ranks", "depot_prices", "sell_rusty"}) {
    ASSERT_EQ(post("/api/modmenu/toggle", std::string(R"({"mod_id": ")") + id + "\"}").status, 200);
  }
  ASSERT_EQ(post("/api/modmenu/toggle", R"({"mod_id": "xp_ranks", "action": "uninstall"})").status,
            200);
  ASSERT_EQ(post("/api/modmenu/toggle", R"({"mod_id": "xp_ranks"})").status, 200);
  std::vector<std::string> order;
  for (const auto& kv : state()) order.emplace_back(kv.key());
  EXPECT_EQ(order, (std::vector<std::string>{"depot_prices", "sell_rusty", "xp_ranks"}));

  // A state file that does not parse counts as no mods enabled, and the next enable writes a state
  // holding only its own record.
  atomic_write(state_file(), "{ not json");
  Answer a = get("/api/modmenu/builtin");
  for (const Json& m : a.body.at("mods").as_array()) EXPECT_EQ(m.at("installed"), Json(false));
  ASSERT_EQ(post("/api/modmenu/toggle", R"({"mod_id": "resource_prices"})").status, 200);
  EXPECT_EQ(state().size(), 1u);
}

TEST_F(ModMenuTest, ModOperationsWaitForThePakEditLock) {
  install();
  // While this test holds the pak edit lock, the toggle thread is blocked. After 300 ms it has not
  // answered and has not even written a backup.
  std::unique_lock<std::mutex> held = editor().pak().edit_lock();
  std::atomic<int> answered{0};
  std::thread enable([&] {
    post("/api/modmenu/toggle", R"({"mod_id": "xp_ranks"})");
    ++answered;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(answered.load(), 0);
  EXPECT_FALSE(fs::exists(backups() / "xp_ranks"));
  // Reading the list takes no part in the lock.
  EXPECT_EQ(get("/api/modmenu/builtin").status, 200);
  EXPECT_EQ(get("/api/modmenu/list_backups").status, 200);
  // Releasing the lock lets the enable finish, so the thread can be joined and its backup checked.
  held.unlock();
  enable.join();
  EXPECT_EQ(answered.load(), 1);
  EXPECT_EQ(backup("xp_ranks", PLAYER_RANKS_ENTRY), kRanks);
}

TEST_F(ModMenuTest, OfTwoConflictingEnablesAtOnceOneWins) {
  install();
  // Three rounds of the same race. Each round uninstalls the winner, so the library entry is back
  // to kLibrary before the next round.
  for (int round = 0; round < 3; ++round) {
    int statuses[2] = {0, 0};
    std::thread a(
        [&] { statuses[0] = post("/api/modmenu/toggle", R"({"mod_id": "sell_rusty"})").status; });
    std::thread b([&] {
      statuses[1] = post("/api/modmenu/toggle", R"({"mod_id": "unlock_trucks"})").status;
    });
    a.join();
    b.join();
    // One request is accepted and the other refused as a conflict, whichever runs first, and only
    // one record exists.
    EXPECT_EQ(std::min(statuses[0], statuses[1]), 200);
    EXPECT_EQ(std::max(statuses[0], statuses[1]), 409);
    EXPECT_EQ(state().size(), 1u);
    // statuses[0] holds sell_rusty's answer, so a 200 there makes it the winner.
    const std::string winner = statuses[0] == 200 ? "sell_rusty" : "unlock_trucks";
    ASSERT_EQ(post("/api/modmenu/toggle", R"({"action": "uninstall", "mod_id": ")" + winner + "\"}")
                  .status,
              200);
    EXPECT_EQ(entry(TRUCK_LIBRARY_ENTRY), kLibrary);
  }
}

}  // namespace
}  // namespace haulvane::mods
