#pragma once
// The price files of the demo pak: the 17 construction depot stores (common,
// mod and per map), the cargo shop's buy and sell prices, the transfer costs
// between maps per transport type and the scrap values of recyclable objects.
// Besides ordinary prices they hold the values the price rules must skip or
// clamp: goods that are never bought back (-1), prices too cheap to survive a
// low multiplier, keys that merely contain a price key.

#include "demo/demo_entries.h"
#include "demo/demo_random.h"

namespace haulvane::demo {

// The depot stores, in the game's fixed order of store files.
DemoEntries demo_depot_stores(DemoRandom rng);

DemoEntry demo_shop_prices(DemoRandom rng);
DemoEntry demo_intermap_prices();
DemoEntry demo_recycling_values(DemoRandom rng);

}  // namespace haulvane::demo
