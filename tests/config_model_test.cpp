// The vehicle config model: main and wheel pairs from defaults entries, the
// current values of a wheel file, the configuration export map of a load
// answer, writing main defaults back (with the centre-of-mass block), the
// wheel merge over a small archive, and the wheel names and places.

#include "vehicle/config_model.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cls/cls_edit.h"
#include "cls/cls_parser.h"
#include "core/files.h"
#include "core/json_text.h"
#include "editor.h"
#include "pak/entry_source.h"
#include "pak/pak_service.h"
#include "support/cls_fixture.h"
#include "support/test_env.h"
#include "support/zip_fixture.h"
#include "vehicle/wheel_places.h"

namespace haulvane::vehicle {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

using Pairs = std::vector<std::pair<std::string, std::string>>;  // path, compact value

// Parses JSON text, throwing on bad input, which fails the test.
Json J(std::string_view text) {
  return json_text::parse(text);
}

// Turns pairs into path and compact-text pairs in their original order, so expectations check
// order as well as values.
Pairs flat(const PairList& pairs) {
  Pairs out;
  for (const PathValue& p : pairs) out.emplace_back(p.path, json_text::compact(p.value));
  return out;
}

// Same for a map, in its iteration order; the expectations below rely on that order.
Pairs flat(const JsonObject& map) {
  Pairs out;
  for (const auto& kv : map) out.emplace_back(kv.key(), json_text::compact(kv.value()));
  return out;
}

using haulvane::testing::truck;

// ---------------------------------------------------------------- main pairs

TEST(MainPairs, WalkGroupsInTheirOrderThenGearsSuspensionAndSlots) {
  // Groups listed out of order in the entry come out in group order; blocks and
  // arrays are skipped; keys that are no group are ignored.
  const Json entry = J(R"({
    "center_of_mass": {"properties.prop_truck_rb.centerOfMassOffset.y": null},
    "propBlocks": ["prop_truck_rb"],
    "engine": {"properties.prop_truck_rb.engine.params.torque": 300,
               "properties.prop_truck_rb.engine.params.block": {"a": 1},
               "properties.prop_truck_rb.engine.params.jerkingPeriod": null},
    "fuel": "not a group object",
    "properties.prop_fuel_tank.fuelConsumption": 4,
    "gears": [{"gearRatio": 5.5, "targetSpeedRangeKmh.x": 0}, 7, {"gearRatio": 1.5, "list": [1]}],
    "suspension": {"type": "set", "front": {"min": -0.1}, "rear": "gone"},
    "wheelSlots": [{"steeringAngle": 30, "torqueType": "TT_Full"}, {"isRear": true}]
  })");
  // Groups come out in the order the model walks them, not entry order: engine before
  // center_of_mass. The engine block is skipped, null is kept, the non-object fuel and the
  // top-level dot key give nothing; gear 1 (a plain 7) is skipped but gear 2 keeps its index; the
  // array member "list" is dropped; rear "gone" gives nothing, and a set without rearDiffers gets
  // a null rearDiffers pair.
  const Pairs expected = {
      {"properties.prop_truck_rb.engine.params.torque", "300"},
      {"properties.prop_truck_rb.engine.params.jerkingPeriod", "null"},
      {"properties.prop_truck_rb.centerOfMassOffset.y", "null"},
      {"properties.prop_truck_rb.gearbox.params.gears.[0].gearRatio", "5.5"},
      {"properties.prop_truck_rb.gearbox.params.gears.[0].targetSpeedRangeKmh.x", "0"},
      {"properties.prop_truck_rb.gearbox.params.gears.[2].gearRatio", "1.5"},
      {"properties.prop_truck_rb.suspensionSet.front.min", "-0.1"},
      {"properties.prop_truck_rb.suspensionSet.rearDiffers", "null"},
      {"properties.prop_truck_rb.wheelSlotWithDescs.[0].steeringAngle", "30"},
      {"properties.prop_truck_rb.wheelSlotWithDescs.[0].torqueType", "\"TT_Full\""},
      {"properties.prop_truck_rb.wheelSlotWithDescs.[1].isRear", "true"},
  };
  EXPECT_EQ(flat(_vehicle_default_main_paths(entry)), expected);
}

