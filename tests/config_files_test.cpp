// Vehicle configuration files: the labels of dot paths, the noise and value
// tests, the wheel file look-up, the display name, and the export, list,
// read-in and open-folder routes with their bad inputs.

#include "sharing/config_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/json_text.h"
#include "pak/entry_source.h"
#include "pak/zip_reader.h"
#include "sharing/config_labels.h"
#include "sharing/written_values.h"
#include "support/game_env.h"
#include "support/http_answer.h"
#include "support/test_env.h"
#include "support/zip_fixture.h"

namespace haulvane::sharing {
namespace {

namespace fs = std::filesystem;
using testing::Answer;
using testing::truck;

// ---------------------------------------------------------------- pure pieces

TEST(ConfigLabel, TableThenFrictionSlotAndLastTwoComponents) {
  // Each case pairs a dot path with its expected label. Table hits, friction surfaces and wheel
  // slots come first, and anything else falls back to the last two components with only the first
  // letter of each word raised, so "suspensionSet.rearDiffers" gives "Suspensionset /
  // Reardiffers". The slot field x2 and the friction fields __type and a[0] show that neither
  // special rule catches every path under its prefix.
  struct Case {
    const char* path;
    const char* label;
  } cases[] = {
      {"properties.prop_truck_rb.engine.params.torque", "Engine / Torque"},
      {"properties.prop_truck_rb.engine.params.rpmDropTimeOnHandbrake",
       "Engine / RPM Drop (Handbrake)"},
      {"properties.prop_truck_gearbox_controller.highGearAngularSpeedMultiplier",
       "Drivetrain / High Gear Speed Mult."},
      {"properties.prop_truck_rb.maxSteerSpeed", "Steering / Max Steer Speed"},
      {"properties.prop_truck_rb.centerOfMassOffset.y", "Handling / Center of Mass (Y)"},
      {"properties.prop_truck_view.truckVisibilityInFogOfWar", "Water / Visibility in Fog"},
      {"properties.prop_truck_view_winch_controller.winchPullSpeed", "Winch / Pull Speed"},
      {"properties.prop_truck_view_winch_controller.winch.maxLength", "Winch / Max Length"},
      {"properties.prop_truck_crane_rb.winch.maxLength", "Crane Winch / Max Length"},
      {"properties.prop_truck_rb.gearbox.params.lowRangeGear.gearRatio",
       "Gearbox / Low Range Ratio"},
      {"properties.prop_truck_asphalter.asphalter.size.x", "Paver / Size"},
      {"properties.prop_load_volume_controller.sandDistance", "Dump / Sand Distance"},
      {"properties.prop_truck_mobile_sand_screen.sandDistance", "Scalper / Sand Distance"},
      {"properties.prop_truck_wheel.sidewaysFrictionMultiplier", "Wheel / Sideways Friction Mult."},
      {"properties.geom.nameTpl", "Wheel / Model (nameTpl)"},
      // Friction values: the surface as it stands, the field's words.
      {"properties.prop_truck_friction_updater.frictionMaterialsList.mud.frictionValue",
       "Wheel friction / mud / friction Value"},
      {"x.frictionMaterialsList.Deep_Mud.terrain_deformFactor",
       "Wheel friction / Deep_Mud / terrain deform Factor"},
      {"x.frictionMaterialsList.mud.__type", "Mud /   Type"},
      {"x.frictionMaterialsList.mud.a[0]", "Mud / A[0]"},
      // Wheel slot values, in title case.
      {"properties.prop_truck_rb.wheelSlotWithDescs.[3].isConnectedToHandbrake",
       "Wheel Slot 3 / Is Connected To Handbrake"},
      {"properties.prop_truck_rb.wheelSlotWithDescs.[12].torque_type",
       "Wheel Slot 12 / Torque Type"},
      {"properties.prop_truck_rb.wheelSlotWithDescs.[1].x2", "[1] / X2"},
      // Anything else: the last two components.
      {"properties.prop_truck_rb.suspensionSet.front.min", "Front / Min"},
      {"properties.prop_truck_rb.suspensionSet.rearDiffers", "Suspensionset / Reardiffers"},
      {"properties.prop_truck_rb.gearbox.params.gears.[2].gearRatio", "[2] / Gearratio"},
      {"properties.prop_truck_rb.engine.params.is_rear", "Params / Is Rear"},
      {"torque", "torque"},
      {"", ""},
  };
  // The path is streamed into each failure so a broken case names itself; the empty path gives the
  // empty label.
  for (const Case& c : cases) EXPECT_EQ(_config_label_for_path(c.path), c.label) << c.path;
  // A letter after any non-letter starts a new word, so "2nd" becomes "2Nd" and "x_y" becomes
  // "X_Y", while "[0]" stays as it is.
  EXPECT_EQ(title_case("2nd gear [0] x_y"), "2Nd Gear [0] X_Y");
}

TEST(ConfigValuesTests, NoisePathsScalarsAndExportableValues) {
  // Every noise case has __type in its last component, even glued to other letters ("a__type",
  // "a.__typeName"); the empty path also counts as noise.
  for (const char* noise : {"", "properties.prop_truck_rb.engine.__type", "a.__typeName",
                            "properties.__type", "a__type"}) {
    EXPECT_TRUE(_is_noise_export_path(noise)) << noise;
  }
  // "__typeless.a" has __type only in its first component and is kept, so the test is not a plain
  // substring search over the whole path.
  for (const char* path :
       {"properties.prop_truck_rb.engine.params.torque", "__typeless.a", "a.b"}) {
    EXPECT_FALSE(_is_noise_export_path(path)) << path;
  }
  // Each JSON text carries three expected answers: scalar, fit for export, and written by
  // is_written_value under an ordinary path.
  struct Case {
    const char* json;
    bool scalar, exportable, written;
  } cases[] = {
      {"1", true, true, true},
      {"1.5", true, true, true},
      {"\"DLT_ALWAYS\"", true, true, true},
      {"true", true, true, true},
      {"null", true, true, false},
      {"\"\"", true, false, true},
      {"\"  \\t\"", true, false, true},
      {"\"\\u3000\"", true, false, true},
      {"[1]", false, false, false},
      {"{\"a\": 1}", false, false, false},
  };
  // null is a scalar and fit for export but not written, while blank strings (spaces, a tab, the
  // ideographic space U+3000) are written but not exported; arrays and objects fail all three.
  for (const Case& c : cases) {
    const Json v = json_text::parse(c.json);
    EXPECT_EQ(_is_scalar(v), c.scalar) << c.json;
    EXPECT_EQ(_export_scalar_ok(v), c.exportable) << c.json;
    EXPECT_EQ(is_written_value("a.b", v), c.written) << c.json;
    // A path ending in __type is never written, whatever its value.
    EXPECT_FALSE(is_written_value("a.__type", v)) << c.json;
  }
}

TEST(FindWheelZip, OwnFolderAnyCaseFirstInArchiveOrder) {
  const std::string lead = "auto_wheel_v_";
  // The archive order matters: each decoy breaks one rule (another vehicle's folder, a longer
  // vehicle name "v2", a .txt file, the preview folder), and the two real matches differ only in
  // case, the nested sub/ one coming first.
  const std::string bytes = testing::game_archive_bytes({
      {truck("auto_v2/auto_wheel_v_front.cls"), "other vehicle's folder"},
      {truck("auto_v/auto_wheel_v2_front.cls"), "another vehicle's name"},
      {truck("auto_v/auto_wheel_v_front.txt"), "not a .cls"},
      {truck("preview/auto_wheel_preview_v_front.cls"), "not the own folder"},
      {truck("auto_v/sub/auto_wheel_v_FRONT.cls"), "first match"},
      {truck("auto_v/auto_wheel_v_front.cls"), "second match"},
      {truck("auto_v/auto_wheel_v_rear_left.cls"), "rear"},
  });
  // The source reads the zip from memory; truck() puts each name under
  // ssl/autogen_designer_wizard/trucks/, as the expected paths show.
  const pak::PakSource source(pak::ZipReader::from_memory(bytes));
  struct Case {
    const char* wheel;
    const char* found;  // nullptr: none
  } cases[] = {
      {"Front", "ssl/autogen_designer_wizard/trucks/auto_v/sub/auto_wheel_v_FRONT.cls"},
      {"front", "ssl/autogen_designer_wizard/trucks/auto_v/sub/auto_wheel_v_FRONT.cls"},
      {"REAR_left", "ssl/autogen_designer_wizard/trucks/auto_v/auto_wheel_v_rear_left.cls"},
      {"rear", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    // The wheel name is matched without regard to case but must cover the whole rest of the name:
    // "rear" does not find rear_left, and an empty name finds nothing.
    const std::optional<std::string> found = _find_wheel_zip_in_pak(source, "v", c.wheel);
    EXPECT_EQ(found.value_or("<none>"), c.found ? c.found : "<none>") << c.wheel;
  }
  // A vehicle with no folder of its own in the archive gives no result.
  EXPECT_FALSE(_find_wheel_zip_in_pak(source, "x", "front"));
}

TEST(ConfigDisplayName, ManifestNameWithLabelElsePrettified) {
  // One manifest entry covers each branch: a full entry, an empty display name, a missing one, a
  // padded label and an entry that is not an object.
  const JsonObject manifest = json_text::parse(R"({
    "a_truck_res": {"display_name": "Alpha", "body_label": "Cargo - Heavy"},
    "b_truck": {"display_name": "", "body_label": "Heavy"},
    "c_truck": {"body_label": "Heavy"},
    "d_truck": {"display_name": "Delta", "body_label": " Scouts "},
    "e_truck": "not an object"
  })")
                                  .as_object();
  // The display name is joined with a middle dot to the part of body_label after " - ", so "Cargo
  // - Heavy" adds "Heavy".
  EXPECT_EQ(_config_get_display_name(manifest, "a_truck_res"), "Alpha \u00b7 Heavy");
  // An empty or missing display_name drops the manifest entry and the id is prettified:
  // underscores become spaces and each word is capitalised.
  EXPECT_EQ(_config_get_display_name(manifest, "b_truck"), "B Truck");
  EXPECT_EQ(_config_get_display_name(manifest, "c_truck"), "C Truck");
  // The label is trimmed, so " Scouts " joins as "Scouts".
  EXPECT_EQ(_config_get_display_name(manifest, "d_truck"), "Delta \u00b7 Scouts");
  EXPECT_EQ(_config_get_display_name(manifest, "e_truck"), "E Truck");
  // An id missing from the manifest is prettified too, with the _old ending shown as "(Rusty)".
  EXPECT_EQ(_config_get_display_name(manifest, "f_truck_old"), "F Truck (Rusty)");
}

TEST(ConfigChangeCount, ScalarsOfMainAndWheelsAndTheSound) {
  const JsonObject config = json_text::parse(R"({
    "changes": {"a": 1, "b": null, "c": [1]},
    "wheelChanges": {"front": {"x": 1, "y": 2, "z": "s"}, "rear": 5},
    "soundPrefix": "v8"
  })")
                                .as_object();
  // Worked count: changes give 2 (a and the null b; the array c does not count), front gives 3,
  // rear is not an object and gives 0, and the non-empty soundPrefix adds 1, so 6.
  EXPECT_EQ(config_change_count(config), 6u);
  // A changes array counts nothing and an empty soundPrefix adds nothing.
  EXPECT_EQ(
      config_change_count(json_text::parse(R"({"changes": [], "soundPrefix": ""})").as_object()),
      0u);
}

// ---------------------------------------------------------------- the routes

class ConfigRoutes : public testing::ResourcesServerTest {
 protected:
  // The manifest gives v_truck_res a name, label and icon; the defaults give it an engine sound
  // prefix that export falls back on, and list w_truck with no prefix.
  void SetUp() override {
    atomic_write(assets("manifest.json"), R"({
      "v_truck_res": {"display_name": "Vee Truck", "body_label": "Cargo - Long", "icon": "v.png"}
    })");
    atomic_write(assets("vehicle_defaults.json"), R"({
      "v_truck_res": {"engineSoundPrefix": "vsound"},
      "w_truck": {}
    })");
  }
  // Export writes, and list and import answer with, this share folder taken from the editor's
  // paths.
  fs::path configs() { return editor().paths().get_config_share_dir(); }
  Answer post(const std::string& path, const std::string& body) {
    return testing::http_post(server_, path, body);
  }
  Answer get(const std::string& path) { return testing::http_get(server_, path); }
  // A missing file yields "<missing>" so a failing comparison shows text instead of throwing.
  std::string file(const fs::path& p) { return read_file_bytes(p).value_or("<missing>"); }
};

