// The archive defaults scan: the extract functions on small CLS texts, one
// vehicle read from a small archive, the scan stream with the files it writes
// (and does not write when cancelled, abandoned or failing), and the whole
// demo pak scanned and checked against the text of every file.

#include "vehicle/pak_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "cls/cls_edit.h"
#include "cls/cls_parser.h"
#include "core/files.h"
#include "core/json_text.h"
#include "demo/demo_install.h"
#include "pak/pak_service.h"
#include "support/cls_fixture.h"
#include "support/event_fixture.h"
#include "support/game_env.h"
#include "support/test_env.h"
#include "support/zip_fixture.h"
#include "vehicle/config_model.h"
#include "vehicle/scan_paths.h"

namespace haulvane::vehicle {
namespace {

namespace fs = std::filesystem;
using testing::ArchiveFiles;
using testing::parse_events;
using testing::run_stream;
using testing::TempDir;
using testing::TestServer;
using testing::type_of;

using haulvane::testing::truck;
// Renders a value as one compact string so a whole result is compared at once; the expected
// strings therefore also fix the key order each extractor builds.
std::string compact(const Json& v) {
  return json_text::compact(v);
}

// ------------------------------------------------------------ extract functions

// Gears that are no block, and ranges that are partial or no block at all.
constexpr std::string_view kOddGears =
    "properties = {\n prop_truck_rb = {\n gearbox = {\n params = {\n gears = [\n 7,\n"
    " {\n gearRatio = 2\n },\n {\n angularVelocity = 3\n targetSpeedRangeKmh = {\n y = 9\n }\n"
    " },\n {\n targetSpeedRangeKmh = 4\n }\n ]\n }\n }\n }\n}\n";

// Each requested path appears as a key in the order given, even when the document lacks it (null),
// and a path that ends on a block (reverseGear) records the whole block as an object.
TEST(ScanExtract, PropsGiveEveryPathInOrderWithNullWhereMissing) {
  const Json doc = cls::cls_parse(testing::cls_vehicle_text());
  constexpr std::string_view paths[] = {
      "properties.prop_truck_rb.maxSteerSpeed",
      "properties.prop_truck_rb.engine.params.torque",
      "properties.prop_truck_rb.diffLockType",
      "properties.prop_truck_gearbox_controller.isLowGearAvailable",
      "properties.prop_truck_view_winch_controller.winch.maxLength",
      "properties.prop_truck_rb.gearbox.params.reverseGear",
  };
  EXPECT_EQ(compact(_scan_extract_props(doc, paths)),
            R"({"properties.prop_truck_rb.maxSteerSpeed":2.5,)"
            R"("properties.prop_truck_rb.engine.params.torque":100,)"
            R"("properties.prop_truck_rb.diffLockType":"DLT_ALWAYS",)"
            R"("properties.prop_truck_gearbox_controller.isLowGearAvailable":true,)"
            R"("properties.prop_truck_view_winch_controller.winch.maxLength":null,)"
            R"("properties.prop_truck_rb.gearbox.params.reverseGear":)"
            R"({"angularVelocity":-3,"gearRatio":4}})");
}

// Each gear block is flattened: its range block becomes dotted keys such as
// "targetSpeedRangeKmh.x". In kOddGears the bare 7 is dropped, the third gear keeps only y, and
// the fourth gear, whose range is the number 4, leaves an empty object.
TEST(ScanExtract, GearsKeepTheFieldsEachGearHas) {
  EXPECT_EQ(
      compact(_scan_extract_gears(cls::cls_parse(testing::cls_vehicle_text()))),
      R"([{"angularVelocity":4,"gearRatio":5.5,"targetSpeedRangeKmh.x":0,"targetSpeedRangeKmh.y":10},)"
      R"({"angularVelocity":8,"gearRatio":3,"targetSpeedRangeKmh.x":5,"targetSpeedRangeKmh.y":20},)"
      R"({"angularVelocity":14,"gearRatio":1.5,"targetSpeedRangeKmh.x":15,"targetSpeedRangeKmh.y":40}])");
  // Elements that are not blocks are left out; a range that is no block gives nothing.
  EXPECT_EQ(compact(_scan_extract_gears(cls::cls_parse(kOddGears))),
            R"([{"gearRatio":2},{"angularVelocity":3,"targetSpeedRangeKmh.y":9},{}])");
  // With the fixture's gear list cleared, the extract gives an empty array rather than no value.
  testing::ClsVehicleOptions none;
  none.gears.clear();
  EXPECT_TRUE(_scan_extract_gears(cls::cls_parse(testing::cls_vehicle_text(none))).empty());
}

// One table row for the suspension extract; the expected string is compared with the result
// rendered by compact, or with "" when the extract returns no value.
struct SuspensionCase {
  std::string name;
  std::string text;
  std::string expected;  // compact JSON, or "" for no result
};

// Wraps a body in the prop_truck_rb block so each case writes only its suspension text.
std::string rb_text(const std::string& body) {
  return "properties = {\n   prop_truck_rb = {\n" + body + "   }\n}\n";
}

// The side block carries __type, which the expected `picked` lacks, so the extract must drop it;
// "False" and "True" in the text must come out as JSON booleans.
std::vector<SuspensionCase> suspension_cases() {
  const std::string side = "{\n min = -0.1\n max = 0.2\n strength = 150\n __type = \"S\"\n }\n";
  const std::string set =
      "suspensionSet = {\n front = " + side + " rear = " + side + " rearDiffers = False\n }\n";
  const std::string picked = R"({"min":-0.1,"max":0.2,"strength":150})";
  // Both the suspension set and the axle list are turned off, so the vehicle has no suspension
  // source at all.
  testing::ClsVehicleOptions no_suspension;
  no_suspension.suspension_set = false;
  no_suspension.axles.clear();
  return {
      {"axle collection first", testing::cls_vehicle_text(),
       R"({"type":"axleCollection","axles":[)"
       R"({"min":-0.1,"max":0.2,"height":0,"strength":150,"damping":0.8},)"
       R"({"min":-0.1,"max":0.2,"height":0,"strength":150,"damping":0.8}]})"},
      {"empty axle collection falls back to the set",
       rb_text("suspensionAxleCollection = [\n]\n" + set),
       R"({"type":"set","front":)" + picked + R"(,"rear":)" + picked + R"(,"rearDiffers":false})"},
      {"axles that are not blocks are left out",
       rb_text("suspensionAxleCollection = [\n 1,\n " + side + "]\n"),
       R"({"type":"axleCollection","axles":[)" + picked + "]}"},
      {"rear alone", rb_text("suspensionSet = {\n rear = " + side + " rearDiffers = True\n }\n"),
       R"({"type":"set","rear":)" + picked + R"(,"rearDiffers":true})"},
      {"empty sides give nothing",
       rb_text("suspensionSet = {\n front = {\n }\n rear = {\n }\n rearDiffers = True\n }\n"), ""},
      {"no suspension", testing::cls_vehicle_text(no_suspension), ""},
  };
}

// Every case runs even after a failure; SCOPED_TRACE names the failing one.
TEST(ScanExtract, SuspensionTakesTheAxlesElseTheSet) {
  for (const SuspensionCase& c : suspension_cases()) {
    SCOPED_TRACE(c.name);
    const auto result = _scan_extract_suspension(cls::cls_parse(c.text));
    EXPECT_EQ(result ? compact(*result) : "", c.expected);
  }
}

// From the expectation: default comes before mud_sand though the text lists mud_sand first, lava
// (unknown) is dropped, asphalt (only __type) is dropped, and sand = 5 (no block) is dropped.
TEST(ScanExtract, FrictionInTheFixedSurfaceOrder) {
  // Out of order, with an unknown surface, one without fields and one that is no block.
  constexpr std::string_view text =
      "properties = {\n prop_truck_friction_updater = {\n frictionMaterialsList = {\n"
      " mud_sand = {\n terrainDeformationFactor = 0.3\n __type = \"FrictionMaterial\"\n }\n"
      " lava = {\n frictionValue = 9\n }\n asphalt = {\n __type = \"FrictionMaterial\"\n }\n"
      " sand = 5\n default = {\n frictionValue = 1\n substanceFriction = 0.9\n }\n }\n }\n}\n";
  const auto friction = _scan_extract_wheel_friction(cls::cls_parse(text));
  ASSERT_TRUE(friction);
  EXPECT_EQ(compact(*friction), R"({"default":{"frictionValue":1,"substanceFriction":0.9},)"
                                R"("mud_sand":{"terrainDeformationFactor":0.3}})");

  // A wheel without friction materials gives no result at all.
  testing::ClsWheelOptions bare;
  bare.friction = {};
  EXPECT_FALSE(_scan_extract_wheel_friction(cls::cls_parse(testing::cls_wheel_text(bare))));
  // Surfaces that hold only __type count as nothing, so the result is absent rather than an empty
  // object.
  EXPECT_FALSE(_scan_extract_wheel_friction(cls::cls_parse(
      "properties = {\n prop_truck_friction_updater = {\n frictionMaterialsList = {\n"
      " asphalt = {\n __type = \"F\"\n }\n }\n }\n}\n")));
}

// Each slot keeps steeringAngle, torqueType and isRear in that order; a document with no slots
// gives an empty array.
TEST(ScanExtract, WheelSlotsKeepTheSlotFieldsInTheirOrder) {
  EXPECT_EQ(compact(_scan_extract_wheel_slots(cls::cls_parse(testing::cls_vehicle_text()))),
            R"([{"steeringAngle":30,"torqueType":"TT_Full","isRear":false},)"
            R"({"steeringAngle":0,"torqueType":"TT_Full","isRear":true}])");
  EXPECT_TRUE(_scan_extract_wheel_slots(cls::cls_parse("properties = {\n}\n")).empty());
}

// ------------------------------------------------------------ one vehicle

std::vector<std::string> names_under(const ArchiveFiles& files, const std::string& folder) {
  // Matches on the truck path of the folder with a trailing slash, so files in deeper subfolders
  // and the folder entry itself are included, while a folder that only shares a prefix is not.
  std::vector<std::string> names;
  for (const auto& [name, content] : files) {
    if (name.starts_with(truck(folder + "/"))) names.push_back(name);
  }
  return names;
}

// Keys in stored order, so tests can check the order an entry is built in, not just its contents.
std::vector<std::string> keys_of(const JsonObject& o) {
  std::vector<std::string> keys;
  for (const auto& kv : o) keys.emplace_back(kv.key());
  return keys;
}

// The fixture mixes kinds of file: a folder entry, the main file, wheel files in a subfolder and
// with mixed case, a .txt file, one unparsable wheel, one with nothing after the prefix, a later
// duplicate of the front wheel and a .cls file without the wheel prefix.
TEST(ScanVehicle, RecordsEveryPartOfAVehicle) {
  testing::ClsWheelOptions front, later_front, rear;
  later_front.width = "0.9";
  rear.friction = {};
  testing::ClsVehicleOptions vehicle;
  vehicle.sound_prefix = "mule";
  const ArchiveFiles files = {
      {truck("auto_mule/"), ""},
      {vehicle_main_entry("mule"), testing::cls_vehicle_text(vehicle)},
      {truck("auto_mule/auto_wheel_mule_front.cls"), testing::cls_wheel_text(front)},
      {truck("auto_mule/sub/Auto_WHEEL_mule_rear.cls"), testing::cls_wheel_text(rear)},
      {truck("auto_mule/auto_wheel_mule_front.txt"), "not a cls file"},
      {truck("auto_mule/auto_wheel_mule_broken.cls"), "width = \xff\xff"},
      {truck("auto_mule/auto_wheel_mule_.cls"), testing::cls_wheel_text(rear)},
      {truck("auto_mule/other/auto_wheel_mule_front.cls"), testing::cls_wheel_text(later_front)},
      {truck("auto_mule/notes.cls"), testing::cls_wheel_text(front)},
  };
  const std::string bytes = testing::game_archive_bytes(files);
  const pak::ZipReader zip = pak::ZipReader::from_memory(bytes);

  // The expected key order: propBlocks, then one key per group in SCAN_MAIN_PROPS order, then the
  // parts gears, suspension, engineSoundPrefix, wheelSlots and wheels.
  const auto entry = _scan_extract_vehicle(zip, "mule", names_under(files, "auto_mule"));
  ASSERT_TRUE(entry);
  std::vector<std::string> expected_keys = {"propBlocks"};
  for (const ScanGroup& g : SCAN_MAIN_PROPS) expected_keys.emplace_back(g.name);
  for (const char* k : {"gears", "suspension", "engineSoundPrefix", "wheelSlots", "wheels"}) {
    expected_keys.emplace_back(k);
  }
  EXPECT_EQ(keys_of(*entry), expected_keys);

  // The property block names in the order the main file holds them.
  EXPECT_EQ(
      compact(entry->at("propBlocks")),
      R"(["prop_truck_rb","prop_truck_gearbox_controller","prop_fuel_tank","prop_truck_sound"])");
  // Every group has one key per path, found or null, so its size always equals its path count.
  for (const ScanGroup& g : SCAN_MAIN_PROPS) {
    EXPECT_EQ(entry->at(g.name).as_object().size(), g.paths.size()) << g.name;
  }
  // The vehicle fixture has no winch controller, so all four winch paths are null.
  EXPECT_EQ(compact(entry->at("winch")),
            R"({"properties.prop_truck_view_winch_controller.winch.maxLength":null,)"
            R"("properties.prop_truck_view_winch_controller.winch.minLength":null,)"
            R"("properties.prop_truck_view_winch_controller.winch.pullStrength":null,)"
            R"("properties.prop_truck_view_winch_controller.winchPullSpeed":null})");
  EXPECT_EQ(entry->at("engine").at("properties.prop_truck_rb.engine.params.torque"), 100);
  EXPECT_EQ(entry->at("engineSoundPrefix"), "mule");
  EXPECT_EQ(entry->at("gears").as_array().size(), 3u);

  const JsonObject& wheels = entry->at("wheels").as_object();
  // The lowercase front file is keyed by what follows the prefix, "front"; the mixed-case file and
  // the one with nothing after the prefix keep their whole stem; the .txt file, the broken file
  // and notes.cls are absent.
  EXPECT_EQ(keys_of(wheels),
            (std::vector<std::string>{"front", "Auto_WHEEL_mule_rear", "auto_wheel_mule_"}));
  const JsonObject& wheel = wheels.at("front").as_object();
  EXPECT_EQ(wheel.size(), SCAN_WHEEL_PROPS.size() + 1);           // every path, and the friction
  EXPECT_EQ(wheel.at("properties.prop_truck_wheel.width"), 0.9);  // the later file won
  EXPECT_EQ(wheel.at("properties.prop_truck_wheel.rimRadius"), nullptr);
  EXPECT_EQ(compact(wheel.at("friction")),
            R"({"default":{"frictionValue":1,"substanceFriction":0.9},)"
            R"("mud_sand":{"frictionValue":0.6,"substanceFriction":0.4}})");
  // The rear wheel's friction was cleared, so the key is missing, not null.
  EXPECT_FALSE(wheels.at("Auto_WHEEL_mule_rear").as_object().contains("friction"));
}

// Without a readable main file there is no entry, even when wheel files exist.
TEST(ScanVehicle, NothingWithoutAReadableMainFile) {
  const ArchiveFiles files = {
      {truck("auto_wheels_only/auto_wheel_wheels_only_a.cls"), testing::cls_wheel_text()},
      {vehicle_main_entry("bad"), "properties = {\n name = \"\xc3\x28\"\n}\n"},
      {vehicle_main_entry("bare"), "properties = {\n}\n"},
  };
  const std::string bytes = testing::game_archive_bytes(files);
  const pak::ZipReader zip = pak::ZipReader::from_memory(bytes);
  EXPECT_FALSE(_scan_extract_vehicle(zip, "wheels_only", names_under(files, "auto_wheels_only")));
  EXPECT_FALSE(_scan_extract_vehicle(zip, "bad", names_under(files, "auto_bad")));

  // A bare main file still gets the property blocks and all 20 groups, nothing else.
  const auto bare = _scan_extract_vehicle(zip, "bare", names_under(files, "auto_bare"));
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->size(), 1 + SCAN_MAIN_PROPS.size());
}

// ------------------------------------------------------------ the scan stream

class Scan : public testing::ResourcesServerTest {
 protected:
  // Gives "<no answer>" when the request fails, so an assertion shows readable text instead of
  // dereferencing an empty result.
  std::string body(const std::string& path) {
    auto r = server_.client().Get(path);
    return r ? r->body : "<no answer>";
  }
  // The scan route answers as a stream of events; parse_events splits it into one Json per event.
  std::vector<Json> scan() { return parse_events(body("/api/vehicle/scan_pak_defaults")); }
  // "<missing>" stands in for an absent file, so comparing against earlier contents fails visibly.
  std::string file(const fs::path& p) { return read_file_bytes(p).value_or("<missing>"); }
  // The ids the list route reports, in the order it sends them.
  std::vector<std::string> listed_ids() {
    std::vector<std::string> ids;
    const Json list = json_text::parse(body("/api/vehicle/list"));
    for (const Json& r : list.at("vehicles").as_array()) {
      ids.emplace_back(r.at("id").as_string());
    }
    return ids;
  }
};

// Runs the scan in-process; see run_stream.
std::vector<Json> run_scan(VehicleEditor& vehicles,
                           const std::function<bool(const Json&)>& on_event = {}) {
  // Calls scan_pak_defaults directly with a sink; tests use the callback's boolean as whether the
  // client still listens (ClientThatHasGoneCountsAsACancel returns false to stop).
  return run_stream([&](app::EventSink& out) { scan_pak_defaults(vehicles, out); }, on_event);
}

// No game path is set, so the whole answer is exactly one error frame.
TEST_F(Scan, WithoutPakSendsOneErrorEvent) {
  EXPECT_EQ(
      body("/api/vehicle/scan_pak_defaults"),
      "data: {\"type\": \"error\", \"msg\": \"No PAK file found. Set your game path first.\"}\n\n");
}

// The file exists but is not a valid archive; the error comes before any defaults file is written.
TEST_F(Scan, UnreadablePakSendsOneErrorEventAndWritesNothing) {
  fs::create_directories(pak_path().parent_path());
  atomic_write(pak_path(), "PK\x05\x06 not really");
  editor().locator().set_game_pak_path(pak_path().string());
  const std::vector<Json> events = scan();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(std::string(events[0].at("msg").as_string()).starts_with("Cannot open PAK: "));
  EXPECT_FALSE(fs::exists(writable("vehicle_defaults.json")));
}

// Setup: shipped defaults know known_truck, the shipped manifest names shipped_named, the overlay
// names in_overlay, and the writable defaults hold gone_vehicle and nomain; nomain has only a
// wheel file and no main file.
TEST_F(Scan, WritesTheDefaultsAndOverlayEntriesForNewVehicles) {
  atomic_write(assets("vehicle_defaults.json"), R"({"known_truck": {}})");
  atomic_write(assets("manifest.json"),
               R"({"shipped_named": {"display_name": "Shipped Name", "category": "Cargo"}})");
  const std::string overlay_before = R"({"in_overlay": {"display_name": "Mine", "icon": "x"}})";
  atomic_write(writable("manifest.json"), overlay_before);
  atomic_write(writable("vehicle_defaults.json"), R"({"gone_vehicle": {}, "nomain": {}})");
  install(
      {{vehicle_main_entry("shipped_named"), testing::cls_vehicle_text()},
       {vehicle_main_entry("known_truck"), testing::cls_vehicle_text()},
       {truck("auto_nomain/auto_wheel_nomain_a.cls"), testing::cls_wheel_text()},
       {vehicle_main_entry("in_overlay"), testing::cls_vehicle_text()},
       {vehicle_main_entry("fresh_one"),
        "properties = {\n   prop_truck_view = {\n      truckType = \"\u0433\u0440\u0443\u0437\"\n"
        "   }\n}\n"}});
  // Before the scan the list reads the writable defaults, which hold only the two old ids.
  ASSERT_EQ(listed_ids(), (std::vector<std::string>{"gone_vehicle", "nomain"}));

  const std::vector<Json> events = scan();
  // Start, one progress per vehicle folder (five, nomain included) and done: seven events.
  ASSERT_EQ(events.size(), 7u);
  // Vehicles go in ascending order (fresh_one, in_overlay, known_truck, nomain, shipped_named), so
  // the fourth progress event, events[4], is nomain.
  EXPECT_EQ(json_text::event(events[0]), R"({"type": "start", "total": 5})");
  EXPECT_EQ(json_text::event(events[4]),
            R"({"type": "progress", "current": 4, "total": 5, "vid": "nomain"})");
  // total counts the four written entries; new ids are those missing from the shipped defaults, so
  // known_truck is not new while in_overlay is; nomain fails for lack of a main file.
  EXPECT_EQ(json_text::event(events[6]),
            R"({"type": "done", "total": 4, "new_count": 3, "new_ids": ["fresh_one", )"
            R"("in_overlay", "shipped_named"], "failed": 1, "failures": ["nomain"]})");

  // Ids ascending, failed and vanished vehicles gone, one-blank indent, UTF-8 as is.
  const std::string written = file(writable("vehicle_defaults.json"));
  const Json defaults = json_text::parse(written);
  EXPECT_EQ(keys_of(defaults.as_object()),
            (std::vector<std::string>{"fresh_one", "in_overlay", "known_truck", "shipped_named"}));
  // Writing is checked against json_text::file with indent 1 and the false flag, byte for byte.
  EXPECT_EQ(written, json_text::file(defaults, 1, false));
  EXPECT_TRUE(written.starts_with("{\n \"fresh_one\": {\n  \"propBlocks\": ["));
  EXPECT_NE(written.find("\"properties.prop_truck_view.truckType\": \"\u0433\u0440\u0443\u0437\""),
            std::string::npos);

  // The overlay keeps its entry; a shipped manifest entry is not hidden by a made-up one.
  EXPECT_EQ(
      file(writable("manifest.json")),
      json_text::file(json_text::parse(R"({"in_overlay": {"display_name": "Mine", "icon": "x"},
              "fresh_one": {"display_name": "Fresh One", "icon": "", "icon_path": ""}})"),
                      1, false));

