// Vehicle resets: the value comparison, the single reset (its check order, the
// prereset entry, the centre-of-mass block, a failing rewrite) and the factory
// reset stream (no defaults, no pak, cancel, missing vehicles, shared wheel
// places chained in one rewrite, a failing final rewrite).

#include "vehicle/vehicle_reset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cls/cls_edit.h"
#include "cls/cls_parser.h"
#include "core/files.h"
#include "core/json_text.h"
#include "pak/zip_reader.h"
#include "support/cls_fixture.h"
#include "support/event_fixture.h"
#include "support/game_env.h"
#include "support/http_answer.h"
#include "support/zip_fixture.h"
#include "vehicle/config_model.h"
#include "vehicle/wheel_places.h"

namespace haulvane::vehicle {
namespace {

namespace fs = std::filesystem;
using testing::Answer;
using testing::kTestStamp;
using testing::truck;
using testing::type_of;

// Dot paths the defaults write. The centre-of-mass y lives in a block that the fixture's main file
// has only when center_of_mass is set.
constexpr const char* kTorque = "properties.prop_truck_rb.engine.params.torque";
constexpr const char* kSteer = "properties.prop_truck_rb.maxSteerSpeed";
constexpr const char* kComY = "properties.prop_truck_rb.centerOfMassOffset.y";
constexpr const char* kRadius = "properties.prop_truck_wheel.radius";

// Parses the cls text and returns the value at the path, or a null Json when the path is absent,
// so tests can compare against Json().
Json value_in(const std::string& text, const char* path) {
  const Json* v = cls::cls_get(cls::cls_parse(text), path);
  return v ? *v : Json();
}

// Integers and reals compare by value, so 5 equals 5.0. -1 and 2^64-1 stay distinct. Booleans
// never equal 0 or 1, null equals only null, and a quoted "5" is not the number 5. Arrays and
// objects apply the same rule member by member, and their keys must match.
TEST(SameJsonValue, NumbersCompareByValueOtherKindsByKind) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"5", "5.0", true},
      {"5", "5", true},
      {"-1", "18446744073709551615", false},
      {"0.1", "0.10", true},
      {"1", "true", false},
      {"0", "false", false},
      {"null", "null", true},
      {"null", "0", false},
      {"\"5\"", "5", false},
      {"[1, 2.0]", "[1.0, 2]", true},
      {"{\"a\": 1}", "{\"a\": 1.0}", true},
      {"{\"a\": 1}", "{\"b\": 1}", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(same_json_value(json_text::parse(c.a), json_text::parse(c.b)), c.same)
        << c.a << " vs " << c.b;
  }
}

class ResetRoute : public testing::ResourcesServerTest {
 protected:
  // v's main file has sound "tuned" and torque 250, and its front wheel, with radius 0.9, sits at
  // both its own place and its preview place. u keeps the fixture values. The unrelated entry must
  // pass through every rewrite untouched.
  void SetUp() override {
    main_ = testing::cls_vehicle_text({.sound_prefix = "tuned", .torque = "250"});
    wheel_ = testing::cls_wheel_text({.radius = "0.9"});
    files_ = {{vehicle_main_entry("v"), main_},
              {truck("auto_v/auto_wheel_v_front.cls"), wheel_},
              {truck("preview/auto_wheel_preview_v_front.cls"), wheel_},
              {vehicle_main_entry("u"), testing::cls_vehicle_text()},
              {"ssl/other/file.txt", "other"}};
  }
  // The defaults of "v": torque 100.0 (the file then holds 250), maxSteerSpeed
  // 2.5 as the file has it, the fixture's sound set, front wheel radius 0.6.
  void write_defaults(const std::string& extra = "") {
    // extra is spliced inside the steering group, so a caller can close that group and open
    // another. "empty" has no groups and counts as having no defaults.
    atomic_write(writable("vehicle_defaults.json"), R"({"v": {
      "engine": {")" + std::string(kTorque) + R"(": 100.0},
      "steering": {")" + kSteer + R"(": 2.5)" + extra + R"(},
      "engineSoundPrefix": "fixture",
      "wheels": {"front": {")" + kRadius + R"(": 0.6}, "rear": {")" +
                                                        kRadius + R"(": 0.7}}
    }, "u": {"engine": {")" + kTorque + R"(": 100}}, "empty": {}})");
  }
  Answer reset(const std::string& vid) {
    return testing::http_post(server_, "/api/vehicle/reset/" + vid);
  }
  // Reads one entry of the installed pak, or "<missing>" when it is absent.
  std::string entry(const std::string& name) {
    return pak::ZipReader::open(pak_path()).read(std::string_view(name)).value_or("<missing>");
  }
  fs::path backup_root() { return editor().paths().get_vehicle_backup_dir(); }
  std::vector<std::string> backups() { return testing::sorted_names_in(backup_root()); }
  // Parses the changelog.json inside one backup folder.
  Json changelog(const std::string& folder) {
    return json_text::parse(read_whole_file(backup_root() / folder / "changelog.json"));
  }

  std::string main_, wheel_;
  testing::ArchiveFiles files_;
};