TEST(MainPairs, SuspensionForms) {
  struct Case {
    const char* suspension;
    Pairs expected;
  } cases[] = {
      {R"({"type": "axleCollection", "axles": [{"min": 1}, null, {"max": 2, "x": {}}]})",
       {{"properties.prop_truck_rb.suspensionAxleCollection.[0].min", "1"},
        {"properties.prop_truck_rb.suspensionAxleCollection.[2].max", "2"}}},
      {R"({"type": "axleCollection"})", {}},
      {R"({"type": "axleCollection", "axles": {"min": 1}})", {}},
      {R"({"type": "set", "rear": {"damping": 0.8}, "rearDiffers": false})",
       {{"properties.prop_truck_rb.suspensionSet.rear.damping", "0.8"},
        {"properties.prop_truck_rb.suspensionSet.rearDiffers", "false"}}},
      // A rearDiffers that is a block is no scalar: no pair at all.
      {R"({"type": "set", "rearDiffers": {"a": 1}})", {}},
      {R"({"type": "springs", "front": {"min": 1}})", {}},
      {R"({"front": {"min": 1}})", {}},
  };
  // Axles keep their array index past a null axle and drop nested blocks; a missing or non-array
  // axles list, an unknown type or no type give nothing; a scalar rearDiffers, false included, is
  // written.
  for (const Case& c : cases) {
    const Json entry = JsonObject{{"suspension", J(c.suspension)}};
    EXPECT_EQ(flat(_vehicle_default_main_paths(entry)), c.expected) << c.suspension;
  }
}

// A non-object entry, or groups of the wrong JSON kind, yields an empty list and does not throw.
TEST(MainPairs, ValuesOfTheWrongKindGiveNothing) {
  for (const char* text :
       {"[1, 2]", "null", "\"x\"", R"({"gears": {"a": 1}, "wheelSlots": 3, "suspension": [1]})"}) {
    EXPECT_TRUE(_vehicle_default_main_paths(J(text)).empty()) << text;
  }
}

// ---------------------------------------------------------------- wheel pairs

TEST(WheelPairs, DotPathKeysThenFrictionSurfaces) {
  // Dot-path keys come out in entry order and the friction surfaces are expanded where the
  // "friction" key stands, under FRICTION_BASE_PATH. The block, the list, the null-free "broken"
  // surface 5 are dropped, nulls are kept.
  const Json wheel = J(R"({
    "properties.prop_truck_wheel.radius": 0.6,
    "properties.prop_truck_wheel.mass": null,
    "properties.prop_truck_wheel.block": {"a": 1},
    "friction": {"default": {"frictionValue": 1.0, "list": [1], "substanceFriction": null},
                 "broken": 5,
                 "mud_sand": {"frictionValue": 0.6}},
    "properties.prop_truck_wheel.width": 0.5
  })");
  const std::string base(FRICTION_BASE_PATH);
  const Pairs expected = {
      {"properties.prop_truck_wheel.radius", "0.6"}, {"properties.prop_truck_wheel.mass", "null"},
      {base + ".default.frictionValue", "1.0"},      {base + ".default.substanceFriction", "null"},
      {base + ".mud_sand.frictionValue", "0.6"},     {"properties.prop_truck_wheel.width", "0.5"},
  };
  EXPECT_EQ(flat(_vehicle_wheel_pairs_from_defaults_wheel(wheel)), expected);
  // A wheel entry that is not an object gives no pairs.
  EXPECT_TRUE(_vehicle_wheel_pairs_from_defaults_wheel(J("[1]")).empty());
  EXPECT_TRUE(_vehicle_wheel_pairs_from_defaults_wheel(J("null")).empty());
}

// ---------------------------------------------------------------- current wheel values

