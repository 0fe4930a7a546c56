/*
 * Maps each built-in mod id to its patcher function through a fixed table. find_patcher scans that
 * table in order and returns the patcher of the first entry whose id equals the one asked for, or
 * nullptr when none does.
 */
#include "mods/patcher_registry.h"

#include "mods/patchers_economy.h"

namespace haulvane::mods {

namespace {

constexpr PatcherEntry kApplyFnMap[] = {
    {"sell_rusty", _apply_sell_rusty},
    {"unlock_trucks", _apply_unlock_trucks},
    {"depot_prices", _apply_depot_prices},
    {"resource_prices", _apply_resource_prices},
    {"intermap_costs", _apply_intermap_costs},
    {"recycling_values", _apply_recycling_values},
    {"difficulty_tweaker", _apply_difficulty_tweaker},
    {"xp_ranks", _apply_xp_ranks},
    {"factory_recipes", _apply_factory_recipes},
};

}  // namespace

const std::span<const PatcherEntry> APPLY_FN_MAP = kApplyFnMap;

Patcher find_patcher(std::string_view id) {
  for (const PatcherEntry& e : APPLY_FN_MAP) {
    if (e.id == id) return e.apply;
  }
  return nullptr;
}

}  // namespace haulvane::mods
