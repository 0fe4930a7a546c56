// The vehicle save: the main-file and wheel edits, the backup entry and its
// change log (layout, escapes, names within one second), bodies of the wrong
// shape, missing vehicles and a failing rewrite that must leave the pak as it
// was, concurrent saves of one vehicle, and on the demo pak that only the
// bytes of the values set change.

#include "vehicle/vehicle_save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cls/cls_edit.h"
#include "cls/cls_parser.h"
#include "core/api_error.h"
#include "core/files.h"
#include "core/json_text.h"
#include "demo/demo_install.h"
#include "pak/zip_reader.h"
#include "support/cls_fixture.h"
#include "support/game_env.h"
#include "support/http_answer.h"
#include "support/test_env.h"
#include "support/zip_fixture.h"
#include "vehicle/config_model.h"
#include "vehicle/vehicle_load.h"
#include "vehicle/wheel_places.h"

namespace haulvane::vehicle {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::TestServer;

using testing::Answer;
using testing::kTestStamp;

using haulvane::testing::truck;

// Returns the value at the path in a parsed tree, or a null Json when the path is absent.
Json get_or_null(const Json& root, std::string_view path) {
  const Json* v = cls::cls_get(root, path);
  return v ? *v : Json();
}

// ---------------------------------------------------------------- text edits

TEST(EditMainText, CentreOfMassBlockNullsAndSound) {
  const std::string text = testing::cls_vehicle_text({});
  struct Case {
    const char* name;
    const char* changes;
    const char* sound;
    std::string want;
  } cases[] = {
      {"a block path inserts the block, then y is set",
       R"({"properties.prop_truck_rb.centerOfMassOffset.y": 0.4})", "",
       [&] {
         // The inserted block carries y at 0. Replacing the 9 characters of "y   =   0" with the
         // new text keeps the newline that follows.
         std::string t = cls::cls_ensure_center_of_mass_block(text);
         const std::size_t at = t.find("y   =   0\n");
         return t.replace(at, 9, "y   =   0.4");
       }()},
      {"a null block value still inserts the block",
       R"({"properties.prop_truck_rb.centerOfMassOffset.y": null})", "",
       cls::cls_ensure_center_of_mass_block(text)},
      {"a null value leaves the file's value",
       R"({"properties.prop_truck_rb.engine.params.torque": null})", "", text},
      {"the same sound prefix changes nothing", "{}", "fixture", text},
      {"another prefix renames the set", "{}", "heavy",
       testing::cls_vehicle_text({.sound_prefix = "heavy"})},
      {"the values, then the sound", R"({"properties.prop_truck_rb.engine.params.torque": 2.50})",
       "v8", testing::cls_vehicle_text({.sound_prefix = "v8", .torque = "2.5"})},
  };
  for (const Case& c : cases) {
    const Json changes = json_text::parse(c.changes);
    // An empty sound argument renames nothing. The first three cases keep the fixture's "fixture"
    // set.
    EXPECT_EQ(_vehicle_edit_main_text(text, changes.as_object(), c.sound), c.want) << c.name;
  }
}

TEST(SaveRequest, MembersOfTheWrongShapeAreNamed) {
  struct Case {
    const char* body;
    const char* member;
  } cases[] = {
      {R"({"changes": [1]})", "changes"},
      {R"({"changes": "torque"})", "changes"},
      {R"({"wheelChanges": []})", "wheelChanges"},
      {R"({"wheelChanges": {"front": {"a": 1}, "rear": 2}})", "wheelChanges"},
      {R"({"soundPrefix": 5})", "soundPrefix"},
      {R"({"do_backup": "no"})", "do_backup"},
      {R"({"do_backup": 0})", "do_backup"},
  };
  for (const Case& c : cases) {
    try {
      parse_save_request(json_text::parse(c.body).as_object());
      ADD_FAILURE() << c.body << " was accepted";
    } catch (const ApiError& e) {
      // Each shape error is a 400, and its message names the offending member in double quotes.
      EXPECT_EQ(e.status(), 400) << c.body;
      EXPECT_NE(std::string(e.what()).find(std::string("\"") + c.member + "\""), std::string::npos)
          << e.what();
    }
  }
  // A null member counts as absent. do_backup then defaults to true, while an explicit false turns
  // it off.
  const SaveRequest nulls = parse_save_request(
      json_text::parse(R"({"changes": null, "wheelChanges": null, "soundPrefix": null,
                           "do_backup": null})")
          .as_object());
  EXPECT_TRUE(nulls.changes.empty() && nulls.wheel_changes.empty() && nulls.sound_prefix.empty());
  EXPECT_TRUE(nulls.do_backup);
  EXPECT_FALSE(
      parse_save_request(json_text::parse(R"({"do_backup": false})").as_object()).do_backup);
}