TEST(CurrentWheelValues, EveryDirectPathNameTplAndEveryFrictionField) {
  // The wheel file mixes every case: a blank nameTpl, a blank mass, a block, the capitalised True,
  // a friction surface with a blank, a text and a __type field, a surface holding only __type and
  // a surface that is a bare number.
  const std::string text =
      "properties = {\n"
      "   geom = {\n"
      "      nameTpl   =   \"  \"\n"
      "   }\n"
      "   prop_truck_wheel = {\n"
      "      width   =   0.5\n"
      "      mass   =   \" \"\n"
      "      softForceScale   =   {\n"
      "         x   =   1\n"
      "      }\n"
      "      isSoftContactEnabled   =   True\n"
      "   }\n"
      "   prop_truck_friction_updater = {\n"
      "      frictionMaterialsList = {\n"
      "         ice = {\n"
      "            frictionValue   =   0.1\n"
      "            grip   =   \"\"\n"
      "            note   =   \"studs\"\n"
      "            __type   =   \"FrictionMaterial\"\n"
      "         }\n"
      "         typeOnly = {\n"
      "            __type   =   \"FrictionMaterial\"\n"
      "         }\n"
      "         odd   =   3\n"
      "      }\n"
      "   }\n"
      "}\n";
  // The direct paths come from a fixed list in a fixed order; True is read as JSON true; the
  // friction part skips __type, blank strings, type-only surfaces and non-block surfaces.
  const std::string base(FRICTION_BASE_PATH);
  // Missing paths are present with null; a blank string and a block are left
  // out; so is the blank nameTpl.
  const Pairs expected = {
      {"properties.prop_truck_wheel.width", "0.5"},
      {"properties.prop_truck_wheel.radius", "null"},
      {"properties.prop_truck_wheel.geomRadius", "null"},
      {"properties.prop_truck_wheel.substanceFriction", "null"},
      {"properties.prop_truck_wheel.sidewaysFrictionMultiplier", "null"},
      {"properties.prop_truck_wheel.isSoftContactEnableForStaticOnly", "null"},
      {"properties.prop_truck_wheel.isSoftContactEnabled", "true"},
      {"properties.prop_truck_wheel.activateCriticalCollisionTypeOnInit", "null"},
      {base + ".ice.frictionValue", "0.1"},
      {base + ".ice.note", "\"studs\""},
  };
  EXPECT_EQ(flat(_vehicle_current_wheel_flat_from_parsed(cls::cls_parse(text))), expected);

  // A non-blank nameTpl is reported under properties.geom.nameTpl.
  const Json named =
      cls::cls_parse("properties = {\n   geom = {\n      nameTpl = \"w_big\"\n }\n}");
  EXPECT_EQ(_vehicle_current_wheel_flat_from_parsed(named).at("properties.geom.nameTpl"),
            Json("w_big"));
}

// ---------------------------------------------------------------- config export map