  // The list reads the new copy at once, though it had cached the old one.
  EXPECT_EQ(listed_ids(),
            (std::vector<std::string>{"fresh_one", "in_overlay", "known_truck", "shipped_named"}));
}

// A bare main file (b) still counts as scanned, not failed; with no new vehicles the overlay
// manifest is not created, while the defaults file is.
TEST_F(Scan, KnownVehiclesOnlyWriteNoOverlay) {
  atomic_write(assets("vehicle_defaults.json"), R"({"a": {}, "b": {}, "c": {}})");
  install({{vehicle_main_entry("a"), testing::cls_vehicle_text()},
           {vehicle_main_entry("b"), "properties = {\n}\n"}});
  const std::vector<Json> events = scan();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(
      json_text::event(events.back()),
      R"({"type": "done", "total": 2, "new_count": 0, "new_ids": [], "failed": 0, "failures": []})");
  EXPECT_FALSE(fs::exists(writable("manifest.json")));
  EXPECT_TRUE(fs::exists(writable("vehicle_defaults.json")));
}

// Thirty vehicles, truck_100 to truck_129, with earlier defaults, overlay and one pak cache entry,
// so a stopped scan can be shown to leave all three as they were.
class ScanStops : public Scan {
 protected:
  void SetUp() override {
    ArchiveFiles files;
    for (int i = 0; i < 30; ++i) {
      files.emplace_back(vehicle_main_entry("truck_" + std::to_string(100 + i)),
                         testing::cls_vehicle_text());
    }
    install(files);
    atomic_write(writable("vehicle_defaults.json"), defaults_before_);
    atomic_write(writable("manifest.json"), overlay_before_);
    editor().pak()._pak_cache_store("truck_100", "auto_truck_100.cls", "cached");
  }
  // Checks the cache too: a stopped scan must not clear the cached entry.
  void expect_nothing_written() {
    EXPECT_EQ(file(writable("vehicle_defaults.json")), defaults_before_);
    EXPECT_EQ(file(writable("manifest.json")), overlay_before_);
    EXPECT_EQ(editor().pak()._pak_cache_lookup("truck_100", "auto_truck_100.cls"), "cached");
  }

