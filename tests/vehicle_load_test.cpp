// The vehicle load: the answer built from a main file, its defaults and its
// wheel files (fallbacks, optional groups, arrays, wheels and friction), the
// route over a small archive (wheel files picked from the listing, errors,
// cache headers), and on the demo pak that every vehicle shows the values
// its files hold.

#include "vehicle/vehicle_load.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cls/cls_edit.h"
#include "cls/cls_parser.h"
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

namespace haulvane::vehicle {
namespace {

namespace fs = std::filesystem;
using testing::Answer;
using testing::header;
using testing::TempDir;
using testing::TestServer;

// Parses JSON text so that expected answers and defaults can be written as raw string literals.
Json J(std::string_view text) {
  return json_text::parse(text);
}

// Expected values are compared as compact strings, so these checks also fix the order of each
// object's members, not only their values.
std::string compact(const Json& v) {
  return json_text::compact(v);
}

using haulvane::testing::truck;

// A main file that shows the projections' edge cases: a gear and a wheel slot
// that are not blocks, a suspension set with one side, a dump controller
// without the load volume, and a prop_ik block indented too deep to count.
const char* kEdgeMain =
    "properties = {\n"
    "   prop_truck_rb = {\n"
    "      engine = {\n"
    "         params = {\n"
    "            brakesDelay   =   0.5\n"
    "         }\n"
    "      }\n"
    "      gearbox = {\n"
    "         params = {\n"
    "            gears   =   [\n"
    "               { angularVelocity = 4 gearRatio = 5.5 targetSpeedRangeKmh = { x = 0 } },\n"
    "               7,\n"
    "               { gearRatio = 1.5 }\n"
    "            ]\n"
    "            highGear = { gearRatio = 0.8 }\n"
    "         }\n"
    "      }\n"
    "      wheelSlotWithDescs   =   [ 3, { steeringAngle = 30 isRear = True extra = 1 } ]\n"
    "      suspensionSet = { front = { min = -0.1 bogus = 2 } }\n"
    "   }\n"
    "   prop_load_volume_controller = {\n"
    "      refillSpeed   =   3\n"
    "   }\n"
    "   prop_sound = { start = \"vhc_x_horn\" }\n"
    "      prop_ik = {\n"
    "         movementspeedXZ   =   2\n"
    "      }\n"
    "}\n";

// Traces the lookup for each group member: a value in the main file wins, then a top-level
// defaults entry keyed by the member's full dot path, and otherwise null.
TEST(LoadAnswer, FileValuesThenFlatDefaultsThenNull) {
  const Json defaults = J(R"({
    "properties.prop_truck_rb.engine.params.torque": 321,
    "properties.prop_truck_rb.engine.params.brakesDelay": 9,
    "engine": {"properties.prop_truck_rb.engine.params.jerkingScale": 7},
    "properties.prop_truck_rb.gearbox.params.highGear.angularVelocity": 2.5
  })");
  // The empty last argument means no wheel files, so the wheel parts of the answer stay empty
  // here.
  const JsonObject a = build_vehicle_load_answer("v", kEdgeMain, defaults.as_object(), {});
  const JsonObject& engine = a.at("engine").as_object();
  EXPECT_EQ(engine.at("torque"), Json(321));       // only in the defaults, as a flat default
  EXPECT_EQ(engine.at("brakesDelay"), Json(0.5));  // the file wins
  EXPECT_TRUE(engine.at("jerkingScale").is_null()) << "a group default is not a fallback";
  // Eight is the number of engine members listed in group_paths below, so the defaults add no
  // extra member beside the listed ones.
  EXPECT_EQ(engine.size(), 8u);
  // Each member of a gear object is looked up on its own: angularVelocity comes from the flat
  // default (2.5) and gearRatio from the file (0.8).
  EXPECT_EQ(compact(a.at("gearboxParams").at("highGear")),
            R"({"angularVelocity":2.5,"gearRatio":0.8})");
  // A gear the file lacks still appears, with every member null, so the page always gets the same
  // shape.
  EXPECT_EQ(compact(a.at("gearboxParams").at("reverseGear")),
            R"({"angularVelocity":null,"gearRatio":null})");
  // kEdgeMain holds none of these groups' paths and the defaults give none of them, so every
  // member comes out null while the group is still present.
  for (const char* group : {"drivetrain", "steering", "fuel", "water", "centerOfMass"}) {
    for (const auto& kv : a.at(group).as_object()) {
      EXPECT_TRUE(kv.value().is_null()) << group << "." << kv.key();
    }
  }
  // The counts match group_paths: drivetrain is 4 + 2 members, and water is 1 + 1 + 2 + 2 members
  // gathered from four blocks.
  EXPECT_EQ(a.at("drivetrain").as_object().size(), 6u);
  EXPECT_EQ(a.at("water").as_object().size(), 6u);
  // The file's prop_sound block does not make engineSoundPrefix non-null here; the fixture vehicle
  // further down does give it a value.
  EXPECT_TRUE(a.at("engineSoundPrefix").is_null());
  // defaultSoundPrefix is taken from the defaults' engineSoundPrefix, as the route test shows with
  // "stock"; an empty string stands here because that key is absent.
  EXPECT_EQ(a.at("defaultSoundPrefix"), Json(""));
  // The defaults are sent back whole, including the nested "engine" entry that was not used as a
  // fallback.
  EXPECT_EQ(a.at("defaults"), defaults);
  // wheelDefaults is copied from the defaults' "wheelDefaults" member, and is an empty object when
  // that member is missing.
  EXPECT_EQ(compact(a.at("wheelDefaults")), "{}");
}

// Array defaults contain a non-object ("x") at index 1 and a member that is not listed
// (enableLateralForce), to show which entries are kept.
TEST(LoadAnswer, ArraysKeepTheirOwnRules) {
  const Json defaults = J(R"({"wheelSlots": [{"steeringAngle": 10, "enableLateralForce": true},
                                             "x", {"torqueType": "TT_Full"}]})");
  // In the gears, the bare 7 is dropped; the first gear's targetSpeedRangeKmh.x turns into
  // targetSpeedMin 0, and targetSpeedMax is null because no y is given.
  const JsonObject a = build_vehicle_load_answer("v", kEdgeMain, defaults.as_object(), {});
  // The gear that is no block is dropped, so the third gear moves up.
  EXPECT_EQ(compact(a.at("gears")),
            R"([{"angularVelocity":4,"gearRatio":5.5,"targetSpeedMin":0,"targetSpeedMax":null},)"
            R"({"angularVelocity":null,"gearRatio":1.5}])");
  // Slots keep their position in the whole array and only the listed members.
  EXPECT_EQ(compact(a.at("wheelSlots")), R"([{"index":1,"steeringAngle":30,"isRear":true}])");
  // Default slots keep their array positions, 0 and 2. The string at index 1 is skipped, and
  // enableLateralForce is dropped just as "extra" is dropped from the file's slot.
  EXPECT_EQ(compact(a.at("wheelSlotsDefaults")),
            R"([{"index":0,"steeringAngle":10},{"index":2,"torqueType":"TT_Full"}])");
  // A suspensionSet is reported as type "set" with only the sides present; "bogus" is dropped and
  // only the listed member min stays.
  EXPECT_EQ(compact(a.at("suspension")), R"({"type":"set","front":{"min":-0.1}})");
}

