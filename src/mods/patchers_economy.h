#pragma once
// The economy and progression patchers: the sale price of rusty trucks, hidden
// trucks in the store, depot and cargo shop prices, transfer costs between
// maps, scrap values, difficulty settings, rank requirements and factory
// recipes. Each reads its entries through the input's pak source, returns
// every entry it could read as text (changed or not) and leaves out the ones
// it could not. Property keys missing from the map take the catalogue default.

#include <span>
#include <string_view>

#include "mods/patch_rules.h"

namespace haulvane::mods {

inline constexpr std::string_view TRUCK_LIBRARY_ENTRY =
    "ssl/autogen_designer_wizard/trucks/auto_truck_library.sso";
inline constexpr std::string_view SHOP_PRICES_ENTRY =
    "ssl/autogen_designer_wizard/resource/auto_shop_resources_prices.sso";
inline constexpr std::string_view INTERMAP_PRICES_ENTRY =
    "ssl/autogen_designer_wizard/resource/auto_intermap_resources_prices.sso";
inline constexpr std::string_view RECYCLING_VALUES_ENTRY =
    "ssl/autogen_designer_wizard/resource/auto_resources_recycling_value_library.sso";
inline constexpr std::string_view HARD_MODE_ENTRY =
    "ssl/autogen_designer_wizard/hard_mode/auto_hard_mode_settings.sso";
inline constexpr std::string_view PLAYER_RANKS_ENTRY =
    "ssl/autogen_designer_wizard/player_ranks/auto_player_ranks_library.sso";
inline constexpr std::string_view RECIPE_LIBRARY_ENTRY =
    "ssl/autogen_designer_wizard/buildings/auto_building_cargo_converter_recipe_library.sso";

// The 17 construction depot store files, in the game's order.
extern const std::span<const std::string_view> DEPOT_STORE_FILES;

// Rusty "_old" trucks sell for sell_percent of their buy price (at least 1)
// and are no longer unlocked by objectives. Lines it rewrites lose whatever
// followed their value.
pak::EntryMap _apply_sell_rusty(const PatchInput& in);
// Every "buyCost = -1" of the truck library becomes the buy_price.
pak::EntryMap _apply_unlock_trucks(const PatchInput& in);
// pricePurchase (at least 1) and priceSale (at least 0) of every readable
// depot store scaled by price_multiplier percent.
pak::EntryMap _apply_depot_prices(const PatchInput& in);
// "purchase" (at least 1) and "sale" (at least 0) of the cargo shop scaled
// by price_multiplier percent; the keys match inside longer names too.
pak::EntryMap _apply_resource_prices(const PatchInput& in);
// Every __value of the railway, airway and waterway sections set to that
// transport's cost; a section reaches up to the next section's opening.
pak::EntryMap _apply_intermap_costs(const PatchInput& in);
// Every scrap __value scaled by value_multiplier percent (at least 1).
pak::EntryMap _apply_recycling_values(const PatchInput& in);
// Base fuel consumption, convoy reward and recovery-to-FOB cost set as given.
pak::EntryMap _apply_difficulty_tweaker(const PatchInput& in);
// Every requiredXp scaled by xp_multiplier percent (at least 0).
pak::EntryMap _apply_xp_ranks(const PatchInput& in);
// The amount lines between an "input..." line and the next "output..." line
// scaled by input_multiplier percent (at least 1); outputs stay.
pak::EntryMap _apply_factory_recipes(const PatchInput& in);

}  // namespace haulvane::mods