TEST_F(ConfigRoutes, ExportWritesTheFormatWithFilteredValues) {
  // The changes hold one of each kind the filter drops (__type paths, glued "x__type", blank
  // strings, an object) beside kept values, null included; rear's only values are a __type path
  // and a blank nameTpl, so rear vanishes, and so does the null spare.
  const Answer a = post("/api/config/export", R"({
    "vehicle_id": "v_truck_res",
    "changes": {
      "properties.prop_truck_rb.engine.params.torque": 250.5,
      "properties.prop_truck_rb.engine.__type": "EngineParams",
      "properties.prop_truck_rb.engine.params.x__type": 1,
      "properties.prop_truck_rb.diffLockType": "  ",
      "properties.prop_truck_rb.backSteerSpeed": "",
      "properties.prop_truck_rb.maxSteerSpeed": null,
      "properties.prop_truck_rb.gearbox": {"a": 1},
      "properties.prop_fuel_tank.maxFuelTankVolume": 1
    },
    "wheelChanges": {
      "front": {"properties.prop_truck_wheel.radius": 0.7, "properties.geom.nameTpl": "w\u00fc"},
      "rear": {"properties.prop_truck_wheel.__type": "x", "properties.geom.nameTpl": " "},
      "spare": null
    },
    "author_note": "  mud run \u00e9 "
  })");
  ASSERT_EQ(a.status, 200) << a.text;
  // The filename joins the display name and label with underscores (the middle dot dropped), the
  // creation date and the trimmed note with its space turned to an underscore, non-ASCII kept.
  const std::string name = "Vee_Truck_Long_2025-03-01_mud_run_\u00e9.json";
  EXPECT_EQ(a.body.at("filename"), Json(name));
  EXPECT_EQ(a.body.at("folder"), Json(configs().string()));
  EXPECT_EQ(a.body.at("path"), Json((configs() / name).string()));
  // Two blanks, non-ASCII as it is, the format's order; the sound prefix from
  // the defaults since the request gave none.
  EXPECT_EQ(file(configs() / name), R"({
  "format": "haulvane_vehicle_config",
  "version": 1,
  "vehicle_id": "v_truck_res",
  "display_name": "Vee Truck )"
                                    "\u00b7"
                                    R"( Long",
  "created": "2025-03-01T14:05:09",
  "author_note": "mud run )"
                                    "\u00e9"
                                    R"(",
  "changes": {
    "properties.prop_truck_rb.engine.params.torque": 250.5,
    "properties.prop_truck_rb.maxSteerSpeed": null,
    "properties.prop_fuel_tank.maxFuelTankVolume": 1
  },
  "wheelChanges": {
    "front": {
      "properties.prop_truck_wheel.radius": 0.7,
      "properties.geom.nameTpl": "w)"
                                    "\u00fc"
                                    R"("
    }
  },
  "soundPrefix": "vsound"
})");
}

