/*
 * Builds the vehicle catalogue answers from the defaults store: the sorted vehicle list, the
 * start-up facts and the name map. vehicle_list walks the defaults map and turns each entry into a
 * record through vehicle_list_record. That function takes manifest values first and falls back on
 * derived_category and prettify_truck for what the manifest leaves out. vehicle_init and
 * vehicle_names read the same store and share listed_name with the list, so every screen shows a
 * vehicle under the same name.
 */
#include "vehicle/vehicle_catalogue.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <vector>

#include "core/helpers.h"
#include "core/json_access.h"
#include "core/text.h"
#include "game/game_data.h"

namespace haulvane::vehicle {

namespace {

using json_access::object_or_empty;
using json_access::string_member;

// One keyword rule: a lowercased vehicle id that contains any non-empty keyword of the rule as a
// substring falls in `category`.
struct CategoryRule {
  std::string_view category;
  std::array<std::string_view, 8> keywords;  // unused places stay empty
};

// Tried in order; "forwarder" sits in two rules, so the earlier one wins.
constexpr CategoryRule kCategoryRules[] = {
    {"Scouts",
     {"scout", "lynx", "malamute", "thunder", "invictus", "minuteman", "longhorn", "allegro"}},
    {"Road Works",
     {"dumptruck", "paver", "roller", "dozer", "dump", "katok", "bunker", "flattener"}},
    {"Cranes", {"crane", "etv"}},
    {"Cargo", {"cargo", "transporter", "semitrailer", "wayfarer", "forwarder"}},
    {"Logging",
     {"harvester", "grapple", "mulcher", "forwarder", "wood", "trench", "stump", "crayfish"}},
    {"Special",
     {"bridgelayer", "cable_layer", "scalper", "kochevnik", "demolisher", "dragline",
      "tree_crusher"}},
};

// Looked up with string_member inside the entry's "water" object, not at the top of the entry.
constexpr std::string_view kTruckTypePath = "properties.prop_truck_view.truckType";

// A function-local static, so the reference handed out for non-object defaults values stays valid
// after the call returns.
const JsonObject& empty_object() {
  static const JsonObject empty;
  return empty;
}

// A linear search of game::ALL_TRUCKS; its result becomes the record's "known" flag.
bool is_catalogue_truck(std::string_view vid) {
  return std::find(game::ALL_TRUCKS.begin(), game::ALL_TRUCKS.end(), vid) != game::ALL_TRUCKS.end();
}

}  // namespace

// Example: "Forwarder_X" is lowercased to "forwarder_x". No Scouts, Road Works or Cranes keyword
// occurs in it, but Cargo lists "forwarder", so the result is "Cargo" even though Logging lists it
// too.
std::string derived_category(std::string_view vid, const JsonObject& defaults_entry) {
  std::string_view category = "Other";
  const std::string id = ascii_lower(vid);
  for (const CategoryRule& rule : kCategoryRules) {
    // Empty slots must be skipped: find of an empty string_view returns 0 on any id, which would
    // make every rule that has a blank slot match.
    const bool hit = std::any_of(rule.keywords.begin(), rule.keywords.end(), [&](auto word) {
      return !word.empty() && id.find(word) != std::string::npos;
    });
    if (hit) {
      category = rule.category;
      break;
    }
  }
  // The water check runs after the keyword loop, so "Scouts" overrides any keyword category. When
  // the water object or its truck type is missing, `type` is empty and the keyword result stands.
  const JsonObject& water = object_or_empty(defaults_entry, "water");
  if (auto type = string_member(water, kTruckTypePath); type && type->find("scout") != type->npos) {
    category = "Scouts";
  }
  return std::string(category);
}

std::string listed_name(std::string_view vid, const JsonObject& manifest_entry) {
  // An empty "display_name" stands as it is; only a missing one is made up.
  const auto display_name = string_member(manifest_entry, "display_name");
  // Only a missing "display_name" falls back to prettify_truck; the label passed on is empty text
  // when "body_label" is absent.
  const std::string name = display_name ? std::string(*display_name) : prettify_truck(vid);
  return display_name_with_label(name, string_member(manifest_entry, "body_label").value_or(""));
}

JsonObject vehicle_list_record(std::string_view vid, const JsonObject& defaults_entry,
                               const JsonObject& manifest_entry, bool bundled) {
  // A present but empty manifest "category" is kept as empty text; only an absent one is derived.
  const auto category = string_member(manifest_entry, "category");

  JsonObject rec;
  rec["id"] = vid;
  rec["name"] = listed_name(vid, manifest_entry);
  rec["category"] = category ? std::string(*category) : derived_category(vid, defaults_entry);
  rec["icon"] = string_member(manifest_entry, "icon").value_or("");
  rec["propBlocks"] = json_access::array_or_empty(defaults_entry, "propBlocks");
  rec["engineSoundPrefix"] = string_member(defaults_entry, "engineSoundPrefix").value_or("");
  rec["known"] = is_catalogue_truck(vid);
  // "isNew" is the negation of `bundled`, so a vehicle whose id is missing from the bundled set is
  // marked new.
  rec["isNew"] = !bundled;
  return rec;
}

JsonObject vehicle_list(VehicleEditor& vehicles) {
  DefaultsStore& store = vehicles.defaults();
  const DefaultsMap defaults = store._load_vehicle_defaults();
  const JsonObject manifest = store._load_manifest();
  const VehicleIdSet bundled = store._get_bundled_vehicle_ids();

  // boost::json::object keeps insertion order, so pointers to its pairs are sorted by key to give
  // ascending id order without copying the values.
  std::vector<const boost::json::key_value_pair*> entries;
  entries.reserve(defaults->size());
  for (const auto& kv : *defaults) entries.push_back(&kv);
  std::sort(entries.begin(), entries.end(),
            [](const auto* a, const auto* b) { return a->key() < b->key(); });

  JsonArray records;
  records.reserve(entries.size());
  for (const auto* kv : entries) {
    const std::string_view vid = kv->key();
    // A defaults value that is not an object becomes the empty object. Its record then gets a
    // derived category, an empty icon and sound prefix, and an empty propBlocks array.
    const JsonObject& entry = kv->value().is_object() ? kv->value().get_object() : empty_object();
    // A vehicle with no manifest entry gets an empty one, so its name comes from prettify_truck.
    records.emplace_back(
        vehicle_list_record(vid, entry, object_or_empty(manifest, vid), bundled->contains(vid)));
  }
  return JsonObject{{"vehicles", std::move(records)}};
}

JsonObject vehicle_init(VehicleEditor& vehicles) {
  DefaultsStore& store = vehicles.defaults();
  const std::optional<std::filesystem::path> pak = vehicles.locator()._find_game_pak();
  const DefaultsMap defaults = store._load_vehicle_defaults();

  // The set drops duplicate prefixes and keeps them in ascending order; empty and missing prefixes
  // never enter it.
  std::set<std::string, std::less<>> prefixes;
  for (const auto& kv : *defaults) {
    if (!kv.value().is_object()) continue;
    auto prefix = string_member(kv.value().get_object(), "engineSoundPrefix");
    if (prefix && !prefix->empty()) prefixes.emplace(*prefix);
  }
  JsonArray sound_prefixes;
  for (const std::string& p : prefixes) sound_prefixes.emplace_back(p);

  JsonObject init;
  init["pak_found"] = pak.has_value();
  // Null when no game pak was located, otherwise the path as text.
  init["pak_path"] = pak ? Json(pak->string()) : Json(nullptr);
  init["vehicle_count"] = defaults->size();
  init["sound_prefixes"] = std::move(sound_prefixes);
  init["manifest"] = store._load_manifest();
  init["bundled_count"] = store._get_bundled_vehicle_ids()->size();
  return init;
}

JsonObject vehicle_names(VehicleEditor& vehicles) {
  JsonObject names;
  for (const auto& [vid, entry] : vehicles.defaults()._load_manifest()) {
    // Entries that are not objects, or that lack "display_name", are skipped; an empty display
    // name is still included, so listed_name never prettifies here.
    if (!entry.is_object() || !string_member(entry.get_object(), "display_name")) continue;
    names[vid] = listed_name(vid, entry.get_object());
  }
  return JsonObject{{"names", std::move(names)}};
}

}  // namespace haulvane::vehicle
