/*
 * Counts how many exported values of a vehicle differ from its recorded defaults. differing_values
 * builds a map from dot path to recorded default out of the entry's pair lists and flat keys, then
 * count_differing compares each exported value against it. The map holds pointers, so the pair
 * lists and the entry must stay alive while it is used. edited_vehicles repeats this for every
 * vehicle of the defaults through vehicle_load.
 */
#include "vehicle/vehicle_differences.h"

#include <string_view>
#include <unordered_map>

#include "core/json_access.h"
#include "vehicle/config_model.h"
#include "vehicle/vehicle_load.h"

namespace haulvane::vehicle {

namespace {

using json_access::object_or_empty;
// Dot path -> recorded default, pointing into the pair lists and the entry.
using Recorded = std::unordered_map<std::string_view, const Json*>;

bool same_value(const Json& a, const Json& b) {
  // Both numbers go through double, so an integer and a double with the same value compare equal;
  // every other pair uses Json equality.
  if (a.is_number() && b.is_number()) return a.to_number<double>() == b.to_number<double>();
  return a == b;
}

std::size_t count_differing(const JsonObject& current, const Recorded& recorded) {
  std::size_t n = 0;
  for (const auto& kv : current) {
    auto it = recorded.find(std::string_view(kv.key()));
    // An exported path that has no recorded default is not counted, whatever its value.
    if (it != recorded.end() && !same_value(kv.value(), *it->second)) ++n;
  }
  return n;
}

void record(Recorded& out, const PairList& pairs) {
  out.reserve(out.size() + pairs.size());
  // emplace keeps the first value stored for a path. That is why the group pairs, recorded first,
  // win over the flat defaults added later.
  for (const PathValue& p : pairs) out.emplace(p.path, &p.value);
}

}  // namespace

std::size_t differing_values(const JsonObject& load_answer) {
  const JsonObject& entry = object_or_empty(load_answer, "defaults");
  const PairList main_pairs = _vehicle_default_main_paths(entry);
  Recorded main;
  record(main, main_pairs);
  // Flat dot-path defaults stand beside the groups; a group's value wins.
  for (const auto& kv : entry) {
    if (kv.key().starts_with("properties.") && _vd_is_scalar(kv.value())) {
      main.emplace(std::string_view(kv.key()), &kv.value());
    }
  }
  std::size_t n = count_differing(object_or_empty(load_answer, "configExportMain"), main);

  const JsonObject& wheel_defaults = object_or_empty(entry, "wheels");
  for (const auto& wheel : object_or_empty(load_answer, "configExportWheels")) {
    const Json* defaults = wheel_defaults.if_contains(wheel.key());
    // A wheel with no defaults under the same key, or whose export is not an object, adds nothing
    // to the count.
    if (defaults == nullptr || !wheel.value().is_object()) continue;
    const PairList pairs = _vehicle_wheel_pairs_from_defaults_wheel(*defaults);
    Recorded recorded;
    record(recorded, pairs);
    n += count_differing(wheel.value().get_object(), recorded);
  }
  return n;
}

JsonObject edited_vehicles(VehicleEditor& vehicles) {
  const DefaultsMap defaults = vehicles.defaults()._load_vehicle_defaults();
  JsonObject counts;
  for (const auto& kv : *defaults) {
    try {
      const std::size_t n = differing_values(vehicle_load(vehicles, kv.key()));
      // Vehicles with zero differences are left out of the map.
      if (n > 0) counts[kv.key()] = n;
    } catch (const std::exception&) {
      // Not in the pak, or unreadable: nothing to mark; its page says why.
    }
  }
  return JsonObject{{"vehicles", std::move(counts)}};
}

}  // namespace haulvane::vehicle
