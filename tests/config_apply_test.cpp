// Configuration preview and apply: the preview rows (text forms, the order of
// main, wheel and sound rows, values apply never writes), apply with its
// config_apply backup entry, values that are never written and strings that
// are refused, a configuration of another vehicle's layout, missing vehicles,
// a failing rewrite, concurrent writes of one vehicle, and on the demo pak an
// export, reset of every vehicle, read-in and apply that bring every value back.

#include "sharing/config_apply.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cls/cls_edit.h"
#include "cls/cls_parser.h"
#include "core/files.h"
#include "core/json_text.h"
#include "demo/demo_install.h"
#include "pak/zip_reader.h"
#include "sharing/config_preview.h"
#include "support/cls_fixture.h"
#include "support/event_fixture.h"
#include "support/game_env.h"
#include "support/http_answer.h"
#include "support/test_env.h"
#include "support/zip_fixture.h"

namespace haulvane::sharing {
namespace {

namespace fs = std::filesystem;
using testing::Answer;
using testing::kTestStamp;
using testing::truck;

// Replaces only the first occurrence of `from`. When it is absent, the EXPECT records a failure
// naming the missing text, and the test goes on with the text unchanged rather than stopping.
std::string replace_once(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Parses the whole CLS text on every call and looks up the dotted path. A path the text lacks
// yields a default-constructed Json, so the expectations that compare it with a number fail
// instead of dereferencing null.
Json get_or_null(const std::string& text, std::string_view path) {
  const Json parsed = cls::cls_parse(text);
  const Json* v = cls::cls_get(parsed, path);
  return v ? *v : Json();
}

// Dotted paths shared by several tests: the torque of the engine block and the radius of a wheel
// file.
constexpr std::string_view kTorque = "properties.prop_truck_rb.engine.params.torque";
constexpr std::string_view kRadius = "properties.prop_truck_wheel.radius";

// Vehicle "b" has defaults, a main file whose diffLockType is blank and an own
// and a preview place of its wheel "front"; "a" has a main file only.
class ConfigApply : public testing::ResourcesServerTest {
 protected:
  // The defaults hold vehicle "b" only. A null jerkingPeriod and a null rear width test values
  // left out of the preview. A plain 7 sits at the path of the params block, so the preview shows
  // the default in place of a block. The front wheel's mud_sand friction gives a wheel-side
  // default.
  void SetUp() override {
    atomic_write(assets("vehicle_defaults.json"), R"({
      "b": {
        "engine": {"properties.prop_truck_rb.engine.params.torque": 100,
                   "properties.prop_truck_rb.engine.params.brakesDelay": 0.5,
                   "properties.prop_truck_rb.engine.params.jerkingPeriod": null,
                   "properties.prop_truck_rb.engine.params": 7},
        "drivetrain": {"properties.prop_truck_rb.diffLockType": "DLT_NONE"},
        "steering": {"properties.prop_truck_rb.maxSteerSpeed": 2.5},
        "engineSoundPrefix": "fixture",
        "wheels": {
          "front": {"properties.prop_truck_wheel.radius": 0.6,
                    "friction": {"mud_sand": {"frictionValue": 0.6}}},
          "rear": {"properties.prop_truck_wheel.radius": 0.55,
                   "properties.prop_truck_wheel.width": null}
        }
      }
    })");
    // The main file of "b" gets a blank quoted diffLockType. It is kept as a member so apply tests
    // can compare the rewritten entry with the exact text installed.
    b_main_ = replace_once(testing::cls_vehicle_text({}), "diffLockType   =   DLT_ALWAYS",
                           "diffLockType   =   \"  \"");
    // The same wheel text goes into both the own place and the preview place. Tests can then
    // expect both rewritten alike, or show one of them changing while the other does not.
    front_ = testing::cls_wheel_text({});
    // Order matters: files_[0] is the main file of "a", whose text is compared after apply, and
    // files_[2] is the own wheel file of "b", which a later test swaps. The ssl entry is an
    // unrelated file that travels with the pak.
    files_ = {{truck("auto_a/auto_a.cls"), testing::cls_vehicle_text({.torque = "1"})},
              {truck("auto_b/auto_b.cls"), b_main_},
              {truck("auto_b/auto_wheel_b_front.cls"), front_},
              {truck("preview/auto_wheel_preview_b_front.cls"), front_},
              {"ssl/other.txt", "other"}};
  }

  Answer post(const std::string& path, const std::string& body) {
    return testing::http_post(server_, path, body);
  }
  // Reopens the pak on each call, so it sees what the last rewrite left. An absent entry becomes
  // "<missing>" and fails a comparison instead of throwing.
  std::string entry(const std::string& name) {
    return pak::ZipReader::open(pak_path()).read(std::string_view(name)).value_or("<missing>");
  }
  // The whole pak as bytes, compared before and after a refused request to show that nothing was
  // rewritten.
  std::string pak_bytes() { return read_file_bytes(pak_path()).value_or("<missing>"); }
  fs::path backup_root() { return editor().paths().get_vehicle_backup_dir(); }
  // Folder names in sorted order, so an index picks a backup by name, not by the time it was made.
  std::vector<std::string> backups() { return testing::sorted_names_in(backup_root()); }
  // The body of a preview or apply of `config` (a JSON object's text).
  static std::string body(const std::string& config, const std::string& target = "") {
    // The config text is spliced in raw, and the target is quoted but not escaped. The C++ literal
    // "b\\\\x" therefore arrives as the JSON string b\x, holding one backslash.
    return R"({"config": )" + config + R"(, "target_vehicle_id": ")" + target + "\"}";
  }

