// What the vehicle screens mark their values and vehicles with: the ranges and
// code sets of the game's own vehicles per dot path, the names the manifest
// gives, and the count of values that differ from the defaults.

#include <gtest/gtest.h>

#include <string>

#include "core/files.h"
#include "core/json_text.h"
#include "support/cls_fixture.h"
#include "support/game_env.h"
#include "support/http_answer.h"
#include "support/zip_fixture.h"
#include "vehicle/config_model.h"
#include "vehicle/value_ranges.h"
#include "vehicle/vehicle_differences.h"

namespace haulvane::vehicle {
namespace {

using testing::Answer;
using testing::truck;

// The dot path of engine torque, used both as a key inside an "engine" defaults group and as the
// key of its range in the answer.
constexpr const char* kTorque = "properties.prop_truck_rb.engine.params.torque";

// path_pattern turns each bracketed index into [*] so that all slots or gears share one key, and a
// path without indices comes back unchanged. The is_code_text cases mark out what counts as a
// code. "TT_Full" and "LOW" pass. "Tt_Full" and "Scout" fail, and so do text with a space, text
// with a hyphen and empty text.
TEST(ValueRanges, PatternsCodesAndSets) {
  EXPECT_EQ(path_pattern("a.[3].b.[12].c"), "a.[*].b.[*].c");
  EXPECT_EQ(path_pattern("plain.path"), "plain.path");
  struct Case {
    const char* text;
    bool code;
  };
  for (const Case& c :
       {Case{"AWD_ON", true}, Case{"TT_Full", true}, Case{"DLT_NONE", true}, Case{"LOW", true},
        Case{"Scout", false}, Case{"wheel_0_l", false}, Case{"AWD ON", false}, Case{"", false},
        Case{"Tt_Full", false}, Case{"A-B", false}}) {
    // Streaming the text names the failing case in the report.
    EXPECT_EQ(is_code_text(c.text), c.code) << c.text;
  }
}

TEST(ValueRanges, NumbersAndCodesOfEveryVehicleUnderOnePatternEach) {
  // Three vehicles; the slots and gears of each count under one pattern.
  const Json defaults = json_text::parse(R"({
    "a": {"engine": {"properties.prop_truck_rb.engine.params.torque": 90000,
                     "properties.prop_truck_rb.engine.params.brakesDelay": null},
          "drivetrain": {"properties.prop_truck_gearbox_controller.awdMode": "AWD_ON",
                         "properties.prop_truck_gearbox_controller.isLowGearAvailable": true},
          "wheelSlots": [{"steeringAngle": 30, "torqueType": "TT_Full"},
                         {"steeringAngle": 0, "torqueType": "TT_Connectable"}],
          "wheels": {"front": {"properties.prop_truck_wheel.radius": 0.6,
                               "friction": {"mud_sand": {"frictionValue": 0.4}}}}},
    "b": {"engine": {"properties.prop_truck_rb.engine.params.torque": 260000.5},
          "drivetrain": {"properties.prop_truck_gearbox_controller.awdMode": "AWD_MANUAL"},
          "wheelSlots": [{"steeringAngle": 45, "geomName": "wheel_0_l"}],
          "wheels": {"x": {"properties.prop_truck_wheel.radius": 1.25}}},
    "c": {"drivetrain": {"properties.prop_truck_gearbox_controller.awdMode": "custom mode"},
          "wheelSlots": [{"geomName": "wheel_1_r"}]}
  })");
  // Traced: steeringAngle comes from a's slots (30, 0) and b's slot (45), giving min 0 and max 45.
  // That is 2 vehicles, because a counts once for both of its slots. c has no steeringAngle. The
  // null brakesDelay and the boolean isLowGearAvailable yield no range. The slot and friction keys
  // map to their full property paths.
  const JsonObject answer = value_ranges(defaults.as_object());
  EXPECT_EQ(answer.at("ranges"), json_text::parse(R"({
    "properties.prop_truck_rb.engine.params.torque": {"min": 90000, "max": 260000.5, "vehicles": 2},
    "properties.prop_truck_rb.wheelSlotWithDescs.[*].steeringAngle":
        {"min": 0, "max": 45, "vehicles": 2},
    "properties.prop_truck_wheel.radius": {"min": 0.6, "max": 1.25, "vehicles": 2},
    "properties.prop_truck_friction_updater.frictionMaterialsList.mud_sand.frictionValue":
        {"min": 0.4, "max": 0.4, "vehicles": 1}
  })"));
  // "custom mode" is no code: awdMode gets no set; geomName's texts are no codes.
  EXPECT_EQ(answer.at("choices"), json_text::parse(R"({
    "properties.prop_truck_rb.wheelSlotWithDescs.[*].torqueType": ["TT_Connectable", "TT_Full"]
  })"));

