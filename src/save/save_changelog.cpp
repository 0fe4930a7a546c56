// The change log between two states of a save's "SslValue", and the number
// forms it shows.

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/helpers.h"
#include "core/json_access.h"
#include "core/json_text.h"
#include "game/game_data.h"
#include "save/save_values.h"
#include "save/save_view.h"
#include "save/save_writer.h"

namespace haulvane::save {

namespace {

// Root used to build member paths such as "SslValue.money" that are passed to the lookups.
constexpr std::string_view kSsl = "SslValue";
// Shared empty values let the helpers below return a reference even when a member is not found.
const JsonObject kEmptyObject;
const JsonArray kEmptyArray;

// The member named key as an object, or the shared empty object when find_object finds none. This
// makes an absent section compare as empty.
const JsonObject& object_or_empty(const JsonObject& ssl, std::string_view key) {
  const JsonObject* o = find_object(ssl, key, member_path(kSsl, key));
  return o ? *o : kEmptyObject;
}

const JsonArray& array_or_empty(const JsonObject& ssl, std::string_view key) {
  const JsonArray* a = find_array(ssl, key, member_path(kSsl, key));
  return a ? *a : kEmptyArray;
}

std::string yes_no(bool b) {
  return b ? "Yes" : "No";
}

// For example, "Recovery" and a map give "Recovery (<map label>)", with the label from
// game::map_label.
std::string with_label(std::string_view text, std::string_view map) {
  return std::string(text) + " (" + game::map_label(map) + ")";
}

// Collects change entries in the order add is called. compute_changelog calls take once, at the
// end.
class Log {
 public:
  void add(std::string field, std::string from, std::string to, std::string_view category) {
    JsonObject e;
    e["field"] = std::move(field);
    e["from"] = std::move(from);
    e["to"] = std::move(to);
    e["category"] = category;
    entries_.emplace_back(std::move(e));
  }
  JsonArray take() { return std::move(entries_); }