  std::string b_main_, front_;
  testing::ArchiveFiles files_;
};

// ---------------------------------------------------------------- preview

TEST_F(ConfigApply, PreviewMainRowsCompareTextForms) {
  // Every test that needs the pak installs files_ itself; RefusalsAndVehiclesThatAreNotThere first
  // posts once with no pak.
  install(files_);
  // A configuration exported from "a" is previewed against target "b". The rows come from b's file
  // and defaults, and the answer reports "b" as the vehicle.
  const Answer a = post("/api/config/preview", body(R"({
    "vehicle_id": "a",
    "changes": {
      "properties.prop_truck_rb.engine.params.torque": 100.0,
      "properties.prop_truck_rb.engine.params.brakesDelay": 0.5,
      "properties.prop_truck_rb.engine.params.jerkingPeriod": 5,
      "properties.prop_truck_rb.maxSteerSpeed": null,
      "properties.prop_truck_rb.diffLockType": [1],
      "properties.prop_truck_rb.engine.__type": "x",
      "zzz.list": [1],
      "properties.prop_truck_rb.backSteerSpeed": 3,
      "properties.prop_truck_gearbox_controller.isLowGearAvailable": "True",
      "properties.prop_fuel_tank.maxFuelTankVolume": 200,
      "a.null": null
    }})",
                                                    "b"));
  ASSERT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(a.body.at("vehicle_id"), Json("b"));
  // current is JSON text compared by value with default_value. config is compared as compact text,
  // so 100 and 100.0 count as different. The __type key and the zzz.list list yield no row at all,
  // which leaves ten main rows.
  struct Row {
    const char* path;
    const char* current;
    const char* config;
    bool change;
  } want[] = {
      // The target's main pairs first: 1 against 1.0 differs; a value the
      // file lacks is null; a null or a list is not written, so no change.
      {"properties.prop_truck_rb.engine.params.torque", "100", "100.0", true},
      {"properties.prop_truck_rb.engine.params.brakesDelay", "0.5", "0.5", false},
      {"properties.prop_truck_rb.engine.params.jerkingPeriod", "null", "5", true},
      // A block in the file, a blank text: the default stands for them.
      {"properties.prop_truck_rb.engine.params", "7", "7", false},
      {"properties.prop_truck_rb.diffLockType", "\"DLT_NONE\"", "\"DLT_NONE\"", false},
      {"properties.prop_truck_rb.maxSteerSpeed", "2.5", "2.5", false},
      // Then the configuration's other scalars in code-point order.
      {"a.null", "null", "null", false},
      {"properties.prop_fuel_tank.maxFuelTankVolume", "200", "200", false},
      {"properties.prop_truck_gearbox_controller.isLowGearAvailable", "true", "\"True\"", false},
      {"properties.prop_truck_rb.backSteerSpeed", "null", "3", true},
  };
  const JsonArray& rows = a.body.at("diff").as_array();
  std::size_t i = 0;
  // Walks the expected rows in order with one index. The ASSERT stops the test before reading past
  // the end of a short answer. After the loop the index points at the first row that is not a main
  // row.
  for (const Row& w : want) {
    ASSERT_LT(i, rows.size());
    const Json& r = rows[i++];
    EXPECT_EQ(r.at("path"), Json(w.path));
    EXPECT_EQ(r.at("type"), Json("main")) << w.path;
    EXPECT_TRUE(r.at("wheel").is_null()) << w.path;
    EXPECT_EQ(r.at("default_value"), json_text::parse(w.current)) << w.path;
    EXPECT_EQ(json_text::compact(r.at("config_value")), w.config) << w.path;
    EXPECT_EQ(r.at("will_change"), Json(w.change)) << w.path;
  }
  // Labels are checked only for the first row and for the last main row, index 9.
  EXPECT_EQ(rows[0].at("label"), Json("Engine / Torque"));
  EXPECT_EQ(rows[9].at("label"), Json("Steering / Back Steer Speed"));
  // Wheel rows follow; the sound row is last.
  EXPECT_EQ(rows[i].at("type"), Json("wheel"));
  // Whatever the number of wheel rows, the single sound row closes the list.
  EXPECT_EQ(rows.back().at("type"), Json("sound"));
}

