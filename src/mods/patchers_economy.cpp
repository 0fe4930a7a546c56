/*
 * Rewrites game data entries as text for the economy and progression mods. Each _apply_ function
 * reads its properties, falling back to defaults, and hands one or more entries to a text
 * transform. patch_one reads a single entry and wraps the result in an EntryMap, while depot
 * prices loop over the store file table. The transforms either work line by line (rusty trucks,
 * recipes) or scan the whole text (unlock, intermap). They share small scanners for digits, names,
 * keyed lines and block openings, and an unreadable entry is left out of the result rather than
 * failing the patch.
 */
#include "mods/patchers_economy.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace haulvane::mods {

namespace {

// DEPOT_STORE relies on adjacent string literal concatenation to put the buildings folder before
// each path; it is undefined right after the table so the name does not reach later code.
#define DEPOT_STORE(rest) "ssl/autogen_designer_wizard/buildings/" rest
constexpr std::string_view kDepotStoreFiles[] = {
    DEPOT_STORE("auto_building_store/auto_building_store.cls"),
    DEPOT_STORE("mod_building/auto_mod_building_store/auto_mod_building_store.cls"),
    DEPOT_STORE("rb_map_01_storm_preparation/auto_map_01_building_store/"
                "auto_map_01_building_store.cls"),
    DEPOT_STORE("rb_map_02_storm_aftermath/auto_map_02_building_store/"
                "auto_map_02_building_store.cls"),
    DEPOT_STORE("rb_map_03_incommunicado/auto_map_03_building_store/"
                "auto_map_03_building_store.cls"),
    DEPOT_STORE("rb_map_04_salt_mines/auto_map_04_building_store/auto_map_04_building_store.cls"),
    DEPOT_STORE("rb_map_05_dam_break/auto_map_05_building_store/auto_map_05_building_store.cls"),
    DEPOT_STORE("rb_map_06_sinkholes/auto_map_06_building_store/auto_map_06_building_store.cls"),
    DEPOT_STORE("rb_map_07_rail_failure/auto_map_07_building_store/"
                "auto_map_07_building_store.cls"),
    DEPOT_STORE("rb_map_08_contamination/auto_map_08_building_store/"
                "auto_map_08_building_store.cls"),
    DEPOT_STORE("rb_map_09_sand_storm/auto_map_09_building_store/auto_map_09_building_store.cls"),
    DEPOT_STORE("rb_map_10_geothermal/auto_map_10_building_store/auto_map_10_building_store.cls"),
    DEPOT_STORE("rb_map_11_spring_renewal/auto_map_11_building_store/"
                "auto_map_11_building_store.cls"),
    DEPOT_STORE("rb_map_12_autumn_finds/auto_map_12_building_store/"
                "auto_map_12_building_store.cls"),
    DEPOT_STORE("rb_map_13_summer_drought/auto_map_13_building_store/"
                "auto_map_13_building_store.cls"),
    DEPOT_STORE("rb_map_13_summer_drought/auto_map_13_building_store_v2/"
                "auto_map_13_building_store_v2.cls"),
    DEPOT_STORE("rb_map_14_sandy_delta/auto_map_14_building_store/auto_map_14_building_store.cls"),
};
#undef DEPOT_STORE

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
// ASCII letters, digits and underscore only, with no locale lookup, so bytes of multibyte UTF-8
// characters never count as name characters.
bool is_name(char c) {
  return is_digit(c) || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Reads a percentage property, using `fallback` when the key is absent, and turns it into a factor
// through percent_factor for the scaling helpers.
double percent_property(const Properties& props, std::string_view key, std::int64_t fallback) {
  return percent_factor(number_of(property_or(props, key, Json(fallback)), key));
}

// Same lookup with the same fallback, but kept as whole-number text for the replacements that
// write it directly.
std::string whole_property(const Properties& props, std::string_view key, std::int64_t fallback) {
  return whole_value_text(property_or(props, key, Json(fallback)), key);
}

// One entry, read as text and passed through `patch`; empty when unreadable.
template <class Patch>
pak::EntryMap patch_one(const PatchInput& in, std::string_view entry, Patch&& patch) {
  std::optional<std::string> text = read_patch_text(in.pak, entry);
  // A missing or non-text entry yields an empty map, so nothing is written for it instead of an
  // empty file.
  if (!text) return {};
  pak::EntryMap out;
  // The result is stored even when `patch` changed nothing.
  out.set(std::string(entry), patch(*text));
  return out;
}

// The end of an optionally negative run of digits from `at`, or npos.
std::size_t signed_digits_end(std::string_view line, std::size_t at) {
  std::size_t i = at;
  if (i < line.size() && line[i] == '-') ++i;
  const std::size_t digits = i;
  while (i < line.size() && is_digit(line[i])) ++i;
  // Example: for "-12," from 0 the minus moves i to 1, digits stop at 3, and 3 is returned; a lone
  // "-" or no digit at all leaves i equal to `digits` and gives npos.
  return i == digits ? std::string_view::npos : i;
}

// The whole number of a line "  key = -123...", or nullopt.
std::optional<double> line_whole(std::string_view line, std::string_view key) {
  const std::size_t at = after_line_key(line, key);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t end = signed_digits_end(line, at);
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view token = line.substr(at, end - at);
  // The sign is split off so token_value only sees digits, then reapplied: "-40" gives -40.
  const bool negative = token.front() == '-';
  const double magnitude = token_value(negative ? token.substr(1) : token);
  return negative ? -magnitude : magnitude;
}

// A line "  key = True..." or "  key = False...".
bool line_boolean(std::string_view line, std::string_view key) {
  const std::size_t at = after_line_key(line, key);
  if (at == std::string_view::npos) return false;
  const std::string_view rest = line.substr(at);
  // Only checks that the value starts with True or False; the caller rewrites the whole line
  // either way.
  return rest.starts_with("True") || rest.starts_with("False");
}

// A trimmed line that opens a block named like a rusty truck: a name of
// letters, digits and underscores holding "_old", maybe in double quotes,
// then "=" and "{".
bool opens_rusty_block(std::string_view t) {
  // Example: "\"truck_old\" = {" skips the quote, reads truck_old, finds "_old", skips the closing
  // quote and spaces, sees = then {, and returns true; "truck = {" fails at the _old check.
  std::size_t i = 0;
  if (i < t.size() && t[i] == '"') ++i;
  const std::size_t name = i;
  while (i < t.size() && is_name(t[i])) ++i;
  if (t.substr(name, i - name).find("_old") == std::string_view::npos) return false;
  if (i < t.size() && t[i] == '"') ++i;
  while (i < t.size() && is_white_space(t[i])) ++i;
  if (i >= t.size() || t[i] != '=') return false;
  ++i;
  while (i < t.size() && is_white_space(t[i])) ++i;
  return i < t.size() && t[i] == '{';
}

std::string sell_rusty_text(std::string_view text, double percent) {
  std::vector<std::string> out;
  // True from a rusty block's opening line until a line whose trimmed text starts with __type and
  // names "TruckInfo"; lines outside such blocks are copied unchanged.
  bool in_old = false;
  // The block's buy cost; NaN until its buyCost line (a plain double, as GCC
  // 12 misreads an optional one here as used before it is set).
  double buy = std::nan("");
  for (std::string_view line : split_lines(text)) {
    std::string now(line);
    if (opens_rusty_block(trimmed(line))) {
      in_old = true;
      // Reset for each block so a sellCost never uses the previous truck's price.
      buy = std::nan("");
    }
    if (in_old) {
      if (std::optional<double> v = line_whole(line, "buyCost")) buy = *v;
      // A sellCost seen before the block's buyCost leaves buy NaN, and NaN > 0 is false, so that
      // line stays; a buyCost of -1 or 0 is skipped the same way.
      if (line_whole(line, "sellCost") && buy > 0) {
        // The product first, then the division, as the game's own figures are whole.
        const double sell = std::max(1.0, rounded((buy * percent) / 100.0));
        now = std::string(leading_space(line)) + "sellCost   =   " + whole_text(sell);
      }
      if (line_boolean(line, "isUnlockingInObjective")) {
        now = std::string(leading_space(line)) + "isUnlockingInObjective   =   False";
      }
      const std::string_view t = trimmed(line);
      // The closing __type line is itself processed and output before the block ends.
      if (t.starts_with("__type") && t.find("\"TruckInfo\"") != std::string_view::npos) {
        in_old = false;
        buy = std::nan("");
      }
    }
    out.push_back(std::move(now));
  }
  return join_lines(out);
}

// Every "buyCost" + white space + "=" + white space + "-1": the "-1" becomes `price`.
std::string unlock_trucks_text(std::string_view text, std::string_view price) {
  // Copies the untouched text between replacements in one piece; after a match the search resumes
  // just past the replaced "-1", after a miss one byte past the key. Example: "buyCost = -1," with
  // price "1000" becomes "buyCost = 1000,".
  constexpr std::string_view kKey = "buyCost";
  auto space = is_white_space;
  std::string out;
  std::size_t copied = 0;
  for (std::size_t at = text.find(kKey); at != std::string_view::npos;) {
    std::size_t i = at + kKey.size();
    while (i < text.size() && space(text[i])) ++i;
    if (i < text.size() && text[i] == '=') {
      ++i;
      while (i < text.size() && space(text[i])) ++i;
      if (text.substr(i, 2) == "-1") {
        out.append(text, copied, i - copied);
        out += price;
        copied = i + 2;
        at = text.find(kKey, copied);
        continue;
      }
    }
    at = text.find(kKey, at + 1);
  }
  // The tail after the last replacement, or the whole text when nothing matched.
  out.append(text, copied, std::string_view::npos);
  return out;
}

// A section keyword and the whole-number text that every __value inside that section is set to.
struct Transport {
  std::string_view word;
  std::string cost;
};

// The transport section opening at `at` ("word", white space, "=", white
// space, "{"): its index in `transports` and the end of the opening.
std::optional<std::pair<std::size_t, std::size_t>> opening_at(
    std::string_view text, std::size_t at, const std::vector<Transport>& transports) {
  auto space = is_white_space;
  // Words are tried in vector order and the first full match wins; a word present but not followed
  // by = and { lets the next word be tried at the same position.
  for (std::size_t k = 0; k < transports.size(); ++k) {
    const std::string_view word = transports[k].word;
    if (text.compare(at, word.size(), word) != 0) continue;
    std::size_t i = at + word.size();
    while (i < text.size() && space(text[i])) ++i;
    if (i >= text.size() || text[i] != '=') continue;
    ++i;
    while (i < text.size() && space(text[i])) ++i;
    // Returns the position just past the brace, where the section's body begins.
    if (i < text.size() && text[i] == '{') return std::pair{k, i + 1};
  }
  return std::nullopt;
}

std::string intermap_costs_text(std::string_view text, const std::vector<Transport>& transports) {
  struct Opening {
    std::size_t transport, begin, end;
  };
  std::vector<Opening> openings;
  // Scans byte by byte; after an opening it jumps past the brace, so the same opening is never
  // matched twice.
  for (std::size_t at = 0; at < text.size();) {
    if (auto found = opening_at(text, at, transports)) {
      openings.push_back({found->first, at, found->second});
      at = found->second;
    } else {
      ++at;
    }
  }
  // No section found: the text comes back unchanged.
  if (openings.empty()) return std::string(text);
  // Text before the first opening is copied as is; each opening is then rewritten with uniform
  // spacing, and its body runs up to the next opening's start or the end of the text, so anything
  // between sections counts as part of the previous body.
  std::string out(text.substr(0, openings.front().begin));
  for (std::size_t n = 0; n < openings.size(); ++n) {
    const Transport& t = transports[openings[n].transport];
    const std::size_t body_end = n + 1 < openings.size() ? openings[n + 1].begin : text.size();
    out.append(t.word).append("   =   {");
    // set_key sees only this body, so each __value gets the cost of the section it lies in.
    out += set_key(text.substr(openings[n].end, body_end - openings[n].end), {"__value"}, t.cost);
  }
  return out;
}

std::string factory_recipes_text(std::string_view text, double factor) {
  std::vector<std::string> out;
  // Set by a line starting with "input" and kept until a line starts with "output"; the input line
  // itself is also checked for an amount.
  bool in_input = false;
  for (std::string_view line : split_lines(text)) {
    const std::string_view t = trimmed(line);
    if (t.starts_with("input")) in_input = true;
    if (in_input && t.starts_with("output")) in_input = false;
    std::string now(line);
    if (in_input) {
      // Without an amount key, at is npos, the digit loop stops at once, and end > at is false.
      const std::size_t at = after_line_key(line, "amount");
      std::size_t end = at;
      while (end < line.size() && is_digit(line[end])) ++end;
      if (at != std::string_view::npos && end > at) {
        const double amount = token_value(line.substr(at, end - at));
        // The line is cut where the digits start and rebuilt with the new number, so whatever
        // followed the digits is dropped; only unsigned whole amounts match, and the result is at
        // least 1.
        now = std::string(line.substr(0, at)) +
              whole_text(std::max(1.0, rounded(scaled(amount, factor))));
      }
    }
    out.push_back(std::move(now));
  }
  return join_lines(out);
}

}  // namespace

const std::span<const std::string_view> DEPOT_STORE_FILES = kDepotStoreFiles;

pak::EntryMap _apply_sell_rusty(const PatchInput& in) {
  // Read as a plain number rather than a factor, because sell_rusty_text divides by 100 itself;
  // the default is 25.
  const double percent =
      number_of(property_or(in.properties, "sell_percent", Json(25)), "sell_percent");
  return patch_one(in, TRUCK_LIBRARY_ENTRY,
                   [&](const std::string& text) { return sell_rusty_text(text, percent); });
}

pak::EntryMap _apply_unlock_trucks(const PatchInput& in) {
  // The buy price is made text once, so every -1 is replaced by the same string.
  const std::string price = whole_property(in.properties, "buy_price", 1000);
  return patch_one(in, TRUCK_LIBRARY_ENTRY,
                   [&](const std::string& text) { return unlock_trucks_text(text, price); });
}

pak::EntryMap _apply_depot_prices(const PatchInput& in) {
  const double factor = percent_property(in.properties, "price_multiplier", 50);
  pak::EntryMap out;
  // Each depot store file is read on its own; an unreadable one is skipped, so the map holds only
  // the files that read, possibly none.
  for (std::string_view entry : DEPOT_STORE_FILES) {
    std::optional<std::string> text = read_patch_text(in.pak, entry);
    if (!text) continue;
    // Purchase prices are scaled with a floor of 1, then sale prices on that result with a floor
    // of 0.
    std::string patched = scale_key(*text, {"pricePurchase"}, factor, 1);
    out.set(std::string(entry), scale_key(patched, {"priceSale"}, factor, 0));
  }
  return out;
}

pak::EntryMap _apply_resource_prices(const PatchInput& in) {
  const double factor = percent_property(in.properties, "price_multiplier", 100);
  return patch_one(in, SHOP_PRICES_ENTRY, [&](const std::string& text) {
    // The purchase pass runs first and its output feeds the sale pass.
    return scale_key(scale_key(text, {"purchase"}, factor, 1), {"sale"}, factor, 0);
  });
}

pak::EntryMap _apply_intermap_costs(const PatchInput& in) {
  // Defaults 720, 360 and 480; the vector order is the order opening_at tries the words in.
  const std::vector<Transport> transports = {
      {"railway", whole_property(in.properties, "railway_cost", 720)},
      {"airway", whole_property(in.properties, "airway_cost", 360)},
      {"waterway", whole_property(in.properties, "waterway_cost", 480)},
  };
  return patch_one(in, INTERMAP_PRICES_ENTRY,
                   [&](const std::string& text) { return intermap_costs_text(text, transports); });
}

pak::EntryMap _apply_recycling_values(const PatchInput& in) {
  const double factor = percent_property(in.properties, "value_multiplier", 100);
  return patch_one(in, RECYCLING_VALUES_ENTRY, [&](const std::string& text) {
    // Floor of 1, so no scrap value is scaled down to nothing.
    return scale_key(text, {"__value"}, factor, 1);
  });
}

pak::EntryMap _apply_difficulty_tweaker(const PatchInput& in) {
  const std::string fuel = whole_property(in.properties, "fuel_consumption", 50);
  const std::string convoy = whole_property(in.properties, "convoy_reward", 200);
  const std::string recovery = whole_property(in.properties, "recovery_fob_cost", 1000);
  return patch_one(in, HARD_MODE_ENTRY, [&](const std::string& text) {
    // The three keys are set one after another, each on the previous result.
    std::string out = set_key(text, {"baseFuelConsumptionPercent"}, fuel);
    out = set_key(out, {"convoyRewardPercent"}, convoy);
    return set_key(out, {"recoveryToFobCost"}, recovery);
  });
}

pak::EntryMap _apply_xp_ranks(const PatchInput& in) {
  const double factor = percent_property(in.properties, "xp_multiplier", 100);
  return patch_one(in, PLAYER_RANKS_ENTRY, [&](const std::string& text) {
    // Floor of 0, so a rank may end up needing no XP.
    return scale_key(text, {"requiredXp"}, factor, 0);
  });
}

pak::EntryMap _apply_factory_recipes(const PatchInput& in) {
  const double factor = percent_property(in.properties, "input_multiplier", 100);
  return patch_one(in, RECIPE_LIBRARY_ENTRY,
                   [&](const std::string& text) { return factory_recipes_text(text, factor); });
}

}  // namespace haulvane::mods
