// The save routes against a real save folder: choosing the folder and listing
// slots, loading and saving with backups and change logs, the error answers,
// bad saves and bad requests that must leave the slot untouched, backup
// listing and restore, and the fog and terrain resets of per-map files.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/files.h"
#include "core/json_text.h"
#include "save/ssf1_codec.h"
#include "support/http_answer.h"
#include "support/save_fixture.h"
#include "support/test_env.h"

namespace haulvane::save {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::TestServer;

using testing::Answer;
using testing::kTestStamp;

// A small save document: SslValue's member order, the doubles gameTime and ratio (1.0 included)
// and the top-level version let the tests check that a save keeps order and number kinds.
const char* kDocument = R"({
  "SslValue": {
    "companyName": "Dune Haulers",
    "money": 1000,
    "xp": 5,
    "hardmodeOptions": {"bridges": 0},
    "storedTrucks": {"mule_t1_cargo_res": [0, 1, 2]},
    "lockedTrucks": [],
    "trucks": {"rb_map_01_storm_preparation": {"trucks": [{"name": "mule_t1_cargo_res"}]}},
    "gameTime": 3725.5,
    "ratio": 1.0
  },
  "version": 7
})";

// Each test gets a fresh temporary environment and a saves folder whose SLOT_1 holds CompleteSave
// and CompleteSaveBackup, both the encoded document.
class SaveRoutes : public ::testing::Test {
 protected:
  // tmp_ is declared before server_, so it already exists when this initializer passes its path;
  // reordering the members would hand the server a folder not yet built.
  SaveRoutes() : server_(testing::make_test_environment(tmp_.path())) {
    saves_ = tmp_.path() / "saves";
    slot_ = saves_ / "SLOT_1";
    fs::create_directories(slot_);
    // original_ is kept as the reference bytes for checking that a failed or refused call left the
    // slot alone.
    original_ = testing::save_file_bytes(json_text::parse(kDocument));
    atomic_write(slot_ / "CompleteSave", original_);
    atomic_write(slot_ / "CompleteSaveBackup", original_);
  }

  Answer get(const std::string& path) { return testing::http_get(server_, path); }
  Answer post(const std::string& path, const std::string& body) {
    return testing::http_post(server_, path, body);
  }
  // A folder must be chosen before any slot route answers anything other than "No save dir".
  void choose_folder() { ASSERT_EQ(post("/api/set_dir", dir_body(saves_)).status, 200); }
  static std::string dir_body(const fs::path& dir) {
    return json_text::compact(JsonObject{{"dir", dir.string()}});
  }

  // A file that cannot be read compares as "<missing>", which no real content equals.
  std::string file(const fs::path& p) { return read_file_bytes(p).value_or("<missing>"); }
  // Backups live under the app's data paths, not in the saves folder.
  fs::path backup_root() { return server_.editor().paths().get_save_backup_dir(); }
  std::vector<std::string> backups() { return testing::sorted_names_in(backup_root()); }

  // The view sent back unchanged except for what `edit` changes.
  std::string edit_request(const std::function<void(JsonObject&)>& edit) {
    // Loading also fills the server's cached bytes for the slot, which a later save needs.
    Answer view = get("/api/load/SLOT_1");
    EXPECT_EQ(view.status, 200);
    JsonObject req = view.body.as_object();
    // The view shows the statistics beside the session texts; a request sends
    // the statistics alone.
    Json stats = req["stats"].as_object()["profileStatistics"];
    req["stats"] = stats;
    // The edit runs after the statistics are reduced, so an edit can still remove or replace them.
    edit(req);
    return json_text::compact(req);
  }

  TempDir tmp_;
  TestServer server_;
  fs::path saves_, slot_;
  std::string original_;
};