TEST(ConfigExportMain, MapsAnswerMembersBackToTheirPaths) {
  // The load answer groups values by member names; each group has a fixed member list mapped back
  // to file paths.
  const Json answer = J(R"({
    "engine": {"torque": 300, "brakesDelay": {"block": 1}},
    "steering": "not a group",
    "centerOfMass": {"y": 0.25},
    "gearboxParams": {"clutchSwitchTime": 0.4, "reverseGear": {"gearRatio": 4}},
    "gears": [{"angularVelocity": 4, "gearRatio": 5.5, "targetSpeedMin": 0, "targetSpeedMax": 10},
              "x", {"gearRatio": 1.5}],
    "suspension": {"type": "set", "front": {"min": -0.1, "max": 0.2}},
    "winch": {"winchPullSpeed": 2},
    "dump": {"refillSpeed": 3},
    "wheelSlots": [{"index": 0, "steeringAngle": 30, "handbrakeStrength": null, "isRear": true},
                   {"steeringAngle": 5},
                   {"index": 3, "torqueType": "TT_Full"}]
  })");
  // The non-object steering group gives no pairs at all, not even nulls.
  const JsonObject map = _vehicle_build_config_export_main(answer.as_object());
  const std::string e = "properties.prop_truck_rb.engine.params.";
  const std::string gb = "properties.prop_truck_rb.gearbox.params.";
  // Each listed group member is present, null when the answer lacks it; the brakesDelay block is
  // dropped.
  Pairs expected = {{e + "torque", "300"}};
  // Engine members the group lacks are present with null; the block is left out.
  for (const char* key : {"maxDeltaAngVel", "responsiveness", "jerkingScale", "jerkingPeriod",
                          "rpmDropTime", "rpmDropTimeOnHandbrake"}) {
    expected.emplace_back(e + key, "null");
  }
  expected.emplace_back("properties.prop_truck_rb.centerOfMassOffset.y", "0.25");
  expected.emplace_back(gb + "clutchSwitchTime", "0.4");
  for (const char* key : {"defaultGearSwitchDelay", "upperGearSwitchDelayBase",
                          "downGearSwitchDelay", "neutralGearSwitchingDelay"}) {
    expected.emplace_back(gb + key, "null");
  }
  // reverseGear is a nested group with its own list, so its missing angularVelocity is null too.
  expected.emplace_back(gb + "reverseGear.angularVelocity", "null");
  expected.emplace_back(gb + "reverseGear.gearRatio", "4");
  // targetSpeedMin and targetSpeedMax map to targetSpeedRangeKmh.x and .y; the string at gear 1 is
  // skipped and gear 2 keeps its index with nulls for its missing members.
  expected.emplace_back(gb + "gears.[0].angularVelocity", "4");
  expected.emplace_back(gb + "gears.[0].gearRatio", "5.5");
  expected.emplace_back(gb + "gears.[0].targetSpeedRangeKmh.x", "0");
  expected.emplace_back(gb + "gears.[0].targetSpeedRangeKmh.y", "10");
  expected.emplace_back(gb + "gears.[2].angularVelocity", "null");
  expected.emplace_back(gb + "gears.[2].gearRatio", "1.5");
  expected.emplace_back(gb + "gears.[2].targetSpeedRangeKmh.x", "null");
  expected.emplace_back(gb + "gears.[2].targetSpeedRangeKmh.y", "null");
  const std::string front = "properties.prop_truck_rb.suspensionSet.front.";
  expected.emplace_back(front + "min", "-0.1");
  expected.emplace_back(front + "max", "0.2");
  for (const char* key : {"height", "strength", "damping"})
    expected.emplace_back(front + key, "null");
  const std::string winch = "properties.prop_truck_view_winch_controller.";
  for (const char* key : {"winch.maxLength", "winch.minLength", "winch.pullStrength"}) {
    expected.emplace_back(winch + key, "null");
  }
  // winchPullSpeed comes after the winch.* members, following the fixed list rather than the
  // answer's order.
  expected.emplace_back(winch + "winchPullSpeed", "2");
  expected.emplace_back("properties.prop_load_volume.volumeMass", "null");
  expected.emplace_back("properties.prop_load_volume.pourMultiplier", "null");
  expected.emplace_back("properties.prop_load_volume_controller.sandDistance", "null");
  expected.emplace_back("properties.prop_load_volume_controller.refillSpeed", "3");
  expected.emplace_back("properties.prop_load_volume_controller.motorMaxForce", "null");
  // Slots: null members and slots without an integer index are left out.
  expected.emplace_back("properties.prop_truck_rb.wheelSlotWithDescs.[0].steeringAngle", "30");
  // Slot paths use each slot's "index" member, not its array position; the second slot has none
  // and is skipped, and isRear is not among the exported slot members.
  expected.emplace_back("properties.prop_truck_rb.wheelSlotWithDescs.[3].torqueType",
                        "\"TT_Full\"");
  EXPECT_EQ(flat(map), expected);
}