// Optional groups appear only for prop blocks found at the nesting depth where blocks are counted.
TEST(LoadAnswer, OptionalGroupsFollowThePropBlocks) {
  // Empty defaults and no wheels, so every value here comes from kEdgeMain.
  const JsonObject a = build_vehicle_load_answer("v", kEdgeMain, {}, {});
  // The blocks are collected into a set, so this check does not depend on the order in which they
  // are detected.
  std::set<std::string> blocks;
  for (const Json& b : a.at("propBlocks").as_array()) blocks.emplace(b.as_string());
  EXPECT_EQ(blocks,
            (std::set<std::string>{"prop_truck_rb", "prop_load_volume_controller", "prop_sound"}));
  // The controller alone makes "dump" with its three members only.
  EXPECT_EQ(compact(a.at("dump")), R"({"sandDistance":null,"refillSpeed":3,"motorMaxForce":null})");
  // The file holds a prop_ik value, but its block is not one of the vehicle's.
  ASSERT_NE(cls::cls_get(cls::cls_parse(kEdgeMain), "properties.prop_ik.movementspeedXZ"), nullptr);
  // dump is left out of this list because prop_load_volume_controller alone is enough to make that
  // group appear.
  for (const char* absent : {"crane_ik", "winch", "crane_rb", "sand_scalper", "dozer", "flattener",
                             "roller", "paver", "bridge", "reserve_tank"}) {
    EXPECT_FALSE(a.contains(absent)) << absent;
  }

  // The same block at three blanks counts, beside a load volume.
  std::string with_ik = kEdgeMain;
  // This must match the six-space text in kEdgeMain exactly, because its position is found with
  // find and then replaced.
  const std::string deep = "      prop_ik = {\n         movementspeedXZ   =   2\n      }\n";
  // The replacement moves prop_ik to the three-space depth and adds a prop_load_volume block, so
  // both crane_ik and the full dump group appear.
  with_ik.replace(with_ik.find(deep), deep.size(),
                  "   prop_ik = {\n      movementspeedXZ   =   2\n   }\n"
                  "   prop_load_volume = {\n      volumeMass   =   1.5\n   }\n");
  const JsonObject b = build_vehicle_load_answer("v", with_ik, {}, {});
  // crane_ik holds both of its listed members even though the file gives only one; the missing one
  // is null.
  EXPECT_EQ(compact(b.at("crane_ik")), R"({"movementspeedXZ":2,"movementspeedY":null})");
  // With both blocks present, dump merges five members: the load volume's two first, then the
  // controller's three, in group_paths order.
  EXPECT_EQ(compact(b.at("dump")), R"({"volumeMass":1.5,"pourMultiplier":null,"sandDistance":null,)"
                                   R"("refillSpeed":3,"motorMaxForce":null})");
}