// Only folders whose names begin with SLOT_ in any letter case are listed; those ending in _TEMP
// in any case, other folders, and a plain file named like a slot are left out, and SLOT_1 and
// SLOT_2 come before slot_1.
TEST_F(SaveRoutes, FolderChoiceListsOnlySlotFoldersAndIsRemembered) {
  for (const char* name : {"SLOT_2", "slot_1", "SLOT_TEMP", "Backup", "sLoT_temp"}) {
    fs::create_directories(saves_ / name);
  }
  atomic_write(saves_ / "SLOT_3", "a file, not a slot");

  Answer set = post("/api/set_dir", dir_body(saves_));
  ASSERT_EQ(set.status, 200);
  EXPECT_EQ(json_text::compact(set.body), R"({"slots":["SLOT_1","SLOT_2","slot_1"]})");
  Answer slots = get("/api/slots");
  EXPECT_EQ(slots.body.at("save_dir"), Json(saves_.string()));

  Answer init = get("/api/init");
  ASSERT_EQ(init.status, 200);
  EXPECT_EQ(init.body.at("save_dir"), Json(saves_.string()));
  // init also reports the 11 levels and the app data folder.
  EXPECT_EQ(init.body.at("all_levels").as_array().size(), 11u);
  EXPECT_EQ(init.body.at("app_data_dir"), Json(server_.editor().paths().root().string()));

  // A folder that cannot be listed is refused but stays chosen.
  Answer missing = post("/api/set_dir", dir_body(saves_ / "gone"));
  // A folder that cannot be listed gets a 400 with its path in the error, yet it still replaces
  // the remembered choice, so the slot list now fails too.
  EXPECT_EQ(missing.status, 400);
  EXPECT_NE(missing.body.at("error").as_string().find("gone"), std::string::npos);
  EXPECT_EQ(get("/api/slots").status, 400);
  // A body without dir is refused.
  EXPECT_EQ(post("/api/set_dir", "{}").status, 400);
  // The remembered folder only counts while it exists.
  EXPECT_TRUE(get("/api/init").body.at("save_dir").is_null());
  fs::create_directories(saves_ / "gone");
  // Once the folder exists again, init reports it.
  EXPECT_EQ(get("/api/init").body.at("save_dir"), Json((saves_ / "gone").string()));
}

// Without a chosen folder, each slot route answers 400 with the same error body, whatever the
// request body holds.
TEST_F(SaveRoutes, WithoutAFolderEverySlotRouteAnswersNoSaveDir) {
  struct Case {
    const char* method;
    const char* path;
  } cases[] = {
      {"GET", "/api/load/SLOT_1"},       {"POST", "/api/save/SLOT_1"},
      {"POST", "/api/backup/SLOT_1"},    {"POST", "/api/restore_backup"},
      {"POST", "/api/clear_fog"},        {"POST", "/api/reset_map_files"},
      {"POST", "/api/append_changelog"},
  };
  for (const Case& c : cases) {
    Answer a = std::string(c.method) == "GET" ? get(c.path) : post(c.path, "{}");
    EXPECT_EQ(a.status, 400) << c.path;
    EXPECT_EQ(json_text::compact(a.body), R"({"error":"No save dir"})") << c.path;
  }
  // The slot list still answers normally with a null folder, and the backup list works because
  // backups are not kept under the saves folder.
  EXPECT_EQ(json_text::compact(get("/api/slots").body), R"({"save_dir":null,"slots":[]})");
  EXPECT_EQ(get("/api/list_backups").status, 200);
}