// The config has "Front" in another case, a wheel "spare" unknown to both file and defaults, and a
// non-object "junk". The __type key and a null value also yield no row.
TEST_F(ConfigApply, PreviewWheelRowsByFoldedNameAgainstTheWheelFile) {
  install(files_);
  const Answer a = post("/api/config/preview", body(R"({
    "vehicle_id": "b",
    "wheelChanges": {
      "Front": {"properties.prop_truck_wheel.radius": 0.6, "properties.prop_truck_wheel.mass": 150,
                "properties.prop_truck_wheel.__type": "x",
                "properties.prop_truck_wheel.geomRadius": null},
      "spare": {"properties.prop_truck_wheel.radius": 1},
      "junk": 5
    }})"));
  ASSERT_EQ(a.status, 200) << a.text;
  // Turns each wheel row into "wheel path default config change|same", so the whole list is
  // compared at once in its answer order: by wheel, then by path.
  std::vector<std::string> got;
  for (const Json& r : a.body.at("diff").as_array()) {
    if (r.at("type") != Json("wheel")) continue;
    got.push_back(
        std::string(r.at("wheel").as_string()) + " " + std::string(r.at("path").as_string()) + " " +
        json_text::compact(r.at("default_value")) + " " + json_text::compact(r.at("config_value")) +
        " " + (r.at("will_change").as_bool() ? "change" : "same"));
  }
  const std::string fl = "properties.prop_truck_friction_updater.frictionMaterialsList.";
  const std::string w = "properties.prop_truck_wheel.";
  EXPECT_EQ(got, (std::vector<std::string>{
                     // The own file's values, "Front" folded into the defaults' "front".
                     "front " + fl + "default.frictionValue 1 1 same",
                     "front " + fl + "default.substanceFriction 0.9 0.9 same",
                     "front " + fl + "mud_sand.frictionValue 0.6 0.6 same",
                     "front " + fl + "mud_sand.substanceFriction 0.4 0.4 same",
                     "front " + w + "isSoftContactEnabled true true same",
                     "front " + w + "mass 120 150 change",
                     "front " + w + "radius 0.6 0.6 same",
                     "front " + w + "substanceFriction 1.1 1.1 same",
                     "front " + w + "width 0.5 0.5 same",
                     // No file: its defaults, a null one left out.
                     "rear " + w + "radius 0.55 0.55 same",
                     // Neither defaults nor a file: null against the value.
                     "spare " + w + "radius null 1 change",
                 }));
}

// Calls the row builder directly with vehicle id "v". `without` only seeds `silent`, which names
// no sound for the engine, start or stop. The defaults entry carries the prefix "dflt" for the
// case with no file.
TEST(ConfigPreviewSound, RowFromTheFileOrTheDefaults) {
  const std::string with = testing::cls_vehicle_text({});
  const std::string without = replace_once(with, "\"vhc_fixture_engine\"", "\"none\"");
  std::string silent = without;
  for (const char* role : {"engine_start", "engine_stop"}) {
    silent = replace_once(silent, std::string("\"vhc_fixture_") + role + "\"", "\"none\"");
  }
  // The defaults entry of "v": only its sound prefix matters here.
  const JsonObject entry{{"engineSoundPrefix", "dflt"}};
  struct Case {
    std::optional<std::string> text;
    const char* given;
    const char* row;  // compact "default config change", nullptr: no row
  } cases[] = {
      {with, "", R"("fixture" "fixture" false)"},
      {with, "v8", R"("fixture" "v8" true)"},
      {with, "fixture", R"("fixture" "fixture" false)"},
      // No sound set in the file: apply renames nothing.
      {silent, "v8", R"(null "v8" false)"},
      {silent, "", nullptr},
      // No file: the defaults' prefix.
      {std::nullopt, "", R"("dflt" "dflt" false)"},
  };
  // Each case sets only the sound prefix of an otherwise empty configuration, so any sound row
  // comes from the file text or from the defaults.
  for (const Case& c : cases) {
    ConfigValues config;
    config.sound_prefix = c.given;
    const JsonArray rows = _config_preview_rows("v", entry, c.text, nullptr, config);
    // Stays "<no row>" when no sound row is built. If several were built, the last would win, but
    // the cases expect at most one.
    std::string got = "<no row>";
    for (const Json& r : rows) {
      if (r.at("type") != Json("sound")) continue;
      EXPECT_EQ(r.at("path"), Json("__sound__"));
      EXPECT_EQ(r.at("label"), Json("Engine / Sound Prefix"));
      got = json_text::compact(r.at("default_value")) + " " +
            json_text::compact(r.at("config_value")) + " " +
            json_text::compact(r.at("will_change"));
    }
    EXPECT_EQ(got, c.row ? c.row : "<no row>") << c.given;
  }
  // With no defaults, no file and no prefix there is nothing to compare, so no row is made, not
  // even the sound row.
  ConfigValues none;
  EXPECT_TRUE(_config_preview_rows("v", {}, std::nullopt, nullptr, none).empty());
}