TEST_F(ConfigRoutes, ExportNamesAndSoundPrefixes) {
  struct Case {
    const char* body;
    const char* filename;
    const char* sound;  // nullptr: no "soundPrefix" in the file
    const char* note;
  } cases[] = {
      {R"({"vehicle_id": "w_truck", "author_note": "   "})", "W_Truck_2025-03-01.json", nullptr,
       ""},
      {R"({"vehicle_id": "w_truck", "author_note": null})", "W_Truck_2025-03-01_v2.json", nullptr,
       ""},
      {R"({"vehicle_id": "nowhere_truck", "soundPrefix": ""})", "Nowhere_Truck_2025-03-01.json",
       nullptr, ""},
      // A note that cleans to nothing names no file but stays in it.
      {R"({"vehicle_id": "w_truck", "soundPrefix": "v8", "author_note": "!!"})",
       "W_Truck_2025-03-01_v3.json", "v8", "!!"},
      {R"({"vehicle_id": "../../x", "changes": null, "wheelChanges": null})", "X_2025-03-01.json",
       nullptr, ""},
  };
  // Three w_truck exports on the same day get _v2 and _v3 rather than overwriting; a blank or null
  // note is written as ""; an id missing from the defaults with an empty soundPrefix writes no
  // soundPrefix; "../../x" loses its path parts and becomes X.
  for (const Case& c : cases) {
    const Answer a = post("/api/config/export", c.body);
    ASSERT_EQ(a.status, 200) << c.body << " " << a.text;
    EXPECT_EQ(a.body.at("filename"), Json(c.filename)) << c.body;
    const Json written = json_text::parse(file(configs() / c.filename));
    const Json* sound = written.as_object().if_contains("soundPrefix");
    EXPECT_EQ(sound ? std::string(sound->as_string()) : "<none>", c.sound ? c.sound : "<none>")
        << c.body;
    EXPECT_EQ(written.at("author_note"), Json(c.note)) << c.body;
  }
  // Only ever inside the configurations folder.
  EXPECT_EQ(testing::sorted_names_in(configs()).size(), std::size(cases));
}