TEST_F(SaveRoutes, SaveWritesBothFilesTheBackupAndItsChangeLog) {
  choose_folder();
  // CompleteSave is dated five hours back, so the backup can be shown to keep the slot's file
  // times.
  fs::last_write_time(slot_ / "CompleteSave",
                      fs::file_time_type::clock::now() - std::chrono::hours(5));
  auto old_mtime = fs::last_write_time(slot_ / "CompleteSave");
  // The company name holds non-ASCII letters, to check that they reach both the change log and the
  // file unescaped.
  std::string request = edit_request([](JsonObject& r) {
    r["general"].as_object()["money"] = 1250000;
    r["general"].as_object()["companyName"] = "Dünen & Co";
    r["do_backup"] = true;
  });

  Answer saved = post("/api/save/SLOT_1", request);
  ASSERT_EQ(saved.status, 200) << json_text::compact(saved.body);
  // A backup asked for with the save is named from the slot, the test stamp and _auto.
  std::string backup = std::string("SLOT_1_") + kTestStamp + "_auto";
  EXPECT_EQ(saved.body.at("backup_name"), Json(backup));
  const JsonArray& log = saved.body.at("changelog").as_array();
  // The change log lists the company name before money, and shows money with a dollar sign and
  // thousands separators.
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(
      json_text::compact(log[0]),
      R"({"category":"general","field":"Company Name","from":"Dune Haulers","to":"Dünen & Co"})");
  EXPECT_EQ(json_text::compact(log[1]),
            R"({"category":"general","field":"Money","from":"$1,000","to":"$1,250,000"})");

  // Both files hold the same new save; members keep their order and kinds.
  std::string written = file(slot_ / "CompleteSave");
  // Both files of the slot hold the same newly written bytes.
  EXPECT_EQ(written, file(slot_ / "CompleteSaveBackup"));
  Json doc = decode_completesave(written);
  const JsonObject& ssl = doc.at("SslValue").as_object();
  EXPECT_EQ(ssl.at("money"), Json(1250000));
  // ratio was written as 1.0 and must still decode as a double, not an integer.
  EXPECT_TRUE(ssl.at("gameTime").is_double());
  EXPECT_TRUE(ssl.at("ratio").is_double());
  // Member order survives: companyName stays first in SslValue, and SslValue stays first in the
  // document.
  EXPECT_EQ(ssl.begin()->key(), "companyName");
  EXPECT_EQ(doc.as_object().begin()->key(), "SslValue");
  // The written file must read the same through the helper's second reader as the decoded
  // document.
  EXPECT_EQ(testing::python_read_save(slot_ / "CompleteSave"), testing::python_form(doc));

  // The backup is the slot as it was, with its times, plus the change log.
  fs::path bdir = backup_root() / backup;
  // The backup holds the slot's bytes from before the save, and its time is the earlier one set
  // above.
  EXPECT_EQ(file(bdir / "CompleteSave"), original_);
  EXPECT_EQ(fs::last_write_time(bdir / "CompleteSave"), old_mtime);
  // The backup's changelog.json records version 1, the slot, the stamp, the creation time and the
  // same changes the response returned.
  Json changelog = json_text::parse(file(bdir / "changelog.json"));
  EXPECT_EQ(changelog.at("version"), Json(1));
  EXPECT_EQ(changelog.at("slot"), Json("SLOT_1"));
  EXPECT_EQ(changelog.at("timestamp"), Json(kTestStamp));
  EXPECT_EQ(changelog.at("created"), Json("2025-03-01T14:05:09.123456"));
  EXPECT_EQ(changelog.at("changes"), saved.body.at("changelog"));
  // The file is indented by two spaces and holds non-ASCII text as written.
  EXPECT_NE(file(bdir / "changelog.json").find("\n  \"version\": 1"), std::string::npos);
  EXPECT_NE(file(bdir / "changelog.json").find("Dünen"), std::string::npos);

  // The next save starts from the bytes just written, not from the load.
  Answer again = post("/api/save/SLOT_1", edit_request([](JsonObject&) {}));
  ASSERT_EQ(again.status, 200);
  EXPECT_TRUE(again.body.at("backup_name").is_null());
  EXPECT_EQ(json_text::compact(again.body.at("changelog")), "[]");
  EXPECT_EQ(backups(), std::vector<std::string>{backup});
}

TEST_F(SaveRoutes, MissingSlotsBadNamesAndBadSavesAreRefusedWithoutACacheEntry) {
  choose_folder();
  // Names without a CompleteSave, including ".." and an escaped backslash, answer 404 with the
  // name as decoded, so %5C shows as a backslash.
  struct NotFound {
    std::string path, error;
  } not_found[] = {
      {"/api/load/SLOT_9", "No CompleteSave in SLOT_9"},
      {"/api/load/..", "No CompleteSave in .."},
      {"/api/load/SLOT_1%5C..", "No CompleteSave in SLOT_1\\.."},
  };
  for (const NotFound& c : not_found) {
    Answer a = get(c.path);
    EXPECT_EQ(a.status, 404) << c.path;
    EXPECT_EQ(a.body.at("error"), Json(c.error)) << c.path;
  }
  // Nothing has been loaded in this test yet, so a save is refused.
  EXPECT_EQ(post("/api/save/SLOT_1", "{}").body.at("error"), Json("Slot not loaded"));

  std::string good = testing::save_file_bytes(json_text::parse(kDocument));
  // Only the wrong magic has a fixed message; an empty message matches any error, since finding ""
  // returns 0.
  struct Bad {
    const char* what;
    std::string bytes;
    const char* message;  // a part of the error text
  } bad[] = {
      {"wrong magic", "SSF2" + good.substr(4),
       "Not a valid Haulvane save file (missing SSF1 magic)."},
      {"truncated", good.substr(0, good.size() - 9), ""},
      {"garbage", "SSF1" + std::string(200, 'x'), ""},
      {"not UTF-8", encode_ssf1_raw("SSF1", "{\"a\": \"\xff\"}"), ""},
      {"not JSON", encode_ssf1_raw("SSF1", "{\"a\": "), ""},
  };
  // Every bad file answers 500 with a trace naming the decode step and caches nothing, so a save
  // is still refused.
  for (const Bad& c : bad) {
    atomic_write(slot_ / "CompleteSave", c.bytes);
    Answer a = get("/api/load/SLOT_1");
    EXPECT_EQ(a.status, 500) << c.what;
    EXPECT_NE(a.body.at("error").as_string().find(c.message), std::string::npos) << c.what;
    EXPECT_NE(a.body.at("trace").as_string().find("decoding CompleteSave"), std::string::npos)
        << c.what;
    EXPECT_EQ(post("/api/save/SLOT_1", "{}").body.at("error"), Json("Slot not loaded")) << c.what;
  }
  // A failed load keeps the bytes of the last good one.
  atomic_write(slot_ / "CompleteSave", good);
  ASSERT_EQ(get("/api/load/SLOT_1").status, 200);
  atomic_write(slot_ / "CompleteSave", bad[0].bytes);
  EXPECT_EQ(get("/api/load/SLOT_1").status, 500);
  EXPECT_NE(post("/api/save/SLOT_1", "{}").body.at("error"), Json("Slot not loaded"));
}

