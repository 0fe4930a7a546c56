// The game catalogue: labels, option labels and the tables as the interface
// receives them.

#include "game/game_data.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/json_text.h"

namespace haulvane::game {
namespace {

constexpr std::string_view kMiddleDot = " \xC2\xB7 ";   // U+00B7 between blanks
constexpr std::string_view kEmDash = " \xE2\x80\x94 ";  // U+2014 between blanks

// Looks an option up by key and throws, failing the test, when a case names a key that is not
// defined.
const DifficultyDef& def(std::string_view key) {
  for (const DifficultyDef& d : DIFFICULTY_DEFS)
    if (d.key == key) return d;
  throw std::runtime_error("no option " + std::string(key));
}

TEST(GameData, MapLabels) {
  // A known id maps to "Map N · Name"; an unknown id or an empty one comes back unchanged.
  EXPECT_EQ(map_label("rb_map_12_autumn_finds"), "Map 12 · Autumn Finds");
  // Index 10 is the last of the 11 levels yet carries map number 12, so list index and map number
  // differ.
  EXPECT_EQ(ALL_LEVELS[10], "rb_map_12_autumn_finds");
  EXPECT_EQ(map_label("rb_map_11_unknown"), "rb_map_11_unknown");
  EXPECT_EQ(map_label(""), "");
  // Labels and levels are the same maps in the same order, each "Map N · Name".
  for (std::size_t i = 0; i < ALL_LEVELS.size(); ++i) {
    // MAP_LABELS and ALL_LEVELS must stay in step, since labels are matched to levels by index
    // here.
    EXPECT_EQ(MAP_LABELS[i].id, ALL_LEVELS[i]);
    EXPECT_TRUE(MAP_LABELS[i].label.starts_with("Map ")) << MAP_LABELS[i].label;
    EXPECT_NE(MAP_LABELS[i].label.find(kMiddleDot), std::string_view::npos) << MAP_LABELS[i].label;
  }
}

TEST(GameData, TruckTablesHoldNoGapsOrRepeats) {
  // A short initializer would leave empty ids at the end of a fixed-size table.
  std::set<std::string_view> seen;
  for (std::string_view id : ALL_TRUCKS) {
    EXPECT_FALSE(id.empty());
    // insert reports false for an id already seen, which marks a repeated truck.
    EXPECT_TRUE(seen.insert(id).second) << id;
  }
  EXPECT_EQ(ALL_TRUCKS.back(), "wayfarer_oft96_ts_d");
  // Each blocked truck must be recognised as blocked and must not appear among ALL_TRUCKS.
  for (std::string_view id : BLOCKED_TRUCKS) {
    EXPECT_TRUE(is_blocked_truck(id)) << id;
    EXPECT_FALSE(seen.contains(id)) << id;
  }
  for (std::string_view id : EXTRA_TRUCKS) {
    EXPECT_FALSE(id.empty());
    EXPECT_TRUE(is_extra_truck(id)) << id;
  }
  EXPECT_FALSE(is_blocked_truck("n_and_s_700s_tower"));
  // An empty id, such as a gap left in a table, is never counted as an extra truck.
  EXPECT_FALSE(is_extra_truck(""));
}

TEST(GameData, OptionLabels) {
  struct Case {
    const char* key;
    Json value;
    const char* label;
  } cases[] = {
      {"vehicleCost", 7, "Hard"},       // beyond the end: the last label
      {"vehicleCost", -3, "Trivial"},   // below 0: the first
      {"recovery", nullptr, "Normal"},  // null counts as 0
      {"recovery", 2.9, "Hard"},        // truncated
      {"recovery", "3", "Impossible"},  // a text holding a number
      {"recovery", "hard", "Normal"},   // not a number: 0
      {"bridges", true, "Normal"},
      {"fuel", true, "ON"},
      {"fuel", 0, "OFF"},
      {"fuel", "no", "ON"},  // any non-empty text is true
      {"realisticConvoys", nullptr, "OFF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(option_label(def(c.key), c.value), c.label)
        << c.key << " " << json_text::compact(c.value);
  }
}

TEST(GameData, DescriptionsHaveOneLinePerIntegerOption) {
  for (const DifficultyDef& d : DIFFICULTY_DEFS) {
    std::vector<std::string_view> lines;
    std::string_view rest = d.desc;
    // Each pass takes the text before the next newline and drops it together with the newline;
    // whatever follows the last newline is added after the loop, so a trailing newline would
    // produce an empty final line.
    for (std::size_t nl; (nl = rest.find('\n')) != std::string_view::npos;
         rest.remove_prefix(nl + 1))
      lines.push_back(rest.substr(0, nl));
    lines.push_back(rest);
    // A boolean option's description must be a single line.
    if (d.type == OptionType::boolean) {
      EXPECT_EQ(lines.size(), 1u) << d.key;
      continue;
    }
    // Ends the test if the counts differ, so the loop below never indexes opts past its end.
    ASSERT_EQ(lines.size(), d.opts.size()) << d.key;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // Line i must begin with the i-th option label followed by a spaced em dash, for example
      // "Easy — ...".
      EXPECT_TRUE(lines[i].starts_with(std::string(d.opts[i]) + std::string(kEmDash)))
          << d.key << ": " << lines[i];
    }
  }
}

TEST(GameData, CatalogueJson) {
  const JsonObject c = catalogue_json();
  std::vector<std::string> keys;
  // The object keeps its members in insertion order, which the key list below depends on.
  for (const auto& m : c) keys.emplace_back(m.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"all_levels", "map_labels", "all_trucks",
                                            "difficulty_defs", "extra_trucks"}));
  EXPECT_EQ(c.at("all_levels").get_array().size(), 11u);
  EXPECT_EQ(c.at("all_trucks").get_array().size(), 67u);
  EXPECT_EQ(c.at("extra_trucks").get_array().size(), 13u);
  const JsonObject& labels = c.at("map_labels").get_object();
  ASSERT_EQ(labels.size(), 11u);
  EXPECT_EQ(labels.begin()->key(), "rb_map_01_storm_preparation");
  // The last map label is map 12, matching the last entry of ALL_LEVELS.
  EXPECT_EQ((labels.end() - 1)->key(), "rb_map_12_autumn_finds");
  EXPECT_EQ((labels.end() - 1)->value(), "Map 12 · Autumn Finds");

  const JsonArray& defs = c.at("difficulty_defs").get_array();
  ASSERT_EQ(defs.size(), 8u);
  // Boolean options default to the JSON boolean false, integer ones to an index.
  EXPECT_EQ(json_text::compact(defs[0]),
            R"({"key":"fuel","label":"Fuel","type":"bool","opts":["OFF","ON"],"default":false,)"
            R"("desc":"Vehicles now feature fuel consumption, requiring careful resource )"
            R"(management. Fuel consumption is affected by load, terrain, and speed."})");
  EXPECT_EQ(json_text::compact(defs[3]),
            "{\"key\":\"bridges\",\"label\":\"Bridge Costs\",\"type\":\"int\",\"opts\":[\"Easy\","
            "\"Normal\",\"Tough\"],\"default\":1,\"desc\":\"Easy — Bridge construction costs 30% "
            "less.\\nNormal — Unchanged bridge cost.\\nTough — Bridge construction costs 30% more, "
            "increasing resource management pressure.\"}");
  EXPECT_EQ(defs[7].at("default"), 2);
  // The default must be stored as a JSON integer, not as a floating-point number that happens to
  // equal 2.
  EXPECT_TRUE(defs[7].at("default").is_int64());
}

}  // namespace
}  // namespace haulvane::game