TEST_F(ResetRoute, RefusalsComeInTheirOrderAndWriteNothing) {
  // No defaults and no pak: the defaults are checked first.
  EXPECT_EQ(reset("v").body.at("error"), "No defaults for this vehicle");
  // Once defaults exist, the missing pak is the next refusal.
  write_defaults();
  Answer a = reset("v");
  EXPECT_EQ(a.status, 404);
  EXPECT_EQ(a.body.at("error"), "PAK not found");
  install(files_);
  const std::string before = read_whole_file(pak_path());
  // An empty group map, an unknown id, ".." and an encoded slash are all answered as having no
  // defaults.
  for (const char* vid : {"empty", "nobody", "..", "a%2Fb"}) {
    a = reset(vid);
    EXPECT_EQ(a.status, 404) << vid;
    EXPECT_EQ(a.body.at("error"), "No defaults for this vehicle") << vid;
  }
  // ghost has defaults but no main file in the pak, which is the last check.
  atomic_write(writable("vehicle_defaults.json"),
               R"({"ghost": {"engine": {")" + std::string(kTorque) + R"(": 1}}})");
  a = reset("ghost");
  EXPECT_EQ(a.status, 404);
  EXPECT_EQ(a.body.at("error"), "Vehicle not found in pak");
  // No refusal touched the pak or left a backup folder.
  EXPECT_EQ(read_whole_file(pak_path()), before);
  EXPECT_TRUE(backups().empty());
}

TEST_F(ResetRoute, WritesThePreresetEntryThenTheDefaults) {
  write_defaults();
  install(files_);
  const Answer a = reset("v");
  ASSERT_EQ(a.status, 200) << a.text;
  // The main file and the front wheel's own and preview places; the rear
  // wheel has no file.
  EXPECT_EQ(a.body.at("message"), "Reset v to defaults (3 file(s) updated in PAK).");

  // The folder name is the vehicle id, the clock's stamp and "_prereset".
  const std::string folder = std::string("v_") + kTestStamp + "_prereset";
  ASSERT_EQ(backups(), std::vector<std::string>{folder});
  // maxSteerSpeed 2.5 = 2.5 and the rear wheel are not listed; 250 vs 100.0 is.
  EXPECT_EQ(changelog(folder), json_text::parse(std::string(R"({
    "vehicle": "v", "timestamp": ")") + kTestStamp +
                                                R"(", "kind": "prereset",
    "changes": {")" + kTorque + R"(": {"old": 250, "new": 100.0}},
    "soundChange": {"old": "tuned", "new": "fixture"},
    "wheelChanges": {"front": {")" + kRadius + R"(": {"old": 0.9, "new": 0.6}}}})"));

  const std::string main = entry(vehicle_main_entry("v"));
  // 100.0 is written as the game writes a whole real: "100".
  EXPECT_EQ(value_in(main, kTorque), Json(100));
  EXPECT_EQ(cls::cls_detect_sound_prefix(main), "fixture");
  // Places under "/base/" are skipped because the fixture installs no entry there.
  for (const std::string& place : wheel_file_places("v", "front")) {
    if (place.find("/base/") != std::string::npos) continue;
    EXPECT_EQ(value_in(entry(place), kRadius), Json(0.6)) << place;
  }
  // The unrelated entry is carried over byte for byte, and outside_zip_check has nothing to report
  // on the rewritten pak.
  EXPECT_EQ(entry("ssl/other/file.txt"), "other");
  EXPECT_EQ(testing::outside_zip_check(pak_path()), "");
}