// A missing vehicle_id is 400 whether the config object is empty or absent. Shape errors in the
// config come back as 500 with a "Preview failed:" prefix, while apply answers the same "changes"
// error with 400.
TEST_F(ConfigApply, PreviewFailures) {
  install(files_);
  struct Case {
    std::string body;
    int status;
    const char* error;
  } cases[] = {
      {body("{}"), 400, "No vehicle_id"},
      {"{}", 400, "No vehicle_id"},
      {body(R"({"vehicle_id": "b", "changes": [1]})"), 500,
       "Preview failed: \"changes\" must be an object"},
      {body(R"({"vehicle_id": "b", "wheelChanges": "front"})"), 500,
       "Preview failed: \"wheelChanges\" must be an object"},
      {"[]", 500, "Preview failed: Request body must be a JSON object"},
  };
  // The error text must match exactly, prefix included.
  for (const Case& c : cases) {
    const Answer a = post("/api/config/preview", c.body);
    EXPECT_EQ(a.status, c.status) << c.body;
    EXPECT_EQ(a.body.at("error"), Json(c.error)) << c.body;
  }
  // An id with separators has no files: the configuration's values alone.
  const Answer a =
      post("/api/config/preview",
           body(R"({"changes": {"properties.prop_truck_rb.maxSteerSpeed": 3}})", "../auto_b"));
  // The config has no vehicle_id, yet the target supplies one. Since "../auto_b" finds no files,
  // the only row is the config's one scalar, with a null default.
  ASSERT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(a.body.at("diff").as_array().size(), 1u);
  EXPECT_TRUE(a.body.at("diff").as_array()[0].at("default_value").is_null());
}

// ---------------------------------------------------------------- apply