// ---------------------------------------------------------------- the route

class SaveRoute : public ::testing::Test {
 protected:
  // Each test gets its own temp dir and server. v has a main file and a front wheel at its own and
  // preview places, and u has torque 7.
  SaveRoute() : server_(testing::make_test_environment(tmp_.path())) {
    main_ = testing::cls_vehicle_text({});
    front_ = testing::cls_wheel_text({});
    files_ = {{truck("auto_v/auto_v.cls"), main_},
              {truck("auto_v/auto_wheel_v_front.cls"), front_},
              {truck("auto_u/auto_u.cls"), testing::cls_vehicle_text({.torque = "7"})},
              {truck("preview/auto_wheel_preview_v_front.cls"), front_},
              {"ssl/other/file.txt", "other"}};
  }

  fs::path pak() const { return testing::game_pak_under(tmp_.path()); }
  // Writes the pak from files_ and points the editor at it.
  void install() { testing::install_game_pak(server_.editor(), pak(), files_); }
  Answer post(const std::string& path, const std::string& body) {
    return testing::http_post(server_, path, body);
  }
  // The whole pak file, for byte-for-byte comparisons before and after a request.
  std::string pak_bytes() const { return read_file_bytes(pak()).value_or("<missing>"); }
  std::string entry(const std::string& name) const {
    return pak::ZipReader::open(pak()).read(std::string_view(name)).value_or("<missing>");
  }
  fs::path backup_root() { return server_.editor().paths().get_vehicle_backup_dir(); }
  std::vector<std::string> backups() { return testing::sorted_names_in(backup_root()); }
  std::string changelog(const std::string& folder) {
    return read_file_bytes(backup_root() / folder / "changelog.json").value_or("<missing>");
  }

  TempDir tmp_;
  TestServer server_;
  std::string main_, front_;
  testing::ArchiveFiles files_;
};

TEST_F(SaveRoute, EmptyBodiesWriteTheMainFileBackAndNoBackup) {
  install();
  // A null body, a null changes and an empty sound prefix all count as no edit. Only the main file
  // is written back, with its text unchanged.
  for (const char* body : {"{}", "null", R"({"changes": null, "soundPrefix": ""})"}) {
    Answer a = post("/api/vehicle/save/v", body);
    EXPECT_EQ(a.status, 200) << body;
    EXPECT_EQ(a.body.at("message"), Json("Saved v (1 files)")) << body;
    EXPECT_EQ(a.body.at("ok"), Json(true)) << body;
  }
  EXPECT_TRUE(backups().empty());
  EXPECT_EQ(entry(truck("auto_v/auto_v.cls")), main_);
}

