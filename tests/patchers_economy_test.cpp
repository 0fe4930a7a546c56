// The economy and progression patchers, each against a table of small game
// files built from its rules: what changes, what stays (other keys, other
// blocks, values beginning with "-"), minimums, ties, the lines rebuilt
// without what followed their number, first-only keys and the depot store
// list. Then missing entries, the property fallbacks, and every patcher over
// the demo pak's own files.

#include "mods/patchers_economy.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "demo/demo_mod_economy.h"
#include "demo/demo_vehicles.h"
#include "mods/mod_data_source.h"
#include "mods/patcher_registry.h"
#include "support/map_source.h"

namespace haulvane::mods {
namespace {

// The patcher's output for `entries` with `props`.
pak::EntryMap run(Patcher patcher, const pak::EntryMap& entries, const Properties& props) {
  // The entries are served through a map-backed source, so the patcher reads only the files the
  // test put in.
  const testing::MapSource source(entries);
  // The mod-data folder is a path the test never creates, so no case can pick up extra data from
  // disk.
  const FolderSource no_data("/nonexistent/mod-data");
  return patcher(PatchInput{source, props, no_data});
}

// The one entry's new text for a one-entry file.
std::string patched(Patcher patcher, std::string_view entry, const std::string& text,
                    const Properties& props) {
  const pak::EntryMap out = run(patcher, {{std::string(entry), text}}, props);
  // Every one-entry case expects exactly that entry back; a lost or an extra entry fails here.
  EXPECT_EQ(out.size(), 1u);
  const std::string* bytes = out.find(entry);
  // A missing entry becomes the text "<missing>", which fails the comparison in expect_cases with
  // a readable value instead of dereferencing null.
  return bytes ? *bytes : "<missing>";
}

// One table row: a name shown on failure, the properties handed to the patcher, the input text and
// the exact text expected back.
struct Case {
  const char* name;
  Properties props;
  std::string text;
  std::string want;
};

void expect_cases(Patcher patcher, std::string_view entry, const std::vector<Case>& cases) {
  // The row's name is streamed into the failure message, so a broken case in a long table can be
  // found.
  for (const Case& c : cases) EXPECT_EQ(patched(patcher, entry, c.text, c.props), c.want) << c.name;
}

TEST(SellRusty, RustyBlocksSellForAShareAndNoLongerUnlock) {
  // A rusty block already padded with "   =   ", the spacing the patcher writes, so an expected
  // result differs from this template only in its values.
  const std::string block =
      "truck_old = {\n"
      "\tbuyCost   =   50000\n"
      "\tunlock = {\n"
      "\t\trank = 3\n"
      "\t\t__type = \"TruckUnlockRequirements\"\n"
      "\t}\n"
      "\tsellCost   =   0\n"
      "\tisUnlockingInObjective   =   True\n"
      "\t__type = \"TruckInfo\"\n"
      "}\n";
  // `with` swaps the first occurrence of `from`; every `from` used below is present, since a
  // failed find would hand npos to replace and throw.
  auto with = [&](std::string from, std::string to) {
    std::string t = block;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  // 25 % of buyCost 50000 gives sellCost 12500.
  const std::string sold = with("sellCost   =   0", "sellCost   =   12500");
  // The sold block with isUnlockingInObjective also flipped from True to False, which is the full
  // result expected for a rusty block.
  const std::string sold_locked = [&] {
    std::string t = sold;
    t.replace(t.find("True"), 4, "False");
    return t;
  }();
  expect_cases(
      _apply_sell_rusty, TRUCK_LIBRARY_ENTRY,
      {
          {"25 % of 50000, and no longer unlocked", {{"sell_percent", 25}}, block, sold_locked},
          {"12.5 rounds to the even 12",
           {{"sell_percent", 25}},
           with("50000", "50"),
           [&] {
             // 50 × 25 % = 12.5, and the expected 12 shows a half rounding to its even neighbour
             // rather than up.
             std::string t = with("50000", "50");
             t.replace(t.find("sellCost   =   0"), 16, "sellCost   =   12");
             t.replace(t.find("True"), 4, "False");
             return t;
           }()},
          {"at least 1",
           {{"sell_percent", 25}},
           with("50000", "2"),
           [&] {
             // 2 × 25 % = 0.5 rounds to 0, and the minimum then lifts the price to 1.
             std::string t = with("50000", "2");
             t.replace(t.find("sellCost   =   0"), 16, "sellCost   =   1");
             t.replace(t.find("True"), 4, "False");
             return t;
           }()},
          {"buyCost -1: the sale stays, the unlock goes",
           {{"sell_percent", 25}},
           with("50000", "-1"),
           [&] {
             // A negative buyCost yields no price, so sellCost keeps its 0, but the unlock flag is
             // still cleared.
             std::string t = with("50000", "-1");
             t.replace(t.find("True"), 4, "False");
             return t;
           }()},
          {"buyCost 0: the sale stays",
           {{"sell_percent", 25}},
           with("50000", "0"),
           [&] {
             // A buyCost of 0 also gives no new sale price; only the unlock flag changes.
             std::string t = with("50000", "0");
             t.replace(t.find("True"), 4, "False");
             return t;
           }()},
          {"the key falls back to 25", {}, block, sold_locked},
          {"a block without _old is never touched",
           {{"sell_percent", 25}},
           with("truck_old", "truck_new"),
           with("truck_old", "truck_new")},
      });
}

// The other rows pin the block state: a quoted name opens a block (990 × 10 % = 99), a sellCost
// seen before buyCost is left alone, only a TruckInfo __type ends a block, a new opening forgets
// the earlier buyCost, and _old anywhere in the name marks the block rusty.
TEST(SellRusty, LinesAreRebuiltAndBlocksEndAtTruckInfo) {
  // In the first row the untouched buyCost line keeps its comment and \r\n, while the sellCost and
  // isUnlockingInObjective lines come back padded, ending in a bare \n, with nothing after the
  // value; the flag line is rebuilt even though it already said False.
  expect_cases(
      _apply_sell_rusty, TRUCK_LIBRARY_ENTRY,
      {
          {"what follows a replaced value goes, a carriage return included",
           {{"sell_percent", 50}},
           "a_old_b = {\r\n  buyCost = 100 // list price\r\n  sellCost=7 // old\r\n"
           "  isUnlockingInObjective = False, x\r\n  __type = \"TruckInfo\"\r\n}\r\n",
           "a_old_b = {\r\n  buyCost = 100 // list price\r\n  sellCost   =   50\n"
           "  isUnlockingInObjective   =   False\n  __type = \"TruckInfo\"\r\n}\r\n"},
          {"a quoted name opens a block too",
           {{"sell_percent", 10}},
           "  \"x_old\"   =   {\n  buyCost = 990\n  sellCost = 0\n",
           "  \"x_old\"   =   {\n  buyCost = 990\n  sellCost   =   99\n"},
          {"a sellCost before the block's buyCost stays",
           {{"sell_percent", 50}},
           "y_old = {\n sellCost = 5\n buyCost = 100\n __type = \"TruckInfo\"\n}",
           "y_old = {\n sellCost = 5\n buyCost = 100\n __type = \"TruckInfo\"\n}"},
          {"after TruckInfo the next block is not rusty",
           {{"sell_percent", 50}},
           "y_old = {\n buyCost = 100\n __type = \"TruckInfo\"\n}\nz = {\n sellCost = 5\n}",
           "y_old = {\n buyCost = 100\n __type = \"TruckInfo\"\n}\nz = {\n sellCost = 5\n}"},
          {"another __type does not end the block",
           {{"sell_percent", 50}},
           "y_old = {\n buyCost = 100\n __type = \"Other\"\n sellCost = 1\n}",
           "y_old = {\n buyCost = 100\n __type = \"Other\"\n sellCost   =   50\n}"},
          {"a new block forgets the buy cost",
           {{"sell_percent", 50}},
           "a_old = {\n buyCost = 100\nb_old = {\n sellCost = 1\n",
           "a_old = {\n buyCost = 100\nb_old = {\n sellCost = 1\n"},
          {"a name holding _old in the middle",
           {{"sell_percent", 50}},
           "x_older_y={\nbuyCost=10\nsellCost=0",
           "x_older_y={\nbuyCost=10\nsellCost   =   5"},
      });
}

// Only the text "-1" after buyCost and its = is matched: a sellCost of -1 is not touched, spacing
// across newlines still matches, and -15 becomes 7 followed by the leftover 5, giving 75.
TEST(UnlockTrucks, EveryMinusOneBuyCostGetsThePrice) {
  // A real buy_price of 99.9 is truncated to 99 rather than rounded, and the price falls back to
  // 1000 when the key is absent.
  expect_cases(
      _apply_unlock_trucks, TRUCK_LIBRARY_ENTRY,
      {
          {"-1 becomes the price, others stay",
           {{"buy_price", 1000}},
           "a = {\n buyCost   =   -1\n sellCost = -1\n}\nb = {\n buyCost = 5000\n}",
           "a = {\n buyCost   =   1000\n sellCost = -1\n}\nb = {\n buyCost = 5000\n}"},
          {"compact and line-broken spacing",
           {{"buy_price", 250}},
           "buyCost=-1 buyCost\n=\n-1",
           "buyCost=250 buyCost\n=\n250"},
          {"nothing checks what follows the -1",
           {{"buy_price", 7}},
           "buyCost = -15",
           "buyCost = 75"},
          {"a real price is truncated", {{"buy_price", 99.9}}, "buyCost = -1", "buyCost = 99"},
          {"the key falls back to 1000", {}, "buyCost = -1", "buyCost = 1000"},
      });
}

// Each good is scaled by price_multiplier percent: pricePurchase keeps a minimum of 1, priceSale
// may reach 0, and a value of -1 stays.
TEST(DepotPrices, EveryStoreScaledWithItsMinimums) {
  // Three goods: an ordinary pair, a pair of 5s to exercise rounding and the minimums, and a sale
  // of -1.
  const std::string store =
      "goods = [\n {\n  pricePurchase   =   1200\n  priceSale   =   600\n }\n {\n"
      "  pricePurchase = 5\n  priceSale = 5\n }\n {\n  pricePurchase=250\n  priceSale=-1\n }\n]";
  // At 10 %: 1200→120, 600→60, and 5→0.5→0, so purchase is lifted to 1 while sale stays 0; 250→25.
  // At 150 %: 5→7.5, which rounds to the even 8, and 250→375. With no key the multiplier is 50 %:
  // 5→2.5 rounds to 2.
  struct DepotCase {
    Properties props;
    std::string want;
  } cases[] = {
      {{{"price_multiplier", 10}},
       "goods = [\n {\n  pricePurchase   =   120\n  priceSale   =   60\n }\n {\n"
       "  pricePurchase = 1\n  priceSale = 0\n }\n {\n  pricePurchase=25\n  priceSale=-1\n }\n]"},
      {{{"price_multiplier", 150}},
       "goods = [\n {\n  pricePurchase   =   1800\n  priceSale   =   900\n }\n {\n"
       "  pricePurchase = 8\n  priceSale = 8\n }\n {\n  pricePurchase=375\n  priceSale=-1\n }\n]"},
      {{},  // 50 %: 2.5 rounds to 2
       "goods = [\n {\n  pricePurchase   =   600\n  priceSale   =   300\n }\n {\n"
       "  pricePurchase = 2\n  priceSale = 2\n }\n {\n  pricePurchase=125\n  priceSale=-1\n }\n]"},
  };
  // Every store file gets the same text, so each one is checked against the single expected
  // result.
  for (const DepotCase& c : cases) {
    pak::EntryMap files;
    for (std::string_view entry : DEPOT_STORE_FILES) files.set(std::string(entry), store);
    const pak::EntryMap out = run(_apply_depot_prices, files, c.props);
    // All stores come back, in the order of DEPOT_STORE_FILES.
    ASSERT_EQ(out.size(), DEPOT_STORE_FILES.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out.entries()[i].name, DEPOT_STORE_FILES[i]);
      EXPECT_EQ(out.entries()[i].bytes, c.want);
    }
  }
}

TEST(DepotPrices, TheStoreListAndUnreadableStores) {
  // The list holds 17 paths under one folder prefix: the base and mod stores come first, and
  // stores for maps 13 and 14 come last.
  ASSERT_EQ(DEPOT_STORE_FILES.size(), 17u);
  const std::string prefix = "ssl/autogen_designer_wizard/buildings/";
  EXPECT_EQ(DEPOT_STORE_FILES.front(), prefix + "auto_building_store/auto_building_store.cls");
  EXPECT_EQ(DEPOT_STORE_FILES[1],
            prefix + "mod_building/auto_mod_building_store/auto_mod_building_store.cls");
  EXPECT_EQ(DEPOT_STORE_FILES[15], prefix +
                                       "rb_map_13_summer_drought/auto_map_13_building_store_v2/"
                                       "auto_map_13_building_store_v2.cls");
  EXPECT_EQ(DEPOT_STORE_FILES.back(), prefix +
                                          "rb_map_14_sandy_delta/auto_map_14_building_store/"
                                          "auto_map_14_building_store.cls");
  // Indexes 2 to 14 must name maps 1 to 13 in order, zero-padded below 10: index 2 needs
  // "_map_01_" and index 11 needs "_map_10_".
  for (std::size_t i = 2; i < 15; ++i) {
    const std::string map = "_map_" + std::string(i < 11 ? "0" : "") + std::to_string(i - 1) + "_";
    EXPECT_NE(DEPOT_STORE_FILES[i].find(map), std::string_view::npos) << DEPOT_STORE_FILES[i];
  }
  // A duplicate path would shrink the set below 17.
  EXPECT_EQ(std::set<std::string_view>(DEPOT_STORE_FILES.begin(), DEPOT_STORE_FILES.end()).size(),
            17u);

  // Missing, empty and undecodable stores are skipped; the others come back.
  pak::EntryMap files{{std::string(DEPOT_STORE_FILES[3]), "pricePurchase = 10"},
                      {std::string(DEPOT_STORE_FILES[4]), ""},
                      {std::string(DEPOT_STORE_FILES[5]), "\xc3("},
                      {std::string(DEPOT_STORE_FILES[9]), "other = 1"}};
  // Index 3 is readable and has a price, 4 is empty, 5 is not valid UTF-8, 9 has no price keys,
  // and every other store is absent.
  const pak::EntryMap out = run(_apply_depot_prices, files, {{"price_multiplier", 50}});
  // Only readable stores return, and a readable store returns even when nothing in it changed.
  ASSERT_EQ(out.size(), 2u);
  // 10 × 50 % = 5.
  EXPECT_EQ(*out.find(DEPOT_STORE_FILES[3]), "pricePurchase = 5");
  EXPECT_EQ(*out.find(DEPOT_STORE_FILES[9]), "other = 1");
}

// Purchase keys keep a minimum of 1 and sale keys may reach 0; wholesale is scaled as a sale,
// while maxPurchase is left alone.
TEST(ResourcePrices, PurchaseAndSaleWithoutBoundaries) {
  const std::string shop =
      "bricks = { purchase = 120 sale = 60 wholesale = 80 }\n"
      "sand = { purchase = 3 sale = 1 }\nfuel = { purchase = 30 sale = -1 }\nmaxPurchase = 64";
  // At 50 %, sand's purchase of 3 → 1.5 rounds to the even 2 and its sale of 1 → 0.5 rounds to 0.
  // In the last row, 3 × 10 % = 0.3 gives a purchase of 1 by the minimum and a sale of 0.
  expect_cases(_apply_resource_prices, SHOP_PRICES_ENTRY,
               {
                   {"100 %: every number stays", {{"price_multiplier", 100}}, shop, shop},
                   {"the key falls back to 100", {}, shop, shop},
                   {"50 %: wholesale is a sale too, maxPurchase is no purchase",
                    {{"price_multiplier", 50}},
                    shop,
                    "bricks = { purchase = 60 sale = 30 wholesale = 40 }\n"
                    "sand = { purchase = 2 sale = 0 }\nfuel = { purchase = 15 sale = -1 }\n"
                    "maxPurchase = 64"},
                   {"10 %: purchase keeps 1, sale may reach 0",
                    {{"price_multiplier", 10}},
                    "purchase = 3 sale = 3",
                    "purchase = 1 sale = 0"},
               });
}

// Each railway, airway or waterway opening is rebuilt with padded spacing, and every __value after
// it, up to the next opening, is set to that kind's cost.
TEST(IntermapCosts, SectionsReachToTheNextOpening) {
  // With no key the costs fall back to 720, 360 and 480, and a real cost such as 99.9 is truncated
  // to 99.
  const Properties costs{{"railway_cost", 100}, {"airway_cost", 200}, {"waterway_cost", 300}};
  // In the first row, types and default come before any opening and keep 600. Fuel follows the
  // airway section, so it takes 200. An opening split across newlines is still found, and a word
  // that merely ends in railway still opens a section.
  expect_cases(
      _apply_intermap_costs, INTERMAP_PRICES_ENTRY,
      {
          {"before the first opening nothing changes; openings are rewritten", costs,
           "types = [\"railway\", \"airway\"]\ndefault = { __value = 600 }\n"
           "railway = {\n a = { __value = 720 }\n}\nairway={ b = { __value = 360 } }\n"
           "fuel = { __value = 40 }\nwaterway\n=\n{ c = { __value = 480 } }",
           "types = [\"railway\", \"airway\"]\ndefault = { __value = 600 }\n"
           "railway   =   {\n a = { __value = 100 }\n}\nairway   =   { b = { __value = 200 } }\n"
           "fuel = { __value = 200 }\nwaterway   =   { c = { __value = 300 } }"},
          {"no boundary before the word", costs, "xrailway = { __value = 1 }",
           "xrailway   =   { __value = 100 }"},
          {"a file without openings comes back as it was", costs, "a = { __value = 1 }",
           "a = { __value = 1 }"},
          {"costs fall back to 720, 360 and 480; reals are truncated",
           {{"airway_cost", 99.9}},
           "railway={__value=1} airway={__value=1} waterway={__value=1}",
           "railway   =   {__value=720} airway   =   {__value=99} waterway   =   {__value=480}"},
          {"a value beginning with - stays", costs, "railway = { __value = -1 }",
           "railway   =   { __value = -1 }"},
      });
}

// Each __value not starting with "-" is multiplied by value_multiplier percent and then kept at 1
// or more.
TEST(RecyclingValues, ScrapValuesScaledToAtLeastOne) {
  // At 250 %: 150→375, and 1→2.5 rounds to the even 2. At 50 %: 1→0.5 rounds to 0, and the minimum
  // raises it to 1.
  const std::string scrap = "a = { __value = 150 }\nb = { __value = 1 }\nc = { __value = -1 }";
  expect_cases(_apply_recycling_values, RECYCLING_VALUES_ENTRY,
               {
                   {"100 %: unchanged", {{"value_multiplier", 100}}, scrap, scrap},
                   {"250 %",
                    {{"value_multiplier", 250}},
                    scrap,
                    "a = { __value = 375 }\nb = { __value = 2 }\nc = { __value = -1 }"},
                   {"50 %: 0.5 rounds to 0, then 1",
                    {{"value_multiplier", 50}},
                    scrap,
                    "a = { __value = 75 }\nb = { __value = 1 }\nc = { __value = -1 }"},
               });
}

// Three keys are set to the given numbers rather than scaled: baseFuelConsumptionPercent,
// convoyRewardPercent and recoveryToFobCost, the last only where its value does not begin with
// "-".
TEST(DifficultyTweaker, ThreeValuesSetAsGiven) {
  // The first recoveryToFobCost is -1 and stays, and loadConsumptionFactor is not one of the keys.
  // The fallback for convoyRewardPercent is 200, so that line reads the same before and after.
  const std::string settings =
      "fuel = { baseFuelConsumptionPercent = 100 loadConsumptionFactor = 0.35 }\n"
      "convoys = { convoyRewardPercent = 200 }\nrecovery = [ { recoveryToFobCost = -1 }\n"
      "{ recoveryToFobCost = 5000 } ]";
  expect_cases(_apply_difficulty_tweaker, HARD_MODE_ENTRY,
               {
                   {"set, not scaled; -1 stays",
                    {{"fuel_consumption", 30}, {"convoy_reward", 450}, {"recovery_fob_cost", 0}},
                    settings,
                    "fuel = { baseFuelConsumptionPercent = 30 loadConsumptionFactor = 0.35 }\n"
                    "convoys = { convoyRewardPercent = 450 }\nrecovery = [ { recoveryToFobCost "
                    "= -1 }\n{ recoveryToFobCost = 0 } ]"},
                   {"fallbacks 50, 200 and 1000",
                    {},
                    settings,
                    "fuel = { baseFuelConsumptionPercent = 50 loadConsumptionFactor = 0.35 }\n"
                    "convoys = { convoyRewardPercent = 200 }\nrecovery = [ { recoveryToFobCost "
                    "= -1 }\n{ recoveryToFobCost = 1000 } ]"},
                   {"a file without its keys comes back unchanged",
                    {{"fuel_consumption", 10}},
                    "other = 1",
                    "other = 1"},
               });
}

// Scaling uses the same half-to-even rounding, so 25 × 50 % = 12.5 → 12. The floor is 0, though,
// so 3 × 10 % = 0.3 → 0 is kept.
TEST(XpRanks, RequiredXpScaledToAtLeastZero) {
  expect_cases(_apply_xp_ranks, PLAYER_RANKS_ENTRY,
               {
                   {"50 %: 25 gives 12",
                    {{"xp_multiplier", 50}},
                    "{ requiredXp = 0 }{ requiredXp = 25 }{ requiredXp = 1300 }",
                    "{ requiredXp = 0 }{ requiredXp = 12 }{ requiredXp = 650 }"},
                   {"10 %: 3 gives 0", {{"xp_multiplier", 10}}, "requiredXp = 3", "requiredXp = 0"},
                   {"the key falls back to 100", {}, "requiredXp = 25", "requiredXp = 25"},
               });
}

// Amounts met after a word starting with input are scaled and kept at 1 or more, until a word
// starting with output; output amounts keep their values.
TEST(FactoryRecipes, InputAmountsScaledOutputsKept) {
  // At 50 %: sand's 6 → 3, the second input's 1 → 0.5 → 0 is lifted to 1, and the output's 4 is
  // untouched.
  const std::string recipe =
      "r = {\n inputResources = [\n  { resource = \"sand\"\n    amount = 6\n  }\n"
      "  { amount = 1 }\n ]\n outputResources = [\n  { amount = 4 }\n ]\n}\n";
  // At 200 %, each rewritten input line loses its comment and \r but keeps its own spacing, so
  // amount=4 stays compact, while the output line keeps its comment and \r\n. Amounts of -4 or x
  // are not matched at all.
  expect_cases(_apply_factory_recipes, RECIPE_LIBRARY_ENTRY,
               {
                   {"50 %: halved between input and output, at least 1",
                    {{"input_multiplier", 50}},
                    recipe,
                    "r = {\n inputResources = [\n  { resource = \"sand\"\n    amount = 3\n  }\n"
                    "  { amount = 1 }\n ]\n outputResources = [\n  { amount = 4 }\n ]\n}\n"},
                   {"the rest of a rewritten line goes",
                    {{"input_multiplier", 200}},
                    "input\n amount = 3 // units\r\n amount=2\r\noutput\n amount = 3 // units\r\n",
                    "input\n amount = 6\n amount=4\noutput\n amount = 3 // units\r\n"},
                   {"words that begin with input and output count",
                    {{"input_multiplier", 150}},
                    "inputs\namount = 2\noutputs\namount = 2\n",
                    "inputs\namount = 3\noutputs\namount = 2\n"},
                   {"an output line before any input changes nothing",
                    {{"input_multiplier", 50}},
                    "output\namount = 8\n",
                    "output\namount = 8\n"},
                   {"an amount line needs digits after the =",
                    {{"input_multiplier", 50}},
                    "input\namount = -4\namount = x\n",
                    "input\namount = -4\namount = x\n"},
                   {"the key falls back to 100", {}, recipe, recipe},
               });
}

// For every registered patcher, both an empty map and files that exist but are empty produce an
// empty result.
TEST(EconomyPatchers, AnUnreadableEntryGivesNothing) {
  for (const PatcherEntry& p : APPLY_FN_MAP) {
    EXPECT_TRUE(run(p.apply, {}, {}).empty()) << p.id;
    pak::EntryMap empty_files{
        {std::string(TRUCK_LIBRARY_ENTRY), ""},   {std::string(SHOP_PRICES_ENTRY), ""},
        {std::string(INTERMAP_PRICES_ENTRY), ""}, {std::string(RECYCLING_VALUES_ENTRY), ""},
        {std::string(HARD_MODE_ENTRY), ""},       {std::string(PLAYER_RANKS_ENTRY), ""},
        {std::string(RECIPE_LIBRARY_ENTRY), ""}};
    // The depot stores are empty too, so the store patcher has nothing readable either.
    for (std::string_view e : DEPOT_STORE_FILES) empty_files.set(std::string(e), "");
    EXPECT_TRUE(run(p.apply, empty_files, {}).empty()) << p.id;
  }
}

TEST(EconomyPatchers, OnTheDemoFilesEachReturnsItsEntries) {
  pak::EntryMap files;
  // The demo economy files are built for 24 vehicle ids with a fixed seed, so the run repeats
  // exactly.
  const std::vector<std::string> ids = demo::demo_vehicle_ids(24);
  for (const demo::DemoEntry& e : demo::demo_economy_entries(ids, demo::DemoRandom(1)))
    files.set(e.name, e.content);
  // For each patcher: the entries it must return, in order, and whether its output differs from
  // its input at the default properties.
  struct Expect {
    std::string_view id;
    std::vector<std::string_view> entries;
    bool changed_at_defaults;
  } expected[] = {
      {"sell_rusty", {TRUCK_LIBRARY_ENTRY}, true},
      {"unlock_trucks", {TRUCK_LIBRARY_ENTRY}, true},
      {"depot_prices", {DEPOT_STORE_FILES.begin(), DEPOT_STORE_FILES.end()}, true},
      {"resource_prices", {SHOP_PRICES_ENTRY}, false},
      {"intermap_costs", {INTERMAP_PRICES_ENTRY}, true},  // the openings are respaced
      {"recycling_values", {RECYCLING_VALUES_ENTRY}, false},
      {"difficulty_tweaker", {HARD_MODE_ENTRY}, true},
      {"xp_ranks", {PLAYER_RANKS_ENTRY}, false},
      {"factory_recipes", {RECIPE_LIBRARY_ENTRY}, false},
  };
  // The table must have one row per registered patcher, so a newly registered patcher without a
  // row fails here.
  ASSERT_EQ(APPLY_FN_MAP.size(), std::size(expected));
  for (const Expect& x : expected) {
    // Each patcher is looked up by id and run with no properties, so every key takes its fallback.
    const pak::EntryMap out = run(find_patcher(x.id), files, {});
    ASSERT_EQ(out.size(), x.entries.size()) << x.id;
    bool changed = false;
    for (std::size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out.entries()[i].name, x.entries[i]) << x.id;
      // A patcher counts as changed when any returned entry differs from the demo file of the same
      // name.
      changed = changed || out.entries()[i].bytes != *files.find(out.entries()[i].name);
    }
    EXPECT_EQ(changed, x.changed_at_defaults) << x.id;
  }
}

}  // namespace
}  // namespace haulvane::mods