TEST_F(ConfigApply, AppliesToTheTargetAfterABackupEntryOfTheOldValues) {
  // The config from "a" applied to "b" holds a new torque, a centre-of-mass value the file lacks,
  // a null, a parameter the file lacks, a wheel "ghost" that does not exist and a new sound
  // prefix.
  install(files_);
  const Answer a = post("/api/config/apply", body(R"({
    "vehicle_id": "a", "display_name": "Tune \u00e9",
    "changes": {
      "properties.prop_truck_rb.engine.params.torque": 250.5,
      "properties.prop_truck_rb.centerOfMassOffset.y": 0.3,
      "properties.prop_truck_rb.maxSteerSpeed": null,
      "properties.prop_truck_rb.engine.params.missing": 5
    },
    "wheelChanges": {"front": {"properties.prop_truck_wheel.radius": 0.9}, "ghost": {"x": 1}},
    "soundPrefix": "newsnd"
  })",
                                                  "b"));
  ASSERT_EQ(a.status, 200) << a.text;
  // Three files, matching the main file and the two places of wheel "front" that are checked
  // below.
  EXPECT_EQ(a.body.at("message"), Json("Config applied to b (3 files)"));

  // Backup folders are named vehicle, stamp and kind, joined by underscores.
  const std::string folder = std::string("b_") + kTestStamp + "_config_apply";
  ASSERT_EQ(backups(), std::vector<std::string>{folder});
  // The entry holds only the changelog, with no copies of files.
  EXPECT_EQ(testing::sorted_names_in(backup_root() / folder),
            std::vector<std::string>{"changelog.json"});
  EXPECT_EQ(
      read_file_bytes(backup_root() / folder / "changelog.json").value_or(""), std::string(R"({
  "vehicle": "b",
  "timestamp": ")") + kTestStamp + R"(",
  "kind": "config_apply",
  "source_config": "Tune \u00e9",
  "changes": {
    "properties.prop_truck_rb.engine.params.torque": {
      "old": 100,
      "new": 250.5
    },
    "properties.prop_truck_rb.centerOfMassOffset.y": {
      "old": null,
      "new": 0.3
    },
    "properties.prop_truck_rb.maxSteerSpeed": {
      "old": 2.5,
      "new": null
    },
    "properties.prop_truck_rb.engine.params.missing": {
      "old": null,
      "new": 5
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
      "x": {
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

  // The expected main text is built step by step. First the centre-of-mass block is added with y =
  // 0, so that y exists to be set to 0.3. The null maxSteerSpeed and the parameter the file lacks
  // leave no trace in the text.
  std::string want = cls::cls_ensure_center_of_mass_block(b_main_);
  want = replace_once(want, "y   =   0\n", "y   =   0.3\n");
  want = replace_once(want, "torque   =   100\n", "torque   =   250.5\n");
  want = cls::cls_replace_sound(want, "fixture", "newsnd");
  EXPECT_EQ(entry(truck("auto_b/auto_b.cls")), want);
  // Both places of the wheel take the new radius.
  const std::string wheel = replace_once(front_, "radius   =   0.6", "radius   =   0.9");
  EXPECT_EQ(entry(truck("auto_b/auto_wheel_b_front.cls")), wheel);
  EXPECT_EQ(entry(truck("preview/auto_wheel_preview_b_front.cls")), wheel);
  // The source vehicle "a" is never written.
  EXPECT_EQ(entry(truck("auto_a/auto_a.cls")), files_[0].second);
  // The next load reads the new text, not a cached one.
  EXPECT_EQ(*editor().pak()._pak_read_cls("b"), want);
}

// The backup holds only a changelog, yet listing shows it by name and kind, and restoring it puts
// the old torque back.
TEST_F(ConfigApply, TheBackupsListTheEntryAndItsRestoreUndoesTheApply) {
  install(files_);
  const Answer a = post("/api/config/apply", body(R"({"vehicle_id": "b", "display_name": "T",
      "changes": {"properties.prop_truck_rb.engine.params.torque": 250.5}})"));
  ASSERT_EQ(a.status, 200) << a.text;
  // The list is checked as text for the quoted folder name and the quoted kind.
  const Answer list = testing::http_get(server_, "/api/vehicle/list_backups");
  ASSERT_EQ(list.status, 200) << list.text;
  const std::string name = std::string("b_") + kTestStamp + "_config_apply";
  EXPECT_NE(list.text.find("\"" + name + "\""), std::string::npos) << list.text;
  EXPECT_NE(list.text.find("\"config_apply\""), std::string::npos) << list.text;
  const Answer restored =
      post("/api/vehicle/restore_backup", R"({"backup_name": ")" + name + R"("})");
  ASSERT_EQ(restored.status, 200) << restored.text;
  // The restore rewrites the pak, and the torque reads 100 again.
  EXPECT_EQ(get_or_null(entry(truck("auto_b/auto_b.cls")), kTorque), Json(100));
}

// An apply with no changes still answers 200 ("1 files") and leaves a backup entry. Its changelog
// has empty changes, an empty source_config and no wheelChanges or soundChange key.
TEST_F(ConfigApply, EmptyConfigurationsNullsNoiseAndNonScalars) {
  install(files_);
  const Answer empty = post("/api/config/apply", body(R"({"vehicle_id": "b"})"));
  ASSERT_EQ(empty.status, 200) << empty.text;
  EXPECT_EQ(empty.body.at("message"), Json("Config applied to b (1 files)"));
  ASSERT_EQ(backups().size(), 1u);
  const Json log = json_text::parse(
      read_file_bytes(backup_root() / backups()[0] / "changelog.json").value_or(""));
  EXPECT_EQ(json_text::compact(log),
            std::string(R"({"vehicle":"b","timestamp":")") + kTestStamp +
                R"(","kind":"config_apply","source_config":"","changes":{}})");

  // Nothing of these reaches a file, and a null centre-of-mass value adds no block.
  const Answer a = post("/api/config/apply", body(R"({
    "vehicle_id": "b",
    "changes": {
      "properties.prop_truck_rb.engine.params.torque": null,
      "properties.prop_truck_rb.centerOfMassOffset.y": null,
      "properties.prop_truck_rb.engine.params.__type": "X",
      "properties.prop_truck_rb.maxSteerSpeed": [1],
      "properties.prop_truck_rb.engine.params.brakesDelay": {"a": 1}
    },
    "wheelChanges": {"front": {"properties.prop_truck_wheel.radius": {"a": 1}}}
  })"));
  // Still "1 files", with the main and wheel entries byte for byte as installed.
  ASSERT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(a.body.at("message"), Json("Config applied to b (1 files)"));
  EXPECT_EQ(entry(truck("auto_b/auto_b.cls")), b_main_);
  EXPECT_EQ(entry(truck("auto_b/auto_wheel_b_front.cls")), front_);
  ASSERT_EQ(backups().size(), 2u);
  // Index 1 is taken as the second apply's entry. Only the two nulls are logged. The __type key,
  // the list and the object are dropped, and because the wheel's only value was an object, the
  // wheelChanges key is absent.
  const Json second = json_text::parse(
      read_file_bytes(backup_root() / backups()[1] / "changelog.json").value_or(""));
  EXPECT_EQ(json_text::compact(second.at("changes")),
            R"({"properties.prop_truck_rb.engine.params.torque":{"old":100,"new":null},)"
            R"("properties.prop_truck_rb.centerOfMassOffset.y":{"old":null,"new":null}})");
  EXPECT_FALSE(second.as_object().contains("wheelChanges"));
}

// Each written string with a double quote, a backslash, a carriage return or a line feed is
// answered with 400 before any backup is made. Wheel values name their wheel, and the sound prefix
// has its own message. Only the start of each message is checked.
TEST_F(ConfigApply, StringsThatCouldBreakTheFileAreRefusedFirst) {
  install(files_);
  // The bytes before any request, to prove later that the accepted apply did rewrite the pak.
  const std::string before = pak_bytes();
  struct Case {
    const char* config;
    const char* error;
  } cases[] = {
      {R"({"vehicle_id": "b", "changes": {"properties.prop_truck_rb.diffLockType": "A\"\n}"}})",
       "The configuration's value for \"properties.prop_truck_rb.diffLockType\" holds a double "
       "quote, a backslash or a line break, which cannot be written into a game file; nothing "
       "was changed"},
      {R"({"vehicle_id": "b", "changes": {"a.b": "x\\y"}})",
       "The configuration's value for \"a.b\" holds"},
      {R"({"vehicle_id": "b", "changes": {"a.b": "x\ry"}})", "The configuration's value for"},
      {R"({"vehicle_id": "b", "changes": {"a.b": "x\ny"}})", "The configuration's value for"},
      {R"({"vehicle_id": "b", "wheelChanges": {"front": {"properties.geom.nameTpl": "w\"x"}}})",
       "The configuration's value for \"properties.geom.nameTpl\" of wheel \"front\" holds"},
      {R"({"vehicle_id": "b", "soundPrefix": "v8\" x"})", "The configuration's sound prefix holds"},
  };
  // In the JSON text "x\\y" is x, a backslash and y, while "x\ry" and "x\ny" hold a real carriage
  // return and line feed.
  for (const Case& c : cases) {
    const Answer a = post("/api/config/apply", body(c.config));
    EXPECT_EQ(a.status, 400) << c.config;
    EXPECT_TRUE(a.body.at("error").as_string().starts_with(c.error)) << a.text;
  }
  // Strings that are never written are no reason to refuse.
  const Answer a = post("/api/config/apply", body(R"({"vehicle_id": "b", "changes": {
      "a.__type": "\"", "properties.prop_truck_rb.diffLockType": "DLT_NONE"}})"));
  // A quote under a __type key is never written, so it does not block the apply.
  EXPECT_EQ(a.status, 200) << a.text;
  // Exactly one backup, the one made by the accepted apply; no refused case left an entry.
  EXPECT_EQ(backups().size(), 1u);
  EXPECT_NE(pak_bytes(), before);
}

