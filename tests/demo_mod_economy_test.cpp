// The economy and progression files of the demo pak: every file those mods
// read is there under its game name and reads as CLS, and each file holds
// what the mods' rules look for, in the forms the rules tell apart (values to
// change, to skip, to clamp; blocks to change and to leave alone). The checks
// match the text the way the rules do, independently of the generator.

#include <gtest/gtest.h>

#include <cstddef>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cls/cls_parser.h"
#include "demo/demo_mod_economy.h"
#include "game/game_data.h"
#include "pak/vehicle_layout.h"

namespace haulvane::demo {
namespace {

const std::vector<std::string> kVehicles = {
    "kronenwerk_l34_dozer_old",   // a catalogue rusty truck in the pak
    "azov_4317dl_cargo_res",      // an ordinary catalogue truck
    "demo_hauler_x7_cargo_new",   // made up, not in the catalogue
    "demo_hauler_x7_scout_old"};  // made up and rusty

const DemoEntries& entries() {
  static const DemoEntries e = demo_economy_entries(kVehicles, DemoRandom(7));
  return e;
}

const std::string& text_of(std::string_view name) {
  static const std::string none;
  for (const DemoEntry& e : entries())
    if (e.name == name) return e.content;
  ADD_FAILURE() << "no entry " << name;
  return none;
}

constexpr std::string_view kTruckLibrary =
    "ssl/autogen_designer_wizard/trucks/auto_truck_library.sso";
constexpr std::string_view kShop =
    "ssl/autogen_designer_wizard/resource/auto_shop_resources_prices.sso";
constexpr std::string_view kIntermap =
    "ssl/autogen_designer_wizard/resource/auto_intermap_resources_prices.sso";
constexpr std::string_view kRecycling =
    "ssl/autogen_designer_wizard/resource/auto_resources_recycling_value_library.sso";
constexpr std::string_view kHardMode =
    "ssl/autogen_designer_wizard/hard_mode/auto_hard_mode_settings.sso";
constexpr std::string_view kRanks =
    "ssl/autogen_designer_wizard/player_ranks/auto_player_ranks_library.sso";
constexpr std::string_view kRecipes =
    "ssl/autogen_designer_wizard/buildings/auto_building_cargo_converter_recipe_library.sso";

#define STORE(p) "ssl/autogen_designer_wizard/buildings/" p
constexpr std::string_view kDepotStores[] = {
    STORE("auto_building_store/auto_building_store.cls"),
    STORE("mod_building/auto_mod_building_store/auto_mod_building_store.cls"),
    STORE("rb_map_01_storm_preparation/auto_map_01_building_store/auto_map_01_building_store.cls"),
    STORE("rb_map_02_storm_aftermath/auto_map_02_building_store/auto_map_02_building_store.cls"),
    STORE("rb_map_03_incommunicado/auto_map_03_building_store/auto_map_03_building_store.cls"),
    STORE("rb_map_04_salt_mines/auto_map_04_building_store/auto_map_04_building_store.cls"),
    STORE("rb_map_05_dam_break/auto_map_05_building_store/auto_map_05_building_store.cls"),
    STORE("rb_map_06_sinkholes/auto_map_06_building_store/auto_map_06_building_store.cls"),
    STORE("rb_map_07_rail_failure/auto_map_07_building_store/auto_map_07_building_store.cls"),
    STORE("rb_map_08_contamination/auto_map_08_building_store/auto_map_08_building_store.cls"),
    STORE("rb_map_09_sand_storm/auto_map_09_building_store/auto_map_09_building_store.cls"),
    STORE("rb_map_10_geothermal/auto_map_10_building_store/auto_map_10_building_store.cls"),
    STORE("rb_map_11_spring_renewal/auto_map_11_building_store/auto_map_11_building_store.cls"),
    STORE("rb_map_12_autumn_finds/auto_map_12_building_store/auto_map_12_building_store.cls"),
    STORE("rb_map_13_summer_drought/auto_map_13_building_store/auto_map_13_building_store.cls"),
    STORE("rb_map_13_summer_drought/auto_map_13_building_store_v2/"
          "auto_map_13_building_store_v2.cls"),
    STORE("rb_map_14_sandy_delta/auto_map_14_building_store/auto_map_14_building_store.cls"),
};
#undef STORE

std::vector<std::string_view> all_names() {
  std::vector<std::string_view> names = {kTruckLibrary, kShop,  kIntermap, kRecycling,
                                         kHardMode,     kRanks, kRecipes};
  names.insert(names.end(), std::begin(kDepotStores), std::end(kDepotStores));
  return names;
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::string trimmed(std::string_view s) {
  const char* ws = " \t\r\n";
  const std::size_t a = s.find_first_not_of(ws);
  if (a == std::string_view::npos) return {};
  return std::string(s.substr(a, s.find_last_not_of(ws) - a + 1));
}

// The token after every `key`, white space, "=", white space: the way the key
// rules find their numbers (no word boundary, line breaks allowed).
std::vector<std::string> tokens_after(const std::string& text, std::string_view key) {
  const std::regex re(std::string(key) + R"(\s*=\s*(-?[0-9.]+))");
  std::vector<std::string> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
       ++it)
    out.push_back((*it)[1]);
  return out;
}

bool is_digits(const std::string& t) {
  return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
}

// ---- names and parsing ---------------------------------------------------------

TEST(DemoEconomyFiles, EveryFileThePatchersReadIsThereOnce) {
  std::set<std::string> names;
  for (const DemoEntry& e : entries()) {
    EXPECT_TRUE(names.insert(e.name).second) << "twice: " << e.name;
    EXPECT_FALSE(e.content.empty()) << e.name;
  }
  for (std::string_view name : all_names()) EXPECT_TRUE(names.count(std::string(name))) << name;
  EXPECT_EQ(names.size(), all_names().size());

  // The truck library sits beside the vehicle folders but is no vehicle.
  std::vector<std::string_view> listing;
  for (const DemoEntry& e : entries()) listing.push_back(e.name);
  EXPECT_TRUE(pak::vehicles_of(listing).empty());
}

// A text whose braces do not balance would swallow the closing top-level
// member into a block, so the file's own __type would be missing at the top.
TEST(DemoEconomyFiles, EveryFileReadsAsOneBalancedClsDocument) {
  for (const DemoEntry& e : entries()) {
    const Json root = cls::cls_parse(e.content);
    ASSERT_TRUE(root.is_object()) << e.name;
    const Json* type = cls::cls_get(root, "__type");
    ASSERT_NE(type, nullptr) << e.name;
    EXPECT_TRUE(type->is_string()) << e.name;
    for (const auto& member : root.as_object()) EXPECT_FALSE(member.key().empty()) << e.name;
  }
}

TEST(DemoEconomyFiles, TruckLibraryHasEveryCatalogueAndPakTruckWithItsCosts) {
  const Json root = cls::cls_parse(text_of(kTruckLibrary));
  std::vector<std::string> ids(kVehicles);
  for (std::string_view id : game::ALL_TRUCKS) ids.emplace_back(id);
  for (std::string_view id : game::EXTRA_TRUCKS) ids.emplace_back(id);
  for (std::string_view id : game::BLOCKED_TRUCKS) ids.emplace_back(id);
  for (const std::string& id : ids) {
    const Json* buy = cls::cls_get(root, "trucks." + id + ".buyCost");
    const Json* sell = cls::cls_get(root, "trucks." + id + ".sellCost");
    const Json* unlock = cls::cls_get(root, "trucks." + id + ".isUnlockingInObjective");
    ASSERT_TRUE(buy && buy->is_int64()) << id;
    ASSERT_TRUE(sell && sell->is_int64()) << id;
    ASSERT_TRUE(unlock && unlock->is_bool()) << id;
    const Json* type = cls::cls_get(root, "trucks." + id + ".__type");
    ASSERT_TRUE(type && type->is_string()) << id;
    EXPECT_EQ(type->as_string(), "TruckInfo") << id;
  }
}

// ---- rusty truck sale prices ---------------------------------------------------

// What the rusty-truck rule meets, found by the rule's own line scan: a block
// opens at a name holding "_old", buyCost sets the price, sellCost changes
// only after a positive price, and the TruckInfo type line ends the block.
struct RustyScan {
  std::vector<long long> priced_buys;  // buyCost of each sellCost line the rule rewrites
  int negative_sell_rewritten = 0;     // of those, an old sell cost below 0
  int crlf_sell_rewritten = 0;         // of those, a line ending in CR
  int nested_type_before_sell = 0;     // of those, a nested __type between the two
  int sell_kept_unpriced_minus = 0;    // sellCost kept: buyCost -1
  int sell_kept_unpriced_zero = 0;     // sellCost kept: buyCost 0
  int sell_kept_before_buy = 0;        // sellCost kept: it precedes buyCost
  int unlock_true_in_unpriced = 0;     // isUnlockingInObjective True where buyCost <= 0
  int quoted_openings = 0;
  int plain_sell_after_old = 0;  // a positive sellCost in the block after a rusty one
};

RustyScan scan_rusty(std::string_view text) {
  static const std::regex open_re(R"re(^("?)[A-Za-z0-9_]*_old[A-Za-z0-9_]*"?\s*=\s*\{)re");
  static const std::regex buy_re(R"(^\s*buyCost\s*=\s*(-?\d+))");
  static const std::regex sell_re(R"(^\s*sellCost\s*=\s*(-?\d+))");
  static const std::regex unlock_re(R"(^\s*isUnlockingInObjective\s*=\s*(True|False))");
  RustyScan s;
  bool in_old = false;
  bool after_old = false;  // the last rusty block just ended
  bool nested_type = false;
  bool buy_known = false;
  long long buy = 0;
  for (std::string_view raw : lines_of(text)) {
    const std::string line(raw);
    const std::string t = trimmed(raw);
    std::smatch m;
    if (std::regex_search(t, m, open_re)) {
      in_old = true;
      buy_known = false;
      nested_type = false;
      if (m[1].length() > 0) ++s.quoted_openings;
    }
    if (!in_old) {
      // The block after a rusty one keeps its own sale price.
      if (after_old && std::regex_search(line, m, sell_re) && std::stoll(m[1]) > 0)
        ++s.plain_sell_after_old;
      if (t.starts_with("__type") && t.find("\"TruckInfo\"") != t.npos) after_old = false;
      continue;
    }
    if (std::regex_search(line, m, buy_re)) {
      buy = std::stoll(m[1]);
      buy_known = true;
    }
    if (std::regex_search(line, m, sell_re)) {
      if (!buy_known) {
        ++s.sell_kept_before_buy;
      } else if (buy > 0) {
        s.priced_buys.push_back(buy);
        if (std::stoll(m[1]) < 0) ++s.negative_sell_rewritten;
        if (line.ends_with('\r')) ++s.crlf_sell_rewritten;
        if (nested_type) ++s.nested_type_before_sell;
      } else {
        ++(buy < 0 ? s.sell_kept_unpriced_minus : s.sell_kept_unpriced_zero);
      }
    }
    if (std::regex_search(line, m, unlock_re) && m[1] == "True" && buy_known && buy <= 0)
      ++s.unlock_true_in_unpriced;
    if (t.starts_with("__type")) {
      if (t.find("\"TruckInfo\"") != t.npos) {
        in_old = false;
        after_old = true;
      } else {
        nested_type = true;
      }
    }
  }
  return s;
}

TEST(DemoEconomyRules, RustyTrucksComeInEveryFormTheSaleRuleTellsApart) {
  const RustyScan s = scan_rusty(text_of(kTruckLibrary));
  ASSERT_FALSE(s.priced_buys.empty());
  bool tie = false;    // a quarter of the price ends in .5 (12.5 rounds to 12)
  bool floor = false;  // a quarter of the price rounds to nothing (floor of 1)
  bool plain = false;  // an ordinary price
  for (long long b : s.priced_buys) {
    tie |= (b * 25) % 100 == 50 && b * 25 > 100;
    floor |= b * 25 <= 50;
    plain |= b >= 1000;
  }
  EXPECT_TRUE(tie);
  EXPECT_TRUE(floor);
  EXPECT_TRUE(plain);
  EXPECT_GE(s.negative_sell_rewritten, 1);
  EXPECT_GE(s.crlf_sell_rewritten, 1);
  EXPECT_GE(s.nested_type_before_sell, 1);
  EXPECT_GE(s.sell_kept_unpriced_minus, 1);
  EXPECT_GE(s.sell_kept_unpriced_zero, 1);
  EXPECT_GE(s.sell_kept_before_buy, 1);
  EXPECT_GE(s.unlock_true_in_unpriced, 1);
  EXPECT_GE(s.quoted_openings, 1);
  EXPECT_GE(s.plain_sell_after_old, 1);
}

TEST(DemoEconomyRules, UnbuyableTrucksAreThereBesidePricedOnes) {
  const std::string& text = text_of(kTruckLibrary);
  int unbuyable = 0, compact = 0, priced = 0;
  for (const std::string& t : tokens_after(text, "buyCost")) {
    if (t == "-1") ++unbuyable;
    if (is_digits(t) && std::stoll(t) > 0) ++priced;
  }
  for (std::size_t at = text.find("buyCost=-1"); at != std::string::npos;
       at = text.find("buyCost=-1", at + 1))
    ++compact;
  EXPECT_GE(unbuyable, 2);
  EXPECT_GE(priced, 10);
  EXPECT_GE(compact, 1);
  // The AI-only trucks are the ones nobody can buy.
  const Json root = cls::cls_parse(text);
  for (std::string_view id : game::BLOCKED_TRUCKS) {
    const Json* buy = cls::cls_get(root, "trucks." + std::string(id) + ".buyCost");
    ASSERT_NE(buy, nullptr) << id;
    EXPECT_EQ(buy->as_int64(), -1) << id;
  }
}

// ---- keyed prices and amounts --------------------------------------------------

struct KeyCase {
  std::string_view entry;  // an entry name, or "depot" for all 17 stores together
  std::string_view key;    // what the rule sets
  long long floor_at;      // 0, or: some value must be 1..floor_at (the rule's floor catches it)
  bool skipped_negative;   // some value must start with "-" (the rule skips it)
  bool zero;               // some value must be 0
};

constexpr KeyCase kKeyCases[] = {
    {"depot", "pricePurchase", 5, false, false},  // 5 at 10% rounds to 0, floor 1
    {"depot", "priceSale", 4, true, false},       // 4 at 10% rounds to 0, kept as 0
    {kShop, "purchase", 5, false, false},
    {kShop, "sale", 4, true, false},
    {kRecycling, "__value", 1, true, false},  // 1 at any cut rounds to 0 or a tie
    {kRanks, "requiredXp", 0, false, true},
    {kHardMode, "baseFuelConsumptionPercent", 0, false, false},
    {kHardMode, "convoyRewardPercent", 0, false, false},
    {kHardMode, "recoveryToFobCost", 0, true, false},
};

class KeyRuleTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyRuleTest, FileHoldsTheValuesTheRuleChangesSkipsAndClamps) {
  const KeyCase& c = GetParam();
  std::vector<std::string> tokens;
  if (c.entry == "depot") {
    for (std::string_view store : kDepotStores) {
      const std::vector<std::string> t = tokens_after(text_of(store), c.key);
      int digits = 0;
      for (const std::string& tok : t) digits += is_digits(tok);
      EXPECT_GE(digits, 1) << store << " " << c.key;
      tokens.insert(tokens.end(), t.begin(), t.end());
    }
  } else {
    tokens = tokens_after(text_of(c.entry), c.key);
  }
  int digits = 0;
  bool floor = false, negative = false, zero = false;
  for (const std::string& t : tokens) {
    if (t.starts_with("-")) negative = true;
    if (!is_digits(t)) continue;
    ++digits;
    const long long v = std::stoll(t);
    floor |= v >= 1 && v <= c.floor_at;
    zero |= v == 0;
  }
  EXPECT_GE(digits, 1) << c.key;
  EXPECT_TRUE(floor || c.floor_at == 0) << c.key << ": no value up to " << c.floor_at;
  EXPECT_TRUE(negative || !c.skipped_negative) << c.key << ": no negative value";
  EXPECT_TRUE(zero || !c.zero) << c.key << ": no zero";
}