// Axle records come out in the fixture's order. Members not set in the options still carry
// numbers, so each axle reports all five members.
TEST(LoadAnswer, AxleCollectionWinsOverASuspensionSet) {
  testing::ClsVehicleOptions o;
  o.axles = {{.min = "-0.3"}, {.damping = "0.5"}};
  const JsonObject a = build_vehicle_load_answer("v", testing::cls_vehicle_text(o), {}, {});
  EXPECT_EQ(compact(a.at("suspension")),
            R"({"type":"axleCollection","axles":[)"
            R"({"min":-0.3,"max":0.2,"height":0,"strength":150,"damping":0.8},)"
            R"({"min":-0.1,"max":0.2,"height":0,"strength":150,"damping":0.5}]})");
  // The fixture's file gives engineSoundPrefix a value, unlike kEdgeMain.
  EXPECT_EQ(a.at("engineSoundPrefix"), Json("fixture"));
}

// One wheel file has the wheel block and a friction list; the other has only geom, to separate the
// wheel records from the export values.
TEST(LoadAnswer, WheelsRecordsFrictionAndExportValues) {
  const std::string front =
      "properties = {\n"
      "   geom = {\n      nameTpl   =   \"wheel_big\"\n   }\n"
      "   prop_truck_wheel = {\n"
      "      width   =   0.5\n      radius   =   0.6\n      sidewaysFrictionMultiplier   =   2\n"
      "   }\n"
      "   prop_truck_friction_updater = {\n"
      "      frictionMaterialsList = {\n"
      "         ice = {\n            frictionValue   =   0.1\n            note   =   \" \"\n"
      "            studded   =   True\n            __type   =   \"FrictionMaterial\"\n         }\n"
      "         typeOnly = {\n            __type   =   \"FrictionMaterial\"\n         }\n"
      "      }\n"
      "   }\n"
      "}\n";
  // Holds no prop_truck_wheel block, so it yields no entry in "wheels" but does yield an entry in
  // configExportWheels.
  const std::string bare = "properties = {\n   geom = {\n      nameTpl   =   \"rim\"\n   }\n}\n";
  // Wheel files are passed as name and text pairs, and these names become the keys in "wheels" and
  // configExportWheels.
  const JsonObject a =
      build_vehicle_load_answer("v", kEdgeMain, {}, {{"front", front}, {"bare", bare}});
  // mass and substanceFriction are absent from the file and show null. In ice, note and __type are
  // dropped; typeOnly, which holds only __type, leaves no entry.
  EXPECT_EQ(compact(a.at("wheels")),
            R"({"front":{"width":0.5,"radius":0.6,"mass":null,"substanceFriction":null,)"
            R"("sidewaysFrictionMultiplier":2,"nameTpl":"wheel_big",)"
            R"("frictionMaterials":{"ice":{"frictionValue":0.1,"studded":true}}}})");
  // A wheel file without prop_truck_wheel still has its export values.
  const JsonObject& exports = a.at("configExportWheels").as_object();
  // ASSERT stops the test here, so the at() calls below never throw on a missing key.
  ASSERT_TRUE(exports.contains("bare"));
  EXPECT_EQ(exports.at("bare").at("properties.geom.nameTpl"), Json("rim"));
  // The export entry must equal what the module's own flattening helper gives for the parsed wheel
  // text.
  EXPECT_EQ(exports.at("front"),
            Json(_vehicle_current_wheel_flat_from_parsed(cls::cls_parse(front))));
}

