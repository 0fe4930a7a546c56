// The vehicles of the demo game pak: ids, entry names and folders, that every
// .cls text reads whole and in the game's layout, that the default installation
// holds every value the editor reads from a vehicle, that in-place edits land
// on the value they address, and that the output is deterministic.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cls/cls_edit.h"
#include "cls/cls_parser.h"
#include "demo/demo_vehicle_shape.h"
#include "demo/demo_vehicles.h"
#include "game/game_data.h"
#include "pak/vehicle_layout.h"
#include "vehicle/scan_paths.h"

namespace haulvane::demo {
namespace {

// Held as a std::string so names can be built with +; every entry checked below starts with it,
// except those under ssl/autogen_designer_wizard/trailers/.
const std::string kTrucks(pak::TRUCKS_ZIP_PREFIX);
// Dot path of a wheel's friction list; the tests append a surface and a field from the scan lists,
// each after a dot, to reach one friction value.
constexpr std::string_view kFriction =
    "properties.prop_truck_friction_updater.frictionMaterialsList";

// One generated installation: the ids in generation order, the entries as produced, and a
// name-to-content map for lookup. The map is filled with emplace, which keeps the first of two
// equal names, so files.size() below entries.size() means a name was repeated.
struct Installation {
  std::vector<std::string> ids;
  DemoEntries entries;
  std::map<std::string, std::string> files;  // name -> content

  // map::at throws std::out_of_range for an unknown name, so a test that asks for a file the
  // generator did not make stops with an exception instead of reading an empty text.
  const std::string& at(const std::string& name) const { return files.at(name); }
  // Path of a vehicle's main file inside its own folder; for id "abc" it is kTrucks +
  // "auto_abc/auto_abc.cls".
  std::string main_name(const std::string& id) const {
    return kTrucks + "auto_" + id + "/auto_" + id + ".cls";
  }
  // Views into the entries' own strings: they stay valid only while this Installation lives and
  // entries is not changed; pak::vehicles_of reads them as the list of archive names.
  std::vector<std::string_view> names() const {
    std::vector<std::string_view> out;
    for (const DemoEntry& e : entries) out.push_back(e.name);
    return out;
  }
};

// The ids come from demo_vehicle_ids(count), so a smaller installation holds the first vehicles of
// a larger one; the same count and seed give the same entries, which the determinism tests rely
// on.
Installation make(int count, std::uint64_t seed = 1) {
  Installation inst;
  inst.ids = demo_vehicle_ids(count);
  inst.entries = demo_vehicle_entries(inst.ids, DemoRandom(seed));
  for (const DemoEntry& e : inst.entries) inst.files.emplace(e.name, e.content);
  return inst;
}

const Installation& default_installation() {
  // Built once on the first call and shared by every test that asks for it; it is const, so no
  // test can change what the next one sees.
  static const Installation inst = make(24);
  return inst;
}

// Returns the text after the last '/', or the whole name when there is none: "a/b/auto_x.cls"
// gives "auto_x.cls".
std::string_view last_component(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char keeps bytes above 127 out of the negative range, for which
  // std::tolower is undefined.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A vehicle's wheel files as the defaults scan picks them from its folder.
std::vector<std::string> wheel_files(const Installation& inst, const std::string& id) {
  std::vector<std::string> out;
  // The list is built from every entry name, so the same folder grouping the editor uses decides
  // which files belong to the vehicle; an id it does not list gives an empty result.
  const pak::VehicleList list = pak::vehicles_of(inst.names());
  const pak::VehicleRecord* record = list.find(id);
  if (record == nullptr) return out;
  for (const std::string& name : record->files) {
    const std::string_view file = last_component(name);
    // Only the file name is searched for "wheel", ignoring case, while the .cls suffix must match
    // in lower case: "auto_wheel_abc_front.cls" qualifies, but a folder named wheel does not.
    if (lower(file).find("wheel") != std::string::npos && file.ends_with(".cls")) {
      out.push_back(name);
    }
  }
  return out;
}

bool is_value(const Json& root, std::string_view path) {
  // True for any value at the path, object or scalar alike; false when some step of the path is
  // missing.
  return cls::cls_get(root, path) != nullptr;
}

// ---------------------------------------------------------------- ids

TEST(DemoVehicleIds, CatalogueFirstThenUniquePlainNames) {
  // 150 is more than the 67 catalogue names, so the ids past them are generated ones; all must be
  // distinct and match [a-z0-9_]+.
  const std::vector<std::string> ids = demo_vehicle_ids(150);
  ASSERT_EQ(ids.size(), 150u);
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
  const std::regex plain("[a-z0-9_]+");
  for (const std::string& id : ids) EXPECT_TRUE(std::regex_match(id, plain)) << id;

  const std::set<std::string> catalogue(game::ALL_TRUCKS.begin(), game::ALL_TRUCKS.end());
  // Compared as sets: only which names fill the first 67 places is checked, not their order.
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.begin() + 67), catalogue);