TEST(ConfigExportMain, AxleCollectionUsesTheAxlePathsAndNoRearDiffers) {
  // Axles are written under suspensionAxleCollection by position; rearDiffers is ignored for this
  // type.
  const Json answer = J(R"({"suspension": {"type": "axleCollection",
      "axles": [{"min": 1, "max": 2, "height": 3, "strength": 4, "damping": 5}],
      "rearDiffers": true}})");
  const JsonObject map = _vehicle_build_config_export_main(answer.as_object());
  const std::string axle = "properties.prop_truck_rb.suspensionAxleCollection.[0].";
  const Pairs expected = {{axle + "min", "1"},
                          {axle + "max", "2"},
                          {axle + "height", "3"},
                          {axle + "strength", "4"},
                          {axle + "damping", "5"}};
  EXPECT_EQ(flat(map), expected);
}

// ---------------------------------------------------------------- main defaults

TEST(ApplyMainDefaults, CentreOfMassBlockFollowsTheEntry) {
  const std::string without = testing::cls_vehicle_text({.center_of_mass = false});
  // The text with an added centre-of-mass block must differ from the original, or the cases below
  // would prove nothing.
  const std::string with_added = cls::cls_ensure_center_of_mass_block(without);
  ASSERT_NE(with_added, without);
  const std::string y_path = "properties.prop_truck_rb.centerOfMassOffset.y";
  // Each case gives the start text, the entry, whether the file ends with a centre-of-mass block
  // and the compact y found after the edit.
  struct Case {
    const char* name;
    const std::string& text;
    const char* entry;
    bool block_after;
    const char* y_after;  // compact, or "null"
  } cases[] = {
      {"null removes the added block", with_added,
       R"({"center_of_mass": {"properties.prop_truck_rb.centerOfMassOffset.y": null}})", false,
       "null"},
      {"a value adds the block and sets y", without,
       R"({"center_of_mass": {"properties.prop_truck_rb.centerOfMassOffset.y": 0.75}})", true,
       "0.75"},
      {"no group leaves the block", with_added, R"({"engine": {}})", true, "0"},
      {"no group leaves no block", without, R"({})", false, "null"},
  };
  // "0" in the third case is the y of the block as cls_ensure_center_of_mass_block adds it; an
  // entry with no center_of_mass group leaves the block as it is.
  for (const Case& c : cases) {
    const std::string out = _vehicle_apply_main_defaults(c.text, J(c.entry));
    const Json parsed = cls::cls_parse(out);
    // cls_get yields a null pointer when the path is absent, shown as "null".
    const Json* y = cls::cls_get(parsed, y_path);
    EXPECT_EQ(out.find("centerOfMassOffset") != std::string::npos, c.block_after) << c.name;
    EXPECT_EQ(y ? json_text::compact(*y) : "null", c.y_after) << c.name;
  }
  // Removing the block that an edit added gives back the untouched text.
  EXPECT_EQ(_vehicle_apply_main_defaults(with_added, J(R"({"center_of_mass":
      {"properties.prop_truck_rb.centerOfMassOffset.y": null}})")),
            without);
}

// A null value leaves the file value alone and a path the file does not have (notInTheFile) is not
// added, so the output equals freshly generated text with only the new values.
TEST(ApplyMainDefaults, WritesOnlyNonNullPairs) {
  testing::ClsVehicleOptions o;
  o.torque = "100";
  o.fuel_volume = "200";
  const std::string text = testing::cls_vehicle_text(o);
  const Json entry = J(R"({
    "engine": {"properties.prop_truck_rb.engine.params.torque": 350,
               "properties.prop_truck_rb.engine.params.brakesDelay": null,
               "properties.prop_truck_rb.engine.params.notInTheFile": 5},
    "fuel": {"properties.prop_fuel_tank.maxFuelTankVolume": 260.5},
    "gears": [{"gearRatio": 6}, {}, {"targetSpeedRangeKmh.y": 45}]
  })");
  // The empty gear object at index 1 changes nothing; targetSpeedRangeKmh.y of gear 2 is written
  // as its speed_max.
  testing::ClsVehicleOptions want = o;
  want.torque = "350";
  want.fuel_volume = "260.5";
  want.gears[0].gear_ratio = "6";
  want.gears[2].speed_max = "45";
  EXPECT_EQ(_vehicle_apply_main_defaults(text, entry), testing::cls_vehicle_text(want));
}

