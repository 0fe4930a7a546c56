/*
 * Builds the CompleteSave JSON from a career plan. demo_save_document splits the slot generator
 * into named streams (general, trucks, maps, stats) so that each section draws on its own. It
 * plans the fleet once and fills the company values, the per-map progress, purposes, coins,
 * resources and buildings, and the truck lists from that one Fleet. The `world` generator is
 * forked by map id, so a map's building layout, purpose count and resource capacity depend only on
 * the world seed and the id. The trucks stream is read by plan_fleet, then unlocked_trucks, then
 * deployed_trucks, so reordering those calls changes every value they draw.
 */
#include "demo/demo_save_document.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "game/game_data.h"

namespace haulvane::demo {

namespace {

using game::ALL_TRUCKS;

bool late(const DemoCareer& c) {
  return c.stage == DemoStage::late;
}

// "rb_map_04_salt_mines" -> "map_04", the stem of ids the game gives per map.
std::string map_stem(std::string_view map_id) {
  std::string_view s = map_id.starts_with("rb_") ? map_id.substr(3) : map_id;
  // An id shorter than six characters is kept whole, e.g. "rb_m1" gives "m1".
  return std::string(s.substr(0, std::min<std::size_t>(6, s.size())));
}

// Pads only when n is below 10: 7 gives "07", while 12 and 123 stay as they are.
std::string two_digit(long long n) {
  // Appended, not "0" + text: GCC 12 at -O3 warns falsely (-Wrestrict) on a
  // one-character literal joined to a string.
  std::string out = n < 10 ? "0" : "";
  out += std::to_string(n);
  return out;
}

template <class T>
void shuffle(std::vector<T>& items, DemoRandom& rng) {
  // Fisher-Yates from the back: position i-1 swaps with an index drawn from [0, i-1]. A list of n
  // items draws n-1 numbers, and a list of 0 or 1 items draws none.
  for (std::size_t i = items.size(); i > 1; --i) {
    const auto j = static_cast<std::size_t>(rng.between(0, static_cast<long long>(i) - 1));
    std::swap(items[i - 1], items[j]);
  }
}

std::string hex_uid(DemoRandom& rng) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::uint64_t v = rng.next();
  std::string out(16, '0');
  // The 16 nibbles of one draw are written lowest first, so the text is the number's hex digits in
  // reverse order.
  for (char& c : out) {
    c = kDigits[v & 0xF];
    v >>= 4;
  }
  return out;
}

JsonArray text_array(const std::vector<std::string>& items) {
  JsonArray out;
  for (const std::string& s : items) out.emplace_back(s);
  return out;
}

// The trucks of a career: what is owned (in the order it was bought, with the
// copy numbers the game gives each copy), locked, newly unlocked, and ever
// owned (for the achievements).
struct Fleet {
  // Each id with its copy numbers, in purchase order; the stored-only truck comes last in a late
  // career.
  std::vector<std::pair<std::string, std::vector<int>>> owned;
  std::vector<std::string> locked;
  // The last purchases, which the save lists as newly unlocked.
  std::vector<std::string> fresh;
  std::vector<std::string> ever_owned;
  std::string stored_only;  // owned but never driven: a blocked crane
};

Fleet plan_fleet(const DemoCareer& career, const std::vector<std::string>& vehicle_ids,
                 DemoRandom& rng) {
  // Variants the game keeps as "base_" ids are never bought on their own.
  std::vector<std::string> demo_pool;
  // Filters duplicate demo ids and, below, keeps every demo id out of other_pool, so no id sits in
  // both pools.
  std::unordered_set<std::string> seen;
  for (const std::string& id : vehicle_ids) {
    // Empty ids, "base_" variants and blocked trucks never join the demo pool.
    if (id.empty() || id.starts_with("base_") || game::is_blocked_truck(id)) continue;
    if (seen.insert(id).second) demo_pool.push_back(id);
  }
  std::vector<std::string> other_pool;
  for (std::string_view id : ALL_TRUCKS) {
    if (id.starts_with("base_") || seen.contains(std::string(id))) continue;
    other_pool.emplace_back(id);
  }

  const bool is_late = late(career);
  shuffle(demo_pool, rng);
  shuffle(other_pool, rng);
  // A late career buys three fifths of the demo pool, rounded up: 7 ids gives (21 + 4) / 5 = 5. An
  // early career buys at most three.
  std::size_t demo_n =
      is_late ? (demo_pool.size() * 3 + 4) / 5 : std::min<std::size_t>(3, demo_pool.size());
  // With no demo vehicles an early career takes four catalogue trucks instead of two; the next
  // line caps either count at the pool size.
  std::size_t other_n = is_late ? 9 : (demo_pool.empty() ? 4 : 2);
  other_n = std::min(other_n, other_pool.size());

  std::vector<std::string> bought(demo_pool.begin(), demo_pool.begin() + demo_n);
  if (is_late) {
    // A vehicle that only the demo pak has (not in the catalogue) is always
    // among a long career's trucks, so such ids show up in the save too.
    auto made_up = std::find_if(demo_pool.begin() + demo_n, demo_pool.end(), [](const auto& id) {
      return std::find(ALL_TRUCKS.begin(), ALL_TRUCKS.end(), id) == ALL_TRUCKS.end();
    });
    if (made_up != demo_pool.end()) bought.push_back(*made_up);
  }
  bought.insert(bought.end(), other_pool.begin(), other_pool.begin() + other_n);
  // A second shuffle mixes demo and catalogue trucks. This order is the purchase order that copy
  // numbers, fresh and drivable() follow.
  shuffle(bought, rng);
  if (is_late) {
    std::vector<std::string> extras;
    for (std::string_view id : game::EXTRA_TRUCKS)
      if (std::find(bought.begin(), bought.end(), id) == bought.end()) extras.emplace_back(id);
    // Only a truck not yet bought qualifies, and it is appended last, so it always falls among the
    // late career's fresh trucks.
    if (!extras.empty()) bought.push_back(rng.pick(extras));
  }

  Fleet fleet;
  for (std::size_t i = 0; i < bought.size(); ++i) {
    int copies = 1;
    // The first truck always gets two copies. A late career can then set any truck to three,
    // whatever was chosen here.
    if (i == 0 || rng.chance(is_late ? 0.3 : 0.15)) copies = 2;
    if (is_late && rng.chance(0.1)) copies = 3;
    // A sold copy leaves a gap in the copy numbers.
    const bool gap = is_late && copies >= 2 && i > 0 && rng.chance(0.25);
    std::vector<int> numbers;
    // With a gap, number 1 is skipped: two copies give {0, 2} and three give {0, 2, 3}. Without
    // one they run 0, 1, 2. The first truck never gets a gap.
    for (int n = 0, made = 0; made < copies; ++n) {
      if (gap && n == 1) continue;
      numbers.push_back(n);
      ++made;
    }
    fleet.owned.emplace_back(bought[i], std::move(numbers));
  }
  if (is_late) {
    // Added to owned only, not to bought, so it stays out of fresh and ever_owned.
    fleet.stored_only = std::string(game::BLOCKED_TRUCKS[0]);
    fleet.owned.emplace_back(fleet.stored_only, std::vector<int>{0});
  }

  std::unordered_set<std::string> owned_ids;
  for (const auto& [id, copies] : fleet.owned) owned_ids.insert(id);
  std::vector<std::string> not_owned;
  for (const std::string& id : demo_pool)
    if (!owned_ids.contains(id)) not_owned.push_back(id);
  for (const std::string& id : other_pool)
    if (!owned_ids.contains(id)) not_owned.push_back(id);
  shuffle(not_owned, rng);
  // The shuffled unowned ids from both pools are cut to their first 5 (late) or 16 (early) as
  // locked trucks.
  const std::size_t locked_n = std::min<std::size_t>(is_late ? 5 : 16, not_owned.size());
  fleet.locked.assign(not_owned.begin(), not_owned.begin() + locked_n);

  const std::size_t n = bought.size();
  // Late keeps the last two purchases (all of them when there are two or fewer), e.g. n = 9 keeps
  // indices 7 and 8. Early keeps everything after the first two.
  const std::size_t fresh_from = is_late ? (n > 2 ? n - 2 : 0) : std::min<std::size_t>(2, n);
  fleet.fresh.assign(bought.begin() + fresh_from, bought.end());
  fleet.ever_owned = bought;
  // A truck sold long ago still counts for the achievements.
  if (is_late && locked_n < not_owned.size()) fleet.ever_owned.push_back(not_owned[locked_n]);
  return fleet;
}

// The trucks that can be driven (not the stored-only crane), in purchase order.
std::vector<std::string> drivable(const Fleet& fleet) {
  std::vector<std::string> out;
  for (const auto& [id, copies] : fleet.owned)
    if (id != fleet.stored_only) out.push_back(id);
  return out;
}

JsonObject deployed_truck(const std::string& id, DemoRandom& rng) {
  JsonObject t;
  t["name"] = id;
  t["uid"] = hex_uid(rng);
  t["position"] = JsonObject{{"x", rng.rounded(-1750.0, 1750.0, 3)},
                             {"y", rng.rounded(14.0, 236.0, 3)},
                             {"z", rng.rounded(-1750.0, 1750.0, 3)}};
  t["rotationY"] = rng.rounded(-180.0, 180.0, 2);
  t["fuel"] = rng.rounded(6.0, 410.0, 2);
  t["engineDamage"] = rng.rounded(0.0, 0.55, 3);
  t["wheelsDamage"] = rng.rounded(0.0, 0.4, 3);
  t["isCargoLoaded"] = rng.chance(0.4);
  return t;
}

// "trucks": per map where the career has work going on, the trucks standing
// there; never more copies of a truck than are owned. The first such map has
// one truck twice.
JsonObject deployed_trucks(const DemoCareer& career, const Fleet& fleet, DemoRandom& rng) {
  // Starts at each id's number of copies and drops by one for each truck placed, across all maps.
  std::map<std::string, int> spare;
  for (const auto& [id, copies] : fleet.owned) spare[id] = static_cast<int>(copies.size());
  JsonObject out;
  bool doubled = false;
  for (const DemoMapPlan& m : career.maps) {
    if (!m.trucks_deployed) continue;
    std::vector<std::string> pool;
    // The pool is rebuilt for each map from the trucks that still have a copy left.
    for (const std::string& id : drivable(fleet))
      if (spare[id] > 0) pool.push_back(id);
    shuffle(pool, rng);
    const std::size_t want =
        static_cast<std::size_t>(late(career) ? rng.between(2, 5) : rng.between(1, 2));
    JsonArray trucks;
    for (std::size_t i = 0; i < pool.size() && i < want; ++i) {
      // The first truck with two spare copies is placed twice, on whichever map it comes up; after
      // that every truck is placed once. Because want limits distinct ids, that map can hold want
      // + 1 trucks.
      const int times = !doubled && spare[pool[i]] >= 2 ? 2 : 1;
      doubled = doubled || times == 2;
      for (int k = 0; k < times; ++k) {
        trucks.emplace_back(deployed_truck(pool[i], rng));
        --spare[pool[i]];
      }
    }
    // A map whose pool had run out gets no entry at all.
    if (trucks.empty()) continue;
    JsonObject entry;
    entry["trucks"] = std::move(trucks);
    entry["trailers"] = JsonArray();
    out[m.id] = std::move(entry);
  }
  return out;
}

// Lists every owned id, the stored-only crane included, with its copy numbers.
JsonObject stored_trucks(const Fleet& fleet) {
  JsonObject out;
  for (const auto& [id, copies] : fleet.owned) {
    JsonArray numbers;
    for (int n : copies) numbers.emplace_back(n);
    out[id] = std::move(numbers);
  }
  return out;
}

// Per unlocked map, the owned trucks that may be used there.
JsonObject unlocked_trucks(const DemoCareer& career, const Fleet& fleet, DemoRandom& rng) {
  const std::vector<std::string> ids = drivable(fleet);
  JsonObject out;
  for (const DemoMapPlan& m : career.maps) {
    JsonArray list;
    for (const std::string& id : ids)
      if (rng.chance(late(career) ? 0.55 : 0.8)) list.emplace_back(id);
    // A map where every chance failed still lists the first drivable truck. With no drivable
    // trucks, the list stays empty.
    if (list.empty() && !ids.empty()) list.emplace_back(ids.front());
    out[m.id] = std::move(list);
  }
  return out;
}

// A map's buildings are the same in every slot (from `world`); how many are
// found and built follows the map's progress.
JsonArray buildings(const DemoMapPlan& m, DemoRandom world, DemoRandom& rng) {
  static constexpr std::string_view kKinds[] = {
      "bridge",       "fob",    "warehouse",     "sawmill",   "concrete_plant",
      "fuel_station", "garage", "asphalt_plant", "crane_base"};
  // total and each building's kind come from layout, so they are the same in every slot; only
  // discovery, completion and stage use the slot's rng.
  DemoRandom layout = world.fork(m.id).fork("buildings");
  const long long total = layout.between(7, 15);
  const double share = m.progress / 100.0;
  // Discovery runs 25 points ahead of progress. With total 10 at progress 40, llround(10 * 0.65) =
  // 7 buildings are discovered and min(7, llround(7 * 0.4)) = 3 are done.
  long long discovered = m.completed ? total : std::llround(total * std::min(1.0, share + 0.25));
  // Only a completed map draws here: all of its buildings are done, or, with a 30% chance, all but
  // the last.
  long long done = m.completed ? total - (rng.chance(0.3) ? 1 : 0)
                               : std::min(discovered, std::llround(discovered * share));
  const std::string stem = map_stem(m.id);
  JsonArray out;
  for (long long i = 0; i < total; ++i) {
    const std::string_view kind =
        kKinds[static_cast<std::size_t>(layout.between(0, std::ssize(kKinds) - 1))];
    // Both flags follow the index, so the done buildings are always a prefix of the discovered
    // ones.
    const bool is_discovered = i < discovered;
    const bool is_done = i < done;
    JsonObject b;
    b["id"] = stem + "_" + std::string(kind) + "_" + two_digit(i + 1);
    b["type"] = kind;
    b["isDiscovered"] = is_discovered;
    b["isDone"] = is_done;
    // A discovered building that is not done draws a stage from 0 to 2. An undiscovered one stays
    // at 0 without a draw.
    b["stage"] = is_done ? 3 : (is_discovered ? rng.between(0, 2) : 0);
    out.emplace_back(std::move(b));
  }
  return out;
}

JsonObject level_purposes(const DemoMapPlan& m, DemoRandom world) {
  DemoRandom layout = world.fork(m.id).fork("purposes");
  const long long count = layout.between(5, 12);
  // Rounded to the nearest: 7 purposes at progress 50 gives llround(3.5) = 4 done, always the
  // first ones.
  const long long done = std::llround(count * (m.progress / 100.0));
  const std::string stem = map_stem(m.id);
  JsonArray purposes;
  for (long long i = 0; i < count; ++i) {
    purposes.emplace_back(
        JsonObject{{"id", stem + "_obj_" + two_digit(i + 1)}, {"isDone", i < done}});
  }
  JsonObject out;
  out["infiniteRecoveryCoins"] = m.completed;
  out["purposes"] = std::move(purposes);
  return out;
}

// Eight resource counts; 4 to 7 are logs, steel beams, concrete, steel pipes.
JsonObject fob_resources(const DemoMapPlan& m, bool is_late, DemoRandom world, DemoRandom& rng) {
  // Late raises only the upper bounds, e.g. logs go from 3..24 to 3..96.
  const long long scale = is_late ? 4 : 1;
  JsonArray res;
  for (int i = 0; i < 4; ++i) res.emplace_back(rng.between(0, 9 * scale));
  res.emplace_back(rng.between(3, 24 * scale));  // logs
  res.emplace_back(rng.between(1, 12 * scale));  // steel beams
  res.emplace_back(rng.between(2, 15 * scale));  // concrete
  res.emplace_back(rng.between(0, 9 * scale));   // steel pipes
  JsonObject out;
  out["resources"] = std::move(res);
  // The capacity comes from the world stream per map, so it is the same in every slot.
  out["capacity"] = world.fork(m.id).fork("fob").between(240, 480);
  return out;
}

JsonObject hardmode_options(bool is_late) {
  JsonObject o;
  if (is_late) {
    // A player who raised the stakes over time; quarry zones were never set.
    o["fuel"] = true;
    o["convoyTerrainDeformationEnable"] = true;
    o["realisticConvoys"] = false;
    o["bridges"] = 2;
    o["objectiveReward"] = 1;
    o["quarryZones"] = nullptr;
    o["recovery"] = 1;
    o["vehicleCost"] = 3;
  } else {
    o["fuel"] = false;
    o["convoyTerrainDeformationEnable"] = false;
    o["realisticConvoys"] = true;
    o["bridges"] = 0;
    o["objectiveReward"] = 0;
    o["quarryZones"] = 1;
    o["recovery"] = 0;
    o["vehicleCost"] = 2;
  }
  return o;
}

JsonObject profile_statistics(bool is_late, long long money, DemoRandom& rng) {
  // Draws once, from whichever range fits the stage, so each statistic uses one output.
  auto pick = [&](long long early_lo, long long early_hi, long long late_lo, long long late_hi) {
    return is_late ? rng.between(late_lo, late_hi) : rng.between(early_lo, early_hi);
  };
  JsonObject s;
  s["vehiclesReachedRouteEnd"] = pick(4, 12, 310, 590);
  s["vehiclesRecovered"] = pick(1, 5, 41, 118);
  s["resourcesRecycled"] = pick(9, 38, 812, 1966);
  s["resourcesPurchased"] = pick(31, 87, 1523, 3481);
  s["bridgesBuilt"] = pick(0, 2, 26, 59);
  // Earned over the career: what is in the bank plus what was spent.
  s["totalMoneyEarned"] = money + pick(22'000, 61'000, 4'210'000, 8'090'000);
  s["totalSunkenTruck"] = pick(0, 1, 3, 14);
  s["cargoDelivered"] = pick(14, 52, 2100, 4700);
  s["winchUses"] = pick(6, 40, 900, 2600);
  s["averageConvoySpeed"] = rng.rounded(14.0, 27.5, 2);
  s["fuelConsumed"] = is_late ? rng.rounded(180000.0, 420000.0, 2) : rng.rounded(900.0, 4200.0, 2);
  s["longestTrip"] = rng.rounded(2400.0, is_late ? 19000.0 : 6500.0, 2);
  return s;
}

JsonArray level_ids(const DemoCareer& career, bool completed_only) {
  JsonArray out;
  for (const DemoMapPlan& m : career.maps)
    if (!completed_only || m.completed) out.emplace_back(m.id);
  return out;
}

}  // namespace