  // A smaller installation is the start of a larger one.
  const std::vector<std::string> small = demo_vehicle_ids(24);
  // The three-iterator std::equal reads small.size() elements of ids; 24 is within 150.
  EXPECT_TRUE(std::equal(small.begin(), small.end(), ids.begin()));
  EXPECT_TRUE(demo_vehicle_ids(0).empty());
}

TEST(DemoVehicleIds, DefaultCountHoldsEveryKindOfMachine) {
  std::set<VehicleKind> kinds;
  // vehicle_kind is derived from the id alone, so the default 24 ids must already cover every kind
  // that vehicle_kind_order lists.
  for (const std::string& id : demo_vehicle_ids(24)) kinds.insert(vehicle_kind(id));
  for (VehicleKind k : vehicle_kind_order()) EXPECT_TRUE(kinds.count(k)) << static_cast<int>(k);
}

// ---------------------------------------------------------------- entries and texts

class DemoVehicleEntriesBySize : public ::testing::TestWithParam<int> {};

TEST_P(DemoVehicleEntriesBySize, NamesAreUniqueAndInTheirFolders) {
  // Runs with 24 and with 150 vehicles, the counts instantiated below.
  const Installation inst = make(GetParam());
  EXPECT_EQ(inst.files.size(), inst.entries.size()) << "duplicate entry names";

  const std::set<std::string> ids(inst.ids.begin(), inst.ids.end());
  // The vehicle list finds exactly the generated vehicles, none from the
  // preview or base folders or the files directly in the trucks folder.
  std::set<std::string> listed;
  // The listed ids must equal the generated ones exactly: a missing vehicle, or an extra id taken
  // from preview, base or loose files, fails here.
  for (const pak::VehicleRecord& r : pak::vehicles_of(inst.names())) listed.insert(r.id);
  EXPECT_EQ(listed, ids);

  // Wheels in the preview and base folders are copies of a wheel of a listed vehicle.
  const std::regex preview("preview/auto_wheel_preview_(.+)_([a-z]+)\\.cls");
  const std::regex base("base/auto_base_(.+)/auto_wheel_base_\\1_([a-z]+)\\.cls");
  for (const DemoEntry& e : inst.entries) {
    // Trailer entries live outside the trucks prefix and follow none of the rules below.
    if (e.name.starts_with("ssl/autogen_designer_wizard/trailers/")) continue;
    ASSERT_TRUE(e.name.starts_with(kTrucks)) << e.name;
    const std::string rest = e.name.substr(kTrucks.size());
    std::smatch m;
    if (std::regex_match(rest, m, preview) || std::regex_match(rest, m, base)) {
      const std::string id = m[1].str();
      EXPECT_TRUE(ids.count(id)) << e.name;
      // The vehicle's own wheel with the same suffix; the copy needs it to exist and to be
      // byte-identical to it.
      const std::string own =
          kTrucks + "auto_" + id + "/auto_wheel_" + id + "_" + m[2].str() + ".cls";
      ASSERT_TRUE(inst.files.count(own)) << e.name;
      EXPECT_EQ(inst.at(own), e.content) << e.name;
    } else if (rest.find('/') != std::string::npos) {
      EXPECT_TRUE(rest.starts_with("auto_")) << e.name;
    } else {
      EXPECT_TRUE(rest.ends_with(".cls")) << e.name;
    }
  }
}

// Every .cls text reads whole: one top-level "properties" block, brackets that
// balance outside strings, and (for main files) the property blocks the text
// scan finds are exactly the parsed ones.
TEST_P(DemoVehicleEntriesBySize, EveryClsTextReadsWhole) {
  const Installation inst = make(GetParam());
  int main_files = 0;
  for (const DemoEntry& e : inst.entries) {
    if (!e.name.ends_with(".cls")) continue;
    const Json doc = cls::cls_parse(e.content);
    ASSERT_TRUE(doc.is_object()) << e.name;
    // Exactly one top-level member, which must be the properties object.
    ASSERT_EQ(doc.as_object().size(), 1u) << e.name;
    const Json* props = cls::cls_get(doc, "properties");
    ASSERT_TRUE(props != nullptr && props->is_object()) << e.name;

    // Counts braces and brackets outside double-quoted runs. Braces may never drop below zero
    // along the way, which catches a '}' before its '{', and both counts must end at zero.
    int braces = 0, brackets = 0;
    bool quoted = false;
    for (char c : e.content) {
      if (c == '"') quoted = !quoted;
      if (quoted) continue;
      braces += c == '{' ? 1 : (c == '}' ? -1 : 0);
      brackets += c == '[' ? 1 : (c == ']' ? -1 : 0);
      ASSERT_GE(braces, 0) << e.name;
    }
    EXPECT_EQ(braces, 0) << e.name;
    EXPECT_EQ(brackets, 0) << e.name;
    EXPECT_FALSE(quoted) << e.name;

    const std::string_view file = last_component(e.name);
    if (file.starts_with("auto_wheel_")) {
      EXPECT_TRUE(is_value(doc, "properties.prop_truck_wheel")) << e.name;
    } else if (e.name == inst.main_name(std::string(file.substr(5, file.size() - 9)))) {
      ++main_files;
      std::set<std::string> parsed;
      // Only prop_ members are compared with the text scan's result.
      for (const auto& kv : props->as_object()) {
        if (kv.key().starts_with("prop_")) parsed.emplace(kv.key());
      }
      const std::vector<std::string> found = cls::cls_detect_prop_blocks(e.content);
      EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), parsed) << e.name;
    }
  }
  // Exactly one main file per generated vehicle.
  EXPECT_EQ(main_files, GetParam());
}