// ---------------------------------------------------------------- wheel merge

class WheelMerge : public ::testing::Test {
 protected:
  // The editor is built over the temporary folder, which is therefore declared first and
  // constructed first.
  WheelMerge() : editor_(testing::make_test_environment(dir_.path())) {}

  fs::path pak() const { return dir_.path() / "default_other.pak"; }

  TempDir dir_;
  Editor editor_;
};

TEST_F(WheelMerge, EditsEveryExistingPlaceOfEveryWheelWithPairs) {
  const std::string front = testing::cls_wheel_text({.radius = "0.6"});
  const std::string rear = testing::cls_wheel_text({.radius = "0.7"});
  // A byte that is no UTF-8 comes back as U+FFFD.
  const std::string odd =
      "properties = {\n   prop_truck_wheel = {\n      radius   =   1\n"
      "      note   =   \"\xff\"\n   }\n}\n";
  // Each wheel has three places in the order own folder, preview, base.
  const std::array<std::string, 3> fp = wheel_file_places("v", "front");
  const std::array<std::string, 3> rp = wheel_file_places("v", "rear");
  const std::array<std::string, 3> op = wheel_file_places("v", "odd");
  // front sits at its own and preview places, rear only at its own place, odd only at its base
  // place.
  testing::write_game_archive(pak(), {{truck("auto_v/auto_v.cls"), "main"},
                                      {fp[0], front},
                                      {rp[0], rear},
                                      {op[2], odd},
                                      {fp[1], front}});
  // ghost has no file in the archive and empty has no pairs, so neither adds an entry.
  const Json wheels = J(R"({
    "front": {"properties.prop_truck_wheel.radius": 0.9,
              "friction": {"mud_sand": {"frictionValue": 0.3}}},
    "rear": {"properties.prop_truck_wheel.radius": null},
    "odd": {"properties.prop_truck_wheel.radius": 2},
    "ghost": {"properties.prop_truck_wheel.radius": 1},
    "empty": {}
  })");
  // The map starts with a stale front entry and an unrelated one to show that existing names are
  // replaced in place and others kept.
  pak::EntryMap entries{{fp[0], "stale"}, {"other", "kept"}};
  _vehicle_merge_wheel_default_entries(pak::PakSource(pak()), "v", wheels, entries);

  // The default surface keeps its values and mud_sand takes only the new frictionValue 0.3.
  const std::string front_want = testing::cls_wheel_text(
      {.radius = "0.9", .friction = {{"default", "1", "0.9"}, {"mud_sand", "0.3", "0.4"}}});
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& e : entries) got.emplace_back(e.name, e.bytes);
  // New entries follow existing ones in place order per wheel; the odd file's invalid byte comes
  // back as EF BF BD.
  const std::vector<std::pair<std::string, std::string>> want = {
      {fp[0], front_want},
      {"other", "kept"},
      {fp[1], front_want},
      {rp[0], rear},  // all values null: the file goes in unchanged
      {op[2],
       "properties = {\n   prop_truck_wheel = {\n      radius   =   2\n"
       "      note   =   \"\xEF\xBF\xBD\"\n   }\n}\n"},
  };
  EXPECT_EQ(got, want);
}