INSTANTIATE_TEST_SUITE_P(EconomyFiles, KeyRuleTest, ::testing::ValuesIn(kKeyCases));

TEST(DemoEconomyRules, ShopKeysAreMatchedWithoutBoundaryAndByCase) {
  const std::string& text = text_of(kShop);
  // "sale" at the end of a longer key is a price too; "Purchase" in capitals
  // is another key that the case-sensitive rule must leave alone.
  EXPECT_FALSE(tokens_after(text, "wholesale").empty());
  EXPECT_FALSE(tokens_after(text, "Purchase").empty());
}

TEST(DemoEconomyRules, ExperienceHasATieAtHalf) {
  bool odd = false;
  for (const std::string& t : tokens_after(text_of(kRanks), "requiredXp"))
    odd |= is_digits(t) && std::stoll(t) % 2 == 1;
  EXPECT_TRUE(odd);
}

// ---- transfer cost sections ----------------------------------------------------

TEST(DemoEconomyRules, TransferSectionsCoverEveryTypeAndTheTextAroundThem) {
  const std::string& text = text_of(kIntermap);
  const std::regex open_re(R"((railway|airway|waterway)\s*=\s*\{)");
  struct Opening {
    std::string word;
    std::size_t start, end;
    bool canonical;
  };
  std::vector<Opening> openings;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), open_re);
       it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    const std::size_t start = static_cast<std::size_t>(m.position(0));
    openings.push_back({m[1], start, start + static_cast<std::size_t>(m.length(0)),
                        m[0] == m[1].str() + "   =   {"});
  }
  ASSERT_EQ(openings.size(), 3u);
  std::set<std::string> words;
  bool odd_spacing = false;
  for (const Opening& o : openings) words.insert(o.word), odd_spacing |= !o.canonical;
  EXPECT_EQ(words, (std::set<std::string>{"railway", "airway", "waterway"}));
  EXPECT_TRUE(odd_spacing);

  // A cost ahead of the first section stays; one after a section's closing
  // brace but before the next opening takes that section's cost.
  EXPECT_FALSE(tokens_after(text.substr(0, openings[0].start), "__value").empty());
  bool trailing = false;
  for (std::size_t i = 0; i < openings.size(); ++i) {
    const std::size_t body_end = i + 1 < openings.size() ? openings[i + 1].start : text.size();
    const std::string body = text.substr(openings[i].end, body_end - openings[i].end);
    EXPECT_FALSE(tokens_after(body, "__value").empty()) << openings[i].word;
    int depth = 1;
    std::size_t close = 0;
    while (close < body.size() && depth > 0) {
      if (body[close] == '{') ++depth;
      if (body[close] == '}') --depth;
      ++close;
    }
    if (i + 1 < openings.size()) trailing |= !tokens_after(body.substr(close), "__value").empty();
  }
  EXPECT_TRUE(trailing);
}