 private:
  JsonArray entries_;
};

// A missing key reads as its fallback, so an absent money on one side and 0 on the other logs
// nothing. Entries are logged only when the text forms differ, and shown picks each field's
// display form.
void general_changes(Log& log, const JsonObject& old_v, const JsonObject& new_v) {
  struct Field {
    std::string_view key;
    std::string_view field;
    Json fallback;
    std::function<std::string(const Json&)> shown;
  };
  const Field fields[] = {
      {"companyName", "Company Name", Json(""), json_text::scalar_text},
      {"money", "Money", Json(0), money_form},
      {"xp", "XP", Json(0), counted_form},
      {"skipTutorial", "Skip Tutorial", Json(false),
       [](const Json& v) { return yes_no(truth_value(v)); }},
      {"completedSideObjectivesCount", "Side Objectives Completed", Json(0), counted_form},
  };
  for (const Field& f : fields) {
    // One value that cannot be shown costs its own entry, not the whole log.
    try {
      const Json* a = old_v.if_contains(f.key);
      const Json* b = new_v.if_contains(f.key);
      const Json& from = a ? *a : f.fallback;
      const Json& to = b ? *b : f.fallback;
      if (json_text::scalar_text(from) == json_text::scalar_text(to)) continue;
      log.add(std::string(f.field), f.shown(from), f.shown(to), "general");
    } catch (const std::exception&) {
    }
  }
}

// Options are compared by their labels, so two stored values with the same label log no change. A
// boolean option's fallback is true when its default_index is nonzero.
void difficulty_changes(Log& log, const JsonObject& old_v, const JsonObject& new_v) {
  const JsonObject& a = object_or_empty(old_v, "hardmodeOptions");
  const JsonObject& b = object_or_empty(new_v, "hardmodeOptions");
  for (const game::DifficultyDef& def : game::DIFFICULTY_DEFS) {
    const Json fallback = def.type == game::OptionType::boolean ? Json(def.default_index != 0)
                                                                : Json(def.default_index);
    // A stored null reads as the default, as the save view shows it; taken as
    // position 0 it would log a change on every save of such a slot.
    const Json* x = json_access::non_null(a, def.key);
    const Json* y = json_access::non_null(b, def.key);
    std::string from = game::option_label(def, x ? *x : fallback);
    std::string to = game::option_label(def, y ? *y : fallback);
    if (from != to) {
      log.add("Difficulty: " + std::string(def.label), std::move(from), std::move(to),
              "difficulty");
    }
  }
}

// One entry per map in ALL_LEVELS whose recovery coin count differs, shown as plain numbers.
void recovery_changes(Log& log, const JsonObject& old_v, const JsonObject& new_v) {
  for (std::string_view map : game::ALL_LEVELS) {
    const std::int64_t a = recovery_coins(old_v, map);
    const std::int64_t b = recovery_coins(new_v, map);
    if (a != b)
      log.add(with_label("Recovery", map), std::to_string(a), std::to_string(b), "recovery");
  }
}

// Resource i of a map is read at position kFirstResourcePos + i. So the first resource in
// kResources is read at kFirstResourcePos itself.
void resource_changes(Log& log, const JsonObject& old_v, const JsonObject& new_v) {
  const JsonObject& a = object_or_empty(old_v, "fobsResources");
  const JsonObject& b = object_or_empty(new_v, "fobsResources");
  for (std::string_view map : game::ALL_LEVELS) {
    for (std::size_t i = 0; i < game::kResources.size(); ++i) {
      const std::int64_t x = resource_at(a, map, game::kFirstResourcePos + i);
      const std::int64_t y = resource_at(b, map, game::kFirstResourcePos + i);
      if (x != y) {
        log.add(with_label(game::kResources[i].label, map), counted_form(Json(x)),
                counted_form(Json(y)), "resources");
      }
    }
  }
}

// Three passes make up the "maps" category: unlocked and completed membership, progress
// percentages (for example 40 shown as "40%", with a missing value read as 0), and infinite
// recovery per map.
void map_changes(Log& log, const JsonObject& old_v, const JsonObject& new_v) {
  for (std::string_view list : {"unlockedLevels", "completedLevels"}) {
    const JsonArray& a = array_or_empty(old_v, list);
    const JsonArray& b = array_or_empty(new_v, list);
    const std::string_view field = list == "unlockedLevels" ? "Map Unlocked" : "Map Completed";
    for (std::string_view map : game::ALL_LEVELS) {
      const bool x = contains_text(a, map);
      const bool y = contains_text(b, map);
      if (x != y) log.add(with_label(field, map), yes_no(x), yes_no(y), "maps");
    }
  }
  const JsonObject& pa = object_or_empty(old_v, "levelsProgress");
  const JsonObject& pb = object_or_empty(new_v, "levelsProgress");
  for (std::string_view map : game::ALL_LEVELS) {
    const std::string what = member_path(member_path(kSsl, "levelsProgress"), map);
    const std::int64_t x = whole_or(pa, map, 0, what);
    const std::int64_t y = whole_or(pb, map, 0, what);
    if (x != y) {
      log.add(with_label("Map Progress", map), std::to_string(x) + "%", std::to_string(y) + "%",
              "maps");
    }
  }
  const JsonObject& ia = object_or_empty(old_v, "levelsPurposes");
  const JsonObject& ib = object_or_empty(new_v, "levelsPurposes");
  for (std::string_view map : game::ALL_LEVELS) {
    const bool x = infinite_recovery(ia, map);
    const bool y = infinite_recovery(ib, map);
    if (x != y) log.add(with_label("Infinite Recovery", map), yes_no(x), yes_no(y), "maps");
  }
}

// An array counts its elements, so three stored copies give 3. Any other value gives 1 or 0 by
// truth_value, and a missing id gives 0.
std::int64_t owned_count(const JsonObject& stored, std::string_view id) {
  const Json* v = stored.if_contains(id);
  if (!v) return 0;
  if (v->is_array()) return static_cast<std::int64_t>(v->get_array().size());
  return truth_value(*v) ? 1 : 0;
}

// Ids are the union of both storedTrucks objects, so entries come in id order. A lock change is
// checked only for ids found in storedTrucks.
void truck_changes(Log& log, const JsonObject& old_v, const JsonObject& new_v) {
  const JsonObject& a = object_or_empty(old_v, "storedTrucks");
  const JsonObject& b = object_or_empty(new_v, "storedTrucks");
  const JsonArray& locked_a = array_or_empty(old_v, "lockedTrucks");
  const JsonArray& locked_b = array_or_empty(new_v, "lockedTrucks");
  // std::string orders by unsigned bytes, which for UTF-8 is code point order.
  std::set<std::string> ids;
  for (const auto& m : a) ids.emplace(m.key());
  for (const auto& m : b) ids.emplace(m.key());
  for (const std::string& id : ids) {
    const std::string name = prettify_truck(id);
    const std::int64_t x = owned_count(a, id);
    const std::int64_t y = owned_count(b, id);
    if (x != y) log.add("Truck owned: " + name, std::to_string(x), std::to_string(y), "trucks");
    const bool la = contains_text(locked_a, id);
    const bool lb = contains_text(locked_b, id);
    if (la != lb) {
      log.add("Truck lock: " + name, la ? "Locked" : "Unlocked", lb ? "Locked" : "Unlocked",
              "trucks");
    }
  }
}

// The prefix separates the string "5", stored as "s5", from the number 5, stored as "j5", so a
// change of type counts as a different truck.
std::set<std::string> map_truck_ids(const JsonObject& map_trucks, std::string_view map) {
  std::set<std::string> out;
  for (const Json& id : json_access::array_or_empty(map_trucks, map)) {
    // Appended, not "s" + text: GCC 12 at -O3 warns falsely (-Wrestrict) on a
    // one-character literal joined to a string.
    std::string key(1, id.is_string() ? 's' : 'j');
    if (id.is_string()) {
      key += id.get_string();
    } else {
      key += json_text::compact(id);
    }
    out.insert(std::move(key));
  }
  return out;
}

// Both entries can appear for one map. For example, old {a, b} and new {b, c} log "2 trucks" to "2
// trucks (+1)" and to "2 trucks (-1)".
void map_truck_changes(Log& log, const JsonObject& old_v, const JsonObject& new_v) {
  const JsonObject& a = object_or_empty(old_v, "unlockedTrucks");
  const JsonObject& b = object_or_empty(new_v, "unlockedTrucks");
  for (std::string_view map : game::ALL_LEVELS) {
    const std::set<std::string> x = map_truck_ids(a, map);
    const std::set<std::string> y = map_truck_ids(b, map);
    std::size_t added = 0, removed = 0;
    for (const std::string& id : y) added += x.contains(id) ? 0 : 1;
    for (const std::string& id : x) removed += y.contains(id) ? 0 : 1;
    const std::string from = std::to_string(x.size()) + " trucks";
    const std::string to = std::to_string(y.size()) + " trucks";
    if (added > 0) {
      log.add(with_label("Map trucks unlocked", map), from,
              to + " (+" + std::to_string(added) + ")", "trucks");
    }
    if (removed > 0) {
      log.add(with_label("Map trucks locked", map), from,
              to + " (-" + std::to_string(removed) + ")", "trucks");
    }
  }
}

// ratio shows a count over this side's total, so 3 discovered of 5 buildings reads "3/5".
struct BuildingState {
  std::size_t total = 0, discovered = 0, done = 0;
  std::string ratio(std::size_t n) const { return std::to_string(n) + "/" + std::to_string(total); }
};

// Entries that are not objects still count in total but never as discovered or done.
BuildingState building_state(const JsonObject& buildings, std::string_view map) {
  BuildingState s;
  const JsonArray& list = json_access::array_or_empty(buildings, map);
  s.total = list.size();
  for (const Json& b : list) {
    if (!b.is_object()) continue;
    if (flag(b.get_object(), "isDiscovered")) ++s.discovered;
    if (flag(b.get_object(), "isDone")) ++s.done;
  }
  return s;
}

// Maps are taken in the old object's key order, then the keys found only in the new one, so each
// map is compared once.
void building_changes(Log& log, const JsonObject& old_v, const JsonObject& new_v) {
  const JsonObject& a = object_or_empty(old_v, "buildings");
  const JsonObject& b = object_or_empty(new_v, "buildings");
  std::vector<std::string> maps;
  for (const auto& m : a) maps.emplace_back(m.key());
  for (const auto& m : b)
    if (!a.contains(m.key())) maps.emplace_back(m.key());
  for (const std::string& map : maps) {
    const BuildingState x = building_state(a, map);
    const BuildingState y = building_state(b, map);
    if (x.discovered != y.discovered) {
      log.add(with_label("Buildings Discovered", map), x.ratio(x.discovered), y.ratio(y.discovered),
              "buildings");
    }
    if (x.done != y.done) {
      log.add(with_label("Buildings Completed", map), x.ratio(x.done), y.ratio(y.done),
              "buildings");
    }
  }
}

// Statistics missing on either side read as 0 and are shown with thousands separators.
void stat_changes(Log& log, const JsonObject& old_v, const JsonObject& new_v) {
  static constexpr std::pair<std::string_view, std::string_view> kStats[] = {
      {"vehiclesReachedRouteEnd", "Vehicles Reached Route End"},
      {"vehiclesRecovered", "Vehicles Recovered"},
      {"resourcesRecycled", "Resources Recycled"},
      {"resourcesPurchased", "Resources Purchased"},
      {"bridgesBuilt", "Bridges Built"},
      {"totalMoneyEarned", "Total Money Earned"},
      {"totalSunkenTruck", "Trucks Sunk"},
  };
  const JsonObject& a = object_or_empty(old_v, "profileStatistics");
  const JsonObject& b = object_or_empty(new_v, "profileStatistics");
  for (const auto& [key, label] : kStats) {
    const std::string what = member_path(member_path(kSsl, "profileStatistics"), key);
    const std::int64_t x = whole_or(a, key, 0, what);
    const std::int64_t y = whole_or(b, key, 0, what);
    if (x != y) {
      log.add("Stat: " + std::string(label), counted_form(Json(x)), counted_form(Json(y)), "stats");
    }
  }
}

}  // namespace

// Whole numbers get a comma before every group of three digits from the right. -1234567 gives
// digits "1234567" of length 7; commas go in at i=1 and i=4, giving "-1,234,567". Other values
// fall back to scalar_text.
std::string counted_form(const Json& v) {
  const std::optional<std::int64_t> n = whole_number(v);
  if (!n) return json_text::scalar_text(v);
  // The magnitude as unsigned, so that the most negative number has one too.
  const std::uint64_t mag =
      *n < 0 ? 0 - static_cast<std::uint64_t>(*n) : static_cast<std::uint64_t>(*n);
  const std::string digits = std::to_string(mag);
  std::string out = *n < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// The dollar sign comes before any minus sign, so -1500 shows as "$-1,500". Values that are not
// whole numbers, such as 1.5, keep their plain text with no sign.
std::string money_form(const Json& v) {
  if (!whole_number(v)) return json_text::scalar_text(v);
  std::string out(1, '$');  // appended: see map_truck_ids
  out += counted_form(v);
  return out;
}

// Categories are compared in a fixed order, and entries within each follow that category's own
// iteration order. An empty array means no tracked value changed.
JsonArray compute_changelog(const JsonObject& old_value, const JsonObject& new_value) {
  Log log;
  general_changes(log, old_value, new_value);
  difficulty_changes(log, old_value, new_value);
  recovery_changes(log, old_value, new_value);
  resource_changes(log, old_value, new_value);
  map_changes(log, old_value, new_value);
  truck_changes(log, old_value, new_value);
  map_truck_changes(log, old_value, new_value);
  building_changes(log, old_value, new_value);
  stat_changes(log, old_value, new_value);
  return log.take();
}

}  // namespace haulvane::save