// 24 is the default installation's size; 150 is the larger run.
INSTANTIATE_TEST_SUITE_P(DefaultAndBenchmark, DemoVehicleEntriesBySize, ::testing::Values(24, 150));

// ---------------------------------------------------------------- coverage

// The groups that only some vehicles have (every vehicle has a reverse gear).
bool optional_group(std::string_view group) {
  // Groups every vehicle carries; each path of any other group must be missing from at least one
  // vehicle, so the editor meets both cases.
  static const std::set<std::string_view> always = {
      "engine", "drivetrain", "steering", "gearbox_params", "gearbox_special", "fuel", "water"};
  return !always.count(group);
}

TEST(DemoVehicleCoverage, EveryScanPathIsPresentSomewhereAndOptionalOnesAbsentSomewhere) {
  const Installation& inst = default_installation();
  std::vector<Json> docs;
  for (const std::string& id : inst.ids)
    docs.push_back(cls::cls_parse(inst.at(inst.main_name(id))));
  for (const vehicle::ScanGroup& group : vehicle::SCAN_MAIN_PROPS) {
    for (std::string_view path : group.paths) {
      // Captures path by reference and is rebuilt for each path, so it never outlives it.
      const auto has = [&](const Json& d) { return is_value(d, path); };
      EXPECT_TRUE(std::any_of(docs.begin(), docs.end(), has)) << "nowhere: " << path;
      if (optional_group(group.name)) {
        EXPECT_FALSE(std::all_of(docs.begin(), docs.end(), has)) << "everywhere: " << path;
      }
    }
  }
}