TEST_F(SaveRoute, WritesEditsAndAChangeLogOfTheOldValues) {
  install();
  // The five main changes are a changed value, a path in a block the file lacks, a path the file
  // does not hold, a null, and text outside the code form. The wheel changes include a wheel with
  // no file.
  const std::string body = R"({
    "changes": {
      "properties.prop_truck_rb.engine.params.torque": 250.5,
      "properties.prop_truck_rb.centerOfMassOffset.y": 0.25,
      "properties.prop_truck_rb.engine.params.missing": 5,
      "properties.prop_fuel_tank.maxFuelTankVolume": null,
      "properties.prop_truck_rb.diffLockType": "DLT_\u00dcn\u00ef"
    },
    "wheelChanges": {
      "front": {"properties.prop_truck_wheel.radius": 0.9},
      "ghost": {"properties.prop_truck_wheel.radius": 1}
    },
    "soundPrefix": "newsnd"
  })";
  Answer a = post("/api/vehicle/save/v", body);
  ASSERT_EQ(a.status, 200) << json_text::compact(a.body);
  // The main file and the front wheel's own and preview places.
  EXPECT_EQ(a.body.at("message"), Json("Saved v (3 files)"));

  const std::string folder = std::string("v_") + kTestStamp + "_auto";
  ASSERT_EQ(backups(), std::vector<std::string>{folder});
  // A backup folder holds only the change log, with no copies of the files.
  std::vector<std::string> inside;
  for (const auto& e : fs::directory_iterator(backup_root() / folder)) {
    inside.push_back(e.path().filename().string());
  }
  EXPECT_EQ(inside, std::vector<std::string>{"changelog.json"});
  EXPECT_EQ(changelog(folder), std::string(R"({
  "vehicle": "v",
  "timestamp": ")") + kTestStamp + R"(",
  "kind": "auto",
  "changes": {
    "properties.prop_truck_rb.engine.params.torque": {
      "old": 100,
      "new": 250.5
    },
    "properties.prop_truck_rb.centerOfMassOffset.y": {
      "old": null,
      "new": 0.25
    },
    "properties.prop_truck_rb.engine.params.missing": {
      "old": null,
      "new": 5
    },
    "properties.prop_fuel_tank.maxFuelTankVolume": {
      "old": 200,
      "new": null
    },
    "properties.prop_truck_rb.diffLockType": {
      "old": "DLT_ALWAYS",
      "new": "DLT_\u00dcn\u00ef"
    }
  },
  "wheelChanges": {
    "front": {
      "properties.prop_truck_wheel.radius": {
        "old": 0.6,
        "new": 0.9
      }
    },
    "ghost": {
      "properties.prop_truck_wheel.radius": {
        "old": null,
        "new": 1
      }
    }
  },
  "soundChange": {
    "old": "fixture",
    "new": "newsnd"
  }
})");

  // Without the block it added, the main file is the old text with exactly
  // the requested values in place.
  const std::string now = entry(truck("auto_v/auto_v.cls"));
  EXPECT_EQ(get_or_null(cls::cls_parse(now), "properties.prop_truck_rb.centerOfMassOffset.y"),
            Json(0.25));
  std::string want = testing::cls_vehicle_text({.sound_prefix = "newsnd", .torque = "250.5"});
  // "DLT_ALWAYS" is 10 characters. The new text goes in quoted, as UTF-8, because it is not a
  // code.
  want.replace(want.find("DLT_ALWAYS"), 10, "\"DLT_\xC3\x9Cn\xC3\xAF\"");
  // The unknown "missing" path and the null fuel volume leave no trace in the text, so both are
  // logged but not written.
  EXPECT_EQ(cls::cls_remove_center_of_mass_block(now), want);
  const std::string wheel_want = testing::cls_wheel_text({.radius = "0.9"});
  EXPECT_EQ(entry(truck("auto_v/auto_wheel_v_front.cls")), wheel_want);
  EXPECT_EQ(entry(truck("preview/auto_wheel_preview_v_front.cls")), wheel_want);
  // The other vehicle's file stays exactly as installed.
  EXPECT_EQ(entry(truck("auto_u/auto_u.cls")), files_[2].second);

  // The next load shows the new values.
  httplib::Result load = server_.client().Get("/api/vehicle/load/v");
  ASSERT_TRUE(load);
  EXPECT_EQ(json_text::parse(load->body).at("engine").at("torque"), Json(250.5));
}