TEST_F(ConfigApply, RefusalsAndVehiclesThatAreNotThere) {
  const std::string change = R"({"changes": {"properties.prop_truck_rb.maxSteerSpeed": 3}})";
  // Before install there is no pak, so even a valid vehicle id is 404.
  EXPECT_EQ(post("/api/config/apply", body(R"({"vehicle_id": "b"})")).status, 404) << "no pak";
  install(files_);
  const std::string before = pak_bytes();
  struct Case {
    std::string body;
    int status;
    const char* error;
  } cases[] = {
      {body(change), 400, "No vehicle_id"},
      {"{}", 400, "No vehicle_id"},
      {body(R"({"vehicle_id": "b", "changes": [1]})"), 400, "\"changes\" must be an object"},
      {body(change, "nothere"), 404, "Vehicle not found in pak"},
      {body(change, "../auto_b"), 404, "Vehicle not found in pak"},
      {body(change, "b/../b"), 404, "Vehicle not found in pak"},
      {body(change, ".."), 404, "Vehicle not found in pak"},
      {body(change, "b\\\\x"), 404, "Vehicle not found in pak"},
  };
  for (const Case& c : cases) {
    const Answer a = post("/api/config/apply", c.body);
    EXPECT_EQ(a.status, c.status) << c.body;
    EXPECT_EQ(a.body.at("error"), Json(c.error)) << c.body;
  }
  // No case touched the pak or left a backup entry.
  EXPECT_EQ(pak_bytes(), before);
  EXPECT_TRUE(backups().empty());
  // Nothing was made beside the backup folder either.
  EXPECT_EQ(testing::sorted_names_in(backup_root().parent_path()),
            std::vector<std::string>{"vehicle"});
}

// The config's maxSteerSpeed lies under engine.params, where b has none. It must not land on the
// rigid body's maxSteerSpeed, so values match by full path only.
TEST_F(ConfigApply, AConfigurationOfAnotherLayoutChangesOnlyWhatTheTargetHas) {
  // The target's wheel has no frictionValue for "default"; the value of the
  // surface after it must stay. Its engine block has no maxSteerSpeed; the
  // rigid body's must stay.
  const std::string wheel = replace_once(front_, "frictionValue   =   1\n", "");
  // Only the own wheel file gets the shortened text, and the preview place keeps the full one.
  files_[2].second = wheel;
  install(files_);
  const Answer a = post("/api/config/apply", body(R"({
    "vehicle_id": "other",
    "changes": {"properties.prop_truck_rb.engine.params.maxSteerSpeed": 9},
    "wheelChanges": {"front": {
      "properties.prop_truck_friction_updater.frictionMaterialsList.default.frictionValue": 0.1}}
  })",
                                                  "b"));
  ASSERT_EQ(a.status, 200) << a.text;
  // The main file is unchanged, and so is the own wheel file, which lacks the path.
  EXPECT_EQ(entry(truck("auto_b/auto_b.cls")), b_main_);
  EXPECT_EQ(entry(truck("auto_b/auto_wheel_b_front.cls")), wheel);
  // The preview place has the value and takes it.
  EXPECT_EQ(entry(truck("preview/auto_wheel_preview_b_front.cls")),
            replace_once(front_, "frictionValue   =   1\n", "frictionValue   =   0.1\n"));
}