TEST(DemoVehicleCoverage, StructuresTheEditorTellsApart) {
  const Installation& inst = default_installation();
  int axle_collections = 0, suspension_sets = 0, ranged_gears = 0, plain_gears = 0;
  std::set<std::string> slot_fields;
  for (const std::string& id : inst.ids) {
    const std::string& text = inst.at(inst.main_name(id));
    const Json doc = cls::cls_parse(text);
    const Json* axles = cls::cls_get(doc, "properties.prop_truck_rb.suspensionAxleCollection");
    const Json* set = cls::cls_get(doc, "properties.prop_truck_rb.suspensionSet.front");
    // Comparing the two bools with NE demands exactly one of them: an axle-collection array or a
    // suspensionSet.front object, never both and never neither.
    EXPECT_NE(axles != nullptr && axles->is_array(), set != nullptr && set->is_object()) << id;
    // Counted by presence, not by type; the type is enforced by the line above.
    axle_collections += axles != nullptr;
    suspension_sets += set != nullptr;

    const Json* gears = cls::cls_get(doc, "properties.prop_truck_rb.gearbox.params.gears");
    ASSERT_TRUE(gears != nullptr && gears->is_array() && !gears->as_array().empty()) << id;
    // A gear counts as ranged when it has targetSpeedRangeKmh.y and as plain otherwise; both kinds
    // must occur in the installation.
    for (const Json& g : gears->as_array()) {
      (cls::cls_get(g, "targetSpeedRangeKmh.y") ? ranged_gears : plain_gears) += 1;
    }

    const Json* slots = cls::cls_get(doc, "properties.prop_truck_rb.wheelSlotWithDescs");
    ASSERT_TRUE(slots != nullptr && slots->is_array() && !slots->as_array().empty()) << id;
    for (const Json& s : slots->as_array()) {
      // Collects field names across all slots of all vehicles, so each field listed below must
      // appear in at least one slot, not in every one.
      for (const auto& kv : s.as_object()) slot_fields.emplace(kv.key());
    }

    // Every vehicle has an engine sound set, and renaming it leaves no engine
    // name of the old set behind.
    const std::optional<std::string> prefix = cls::cls_detect_sound_prefix(text);
    ASSERT_TRUE(prefix.has_value()) << id;
    // After renaming, the detected prefix must be the new one, and no quoted vhc_<old
    // prefix>_<role> name may remain for any role in kSoundRoles.
    const std::string renamed = cls::cls_replace_sound(text, *prefix, "demo_renamed");
    EXPECT_EQ(cls::cls_detect_sound_prefix(renamed), "demo_renamed") << id;
    for (std::string_view role : cls::kSoundRoles) {
      const std::string old = "\"vhc_" + *prefix + "_" + std::string(role) + "\"";
      EXPECT_EQ(renamed.find(old), std::string::npos) << id << " " << old;
    }
  }
  EXPECT_GT(axle_collections, 0);
  EXPECT_GT(suspension_sets, 0);
  EXPECT_GT(ranged_gears, 0);
  EXPECT_GT(plain_gears, 0);
  for (std::string_view field :
       {"steeringAngle", "handbrakeStrength", "torqueType", "isConnectedToHandbrake", "isRear",
        "isRightSided", "enableLateralForce", "editableWheel", "geomName",
        "suspensionCollectionAxleIndex"}) {
    EXPECT_TRUE(slot_fields.count(std::string(field))) << field;
  }
}