TEST_F(SaveRoute, WhenABackupEntryIsWritten) {
  install();
  struct Case {
    const char* name;
    const char* body;
    bool entry;
    bool sound_change;
  } cases[] = {
      {"do_backup false",
       R"({"changes": {"properties.prop_truck_rb.maxSteerSpeed": 3}, "do_backup": false})", false,
       false},
      {"the same sound prefix", R"({"soundPrefix": "fixture"})", true, false},
      {"only a wheel", R"({"wheelChanges": {"front": {}}})", true, false},
      {"another sound prefix", R"({"soundPrefix": "other", "do_backup": true})", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases run on the same pak one after another. Clearing the backups lets each case count only
    // its own entry.
    fs::remove_all(backup_root());
    ASSERT_EQ(post("/api/vehicle/save/v", c.body).status, 200);
    const std::vector<std::string> names = backups();
    // An entry is written when a sound equal to the file's or an empty wheel map is sent.
    // soundChange appears only when the prefix differs.
    ASSERT_EQ(names.size(), c.entry ? 1u : 0u);
    if (!c.entry) continue;
    const Json log = json_text::parse(changelog(names[0]));
    EXPECT_EQ(log.as_object().contains("soundChange"), c.sound_change);
    EXPECT_EQ(log.at("kind"), Json("auto"));
  }
}

TEST_F(SaveRoute, EntriesWithinOneSecondAreAllKept) {
  install();
  const std::string path = "properties.prop_truck_rb.engine.params.torque";
  for (int value : {101, 102, 103}) {
    const std::string body = R"({"changes": {")" + path + "\": " + std::to_string(value) + "}}";
    ASSERT_EQ(post("/api/vehicle/save/v", body).status, 200);
  }
  const std::vector<std::string> stamps = {"2025-03-01_14-05-09", "2025-03-01_14-05-10",
                                           "2025-03-01_14-05-11"};
  std::vector<std::string> want;
  for (const std::string& s : stamps) want.push_back("v_" + s + "_auto");
  ASSERT_EQ(backups(), want);
  for (std::size_t i = 0; i < stamps.size(); ++i) {
    const Json log = json_text::parse(changelog(want[i]));
    EXPECT_EQ(log.at("timestamp"), Json(stamps[i]));
    // Each save logs as old the value the save before it wrote: 100 then 101, 102 and 103.
    EXPECT_EQ(log.at("changes").at(path).at("old"), Json(static_cast<std::int64_t>(100 + i)));
    EXPECT_EQ(log.at("changes").at(path).at("new"), Json(static_cast<std::int64_t>(101 + i)));
  }

  // The writer the other vehicle writes share: "vehicle", "timestamp", "kind",
  // then the caller's members; the next free second after the three above.
  const VehicleBackupEntry e = write_vehicle_backup_entry(
      server_.editor().paths(), *server_.editor().env().clock, "v", "auto",
      JsonObject{{"source_config", "Mine"}, {"changes", JsonObject{}}});
  EXPECT_EQ(e.stamp, "2025-03-01_14-05-12");
  // The log has no trailing newline, and the caller's members follow the three fixed ones in the
  // order given.
  EXPECT_EQ(read_file_bytes(e.folder / "changelog.json").value(),
            "{\n  \"vehicle\": \"v\",\n  \"timestamp\": \"2025-03-01_14-05-12\",\n"
            "  \"kind\": \"auto\",\n  \"source_config\": \"Mine\",\n  \"changes\": {}\n}");
}

TEST_F(SaveRoute, BadRequestsWriteNothing) {
  install();
  // Every case is checked against these bytes, so a request must be refused before any backup or
  // rewrite.
  const std::string before = pak_bytes();
  struct Case {
    const char* body;
    int status;
  } cases[] = {
      {R"({"changes": [1], "soundPrefix": "x"})", 400},
      {R"({"changes": {"properties.prop_truck_rb.maxSteerSpeed": 3}, "wheelChanges": {"front": 1}})",
       400},
      {R"({"changes": {"properties.prop_truck_rb.maxSteerSpeed": 3}, "soundPrefix": false})", 400},
      {R"({"changes": {"properties.prop_truck_rb.maxSteerSpeed": 3}, "do_backup": 1})", 400},
      {R"([{"changes": {}}])", 500},
      {"{not json", 500},
  };
  for (const Case& c : cases) {
    Answer a = post("/api/vehicle/save/v", c.body);
    EXPECT_EQ(a.status, c.status) << c.body;
    EXPECT_TRUE(a.body.at("error").is_string()) << c.body;
  }
  EXPECT_EQ(pak_bytes(), before);
  EXPECT_TRUE(backups().empty());
}

TEST_F(SaveRoute, MissingVehiclesAreNotFound) {
  const std::string body = R"({"changes": {"properties.prop_truck_rb.maxSteerSpeed": 3}})";
  // Before install there is no game pak, and that too answers 404.
  EXPECT_EQ(post("/api/vehicle/save/v", body).status, 404) << "no game pak";
  // A main entry whose bytes don't parse.
  files_.push_back({truck("auto_bad/auto_bad.cls"), "\xff\xfe"});
  install();
  const std::string before = pak_bytes();
  // Ids with "..", encoded or plain slashes, an encoded backslash or a colon get the same 404 as
  // an unknown id.
  for (const char* vid : {"nothere", "bad", "..", "v..", "u%2F..%2Fv", "v/x", "a%5Cv", "c:v"}) {
    Answer a = post(std::string("/api/vehicle/save/") + vid, body);
    EXPECT_EQ(a.status, 404) << vid;
    EXPECT_EQ(json_text::compact(a.body), R"({"error":"Vehicle not found"})") << vid;
  }
  EXPECT_EQ(pak_bytes(), before);
  EXPECT_TRUE(backups().empty());
}