TEST_F(SaveRoutes, ABadRequestWritesNothingEvenWithABackupAsked) {
  choose_folder();
  // Each edit breaks one part of the request, and the error must name that part.
  struct Case {
    const char* what;
    std::function<void(JsonObject&)> edit;
    const char* message;
  } cases[] = {
      {"no general", [](JsonObject& r) { r.erase("general"); }, "general"},
      {"trucks not an array", [](JsonObject& r) { r["trucks"] = "x"; }, "trucks"},
      {"money not a number", [](JsonObject& r) { r["general"].as_object()["money"] = "lots"; },
       "money"},
      {"a map without its id",
       [](JsonObject& r) { r["maps"].as_array()[0].as_object().erase("id"); }, "id"},
  };
  // do_backup is set in every case, yet both slot files and the backup folder stay untouched, so
  // the request is rejected before any backup or write.
  for (const Case& c : cases) {
    std::string request = edit_request([&](JsonObject& r) {
      c.edit(r);
      r["do_backup"] = true;
    });
    Answer a = post("/api/save/SLOT_1", request);
    EXPECT_EQ(a.status, 500) << c.what;
    EXPECT_NE(a.body.at("error").as_string().find(c.message), std::string::npos)
        << c.what << ": " << a.body.at("error").as_string();
    EXPECT_TRUE(a.body.as_object().contains("trace")) << c.what;
    EXPECT_EQ(file(slot_ / "CompleteSave"), original_) << c.what;
    EXPECT_EQ(file(slot_ / "CompleteSaveBackup"), original_) << c.what;
    EXPECT_TRUE(backups().empty()) << c.what;
  }
}

TEST_F(SaveRoutes, ALoadedSlotIsNeverWrittenIntoAnotherFolder) {
  choose_folder();
  // The request is built from the slot as loaded in the first folder.
  std::string request = edit_request([](JsonObject&) {});
  fs::path other = tmp_.path() / "other";
  // Another folder with its own SLOT_1 and different bytes.
  std::string theirs = testing::save_file_bytes(JsonObject{{"SslValue", JsonObject{{"money", 7}}}});
  fs::create_directories(other / "SLOT_1");
  atomic_write(other / "SLOT_1" / "CompleteSave", theirs);

  // After the folder changes, the same slot name counts as unloaded, and the other folder's file
  // is not overwritten.
  ASSERT_EQ(post("/api/set_dir", dir_body(other)).status, 200);
  EXPECT_EQ(post("/api/save/SLOT_1", request).body.at("error"), Json("Slot not loaded"));
  EXPECT_EQ(file(other / "SLOT_1" / "CompleteSave"), theirs);
  // Back in the first folder its loaded slot can still be saved.
  choose_folder();
  EXPECT_EQ(post("/api/save/SLOT_1", request).status, 200);
}

TEST_F(SaveRoutes, ConcurrentSavesOfOneSlotAreSerialised) {
  choose_folder();
  std::vector<std::string> requests;
  // Six requests, all built from the same loaded view, differ only in xp, from 100 to 105.
  for (int i = 0; i < 6; ++i) {
    requests.push_back(
        edit_request([i](JsonObject& r) { r["general"].as_object()["xp"] = 100 + i; }));
  }
  std::vector<int> statuses(requests.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    // The threads capture statuses and requests by reference; each writes only its own index.
    threads.emplace_back([&, i] { statuses[i] = post("/api/save/SLOT_1", requests[i]).status; });
  }
  for (auto& t : threads) t.join();
  // All six succeed; the two final files match and hold one of the requested xp values.
  for (int s : statuses) EXPECT_EQ(s, 200);
  std::string written = file(slot_ / "CompleteSave");
  EXPECT_EQ(written, file(slot_ / "CompleteSaveBackup"));
  std::int64_t xp = decode_completesave(written).at("SslValue").at("xp").as_int64();
  EXPECT_GE(xp, 100);
  EXPECT_LE(xp, 105);
  // A write that did not finish would leave a .tmp file beside the slot files.
  for (const auto& e : fs::directory_iterator(slot_)) {
    EXPECT_FALSE(e.path().filename().string().ends_with(".tmp")) << e.path();
  }
}