TEST_F(ResetRoute, AVehicleAtItsDefaultsGetsAnEmptyEntryAndIsStillWritten) {
  write_defaults();
  // 100 in the file against a default of 100 (an integer and a real alike).
  files_[0].second = testing::cls_vehicle_text();
  files_[1].second = testing::cls_wheel_text();
  install(files_);
  ASSERT_EQ(reset("v").status, 200);
  const Json log = changelog(backups().at(0));
  // changes is present even when empty. soundChange and wheelChanges are left out when nothing
  // differs.
  EXPECT_EQ(log.at("changes"), JsonObject{});
  EXPECT_FALSE(log.as_object().contains("soundChange"));
  EXPECT_FALSE(log.as_object().contains("wheelChanges"));
  // A value equal to its default leaves the text byte for byte as it was.
  EXPECT_EQ(entry(vehicle_main_entry("v")), files_[0].second);
}

TEST_F(ResetRoute, ANullCentreOfMassDefaultRemovesTheBlockASaveAdded) {
  // extra closes the steering group and opens a center_of_mass group whose y is null.
  write_defaults(std::string(R"(}, "center_of_mass": {")") + kComY + R"(": null)");
  files_[0].second = testing::cls_vehicle_text({.center_of_mass = true});
  install(files_);
  ASSERT_EQ(reset("v").status, 200);
  const Json log = changelog(backups().at(0));
  EXPECT_EQ(log.at("changes").at(kComY), json_text::parse(R"({"old": 0.5, "new": null})"));
  const std::string main = entry(vehicle_main_entry("v"));
  EXPECT_EQ(main.find("centerOfMassOffset"), std::string::npos);
  // The expected text is the torque default applied and then the whole block removed. A null
  // default removes the block rather than writing a null into it.
  EXPECT_EQ(main, cls::cls_remove_center_of_mass_block(_vehicle_apply_main_defaults(
                      files_[0].second, JsonObject{{"engine", JsonObject{{kTorque, 100.0}}}})));
}

TEST_F(ResetRoute, AFailedRewriteKeepsThePakAndTheEntry) {
  write_defaults();
  install(files_);
  const std::string before = read_whole_file(pak_path());
  // A non-empty directory at the temp path makes the rewrite fail.
  const fs::path blocker = pak_path().string() + ".tmp";  // where the rewrite writes
  fs::create_directories(blocker / "keep");
  const Answer a = reset("v");
  EXPECT_EQ(a.status, 500);
  EXPECT_FALSE(a.body.at("error").as_string().empty());
  EXPECT_EQ(read_whole_file(pak_path()), before);
  // The prereset backup is written before the rewrite and stays after the failure.
  EXPECT_EQ(backups().size(), 1u);
}

// ---------------------------------------------------------------- factory reset

class FactoryReset : public ResetRoute {
 protected:
  void write_factory(const std::string& json) {
    atomic_write(assets("vehicle_factory_defaults.json"), json);
  }
  // Clears the cancel flag left by an earlier run. on_event sees each event as it is produced, and
  // can set the flag mid-stream.
  std::vector<Json> run(const std::function<bool(const Json&)>& on_event = {}) {
    vehicles()._reset_all_cancel.clear();
    return testing::run_stream([&](app::EventSink& out) { reset_all_factory(vehicles(), out); },
                               on_event);
  }
  // Main files "t00".."t<n-1>" with torque 250, each with factory torque 100.
  void fleet(int n) {
    testing::ArchiveFiles files;
    std::string factory = "{";
    for (int i = 0; i < n; ++i) {
      // Ids below 10 get a leading zero, so "t00".."t09" sort before "t10" and the sorted order
      // matches the numeric order.
      const std::string id = (i < 10 ? "t0" : "t") + std::to_string(i);
      ids_.push_back(id);
      files.emplace_back(vehicle_main_entry(id), testing::cls_vehicle_text({.torque = "250"}));
      // A comma goes before every member but the first.
      factory += (i ? ", \"" : "\"") + id + R"(": {"engine": {")" + kTorque + R"(": 100}})";
    }
    write_factory(factory + "}");
    install(files);
  }
  Json torque_of(const std::string& id) { return value_in(entry(vehicle_main_entry(id)), kTorque); }

  std::vector<std::string> ids_;
};