  const std::string defaults_before_ = R"({"old": {}})";
  const std::string overlay_before_ = R"({"old": {"display_name": "Old"}})";
};

// The flag is set while the tenth progress event is handled, so the scan stops after ten: start,
// ten progress and cancelled make twelve events.
TEST_F(ScanStops, CancelAfterTheTenthVehicleWritesNothing) {
  int progress = 0;
  const std::vector<Json> events = run_scan(vehicles(), [&](const Json& e) {
    if (type_of(e) == "progress" && ++progress == 10) vehicles()._scan_cancel.set();
    return true;
  });
  ASSERT_EQ(events.size(), 12u);
  EXPECT_EQ(json_text::event(events.back()), R"({"type": "cancelled", "done": 10, "total": 30})");
  expect_nothing_written();

  // The next scan clears the flag when it starts.
  ASSERT_EQ(type_of(scan().back()), "done");
  // The full scan writes thirty entries; the earlier "old" entry is gone because no such vehicle
  // is in the archive.
  EXPECT_EQ(json_text::parse(file(writable("vehicle_defaults.json"))).as_object().size(), 30u);
}

// Returning false on the third progress event ends the stream at once, with no cancelled or done
// event.
TEST_F(ScanStops, ClientThatHasGoneCountsAsACancel) {
  int progress = 0;
  const std::vector<Json> events = run_scan(
      vehicles(), [&](const Json& e) { return !(type_of(e) == "progress" && ++progress == 3); });
  EXPECT_EQ(events.size(), 4u);  // start and three progress events, then nothing
  expect_nothing_written();
}

