// The catalogue as the mod list shows it, against a transcription of the
// game-facing tables: every mod's texts, category, icon and conflicts, every
// property's members with numbers of their own kind (25 is an integer, 25.0
// a real), the five camera presets; and the property values an enable takes
// from a request, converted to the kind of each default.

#include "mods/mod_catalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/json_text.h"
#include "mods/mod_properties.h"

namespace haulvane::mods {
namespace {

// id|name|category|icon|conflicts|description
constexpr std::string_view kModTable = R"(
sell_rusty|Sell Rusty Trucks|Economy|money|unlock_trucks|Sell rusty vehicle variants for a configurable % of the buy price. Clears garage clutter.
unlock_trucks|Unlock All Trucks|Economy|truck|sell_rusty|Makes all hidden/AI/mission trucks purchasable in the store at a configurable price.
longer_winch|Longer Winch|Gameplay|winch_alt||Increase global winch reach and pull speed. Default game values: 30m length, 3 speed.
bridge_builder|Bridge Builder|Gameplay|building||Adjust bridge construction material costs and maximum bridge length for all bridge types.
depot_prices|Depot Prices|Economy|resources||Multiply all construction depot buy/sell prices across all maps. 100% = vanilla, 50% = half price.
interactive_trees|Interactive Big Trees|Environment|add||Replaces static big trees with choppable/winchable versions. May cause visual glitches.
resource_prices|Resource Shop Prices|Economy|stats||Multiply all cargo shop buy/sell prices (bricks, cement, steel, glass, etc.). 100% = vanilla.
intermap_costs|Intermap Transfer Costs|Economy|map||Set the transfer cost per resource for each transport type. Original: Railway 720, Air 360, Water 480.
recycling_values|Recycling Values|Economy|archive||Multiply the scrap value of all recyclable objects (concrete, metal, vehicles, etc.). 100% = vanilla.
difficulty_tweaker|Difficulty Tweaker|Gameplay|difficulty||Adjust difficulty parameters: fuel consumption, convoy rewards, and recovery costs.
xp_ranks|XP / Rank Requirements|Gameplay|star||Multiply the XP required for each player rank. Lower = faster progression. 100% = vanilla.
terraforming|Terraforming Settings|Gameplay|terraforming||Adjust terrain digging depth and deformation speed. Original: 1.5m depth, 100% speed.
eagle_camera|Eagle Camera Zoom|Gameplay|eagle||Adjust the eagle-mode camera min/max zoom distance and pan speed. Vanilla: min 60m, max 2500m, speed 200.
tps_camera|Third-Person Camera Zoom|Gameplay|eagle||Zoom-out range and behaviour for the follow (third-person) camera. Use the preset buttons for one-click profiles, or dial everything in manually.
factory_recipes|Factory Recipe Tweaker|Economy|settings||Multiply input amounts for factory conversion recipes. Lower = cheaper crafting. 100% = vanilla.
road_planning|Road Planning|Gameplay|road_planning||Adjust road width, lane offset, max plan segments, and plan/zone draw distances. Vanilla: width 3.2m, offset 2.3m, 5 segments, 80m/43m draw.
weather_effects|Weather Effects|Gameplay|weather||Disable rain, sandstorms, and wind storms. Changes take effect on next map load.
tire_tracks|Tire Tracks|Particles|settings||Control how long tire tracks stay on the ground, trail length, segment size, and projection visuals.
debris_lifetime|Mud & Debris Lifetime|Particles|settings||Adjust how long mud chunks, plant debris, asphalt pieces, and other terraforming particles persist.
particle_limits|Particle Limits|Particles|settings||Set maximum simultaneous particle counts per type. Higher = more visual detail, lower = better performance.
spawn_rates|Spawn Rates|Particles|settings||Control the probability of mud, wheel mud, asphalt, and sand particles spawning during terraforming.
fallen_trees|Fallen Trees & Plants|Particles|settings||Adjust fallen tree despawn time, bush break sensitivity, bush dissolve speed, and harvester cut zone size.
wheel_mud_depth|Wheel Mud Depth|Particles|settings||Control how deep wheel-kicked mud penetrates the terrain surface.
)";

// mod|key|label|type|min|max|step|default|unit|zero_label ("-": no properties)
constexpr std::string_view kPropertyTable = R"(
sell_rusty|sell_percent|Sell Price % of Buy Price|slider|5|100|5|25|%|
unlock_trucks|buy_price|Buy Price|number|1|100000|500|1000|$|
longer_winch|max_length|Winch Length|slider|30|200|10|60|m|
longer_winch|pull_speed|Pull Speed|slider|1|10|1|3||
bridge_builder|cost_multiplier|Material Cost|slider|0|200|10|50|%|Free
bridge_builder|max_length|Max Bridge Length|slider|10|250|10|50|segments|
depot_prices|price_multiplier|Price Multiplier|slider|10|200|10|50|%|
interactive_trees|-
resource_prices|price_multiplier|Price Multiplier|slider|10|200|10|100|%|
intermap_costs|railway_cost|Railway Cost|number|0|5000|60|720|$|
intermap_costs|airway_cost|Airway Cost|number|0|5000|60|360|$|
intermap_costs|waterway_cost|Waterway Cost|number|0|5000|60|480|$|
recycling_values|value_multiplier|Value Multiplier|slider|50|500|25|100|%|
difficulty_tweaker|fuel_consumption|Base Fuel Consumption|slider|10|200|10|50|%|
difficulty_tweaker|convoy_reward|Convoy Reward|slider|50|500|25|200|%|
difficulty_tweaker|recovery_fob_cost|Recovery to FOB Cost|number|0|50000|500|1000|$|
xp_ranks|xp_multiplier|XP Requirement|slider|10|200|10|100|%|
terraforming|dig_depth|Dig Depth|slider|0.5|5.0|0.5|1.5|m|
terraforming|deform_speed_multiplier|Deform Speed|slider|50|500|25|100|%|
eagle_camera|min_zoom_distance|Min Zoom Distance (closer = smaller)|slider|5|60|5|60|m|
eagle_camera|max_zoom_distance|Max Zoom Distance|slider|1500|10000|500|2500|m|
eagle_camera|camera_speed|Pan Speed|slider|100|1000|50|200||
tps_camera||Presets|preset_buttons||||||
tps_camera|closest_zoom_m|Closest Zoom|slider|2|40|1|9|m|
tps_camera|farthest_zoom_m|Farthest Zoom|slider|10|400|5|19|m|
tps_camera|zoom_steps|Zoom Steps (scroll stops)|slider|3|12|1|6||
tps_camera|fov_closest|FOV at Closest Zoom|slider|40|120|1|67|deg|
tps_camera|fov_farthest|FOV at Farthest Zoom|slider|40|120|1|62|deg|
tps_camera|fov_slider_max|In-Game FOV Slider Max|slider|60|130|1|80|deg|
tps_camera|follow_timeout_s|Auto-Center Delay|slider|0.1|10|0.1|2.5|s|
tps_camera|min_speed_to_follow|Min Speed for Auto-Follow|slider|0|20|1|3||always
tps_camera|look_down_limit_deg|Look-Down Limit|slider|-80|0|5|-15|deg|
tps_camera|disable_afk_shake|Disable AFK Camera Shake|toggle||||false||
factory_recipes|input_multiplier|Input Cost|slider|10|200|10|100|%|
road_planning|road_width|Road Width|slider|1.0|8.0|0.1|3.2|m|
road_planning|lane_offset|Lane Offset|slider|0.5|6.0|0.1|2.3|m|
road_planning|max_segments|Max Plan Segments|slider|5|50|1|5||
road_planning|dist_plans|Plan Draw Distance|slider|50|500|10|80|m|
road_planning|dist_zones|Zone Draw Distance|slider|20|300|5|43|m|
weather_effects|disable_rain|Disable Rain (all maps)|toggle||||false||
weather_effects|disable_sandstorm|Disable Sandstorm (Map 09)|toggle||||false||
weather_effects|disable_wind_storms|Disable Wind Storms|toggle||||false||
tire_tracks|track_lifetime|Track Lifetime|slider|100|3000000|1000|100000||
tire_tracks|max_trail_length|Max Trail Length|slider|1000|1000000|5000|100000||
tire_tracks|segment_length|Segment Size|slider|0.1|2.0|0.1|0.4|m|
tire_tracks|projection_height|Projection Height|slider|0.1|2.0|0.1|0.6|m|
tire_tracks|parallax_scale|Parallax Scale|slider|0.5|5.0|0.1|2.4||
tire_tracks|fade_distance|Fade Distance|slider|0.0|50.0|1.0|0.0|m|
debris_lifetime|mud_lifetime|Mud Chunk Lifetime|slider|5|300|5|55|s|
debris_lifetime|wheel_mud_distance|Wheel Mud Max Distance|slider|0.05|5.0|0.05|0.15|m|
debris_lifetime|plant_debris_min|Plant Debris Min Life|slider|5|300|5|50|s|
debris_lifetime|plant_debris_max|Plant Debris Max Life|slider|5|300|5|55|s|
debris_lifetime|asphalt_lifetime|Asphalt Debris Lifetime|slider|5|300|5|55|s|
debris_lifetime|raw_asphalt_min|Raw Asphalt Min Life|slider|1|60|1|5|s|
debris_lifetime|raw_asphalt_max|Raw Asphalt Max Life|slider|1|60|1|8|s|
particle_limits|common_limit|Common Limit|slider|100|2000|50|600||
particle_limits|mud_limit|Mud Limit|slider|100|2000|50|600||
particle_limits|plant_mud_limit|Plant Mud Limit|slider|100|2000|50|500||
particle_limits|wheel_mud_limit|Wheel Mud Limit|slider|100|2000|50|500||
particle_limits|asphalt_limit|Asphalt Limit|slider|100|2000|50|650||
particle_limits|raw_asphalt_limit|Raw Asphalt Limit|slider|100|2000|50|600||
spawn_rates|mud_spawn|Mud Spawn Rate|slider|0.0|1.0|0.05|0.4||
spawn_rates|wheel_mud_spawn|Wheel Mud Spawn Rate|slider|0.0|1.0|0.05|0.4||
spawn_rates|asphalt_spawn|Asphalt Spawn Rate|slider|0.0|1.0|0.05|0.3||
spawn_rates|sand_spawn|Sand Flattening Rate|slider|0.0|1.0|0.05|0.3||
fallen_trees|despawn_timer|Fallen Tree Despawn Time|slider|6|600|5|6|s|
fallen_trees|bush_break_offset|Bush Break Offset|slider|0.05|2.0|0.05|0.25|m|
fallen_trees|bush_break_angle|Bush Break Angle|slider|5|90|5|42|deg|
fallen_trees|bush_broken_mass|Bush Broken Mass|slider|10|500|10|80|kg|
fallen_trees|bush_dissolve_delay|Bush Dissolve Delay|slider|0.5|30.0|0.5|1.0|s|
fallen_trees|cut_zone_scale|Cut Zone Size|slider|0.5|5.0|0.1|1.8||
wheel_mud_depth|substance_depth|Wheel Mud Depth|slider|0.01|0.5|0.01|0.05|m|
)";

