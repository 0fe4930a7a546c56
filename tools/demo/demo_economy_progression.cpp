/*
 * Produces three demo entries of the designer-wizard tree: hard mode settings, player ranks and
 * converter recipes. Each is written with a ClsWriter and returned as a path below
 * ssl/autogen_designer_wizard/ with its text. Hard mode settings and recipes come from fixed
 * constexpr tables. Option blocks whose single level has no name hold their fields directly, and
 * the others get a levels list of named elements. The random source drives only the rank XP steps
 * and the recipe durations, so the order of its calls (rank by rank, then recipe by recipe in
 * table order) decides the bytes written.
 */
#include "demo/demo_economy_progression.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "demo/cls_writer.h"

namespace haulvane::demo {

namespace {

constexpr std::string_view kWizard = "ssl/autogen_designer_wizard/";

// ---- hard mode settings --------------------------------------------------------

struct Field {
  std::string_view key;  // empty: unused
  std::string_view token;
};

struct Level {
  std::string_view name;  // empty: the fields stand directly in the option's block
  // The array fixes two slots. A level with one setting leaves the second default, with an empty
  // key, and write_fields skips it.
  std::array<Field, 2> fields;
};

struct HardModeOption {
  std::string_view key;
  std::string_view type;
  // Views the constexpr level tables below, which have static storage.
  std::span<const Level> levels;
};

constexpr Level kFuel[] = {
    {"", {{{"baseFuelConsumptionPercent", "100"}, {"loadConsumptionFactor", "0.35"}}}}};
constexpr Level kConvoys[] = {
    {"", {{{"convoyCountPercent", "50"}, {"convoyRewardPercent", "200"}}}}};
constexpr Level kBridges[] = {
    {"Easy", {{{"bridgeCostPercent", "70"}, {}}}},
    {"Normal", {{{"bridgeCostPercent", "100"}, {}}}},
    {"Tough", {{{"bridgeCostPercent", "130"}, {}}}},
};
constexpr Level kRewards[] = {
    {"Easy", {{{"objectiveRewardPercent", "125"}, {"objectiveXpPercent", "125"}}}},
    {"Normal", {{{"objectiveRewardPercent", "100"}, {"objectiveXpPercent", "100"}}}},
    {"Tough", {{{"objectiveRewardPercent", "70"}, {"objectiveXpPercent", "80"}}}},
};
// Normal recovery leaves the FOB fee to the map rules (-1: no fee of its own).
constexpr Level kRecovery[] = {
    {"Normal", {{{"recoveryToFobCost", "-1"}, {"recoveryToServiceFuelTokens", "0"}}}},
    {"Tough", {{{"recoveryToFobCost", "1000"}, {"recoveryToServiceFuelTokens", "5"}}}},
    {"Hard", {{{"recoveryToFobCost", "5000"}, {"recoveryToServiceFuelTokens", "-1"}}}},
    {"Impossible", {{{"recoveryToFobCost", "10000"}, {"recoveryToServiceFuelTokens", "-1"}}}},
};
constexpr Level kVehicleCost[] = {
    {"Trivial", {{{"vehicleCostPercent", "0"}, {"requiresUnlock", "False"}}}},
    {"Easy", {{{"vehicleCostPercent", "100"}, {"requiresUnlock", "False"}}}},
    {"Normal", {{{"vehicleCostPercent", "100"}, {"requiresUnlock", "True"}}}},
    {"Tough", {{{"vehicleCostPercent", "200"}, {"requiresUnlock", "True"}}}},
    {"Hard", {{{"vehicleCostPercent", "400"}, {"requiresUnlock", "True"}}}},
};

// Written in this order, one block per option, each closed with its own __type.
constexpr HardModeOption kHardModeOptions[] = {
    {"fuel", "HardModeFuelSettings", kFuel},
    {"realisticConvoys", "HardModeConvoySettings", kConvoys},
    {"bridges", "HardModeBridgeSettings", kBridges},
    {"objectiveReward", "HardModeRewardSettings", kRewards},
    {"recovery", "HardModeRecoverySettings", kRecovery},
    {"vehicleCost", "HardModeVehicleCostSettings", kVehicleCost},
};

void write_fields(ClsWriter& w, const Level& level) {
  for (const Field& f : level.fields)
    if (!f.key.empty()) w.token(f.key, f.token);
}

// ---- cargo converter recipes ---------------------------------------------------

struct Amount {
  std::string_view resource;  // empty: unused
  long long amount;
};

struct Recipe {
  std::string_view id;
  std::string_view building;
  // Unused input slots have an empty resource and are left out by write_amounts.
  std::array<Amount, 3> inputs;
  Amount output;
};

// Game data, not drawn: recipes are balanced by hand. Logs into long planks
// take a single unit, the floor of every input multiplier.
constexpr Recipe kRecipes[] = {
    {"concrete_slabs_from_cement",
     "concrete_plant",
     {{{"cement", 4}, {"sand", 6}, {"gravel", 6}}},
     {"concrete_slabs", 2}},
    {"bricks_from_sand", "brick_kiln", {{{"sand", 3}, {"fuel", 1}, {}}}, {"bricks", 4}},
    {"planks_from_short_logs", "sawmill", {{{"logs_short", 2}, {}, {}}}, {"planks", 3}},
    {"planks_from_long_logs", "sawmill", {{{"logs_long", 1}, {}, {}}}, {"planks", 2}},
    {"beams_from_scrap", "steel_mill", {{{"metal_scrap", 5}, {"fuel", 2}, {}}}, {"metal_beams", 2}},
    {"pipes_from_beams", "pipe_plant", {{{"metal_beams", 2}, {"fuel", 1}, {}}}, {"metal_pipes", 3}},
    {"glass_from_sand", "glass_works", {{{"sand", 8}, {"fuel", 2}, {}}}, {"glass", 1}},
    {"rebar_from_scrap", "rebar_mill", {{{"metal_scrap", 3}, {}, {}}}, {"rebar", 4}},
    {"asphalt_from_gravel", "asphalt_plant", {{{"gravel", 5}, {"fuel", 3}, {}}}, {"asphalt", 4}},
};

// Writes a list of ConverterRecipeItem elements. Empty slots are skipped before element() is
// called, so commas fall only between written items, and a recipe with one input gives a
// one-element list.
void write_amounts(ClsWriter& w, std::string_view key, std::span<const Amount> amounts) {
  w.open_list(key);
  for (const Amount& a : amounts) {
    if (a.resource.empty()) continue;
    w.element().quoted("resource", a.resource).integer("amount", a.amount);
    w.quoted("__type", "ConverterRecipeItem").close();
  }
  w.close();
}

}  // namespace

DemoEntry demo_hard_mode_settings() {
  ClsWriter w;
  for (const HardModeOption& option : kHardModeOptions) {
    w.open(option.key);
    // Only fuel and realisticConvoys have a single unnamed level, so only their fields stand
    // straight in the option block.
    if (option.levels.size() == 1 && option.levels[0].name.empty()) {
      write_fields(w, option.levels[0]);
    } else {
      w.open_list("levels");
      for (std::size_t i = 0; i < option.levels.size(); ++i) {
        w.element().quoted("name", option.levels[i].name);
        write_fields(w, option.levels[i]);
        w.quoted("__type", "HardModeLevel").close();
      }
      w.close();
    }
    w.quoted("__type", option.type).close();
  }
  w.quoted("__type", "HardModeSettings");
  return {std::string(kWizard) + "hard_mode/auto_hard_mode_settings.sso", w.take()};
}

DemoEntry demo_player_ranks(DemoRandom rng) {
  constexpr long long kRanks = 30;
  ClsWriter w;
  w.open_list("ranks");
  // Rank 1 is where every company starts; rank 2 comes after the first delivery.
  long long xp = 0;
  for (long long rank = 1; rank <= kRanks; ++rank) {
    // Rank 2 is pinned at 25 XP and never drawn. From rank 3 on, each step adds 300·rank +
    // 40·rank² plus 50 times a draw from rng.between(-2, 2). With draws of 0, rank 3 needs 25 +
    // 900 + 360 = 1285, and rank 4 needs 1285 + 1200 + 640 = 3125.
    if (rank == 2) xp = 25;
    if (rank > 2) xp += 300 * rank + 40 * rank * rank + 50 * rng.between(-2, 2);
    w.element().integer("rank", rank).integer("requiredXp", xp);
    // Rank 1 pays nothing; later ranks pay 2500 per rank, which is 75000 at rank 30.
    w.integer("moneyReward", rank == 1 ? 0 : 2500 * rank);
    // Integer division: ranks 1 to 4 get 2 slots, 5 to 9 get 3, and rank 30 gets 8.
    w.integer("garageSlots", 2 + rank / 5);
    w.quoted("__type", "PlayerRank").close();
  }
  w.close();
  w.quoted("__type", "PlayerRanksLibrary");
  return {std::string(kWizard) + "player_ranks/auto_player_ranks_library.sso", w.take()};
}

DemoEntry demo_recipe_library(DemoRandom rng) {
  ClsWriter w;
  w.open("recipes");
  for (const Recipe& r : kRecipes) {
    w.open(r.id).quoted("building", r.building);
    write_amounts(w, "inputResources", r.inputs);
    // The single output is viewed as a one-item span so it goes through the same list writer as
    // the inputs.
    write_amounts(w, "outputResources", std::span<const Amount>(&r.output, 1));
    // One draw per recipe, scaled by 10 so every duration is a multiple of ten.
    w.integer("duration", rng.between(6, 30) * 10);
    w.quoted("__type", "CargoConverterRecipe").close();
  }
  w.close();
  w.quoted("__type", "BuildingCargoConverterRecipeLibrary");
  return {std::string(kWizard) + "buildings/auto_building_cargo_converter_recipe_library.sso",
          w.take()};
}

}  // namespace haulvane::demo