TEST(DemoVehicleCoverage, WheelsPathsSurfacesPlacesAndModels) {
  const Installation& inst = default_installation();
  std::map<std::string, int> wheel_paths_present, wheel_paths_absent;
  std::set<std::string> surfaces;
  int wheel_count = 0, three_places = 0, one_place = 0, several_types = 0, track_like = 0;
  for (const std::string& id : inst.ids) {
    const std::vector<std::string> wheels = wheel_files(inst, id);
    ASSERT_FALSE(wheels.empty()) << id;
    // Counts the vehicles with more than one wheel file.
    several_types += wheels.size() > 1;
    int places_of_vehicle = 0;
    for (const std::string& name : wheels) {
      ++wheel_count;
      const std::string prefix = kTrucks + "auto_" + id + "/auto_wheel_" + id + "_";
      ASSERT_TRUE(name.starts_with(prefix)) << name;
      // For auto_wheel_<id>_front.cls the tail is <id>_front.cls, the part shared by the names of
      // the preview and base copies.
      const std::string tail = id + "_" + name.substr(prefix.size());
      // 1 for the vehicle's own file plus one for each copy found, so 1 to 3. A vehicle's value is
      // the largest over its wheels, and both 3 and 1 must occur.
      const int places =
          1 + inst.files.count(kTrucks + "preview/auto_wheel_preview_" + tail) +
          inst.files.count(kTrucks + "base/auto_base_" + id + "/auto_wheel_base_" + tail);
      places_of_vehicle = std::max(places_of_vehicle, places);

      const Json doc = cls::cls_parse(inst.at(name));
      // A path missing from any wheel gets an entry in wheel_paths_absent; present paths count
      // their hits.
      for (std::string_view path : vehicle::SCAN_WHEEL_PROPS) {
        (is_value(doc, path) ? wheel_paths_present : wheel_paths_absent)[std::string(path)] += 1;
      }
      for (std::string_view surface : vehicle::SCAN_FRICTION_SURFACES) {
        for (std::string_view field : vehicle::SCAN_FRICTION_FIELDS) {
          const std::string path =
              std::string(kFriction) + "." + std::string(surface) + "." + std::string(field);
          // A surface counts once any one of its fields is present.
          if (is_value(doc, path)) surfaces.emplace(surface);
        }
      }
      const Json* model = cls::cls_get(doc, "properties.geom.nameTpl");
      ASSERT_TRUE(model != nullptr && model->is_string()) << name;
      const std::string m(model->as_string());
      // Substring match on the geometry name; at least one wheel must look like a track, roller or
      // asphalt tool.
      track_like += m.find("track") != std::string::npos || m.find("roller") != std::string::npos ||
                    m.find("katok") != std::string::npos || m.find("asphalt") != std::string::npos;
    }
    three_places += places_of_vehicle == 3;
    one_place += places_of_vehicle == 1;
  }
  for (std::string_view path : vehicle::SCAN_WHEEL_PROPS) {
    EXPECT_GT(wheel_paths_present[std::string(path)], 0) << "nowhere: " << path;
  }
  // At least one scan path must be missing from some wheel.
  EXPECT_FALSE(wheel_paths_absent.empty()) << "every wheel has every path";
  // The wheel model list needs these three on every wheel.
  for (std::string_view always : {"width", "radius", "mass"}) {
    EXPECT_EQ(wheel_paths_absent.count("properties.prop_truck_wheel." + std::string(always)), 0u);
  }
  EXPECT_EQ(surfaces.size(), vehicle::SCAN_FRICTION_SURFACES.size());
  EXPECT_GT(three_places, 0);
  EXPECT_GT(one_place, 0);
  EXPECT_GT(several_types, 0);
  EXPECT_GT(track_like, 0);
  // More wheel files than vehicles means some vehicle has several.
  EXPECT_GT(wheel_count, static_cast<int>(inst.ids.size()));
}

// ---------------------------------------------------------------- equipment and values