// A missing, empty or null vehicle_id (or an empty body) is refused with 400; a value of the wrong
// type gets past that check and fails inside the export with 500 and an "Export failed:" message.
TEST_F(ConfigRoutes, ExportRefusals) {
  struct Case {
    const char* body;
    int status;
    const char* error;
  } cases[] = {
      {"{}", 400, "No vehicle_id"},
      {"", 400, "No vehicle_id"},
      {R"({"vehicle_id": ""})", 400, "No vehicle_id"},
      {R"({"vehicle_id": null})", 400, "No vehicle_id"},
      {R"({"vehicle_id": 5})", 500, "Export failed: \"vehicle_id\" must be a string"},
      {R"({"vehicle_id": "v", "changes": [1]})", 500,
       "Export failed: \"changes\" must be an object"},
      {R"({"vehicle_id": "v", "wheelChanges": {"f": 1}})", 500,
       "Export failed: \"wheelChanges\" must map wheel names to objects"},
      {R"({"vehicle_id": "v", "author_note": 3})", 500,
       "Export failed: \"author_note\" must be a string"},
      {"[1]", 500, "Export failed: Request body must be a JSON object"},
  };
  // The error text is compared whole, so changing a message breaks these cases.
  for (const Case& c : cases) {
    const Answer a = post("/api/config/export", c.body);
    EXPECT_EQ(a.status, c.status) << c.body;
    EXPECT_EQ(a.body.at("error"), Json(c.error)) << c.body;
  }
  // None of the refused requests leaves a file behind.
  EXPECT_TRUE(testing::sorted_names_in(configs()).empty());
}