TEST_F(SaveRoutes, BackupsListWithTheirKindTimeSummaryAndChangeLog) {
  choose_folder();
  // Left in the slot by an earlier restore: it belongs to that backup, not to new ones.
  atomic_write(slot_ / "changelog.json", R"({"changes": ["stale"]})");
  // The slot folder is dated 30 minutes back, and the new backup folder must take this time.
  fs::last_write_time(slot_, fs::file_time_type::clock::now() - std::chrono::minutes(30));
  // An empty body makes a manual backup named from the slot and the stamp, with no suffix.
  Answer manual = post("/api/backup/SLOT_1", "");
  ASSERT_EQ(manual.status, 200);
  fs::path manual_dir = backup_root() / (std::string("SLOT_1_") + kTestStamp);
  EXPECT_EQ(manual.body.at("path"), Json(manual_dir.string()));
  // The same second again takes the next free one, so both backups are kept.
  Answer second = post("/api/backup/SLOT_1", "");
  ASSERT_EQ(second.status, 200);
  EXPECT_EQ(second.body.at("path"), Json((backup_root() / "SLOT_1_2025-03-01_14-05-10").string()));
  // This second backup is removed, so the listing below has four entries.
  fs::remove_all(backup_root() / "SLOT_1_2025-03-01_14-05-10");
  // A slot folder that does not exist answers 500 with its name.
  Answer missing = post("/api/backup/SLOT_8", "");
  EXPECT_EQ(missing.status, 500);
  EXPECT_EQ(missing.body.at("error"), Json("Slot folder SLOT_8 not found"));

  // Three hand-made backups: a pre-restore one with a readable save, a folder whose name holds no
  // time, and an auto one whose save and change log cannot be read.
  fs::path older = backup_root() / "SLOT_1_2025-02-01_10-00-00_prerestore";
  fs::path migrated = backup_root() / "oldsave";
  fs::path broken = backup_root() / "SLOT_1_2025-01-01_09-00-00_auto";
  for (const fs::path& p : {older, migrated, broken}) fs::create_directories(p);
  JsonObject doc = json_text::parse(kDocument).as_object();
  // recovery is null here and reads 0 in the summary; the other difficulty keys absent from the
  // document show filled-in values.
  doc["SslValue"].as_object()["hardmodeOptions"] =
      JsonObject{{"bridges", 0}, {"recovery", nullptr}};
  testing::write_save(older / "CompleteSave", doc);
  atomic_write(broken / "CompleteSave", "SSF1 not really");
  atomic_write(broken / "changelog.json", "{not json");
  // The folders are dated one, two and three hours back, and the manual backup carries the slot's
  // time of 30 minutes back.
  auto now = fs::file_time_type::clock::now();
  fs::last_write_time(older, now - std::chrono::hours(1));
  fs::last_write_time(broken, now - std::chrono::hours(3));
  fs::last_write_time(migrated, now - std::chrono::hours(2));

  Answer list = get("/api/list_backups");
  ASSERT_EQ(list.status, 200);
  EXPECT_EQ(list.body.at("backup_dir"), Json(backup_root().string()));
  const JsonArray& entries = list.body.at("backups").as_array();
  // The list is ordered newest first by folder time.
  ASSERT_EQ(entries.size(), 4u);
  std::vector<std::string> order;
  for (const Json& e : entries) order.push_back(std::string(e.at("name").as_string()));
  EXPECT_EQ(order,
            (std::vector<std::string>{manual_dir.filename().string(), older.filename().string(),
                                      "oldsave", broken.filename().string()}));
  EXPECT_EQ(entries[0].at("kind"), Json("manual"));
  EXPECT_EQ(entries[0].at("ts"), Json("2025-03-01 14:05:09"));
  EXPECT_TRUE(entries[0].at("changelog").is_null());
  // The stale changelog.json in the slot was not copied, so the manual backup has none and lists a
  // null change log.
  EXPECT_FALSE(fs::exists(manual_dir / "changelog.json"));
  EXPECT_EQ(fs::last_write_time(manual_dir), fs::last_write_time(slot_));
  EXPECT_EQ(
      json_text::compact(entries[1].at("summary")),
      R"({"companyName":"Dune Haulers","difficulty":{"bridges":0,"convoyTerrainDeformationEnable":0,)"
      R"("fuel":0,"objectiveReward":1,"quarryZones":1,"realisticConvoys":0,"recovery":0,)"
      R"("vehicleCost":2},"money":1000,"xp":5})");
  // A _prerestore backup is listed as manual.
  EXPECT_EQ(entries[1].at("kind"), Json("manual"));
  EXPECT_EQ(entries[1].at("slot"), Json("SLOT_1"));
  // With no time in its name, oldsave's slot is the whole name, and its time comes from the
  // folder.
  EXPECT_EQ(entries[2].at("slot"), Json("oldsave"));
  EXPECT_EQ(entries[2].at("ts").as_string().size(), 19u);  // from the folder's time
  EXPECT_TRUE(entries[2].at("summary").is_null());
  // Unreadable files give a null summary and change log instead of failing the listing.
  EXPECT_EQ(entries[3].at("kind"), Json("auto"));
  EXPECT_TRUE(entries[3].at("summary").is_null());
  EXPECT_TRUE(entries[3].at("changelog").is_null());
}

