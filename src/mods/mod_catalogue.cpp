/*
 * Declares the built-in mod catalogue as compile-time tables and turns its entries into JSON.
 * Small helper constructors build typed values and property definitions by position. The per-mod
 * property arrays, the third-person camera presets and the conflict lists are gathered into the
 * kMods array, which CODE_MODS spans. find_builtin_mod looks ids up through a map built on its
 * first call. mod_definition_json serializes a mod, and property_json picks the members a property
 * shows by its type. All table data has static storage, so every string_view and span handed out
 * stays valid for the whole run.
 */
#include "mods/mod_catalogue.h"

namespace haulvane::mods {

namespace {

// Makes an integer value. The real and boolean members stay zero and false, so only the kind tag
// tells to_json which member to write; I(25) comes out as the JSON integer 25.
constexpr CatalogueValue I(std::int64_t v) {
  return {ValueKind::kInteger, v, 0, false};
}
// Makes a real value. Even a whole number such as R(1.0) keeps the real kind, so it reaches JSON
// as a floating-point number, where I(1) would give the integer 1.
constexpr CatalogueValue R(double v) {
  return {ValueKind::kReal, 0, v, false};
}

// Fills PropertyDef by member order (key, label, type, min, max, step, default, unit, zero_label,
// presets), so any change to that struct's member order must be matched here. zero_label defaults
// to empty, which property_json leaves out, and presets stays an empty span.
constexpr PropertyDef slider(std::string_view key, std::string_view label, CatalogueValue min,
                             CatalogueValue max, CatalogueValue step, CatalogueValue def,
                             std::string_view unit, std::string_view zero_label = {}) {
  return {key, label, PropertyType::kSlider, min, max, step, def, unit, zero_label, {}};
}

// Same shape as slider but with the number type; it takes no zero_label, so no number property
// ever carries one.
constexpr PropertyDef number(std::string_view key, std::string_view label, CatalogueValue min,
                             CatalogueValue max, CatalogueValue step, CatalogueValue def,
                             std::string_view unit) {
  return {key, label, PropertyType::kNumber, min, max, step, def, unit, {}, {}};
}

// Sets only the default, as a boolean value. Min, max, step, unit and zero_label stay
// value-initialized; they are never written out, because property_json returns right after a
// toggle's default.
constexpr PropertyDef toggle(std::string_view key, std::string_view label, bool def) {
  return {key, label, PropertyType::kToggle, {}, {}, {}, {ValueKind::kBoolean, 0, 0, def}, {},
          {},  {}};
}

// The key stays empty because preset buttons hold no value of their own. The span refers to a
// static preset array whose keys name the sliders each preset sets.
constexpr PropertyDef preset_buttons(std::string_view label, std::span<const Preset> presets) {
  return {{}, label, PropertyType::kPresetButtons, {}, {}, {}, {}, {}, {}, presets};
}

// ---- properties, in display order

constexpr PropertyDef kSellRusty[] = {
    slider("sell_percent", "Sell Price % of Buy Price", I(5), I(100), I(5), I(25), "%"),
};
// A single number field from 1 to 100000 in steps of 500, with 1000 as its default.
constexpr PropertyDef kUnlockTrucks[] = {
    number("buy_price", "Buy Price", I(1), I(100000), I(500), I(1000), "$"),
};
// Two integer sliders. pull_speed has an empty unit, which property_json still writes, as "unit":
// "".
constexpr PropertyDef kLongerWinch[] = {
    slider("max_length", "Winch Length", I(30), I(200), I(10), I(60), "m"),
    slider("pull_speed", "Pull Speed", I(1), I(10), I(1), I(3), ""),
};
// cost_multiplier can reach 0 and passes "Free" through as its zero_label. max_length is counted
// in segments rather than metres.
constexpr PropertyDef kBridgeBuilder[] = {
    slider("cost_multiplier", "Material Cost", I(0), I(200), I(10), I(50), "%", "Free"),
    slider("max_length", "Max Bridge Length", I(10), I(250), I(10), I(50), "segments"),
};
// The same key and range as in kResourcePrices but a default of 50 instead of 100. Each property
// array belongs to one mod, so the shared key does not clash.
constexpr PropertyDef kDepotPrices[] = {
    slider("price_multiplier", "Price Multiplier", I(10), I(200), I(10), I(50), "%"),
};
constexpr PropertyDef kResourcePrices[] = {
    slider("price_multiplier", "Price Multiplier", I(10), I(200), I(10), I(100), "%"),
};
// Three number fields stepping by 60 from 0. The defaults 720, 360 and 480 are 12, 6 and 8 steps
// up, so each lies on the step grid.
constexpr PropertyDef kIntermapCosts[] = {
    number("railway_cost", "Railway Cost", I(0), I(5000), I(60), I(720), "$"),
    number("airway_cost", "Airway Cost", I(0), I(5000), I(60), I(360), "$"),
    number("waterway_cost", "Waterway Cost", I(0), I(5000), I(60), I(480), "$"),
};
// Integer slider from 50 to 500 in steps of 25; the default of 100 is two steps above the minimum.
constexpr PropertyDef kRecyclingValues[] = {
    slider("value_multiplier", "Value Multiplier", I(50), I(500), I(25), I(100), "%"),
};
// Mixes two sliders and a number field in one mod; the interface shows them in this array's order.
constexpr PropertyDef kDifficultyTweaker[] = {
    slider("fuel_consumption", "Base Fuel Consumption", I(10), I(200), I(10), I(50), "%"),
    slider("convoy_reward", "Convoy Reward", I(50), I(500), I(25), I(200), "%"),
    number("recovery_fob_cost", "Recovery to FOB Cost", I(0), I(50000), I(500), I(1000), "$"),
};
// Percent scaling from 10 to 200 in steps of 10, defaulting to 100.
constexpr PropertyDef kXpRanks[] = {
    slider("xp_multiplier", "XP Requirement", I(10), I(200), I(10), I(100), "%"),
};
// dig_depth is real because its bounds, step and default are all written with R, while
// deform_speed_multiplier stays integer. One mod can therefore hold properties of both kinds.
constexpr PropertyDef kTerraforming[] = {
    slider("dig_depth", "Dig Depth", R(0.5), R(5.0), R(0.5), R(1.5), "m"),
    slider("deform_speed_multiplier", "Deform Speed", I(50), I(500), I(25), I(100), "%"),
};
// min_zoom_distance defaults to 60, the top of its 5 to 60 range, so this slider can only move
// that limit closer.
constexpr PropertyDef kEagleCamera[] = {
    slider("min_zoom_distance", "Min Zoom Distance (closer = smaller)", I(5), I(60), I(5), I(60),
           "m"),
    slider("max_zoom_distance", "Max Zoom Distance", I(1500), I(10000), I(500), I(2500), "m"),
    slider("camera_speed", "Pan Speed", I(100), I(1000), I(50), I(200), ""),
};

// Each preset sets the nine sliders of the third-person camera.
#define TPS_PRESET(closest, farthest, steps, fov_near, fov_far, fov_max, timeout, speed, look)  \
  {                                                                                             \
    {"closest_zoom_m", I(closest)}, {"farthest_zoom_m", I(farthest)}, {"zoom_steps", I(steps)}, \
        {"fov_closest", I(fov_near)}, {"fov_farthest", I(fov_far)},                             \
        {"fov_slider_max", I(fov_max)}, {"follow_timeout_s", R(timeout)},                       \
        {"min_speed_to_follow", I(speed)}, {"look_down_limit_deg", I(look)},                    \
  }
// Each line expands into nine PresetValue entries in the macro's parameter order. All are integers
// except follow_timeout_s, which R keeps real. The Vanilla values 9, 19, 6, 67, 62, 80, 2.5, 3 and
// -15 equal the slider defaults in kTpsCamera.
constexpr PresetValue kTpsVanilla[] = TPS_PRESET(9, 19, 6, 67, 62, 80, 2.5, 3, -15);
constexpr PresetValue kTpsMild[] = TPS_PRESET(8, 30, 7, 68, 58, 90, 2.0, 3, -20);
constexpr PresetValue kTpsMedium[] = TPS_PRESET(7, 50, 8, 70, 55, 100, 1.5, 2, -30);
constexpr PresetValue kTpsFar[] = TPS_PRESET(6, 80, 9, 72, 52, 110, 1.0, 1, -40);
constexpr PresetValue kTpsExtreme[] = TPS_PRESET(5, 150, 10, 75, 48, 120, 0.5, 0, -60);
#undef TPS_PRESET
// Button order for the interface; each preset's span covers all nine entries of its array.
constexpr Preset kTpsPresets[] = {
    {"Vanilla", kTpsVanilla}, {"Mild", kTpsMild},       {"Medium", kTpsMedium},
    {"Far", kTpsFar},         {"Extreme", kTpsExtreme},
};

// The preset buttons come first and have no key. Their preset keys match the slider keys below,
// and no preset sets disable_afk_shake.
constexpr PropertyDef kTpsCamera[] = {
    preset_buttons("Presets", kTpsPresets),
    slider("closest_zoom_m", "Closest Zoom", I(2), I(40), I(1), I(9), "m"),
    slider("farthest_zoom_m", "Farthest Zoom", I(10), I(400), I(5), I(19), "m"),
    slider("zoom_steps", "Zoom Steps (scroll stops)", I(3), I(12), I(1), I(6), ""),
    slider("fov_closest", "FOV at Closest Zoom", I(40), I(120), I(1), I(67), "deg"),
    slider("fov_farthest", "FOV at Farthest Zoom", I(40), I(120), I(1), I(62), "deg"),
    slider("fov_slider_max", "In-Game FOV Slider Max", I(60), I(130), I(1), I(80), "deg"),
    slider("follow_timeout_s", "Auto-Center Delay", R(0.1), I(10), R(0.1), R(2.5), "s"),
    slider("min_speed_to_follow", "Min Speed for Auto-Follow", I(0), I(20), I(1), I(3), "",
           "always"),
    slider("look_down_limit_deg", "Look-Down Limit", I(-80), I(0), I(5), I(-15), "deg"),
    toggle("disable_afk_shake", "Disable AFK Camera Shake", false),
};
// One integer percent slider, 10 to 200, defaulting to 100.
constexpr PropertyDef kFactoryRecipes[] = {
    slider("input_multiplier", "Input Cost", I(10), I(200), I(10), I(100), "%"),
};
// Width and offset are real with a step of 0.1; the three other sliders are integers. max_segments
// defaults to its minimum of 5.
constexpr PropertyDef kRoadPlanning[] = {
    slider("road_width", "Road Width", R(1.0), R(8.0), R(0.1), R(3.2), "m"),
    slider("lane_offset", "Lane Offset", R(0.5), R(6.0), R(0.1), R(2.3), "m"),
    slider("max_segments", "Max Plan Segments", I(5), I(50), I(1), I(5), ""),
    slider("dist_plans", "Plan Draw Distance", I(50), I(500), I(10), I(80), "m"),
    slider("dist_zones", "Zone Draw Distance", I(20), I(300), I(5), I(43), "m"),
};
// Three boolean toggles, each defaulting to false.
constexpr PropertyDef kWeatherEffects[] = {
    toggle("disable_rain", "Disable Rain (all maps)", false),
    toggle("disable_sandstorm", "Disable Sandstorm (Map 09)", false),
    toggle("disable_wind_storms", "Disable Wind Storms", false),
};
// track_lifetime runs from 100 to 3000000 in steps of 1000. The last four sliders are real, and
// fade_distance defaults to 0.0, its minimum.
constexpr PropertyDef kTireTracks[] = {
    slider("track_lifetime", "Track Lifetime", I(100), I(3000000), I(1000), I(100000), ""),
    slider("max_trail_length", "Max Trail Length", I(1000), I(1000000), I(5000), I(100000), ""),
    slider("segment_length", "Segment Size", R(0.1), R(2.0), R(0.1), R(0.4), "m"),
    slider("projection_height", "Projection Height", R(0.1), R(2.0), R(0.1), R(0.6), "m"),
    slider("parallax_scale", "Parallax Scale", R(0.5), R(5.0), R(0.1), R(2.4), ""),
    slider("fade_distance", "Fade Distance", R(0.0), R(50.0), R(1.0), R(0.0), "m"),
};
// The plant debris and raw asphalt min/max pairs are separate sliders with equal ranges; nothing
// in this table ties a min to its max.
constexpr PropertyDef kDebrisLifetime[] = {
    slider("mud_lifetime", "Mud Chunk Lifetime", I(5), I(300), I(5), I(55), "s"),
    slider("wheel_mud_distance", "Wheel Mud Max Distance", R(0.05), R(5.0), R(0.05), R(0.15), "m"),
    slider("plant_debris_min", "Plant Debris Min Life", I(5), I(300), I(5), I(50), "s"),
    slider("plant_debris_max", "Plant Debris Max Life", I(5), I(300), I(5), I(55), "s"),
    slider("asphalt_lifetime", "Asphalt Debris Lifetime", I(5), I(300), I(5), I(55), "s"),
    slider("raw_asphalt_min", "Raw Asphalt Min Life", I(1), I(60), I(1), I(5), "s"),
    slider("raw_asphalt_max", "Raw Asphalt Max Life", I(1), I(60), I(1), I(8), "s"),
};
// Six integer limits sharing the 100 to 2000 range in steps of 50; only their defaults differ.
constexpr PropertyDef kParticleLimits[] = {
    slider("common_limit", "Common Limit", I(100), I(2000), I(50), I(600), ""),
    slider("mud_limit", "Mud Limit", I(100), I(2000), I(50), I(600), ""),
    slider("plant_mud_limit", "Plant Mud Limit", I(100), I(2000), I(50), I(500), ""),
    slider("wheel_mud_limit", "Wheel Mud Limit", I(100), I(2000), I(50), I(500), ""),
    slider("asphalt_limit", "Asphalt Limit", I(100), I(2000), I(50), I(650), ""),
    slider("raw_asphalt_limit", "Raw Asphalt Limit", I(100), I(2000), I(50), I(600), ""),
};
// Real fractions from 0 to 1 in steps of 0.05; a default of 0.4 is eight steps, 0.3 six.
constexpr PropertyDef kSpawnRates[] = {
    slider("mud_spawn", "Mud Spawn Rate", R(0.0), R(1.0), R(0.05), R(0.4), ""),
    slider("wheel_mud_spawn", "Wheel Mud Spawn Rate", R(0.0), R(1.0), R(0.05), R(0.4), ""),
    slider("asphalt_spawn", "Asphalt Spawn Rate", R(0.0), R(1.0), R(0.05), R(0.3), ""),
    slider("sand_spawn", "Sand Flattening Rate", R(0.0), R(1.0), R(0.05), R(0.3), ""),
};
// despawn_timer's default of 6 is also its minimum. The bush and cut-zone sliders mix real and
// integer kinds.
constexpr PropertyDef kFallenTrees[] = {
    slider("despawn_timer", "Fallen Tree Despawn Time", I(6), I(600), I(5), I(6), "s"),
    slider("bush_break_offset", "Bush Break Offset", R(0.05), R(2.0), R(0.05), R(0.25), "m"),
    slider("bush_break_angle", "Bush Break Angle", I(5), I(90), I(5), I(42), "deg"),
    slider("bush_broken_mass", "Bush Broken Mass", I(10), I(500), I(10), I(80), "kg"),
    slider("bush_dissolve_delay", "Bush Dissolve Delay", R(0.5), R(30.0), R(0.5), R(1.0), "s"),
    slider("cut_zone_scale", "Cut Zone Size", R(0.5), R(5.0), R(0.1), R(1.8), ""),
};
// A single real slider from 0.01 to 0.5 in steps of 0.01.
constexpr PropertyDef kWheelMudDepth[] = {
    slider("substance_depth", "Wheel Mud Depth", R(0.01), R(0.5), R(0.01), R(0.05), "m"),
};

// sell_rusty and unlock_trucks each list the other, so the refusal in ModMenu::enable, which reads
// only the list of the mod being enabled, applies whichever of the two is enabled first.
constexpr std::string_view kConflictsWithUnlock[] = {"unlock_trucks"};
constexpr std::string_view kConflictsWithSell[] = {"sell_rusty"};

// ---- the mods, in catalogue order

constexpr ModDef kMods[] = {
    {"sell_rusty", "Sell Rusty Trucks",
     "Sell rusty vehicle variants for a configurable % of the buy price. Clears garage clutter.",
     "Economy", "money", kConflictsWithUnlock, kSellRusty},
    {"unlock_trucks", "Unlock All Trucks",
     "Makes all hidden/AI/mission trucks purchasable in the store at a configurable price.",
     "Economy", "truck", kConflictsWithSell, kUnlockTrucks},
    {"longer_winch",
     "Longer Winch",
     "Increase global winch reach and pull speed. Default game values: 30m length, 3 speed.",
     "Gameplay",
     "winch_alt",
     {},
     kLongerWinch},
    {"bridge_builder",
     "Bridge Builder",
     "Adjust bridge construction material costs and maximum bridge length for all bridge types.",
     "Gameplay",
     "building",
     {},
     kBridgeBuilder},
    {"depot_prices",
     "Depot Prices",
     "Multiply all construction depot buy/sell prices across all maps. 100% = vanilla, 50% = half "
     "price.",
     "Economy",
     "resources",
     {},
     kDepotPrices},
    {"interactive_trees",
     "Interactive Big Trees",
     "Replaces static big trees with choppable/winchable versions. May cause visual glitches.",
     "Environment",
     "add",
     {},
     {}},
    {"resource_prices",
     "Resource Shop Prices",
     "Multiply all cargo shop buy/sell prices (bricks, cement, steel, glass, etc.). 100% = "
     "vanilla.",
     "Economy",
     "stats",
     {},
     kResourcePrices},
    {"intermap_costs",
     "Intermap Transfer Costs",
     "Set the transfer cost per resource for each transport type. Original: Railway 720, Air 360, "
     "Water 480.",
     "Economy",
     "map",
     {},
     kIntermapCosts},
    {"recycling_values",
     "Recycling Values",
     "Multiply the scrap value of all recyclable objects (concrete, metal, vehicles, etc.). 100% = "
     "vanilla.",
     "Economy",
     "archive",
     {},
     kRecyclingValues},
    {"difficulty_tweaker",
     "Difficulty Tweaker",
     "Adjust difficulty parameters: fuel consumption, convoy rewards, and recovery costs.",
     "Gameplay",
     "difficulty",
     {},
     kDifficultyTweaker},
    {"xp_ranks",
     "XP / Rank Requirements",
     "Multiply the XP required for each player rank. Lower = faster progression. 100% = vanilla.",
     "Gameplay",
     "star",
     {},
     kXpRanks},
    {"terraforming",
     "Terraforming Settings",
     "Adjust terrain digging depth and deformation speed. Original: 1.5m depth, 100% speed.",
     "Gameplay",
     "terraforming",
     {},
     kTerraforming},
    {"eagle_camera",
     "Eagle Camera Zoom",
     "Adjust the eagle-mode camera min/max zoom distance and pan speed. Vanilla: min 60m, max "
     "2500m, speed 200.",
     "Gameplay",
     "eagle",
     {},
     kEagleCamera},
    {"tps_camera",
     "Third-Person Camera Zoom",
     "Zoom-out range and behaviour for the follow (third-person) camera. Use the preset buttons "
     "for one-click profiles, or dial everything in manually.",
     "Gameplay",
     "eagle",
     {},
     kTpsCamera},
    {"factory_recipes",
     "Factory Recipe Tweaker",
     "Multiply input amounts for factory conversion recipes. Lower = cheaper crafting. 100% = "
     "vanilla.",
     "Economy",
     "settings",
     {},
     kFactoryRecipes},
    {"road_planning",
     "Road Planning",
     "Adjust road width, lane offset, max plan segments, and plan/zone draw distances. Vanilla: "
     "width 3.2m, offset 2.3m, 5 segments, 80m/43m draw.",
     "Gameplay",
     "road_planning",
     {},
     kRoadPlanning},
    {"weather_effects",
     "Weather Effects",
     "Disable rain, sandstorms, and wind storms. Changes take effect on next map load.",
     "Gameplay",
     "weather",
     {},
     kWeatherEffects},
    {"tire_tracks",
     "Tire Tracks",
     "Control how long tire tracks stay on the ground, trail length, segment size, and projection "
     "visuals.",
     "Particles",
     "settings",
     {},
     kTireTracks},
    {"debris_lifetime",
     "Mud & Debris Lifetime",
     "Adjust how long mud chunks, plant debris, asphalt pieces, and other terraforming particles "
     "persist.",
     "Particles",
     "settings",
     {},
     kDebrisLifetime},
    {"particle_limits",
     "Particle Limits",
     "Set maximum simultaneous particle counts per type. Higher = more visual detail, lower = "
     "better performance.",
     "Particles",
     "settings",
     {},
     kParticleLimits},
    {"spawn_rates",
     "Spawn Rates",
     "Control the probability of mud, wheel mud, asphalt, and sand particles spawning during "
     "terraforming.",
     "Particles",
     "settings",
     {},
     kSpawnRates},
    {"fallen_trees",
     "Fallen Trees & Plants",
     "Adjust fallen tree despawn time, bush break sensitivity, bush dissolve speed, and harvester "
     "cut zone size.",
     "Particles",
     "settings",
     {},
     kFallenTrees},
    {"wheel_mud_depth",
     "Wheel Mud Depth",
     "Control how deep wheel-kicked mud penetrates the terrain surface.",
     "Particles",
     "settings",
     {},
     kWheelMudDepth},
};

// Builds one property's JSON with three shapes: preset buttons, toggle, or slider and number
// field.
JsonObject property_json(const PropertyDef& p) {
  JsonObject out;
  // Preset buttons get type, label and a presets array; each preset becomes {"name", "values"},
  // with values mapping each key to its typed value.
  if (p.type == PropertyType::kPresetButtons) {
    out["type"] = property_type_name(p.type);
    out["label"] = p.label;
    JsonArray presets;
    for (const Preset& preset : p.presets) {
      JsonObject values;
      // A key repeated within one preset would overwrite the earlier value; the presets shown each
      // use nine distinct keys.
      for (const PresetValue& v : preset.values) values[v.key] = v.value.to_json();
      presets.push_back(JsonObject{{"name", preset.name}, {"values", std::move(values)}});
    }
    out["presets"] = std::move(presets);
    return out;
  }
  // Every property that holds a value starts with key, label and type.
  out["key"] = p.key;
  out["label"] = p.label;
  out["type"] = property_type_name(p.type);
  // Toggles stop after the default, leaving out their empty bounds and unit.
  if (p.type == PropertyType::kToggle) {
    out["default"] = p.default_value.to_json();
    return out;
  }
  // Sliders and number fields write their bounds, step and default each in their own kind, so
  // R(0.1) writes 0.1 and I(10) writes 10, even inside the same property.
  out["min"] = p.min.to_json();
  out["max"] = p.max.to_json();
  out["step"] = p.step.to_json();
  out["default"] = p.default_value.to_json();
  out["unit"] = p.unit;
  // zero_label is written only when non-empty, so most properties have no such member.
  if (!p.zero_label.empty()) out["zero_label"] = p.zero_label;
  return out;
}

}  // namespace

// A view over kMods in catalogue order; callers iterate it for the list and build the id map from
// it.
const std::span<const ModDef> CODE_MODS = kMods;

// Picks the member that the kind tag names; 25 and 25.0 stay distinct in JSON.
Json CatalogueValue::to_json() const {
  switch (kind) {
    case ValueKind::kInteger:
      return Json(integer);
    case ValueKind::kReal:
      return Json(real);
    case ValueKind::kBoolean:
      return Json(boolean);
  }
  // Reached only for a kind outside the three enumerators; the result is a null Json.
  return Json();
}

std::string_view property_type_name(PropertyType type) {
  switch (type) {
    case PropertyType::kSlider:
      return "slider";
    case PropertyType::kNumber:
      return "number";
    case PropertyType::kToggle:
      return "toggle";
    case PropertyType::kPresetButtons:
      return "preset_buttons";
  }
  // Reached only for a value outside the four enumerators.
  return "slider";
}

// The map is built once, on the first call, as a function-local static, whose initialization C++
// guarantees happens once even across threads. Its keys view the static ids, so they never dangle.
const std::unordered_map<std::string_view, const ModDef*>& _builtin_mod_map() {
  static const std::unordered_map<std::string_view, const ModDef*> map = [] {
    std::unordered_map<std::string_view, const ModDef*> m;
    // emplace keeps the first mod if an id were repeated.
    for (const ModDef& mod : CODE_MODS) m.emplace(mod.id, &mod);
    return m;
  }();
  return map;
}

// Average constant-time lookup; an unknown or empty id gives nullptr.
const ModDef* find_builtin_mod(std::string_view id) {
  const auto& map = _builtin_mod_map();
  auto it = map.find(id);
  return it == map.end() ? nullptr : it->second;
}

// Serializes a mod for the list; ModMenu::builtin_list adds its runtime members on top.
JsonObject mod_definition_json(const ModDef& mod) {
  JsonArray conflicts;
  // Conflicts are copied as plain id strings, not display names.
  for (std::string_view c : mod.conflicts) conflicts.emplace_back(c);
  JsonArray properties;
  for (const PropertyDef& p : mod.properties) properties.push_back(property_json(p));
  return JsonObject{{"id", mod.id},
                    {"name", mod.name},
                    {"description", mod.description},
                    {"category", mod.category},
                    {"icon", mod.icon},
                    {"conflicts", std::move(conflicts)},
                    {"properties", std::move(properties)}};
}

}  // namespace haulvane::mods
