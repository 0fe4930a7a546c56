/*
 * Gathers the economy and progression entries in a fixed order, starting with the truck library
 * and ending with the recipes. Each generator that draws random values gets a fork of rng named
 * for it, while intermap prices and hard mode settings take no stream.
 */
#include "demo/demo_mod_economy.h"

#include <utility>

#include "demo/demo_economy_prices.h"
#include "demo/demo_economy_progression.h"
#include "demo/demo_economy_trucks.h"

namespace haulvane::demo {

DemoEntries demo_economy_entries(const std::vector<std::string>& vehicle_ids, DemoRandom rng) {
  // One stream per file, so that what one file draws leaves the others alone.
  DemoEntries out;
  out.push_back(demo_truck_library(vehicle_ids, rng.fork("truck_library")));
  for (DemoEntry& store : demo_depot_stores(rng.fork("depot_stores")))
    out.push_back(std::move(store));
  out.push_back(demo_shop_prices(rng.fork("shop_prices")));
  out.push_back(demo_intermap_prices());
  out.push_back(demo_recycling_values(rng.fork("recycling_values")));
  out.push_back(demo_hard_mode_settings());
  out.push_back(demo_player_ranks(rng.fork("player_ranks")));
  out.push_back(demo_recipe_library(rng.fork("recipes")));
  return out;
}

}  // namespace haulvane::demo