// A backup whose name holds no time shows its folder's time on the service's
// clock (here three hours ahead of UTC), not on the machine's.
TEST(SaveBackupTimes, AFolderTimeIsReadOnTheServicesClock) {
  using namespace std::chrono;
  TempDir tmp;
  Environment env = testing::make_test_environment(tmp.path());
  // The fixed clock runs three hours ahead of UTC.
  env.clock = std::make_shared<FixedClock>(testing::test_time(), hours(3));
  TestServer server(std::move(env));
  const fs::path migrated = server.editor().paths().get_save_backup_dir() / "oldsave";
  fs::create_directories(migrated);
  // The folder time is given in UTC, so the listing must show it three hours later.
  fs::last_write_time(migrated, file_clock::from_sys(sys_days{2025y / 2 / 15} + 8h + 30min + 15s));
  Answer list = testing::http_get(server, "/api/list_backups");
  ASSERT_EQ(list.status, 200);
  EXPECT_EQ(list.body.at("backups").at(0).at("ts"), Json("2025-02-15 11:30:15"));
}

TEST_F(SaveRoutes, RestorePutsTheBackupInPlaceAndForgetsTheLoadedBytes) {
  choose_folder();
  // Each refusal answers before anything is copied. No name or an empty one gives 400; a name with
  // no folder, or one leading out of the backup folder, gives 404; a name without an underscore
  // yields no slot; a slot with no folder in the saves is not found.
  struct Refusal {
    std::string body;
    int status;
    const char* error;
  } refusals[] = {
      {"{}", 400, "No backup_name"},
      {R"({"backup_name": ""})", 400, "No backup_name"},
      {R"({"backup_name": "nothing_here"})", 404, "Backup not found"},
      {R"({"backup_name": "../saves"})", 404, "Backup not found"},
      {R"({"backup_name": "nounderscore"})", 400, "Cannot determine slot from backup name"},
      {R"({"backup_name": "SLOT_3_2025-01-01_10-00-00"})", 404, "Slot folder SLOT_3 not found"},
  };
  // These two folders exist so that the last two requests get past the lookup and reach the slot
  // checks.
  fs::create_directories(backup_root() / "nounderscore");
  fs::create_directories(backup_root() / "SLOT_3_2025-01-01_10-00-00");
  for (const Refusal& r : refusals) {
    Answer a = post("/api/restore_backup", r.body);
    EXPECT_EQ(a.status, r.status) << r.body;
    EXPECT_EQ(a.body.at("error"), Json(r.error)) << r.body;
  }
  // Only the two folders made above exist, so no refused request made a pre-restore backup.
  EXPECT_EQ(backups().size(), 2u);  // no pre-restore backup was made

  ASSERT_EQ(post("/api/backup/SLOT_1", "").status, 200);
  std::string backup = std::string("SLOT_1_") + kTestStamp;
  // The backup gets its own change log and a subfolder, to check that both are restored.
  atomic_write(backup_root() / backup / "changelog.json", "{}");
  fs::create_directories(backup_root() / backup / "sub");
  atomic_write(backup_root() / backup / "sub" / "kept", "from the backup");
  // Edit the slot after the backup.
  ASSERT_EQ(post("/api/save/SLOT_1",
                 edit_request([](JsonObject& r) { r["general"].as_object()["xp"] = 99; }))
                .status,
            200);
  std::string edited = file(slot_ / "CompleteSave");
  // The slot gets a subfolder file and a fog file that the backup lacks.
  fs::create_directories(slot_ / "sub");
  atomic_write(slot_ / "sub" / "stale", "only in the slot's folder");
  atomic_write(slot_ / "rb_map_01_storm_preparation_fog_of_war", "not in the backup");

  Answer restored =
      post("/api/restore_backup", json_text::compact(JsonObject{{"backup_name", backup}}));
  ASSERT_EQ(restored.status, 200) << json_text::compact(restored.body);
  // The pre-restore backup is named from the stamp and _prerestore, and holds the slot as it was
  // after the edit.
  fs::path pre = backup_root() / (std::string("SLOT_1_") + kTestStamp + "_prerestore");
  EXPECT_EQ(restored.body.at("slot"), Json("SLOT_1"));
  EXPECT_EQ(restored.body.at("pre_backup"), Json(pre.string()));
  // The backup's save, change log and subfolder are back; the subfolder is replaced whole, while
  // the fog file absent from the backup stays.
  EXPECT_EQ(file(slot_ / "CompleteSave"), original_);
  EXPECT_EQ(file(slot_ / "changelog.json"), "{}");
  EXPECT_EQ(file(slot_ / "sub" / "kept"), "from the backup");
  EXPECT_FALSE(fs::exists(slot_ / "sub" / "stale"));  // a folder is replaced whole
  EXPECT_EQ(file(slot_ / "rb_map_01_storm_preparation_fog_of_war"), "not in the backup");
  EXPECT_EQ(file(pre / "CompleteSave"), edited);
  // Restoring drops the cached bytes, so the slot must be loaded again before it can be saved.
  EXPECT_EQ(post("/api/save/SLOT_1", "{}").body.at("error"), Json("Slot not loaded"));

  // An entry that cannot take its place fails the restore; what was in place
  // stays whole, no temp copy is left and the pre-restore backup is kept.
  fs::remove_all(backup_root() / backup / "sub");
  // A file in the backup where the slot has a folder makes the copy fail.
  atomic_write(backup_root() / backup / "sub", "a file where the slot has a folder");
  Answer failed =
      post("/api/restore_backup", json_text::compact(JsonObject{{"backup_name", backup}}));
  EXPECT_EQ(failed.status, 500);
  EXPECT_NE(failed.body.at("trace").as_string().find("copying the backup"), std::string::npos);
  EXPECT_EQ(file(slot_ / "sub" / "kept"), "from the backup");
  // This second restore, one second later, made its own pre-restore backup, which survives the
  // failure.
  EXPECT_TRUE(fs::is_directory(backup_root() / "SLOT_1_2025-03-01_14-05-10_prerestore"));
  for (const auto& e : fs::directory_iterator(slot_)) {
    EXPECT_FALSE(e.path().filename().string().ends_with(".tmp")) << e.path();
  }
}