// ---- recipe amounts ------------------------------------------------------------

TEST(DemoEconomyRules, RecipesHaveInputAmountsToScaleAndOutputAmountsToKeep) {
  static const std::regex amount_re(R"(^\s*amount\s*=\s*(\d+))");
  bool in_input = false;
  int input_amounts = 0, output_amounts = 0, input_ones = 0;
  bool longer_input_word = false, longer_output_word = false;
  for (std::string_view raw : lines_of(text_of(kRecipes))) {
    const std::string line(raw);
    const std::string t = trimmed(raw);
    if (t.starts_with("input")) {
      in_input = true;
      longer_input_word |= !std::regex_search(t, std::regex(R"(^input\s*=)"));
    }
    if (in_input && t.starts_with("output")) {
      in_input = false;
      longer_output_word |= !std::regex_search(t, std::regex(R"(^output\s*=)"));
    }
    std::smatch m;
    if (!std::regex_search(line, m, amount_re)) continue;
    if (in_input) {
      ++input_amounts;
      input_ones += m[1] == "1";
    } else {
      ++output_amounts;
    }
  }
  EXPECT_GE(input_amounts, 5);
  EXPECT_GE(output_amounts, 5);
  EXPECT_GE(input_ones, 1);  // the floor of 1 at any cut
  EXPECT_TRUE(longer_input_word);
  EXPECT_TRUE(longer_output_word);
}