TEST_F(SaveRoute, AFailedRewriteKeepsThePakAndTheBackup) {
  install();
  const std::string before = pak_bytes();
  // A folder where the rewrite wants its temp file.
  const fs::path blocker = pak().string() + ".tmp";
  fs::create_directories(blocker);
  atomic_write(blocker / "keep", "x");
  Answer a =
      post("/api/vehicle/save/v", R"({"changes": {"properties.prop_truck_rb.maxSteerSpeed": 3}})");
  EXPECT_EQ(a.status, 500);
  EXPECT_FALSE(a.body.at("error").as_string().empty());
  EXPECT_EQ(pak_bytes(), before);
  // The auto backup is written before the rewrite and kept when the rewrite fails.
  EXPECT_EQ(backups().size(), 1u);

  // Once the blocker is gone the same save succeeds, so the failure left no lock held.
  fs::remove_all(blocker);
  EXPECT_EQ(
      post("/api/vehicle/save/v", R"({"changes": {"properties.prop_truck_rb.maxSteerSpeed": 3}})")
          .status,
      200);
}

// Eight threads each set a different path to 1000 + i. All eight values are in the final file, so
// no save wrote over another's edit, and each save wrote its own backup.
TEST_F(SaveRoute, ConcurrentSavesOfOneVehicleKeepEveryEdit) {
  install();
  const std::vector<std::string> paths = {
      "properties.prop_truck_rb.engine.params.torque",
      "properties.prop_truck_rb.engine.params.brakesDelay",
      "properties.prop_truck_rb.engine.params.responsiveness",
      "properties.prop_truck_rb.gearbox.params.clutchSwitchTime",
      "properties.prop_truck_rb.gearbox.params.gears.[1].gearRatio",
      "properties.prop_truck_rb.maxSteerSpeed",
      "properties.prop_fuel_tank.maxFuelTankVolume",
      "properties.prop_fuel_tank.fuelConsumption",
  };
  std::vector<int> statuses(paths.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    threads.emplace_back([&, i] {
      const std::string body =
          R"({"changes": {")" + paths[i] + "\": " + std::to_string(1000 + i) + "}}";
      statuses[i] = post("/api/vehicle/save/v", body).status;
    });
  }
  for (std::thread& t : threads) t.join();
  const Json parsed = cls::cls_parse(entry(truck("auto_v/auto_v.cls")));
  for (std::size_t i = 0; i < paths.size(); ++i) {
    EXPECT_EQ(statuses[i], 200);
    EXPECT_EQ(get_or_null(parsed, paths[i]), Json(1000 + static_cast<int>(i))) << paths[i];
  }
  EXPECT_EQ(backups().size(), paths.size());
}

TEST_F(SaveRoute, WaitsForThePakEditLockBeforeReadingOrBackingUp) {
  install();
  // Holding the pak's edit lock from the test stands in for another writer.
  std::unique_lock<std::mutex> held = server_.editor().pak().edit_lock();
  std::atomic<bool> answered{false};
  std::thread save([&] {
    post("/api/vehicle/save/v", R"({"changes": {"properties.prop_truck_rb.maxSteerSpeed": 3}})");
    answered = true;
  });
  // Another writer holds the lock: the save must neither answer nor back up
  // what the pak holds now, however long it waits.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(answered.load());
  EXPECT_TRUE(backups().empty());
  held.unlock();
  save.join();
  // Only after the unlock does the save answer and write its one backup.
  EXPECT_TRUE(answered.load());
  EXPECT_EQ(backups().size(), 1u);
}

// ---------------------------------------------------------------- the demo pak

struct EntryState {
  // Each entry's CRC-32, compression method and compressed size from the central directory, along
  // with its content.
  std::uint32_t crc = 0;
  std::uint16_t method = 0;
  std::uint64_t compressed = 0;
  std::string content;
};