TEST(LoadAnswer, ExportMapAgreesWithTheFile) {
  // Every path of the export map reads back from the file as the answer shows
  // it: the answer's members and the export's paths describe the same values.
  testing::ClsVehicleOptions o;
  // Turning on the center of mass gives the centerOfMass path a value to check.
  o.center_of_mass = true;
  const std::string text = testing::cls_vehicle_text(o);
  const Json parsed = cls::cls_parse(text);
  const JsonObject a = build_vehicle_load_answer("v", text, {}, {});
  const JsonObject& map = a.at("configExportMain").as_object();
  // Counts the non-null entries, so that a map full of nulls cannot pass the read-back check.
  int valued = 0;
  for (const auto& kv : map) {
    // A path missing from the file must be exported as null, not left out or filled from
    // elsewhere.
    const Json* in_file = cls::cls_get(parsed, kv.key());
    EXPECT_EQ(in_file ? *in_file : Json(), kv.value()) << kv.key();
    valued += !kv.value().is_null();
  }
  // At least 30 exported paths must hold real values for the check above to mean anything.
  EXPECT_GE(valued, 30);
}

// Field paths and export paths are checked to agree for both a full fixture and kEdgeMain, with
// its sparse and odd values.
TEST(LoadAnswer, FieldPathsNameWhereEachGroupMemberIsRead) {
  // Every member of every group the answer holds has its dot path, and the
  // export map holds the same value under that path: the page writes a value
  // exactly where it was read.
  testing::ClsVehicleOptions o;
  o.center_of_mass = true;
  // kEdgeMain adds a crane-less dump group and gear objects to the paths being checked.
  for (const std::string& text : {testing::cls_vehicle_text(o), std::string(kEdgeMain)}) {
    const JsonObject a = build_vehicle_load_answer("v", text, {}, {});
    const JsonObject& paths = a.at("field_paths").as_object();
    const JsonObject& exported = a.at("configExportMain").as_object();
    int checked = 0;
    // A failing ASSERT inside this lambda returns only from the lambda, so the remaining members
    // are still checked.
    const auto check = [&](const JsonObject& group, const std::string& member, const Json& value) {
      const Json* path = group.if_contains(member);
      ASSERT_NE(path, nullptr) << member;
      ASSERT_TRUE(exported.contains(path->as_string())) << path->as_string();
      EXPECT_EQ(exported.at(path->as_string()), value) << path->as_string();
      ++checked;
    };
    // field_paths may name optional groups that are absent for this vehicle; those are skipped
    // instead of failing.
    for (const auto& group : paths) {
      const Json* members = a.if_contains(group.key());
      if (members == nullptr) continue;  // an optional group this vehicle lacks
      for (const auto& kv : members->as_object()) {
        // Members holding an object, such as highGear, are checked one level down under keys like
        // "highGear.gearRatio".
        if (!kv.value().is_object()) {
          check(group.value().as_object(), std::string(kv.key()), kv.value());
          continue;
        }
        for (const auto& inner : kv.value().as_object()) {
          check(group.value().as_object(), std::string(kv.key()) + "." + std::string(inner.key()),
                inner.value());
        }
      }
    }
    // A lower bound, so the check cannot pass vacuously if field_paths were empty.
    EXPECT_GE(checked, 40);
  }
  // Spot checks that the paths are full dot paths, including the key of a nested gear member.
  const JsonObject a = build_vehicle_load_answer("v", kEdgeMain, {}, {});
  EXPECT_EQ(a.at("field_paths").at("dump").at("refillSpeed"),
            Json("properties.prop_load_volume_controller.refillSpeed"));
  EXPECT_EQ(a.at("field_paths").at("gearboxParams").at("highGear.gearRatio"),
            Json("properties.prop_truck_rb.gearbox.params.highGear.gearRatio"));
}

