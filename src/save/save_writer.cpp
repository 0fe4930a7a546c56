/*
 * Applies an edit request to a save's "SslValue" object in place. apply_save_edit first checks
 * that every required request member exists and that each map has a text id, then runs the
 * appliers in a fixed order, each rewriting its own members. Truck edits go through TruckLists,
 * which holds references to four truck members. apply_truck rebuilds a truck's stored copy
 * numbers, trims the maps' deployed copies and updates the lock, new and achievement lists. The
 * maps list is read once into MapEntry pointers and shared by apply_maps and apply_buildings.
 * unlock_map_trucks reads "storedTrucks" and "unlockedLevels" as the earlier steps left them, so
 * it must run after them.
 */
#include "save/save_writer.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/helpers.h"
#include "core/json_access.h"
#include "core/json_text.h"
#include "game/game_data.h"
#include "save/save_values.h"

namespace haulvane::save {

namespace {

// A copy count beyond this is a damaged or hostile request, not a garage: the
// copy numbers are built one by one.
constexpr std::int64_t kMaxCopies = 100000;

// Returns the member itself without checking its type, and throws "missing <what>" so the message
// names the request path.
const Json& required(const JsonObject& obj, std::string_view key, std::string_view what) {
  const Json* v = obj.if_contains(key);
  if (!v) throw std::runtime_error("missing " + std::string(what));
  return *v;
}

// The key doubles as the path in the messages, since these members sit at the top of the request.
const JsonObject& required_object(const JsonObject& obj, std::string_view key) {
  return expect_object(required(obj, key, key), key);
}

const JsonArray& required_array(const JsonObject& obj, std::string_view key) {
  return expect_array(required(obj, key, key), key);
}

std::string required_text(const JsonObject& obj, std::string_view key, const std::string& what) {
  const Json& v = required(obj, key, what);
  if (!v.is_string()) throw std::runtime_error(what + " is not a text: " + value_brief(v));
  return std::string(v.get_string());
}

// The value as a whole number when it is one (1.0 and true count, as the
// game's copy numbers compare by value).
std::optional<std::int64_t> exact_whole(const Json& v) {
  // A double with a fraction is refused before conversion: 2.0 gives 2, while 2.5 gives nothing
  // and so is never taken as a copy number.
  if (v.is_double() && v.get_double() != std::trunc(v.get_double())) return std::nullopt;
  if (v.is_number() || v.is_bool()) return whole_number(v);
  return std::nullopt;
}

// Appended, not "i" + text: GCC 12 at -O3 warns falsely (-Wrestrict) on a
// one-character literal joined to a string.
std::string tagged(char tag, std::string_view body) {
  std::string key(1, tag);
  key += body;
  return key;
}

// Equal keys for values that compare equal by value: 1, 1.0 and true are one copy.
std::string copy_key(const Json& v) {
  if (std::optional<std::int64_t> n = exact_whole(v)) return tagged('i', std::to_string(*n));
  if (v.is_uint64()) return tagged('i', std::to_string(v.get_uint64()));
  if (v.is_double()) {
    const double d = v.get_double();
    // This is reached only when exact_whole gave nothing. A finite whole double is printed without
    // a fraction so that it keys like an integer. The 400 bytes hold any such double, the largest
    // having 309 digits. NaN and infinities fall through to the 'd' key.
    if (d == std::trunc(d) && std::isfinite(d)) {
      char buf[400];
      std::snprintf(buf, sizeof buf, "i%.0f", d);
      return buf;
    }
    return tagged('d', json_text::float_repr(d));
  }
  if (v.is_string()) return tagged('s', v.get_string());
  // The one-letter tags keep kinds apart: the text "1" keys as "s1", but the number 1 keys as
  // "i1".
  return tagged('j', json_text::compact(v));
}

// Removes only the first matching text and ignores non-text items. A duplicated id therefore loses
// one entry per call.
void remove_first(JsonArray& arr, std::string_view s) {
  for (auto it = arr.begin(); it != arr.end(); ++it) {
    if (it->is_string() && it->get_string() == s) {
      arr.erase(it);
      return;
    }
  }
}

void append_absent(JsonArray& arr, std::string_view s) {
  if (!contains_text(arr, s)) arr.emplace_back(s);
}

void apply_general(JsonObject& v, const JsonObject& general) {
  // The company name is stored as given, without a type check.
  v["companyName"] = required(general, "companyName", "general.companyName");
  v["money"] = to_whole(required(general, "money", "general.money"), "general.money");
  v["xp"] = to_whole(required(general, "xp", "general.xp"), "general.xp");
  v["skipTutorial"] = truth_value(required(general, "skipTutorial", "general.skipTutorial"));
  // When the request has no side-objective count, the save's own value is kept, or 0 when the save
  // has none.
  const Json* side = general.if_contains("completedSideObjectivesCount");
  v["completedSideObjectivesCount"] = side ? to_whole(*side, "general.completedSideObjectivesCount")
                                           : whole_or(v, "completedSideObjectivesCount", 0,
                                                      "SslValue.completedSideObjectivesCount");
}

void apply_recovery(JsonObject& v, const JsonObject& recovery) {
  JsonObject& coins = object_slot(v, "recoveryCoins", "SslValue.recoveryCoins");
  for (const auto& [map, value] : recovery)
    coins[map] = to_whole(value, member_path("recovery", map));
}

void apply_difficulty(JsonObject& v, const JsonObject& difficulty) {
  JsonObject& options = object_slot(v, "hardmodeOptions", "SslValue.hardmodeOptions");
  // Every defined option is written. An option missing from the request counts as 0, which gives
  // false for a boolean option.
  for (const game::DifficultyDef& def : game::DIFFICULTY_DEFS) {
    const Json* value = difficulty.if_contains(def.key);
    const Json given = value ? *value : Json(0);
    if (def.type == game::OptionType::boolean) {
      options[def.key] = truth_value(given);
    } else {
      options[def.key] = to_whole(given, member_path("difficulty", def.key));
    }
  }
}

void apply_resources(JsonObject& v, const JsonObject& resources) {
  JsonObject& fobs = object_slot(v, "fobsResources", "SslValue.fobsResources");
  for (const auto& [map, values] : resources) {
    const std::string what = member_path("resources", map);
    const JsonObject& given = expect_object(values, what);
    Json& entry = fobs[map];
    // A map entry that is not an object is replaced by a fresh one holding kResourceSlots zeros.
    if (!entry.is_object())
      entry = JsonObject{{"resources", JsonArray(game::kResourceSlots, Json(0))}};
    JsonArray& arr =
        array_slot(entry.get_object(), "resources",
                   member_path(member_path("SslValue.fobsResources", map), "resources"));
    while (arr.size() < game::kResourceSlots) arr.emplace_back(0);
    for (std::size_t i = 0; i < game::kResources.size(); ++i) {
      const std::string_view key = game::kResources[i].key;
      arr[game::kFirstResourcePos + i] = whole_or(given, key, 0, member_path(what, key));
    }
  }
}

struct TruckLists {
  JsonObject& stored;
  JsonArray& locked;
  JsonArray& fresh;  // "newUnlockedTrucks"
  JsonArray& achievement;
};

// Keeps the first `count` deployed copies of `id` on every map.
void trim_deployed(JsonObject& v, const std::string& id, std::int64_t count) {
  Json* maps = v.if_contains("trucks");
  if (!maps) return;
  if (!maps->is_object()) expect_object(*maps, "SslValue.trucks");
  for (auto& member : maps->get_object()) {
    if (!member.value().is_object()) continue;
    JsonObject& map = member.value().get_object();
    Json* list = map.if_contains("trucks");
    if (!list) continue;
    expect_array(*list, member_path(member_path("SslValue.trucks", member.key()), "trucks"));
    auto is_copy = [&](const Json& t) {
      if (!t.is_object()) return false;
      return json_access::string_member(t.get_object(), "name") == id;
    };
    JsonArray& arr = list->get_array();
    std::int64_t matches = 0;
    for (const Json& t : arr) matches += is_copy(t) ? 1 : 0;
    if (matches <= count) continue;
    JsonArray kept;
    kept.reserve(arr.size() - static_cast<std::size_t>(matches - count));
    std::int64_t seen = 0;
    for (Json& t : arr) {
      // `seen` grows only for copies, because the && stops before the increment on other trucks.
      if (is_copy(t) && ++seen > count) continue;
      kept.emplace_back(std::move(t));
    }
    arr = std::move(kept);
  }
}

void apply_truck(JsonObject& v, TruckLists& lists, const JsonObject& entry, std::size_t index) {
  const std::string what = item_path("trucks", index);
  const std::string id = required_text(entry, "id", member_path(what, "id"));
  const std::int64_t count =
      to_whole(required(entry, "count", member_path(what, "count")), member_path(what, "count"));
  if (count < 0 || count > kMaxCopies) {
    throw std::runtime_error(member_path(what, "count") + ": " + std::to_string(count) +
                             " copies of " + id + " is out of range (0 to " +
                             std::to_string(kMaxCopies) + ")");
  }
  Json* member = lists.stored.if_contains(id);
  // A zero count for a truck the save never stored changes nothing, not even the lock lists.
  if (count == 0 && !member) return;

  static const JsonArray kNone;
  const JsonArray& existing =
      member ? expect_array(*member, member_path("SslValue.storedTrucks", id)) : kNone;
  std::unordered_set<std::string> distinct;
  std::unordered_set<std::int64_t> taken;
  JsonArray copies;
  // Duplicates by value are dropped, the first one kept. Every whole number seen is recorded as
  // taken, even past `count`. For example, existing [0, 1.0, 1, 3] with count 4 gives the copies
  // [0, 1.0, 3], and the loop below then adds 2, the smallest free number.
  for (const Json& c : existing) {
    if (!distinct.insert(copy_key(c)).second) continue;
    if (std::optional<std::int64_t> n = exact_whole(c)) taken.insert(*n);
    if (static_cast<std::int64_t>(copies.size()) < count) copies.push_back(c);
  }
  // The smallest free numbers only grow, so one counter finds them all.
  std::int64_t next = 0;
  while (static_cast<std::int64_t>(copies.size()) < count) {
    while (taken.contains(next)) ++next;
    copies.emplace_back(next++);
  }
  // The size is read before the stored member is replaced or erased, because `existing` may refer
  // to that member.
  const std::size_t existing_size = existing.size();

  if (count == 0) {
    lists.stored.stable_erase(id);
  } else {
    lists.stored[id] = std::move(copies);
  }
  // Trimming runs only when fewer copies are wanted than the old array held, duplicates included.
  if (count < static_cast<std::int64_t>(existing_size)) trim_deployed(v, id, count);

  // An owned truck is unlocked and listed as new and for the achievement. An unowned one leaves
  // those two lists and is locked only when the entry asks for it.
  if (count > 0) {
    remove_first(lists.locked, id);
    append_absent(lists.fresh, id);
    append_absent(lists.achievement, id);
  } else {
    remove_first(lists.fresh, id);
    remove_first(lists.achievement, id);
    if (flag(entry, "locked")) {
      append_absent(lists.locked, id);
    } else {
      remove_first(lists.locked, id);
    }
  }
}

void apply_trucks(JsonObject& v, const JsonObject& request, const JsonArray& trucks) {
  // Created first, then referenced: adding a member may move the others.
  object_slot(v, "storedTrucks", "SslValue.storedTrucks");
  array_slot(v, "lockedTrucks", "SslValue.lockedTrucks");
  array_slot(v, "newUnlockedTrucks", "SslValue.newUnlockedTrucks");
  array_slot(v, "storedTrucksForAchievement", "SslValue.storedTrucksForAchievement");
  // The references are taken only after all four members exist, so later insertions into `v`
  // cannot leave them pointing at moved members.
  TruckLists lists{v.at("storedTrucks").get_object(), v.at("lockedTrucks").get_array(),
                   v.at("newUnlockedTrucks").get_array(),
                   v.at("storedTrucksForAchievement").get_array()};
  // clear_all_locks wins over lock_all. lock_all locks every stored id before the per-truck
  // entries, and those entries then unlock each truck whose count is above 0.
  if (flag(request, "clear_all_locks")) {
    lists.locked.clear();
  } else if (flag(request, "lock_all")) {
    for (const auto& member : lists.stored) append_absent(lists.locked, member.key());
    lists.fresh.clear();
  }
  for (std::size_t i = 0; i < trucks.size(); ++i) {
    apply_truck(v, lists, expect_object(trucks[i], item_path("trucks", i)), i);
  }
}

struct MapEntry {
  std::string id;
  const JsonObject* entry;
};

// Every id is read before any change is made, so a map without a text id fails while the save is
// still untouched.
std::vector<MapEntry> map_entries(const JsonArray& maps) {
  std::vector<MapEntry> out;
  out.reserve(maps.size());
  for (std::size_t i = 0; i < maps.size(); ++i) {
    const std::string what = item_path("maps", i);
    const JsonObject& m = expect_object(maps[i], what);
    out.push_back({required_text(m, "id", member_path(what, "id")), &m});
  }
  return out;
}

// The unlocked and completed lists are replaced wholesale in request order, so a map the request
// does not flag drops out of them. Progress is written only for maps that give it.
void apply_maps(JsonObject& v, const std::vector<MapEntry>& maps) {
  JsonArray unlocked, completed;
  for (const MapEntry& m : maps) {
    if (flag(*m.entry, "unlocked")) unlocked.emplace_back(m.id);
    if (flag(*m.entry, "completed")) completed.emplace_back(m.id);
  }
  v["unlockedLevels"] = std::move(unlocked);
  v["completedLevels"] = std::move(completed);
  JsonObject& progress = object_slot(v, "levelsProgress", "SslValue.levelsProgress");
  for (std::size_t i = 0; i < maps.size(); ++i) {
    if (const Json* p = maps[i].entry->if_contains("progress"))
      progress[maps[i].id] = to_whole(*p, member_path(item_path("maps", i), "progress"));
  }
  JsonObject& purposes = object_slot(v, "levelsPurposes", "SslValue.levelsPurposes");
  for (const MapEntry& m : maps) {
    const Json* infinite = m.entry->if_contains("infiniteRecovery");
    if (!infinite) continue;
    // A purposes entry is created only for maps whose request gives "infiniteRecovery".
    JsonObject& p = object_slot(purposes, m.id, member_path("SslValue.levelsPurposes", m.id));
    p["infiniteRecoveryCoins"] = truth_value(*infinite);
  }
}

// The flags are only ever set true, never cleared.
void mark_buildings(JsonArray& arr, const std::string& what, bool discover, bool done) {
  for (std::size_t i = 0; i < arr.size(); ++i) {
    expect_object(arr[i], item_path(what, i));
    JsonObject& b = arr[i].get_object();
    if (discover) b["isDiscovered"] = true;
    if (done) b["isDone"] = true;
  }
}

// A save without "buildings" is left alone. The global flags mark every array member, and the
// per-map flags then mark only the lists of listed maps.
void apply_buildings(JsonObject& v, const JsonObject& request, const std::vector<MapEntry>& maps) {
  Json* all = v.if_contains("buildings");
  if (!all) return;
  expect_object(*all, "SslValue.buildings");
  JsonObject& buildings = all->get_object();
  const bool discover_all = flag(request, "discover_all_buildings");
  const bool complete_all = flag(request, "complete_all_buildings");
  if (discover_all || complete_all) {
    for (auto& member : buildings) {
      if (!member.value().is_array()) continue;
      mark_buildings(member.value().get_array(), member_path("SslValue.buildings", member.key()),
                     discover_all, complete_all);
    }
  }
  for (const MapEntry& m : maps) {
    JsonArray* list = json_access::array_member(buildings, m.id);
    if (!list) continue;
    mark_buildings(*list, member_path("SslValue.buildings", m.id),
                   flag(*m.entry, "discoverBuildings"), flag(*m.entry, "completeBuildings"));
  }
}

// Every unlocked level gets the full list of stored truck ids. This relies on apply_trucks and
// apply_maps having created both members read with at().
void unlock_map_trucks(JsonObject& v) {
  JsonObject& map_trucks = object_slot(v, "unlockedTrucks", "SslValue.unlockedTrucks");
  JsonArray owned;
  for (const auto& member : v.at("storedTrucks").get_object()) owned.emplace_back(member.key());
  for (const Json& id : v.at("unlockedLevels").get_array()) map_trucks[id.get_string()] = owned;
}

void apply_stats(JsonObject& v, const JsonObject& stats) {
  JsonObject& profile = object_slot(v, "profileStatistics", "SslValue.profileStatistics");
  for (const auto& [name, value] : stats)
    profile[name] = to_whole(value, member_path("stats", name));
}

}  // namespace

void apply_save_edit(JsonObject& ssl_value, const JsonObject& request) {
  // Every required member is checked before the first change.
  const JsonObject& general = required_object(request, "general");
  for (std::string_view key : {"companyName", "money", "xp", "skipTutorial"})
    required(general, key, member_path("general", key));
  const JsonObject& recovery = required_object(request, "recovery");
  const JsonObject& difficulty = required_object(request, "difficulty");
  const JsonObject& resources = required_object(request, "resources");
  const JsonArray& trucks = required_array(request, "trucks");
  // The entries point into `request`, which outlives every use of them in this function.
  const std::vector<MapEntry> maps = map_entries(required_array(request, "maps"));
  const JsonObject& stats = required_object(request, "stats");

  apply_general(ssl_value, general);
  apply_recovery(ssl_value, recovery);
  apply_difficulty(ssl_value, difficulty);
  apply_resources(ssl_value, resources);
  // Trucks come before maps and buildings, and the optional map-truck unlock follows both, so it
  // sees the final stored trucks and unlocked levels.
  apply_trucks(ssl_value, request, trucks);
  apply_maps(ssl_value, maps);
  apply_buildings(ssl_value, request, maps);
  if (flag(request, "unlock_all_map_trucks")) unlock_map_trucks(ssl_value);
  apply_stats(ssl_value, stats);
}

}  // namespace haulvane::save