// A map file whose payload is `n` bytes 1, 2, 3, ...
std::string map_file(std::size_t n, std::string_view magic = "SSF1") {
  // Payload bytes cycle from 1 to 250 and are never zero, so any zeroed range shows up as zeros.
  std::string payload;
  for (std::size_t i = 0; i < n; ++i) payload += static_cast<char>(1 + i % 250);
  return encode_ssf1_raw(magic, payload);
}

TEST_F(SaveRoutes, ClearingFogZeroesAllButTheFirstSixteenBytes) {
  choose_folder();
  const std::string fog = "rb_map_02_storm_aftermath_fog_of_war";
  atomic_write(slot_ / fog, map_file(3000, "SSFX"));  // the magic is not tested here

  // Only levels with a fog file are cleared; a level with no file and a name holding a path step
  // are reported as skipped, in request order.
  Answer a = post(
      "/api/clear_fog",
      R"({"slot": "SLOT_1", "levels": ["rb_map_01_storm_preparation", "rb_map_02_storm_aftermath", "../x"]})");
  ASSERT_EQ(a.status, 200) << json_text::compact(a.body);
  EXPECT_EQ(json_text::compact(a.body.at("cleared")), R"(["rb_map_02_storm_aftermath"])");
  EXPECT_EQ(json_text::compact(a.body.at("skipped")), R"(["rb_map_01_storm_preparation","../x"])");
  std::string bytes = file(slot_ / fog);
  // The container's magic and the payload size are kept; the first 16 payload bytes are untouched
  // and every byte after them is zero.
  EXPECT_EQ(bytes.substr(0, 4), "SSFX");
  std::string payload = decode_ssf1_raw(bytes);
  ASSERT_EQ(payload.size(), 3000u);
  EXPECT_EQ(payload.substr(0, 16), decode_ssf1_raw(map_file(3000)).substr(0, 16));
  EXPECT_EQ(payload.find_first_not_of('\0', 16), std::string::npos);

  // An empty levels list counts as missing.
  EXPECT_EQ(post("/api/clear_fog", R"({"slot": "SLOT_1", "levels": []})").body.at("error"),
            Json("Missing slot or levels"));
  // A 10-byte payload is shorter than the 16 bytes kept, so the request fails with 500 and the
  // file stays as it was.
  atomic_write(slot_ / fog, map_file(10));
  Answer short_payload =
      post("/api/clear_fog", R"({"slot": "SLOT_1", "levels": ["rb_map_02_storm_aftermath"]})");
  EXPECT_EQ(short_payload.status, 500);
  EXPECT_TRUE(short_payload.body.as_object().contains("trace"));
  EXPECT_EQ(file(slot_ / fog), map_file(10));
}