// Picks wheel files from the listing by name, matching the prefix without regard to case and
// keeping each name's original case.
TEST(WheelFiles, PickedFromTheListingByName) {
  pak::VehicleRecord rec;
  rec.files = {truck("auto_v/"),
               truck("auto_v/auto_v.cls"),
               truck("auto_v/auto_wheel_v_front.cls"),
               truck("auto_v/Auto_WHEEL_v_Rear.cls"),
               truck("auto_v/sub/auto_wheel_v_deep.cls"),
               truck("auto_v/auto_wheel_v_front.txt"),
               truck("auto_v/wheels/auto_v_base.cls"),
               truck("auto_v/auto_v_wheelhouse.CLS")};
  // Names come back without their folder and in listing order. The .txt file, the file in wheels/
  // and the wheelhouse file are left out, while the file in sub/ is listed; the route test shows
  // that this file still gives no wheel.
  EXPECT_EQ(vehicle_wheel_file_names(rec),
            (std::vector<std::string>{"auto_wheel_v_front.cls", "Auto_WHEEL_v_Rear.cls",
                                      "auto_wheel_v_deep.cls"}));
}

// ---------------------------------------------------------------- the route

class LoadRoute : public ::testing::Test {
 protected:
  // The server's environment lives in the temporary directory, so each test starts with no game
  // pak and no defaults file.
  LoadRoute() : server_(testing::make_test_environment(tmp_.path())) {}

  // The pak location that the environment expects; install writes the archive there.
  fs::path pak() const { return testing::game_pak_under(tmp_.path()); }
  // Writes the archive and registers it with the editor, so that the route can find the vehicles.
  void install(const testing::ArchiveFiles& files) {
    testing::install_game_pak(server_.editor(), pak(), files);
  }
  // Replaces the defaults file that the route reads on each request; its top-level keys are
  // vehicle ids.
  void write_defaults(const char* json) {
    atomic_write(server_.editor().paths().get_writable_assets_dir() / "vehicle_defaults.json",
                 json);
  }
  Answer get(const std::string& path) { return testing::http_get(server_, path); }

  // tmp_ is declared before server_, so it is constructed first and its path exists when server_
  // is built from it.
  TempDir tmp_;
  TestServer server_;
};

TEST_F(LoadRoute, ReadsTheMainFileItsWheelsAndItsDefaults) {
  const std::string main = testing::cls_vehicle_text({});
  // This mix covers a wheel with an undecodable byte, one in a subfolder, one named only by the
  // prefix, and one in another folder with another vehicle's name.
  install({{truck("auto_v/auto_v.cls"), main},
           {truck("auto_v/auto_wheel_v_front.cls"), testing::cls_wheel_text({.radius = "0.8"})},
           {truck("auto_v/auto_wheel_v_bad.cls"), "properties = { \xff }"},
           {truck("auto_v/sub/auto_wheel_v_deep.cls"), testing::cls_wheel_text({})},
           {truck("auto_v/auto_wheel_v_.cls"), testing::cls_wheel_text({.radius = "0.3"})},
           {truck("preview/auto_wheel_preview_v_front.cls"), testing::cls_wheel_text({})}});
  // Only the entry keyed "v" applies to this vehicle.
  write_defaults(R"({"v": {"properties.prop_truck_rb.backSteerSpeed": 1.5,
                           "engineSoundPrefix": "stock", "wheelDefaults": {"k": 1}}})");

  Answer a = get("/api/vehicle/load/v");
  ASSERT_EQ(a.status, 200) << compact(a.body);
  // The route forbids caching, so an edit is seen on the next load.
  EXPECT_EQ(header(a, "Cache-Control"), "no-store, no-cache, must-revalidate, max-age=0");
  EXPECT_EQ(header(a, "Pragma"), "no-cache");
  EXPECT_EQ(a.body.at("id"), Json("v"));
  // The file's prefix wins; the default's "stock" appears separately as defaultSoundPrefix.
  EXPECT_EQ(a.body.at("engineSoundPrefix"), Json("fixture"));
  EXPECT_EQ(a.body.at("defaultSoundPrefix"), Json("stock"));
  // backSteerSpeed is missing from the fixture and comes from the flat default, while
  // maxSteerSpeed comes from the file.
  EXPECT_EQ(a.body.at("steering").at("backSteerSpeed"), Json(1.5));
  EXPECT_EQ(a.body.at("steering").at("maxSteerSpeed"), Json(2.5));
  EXPECT_EQ(compact(a.body.at("wheelDefaults")), R"({"k":1})");
  // The undecodable wheel and the one in a subfolder are left out; a file
  // named only by the prefix keeps its whole name.
  std::vector<std::string> wheels;
  for (const auto& kv : a.body.at("wheels").as_object()) wheels.emplace_back(kv.key());
  // A wheel's key is what follows "auto_wheel_v_" without ".cls"; when nothing follows, the whole
  // name is kept.
  EXPECT_EQ(wheels, (std::vector<std::string>{"auto_wheel_v_", "front"}));
  EXPECT_EQ(a.body.at("wheels").at("front").at("radius"), Json(0.8));
  // Export entries are made only for the same two wheels that were read.
  EXPECT_EQ(a.body.at("configExportWheels").as_object().size(), 2u);
}