// One pair per entry, in central-directory order, so two snapshots can be compared index by index.
std::vector<std::pair<std::string, EntryState>> snapshot(const fs::path& pak) {
  const pak::ZipReader r = pak::ZipReader::open(pak);
  std::vector<std::pair<std::string, EntryState>> out;
  for (const pak::CentralEntry& e : r.entries()) {
    out.push_back({e.name, {e.crc32, e.method, e.compressed_size, r.read(e)}});
  }
  return out;
}

// `after` is `before` with only the value at `path` replaced by `value`.
void expect_only_value_changed(const std::string& before, const std::string& after,
                               std::string_view path, const Json& value) {
  // The byte span of the value at the path in the old text. The expected text splices the
  // formatted value into it.
  const std::optional<cls::ClsSpan> span = cls::_cls_locate_value(before, path);
  ASSERT_TRUE(span) << path;
  const std::string formatted = cls::cls_format_value(value).value();
  EXPECT_EQ(after, before.substr(0, span->begin) + formatted + before.substr(span->end)) << path;
  // The new text must also parse to what the formatted value parses to on its own.
  EXPECT_EQ(get_or_null(cls::cls_parse(after), path), cls::cls_parse("v = " + formatted).at("v"));
}

TEST(DemoPakSave, OnlyTheBytesOfTheValuesSetChange) {
  TempDir tmp;
  const demo::DemoInstallation inst = demo::install_demo(tmp.path() / "demo", {});
  TestServer server(testing::make_test_environment(tmp.path()));
  server.editor().locator().set_game_pak_path(inst.pak.string());
  const auto before = snapshot(inst.pak);
  std::map<std::string, std::string> content;
  for (const auto& [name, state] : before) content[name] = state.content;

  // A vehicle with a wheel in all three places.
  std::string vid, wheel;
  // Searches the vehicles for a wheel that has its own file and also exists at the other two
  // places.
  for (const std::string& id : inst.vehicle_ids) {
    const std::string lead = truck("auto_" + id + "/auto_wheel_" + id + "_");
    for (const auto& [name, state] : before) {
      if (!name.starts_with(lead) || !name.ends_with(".cls")) continue;
      // The wheel name is what lies between the lead and the four characters of ".cls".
      const std::string w = name.substr(lead.size(), name.size() - lead.size() - 4);
      const auto places = wheel_file_places(id, w);
      if (content.contains(places[1]) && content.contains(places[2])) vid = id, wheel = w;
    }
    if (!vid.empty()) break;
  }
  ASSERT_FALSE(vid.empty()) << "the demo has a wheel in all three places";

  const std::string torque = "properties.prop_truck_rb.engine.params.torque";
  const std::string radius = "properties.prop_truck_wheel.radius";
  const std::string body = R"({"changes": {")" + torque + R"(": 777.5}, "wheelChanges": {")" +
                           wheel + R"(": {")" + radius + R"(": 0.777}}})";
  httplib::Result r = server.client().Post("/api/vehicle/save/" + vid, body, "application/json");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  // Four files: the main file and the wheel's three places.
  EXPECT_EQ(json_text::parse(r->body).at("message"), Json("Saved " + vid + " (4 files)"));

  const auto after = snapshot(inst.pak);
  ASSERT_EQ(after.size(), before.size());
  const std::string main = vehicle_main_entry(vid);
  const auto places = wheel_file_places(vid, wheel);
  // Entry names and order are kept. Every untouched entry keeps its CRC, method and compressed
  // size, so it was copied as it was.
  for (std::size_t i = 0; i < before.size(); ++i) {
    const auto& [name, old] = before[i];
    const auto& [new_name, now] = after[i];
    ASSERT_EQ(new_name, name);
    if (name == main) {
      expect_only_value_changed(old.content, now.content, torque, Json(777.5));
    } else if (std::find(places.begin(), places.end(), name) != places.end()) {
      expect_only_value_changed(old.content, now.content, radius, Json(0.777));
    } else {
      EXPECT_EQ(now.content, old.content) << name;
      EXPECT_EQ(now.crc, old.crc) << name;
      EXPECT_EQ(now.method, old.method) << name;
      EXPECT_EQ(now.compressed, old.compressed) << name;
    }
  }
  EXPECT_EQ(testing::outside_zip_check(inst.pak), "");
}

}  // namespace
}  // namespace haulvane::vehicle