// Preview folds "FRONT" onto the defaults' "front" and compares it with the own file's 0.6. Apply
// does not write under that name, so only the main file is counted and the wheel file stays as
// installed.
TEST_F(ConfigApply, AWheelNameInAnotherCaseIsPreviewedButNotWritten) {
  install(files_);
  const std::string config = R"({"vehicle_id": "b",
      "wheelChanges": {"FRONT": {"properties.prop_truck_wheel.radius": 0.9}}})";
  const Answer preview = post("/api/config/preview", body(config));
  bool compared = false;
  for (const Json& r : preview.body.at("diff").as_array()) {
    if (r.at("path") == Json(kRadius) && r.at("wheel") == Json("front")) {
      // Only the row for the radius of the folded wheel "front" decides the check.
      compared = r.at("default_value") == Json(0.6) && r.at("will_change") == Json(true);
    }
  }
  EXPECT_TRUE(compared) << preview.text;
  const Answer a = post("/api/config/apply", body(config));
  EXPECT_EQ(a.body.at("message"), Json("Config applied to b (1 files)"));
  EXPECT_EQ(entry(truck("auto_b/auto_wheel_b_front.cls")), front_);
}

// A non-empty directory occupies the pak's name plus ".tmp", and the test expects the rewrite to
// fail there. The file inside keeps the directory from being empty.
TEST_F(ConfigApply, AFailedRewriteKeepsThePakAndTheBackupEntry) {
  install(files_);
  const std::string before = pak_bytes();
  const fs::path blocker = pak_path().string() + ".tmp";
  fs::create_directories(blocker);
  atomic_write(blocker / "keep", "x");
  const Answer a = post(
      "/api/config/apply",
      body(R"({"vehicle_id": "b", "changes": {"properties.prop_truck_rb.maxSteerSpeed": 3}})"));
  // The failure is a 500 with some error text, the pak bytes stay as they were, and the backup
  // entry made before the rewrite is kept.
  EXPECT_EQ(a.status, 500);
  EXPECT_FALSE(a.body.at("error").as_string().empty());
  EXPECT_EQ(pak_bytes(), before);
  EXPECT_EQ(backups().size(), 1u);
}

// Six threads each set a different main path of "b" to 1000 plus their index. Even indexes use
// config apply and odd ones the vehicle save. Every value must survive, so no write may overwrite
// the file with a text read before another write landed.
TEST_F(ConfigApply, AppliesAndSavesOfOneVehicleAtOnceKeepEveryEdit) {
  install(files_);
  const std::vector<std::string> paths = {
      "properties.prop_truck_rb.engine.params.torque",
      "properties.prop_truck_rb.engine.params.brakesDelay",
      "properties.prop_truck_rb.gearbox.params.clutchSwitchTime",
      "properties.prop_truck_rb.maxSteerSpeed",
      "properties.prop_fuel_tank.maxFuelTankVolume",
      "properties.prop_fuel_tank.fuelConsumption",
  };
  // Sized before the threads start, so each thread writes its own slot without the vector moving.
  std::vector<int> statuses(paths.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    // The index is copied into each lambda, and everything else is shared by reference.
    threads.emplace_back([&, i] {
      const std::string changes =
          R"({"changes": {")" + paths[i] + "\": " + std::to_string(1000 + i) + "}}";
      // Every other write is a vehicle save.
      statuses[i] = i % 2 == 0 ? post("/api/config/apply",
                                      body(replace_once(changes, "{", R"({"vehicle_id": "b", )")))
                                     .status
                               : post("/api/vehicle/save/b", changes).status;
    });
  }
  // Every thread is joined before statuses or the pak are read.
  for (std::thread& t : threads) t.join();
  const std::string text = entry(truck("auto_b/auto_b.cls"));
  for (std::size_t i = 0; i < paths.size(); ++i) {
    EXPECT_EQ(statuses[i], 200) << paths[i];
    // Each path holds exactly its own thread's number, so no edit was lost.
    EXPECT_EQ(get_or_null(text, paths[i]), Json(1000 + static_cast<int>(i))) << paths[i];
  }
}