TEST_F(LoadRoute, MissingVehiclesAndIdsThatAreNoNames) {
  // With no pak installed yet, the route answers 404.
  EXPECT_EQ(get("/api/vehicle/load/v").status, 404) << "no game pak at all";
  // auto_w exists but cannot be decoded, and auto_v/x/auto_v.cls tempts the route with a nested
  // path.
  install({{truck("auto_v/auto_v.cls"), testing::cls_vehicle_text({})},
           {truck("auto_w/auto_w.cls"), "\xff\xfe"},
           {truck("auto_v/x/auto_v.cls"), "nested"}});
  // Ids with separators, backslashes, dots or a drive letter, encoded or not, all give the same
  // 404 body as a missing vehicle.
  for (const char* path :
       {"/api/vehicle/load/nothere", "/api/vehicle/load/w", "/api/vehicle/load/v%2Fx",
        "/api/vehicle/load/v/x", "/api/vehicle/load/..", "/api/vehicle/load/v..",
        "/api/vehicle/load/a%5Cv", "/api/vehicle/load/c:v"}) {
    Answer a = get(path);
    EXPECT_EQ(a.status, 404) << path;
    EXPECT_EQ(compact(a.body), R"({"error":"Vehicle not found in pak"})") << path;
  }
  // The valid vehicle still loads after all the rejected ids.
  EXPECT_EQ(get("/api/vehicle/load/v").status, 200);
}

// Defaults that fail to parse do not give a 404 or an answer without defaults; they give a 500
// with a string error.
TEST_F(LoadRoute, BrokenDefaultsReachTheCatchAll) {
  install({{truck("auto_v/auto_v.cls"), testing::cls_vehicle_text({})}});
  write_defaults("{ not json");
  Answer a = get("/api/vehicle/load/v");
  EXPECT_EQ(a.status, 500);
  EXPECT_TRUE(a.body.at("error").is_string());
}

// ---------------------------------------------------------------- the demo pak

// Answer members and the dot paths they come from, spelled out here so that a
// wrong path in the module shows: each member's path is `prefix` + member, or
// `prefix` alone when it names the whole path.
struct GroupPaths {
  // Group names may repeat across entries, and their members merge into one answer group.
  const char* group;
  // The empty string is tested with *block, which is false for "", so fixed groups are always
  // expected.
  const char* block;  // prop block that makes the group appear; "" for fixed groups
  std::string prefix;
  std::vector<std::string> members;
  // When true, prefix is itself the full path and the member name only names the answer key.
  bool whole_path = false;
};