// name|closest_zoom_m|farthest_zoom_m|zoom_steps|fov_closest|fov_farthest|
// fov_slider_max|follow_timeout_s|min_speed_to_follow|look_down_limit_deg
constexpr std::string_view kPresetTable = R"(
Vanilla|9|19|6|67|62|80|2.5|3|-15
Mild|8|30|7|68|58|90|2.0|3|-20
Medium|7|50|8|70|55|100|1.5|2|-30
Far|6|80|9|72|52|110|1.0|1|-40
Extreme|5|150|10|75|48|120|0.5|0|-60
)";

// Splits a pipe table into rows of cells: lines are cut at each newline and each line at every
// '|'. A trailing bar leaves an empty last cell, so a property row ending "%|" gives ten cells
// with an empty zero label, while "interactive_trees|-" gives just two.
std::vector<std::vector<std::string>> rows(std::string_view table) {
  std::vector<std::vector<std::string>> out;
  std::size_t start = 0;
  while (start < table.size()) {
    std::size_t end = table.find('\n', start);
    // The last line may lack a newline; start then moves past the table's end and the loop stops.
    if (end == std::string_view::npos) end = table.size();
    const std::string_view line = table.substr(start, end - start);
    start = end + 1;
    // Skipping empty lines drops the raw strings' opening and closing newlines without any
    // trimming.
    if (line.empty()) continue;
    std::vector<std::string> cells;
    std::size_t from = 0;
    while (true) {
      // With no further bar, bar is npos and substr takes the rest of the line; the cell is pushed
      // before the break, so the final field, even an empty one, is kept.
      const std::size_t bar = line.find('|', from);
      cells.emplace_back(line.substr(from, bar - from));
      if (bar == std::string_view::npos) break;
      from = bar + 1;
    }
    out.push_back(std::move(cells));
  }
  return out;
}