TEST_F(FactoryReset, WithoutFactoryDefaultsOrPakOnlyTheErrorIsSent) {
  std::vector<Json> events = run();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(
      json_text::event(events[0]),
      R"({"type": "error", "msg": "No factory defaults found. Run Scan PAK first to create them."})");

  // The factory map is read once per process: a fresh editor sees the file.
  testing::TempDir other;
  // A second server on its own temp dir whose factory file exists before its first read. Without a
  // pak it moves on to the pak error.
  testing::TestServer server(testing::make_resources_environment(other.path()));
  atomic_write(
      server.editor().paths().get_assets_dir() / "vehicles" / "vehicle_factory_defaults.json",
      R"({"v": {}})");
  events = testing::run_stream(
      [&](app::EventSink& out) { reset_all_factory(server.editor().vehicles(), out); });
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(json_text::event(events[0]),
            R"({"type": "error", "msg": "PAK file not found. Set your game path first."})");
}

TEST_F(FactoryReset, ResetsEveryVehicleInOneRewriteAndNamesTheMissingOnes) {
  write_factory(std::string(R"({"v": {"engine": {")") + kTorque + R"(": 100},
      "wheels": {"front": {")" +
                kRadius + R"(": 0.6}}}, "absent": {}, "u": {"engine": {")" + kTorque +
                R"(": 7}}})");
  install(files_);
  const std::vector<Json> events = run();
  // start, three progress events and done. The vehicles are handled in id order: absent, u, v.
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(json_text::event(events[0]), R"({"type": "start", "total": 3})");
  // absent has no main file, so it fails; the others are still reset.
  EXPECT_EQ(json_text::event(events[1]),
            R"({"type": "progress", "current": 1, "total": 3, "vid": "absent", "ok": false})");
  EXPECT_EQ(json_text::event(events[2]),
            R"({"type": "progress", "current": 2, "total": 3, "vid": "u", "ok": true})");
  EXPECT_EQ(json_text::event(events[4]),
            R"({"type": "done", "total": 3, "reset": 2, "failed": 1, "failures": ["absent"]})");
  EXPECT_EQ(value_in(entry(vehicle_main_entry("v")), kTorque), Json(100));
  EXPECT_EQ(value_in(entry(vehicle_main_entry("u")), kTorque), Json(7));
  EXPECT_EQ(value_in(entry(truck("preview/auto_wheel_preview_v_front.cls")), kRadius), Json(0.6));
  // A factory reset writes no backup folders.
  EXPECT_TRUE(backups().empty());
}