std::vector<GroupPaths> group_paths() {
  const std::string p = "properties.";
  const std::string rb = p + "prop_truck_rb.";
  const std::string sand = p + "prop_usable.smartsEntryPoints.SandStorage.";
  // The order of the entries matches the member order that the answers show, as the first tests
  // compare.
  return {
      {"engine",
       "",
       rb + "engine.params.",
       {"torque", "brakesDelay", "maxDeltaAngVel", "responsiveness", "jerkingScale",
        "jerkingPeriod", "rpmDropTime", "rpmDropTimeOnHandbrake"}},
      {"drivetrain",
       "",
       p + "prop_truck_gearbox_controller.",
       {"awdMode", "difflockMode", "isLowGearAvailable", "highGearAngularSpeedMultiplier"}},
      {"drivetrain", "", rb, {"diffLockType", "pedalsResponsiveness"}},
      {"steering", "", rb, {"maxSteerSpeed", "backSteerSpeed"}},
      {"fuel",
       "",
       p + "prop_fuel_tank.",
       {"maxFuelTankVolume", "startFuelTankVolume", "fuelConsumption",
        "reverseFuelConsumptionCoeff", "awdFuelConsumptionCoeff", "lowRangeFuelConsumptionCoeff"}},
      {"water", "", p + "prop_truck_teleporter.waterHeightDelta", {"waterHeightDelta"}, true},
      {"water",
       "",
       p + "prop_truck_view.truckVisibilityInFogOfWar",
       {"truckVisibilityInFogOfWar"},
       true},
      {"water", "", p + "prop_truck_under_water_cheker.", {"warningLevel", "floodTime"}},
      {"water",
       "",
       p + "prop_phys_substance_target.",
       {"waterDragMultiplier", "oilDragMultiplier"}},
      {"centerOfMass", "", rb + "centerOfMassOffset.", {"y"}},
      {"gearboxParams",
       "",
       rb + "gearbox.params.",
       {"clutchSwitchTime", "defaultGearSwitchDelay", "upperGearSwitchDelayBase",
        "downGearSwitchDelay", "neutralGearSwitchingDelay"}},
      {"winch",
       "prop_truck_view_winch_controller",
       p + "prop_truck_view_winch_controller.winch.",
       {"maxLength", "minLength", "pullStrength"}},
      {"winch",
       "prop_truck_view_winch_controller",
       p + "prop_truck_view_winch_controller.winchPullSpeed",
       {"winchPullSpeed"},
       true},
      {"crane_ik", "prop_ik", p + "prop_ik.", {"movementspeedXZ", "movementspeedY"}},
      {"crane_rb",
       "prop_truck_crane_rb",
       p + "prop_truck_crane_rb.winch.",
       {"maxLength", "strength"}},
      {"sand_scalper",
       "prop_truck_mobile_sand_screen",
       p + "prop_truck_mobile_sand_screen.",
       {"sandDistance", "materialCheckRadius"}},
      {"sand_scalper",
       "prop_truck_mobile_sand_screen",
       sand + "checkers.UsableCheckerDistance.distance",
       {"usableCheckerDistance"},
       true},
      {"sand_scalper",
       "prop_truck_mobile_sand_screen",
       sand + "focusDistance",
       {"focusDistance"},
       true},
      {"dozer",
       "prop_terraforming_bucket",
       p + "prop_terraforming_bucket.",
       {"emptyBladeAngle", "fullBladeAngle"}},
      {"flattener",
       "prop_truck_flattener",
       p + "prop_truck_flattener.flattener.size.x",
       {"sizeX"},
       true},
      {"roller",
       "prop_truck_asphalt_roller",
       p + "prop_truck_asphalt_roller.asphaltRoller.size.x",
       {"sizeX"},
       true},
      {"paver",
       "prop_truck_asphalter",
       p + "prop_truck_asphalter.asphalter.size.x",
       {"sizeX"},
       true},
      {"bridge", "prop_bridgelayer", p + "prop_bridgelayer.", {"bridgePrice", "delayAttachDetach"}},
      {"dump", "prop_load_volume", p + "prop_load_volume.", {"volumeMass", "pourMultiplier"}},
      {"dump",
       "prop_load_volume_controller",
       p + "prop_load_volume_controller.",
       {"sandDistance", "refillSpeed", "motorMaxForce"}},
      {"reserve_tank",
       "prop_reserve_tank",
       p + "prop_reserve_tank.",
       {"maxFuelTankVolume", "infinityFuel"}},
  };
}