// The route only sets the flag; it stays set until the next scan starts.
TEST_F(ScanStops, CancelRouteSetsTheFlag) {
  auto r = server_.client().Post("/api/vehicle/scan_pak_cancel", "", "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(json_text::parse(r->body), json_text::parse(R"({"ok": true})"));
  EXPECT_TRUE(vehicles()._scan_cancel.is_set());
}

// A directory at the defaults path makes the write fail, so the stream is start, one progress and
// an error instead of done.
TEST_F(Scan, FailedWriteEndsInAnErrorEventNotDone) {
  install({{vehicle_main_entry("a"), testing::cls_vehicle_text()}});
  fs::create_directories(writable("vehicle_defaults.json") / "in_the_way");
  const std::vector<Json> events = scan();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(type_of(events[2]), "error");
}

// ------------------------------------------------------------ the demo pak

// Checks a recorded value against the token the file holds at `path`, found by
// the editor's forward scan rather than the parser that produced the value.
void expect_file_holds(std::string_view text, const std::string& path, const Json& v) {
  // Blocks are compared through their members; null means the file lacks it.
  if (v.is_null() || v.is_object() || v.is_array()) return;
  // The span comes from the editor's own locator, a separate reader from the parser, so both must
  // agree on every value.
  const auto span = cls::_cls_locate_value(text, path);
  ASSERT_TRUE(span) << path;
  const std::string token(text.substr(span->begin, span->end - span->begin));
  switch (v.kind()) {
    case boost::json::kind::bool_:
      // The file writes booleans capitalised.
      EXPECT_EQ(token, v.get_bool() ? "True" : "False") << path;
      break;
    case boost::json::kind::int64:
      EXPECT_EQ(token, std::to_string(v.get_int64())) << path;
      break;
    case boost::json::kind::double_:
      // Doubles are compared by value because the text may be written differently, such as "2.50"
      // for 2.5.
      EXPECT_EQ(std::stod(token), v.get_double()) << path << " " << token;
      break;
    case boost::json::kind::string: {
      const std::string s(v.get_string());
      // A string may be written bare, like an enum value, or quoted.
      EXPECT_TRUE(token == s || token == "\"" + s + "\"") << path << " " << token;
      break;
    }
    default:
      // Only null, blocks and the four scalar kinds are expected; any other kind is a failure.
      ADD_FAILURE() << path << " holds " << compact(v);
  }
}

// Every member of a recorded object against the file, under `base` + ".".
void expect_members(std::string_view text, const std::string& base, const JsonObject& recorded) {
  for (const auto& kv : recorded) {
    std::string key(kv.key());
    if (key.starts_with("targetSpeedRangeKmh.")) key = "targetSpeedRangeKmh." + key.substr(20);
    // For a gear, base is like "properties.prop_truck_rb.gearbox.params.gears.[1]", so a flattened
    // key such as "targetSpeedRangeKmh.x" becomes a dotted path inside the element.
    expect_file_holds(text, base + "." + key, kv.value());
  }
}

// Every recorded block against the element of the same index of the file's array.
void expect_elements(std::string_view text, const std::string& array, const Json& recorded) {
  // The ".[i]" step addresses the i-th element of the array for the locator.
  for (std::size_t i = 0; i < recorded.as_array().size(); ++i) {
    expect_members(text, array + ".[" + std::to_string(i) + "]", recorded.at(i).as_object());
  }
}

// Each path's recorded value against the parsed file and against its text.
void expect_paths(std::string_view text, const Json& doc, std::span<const std::string_view> paths,
                  const JsonObject& recorded) {
  // Each path is checked twice: it must equal cls_get on the parsed file (null when absent), and
  // it must match the raw token in the text.
  for (std::string_view path : paths) {
    const Json& v = recorded.at(path);
    const Json* in_file = cls::cls_get(doc, path);
    EXPECT_EQ(v, in_file != nullptr ? *in_file : Json(nullptr)) << path;
    expect_file_holds(text, std::string(path), v);
  }
}

// Installs the demo with its shipped manifest, runs the scan through the server route and checks
// every recorded value against the archive's own text.
TEST(ScanAcceptance, DemoPakDefaultsEqualTheFilesValues) {
  TempDir tmp;
  demo::DemoOptions options;
  options.shipped_manifest = demo::default_shipped_manifest();
  const demo::DemoInstallation inst = demo::install_demo(tmp.path(), options);
  TestServer server(testing::make_test_environment(tmp.path()));
  server.editor().locator().set_game_pak_path(inst.pak.string());

  auto answer = server.client().Get("/api/vehicle/scan_pak_defaults");
  ASSERT_TRUE(answer);
  const std::vector<Json> events = parse_events(answer->body);
  ASSERT_FALSE(events.empty());
  const Json& done = events.back();
  ASSERT_EQ(type_of(done), "done") << compact(done);
  // Every demo vehicle is scanned and none fails.
  EXPECT_EQ(done.at("total"), inst.vehicle_ids.size());
  EXPECT_EQ(done.at("failed"), 0);

  const Json written = json_text::parse(
      read_file_bytes(server.editor().paths().get_writable_assets_dir() / "vehicle_defaults.json")
          .value());
  const pak::ZipReader zip = pak::ZipReader::open(inst.pak);
  const std::string rb = "properties.prop_truck_rb";
  // Counts, per group or part name, how many vehicles gave it a value, so the end of the test can
  // show no check ran only on empty data.
  std::map<std::string, int> seen;  // groups with values and parts, by vehicles
  for (const std::string& id : inst.vehicle_ids) {
    SCOPED_TRACE(id);
    const JsonObject& entry = written.at(id).as_object();
    const std::string text = zip.read(vehicle_main_entry(id)).value();
    const Json doc = cls::cls_parse(text);
    for (const ScanGroup& g : SCAN_MAIN_PROPS) {
      const JsonObject& group = entry.at(g.name).as_object();
      expect_paths(text, doc, g.paths, group);
      // A group whose paths are all null is not counted, because null is compared only against
      // absence.
      if (std::any_of(group.begin(), group.end(), [](auto& kv) { return !kv.value().is_null(); })) {
        ++seen[std::string(g.name)];
      }
    }
    // Gears and wheel slots are arrays in the file; each recorded element is checked against the
    // element of the same index.
    for (const auto& [part, array] : {std::pair{"gears", rb + ".gearbox.params.gears"},
                                      std::pair{"wheelSlots", rb + ".wheelSlotWithDescs"}}) {
      if (const Json* recorded = entry.if_contains(part)) {
        ++seen[part];
        expect_elements(text, array, *recorded);
      }
    }
    if (const Json* s = entry.if_contains("suspension")) {
      const JsonObject& susp = s->as_object();
      // Counted under the type name, "axleCollection" or "set", which the final loop checks for.
      ++seen[std::string(susp.at("type").as_string())];
      if (const Json* axles = susp.if_contains("axles")) {
        expect_elements(text, rb + ".suspensionAxleCollection", *axles);
      }
      for (const char* side : {"front", "rear"}) {
        if (susp.contains(side)) {
          expect_members(text, rb + ".suspensionSet." + side, susp.at(side).as_object());
        }
      }
    }
    if (entry.contains("engineSoundPrefix")) ++seen["engineSoundPrefix"];

    // Every wheel file of the folder, by its short name.
    const std::string folder = truck("auto_" + id + "/");
    // A wheel file is a .cls file in the vehicle's folder whose name starts with this lead.
    const std::string lead = "auto_wheel_" + id + "_";
    std::size_t wheel_files = 0;
    for (const pak::CentralEntry& e : zip.entries()) {
      const std::string file = e.name.substr(e.name.rfind('/') + 1);
      if (!e.name.starts_with(folder) || !file.starts_with(lead) || !file.ends_with(".cls")) {
        continue;
      }
      ++wheel_files;
      // Strips the lead and the four characters of ".cls": with id "x", "auto_wheel_x_front.cls"
      // gives "front".
      const std::string name = file.substr(lead.size(), file.size() - lead.size() - 4);
      const JsonObject& wheel = entry.at("wheels").at(name).as_object();
      const std::string wheel_text = zip.read(e);
      expect_paths(wheel_text, cls::cls_parse(wheel_text), SCAN_WHEEL_PROPS, wheel);
      if (const Json* friction = wheel.if_contains("friction")) {
        ++seen["friction"];
        for (const auto& surface : friction->as_object()) {
          expect_members(wheel_text,
                         "properties.prop_truck_friction_updater.frictionMaterialsList." +
                             std::string(surface.key()),
                         surface.value().as_object());
        }
      }
    }
    // The entry has no wheels key when the folder has no wheel files, so both counts are zero
    // then.
    EXPECT_EQ(entry.contains("wheels") ? entry.at("wheels").as_object().size() : 0u, wheel_files);
  }
  // The demo covers every group and every part, so none of the checks above ran empty.
  for (const ScanGroup& g : SCAN_MAIN_PROPS) EXPECT_GT(seen[std::string(g.name)], 0) << g.name;
  for (const char* part :
       {"gears", "wheelSlots", "axleCollection", "set", "engineSoundPrefix", "friction"}) {
    EXPECT_GT(seen[part], 0) << part;
  }

  // The list shows the scanned vehicles with the shipped manifest's names and categories.
  auto list = server.client().Get("/api/vehicle/list");
  ASSERT_TRUE(list);
  const Json listed = json_text::parse(list->body);
  const JsonArray& records = listed.at("vehicles").as_array();
  // The list is expected in ascending id order, one record per demo vehicle.
  std::vector<std::string> ids = inst.vehicle_ids;
  std::sort(ids.begin(), ids.end());
  ASSERT_EQ(records.size(), ids.size());
  const Json manifest = json_text::parse(read_file_bytes(demo::default_shipped_manifest()).value());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const Json& r = records[i];
    EXPECT_EQ(r.at("id"), Json(ids[i]));
    EXPECT_EQ(r.at("category"), manifest.at(ids[i]).at("category")) << ids[i];
    // The listed name starts with the manifest's display name but may carry more after it.
    EXPECT_TRUE(std::string(r.at("name").as_string())
                    .starts_with(std::string(manifest.at(ids[i]).at("display_name").as_string())));
    // Every demo vehicle was scanned fresh, so each is both new and known.
    EXPECT_EQ(r.at("isNew"), true);
    EXPECT_EQ(r.at("known"), true);
  }
}

}  // namespace
}  // namespace haulvane::vehicle
