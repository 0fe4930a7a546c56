#include "demo/demo_economy_trucks.h"

#include <set>
#include <string_view>

#include "demo/cls_writer.h"
#include "game/game_data.h"
#include "pak/vehicle_layout.h"

namespace haulvane::demo {

namespace {

// How a block is written. The game writes nearly all of them plainly; the
// others are the shapes that hand-edited or patched libraries take.
enum class Form {
  plain,
  quoted_name,      // "id"   =   {
  sell_before_buy,  // sellCost is listed above buyCost
  crlf,             // the block's lines end with CR LF
  compact_buy,      // buyCost=-1
};

struct FixedTruck {
  std::string_view id;
  long long buy;
  long long sell;
  bool unlocking;
  Form form;
};

// Trucks whose figures are not drawn: rusty variants with a price, with a price
// but no sale (-1), with none to buy (-1 and 0), cheap rusty trailers whose
// share rounds to a tie or to nothing, and one AI-only crane.
constexpr FixedTruck kFixedTrucks[] = {
    {"kronenwerk_l34_dozer_old", 50000, 0, true, Form::plain},
    {"baikal_5916_crane_old", 72000, -1, true, Form::plain},
    {"mule_t1_cargo_old", -1, -1, true, Form::plain},
    {"vostok_tk53krot_cable_layer_old", 0, 0, true, Form::quoted_name},
    {"don_72malamute_scout_trailer_old", 50, 0, true, Form::crlf},
    {"tuz_119lynx_scout_trailer_old", 2, 0, true, Form::plain},
    {"tuz_303karelian_scout_old", 31000, 0, true, Form::sell_before_buy},
    {"n_and_s_260gantry_crane_railroad_80m", -1, -1, false, Form::compact_buy},
};

struct PriceClass {
  std::string_view word;  // first class whose word the id contains
  long long lo;
  long long hi;
};

constexpr PriceClass kPriceClasses[] = {
    {"trailer", 6000, 16000},       {"heavy_crane", 140000, 210000},
    {"crane", 70000, 120000},       {"bridgelayer", 120000, 180000},
    {"dumptruck", 60000, 110000},   {"harvester", 90000, 150000},
    {"forwarder", 70000, 110000},   {"paver", 80000, 120000},
    {"roller", 40000, 70000},       {"dozer", 60000, 100000},
    {"transporter", 90000, 140000}, {"scout", 16000, 42000},
    {"cargo", 45000, 90000},        {"", 40000, 90000},
};

struct Truck {
  std::string id;
  long long buy = 0;
  long long sell = 0;
  long long rank = 1;
  bool unlocking = false;
  Form form = Form::plain;
};

const FixedTruck* fixed_truck(std::string_view id) {
  for (const FixedTruck& f : kFixedTrucks)
    if (f.id == id) return &f;
  return nullptr;
}

long long class_price(std::string_view id, DemoRandom& rng) {
  for (const PriceClass& c : kPriceClasses)
    if (id.find(c.word) != std::string_view::npos) return rng.between(c.lo / 500, c.hi / 500) * 500;
  return 50000;
}

Truck make_truck(std::string_view id, DemoRandom& rng) {
  Truck t;
  t.id = id;
  t.rank = rng.between(1, 25);
  if (const FixedTruck* f = fixed_truck(id)) {
    t.buy = f->buy;
    t.sell = f->sell;
    t.unlocking = f->unlocking;
    t.form = f->form;
    return t;
  }
  if (id.find("_old") != std::string_view::npos) {
    // Found on the maps, priced like the truck but worth nothing to the dealer.
    t.buy = class_price(id, rng);
    t.sell = 0;
    t.unlocking = true;
    return t;
  }
  t.unlocking = rng.chance(0.25);
  const bool ai_only = game::is_blocked_truck(id);
  if (ai_only) t.unlocking = false;
  if (ai_only || id.starts_with("base_") || (t.unlocking && rng.chance(0.5))) {
    t.buy = -1;
    t.sell = -1;
  } else {
    t.buy = class_price(id, rng);
    t.sell = t.buy / 2;
  }
  return t;
}

// Catalogue first, then the made-up rusty variants, extra content, AI-only
// trucks, and last the demo vehicles the catalogue does not know.
std::vector<std::string> library_ids(const std::vector<std::string>& vehicle_ids) {
  std::vector<std::string> ids;
  std::set<std::string, std::less<>> seen;
  auto add = [&](std::string_view id) {
    if (seen.insert(std::string(id)).second) ids.emplace_back(id);
  };
  for (std::string_view id : game::ALL_TRUCKS) add(id);
  for (const FixedTruck& f : kFixedTrucks)
    if (f.id.find("_old") != std::string_view::npos) add(f.id);
  for (std::string_view id : game::EXTRA_TRUCKS) add(id);
  for (std::string_view id : game::BLOCKED_TRUCKS) add(id);
  for (const std::string& id : vehicle_ids) add(id);
  return ids;
}

void write_truck(ClsWriter& w, const Truck& t) {
  if (t.form == Form::crlf) w.line_end("\r\n");
  if (t.form == Form::quoted_name)
    w.open_raw("\"" + t.id + "\"   =   {");
  else
    w.open(t.id);

  auto buy = [&] {
    if (t.form == Form::compact_buy) w.separator("=");
    w.integer("buyCost", t.buy);
    w.separator(kClsSeparator);
  };
  auto sell = [&] { w.integer("sellCost", t.sell); };

  if (t.form == Form::sell_before_buy) sell();
  buy();
  // A nested typed block between buyCost and sellCost: only TruckInfo ends a truck.
  w.open("unlockRequirements").integer("rank", t.rank);
  w.quoted("__type", "TruckUnlockRequirements").close();
  if (t.form != Form::sell_before_buy) sell();
  w.boolean("isUnlockingInObjective", t.unlocking);
  w.quoted("__type", "TruckInfo").close();
  w.line_end("\n");
}

}  // namespace

DemoEntry demo_truck_library(const std::vector<std::string>& vehicle_ids, DemoRandom rng) {
  ClsWriter w;
  w.open("trucks");
  for (const std::string& id : library_ids(vehicle_ids)) {
    // Each truck draws from its own stream, so adding a vehicle changes no other block.
    DemoRandom truck_rng = rng.fork(id);
    write_truck(w, make_truck(id, truck_rng));
  }
  w.close();
  w.quoted("__type", "TruckLibrary");
  return {std::string(pak::TRUCKS_ZIP_PREFIX) + "auto_truck_library.sso", w.take()};
}

}  // namespace haulvane::demo