TEST(DemoPak, EveryVehicleShowsTheValuesOfItsFiles) {
  TempDir tmp;
  // Installs the demo game under the temporary directory and uses its pak, with every vehicle it
  // lists.
  const demo::DemoInstallation inst = demo::install_demo(tmp.path() / "demo", {});
  TestServer server(testing::make_test_environment(tmp.path()));
  // Points the server at the demo pak directly instead of a test archive.
  server.editor().locator().set_game_pak_path(inst.pak.string());
  // The test reads the same archive itself, so expected values come from the files and not from
  // the route.
  const pak::ZipReader reader = pak::ZipReader::open(inst.pak);
  const std::vector<GroupPaths> groups = group_paths();
  std::set<std::string> groups_seen;
  int wheels_seen = 0, values_seen = 0;

  for (const std::string& vid : inst.vehicle_ids) {
    SCOPED_TRACE(vid);
    httplib::Result r = server.client().Get("/api/vehicle/load/" + vid);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    const Json answer = json_text::parse(r->body);
    const std::string main = reader.read(std::string_view(vehicle_main_entry(vid))).value();
    const Json parsed = cls::cls_parse(main);
    // Should the shipped defaults ever hold this vehicle, their flat values
    // fill what the file lacks.
    const JsonObject defaults = server.editor().vehicles().defaults().entry_of(vid);
    const auto file_value = [&](std::string_view path) {
      if (const Json* v = cls::cls_get(parsed, path)) return *v;
      const Json* d = defaults.if_contains(path);
      return d ? *d : Json();
    };
    const std::vector<std::string> blocks = cls::cls_detect_prop_blocks(main);
    const auto has = [&](const char* b) {
      return std::find(blocks.begin(), blocks.end(), b) != blocks.end();
    };

    std::map<std::string, std::set<std::string>> members_of;  // the groups this vehicle shows
    for (const GroupPaths& g : groups) {
      // When the block is absent the group must be absent, except for dump, which either of two
      // blocks can make.
      if (*g.block && !has(g.block)) {
        if (std::string_view(g.group) != "dump") {
          EXPECT_FALSE(answer.as_object().contains(g.group));
        }
        continue;
      }
      groups_seen.insert(g.group);
      members_of[g.group].insert(g.members.begin(), g.members.end());
      // ASSERT stops this vehicle here, since answer.at would throw on a missing group.
      ASSERT_TRUE(answer.as_object().contains(g.group)) << g.group;
      for (const std::string& key : g.members) {
        // For example, the water entry for waterHeightDelta reads
        // "properties.prop_truck_teleporter.waterHeightDelta" as is.
        const std::string path = g.whole_path ? g.prefix : g.prefix + key;
        EXPECT_EQ(answer.at(g.group).at(key), file_value(path)) << g.group << "." << key;
        values_seen += !file_value(path).is_null();
      }
    }
    // A shown group must hold exactly the union of its listed members; the three gear objects are
    // the only extras allowed in gearboxParams.
    for (const auto& [group, members] : members_of) {
      std::set<std::string> shown;
      for (const auto& kv : answer.at(group).as_object()) shown.emplace(kv.key());
      if (group == "gearboxParams") {
        for (const char* gear : {"reverseGear", "highGear", "lowRangeGear"}) shown.erase(gear);
      }
      EXPECT_EQ(shown, members) << group;
    }
    // The demo's gears are compared index by index, so every gear there must be a block for the
    // two arrays to match in length.
    const Json* gears = cls::cls_get(parsed, "properties.prop_truck_rb.gearbox.params.gears");
    ASSERT_NE(gears, nullptr);
    ASSERT_EQ(answer.at("gears").as_array().size(), gears->as_array().size());
    for (std::size_t i = 0; i < gears->as_array().size(); ++i) {
      EXPECT_EQ(answer.at("gears").at(i).at("gearRatio"), gears->at(i).at("gearRatio"));
    }
    // Export paths read back from the file.
    for (const auto& kv : answer.at("configExportMain").as_object()) {
      EXPECT_EQ(kv.value(), file_value(kv.key())) << kv.key();
    }
    // Every wheel file in the vehicle folder, by short name.
    const std::string folder = truck("auto_" + vid + "/auto_wheel_" + vid + "_");
    for (const pak::CentralEntry& e : reader.entries()) {
      if (!e.name.starts_with(folder)) continue;
      const std::string short_name =
          e.name.substr(folder.size(), e.name.size() - folder.size() - 4);
      const Json wheel = cls::cls_parse(reader.read(e));
      const Json& record = answer.at("wheels").at(short_name);
      const auto wheel_value = [&](std::string_view path) {
        const Json* v = cls::cls_get(wheel, path);
        return v ? *v : Json();
      };
      EXPECT_EQ(record.at("radius"), wheel_value("properties.prop_truck_wheel.radius"));
      EXPECT_EQ(record.at("width"), wheel_value("properties.prop_truck_wheel.width"));
      EXPECT_EQ(record.at("nameTpl"), wheel_value("properties.geom.nameTpl"));
      EXPECT_EQ(answer.at("configExportWheels").at(short_name),
                Json(_vehicle_current_wheel_flat_from_parsed(wheel)));
      ++wheels_seen;
    }
  }
  // The demo covers every group.
  EXPECT_EQ(groups_seen.size(), 18u);
  // Requires more than 20 non-null values per vehicle on average, so a run full of nulls cannot
  // pass.
  EXPECT_GT(values_seen, 40 * static_cast<int>(inst.vehicle_ids.size()) / 2);
  // More wheel files than vehicles, so the wheel checks above really ran.
  EXPECT_GT(wheels_seen, static_cast<int>(inst.vehicle_ids.size()));
}

}  // namespace
}  // namespace haulvane::vehicle