// A table cell as the value it writes: true/false, a real when it has a
// decimal point, else an integer.
Json cell_value(const std::string& cell) {
  // For example, "false" becomes a bool, "2.5" and "0.0" become reals, "-15" and "100000"
  // integers. An empty cell would make stoll throw, so callers pass only filled cells: for toggles
  // only the default is read.
  if (cell == "true" || cell == "false") return Json(cell == "true");
  if (cell.find('.') != std::string::npos) return Json(std::stod(cell));
  // Stored as std::int64_t so the expected value carries the signed integer kind; the text "25"
  // thus never stands for a real 25.0.
  return Json(std::int64_t{std::stoll(cell)});
}

// Equal in value and in kind.
void expect_same(const Json& got, const Json& want, const std::string& what) {
  // The kind is checked on its own so that an integer where a real is expected, or the reverse,
  // fails with the received value shown as compact text.
  EXPECT_EQ(got.kind(), want.kind()) << what << ": " << json_text::compact(got);
  EXPECT_EQ(got, want) << what;
}

// CODE_MODS must list the 23 mods in the table's order, since rows and mods are matched by
// position.
TEST(Catalogue, EveryModAsTheTablesGiveIt) {
  const auto mod_rows = rows(kModTable);
  ASSERT_EQ(CODE_MODS.size(), 23u);
  ASSERT_EQ(mod_rows.size(), CODE_MODS.size());
  for (std::size_t i = 0; i < mod_rows.size(); ++i) {
    const auto& r = mod_rows[i];
    const JsonObject m = mod_definition_json(CODE_MODS[i]);
    const std::string id = r[0];
    EXPECT_EQ(m.at("id"), Json(id));
    EXPECT_EQ(m.at("name"), Json(r[1])) << id;
    EXPECT_EQ(m.at("category"), Json(r[2])) << id;
    EXPECT_EQ(m.at("icon"), Json(r[3])) << id;
    // An empty conflicts cell expects an empty array, otherwise an array holding that one id;
    // sell_rusty and unlock_trucks each name the other.
    EXPECT_EQ(m.at("conflicts"), r[4].empty() ? Json(JsonArray()) : Json(JsonArray{Json(r[4])}))
        << id;
    EXPECT_EQ(m.at("description"), Json(r[5])) << id;
    std::vector<std::string> keys;
    // The definition's members are checked in object order, which differs from the table's
    // columns: description comes before category and icon.
    for (const auto& kv : m) keys.emplace_back(kv.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "description", "category", "icon",
                                              "conflicts", "properties"}))
        << id;
    // find_builtin_mod returns the address of the catalogue entry itself, and the map's size of 23
    // shows that no id repeats.
    EXPECT_EQ(find_builtin_mod(id), &CODE_MODS[i]);
  }
  // An unknown id gives a null pointer rather than an error.
  EXPECT_EQ(find_builtin_mod("nope"), nullptr);
  EXPECT_EQ(_builtin_mod_map().size(), 23u);
}