// ---- determinism ---------------------------------------------------------------

bool same(const DemoEntries& a, const DemoEntries& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].content != b[i].content) return false;
  return true;
}

TEST(DemoEconomyFiles, SameInputsGiveTheSameFiles) {
  EXPECT_TRUE(same(demo_economy_entries(kVehicles, DemoRandom(7)), entries()));
  const DemoEntries other = demo_economy_entries(kVehicles, DemoRandom(8));
  EXPECT_FALSE(same(other, entries()));
  ASSERT_EQ(other.size(), entries().size());
  for (std::size_t i = 0; i < other.size(); ++i) EXPECT_EQ(other[i].name, entries()[i].name);
}

TEST(DemoEconomyFiles, AnotherVehicleChangesOnlyTheTruckLibrary) {
  std::vector<std::string> more = kVehicles;
  more.push_back("demo_hauler_x9_crane_new");
  const DemoEntries changed = demo_economy_entries(more, DemoRandom(7));
  ASSERT_EQ(changed.size(), entries().size());
  for (std::size_t i = 0; i < changed.size(); ++i) {
    if (changed[i].name == kTruckLibrary) {
      EXPECT_NE(changed[i].content, entries()[i].content);
      const Json root = cls::cls_parse(changed[i].content);
      EXPECT_NE(cls::cls_get(root, "trucks.demo_hauler_x9_crane_new.buyCost"), nullptr);
    } else {
      EXPECT_EQ(changed[i].content, entries()[i].content) << changed[i].name;
    }
  }
}

}  // namespace
}  // namespace haulvane::demo