TEST(DemoVehicleEntries, EquipmentFollowsTheId) {
  struct Case {
    const char* keyword;
    const char* block;
  };
  // Each block must be present exactly when its keyword is in the id: both a missing block and an
  // unexpected one fail.
  const Case cases[] = {
      {"crane", "prop_truck_crane_rb"},    {"dozer", "prop_terraforming_bucket"},
      {"paver", "prop_truck_asphalter"},   {"roller", "prop_truck_asphalt_roller"},
      {"bridgelayer", "prop_bridgelayer"}, {"scalper", "prop_truck_mobile_sand_screen"},
      {"dumptruck", "prop_load_volume"},
  };
  // The first 67 ids, which are the catalogue names.
  const Installation inst = make(67);
  for (const std::string& id : inst.ids) {
    const std::vector<std::string> blocks =
        cls::cls_detect_prop_blocks(inst.at(inst.main_name(id)));
    for (const Case& c : cases) {
      const bool has = std::find(blocks.begin(), blocks.end(), c.block) != blocks.end();
      EXPECT_EQ(has, id.find(c.keyword) != std::string::npos) << id << " " << c.block;
    }
  }
}

double number(const Json& doc, std::string_view path) {
  const Json* v = cls::cls_get(doc, path);
  // A missing path gives -1e300 instead of failing; integers are widened to double so mixed values
  // compare.
  if (v == nullptr) return -1e300;
  return v->is_double() ? v->as_double() : static_cast<double>(v->as_int64());
}

TEST(DemoVehicleEntries, ValuesArePlausible) {
  const Installation& inst = default_installation();
  for (const std::string& id : inst.ids) {
    const Json doc = cls::cls_parse(inst.at(inst.main_name(id)));
    const Json* torque = cls::cls_get(doc, "properties.prop_truck_rb.engine.params.torque");
    ASSERT_TRUE(torque != nullptr && torque->is_int64()) << id;
    // Torque is stored as an integer and must reach 10000.
    EXPECT_GE(torque->as_int64(), 10000) << id;

    const JsonArray& gears =
        cls::cls_get(doc, "properties.prop_truck_rb.gearbox.params.gears")->as_array();
    for (std::size_t i = 0; i < gears.size(); ++i) {
      if (const Json* x = cls::cls_get(gears[i], "targetSpeedRangeKmh.x")) {
        EXPECT_LT(number(*x, ""), number(gears[i], "targetSpeedRangeKmh.y")) << id << " " << i;
      }
      // From the second gear on, the ratio must fall and the angular velocity must rise, both
      // strictly, compared with the gear before.
      if (i == 0) continue;
      EXPECT_LT(number(gears[i], "gearRatio"), number(gears[i - 1], "gearRatio")) << id << " " << i;
      EXPECT_GT(number(gears[i], "angularVelocity"), number(gears[i - 1], "angularVelocity"))
          << id << " " << i;
    }
    // The starting fuel must not exceed the tank's maximum.
    EXPECT_LE(number(doc, "properties.prop_fuel_tank.startFuelTankVolume"),
              number(doc, "properties.prop_fuel_tank.maxFuelTankVolume"))
        << id;
    // The winch check runs only for vehicles that have the winch block.
    if (is_value(doc, "properties.prop_truck_view_winch_controller")) {
      EXPECT_LT(number(doc, "properties.prop_truck_view_winch_controller.winch.minLength"),
                number(doc, "properties.prop_truck_view_winch_controller.winch.maxLength"))
          << id;
    }
  }
}