TEST_F(FactoryReset, ACancelWritesTheVehiclesPreparedSoFar) {
  fleet(8);
  int progress = 0;
  const std::vector<Json> events = run([&](const Json& e) {
    // Setting the flag at the third progress event stops the loop after three vehicles.
    if (type_of(e) == "progress" && ++progress == 3) vehicles()._reset_all_cancel.set();
    return true;
  });
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(json_text::event(events.back()), R"({"type": "cancelled", "done": 3, "total": 8})");
  // The three vehicles prepared before the cancel get torque 100 in the final rewrite. The other
  // five keep 250.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(torque_of(ids_[i]), Json(i < 3 ? 100 : 250)) << ids_[i];
}

TEST_F(FactoryReset, VehiclesSharingAWheelPlaceAreResetOneAfterTheOther) {
  // "a" with wheel "b_x" and "a_b" with wheel "x" both own the preview place
  // auto_wheel_preview_a_b_x.cls: each sets its own value into it.
  const std::string shared = truck("preview/auto_wheel_preview_a_b_x.cls");
  // Index 1 of wheel_file_places is the preview place, and both vehicle and wheel pairs map to the
  // same one.
  ASSERT_EQ(wheel_file_places("a", "b_x")[1], shared);
  ASSERT_EQ(wheel_file_places("a_b", "x")[1], shared);
  install({{vehicle_main_entry("a"), testing::cls_vehicle_text()},
           {vehicle_main_entry("a_b"), testing::cls_vehicle_text()},
           {shared, testing::cls_wheel_text()}});
  write_factory(
      std::string(R"({"a": {"wheels": {"b_x": {")") + kRadius +
      R"(": 1.5}}}, "a_b": {"wheels": {"x": {"properties.prop_truck_wheel.width": 2.5}}}})");
  ASSERT_EQ(type_of(run().back()), "done");
  const std::string text = entry(shared);
  // Both values land in the shared entry, so the second vehicle's edit is applied to the text the
  // first one produced.
  EXPECT_EQ(value_in(text, kRadius), Json(1.5));
  EXPECT_EQ(value_in(text, "properties.prop_truck_wheel.width"), Json(2.5));
}

TEST_F(FactoryReset, AFailedRewriteFailsEveryVehicleOrTheCancel) {
  fleet(4);
  const std::string before = read_whole_file(pak_path());
  // The blocking directory makes every final rewrite fail.
  fs::create_directories(fs::path(pak_path().string() + ".tmp") / "keep");
  std::vector<Json> events = run();
  EXPECT_EQ(
      json_text::event(events.back()),
      R"({"type": "done", "total": 4, "reset": 0, "failed": 4, "failures": ["t00", "t01", "t02", "t03"]})");
  // With a cancel at the first progress event, the prepared vehicle's write still fails. The
  // stream ends with an error event instead of "cancelled".
  events = run([&](const Json& e) {
    if (type_of(e) == "progress") vehicles()._reset_all_cancel.set();
    return true;
  });
  ASSERT_EQ(type_of(events.back()), "error");
  EXPECT_TRUE(events.back().at("msg").as_string().starts_with("PAK write failed: "))
      << events.back();
  // Neither failed run changed the pak.
  EXPECT_EQ(read_whole_file(pak_path()), before);
}

TEST_F(FactoryReset, TheRouteStreamsAndTheCancelRouteSetsTheFlag) {
  fleet(2);
  vehicles()._reset_all_cancel.set();  // cleared when the stream starts
  const std::vector<Json> events =
      testing::parse_events(testing::http_get(server_, "/api/vehicle/reset_all_factory").text);
  EXPECT_EQ(type_of(events.back()), "done");
  const Answer a = testing::http_post(server_, "/api/vehicle/reset_all_factory_cancel");
  EXPECT_EQ(a.body, json_text::parse(R"({"ok": true})"));
  // The cancel route only sets the flag and answers {"ok": true}.
  EXPECT_TRUE(vehicles()._reset_all_cancel.is_set());
}

}  // namespace
}  // namespace haulvane::vehicle