// ---------------------------------------------------------------- the demo pak

TEST(DemoConfigRoundTrip, ExportResetReadInApplyBringsEveryValueBack) {
  testing::TempDir tmp;
  const demo::DemoInstallation inst = demo::install_demo(tmp.path() / "demo", {});
  // A server whose environment lives in the temporary directory, pointed at the demo pak installed
  // there.
  testing::TestServer server(testing::make_resources_environment(tmp.path()));
  server.editor().locator().set_game_pak_path(inst.pak.string());
  // The scan of defaults runs to the end before any load, and its event stream is parsed but not
  // otherwise used.
  testing::parse_events(testing::http_get(server, "/api/vehicle/scan_pak_defaults").text);

  // A vehicle with wheels, edited in its main file and one wheel.
  std::string vid, wheel;
  Json answer;
  // Finds a demo vehicle whose main export has the torque and one of whose wheels has the radius.
  // The wheel is the last such key, and it is cleared for each vehicle that fails, so no wheel is
  // carried over to the next one.
  for (const std::string& id : inst.vehicle_ids) {
    answer = testing::http_get(server, "/api/vehicle/load/" + id).body;
    // A load that answers no object is skipped.
    if (!answer.is_object()) continue;
    for (const auto& w : answer.at("configExportWheels").as_object()) {
      if (w.value().as_object().contains(kRadius)) wheel = w.key();
    }
    if (!wheel.empty() && answer.at("configExportMain").as_object().contains(kTorque)) {
      vid = id;
      break;
    }
    wheel.clear();
  }
  ASSERT_FALSE(vid.empty()) << "a demo vehicle with a torque and a wheel radius";
  // One save changes both the torque and that wheel's radius, so the round trip has values that
  // differ from the defaults.
  const Answer saved = testing::http_post(server, "/api/vehicle/save/" + vid,
                                          R"({"changes": {")" + std::string(kTorque) +
                                              R"(": 4321.5}, "wheelChanges": {")" + wheel +
                                              R"(": {")" + std::string(kRadius) + R"(": 0.777}}})");
  ASSERT_EQ(saved.status, 200) << saved.text;
  // The export forms after the save are what must come back at the end.
  const Json edited = testing::http_get(server, "/api/vehicle/load/" + vid).body;

  const Json export_body = JsonObject{{"vehicle_id", vid},
                                      {"changes", edited.at("configExportMain")},
                                      {"wheelChanges", edited.at("configExportWheels")},
                                      {"author_note", "round trip"}};
  const Answer exported =
      testing::http_post(server, "/api/config/export", json_text::compact(export_body));
  ASSERT_EQ(exported.status, 200) << exported.text;

  // Resets every vehicle to its defaults. The checks that follow make sure both the main values
  // and the wheel values really changed, or the round trip would prove nothing.
  const Answer reset =
      testing::http_post(server, "/api/editor-snapshot/apply", R"({"reset_to_defaults": true})");
  ASSERT_EQ(reset.status, 200) << reset.text;
  const Json after_reset = testing::http_get(server, "/api/vehicle/load/" + vid).body;
  ASSERT_NE(after_reset.at("configExportMain"), edited.at("configExportMain"));
  ASSERT_NE(after_reset.at("configExportWheels"), edited.at("configExportWheels"));

  // Reads the exported file back by the path the export answered.
  const Answer read_in =
      testing::http_post(server, "/api/config/import",
                         json_text::compact(JsonObject{{"file_path", exported.body.at("path")}}));
  ASSERT_EQ(read_in.status, 200) << read_in.text;
  EXPECT_EQ(read_in.body.at("vehicle_found"), Json(true));
  const Json config = read_in.body.at("config");
  // No target is given, so preview and apply work on the vehicle named in the imported config.
  const Answer preview = testing::http_post(server, "/api/config/preview",
                                            json_text::compact(JsonObject{{"config", config}}));
  ASSERT_EQ(preview.status, 200) << preview.text;
  // will_change is summed as 0 or 1. At least the torque row and the radius row must change.
  std::size_t changing = 0;
  for (const Json& r : preview.body.at("diff").as_array())
    changing += r.at("will_change").as_bool();
  EXPECT_GE(changing, 2u);
  const Answer applied = testing::http_post(server, "/api/config/apply",
                                            json_text::compact(JsonObject{{"config", config}}));
  ASSERT_EQ(applied.status, 200) << applied.text;

  // After apply, the load gives the same export forms as after the save.
  const Json back = testing::http_get(server, "/api/vehicle/load/" + vid).body;
  EXPECT_EQ(back.at("configExportMain"), edited.at("configExportMain"));
  EXPECT_EQ(back.at("configExportWheels"), edited.at("configExportWheels"));
  // The demo pak's check must give an empty report.
  EXPECT_EQ(testing::outside_zip_check(inst.pak), "");
}

}  // namespace
}  // namespace haulvane::sharing
