/*
 * Turns a decoded CompleteSave document into the JSON the editor shows. build_save_view takes the
 * SslValue object, or an empty one when it is absent, and builds seven sections from it (general,
 * difficulty, resources, trucks, maps, recovery and stats), each by its own read-only helper. The
 * maps section also asks a caller-given probe which per-map files exist in the slot folder. Absent
 * members read as defaults such as 0, "" or false, while a member present with the wrong kind
 * throws a runtime_error naming its dotted path. save_summary and slot_card_summary build smaller
 * subsets with the same helpers.
 */
#include "save/save_view.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/helpers.h"
#include "core/json_access.h"
#include "core/json_text.h"
#include "game/game_data.h"
#include "save/save_values.h"
#include "save/slot_files.h"

namespace haulvane::save {

namespace {

constexpr std::string_view kSsl = "SslValue";

// A number member that the play statistics show in a computed form; absent is 0.
double number_or_zero(const JsonObject& ssl, std::string_view key) {
  const Json* v = ssl.if_contains(key);
  if (!v) return 0.0;
  switch (v->kind()) {
    case boost::json::kind::int64:
      return static_cast<double>(v->get_int64());
    case boost::json::kind::uint64:
      return static_cast<double>(v->get_uint64());
    case boost::json::kind::double_:
      return v->get_double();
    case boost::json::kind::bool_:
      return v->get_bool() ? 1.0 : 0.0;
    // Text throws here even when it holds digits, unlike to_whole; for example, "12" is an error.
    default:
      throw std::runtime_error(member_path(kSsl, key) + " is not a number: " + value_brief(*v));
  }
}

std::string distance_text(const JsonObject& ssl) {
  char buf[64];
  // Metres shown as kilometres with two decimals; for example, 1500 gives "1.50 km".
  std::snprintf(buf, sizeof buf, "%.2f km", number_or_zero(ssl, "totalDistance") / 1000.0);
  return buf;
}

// Rounded to the nearest whole metre, halves to the even neighbour.
std::string metres_text(const JsonObject& ssl, std::string_view key) {
  const Json* v = ssl.if_contains(key);
  // Integer kinds print as they are, so large counts keep every digit; only doubles and booleans
  // go through rounding.
  if (v && v->is_int64()) return std::to_string(v->get_int64()) + " m";
  if (v && v->is_uint64()) return std::to_string(v->get_uint64()) + " m";
  const double d = std::nearbyint(number_or_zero(ssl, key));
  if (!std::isfinite(d))
    throw std::runtime_error(member_path(kSsl, key) + " is not a finite number");
  // A value such as -0.4 rounds to -0.0, which %.0f would print as "-0".
  if (d == 0.0) return "0 m";  // no "-0"
  // Wide enough for the largest finite double printed with %.0f, which has 309 digits.
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.0f m", d);
  return buf;
}

std::string plain_text_or_zero(const JsonObject& ssl, std::string_view key) {
  const Json* v = ssl.if_contains(key);
  // A present value is printed by scalar_text whatever its kind; only absence gives "0".
  return v ? json_text::scalar_text(*v) : "0";
}

std::string two_digits(std::int64_t n) {
  // Appended, not "0" + text: GCC 12 at -O3 warns falsely (-Wrestrict) on a
  // one-character literal joined to a string.
  std::string out = n >= 0 && n < 10 ? "0" : "";
  out += std::to_string(n);
  return out;
}

std::string save_time_text(const JsonObject& ssl) {
  const Json* v = ssl.if_contains("saveTimeSerializable");
  // An absent or false value gives ""; a true value that is not an object throws.
  if (!v || !truth_value(*v)) return "";
  const std::string what = member_path(kSsl, "saveTimeSerializable");
  const JsonObject& t = expect_object(*v, what);
  auto part = [&](std::string_view key, std::int64_t fallback) {
    return whole_or(t, key, fallback, member_path(what, key));
  };
  // Missing parts default to year 0, month 1, day 1 and 00:00; for example, year 1, month 3, day
  // 9, hours 5 and no minutes give "1-03-09  05:00", with two spaces before the time.
  return std::to_string(part("year", 0)) + "-" + two_digits(part("month", 1)) + "-" +
         two_digits(part("day", 1)) + "  " + two_digits(part("hours", 0)) + ":" +
         two_digits(part("minutes", 0));
}

std::string last_map_text(const JsonObject& ssl) {
  const Json* v = ssl.if_contains("lastLoadedLevel");
  if (!v || v->is_null()) return "";
  // A text is shown as its map label; any other non-null value is printed as it is.
  if (v->is_string()) return game::map_label(v->get_string());
  return json_text::scalar_text(*v);
}

JsonObject general_view(const JsonObject& ssl) {
  JsonObject g;
  const Json* name = ssl.if_contains("companyName");
  // companyName is copied whatever its kind; only absence gives "".
  g["companyName"] = name ? *name : Json("");
  g["money"] = whole_or(ssl, "money", 0, member_path(kSsl, "money"));
  g["xp"] = whole_or(ssl, "xp", 0, member_path(kSsl, "xp"));
  g["skipTutorial"] = flag(ssl, "skipTutorial");
  g["completedSideObjectivesCount"] = whole_or(ssl, "completedSideObjectivesCount", 0,
                                               member_path(kSsl, "completedSideObjectivesCount"));
  return g;
}

JsonObject resources_view(const JsonObject& ssl) {
  const JsonObject* fobs = find_object(ssl, "fobsResources", member_path(kSsl, "fobsResources"));
  JsonObject out;
  for (std::string_view map : game::ALL_LEVELS) {
    JsonObject m;
    for (std::size_t i = 0; i < game::kResources.size(); ++i) {
      // Each resource is read at its position offset by kFirstResourcePos; with no fobsResources
      // every map shows 0 for every resource.
      m[game::kResources[i].key] = fobs ? resource_at(*fobs, map, game::kFirstResourcePos + i) : 0;
    }
    out[map] = std::move(m);
  }
  return out;
}

struct Deployment {
  std::int64_t count = 0;
  JsonArray maps;
};

JsonArray trucks_view(const JsonObject& ssl) {
  const std::string stored_what = member_path(kSsl, "storedTrucks");
  const JsonObject* stored = find_object(ssl, "storedTrucks", stored_what);
  const JsonArray* locked = find_array(ssl, "lockedTrucks", member_path(kSsl, "lockedTrucks"));
  const JsonArray* fresh =
      find_array(ssl, "newUnlockedTrucks", member_path(kSsl, "newUnlockedTrucks"));

  std::unordered_map<std::string, Deployment> deployed;
  // The unordered map has no order, so this list keeps the first-seen order of names across maps
  // for the candidate list.
  std::vector<std::string> deployed_order;
  if (const JsonObject* maps = find_object(ssl, "trucks", member_path(kSsl, "trucks"))) {
    for (const auto& [map_key, map_value] : *maps) {
      // A map entry that is not an object, or has no trucks list, is skipped; a trucks member of
      // another kind throws.
      if (!map_value.is_object()) continue;
      const std::string what = member_path(member_path(kSsl, "trucks"), map_key) + ".trucks";
      const JsonArray* list = find_array(map_value.get_object(), "trucks", what);
      if (!list) continue;
      // Names on this map in the order they first appear, with their counts.
      std::vector<std::pair<std::string, std::int64_t>> on_map;
      std::unordered_map<std::string, std::size_t> on_map_index;
      for (std::size_t i = 0; i < list->size(); ++i) {
        const std::string item = item_path(what, i);
        const JsonObject& truck = expect_object((*list)[i], item);
        const Json* name = truck.if_contains("name");
        // Items with no name or a false one are skipped; a true name that is not text throws.
        if (!name || !truth_value(*name)) continue;
        if (!name->is_string()) {
          throw std::runtime_error(item + ".name is not a text: " + value_brief(*name));
        }
        std::string id(name->get_string());
        auto [it, added] = deployed.try_emplace(id);
        if (added) deployed_order.push_back(id);
        ++it->second.count;
        // For example, trucks [a, b, a] on one map give on_map [(a, 2), (b, 1)], so a's
        // deployedMaps gains "<label> (2)" and b's gains "<label>".
        auto [at, first] = on_map_index.try_emplace(id, on_map.size());
        if (first) {
          on_map.emplace_back(std::move(id), 1);
        } else {
          ++on_map[at->second].second;
        }
      }
      const std::string label = game::map_label(map_key);
      for (const auto& [id, n] : on_map) {
        deployed[id].maps.emplace_back(n > 1 ? label + " (" + std::to_string(n) + ")" : label);
      }
    }
  }

  std::vector<std::string> candidates;
  std::unordered_set<std::string> seen;
  auto add = [&](std::string_view id) {
    if (seen.emplace(id).second) candidates.emplace_back(id);
  };
  // Candidates are the catalogue trucks first, then stored keys, then deployed names, each taken
  // once.
  for (std::string_view id : game::ALL_TRUCKS) add(id);
  if (stored)
    for (const auto& member : *stored) add(member.key());
  for (const std::string& id : deployed_order) add(id);

  JsonArray out;
  for (const std::string& id : candidates) {
    if (game::is_blocked_truck(id)) continue;
    // A "base_" id is hidden when its name without the prefix is also a candidate; for example,
    // "base_x" is hidden when "x" is present.
    if (id.starts_with("base_") && seen.contains(id.substr(5))) continue;
    std::int64_t count = 0;
    if (stored) {
      if (const Json* copies = stored->if_contains(id))
        count =
            static_cast<std::int64_t>(expect_array(*copies, member_path(stored_what, id)).size());
    }
    auto d = deployed.find(id);
    JsonObject t;
    t["id"] = id;
    t["name"] = prettify_truck(id);
    t["count"] = count;
    t["deployed"] = d == deployed.end() ? 0 : d->second.count;
    t["deployedMaps"] = d == deployed.end() ? JsonArray() : d->second.maps;
    t["locked"] = locked && contains_text(*locked, id);
    t["unlocked"] = fresh && contains_text(*fresh, id);
    t["isExtra"] = game::is_extra_truck(id);
    out.emplace_back(std::move(t));
  }
  return out;
}

struct BuildingCounts {
  std::int64_t total = 0, discovered = 0, done = 0;
};

BuildingCounts count_buildings(const JsonObject* buildings, std::string_view map) {
  BuildingCounts c;
  if (!buildings) return c;
  const std::string what = member_path(member_path(kSsl, "buildings"), map);
  const JsonArray* list = find_array(*buildings, map, what);
  if (!list) return c;
  c.total = static_cast<std::int64_t>(list->size());
  for (std::size_t i = 0; i < list->size(); ++i) {
    const JsonObject& b = expect_object((*list)[i], item_path(what, i));
    if (flag(b, "isDiscovered")) ++c.discovered;
    if (flag(b, "isDone")) ++c.done;
  }
  return c;
}

JsonArray maps_view(const JsonObject& ssl, const SlotFileProbe& has_file) {
  const JsonArray* unlocked =
      find_array(ssl, "unlockedLevels", member_path(kSsl, "unlockedLevels"));
  const JsonArray* completed =
      find_array(ssl, "completedLevels", member_path(kSsl, "completedLevels"));
  const JsonObject* progress =
      find_object(ssl, "levelsProgress", member_path(kSsl, "levelsProgress"));
  const JsonObject* purposes =
      find_object(ssl, "levelsPurposes", member_path(kSsl, "levelsPurposes"));
  const JsonObject* buildings = find_object(ssl, "buildings", member_path(kSsl, "buildings"));
  const JsonObject* map_trucks =
      find_object(ssl, "unlockedTrucks", member_path(kSsl, "unlockedTrucks"));

  JsonArray out;
  for (std::string_view id : game::ALL_LEVELS) {
    const std::string name(id);
    JsonObject m;
    m["id"] = id;
    m["label"] = game::map_label(id);
    m["unlocked"] = unlocked && contains_text(*unlocked, id);
    m["completed"] = completed && contains_text(*completed, id);
    // Absent progress, or a missing levelsProgress, shows as 0.
    m["progress"] =
        progress ? whole_or(*progress, id, 0, member_path(member_path(kSsl, "levelsProgress"), id))
                 : 0;
    m["fogFileExists"] = has_file(name + std::string(kFogOfWarSuffix));
    m["infiniteRecovery"] = purposes && infinite_recovery(*purposes, id);
    const BuildingCounts b = count_buildings(buildings, id);
    m["buildingTotal"] = b.total;
    m["buildingDiscovered"] = b.discovered;
    m["buildingDone"] = b.done;
    // Terrain counts as present when either the terraforming file or the terrain-deform file
    // exists.
    m["terrainFileExists"] = has_file(name + std::string(kTerraformingSuffix)) ||
                             has_file(name + std::string(kTerrainDeformSuffix));
    m["extrusionFileExists"] = has_file(name + std::string(kExtrusionSuffix));
    const JsonArray* map_list = map_trucks ? json_access::array_member(*map_trucks, id) : nullptr;
    m["unlockedTruckCount"] = map_list ? static_cast<std::int64_t>(map_list->size()) : 0;
    out.emplace_back(std::move(m));
  }
  return out;
}

JsonObject recovery_view(const JsonObject& ssl) {
  JsonObject out;
  for (std::string_view id : game::ALL_LEVELS) out[id] = recovery_coins(ssl, id);
  return out;
}

JsonObject stats_view(const JsonObject& ssl) {
  JsonObject session;
  const Json* game_time = ssl.if_contains("gameTime");
  // A missing gameTime is formatted as 0.
  session["playTime"] = fmt_time(game_time ? *game_time : Json(0));
  session["distance"] = distance_text(ssl);
  session["asphalt"] = metres_text(ssl, "asphaltPaved");
  session["sand"] = metres_text(ssl, "sandMound");
  session["roads"] = plain_text_or_zero(ssl, "roadPlanBuiltRoads");
  session["aiTrucks"] = plain_text_or_zero(ssl, "passedAiTrucks");
  session["objectives"] = plain_text_or_zero(ssl, "completedSideObjectivesCount");
  session["lastMap"] = last_map_text(ssl);
  session["saveTime"] = save_time_text(ssl);
  JsonObject out;
  const Json* profile = ssl.if_contains("profileStatistics");
  // profileStatistics is passed through unchanged; when absent it is {}.
  out["profileStatistics"] = profile ? *profile : Json(JsonObject());
  out["session"] = std::move(session);
  return out;
}

// One member per difficulty option, as the view shows it: 1/0 for a boolean
// option, the option index for an integer one (defaults for missing values).
JsonObject difficulty_view(const JsonObject& ssl_value) {
  const std::string what = member_path(kSsl, "hardmodeOptions");
  const JsonObject* options = find_object(ssl_value, "hardmodeOptions", what);
  JsonObject out;
  for (const game::DifficultyDef& def : game::DIFFICULTY_DEFS) {
    const Json* v = options ? options->if_contains(def.key) : nullptr;
    if (def.type == game::OptionType::boolean) {
      // For a boolean option, a true value gives 1; when the option is absent, the view shows 1
      // only if default_index is non-zero.
      out[def.key] = (v ? truth_value(*v) : def.default_index != 0) ? 1 : 0;
    } else {
      out[def.key] =
          v && !v->is_null() ? to_whole(*v, member_path(what, def.key)) : def.default_index;
    }
  }
  return out;
}

}  // namespace

std::int64_t recovery_coins(const JsonObject& ssl_value, std::string_view map) {
  const JsonObject* coins = json_access::object_member(ssl_value, "recoveryCoins");
  // With no recoveryCoins every map shows 0.
  if (!coins) return 0;
  return whole_or(*coins, map, 0, member_path(member_path(kSsl, "recoveryCoins"), map));
}

std::int64_t resource_at(const JsonObject& fobs, std::string_view map, std::size_t pos) {
  const JsonObject* entry = json_access::object_member(fobs, map);
  if (!entry) return 0;
  const std::string what = member_path(member_path(kSsl, "fobsResources"), map) + ".resources";
  const JsonArray* res = find_array(*entry, "resources", what);
  // A position past the end of the resources array gives 0 rather than an error; for example,
  // position 5 of three items.
  if (!res || pos >= res->size()) return 0;
  return to_whole((*res)[pos], item_path(what, pos));
}

bool infinite_recovery(const JsonObject& purposes, std::string_view map) {
  const JsonObject* p =
      find_object(purposes, map, member_path(member_path(kSsl, "levelsPurposes"), map));
  return p && flag(*p, "infiniteRecoveryCoins");
}

const JsonObject& ssl_value_of(const Json& document) {
  // A static empty object, so a save without SslValue views as all defaults and the reference
  // stays valid after return.
  static const JsonObject kEmpty;
  // A document that is not an object throws, naming "the save document".
  const JsonObject& doc = expect_object(document, "the save document");
  const JsonObject* ssl = find_object(doc, kSsl, kSsl);
  return ssl ? *ssl : kEmpty;
}

JsonObject build_save_view(const Json& document, const SlotFileProbe& slot_has_file) {
  const JsonObject& ssl = ssl_value_of(document);
  JsonObject view;
  view["general"] = general_view(ssl);
  view["difficulty"] = difficulty_view(ssl);
  view["resources"] = resources_view(ssl);
  view["trucks"] = trucks_view(ssl);
  view["maps"] = maps_view(ssl, slot_has_file);
  view["recovery"] = recovery_view(ssl);
  view["stats"] = stats_view(ssl);
  return view;
}

JsonObject save_summary(const Json& document) {
  const JsonObject& ssl = ssl_value_of(document);
  JsonObject out;
  out["money"] = whole_or(ssl, "money", 0, member_path(kSsl, "money"));
  out["xp"] = whole_or(ssl, "xp", 0, member_path(kSsl, "xp"));
  const Json* name = ssl.if_contains("companyName");
  out["companyName"] = name ? *name : Json("");
  out["difficulty"] = difficulty_view(ssl);
  return out;
}

// Any throw here becomes a null summary for the card in slot_summaries.
JsonObject slot_card_summary(const Json& document) {
  const JsonObject& ssl = ssl_value_of(document);
  JsonObject out;
  const Json* name = ssl.if_contains("companyName");
  out["companyName"] = name ? *name : Json("");
  out["money"] = whole_or(ssl, "money", 0, member_path(kSsl, "money"));
  out["xp"] = whole_or(ssl, "xp", 0, member_path(kSsl, "xp"));
  out["saveTime"] = save_time_text(ssl);
  return out;
}

}  // namespace haulvane::save