// Consecutive rows with the same mod id form one group, so each mod's rows must be adjacent and
// the groups in CODE_MODS order, which the asserts below check; a "-" row opens a group with no
// properties, as for interactive_trees.
TEST(Catalogue, EveryPropertyAsTheTablesGiveIt) {
  // The table's rows grouped by mod, in order.
  std::vector<std::pair<std::string, std::vector<std::vector<std::string>>>> by_mod;
  for (auto& r : rows(kPropertyTable)) {
    if (by_mod.empty() || by_mod.back().first != r[0]) by_mod.push_back({r[0], {}});
    // Moving out of r is fine because the row vector is a temporary used only by this loop.
    if (r[1] != "-") by_mod.back().second.push_back(std::move(r));
  }
  ASSERT_EQ(by_mod.size(), CODE_MODS.size());
  const auto preset_rows = rows(kPresetTable);
  // These keys follow the preset table's columns 1 to 9; column 0 holds the preset's name.
  const char* preset_keys[] = {"closest_zoom_m",   "farthest_zoom_m",     "zoom_steps",
                               "fov_closest",      "fov_farthest",        "fov_slider_max",
                               "follow_timeout_s", "min_speed_to_follow", "look_down_limit_deg"};
  // Properties are matched by position within each mod, so their order in the definition must
  // follow the table.
  for (std::size_t i = 0; i < CODE_MODS.size(); ++i) {
    ASSERT_EQ(by_mod[i].first, CODE_MODS[i].id);
    const JsonObject def = mod_definition_json(CODE_MODS[i]);
    const JsonArray& props = def.at("properties").as_array();
    ASSERT_EQ(props.size(), by_mod[i].second.size()) << by_mod[i].first;
    for (std::size_t k = 0; k < props.size(); ++k) {
      const auto& r = by_mod[i].second[k];
      const JsonObject& p = props[k].as_object();
      // The failure label uses the key, or the label when the key is empty as for the preset
      // buttons, giving "tps_camera.Presets".
      const std::string what = r[0] + "." + (r[1].empty() ? r[2] : r[1]);
      JsonObject want;
      // Preset buttons carry only type, label and presets; each preset's values take their kind
      // from the cell, so Vanilla's follow_timeout_s "2.5" and Mild's "2.0" are reals while
      // zoom_steps "6" is an integer.
      if (r[3] == "preset_buttons") {
        want = {{"type", r[3]}, {"label", r[2]}};
        JsonArray presets;
        for (const auto& pr : preset_rows) {
          JsonObject values;
          // v + 1 skips the name column; for example Extreme's look_down_limit_deg "-60" becomes
          // the integer -60 and its follow_timeout_s "0.5" a real.
          for (std::size_t v = 0; v < 9; ++v) values[preset_keys[v]] = cell_value(pr[v + 1]);
          presets.push_back(JsonObject{{"name", pr[0]}, {"values", values}});
        }
        want["presets"] = presets;
      } else if (r[3] == "toggle") {
        want = {{"key", r[1]}, {"label", r[2]}, {"type", r[3]}, {"default", cell_value(r[7])}};
      } else {
        // Sliders and number fields have eight members, unit included even when empty, as for
        // pull_speed.
        want = {{"key", r[1]},
                {"label", r[2]},
                {"type", r[3]},
                {"min", cell_value(r[4])},
                {"max", cell_value(r[5])},
                {"step", cell_value(r[6])},
                {"default", cell_value(r[7])},
                {"unit", r[8]}};
        // Every property row has a tenth cell because each ends with the zero-label column; it is
        // filled only for bridge_builder's "Free" and min_speed_to_follow's "always".
        if (!r[9].empty()) want["zero_label"] = r[9];
      }
      // Comparing sizes first catches members the definition has beyond the expected ones, which
      // the loop over want alone would not see.
      ASSERT_EQ(p.size(), want.size()) << what << ": " << json_text::compact(p);
      for (const auto& kv : want) {
        ASSERT_TRUE(p.contains(kv.key())) << what << " lacks " << std::string(kv.key());
        if (kv.key() == "presets") {
          // The preset list is compared as text rendered by json_text::file, so a failure prints
          // both lists whole.
          EXPECT_EQ(json_text::file(p.at("presets"), -1, true),
                    json_text::file(kv.value(), -1, true))
              << what;
        } else {
          // Each other member must match in value and in kind, so a default of 25 stored as 25.0
          // would fail.
          expect_same(p.at(kv.key()), kv.value(), what + "." + std::string(kv.key()));
        }
      }
    }
  }
}

