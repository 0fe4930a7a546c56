#include "demo/demo_economy_prices.h"

#include <string>
#include <string_view>
#include <vector>

#include "demo/cls_writer.h"

namespace haulvane::demo {

namespace {

constexpr std::string_view kWizard = "ssl/autogen_designer_wizard/";

// Whole-number percentage of a price, rounded half up (the game's own files
// hold integers only).
long long percent_of(long long price, long long percent) {
  return (price * percent + 50) / 100;
}

// ---- construction depot stores -------------------------------------------------

enum class StoreKind { common, mod, map };

struct DepotStore {
  std::string_view path;  // below ssl/autogen_designer_wizard/buildings/
  StoreKind kind;
};

constexpr DepotStore kDepotStores[] = {
    {"auto_building_store/auto_building_store.cls", StoreKind::common},
    {"mod_building/auto_mod_building_store/auto_mod_building_store.cls", StoreKind::mod},
    {"rb_map_01_storm_preparation/auto_map_01_building_store/auto_map_01_building_store.cls",
     StoreKind::map},
    {"rb_map_02_storm_aftermath/auto_map_02_building_store/auto_map_02_building_store.cls",
     StoreKind::map},
    {"rb_map_03_incommunicado/auto_map_03_building_store/auto_map_03_building_store.cls",
     StoreKind::map},
    {"rb_map_04_salt_mines/auto_map_04_building_store/auto_map_04_building_store.cls",
     StoreKind::map},
    {"rb_map_05_dam_break/auto_map_05_building_store/auto_map_05_building_store.cls",
     StoreKind::map},
    {"rb_map_06_sinkholes/auto_map_06_building_store/auto_map_06_building_store.cls",
     StoreKind::map},
    {"rb_map_07_rail_failure/auto_map_07_building_store/auto_map_07_building_store.cls",
     StoreKind::map},
    {"rb_map_08_contamination/auto_map_08_building_store/auto_map_08_building_store.cls",
     StoreKind::map},
    {"rb_map_09_sand_storm/auto_map_09_building_store/auto_map_09_building_store.cls",
     StoreKind::map},
    {"rb_map_10_geothermal/auto_map_10_building_store/auto_map_10_building_store.cls",
     StoreKind::map},
    {"rb_map_11_spring_renewal/auto_map_11_building_store/auto_map_11_building_store.cls",
     StoreKind::map},
    {"rb_map_12_autumn_finds/auto_map_12_building_store/auto_map_12_building_store.cls",
     StoreKind::map},
    {"rb_map_13_summer_drought/auto_map_13_building_store/auto_map_13_building_store.cls",
     StoreKind::map},
    {"rb_map_13_summer_drought/auto_map_13_building_store_v2/auto_map_13_building_store_v2.cls",
     StoreKind::map},
    {"rb_map_14_sandy_delta/auto_map_14_building_store/auto_map_14_building_store.cls",
     StoreKind::map},
};

struct DepotGood {
  std::string_view id;
  long long purchase;    // common store price
  long long sale_share;  // percent of the purchase price paid back; -1: not bought back
  bool everywhere;       // every store offers it
};

// Road cones cost 5 and fetch 2: at a tenth of the price they round to nothing.
constexpr DepotGood kDepotGoods[] = {
    {"bricks_pallet", 1200, 50, false},   {"cement_bags", 900, 50, false},
    {"planks_pack", 700, 50, true},       {"metal_beams_pack", 1500, 50, false},
    {"pipes_pack", 1300, 50, false},      {"concrete_slabs", 1800, 50, false},
    {"glass_crate", 1600, 45, false},     {"rebar_bundle", 1100, 50, false},
    {"fuel_barrels", 250, -1, false},     {"barrier_kit", 150, 40, false},
    {"warning_signs", 12, 40, false},     {"road_cones", 5, 40, true},
    {"prefab_wall_kit", 3500, 50, false}, {"bridge_segment_kit", 6000, 50, false},
};

// The map id of a map store: the path's first folder.
std::string_view store_map(std::string_view path) {
  return path.substr(0, path.find('/'));
}

std::string depot_store_text(const DepotStore& store, DemoRandom& rng) {
  struct Offer {
    const DepotGood* good;
    long long purchase;
  };
  // The common and mod stores carry the full range at list price; a map's
  // depot carries a share of it, priced for that map.
  std::vector<Offer> offers;
  for (const DepotGood& g : kDepotGoods) {
    long long percent = 100;
    if (store.kind == StoreKind::map) {
      if (!g.everywhere && !rng.chance(0.6)) continue;
      percent = rng.between(85, 130);
    }
    offers.push_back({&g, g.purchase < 50 ? g.purchase : percent_of(g.purchase, percent)});
  }

  ClsWriter w;
  // The mod store is written by hand in mod kits, without blanks around "=".
  if (store.kind == StoreKind::mod) w.separator("=");
  w.open_list("goods");
  for (std::size_t i = 0; i < offers.size(); ++i) {
    const DepotGood& g = *offers[i].good;
    w.element();
    w.quoted("id", g.id);
    w.integer("pricePurchase", offers[i].purchase);
    w.integer("priceSale", g.sale_share < 0 ? -1 : percent_of(offers[i].purchase, g.sale_share));
    w.integer("stock", rng.between(2, 12) * 5);
    w.quoted("__type", "BuildingStoreGood");
    w.close();
  }
  w.close();
  if (store.kind == StoreKind::map) w.quoted("mapId", store_map(store.path));
  w.quoted("__type", "BuildingStore");
  return w.take();
}

// ---- cargo shop, transfers, recycling ------------------------------------------

struct Cargo {
  std::string_view id;
  long long purchase;
  long long sale;       // -1: the shop does not buy it
  long long wholesale;  // bulk price per unit; 0: none
};

// Sand is cheap enough to hit the price floor at a low multiplier; fuel is
// sold but never bought back.
constexpr Cargo kCargo[] = {
    {"bricks", 120, 60, 0},      {"cement", 90, 45, 80},
    {"planks", 70, 35, 62},      {"logs_short", 50, 20, 0},
    {"logs_long", 80, 32, 0},    {"metal_beams", 150, 75, 0},
    {"metal_pipes", 130, 65, 0}, {"concrete_slabs", 180, 90, 0},
    {"glass", 160, 72, 0},       {"rebar", 110, 55, 0},
    {"insulation", 60, 24, 0},   {"gravel", 8, 4, 6},
    {"sand", 3, 1, 2},           {"fuel", 30, -1, 0},
};

long long jittered(long long value, DemoRandom& rng) {
  return value < 50 ? value : percent_of(value, rng.between(90, 110));
}

struct Scrap {
  std::string_view id;
  long long value;  // -1: not recyclable
};

// Glass shards are worth 1, the floor of every multiplier.
constexpr Scrap kScrap[] = {
    {"concrete_rubble", 150},   {"concrete_block_broken", 220},
    {"metal_scrap", 300},       {"rebar_scrap", 180},
    {"pipe_scrap", 260},        {"wooden_debris", 40},
    {"glass_shards", 1},        {"tire_pile", 25},
    {"vehicle_wreck_car", 900}, {"vehicle_wreck_truck", 2400},
    {"bus_wreck", 1800},        {"container_wreck", 1200},
    {"hazardous_barrel", -1},
};

struct Transport {
  std::string_view word;
  long long cost;  // per resource unit, the game's own figure
  bool compact;    // the opening written "word={"
};

constexpr Transport kTransports[] = {
    {"railway", 720, false},
    {"airway", 360, true},
    {"waterway", 480, false},
};

void write_value_block(ClsWriter& w, std::string_view key, long long value, std::string_view type) {
  w.open(key).integer("__value", value).quoted("__type", type).close();
}

}  // namespace

DemoEntries demo_depot_stores(DemoRandom rng) {
  DemoEntries out;
  for (const DepotStore& store : kDepotStores) {
    DemoRandom store_rng = rng.fork(store.path);
    out.push_back({std::string(kWizard) + "buildings/" + std::string(store.path),
                   depot_store_text(store, store_rng)});
  }
  return out;
}

DemoEntry demo_shop_prices(DemoRandom rng) {
  ClsWriter w;
  w.open("resources");
  for (const Cargo& c : kCargo) {
    const long long purchase = jittered(c.purchase, rng);
    w.open(c.id).integer("purchase", purchase);
    w.integer("sale", c.sale < 0 ? -1 : jittered(c.sale, rng));
    if (c.wholesale > 0) w.integer("wholesale", c.wholesale);
    w.quoted("__type", "ShopResourcePrice").close();
  }
  w.close();
  // Units one purchase may take: a limit, not a price ("Purchase" in capitals).
  w.integer("maxPurchase", 64);
  w.quoted("__type", "ShopResourcesPrices");
  return {std::string(kWizard) + "resource/auto_shop_resources_prices.sso", w.take()};
}

DemoEntry demo_intermap_prices() {
  ClsWriter w;
  // Mentions of the transport words that open no section, and a cost that
  // belongs to no transport type, come first.
  w.token("transportTypes", "[ \"railway\", \"airway\", \"waterway\" ]");
  write_value_block(w, "defaultTransferCost", 600, "IntermapCost");
  for (const Transport& t : kTransports) {
    if (t.compact)
      w.open_raw(std::string(t.word) + "={");
    else
      w.open(t.word);
    for (const Cargo& c : kCargo)
      if (c.sale >= 0) write_value_block(w, c.id, t.cost, "IntermapCost");
    w.quoted("__type", "IntermapTransportPrices").close();
    // Helicopter fuel is charged on top of the air freight, listed right after it.
    if (t.word == "airway") write_value_block(w, "helicopterFuelSurcharge", 40, "IntermapCost");
  }
  w.quoted("__type", "IntermapResourcesPrices");
  return {std::string(kWizard) + "resource/auto_intermap_resources_prices.sso", w.take()};
}

DemoEntry demo_recycling_values(DemoRandom rng) {
  ClsWriter w;
  w.open("objects");
  for (const Scrap& s : kScrap)
    write_value_block(w, s.id, s.value < 0 ? -1 : jittered(s.value, rng), "RecyclingValue");
  w.close();
  w.quoted("__type", "ResourcesRecyclingValueLibrary");
  return {std::string(kWizard) + "resource/auto_resources_recycling_value_library.sso", w.take()};
}

}  // namespace haulvane::demo