TEST_F(WheelMerge, ReadsTheGamePakItIsHandedAndDoesNothingWithoutWheels) {
  const std::string wheel = testing::cls_wheel_text({});
  const std::string own = wheel_file_places("v", "w")[0];
  testing::write_game_archive(pak(), {{own, wheel}});
  const Json wheels = J(R"({"w": {"properties.prop_truck_wheel.mass": 99}})");

  // Before a game pak path is known, open_game_pak yields no source instead of throwing.
  EXPECT_FALSE(editor_.pak().open_game_pak().has_value()) << "no game pak is known yet";

  editor_.locator().set_game_pak_path(pak().string());
  std::optional<pak::PakSource> game = editor_.pak().open_game_pak();
  ASSERT_TRUE(game.has_value());
  pak::EntryMap not_object;
  // A wheels value that is not an object adds nothing.
  _vehicle_merge_wheel_default_entries(*game, "v", J("[1]"), not_object);
  EXPECT_TRUE(not_object.empty());

  pak::EntryMap found;
  _vehicle_merge_wheel_default_entries(*game, "v", wheels, found);
  ASSERT_NE(found.find(own), nullptr);
  EXPECT_EQ(*found.find(own), testing::cls_wheel_text({.mass = "99"}));

  // Pending entries laid over the pak are what the merge edits.
  const pak::EntryMap pending{{own, testing::cls_wheel_text({.radius = "0.8"})}};
  pak::EntryMap over;
  _vehicle_merge_wheel_default_entries(pak::OverlaySource(*game, pending), "v", wheels, over);
  ASSERT_NE(over.find(own), nullptr);
  EXPECT_EQ(*over.find(own), testing::cls_wheel_text({.radius = "0.8", .mass = "99"}));

  // The source is released before the archive is rewritten beneath it.
  game.reset();
  testing::write_game_archive(pak(), {});
  fs::resize_file(pak(), 10);  // no longer an archive: the caller hears of it
  // A file that is no longer a zip makes open_game_pak throw rather than yield no source.
  EXPECT_ANY_THROW(editor_.pak().open_game_pak());
}

TEST_F(WheelMerge, AnEntryThatCannotBeReadReachesTheCaller) {
  const std::string own = wheel_file_places("v", "w")[0];
  std::string bytes = testing::game_archive_bytes({{own, testing::cls_wheel_text({})}});
  // A zip local header has a fixed part of 30 bytes followed by the name, so this offset is the
  // first data byte when the entry has no extra field.
  bytes[30 + own.size()] ^= 0x20;  // the first content byte: the CRC-32 no longer matches
  atomic_write(pak(), bytes);
  const pak::PakSource source(pak());
  pak::EntryMap entries;
  // The merge does not catch the zip error.
  EXPECT_THROW(_vehicle_merge_wheel_default_entries(
                   source, "v", J(R"({"w": {"properties.prop_truck_wheel.mass": 99}})"), entries),
               pak::ZipError);
}

// ---------------------------------------------------------------- names and places

TEST(WheelNames, ShortNameRule) {
  struct Case {
    const char* vid;
    const char* file;
    const char* short_name;
  } cases[] = {
      {"v", "auto_wheel_v_front.cls", "front"},
      {"v", "auto_wheel_v_front", "front"},
      {"v", "auto_wheel_v_.cls", "auto_wheel_v_"},  // nothing left: the whole name
      {"ab", "auto_wheel_abc_x.cls", "auto_wheel_abc_x"},
      {"ab", "auto_wheel_ab_c_x.cls", "c_x"},
      {"v", "wheel_v_front.cls", "wheel_v_front"},
      {"v", "x_auto_wheel_v_front.cls", "x_auto_wheel_v_front"},  // only a leading one
      {"v", "Auto_Wheel_v_front.cls", "Auto_Wheel_v_front"},
  };
  // Only a leading, case-sensitive "auto_wheel_<vid>_" is stripped, and ".cls" only when it was.
  // With vid "ab", "abc_x" does not match, but "ab_c_x" gives "c_x"; a name with nothing after the
  // prefix stays whole.
  for (const Case& c : cases) {
    EXPECT_EQ(wheel_short_name(c.vid, c.file), c.short_name) << c.vid << " " << c.file;
  }
}