TEST_F(SaveRoutes, ResettingMapFilesTouchesOnlyTheChosenKinds) {
  choose_folder();
  const std::string map = "rb_map_04_salt_mines";
  // One file per kind for one map; the terraforming tile grid is plain text, not a container.
  struct File {
    const char* suffix;
    std::string bytes;
  } files[] = {
      {"_terraforming", map_file(100)},          {"_terrain_deform", map_file(8)},
      {"_terraforming_tile_grid", "plain text"}, {"_extrusion", map_file(64)},
      {"_extrusion_tile_grid", map_file(40)},
  };
  for (const File& f : files) atomic_write(slot_ / (map + f.suffix), f.bytes);

  // The extrusion kind resets both _extrusion and _extrusion_tile_grid and leaves terraforming
  // alone.
  Answer ext = post("/api/reset_map_files",
                    json_text::compact(JsonObject{{"slot", "SLOT_1"},
                                                  {"levels", JsonArray{map.c_str()}},
                                                  {"types", JsonArray{"extrusion"}}}));
  ASSERT_EQ(ext.status, 200);
  EXPECT_EQ(json_text::compact(ext.body.at("reset")),
            R"(["rb_map_04_salt_mines_extrusion","rb_map_04_salt_mines_extrusion_tile_grid"])");
  EXPECT_EQ(file(slot_ / (map + "_terraforming")), files[0].bytes);
  // The reset keeps the first 16 payload bytes and zeroes the rest.
  EXPECT_EQ(decode_ssf1_raw(file(slot_ / (map + "_extrusion"))).find_first_not_of('\0', 16),
            std::string::npos);

  // The terrain kind covers terraforming and terrain_deform; an unknown kind, and a map with no
  // files, add nothing.
  Answer terrain =
      post("/api/reset_map_files",
           json_text::compact(JsonObject{{"slot", "SLOT_1"},
                                         {"levels", JsonArray{map.c_str(), "rb_map_05_dam_break"}},
                                         {"types", JsonArray{"terrain", "bogus"}}}));
  ASSERT_EQ(terrain.status, 200);
  EXPECT_EQ(json_text::compact(terrain.body.at("reset")),
            R"(["rb_map_04_salt_mines_terraforming"])");
  // Too short to keep its head: skipped; not a container: passed over silently.
  EXPECT_EQ(json_text::compact(terrain.body.at("skipped")),
            R"(["rb_map_04_salt_mines_terrain_deform"])");
  // The plain-text tile grid is unchanged.
  EXPECT_EQ(file(slot_ / (map + "_terraforming_tile_grid")), "plain text");

  // A request without types is refused.
  EXPECT_EQ(post("/api/reset_map_files", R"({"slot": "SLOT_1", "levels": ["a"]})").body.at("error"),
            Json("Missing slot, levels, or types"));
}

TEST_F(SaveRoutes, AppendingToAChangeLog) {
  choose_folder();
  // The entry holds non-ASCII text.
  std::string entry =
      R"J({"field": "Fog cleared (Map 1 · Storm Preparation)", "from": "Fogged", "to": "Cleared", "category": "maps"})J";
  // An empty change list for a backup that does not exist succeeds and creates no folder.
  EXPECT_EQ(post("/api/append_changelog", R"({"backup_name": "SLOT_1_x", "changes": []})").status,
            200);
  EXPECT_TRUE(backups().empty());
  // A non-empty list for the same name fails, since there is no backup to write into.
  EXPECT_EQ(
      post("/api/append_changelog", R"({"backup_name": "SLOT_1_x", "changes": [)" + entry + "]}")
          .status,
      500);

  ASSERT_EQ(post("/api/backup/SLOT_1", "").status, 200);
  std::string name = std::string("SLOT_1_") + kTestStamp;
  std::string body = R"({"backup_name": ")" + name + R"(", "changes": [)" + entry + "]}";
  // Two appends of one entry give two entries, so appending keeps repeats.
  ASSERT_EQ(post("/api/append_changelog", body).status, 200);
  ASSERT_EQ(post("/api/append_changelog", body).status, 200);
  Json log = json_text::parse(file(backup_root() / name / "changelog.json"));
  // The manual backup had no change log, so the append created one with an empty slot and the
  // service's creation time.
  EXPECT_EQ(log.at("slot"), Json(""));
  EXPECT_EQ(log.at("created"), Json("2025-03-01T14:05:09.123456"));
  ASSERT_EQ(log.at("changes").as_array().size(), 2u);
  EXPECT_EQ(log.at("changes").as_array()[1], json_text::parse(entry));
}

}  // namespace
}  // namespace haulvane::save