Json demo_save_document(const DemoCareer& career, const std::vector<std::string>& vehicle_ids,
                        DemoRandom world, DemoRandom rng) {
  const bool is_late = late(career);
  // Each section gets its own named stream, so drawing more in one section leaves the others'
  // values unchanged.
  DemoRandom general = rng.fork("general");
  DemoRandom trucks = rng.fork("trucks");
  DemoRandom maps = rng.fork("maps");
  DemoRandom stats = rng.fork("stats");
  // Planned first on the trucks stream; unlocked_trucks and deployed_trucks continue that same
  // stream afterwards.
  const Fleet fleet = plan_fleet(career, vehicle_ids, trucks);

  static const std::vector<std::string> kLateNames = {"Bärenfels Bau & Transport",
                                                      "Kestrel Ridge Haulage", "Øresund Heavy Lift",
                                                      "Northline Earthworks"};
  static const std::vector<std::string> kEarlyNames = {"Second Shift Logistics", "Muddy Boots Co.",
                                                       "Lakehead Salvage"};

  JsonObject v;
  v["companyName"] = general.pick(is_late ? kLateNames : kEarlyNames);
  const long long money =
      is_late ? general.between(1'812'000, 3'874'000) : general.between(38'150, 95'870);
  v["money"] = money;
  const long long xp = is_late ? general.between(181'000, 318'000) : general.between(3'100, 8'900);
  v["xp"] = xp;
  // Rank grows with the square root of xp: 3,600 xp gives 1 + sqrt(9) = 4, and 250,000 xp gives 1
  // + sqrt(625) = 26.
  v["rank"] = 1 + static_cast<long long>(std::sqrt(static_cast<double>(xp) / 400.0));
  v["skipTutorial"] = is_late;
  v["completedSideObjectivesCount"] = is_late ? general.between(71, 118) : general.between(2, 6);
  v["gameTime"] =
      is_late ? general.rounded(962'000.0, 1'148'000.0, 2) : general.rounded(14'200.0, 25'800.0, 2);
  v["totalDistance"] =
      is_late ? general.rounded(3.81e6, 5.19e6, 2) : general.rounded(52'000.0, 97'500.0, 2);
  v["asphaltPaved"] =
      is_late ? general.rounded(14'100.0, 25'900.0, 2) : general.rounded(118.0, 596.0, 2);
  v["sandMound"] = is_late ? general.rounded(5'020.0, 8'980.0, 2) : general.rounded(41.0, 297.0, 2);
  v["roadPlanBuiltRoads"] = is_late ? general.between(141, 229) : general.between(3, 9);
  v["passedAiTrucks"] = is_late ? general.between(903, 1687) : general.between(21, 58);
  v["lastLoadedLevel"] = career.last_map;
  // The elements of a braced list are evaluated left to right, so the month, day, hours and
  // minutes are drawn in that order.
  v["saveTimeSerializable"] =
      JsonObject{{"year", 2025},
                 {"month", general.between(is_late ? 4 : 7, is_late ? 6 : 9)},
                 {"day", general.between(1, 28)},
                 {"hours", general.between(0, 23)},
                 {"minutes", general.between(0, 59)}};
  v["hardmodeOptions"] = hardmode_options(is_late);

  v["unlockedLevels"] = level_ids(career, false);
  v["completedLevels"] = level_ids(career, true);
  JsonObject progress, purposes, coins, fobs, built;
  // For each map in catalogue order, the maps stream is drawn for coins, then resources, then
  // buildings, so adding a map shifts the values of every map after it.
  for (const DemoMapPlan& m : career.maps) {
    progress[m.id] = m.progress;
    purposes[m.id] = level_purposes(m, world);
    coins[m.id] =
        m.completed ? maps.between(0, 4) : maps.between(is_late ? 3 : 2, is_late ? 14 : 5);
    fobs[m.id] = fob_resources(m, is_late, world, maps);
    built[m.id] = buildings(m, world, maps);
  }
  v["levelsProgress"] = std::move(progress);
  v["levelsPurposes"] = std::move(purposes);
  v["recoveryCoins"] = std::move(coins);
  v["fobsResources"] = std::move(fobs);
  v["buildings"] = std::move(built);

  v["storedTrucks"] = stored_trucks(fleet);
  v["lockedTrucks"] = text_array(fleet.locked);
  v["newUnlockedTrucks"] = text_array(fleet.fresh);
  v["storedTrucksForAchievement"] = text_array(fleet.ever_owned);
  // Must run before deployed_trucks: both draw from the trucks stream after plan_fleet.
  v["unlockedTrucks"] = unlocked_trucks(career, fleet, trucks);
  v["trucks"] = deployed_trucks(career, fleet, trucks);
  // Uses the same money value as the "money" member, so the total earned is never below what is in
  // the bank.
  v["profileStatistics"] = profile_statistics(is_late, money, stats);

  JsonObject doc;
  doc["SslType"] = "CompleteSave";
  doc["SslValue"] = std::move(v);
  return doc;
}

}  // namespace haulvane::demo