// The vehicle save passes over a place it cannot take as text; the default
// merges read invalid bytes as U+FFFD and let a read failure reach the caller.
TEST(WheelNames, ReadsThePlacesAsTheCallerTreatsBadOnes) {
  const std::array<std::string, 3> places = wheel_file_places("v", "w");
  // The preview text holds a byte that is not valid UTF-8, and the archive order differs from the
  // place order.
  const std::string clean = testing::game_archive_bytes(
      {{places[2], "base"}, {places[0], "own"}, {places[1], "pre\xffview"}});
  std::string damaged = clean;
  // Flipping the base place's first data byte breaks its checksum.
  damaged[30 + places[2].size()] ^= 0x20;  // the base place's CRC-32 no longer matches
  const std::string preview_only = testing::game_archive_bytes({{places[1], "pre\xffview"}});

  using Texts = std::vector<std::pair<std::string, std::string>>;
  // Collects entry name and text pairs for one archive under the given bad-place rule.
  const auto read = [&](const std::string& archive, BadWheelPlace bad) {
    Texts out;
    const pak::PakSource source(pak::ZipReader::from_memory(archive));
    for (WheelPlaceText& p : read_wheel_places(source, "v", "w", bad)) {
      out.emplace_back(std::move(p.entry), std::move(p.text));
    }
    return out;
  };
  // Results come in place order (own, preview, base) whatever the archive order; kSkip drops the
  // preview text that is not valid UTF-8.
  EXPECT_EQ(read(clean, BadWheelPlace::kSkip), (Texts{{places[0], "own"}, {places[2], "base"}}));
  // Under kSkip a place that fails to read is dropped too.
  EXPECT_EQ(read(damaged, BadWheelPlace::kSkip), (Texts{{places[0], "own"}}));
  EXPECT_EQ(read(preview_only, BadWheelPlace::kReplace),
            (Texts{{places[1], "pre\xEF\xBF\xBDview"}}));
  // kReplace keeps every place, turning each invalid byte into U+FFFD.
  EXPECT_EQ(read(clean, BadWheelPlace::kReplace),
            (Texts{{places[0], "own"}, {places[1], "pre\xEF\xBF\xBDview"}, {places[2], "base"}}));
  // Under kReplace a read failure is thrown to the caller.
  EXPECT_THROW(read(damaged, BadWheelPlace::kReplace), pak::ZipError);
}

TEST(WheelNames, ThreePlacesInOrder) {
  const std::array<std::string, 3> want = {truck("auto_v1/auto_wheel_v1_front.cls"),
                                           truck("preview/auto_wheel_preview_v1_front.cls"),
                                           truck("base/auto_base_v1/auto_wheel_base_v1_front.cls")};
  EXPECT_EQ(wheel_file_places("v1", "front"), want);
  // The main file lives in the vehicle's own folder, named after the vehicle.
  EXPECT_EQ(vehicle_main_entry("v1"), truck("auto_v1/auto_v1.cls"));
}

TEST(Utf8, InvalidBytesBecomeReplacementCharacters) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain \xC3\xA9", "plain \xC3\xA9"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"\xC3", "\xEF\xBF\xBD"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
  };
  // Each invalid byte becomes its own replacement: a lone lead byte gives one, the three bytes of
  // an encoded surrogate give three.
  for (const Case& c : cases) EXPECT_EQ(utf8_replacing_invalid(c.in), c.out);
}

TEST(BlankText, UnicodeSpacesCountAsBlank) {
  EXPECT_TRUE(is_blank_text(""));
  EXPECT_TRUE(is_blank_text(" \t\r\n"));
  // No-break and ideographic spaces count as blank, like ASCII whitespace.
  EXPECT_TRUE(is_blank_text("\xC2\xA0\xE3\x80\x80"));  // no-break and ideographic space
  EXPECT_FALSE(is_blank_text(" x "));
  // An invalid byte is not whitespace, so such text is not blank.
  EXPECT_FALSE(is_blank_text("\xFF"));
}

}  // namespace
}  // namespace haulvane::vehicle