  // kMaxChoiceCodes + 1 vehicles, each with its own diffLockType code "DLT_0", "DLT_1" and so on.
  // Together they give one distinct code too many.
  JsonObject many;
  for (int i = 0; i <= static_cast<int>(kMaxChoiceCodes); ++i) {
    many["v" + std::to_string(i)] = JsonObject{
        {"drivetrain",
         JsonObject{{"properties.prop_truck_rb.diffLockType", "DLT_" + std::to_string(i)}}}};
  }
  // Going over the limit drops the set for that path entirely rather than cutting it short.
  EXPECT_TRUE(value_ranges(many).at("choices").as_object().empty()) << "too many codes for a set";
  // One vehicle fewer leaves exactly kMaxChoiceCodes codes, and that many are kept in full.
  many.erase("v0");
  EXPECT_EQ(value_ranges(many)
                .at("choices")
                .at("properties.prop_truck_rb.diffLockType")
                .as_array()
                .size(),
            kMaxChoiceCodes);
}

TEST(Differences, ExportedValuesAgainstRecordedDefaults) {
  // p.a's 100 against the group's 100.0 counts as equal by value. p.c and the flat p.e also match,
  // and the front wheel's w.m of 120 matches.
  const Json answer = json_text::parse(R"({
    "configExportMain": {"p.a": 100, "p.b": 2.5, "p.c": "AWD_ON", "p.d": 7, "p.e": 1},
    "configExportWheels": {"front": {"w.r": 0.8, "w.m": 120}, "spare": {"w.r": 1}},
    "defaults": {"engine": {"p.a": 100.0, "p.b": 2.0},
                 "drivetrain": {"p.c": "AWD_ON", "p.d": null},
                 "p.e": 1, "p.b": 2.5,
                 "wheels": {"front": {"w.r": 0.6, "w.m": 120}}}
  })");
  // p.b differs (the group's 2.0 beats the flat 2.5), p.d has a value where the
  // defaults record none, the front wheel's radius differs; the spare wheel has
  // no defaults.
  EXPECT_EQ(differing_values(answer.as_object()), 3u);
}

// Fixture with a resources server. get answers GET requests against it.
class MarkRoutes : public testing::ResourcesServerTest {
 protected:
  Answer get(const std::string& path) { return testing::http_get(server_, path); }
};

TEST_F(MarkRoutes, NamesRangesAndEditedVehiclesFromTheDefaultsAndThePak) {
  // The bundled manifest. icon_only has no display_name and gets no name. Mule's label is cut
  // after " - " and joined to the name with a middle dot.
  atomic_write(assets("manifest.json"), R"({
    "mule": {"display_name": "Mule T1", "body_label": "Cargo - Restored"},
    "icon_only": {"icon": "x.png"}
  })");
  // The writable manifest adds its own vehicles to the bundled ones.
  atomic_write(writable("manifest.json"), R"({"fresh": {"display_name": "Fresh One"}})");
  // Only the vehicle ids in the bundled defaults count for bundled_count; their empty groups do
  // not matter.
  atomic_write(assets("vehicle_defaults.json"), R"({"same": {}, "edited": {}})");
  // The writable defaults supply the values. "gone" has no file in the pak but still enters the
  // torque range.
  atomic_write(writable("vehicle_defaults.json"), std::string(R"({
    "same": {"engine": {")") + kTorque + R"(": 100.0}},
    "edited": {"engine": {")" + kTorque + R"(": 100},
               "wheels": {"front": {"properties.prop_truck_wheel.radius": 0.6}}},
    "gone": {"engine": {")" + kTorque + R"(": 5}}
  })");
  // auto_same keeps the fixture's torque, which equals its 100.0 default by value. auto_edited has
  // torque 250 and a front wheel radius of 0.8 against 0.6, so two values differ.
  testing::ClsVehicleOptions edited;
  edited.torque = "250";
  install({{truck("auto_same/auto_same.cls"), testing::cls_vehicle_text({})},
           {truck("auto_edited/auto_edited.cls"), testing::cls_vehicle_text(edited)},
           {truck("auto_edited/auto_wheel_edited_front.cls"),
            testing::cls_wheel_text({.radius = "0.8"})}});

  Answer a = get("/api/vehicle/names");
  ASSERT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(a.body, json_text::parse(
                        R"({"names": {"mule": "Mule T1 \u00b7 Restored", "fresh": "Fresh One"}})"));

  a = get("/api/vehicle/value_ranges");
  ASSERT_EQ(a.status, 200) << a.text;
  // The range comes from the defaults only: 100.0, 100 and 5 give min 5, max 100.0 over 3
  // vehicles. The pak's 250 plays no part.
  EXPECT_EQ(a.body.at("ranges").at(kTorque),
            json_text::parse(R"({"min": 5, "max": 100.0, "vehicles": 3})"));

  a = get("/api/vehicle/edited");
  ASSERT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(a.body, json_text::parse(R"({"vehicles": {"edited": 2}})"));

  // Two ids, "same" and "edited", are in the bundled defaults file.
  EXPECT_EQ(get("/api/vehicle/init").body.at("bundled_count"), 2);
}

// With no bundled defaults file the count is zero.
TEST_F(MarkRoutes, NoShippedDefaultsCountNone) {
  EXPECT_EQ(get("/api/vehicle/init").body.at("bundled_count"), 0);
}

}  // namespace
}  // namespace haulvane::vehicle