TEST_F(ConfigRoutes, ListShowsConfigurationsNewestFirst) {
  // Each file's modification time is set back by the given number of hours, which fixes the
  // newest-first order regardless of when the writes happened.
  const auto put = [&](const std::string& name, const std::string& text, int day) {
    atomic_write(configs() / name, text);
    fs::last_write_time(configs() / name,
                        fs::file_time_type::clock::now() - std::chrono::hours(day));
  };
  // Its change count is 6: a and null b, three front wheel values and the non-empty soundPrefix.
  put("old.json", R"({"format": "haulvane_vehicle_config", "vehicle_id": "v_truck_res",
      "changes": {"a": 1, "b": null}, "wheelChanges": {"front": {"x": 1, "y": 2, "z": 3}},
      "soundPrefix": "s", "created": "2025-01-01T00:00:00", "author_note": "n"})",
      3);
  put("new.json", R"({"format": "haulvane_vehicle_config", "vehicle_id": "nobody"})", 1);
  // Each of these is left out of the list: a snapshot format, a foreign format, a top-level array,
  // broken JSON, a .txt file and a folder named like a .json file.
  put("snapshot.json", R"({"format": "haulvane_editor_snapshot", "vehicles": {}})", 2);
  put("other.json", R"({"format": "something else"})", 2);
  put("array.json", R"([{"format": "haulvane_vehicle_config"}])", 2);
  put("broken.json", "{not json", 2);
  put("config.txt", R"({"format": "haulvane_vehicle_config"})", 0);
  fs::create_directories(configs() / "folder.json");

  const Answer a = get("/api/config/list");
  ASSERT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(a.body.at("folder"), Json(configs().string()));
  const std::string p_new = (configs() / "new.json").string();
  const std::string p_old = (configs() / "old.json").string();
  // Only the two vehicle configs are listed, new (1 hour back) before old (3 hours back); missing
  // fields come out as "" or 0, display_name shows the vehicle id, and the icon is taken from the
  // manifest.
  EXPECT_EQ(a.body.at("configs"), json_text::parse(R"([
    {"filename": "new.json", "vehicle_id": "nobody", "display_name": "nobody", "created": "",
     "author_note": "", "change_count": 0, "icon": "", "path": ")" +
                                                   p_new + R"("},
    {"filename": "old.json", "vehicle_id": "v_truck_res", "display_name": "v_truck_res",
     "created": "2025-01-01T00:00:00", "author_note": "n", "change_count": 6, "icon": "v.png",
     "path": ")" + p_old + R"("}])"));
}

