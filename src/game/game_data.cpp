/*
 * Holds the fixed game catalogue: map ids and labels, truck id lists and difficulty option
 * definitions, with lookups over them. catalogue_json packs them into one JSON object for the
 * page. ALL_LEVELS is computed from MAP_LABELS at compile time, so the two share one order. Each
 * DifficultyDef points at one of the shared option-name tables, and option_label turns a stored
 * setting value into one of those names.
 */
#include "game/game_data.h"

#include <algorithm>
#include <optional>
#include <string>

#include "core/helpers.h"

namespace haulvane::game {

namespace {

// Option-name tables shared by DIFFICULTY_DEFS. A value is treated as an index into its table, so
// reordering a table changes the label option_label gives and the default name catalogue_json
// implies.
constexpr std::string_view kOffOn[] = {"OFF", "ON"};
constexpr std::string_view kEasyToTough[] = {"Easy", "Normal", "Tough"};
constexpr std::string_view kQuarryOpts[] = {"Trivial", "Normal", "Tough", "Hard"};
constexpr std::string_view kRecoveryOpts[] = {"Normal", "Tough", "Hard", "Impossible"};
constexpr std::string_view kVehicleCostOpts[] = {"Trivial", "Easy", "Normal", "Tough", "Hard"};

// Exact, case-sensitive linear match of id against the table; a prefix or a differently cased id
// does not match.
template <std::size_t N>
bool holds(const std::array<std::string_view, N>& table, std::string_view id) {
  return std::find(table.begin(), table.end(), id) != table.end();
}

// Copies the ids out of the map table; being constexpr, it fills ALL_LEVELS at compile time. The
// size 11 is written in MAP_LABELS, here and in ALL_LEVELS, so adding a map means raising all
// three.
constexpr std::array<std::string_view, 11> level_ids(const std::array<MapLabel, 11>& maps) {
  std::array<std::string_view, 11> ids{};
  for (std::size_t i = 0; i < maps.size(); ++i) ids[i] = maps[i].id;
  return ids;
}

// One JSON string per item, in the given order; an empty span gives an empty array.
JsonArray text_array(std::span<const std::string_view> items) {
  JsonArray out;
  out.reserve(items.size());
  for (std::string_view s : items) out.emplace_back(s);
  return out;
}

}  // namespace

// Map ids with their page labels; this order is the order of all_levels in the catalogue.
constexpr std::array<MapLabel, 11> MAP_LABELS = {{
    {"rb_map_01_storm_preparation", "Map 1 · Storm Preparation"},
    {"rb_map_02_storm_aftermath", "Map 2 · Storm Aftermath"},
    {"rb_map_03_incommunicado", "Map 3 · Incommunicado"},
    {"rb_map_04_salt_mines", "Map 4 · Salt Mines"},
    {"rb_map_05_dam_break", "Map 5 · Dam Break"},
    {"rb_map_06_sinkholes", "Map 6 · Sinkholes"},
    {"rb_map_07_rail_failure", "Map 7 · Rail Failure"},
    {"rb_map_08_contamination", "Map 8 · Contamination"},
    {"rb_map_09_sand_storm", "Map 9 · Sand Storm"},
    {"rb_map_10_geothermal", "Map 10 · Geothermal"},
    {"rb_map_12_autumn_finds", "Map 12 · Autumn Finds"},
}};

constexpr std::array<std::string_view, 11> ALL_LEVELS = level_ids(MAP_LABELS);

// Sent to the page as all_trucks in this order. The declared count must match the entries: more
// entries fail to compile, and fewer leave empty ids at the end.
const std::array<std::string_view, 67> ALL_TRUCKS = {
    "armiger_thunder_civilian_new",
    "derry_longhorn_4520_res",
    "don_72malamute_scout_new",
    "don_72malamute_scout_trailer_new",
    "invictus_typea_scout_new",
    "minuteman_k350_scout_new",
    "minuteman_k370_explorer_res",
    "tuz_119lynx_scout_res",
    "tuz_119lynx_scout_trailer_res",
    "tuz_303karelian_scout_res",
    "aramatsu_bowhead_heavy_dumptruck_new",
    "arling_120special_paver_new",
    "arling_750r_roller_new",
    "baikal_65206_heavy_dumptruck_res",
    "ds_135bunker_paver_res",
    "ds_55katok_roller_res",
    "epec_lt200_dumptruck_new",
    "kronenwerk_l34_dozer_old",
    "kronenwerk_l34_dozer_res",
    "kronenwerk_l34_cargo_dozer_res",
    "tayga_6455b_dumptruck_res",
    "tayga_6455b_bridgelayer_res",
    "vostok_atm53pioneer_dozer_res",
    "zikz_605e_mobile_scalper_res",
    "baikal_5916_crane_old",
    "baikal_5916_crane_res",
    "epec_hwc945_heavy_crane_new",
    "epec_lt200_crane_cargo_new",
    "epec_tc305_heavy_crane_new",
    "epec_tc305_heavy_crane_grabber_new",
    "vostok_etv89_crane_new",
    "zikz_612c_heavy_crane_res",
    "alces_c400_cargo_res",
    "azov_4317dl_cargo_res",
    "greenway_740cross_cargo_new",
    "mtk_proseka200_cargo_res",
    "mule_t1_cargo_old",
    "mule_t1_cargo_res",
    "mule_t1_crane_cargo_res",
    "mule_t1_trailblazer",
    "step_pike_light_transporter_res",
    "voron_3327_cargo_res",
    "voron_3327_crane_cargo_res",
    "wayfarer_gas_semitrailer",
    "wayfarer_st7050_cargo_main",
    "zikz_605e_heavy_transporter_res",
    "wayfarer_oft96_ts_t_crane_flatbed_new",
    "aramatsu_crayfish_harvester_new",
    "aramatsu_crayfish_wood_grapple_new",
    "aramatsu_forester_neo_forwarder_new",
    "aramatsu_kite3_stump_mulcher_new",
    "greenway_740cross_forwarder_new",
    "kronenwerk_l34_trench_digger_res",
    "kronenwerk_l34_wood_grabber_res",
    "kronenwerk_l34_forwarder_res",
    "mtk_100m_stump_mulcher_res",
    "mtk_2006_harvester_new",
    "mtk_md76_harvester_res",
    "mtk_md76_wood_grapple_res",
    "mtk_proseka200_forwarder_res",
    "vostok_mu97ant_bridgelayer_res",
    "vostok_tk53krot_cable_layer_old",
    "vostok_tk53krot_cable_layer_res",
    "warden_kochevnik_mob_new",
    "hollander_m7_trench_digger_res",
    "base_hollander_m7_trench_digger_res",
    "wayfarer_oft96_ts_d",
};

// Ids that is_blocked_truck recognizes; this list is not part of catalogue_json.
const std::array<std::string_view, 5> BLOCKED_TRUCKS = {
    "n_and_s_700s_tower_crane",
    "n_and_s_700r_tower_crane_railed",
    "n_and_s_loader20g_crane_grabber",
    "n_and_s_260gantry_crane_railroad",
    "n_and_s_260gantry_crane_railroad_80m",
};

// Ids that is_extra_truck recognizes; also sent to the page as extra_trucks.
const std::array<std::string_view, 13> EXTRA_TRUCKS = {
    "mule_t1_vagrant",
    "nota_allegro_slim",
    "wayfarer_st7050_new",
    "step39331pike_jollier",
    "nota_allegro_cargo_new",
    "step_39331pike_jollier",
    "armiger_thunder_exp_new",
    "armiger_thunder_scout_new",
    "nota_allegro_personnel_new",
    "wayfarer_st7050_trailer_fuel_new",
    "wayfarer_st7050_trailer_tent_new",
    "wayfarer_st7050_trailer_cargo_new",
    "wayfarer_st7050_trailer_fridge_new",
};

// Each entry gives the key, page label, value type, option table, default index and description.
// For a boolean, the catalogue turns the default index into false for 0 and true otherwise. For an
// integer, the index is sent as it is; for example, vehicleCost's 2 names Normal in
// kVehicleCostOpts.
const std::array<DifficultyDef, 8> DIFFICULTY_DEFS = {{
    {"fuel", "Fuel", OptionType::boolean, kOffOn, 0,
     "Vehicles now feature fuel consumption, requiring careful resource management. Fuel "
     "consumption is affected by load, terrain, and speed."},
    {"convoyTerrainDeformationEnable", "Convoy Difficulty", OptionType::boolean, kOffOn, 0,
     "Convoys dynamically deform terrain over time, making route maintenance an ongoing "
     "challenge. Plan your supply lines carefully — neglected paths may become impassable."},
    {"realisticConvoys", "Fewer Convoys", OptionType::boolean, kOffOn, 0,
     "Half as many convoys, but with double rewards per trip. Overall reward per route remains "
     "the same — fewer trips, higher stakes."},
    {"bridges", "Bridge Costs", OptionType::integer, kEasyToTough, 1,
     "Easy — Bridge construction costs 30% less.\n"
     "Normal — Unchanged bridge cost.\n"
     "Tough — Bridge construction costs 30% more, increasing resource management pressure."},
    {"objectiveReward", "Economic Modifiers", OptionType::integer, kEasyToTough, 1,
     "Easy — Rewards from objectives are increased (XP & cash), encouraging faster "
     "progression.\n"
     "Normal — Unchanged reward values.\n"
     "Tough — Rewards from objectives are reduced, making recycling much more important."},
    {"quarryZones", "Quarry Zone Size", OptionType::integer, kQuarryOpts, 1,
     "Trivial — Quarry zones can be placed anywhere on the map (no restrictions).\n"
     "Normal — Default quarry zone sizes.\n"
     "Tough — Zones are reduced to 50% of original size.\n"
     "Hard — Zones are very small, requiring a lot of advanced planning."},
    {"recovery", "Recovery Rules", OptionType::integer, kRecoveryOpts, 0,
     "Normal — Default recovery rules.\n"
     "Tough — Recovery to FOB costs 1,000; recovery to service vehicles costs 5 fuel tokens.\n"
     "Hard — Recovery to FOB costs 5,000; recovery to service vehicles is impossible.\n"
     "Impossible — Recovery to FOB costs 10,000; recovery to service vehicles is impossible."},
    {"vehicleCost", "Vehicle Cost", OptionType::integer, kVehicleCostOpts, 2,
     "Trivial — All vehicles are free and immediately available.\n"
     "Easy — Vehicles cost their base prices, but require no unlocks.\n"
     "Normal — Standard prices and unlock requirements.\n"
     "Tough — Vehicles cost twice as much.\n"
     "Hard — Vehicles cost four times as much, drastically limiting early-game options."},
}};

// Linear search of MAP_LABELS; an id not in the table comes back unchanged, so an unlabelled map
// is shown by its raw id.
std::string map_label(std::string_view id) {
  for (const MapLabel& m : MAP_LABELS)
    if (m.id == id) return std::string(m.label);
  return std::string(id);
}

bool is_blocked_truck(std::string_view id) {
  return holds(BLOCKED_TRUCKS, id);
}

bool is_extra_truck(std::string_view id) {
  return holds(EXTRA_TRUCKS, id);
}

// A boolean picks opts[1] when truth_value holds, else opts[0]. An integer is clamped into the
// table: with the five kVehicleCostOpts names, 7 gives index 4 (Hard), -2 gives 0 (Trivial), and a
// value whole_number yields nothing for falls back to 0.
std::string option_label(const DifficultyDef& def, const Json& value) {
  if (def.type == OptionType::boolean) return std::string(def.opts[truth_value(value) ? 1 : 0]);
  const std::int64_t last = static_cast<std::int64_t>(def.opts.size()) - 1;
  const std::int64_t index = std::clamp<std::int64_t>(whole_number(value).value_or(0), 0, last);
  return std::string(def.opts[static_cast<std::size_t>(index)]);
}

// Packs the catalogue for the page: all_levels, map_labels as an id-to-label object, all_trucks,
// difficulty_defs and extra_trucks. The blocked list is left out.
JsonObject catalogue_json() {
  JsonObject out;
  out["all_levels"] = text_array(ALL_LEVELS);
  JsonObject labels;
  for (const MapLabel& m : MAP_LABELS) labels[m.id] = m.label;
  out["map_labels"] = std::move(labels);
  out["all_trucks"] = text_array(ALL_TRUCKS);
  JsonArray defs;
  for (const DifficultyDef& d : DIFFICULTY_DEFS) {
    JsonObject e;
    e["key"] = d.key;
    e["label"] = d.label;
    // Type and default are sent in matching JSON form: bool with a true or false default, or int
    // with the raw index.
    const bool is_bool = d.type == OptionType::boolean;
    e["type"] = is_bool ? "bool" : "int";
    // The option names go out in table order, the same order option_label indexes.
    e["opts"] = text_array(d.opts);
    if (is_bool) {
      e["default"] = d.default_index != 0;
    } else {
      e["default"] = d.default_index;
    }
    e["desc"] = d.desc;
    defs.emplace_back(std::move(e));
  }
  out["difficulty_defs"] = std::move(defs);
  out["extra_trucks"] = text_array(EXTRA_TRUCKS);
  return out;
}

}  // namespace haulvane::game