// Each request value is converted to the kind of the property's default. For an integer default
// such as price_multiplier (50): 65.7 gives 65 and -3.9 gives -3, cut toward zero; " 12 " and
// "-1_000" parse as 12 and -1000; true gives 1; 5000 stays, as no range is applied; int64's
// maximum stays, while 1e30, 2^64-1 and a 20-digit string fall outside it and give the default, as
// do null, a missing key, "12.5", other text, arrays and objects. Keys the mod lacks are dropped.
TEST(PropertyMap, RequestValuesTakeTheKindOfTheDefault) {
  // For the real default of dig_depth (1.5): the integer 2 gives 2.0, text such as "2.5" or " 1e3
  // " is parsed, "1e-999" and false give 0.0, while "nan", "1e999", "1.2.3" and null give the
  // default. Bool defaults take truthiness: "", 0, 0.0, null, [] and {} are false; "no", [0] and 2
  // are true.
  struct Case {
    const char* mod;
    const char* request;
    const char* want;  // the map as compact text: reals keep their ".0"
  } cases[] = {
      {"depot_prices", R"({"price_multiplier": 65.7})", R"({"price_multiplier":65})"},
      {"depot_prices", R"({"price_multiplier": -3.9})", R"({"price_multiplier":-3})"},
      {"depot_prices", R"({})", R"({"price_multiplier":50})"},
      {"depot_prices", R"({"price_multiplier": null})", R"({"price_multiplier":50})"},
      {"depot_prices", R"({"price_multiplier": "abc"})", R"({"price_multiplier":50})"},
      {"depot_prices", R"({"price_multiplier": " 12 "})", R"({"price_multiplier":12})"},
      {"depot_prices", R"({"price_multiplier": "-1_000"})", R"({"price_multiplier":-1000})"},
      {"depot_prices", R"({"price_multiplier": "12.5"})", R"({"price_multiplier":50})"},
      {"depot_prices", R"({"price_multiplier": true})", R"({"price_multiplier":1})"},
      {"depot_prices", R"({"price_multiplier": [150]})", R"({"price_multiplier":50})"},
      {"depot_prices", R"({"price_multiplier": {"v": 1}})", R"({"price_multiplier":50})"},
      {"depot_prices", R"({"price_multiplier": 5000})", R"({"price_multiplier":5000})"},
      {"depot_prices", R"({"price_multiplier": 1e30})", R"({"price_multiplier":50})"},
      {"depot_prices", R"({"price_multiplier": 9223372036854775807})",
       R"({"price_multiplier":9223372036854775807})"},
      {"depot_prices", R"({"price_multiplier": 18446744073709551615})",
       R"({"price_multiplier":50})"},
      {"depot_prices", R"({"price_multiplier": "99999999999999999999"})",
       R"({"price_multiplier":50})"},
      {"depot_prices", R"({"other": 1, "price_multiplier": 70})", R"({"price_multiplier":70})"},
      {"terraforming", R"({"deform_speed_multiplier": 2.5, "dig_depth": 2})",
       R"({"dig_depth":2.0,"deform_speed_multiplier":2})"},
      {"terraforming", R"({"dig_depth": "2.5"})",
       R"({"dig_depth":2.5,"deform_speed_multiplier":100})"},
      {"terraforming", R"({"dig_depth": " 1e3 "})",
       R"({"dig_depth":1000.0,"deform_speed_multiplier":100})"},
      {"terraforming", R"({"dig_depth": "nan"})",
       R"({"dig_depth":1.5,"deform_speed_multiplier":100})"},
      {"terraforming", R"({"dig_depth": "1e999"})",
       R"({"dig_depth":1.5,"deform_speed_multiplier":100})"},
      {"terraforming", R"({"dig_depth": "1e-999"})",
       R"({"dig_depth":0.0,"deform_speed_multiplier":100})"},
      {"terraforming", R"({"dig_depth": false})",
       R"({"dig_depth":0.0,"deform_speed_multiplier":100})"},
      {"terraforming", R"({"dig_depth": null})",
       R"({"dig_depth":1.5,"deform_speed_multiplier":100})"},
      {"terraforming", R"({"dig_depth": "1.2.3"})",
       R"({"dig_depth":1.5,"deform_speed_multiplier":100})"},
      {"weather_effects",
       R"({"disable_rain": "", "disable_sandstorm": "no", "disable_wind_storms": 0})",
       R"({"disable_rain":false,"disable_sandstorm":true,"disable_wind_storms":false})"},
      {"weather_effects",
       R"({"disable_rain": [], "disable_sandstorm": [0], "disable_wind_storms": {}})",
       R"({"disable_rain":false,"disable_sandstorm":true,"disable_wind_storms":false})"},
      {"weather_effects",
       R"({"disable_rain": null, "disable_sandstorm": 0.0, "disable_wind_storms": 2})",
       R"({"disable_rain":false,"disable_sandstorm":false,"disable_wind_storms":true})"},
      {"interactive_trees", R"({"x": 1})", R"({})"},
      // The preset buttons carry no value; the nine sliders and the toggle do.
      {"tps_camera", R"({"follow_timeout_s": 3, "Presets": 1})",
       R"({"closest_zoom_m":9,"farthest_zoom_m":19,"zoom_steps":6,"fov_closest":67,"fov_farthest":62,)"
       R"("fov_slider_max":80,"follow_timeout_s":3.0,"min_speed_to_follow":3,"look_down_limit_deg":-15,)"
       R"("disable_afk_shake":false})"},
  };
  // Each mod must exist in the catalogue. The map is compared as compact text, so its member order
  // follows the mod's properties rather than the request, as in the first terraforming case; the
  // preset buttons add no member, and interactive_trees yields an empty map.
  for (const Case& c : cases) {
    const ModDef* mod = find_builtin_mod(c.mod);
    ASSERT_NE(mod, nullptr);
    const Properties got = build_property_map(*mod, json_text::parse(c.request).as_object());
    EXPECT_EQ(json_text::compact(got), c.want) << c.mod << " " << c.request;
  }
}

}  // namespace
}  // namespace haulvane::mods