// The wheel model list reads width, radius and mass from the text, inside
// prop_truck_wheel before its first closing brace; they must read the same
// there as through the parser.
TEST(DemoVehicleEntries, WheelModelValuesReadFromTheText) {
  const Installation& inst = default_installation();
  int checked = 0;
  for (const std::string& id : inst.ids) {
    for (const std::string& name : wheel_files(inst, id)) {
      const std::string& text = inst.at(name);
      const Json doc = cls::cls_parse(text);
      for (std::string_view field : {"width", "radius", "mass"}) {
        // [^}]*? keeps the match before the block's first '}', and [0-9.]+ takes only digits and
        // dots; EXPECT_DOUBLE_EQ then compares the result with the parsed value to within four
        // ULPs.
        const std::regex re("prop_truck_wheel\\s*=\\s*\\{[^}]*?" + std::string(field) +
                            "\\s*=\\s*([0-9.]+)");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(text, m, re)) << name << " " << field;
        EXPECT_DOUBLE_EQ(std::stod(m[1].str()),
                         number(doc, "properties.prop_truck_wheel." + std::string(field)))
            << name << " " << field;
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 0);
}

// The editor resolves a dot path by scanning the text forward. In these files
// every value it reads, and every gear, axle, slot and wheel member, is reached
// that way, not a like-named member of another block; and a path the file lacks
// leaves the text as it is instead of running on into a later block.
TEST(DemoVehicleEntries, InPlaceEditsLandOnTheAddressedValue) {
  const Installation& inst = default_installation();
  // A value that no generated file holds, so finding it after the edit shows the edit landed.
  const Json marker = 424242;
  const auto check = [&](const std::string& name, const std::string& text, const Json& doc,
                         const std::string& path) {
    const Json* old = cls::cls_get(doc, path);
    const std::string edited = cls::cls_set_value(text, path, marker);
    // A path the file lacks must leave the text unchanged, byte for byte.
    if (old == nullptr) {
      EXPECT_EQ(edited, text) << name << " lacks " << path;
      return;
    }
    // Objects and arrays are not edited here; only scalars are checked by rereading.
    if (old->is_object() || old->is_array()) return;
    const Json reread = cls::cls_parse(edited);
    const Json* now = cls::cls_get(reread, path);
    EXPECT_TRUE(now != nullptr && *now == marker) << name << " " << path;
  };
  // Dot paths of every scalar under `prefix` in `v`.
  std::vector<std::string> paths;
  // A generic recursive lambda that is passed itself as self, because a lambda cannot name itself.
  // Keys named __type are skipped, and array items become .[i]: the first gear's ratio is
  // "properties.prop_truck_rb.gearbox.params.gears.[0].gearRatio".
  const auto collect = [&paths](const auto& self, const Json& v,
                                const std::string& prefix) -> void {
    if (const JsonObject* o = v.if_object()) {
      for (const auto& kv : *o) {
        if (kv.key() != "__type") self(self, kv.value(), prefix + "." + std::string(kv.key()));
      }
    } else if (const JsonArray* a = v.if_array()) {
      for (std::size_t i = 0; i < a->size(); ++i) {
        self(self, (*a)[i], prefix + ".[" + std::to_string(i) + "]");
      }
    } else {
      paths.push_back(prefix);
    }
  };
  for (const std::string& id : inst.ids) {
    const std::string& text = inst.at(inst.main_name(id));
    const Json doc = cls::cls_parse(text);
    for (const vehicle::ScanGroup& group : vehicle::SCAN_MAIN_PROPS) {
      for (std::string_view path : group.paths) check(id, text, doc, std::string(path));
    }
    // collect appends, so paths is emptied before each vehicle and each wheel.
    paths.clear();
    for (std::string_view array : {"gearbox.params.gears", "wheelSlotWithDescs",
                                   "suspensionAxleCollection", "suspensionSet"}) {
      const std::string base = "properties.prop_truck_rb." + std::string(array);
      // Structures the vehicle lacks are skipped; each vehicle has only one of the two suspension
      // forms.
      if (const Json* v = cls::cls_get(doc, base)) collect(collect, *v, base);
    }
    for (const std::string& path : paths) check(id, text, doc, path);

    for (const std::string& name : wheel_files(inst, id)) {
      const std::string& wheel = inst.at(name);
      const Json wdoc = cls::cls_parse(wheel);
      paths.clear();
      // Starting from an empty prefix makes every path begin with '.', which substr(1) removes.
      collect(collect, wdoc, "");
      for (std::string& path : paths) check(name, wheel, wdoc, path.substr(1));
      for (std::string_view path : vehicle::SCAN_WHEEL_PROPS) {
        check(name, wheel, wdoc, std::string(path));
      }
      for (std::string_view surface : vehicle::SCAN_FRICTION_SURFACES) {
        for (std::string_view field : vehicle::SCAN_FRICTION_FIELDS) {
          check(name, wheel, wdoc,
                std::string(kFriction) + "." + std::string(surface) + "." + std::string(field));
        }
      }
    }
  }
}

// A vehicle without a centre-of-mass block takes the editor's block above its
// suspension, and removing it again gives back the file byte for byte.
TEST(DemoVehicleEntries, CenterOfMassBlockGoesInAndOutCleanly) {
  const Installation& inst = default_installation();
  int without = 0;
  for (const std::string& id : inst.ids) {
    const std::string& text = inst.at(inst.main_name(id));
    // Only vehicles without the block are tried.
    if (is_value(cls::cls_parse(text), "properties.prop_truck_rb.centerOfMassOffset")) continue;
    ++without;
    const std::string added = cls::cls_ensure_center_of_mass_block(text);
    ASSERT_NE(added, text) << id;
    const std::string set =
        cls::cls_set_value(added, "properties.prop_truck_rb.centerOfMassOffset.y", Json(0.25));
    // 0.25 is exact in binary, so plain equality on the reread double holds.
    EXPECT_EQ(number(cls::cls_parse(set), "properties.prop_truck_rb.centerOfMassOffset.y"), 0.25)
        << id;
    // Removal is applied to the text with the inserted block, not to the edited one, and must give
    // back the original bytes.
    EXPECT_EQ(cls::cls_remove_center_of_mass_block(added), text) << id;
  }
  // At least one default vehicle lacks the block, so the loop above is never empty.
  EXPECT_GT(without, 0);
}

// ---------------------------------------------------------------- determinism

TEST(DemoVehicleEntries, AnIdNamedTwiceGetsOneFolder) {
  // With the same seed, naming an id a second time must add no entry and shift no random draw:
  // names and contents match the list without the repeat.
  const std::vector<std::string> once = {"tuz_119lynx_scout_res", "mule_t1_cargo_res"};
  const std::vector<std::string> twice = {"tuz_119lynx_scout_res", "mule_t1_cargo_res",
                                          "tuz_119lynx_scout_res"};
  const DemoEntries a = demo_vehicle_entries(once, DemoRandom(3));
  const DemoEntries b = demo_vehicle_entries(twice, DemoRandom(3));
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].name, b[i].name);
    EXPECT_EQ(a[i].content, b[i].content) << a[i].name;
  }
}

// Seed 7 used twice gives identical bytes; seed 8 keeps every name but must change more than half
// of the contents.
TEST(DemoVehicleEntries, SameSeedSameBytesOtherSeedOtherValuesSameNames) {
  const std::vector<std::string> ids = demo_vehicle_ids(24);
  const DemoEntries a = demo_vehicle_entries(ids, DemoRandom(7));
  const DemoEntries b = demo_vehicle_entries(ids, DemoRandom(7));
  const DemoEntries c = demo_vehicle_entries(ids, DemoRandom(8));
  ASSERT_EQ(a.size(), b.size());
  ASSERT_EQ(a.size(), c.size());
  int differing = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].name, b[i].name);
    EXPECT_EQ(a[i].content, b[i].content) << a[i].name;
    EXPECT_EQ(a[i].name, c[i].name);
    differing += a[i].content != c[i].content;
  }
  // Main and wheel files all draw values; only empty folder entries stay equal.
  EXPECT_GT(differing, static_cast<int>(a.size()) / 2);
}

}  // namespace
}  // namespace haulvane::demo