TEST_F(ConfigRoutes, ImportAnswersAndRefusals) {
  // The files to read in sit outside the share folder, so import takes any path it is given.
  const fs::path dir = tmp_.path() / "incoming";
  fs::create_directories(dir / "a folder.json");
  atomic_write(dir / "config.json",
               R"({"format": "haulvane_vehicle_config", "vehicle_id": "w_truck", "x": [1]})");
  atomic_write(dir / "stranger.json",
               R"({"format": "haulvane_vehicle_config", "vehicle_id": "zz"})");
  atomic_write(dir / "snap.json",
               R"({"format": "haulvane_editor_snapshot", "vehicle_id": "w_truck"})");
  atomic_write(dir / "other.json", R"({"format": "haulvane_vehicle_configuration"})");
  atomic_write(dir / "noformat.json", R"({"vehicle_id": "w_truck"})");
  atomic_write(dir / "array.json", R"([1, 2])");
  atomic_write(dir / "text.json", "hello");
  // The \xe9 byte alone is not valid UTF-8, so the file cannot be read as text.
  atomic_write(dir / "latin1.json", "{\"format\": \"haulvane_vehicle_config\", \"n\": \"\xe9\"}");
  struct Case {
    std::string file;
    int status;
    // Successes are matched as a substring of the compact answer, so key order counts: "config"
    // comes before "ok" and "vehicle_found".
    std::string answer;  // compact; for errors the message's start
  } cases[] = {
      {"config.json", 200,
       R"({"config":{"format":"haulvane_vehicle_config","vehicle_id":"w_truck","x":[1]},"ok":true,"vehicle_found":true})"},
      {"stranger.json", 200, R"("vehicle_found":false})"},
      {"snap.json", 200, R"("ok":true,"vehicle_found":false})"},
      {"other.json", 400, "Not a valid Haulvane config or snapshot file"},
      {"noformat.json", 400, "Not a valid Haulvane config or snapshot file"},
      {"array.json", 500, "The file does not hold a JSON object"},
      {"text.json", 400, "Cannot read file: "},
      {"latin1.json", 400, "Cannot read file: "},
      {"a folder.json", 404, "File not found"},
      {"missing.json", 404, "File not found"},
  };
  // Snapshots pass with ok true, and vehicle_found is true only when the id is in the vehicle
  // defaults; a near-miss format name or no format is refused with 400, a non-object with 500.
  for (const Case& c : cases) {
    const Json body = JsonObject{{"file_path", (dir / c.file).string()}};
    const Answer a = post("/api/config/import", json_text::compact(body));
    EXPECT_EQ(a.status, c.status) << c.file << " " << a.text;
    if (c.status == 200) {
      EXPECT_TRUE(a.text.find(c.answer) != std::string::npos) << c.file << " " << a.text;
    } else {
      EXPECT_TRUE(a.body.at("error").as_string().starts_with(c.answer)) << c.file << " " << a.text;
    }
  }
  // An empty, missing or non-string file_path is treated as a file not found.
  for (const char* body : {R"({"file_path": ""})", "{}", R"({"file_path": 3})"}) {
    EXPECT_EQ(post("/api/config/import", body).status, 404) << body;
  }
  // Reading in writes nothing.
  EXPECT_TRUE(testing::sorted_names_in(configs()).empty());
  // Neither the share folder nor the vehicle backup folder gains a file from any import.
  EXPECT_TRUE(testing::sorted_names_in(editor().paths().get_vehicle_backup_dir()).empty());
}

TEST_F(ConfigRoutes, OpenFolderStartsTheFileBrowser) {
  const Answer a = post("/api/config/open_folder", "");
  ASSERT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(a.body.at("folder"), Json(configs().string()));
  // The recording desktop keeps each opened target as "folder:" plus its path instead of starting
  // a program.
  auto& desktop = testing::recording_desktop(editor().env());
  EXPECT_EQ(desktop.opened(), std::vector<std::string>{"folder:" + configs().string()});
  // With the desktop set to fail, the route answers 500 with a fixed message; an empty body and
  // "{}" are both accepted.
  desktop.fail = true;
  const Answer failed = post("/api/config/open_folder", "{}");
  EXPECT_EQ(failed.status, 500);
  EXPECT_EQ(failed.body.at("error"), Json("Cannot start the file browser"));
}

}  // namespace
}  // namespace haulvane::sharing
