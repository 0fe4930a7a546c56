// The demo game files of the machine, building, camera, world and effects mods:
// every entry those mods name is there and reads as CLS, each rewrite finds
// what it looks for (matched the way the rewrite matches it), the edge forms a
// rewrite must pass over are present, and the same seed gives the same bytes.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cls/cls_parser.h"
#include "demo/demo_mod_world.h"

namespace haulvane::demo {
namespace {

constexpr std::uint64_t kSeeds[] = {1, 2, 7, 42, 2024};

constexpr std::string_view kWinch = "ssl/trucks/prop_truck_winch_controller.prop";
constexpr std::string_view kBridges =
    "ssl/autogen_designer_wizard/constructions/auto_construction_library.sso";
constexpr std::string_view kTerraforming =
    "ssl/autogen_designer_wizard/terraforming/auto_terraforming_system.sso";
constexpr std::string_view kRoads =
    "ssl/autogen_designer_wizard/road_planning/auto_road_plans_manager.sso";
constexpr std::string_view kEagle =
    "ssl/autogen_designer_wizard/camera/auto_eagle_camera_controller.sso";
constexpr std::string_view kCameraParams = "ssl/camera/rb_vehicle_camera_params.sso";
constexpr std::string_view kThirdPerson = "ssl/camera/game_camera_vehicle_third_person.sso";
constexpr std::string_view kGameCamera =
    "ssl/autogen_designer_wizard/camera/auto_game_camera/auto_game_camera_vehicle.sso";
constexpr std::string_view kFovSlider =
    "ssl/ui_controllers/screen_settings/camera/ui_one_setting_slider_fov_third_person_camera.sso";
constexpr std::string_view kShakes =
    "ssl/autogen_designer_wizard/camera/shakes/auto_shake_list_project.sso";
constexpr std::string_view kTrail = "ssl/game/truck/wheel/wheel_trail.cls";
constexpr std::string_view kSession = "ssl/main/game_session/game_session.sso";
constexpr std::string_view kPlantRb = "ssl/plants/prop_phys_plant_rb.prop";
constexpr std::string_view kPhysBush = "ssl/plants/phys_bush.cls";
constexpr std::string_view kCutZone = "ssl/plants/prop_cut_zone_controller.prop";
constexpr std::string_view kBushPrefix = "ssl/plants/ecs/bushes/";

constexpr std::string_view kNamed[] = {
    kWinch,
    kBridges,
    kTerraforming,
    kRoads,
    kEagle,
    kCameraParams,
    kThirdPerson,
    kGameCamera,
    kFovSlider,
    kShakes,
    kTrail,
    kSession,
    kPlantRb,
    kPhysBush,
    kCutZone,
    "ssl/plants/ecs/static_big_trees/conifer_01_nobase_ecs.sso",
    "ssl/plants/ecs/static_big_trees/conifer_04_nobase_ecs.sso",
    "ssl/plants/ecs/static_big_trees/conifer_06_nobase_ecs.sso",
    "ssl/plants/ecs/static_big_trees/conifer_dry_2_ecs.sso",
    "ssl/plants/ecs/static_big_trees/palm_phoenix_stump_01_storm_ecs.sso",
    "ssl/plants/ecs/static_big_trees/pine_01_rus_ecs.sso",
    "ssl/plants/ecs/static_big_trees/pine_02_rus_ecs.sso",
    "ssl/plants/ecs/static_big_trees/pine_04_rus_ecs.sso",
    "ssl/plants/ecs/static_big_trees/tree_conifer_stump_01_storm_ecs.sso",
    "presets/data/rain_presets/heavy_rain.s3dprs",
    "presets/data/rain_presets/medium_rain.s3dprs",
    "presets/data/rain_presets/heavy_rain_prestorm.s3dprs",
    "presets/data/rb_map_09_dyn/sandstorm/rain.s3dprs",
    "presets/data/standart_wind_presets/storm.s3dprs",
    "presets/data/standart_wind_presets/storm_fast.s3dprs",
};

const std::string* find_entry(const DemoEntries& entries, std::string_view name) {
  for (const DemoEntry& e : entries) {
    if (e.name == name) return &e.content;
  }
  return nullptr;
}

// The text of `name`, or "" (with a failure) when it is missing.
std::string text_of(const DemoEntries& entries, std::string_view name) {
  const std::string* t = find_entry(entries, name);
  EXPECT_NE(t, nullptr) << name;
  return t ? *t : std::string();
}

int count_matches(const std::string& text, const std::string& pattern) {
  const std::regex re(pattern);
  return static_cast<int>(
      std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

// Brackets pair up and quotes close, with backslash escapes inside quotes, so
// the reader sees the structure the text shows.
bool balanced(std::string_view text) {
  std::string open;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        if (text[i] == '\\') ++i;
      }
      if (i >= text.size()) return false;
    } else if (c == '{' || c == '[') {
      open += c;
    } else if (c == '}' || c == ']') {
      if (open.empty() || open.back() != (c == '}' ? '{' : '[')) return false;
      open.pop_back();
    }
  }
  return open.empty();
}

// The first member called `key` anywhere in the tree, in document order.
const Json* first_member(const Json& v, std::string_view key) {
  if (v.is_object()) {
    for (const auto& m : v.get_object()) {
      if (m.key() == key) return &m.value();
      if (const Json* found = first_member(m.value(), key)) return found;
    }
  } else if (v.is_array()) {
    for (const Json& e : v.get_array()) {
      if (const Json* found = first_member(e, key)) return found;
    }
  }
  return nullptr;
}

// [begin, end) of the body of the first `opening` (a pattern ending in "{"),
// counting every brace; npos when the opening is missing or never closes.
std::pair<std::size_t, std::size_t> block_body(const std::string& text,
                                               const std::string& opening) {
  std::smatch m;
  if (!std::regex_search(text, m, std::regex(opening))) return {std::string::npos, 0};
  const std::size_t begin = static_cast<std::size_t>(m.position(0) + m.length(0));
  int depth = 1;
  for (std::size_t i = begin; i < text.size(); ++i) {
    depth += text[i] == '{' ? 1 : text[i] == '}' ? -1 : 0;
    if (depth == 0) return {begin, i};
  }
  return {std::string::npos, 0};
}

TEST(DemoWorldEntries, HoldsEveryEntryTheModsNameOnce) {
  const DemoEntries entries = demo_world_entries(DemoRandom(1));
  for (std::string_view name : kNamed) {
    const std::string* t = find_entry(entries, name);
    ASSERT_NE(t, nullptr) << name;
    EXPECT_FALSE(t->empty()) << name;
  }
  std::set<std::string> names;
  for (const DemoEntry& e : entries) EXPECT_TRUE(names.insert(e.name).second) << e.name;
}

TEST(DemoWorldEntries, EveryEntryIsBalancedClsThatParses) {
  for (std::uint64_t seed : kSeeds) {
    for (const DemoEntry& e : demo_world_entries(DemoRandom(seed))) {
      SCOPED_TRACE(e.name);
      ASSERT_FALSE(e.content.empty());
      EXPECT_TRUE(balanced(e.content));
      const Json tree = cls::cls_parse(e.content);
      ASSERT_TRUE(tree.is_object());
      EXPECT_FALSE(tree.get_object().empty());
      EXPECT_EQ(e.content.back(), '\n');
    }
  }
}

TEST(DemoWorldEntries, SameSeedSameBytes) {
  const DemoEntries a = demo_world_entries(DemoRandom(42));
  const DemoEntries b = demo_world_entries(DemoRandom(42));
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].name, b[i].name);
    EXPECT_EQ(a[i].content, b[i].content) << a[i].name;
  }
}

// What each rewrite looks for, written as the rewrite matches it: a key,
// optional white space, "=", optional white space and the token kind (digits
// \d, decimal [\d.], signed decimal -?[\d.]). Rows with a "skip" are edge forms
// a rewrite must pass over or leave alone.
struct RuleCase {
  const char* rule;
  std::string_view entry;
  const char* pattern;
  int at_least;
};

constexpr RuleCase kRules[] = {
    {"winch length, every occurrence", kWinch, R"(maxLength\s*=\s*\d)", 2},
    {"winch length with a fraction", kWinch, R"(maxLength\s*=\s*\d+\.\d)", 1},
    {"skip: winch length that is no digits token", kWinch, R"(maxLength\s*=\s*-)", 1},
    {"winch pull speed", kWinch, R"(winchPullSpeed\s*=\s*\d)", 2},
    {"bridge amounts", kBridges, R"(amountRequired\s*=\s*[\d.])", 4},
    {"whole bridge amounts", kBridges, R"(amountRequired\s*=\s*\d+\s)", 1},
    {"fractional bridge amounts", kBridges, R"(amountRequired\s*=\s*\d+\.\d)", 1},
    {"bridge maximum size", kBridges, R"(maximumSize\s*=\s*\d)", 2},
    {"skip: fixed-size construction", kBridges, R"(maximumSize\s*=\s*-)", 1},
    {"dig depth", kTerraforming, R"(defaultDepth\s*=\s*[\d.])", 1},
    {"height change speeds", kTerraforming, R"(heightChangeSpeed\w*\s*=\s*[\d.])", 3},
    {"skip: height change speed that is a block", kTerraforming, R"(heightChangeSpeed\w*\s*=\s*\{)",
     1},
    {"road width", kRoads, R"(roadWidth\s*=\s*[\d.])", 1},
    {"lane offset", kRoads, R"(offsetBetweenLanes\s*=\s*[\d.])", 1},
    {"plan segments", kRoads, R"(maxSegmentsCount\s*=\s*\d)", 1},
    {"plan draw distance", kRoads, R"(distToShowPlansSquared\s*=\s*\d)", 1},
    {"zone draw distance", kRoads, R"(distToShowZonesSquared\s*=\s*\d)", 1},
    {"eagle zoom distances, first and last", kEagle, R"(distance\s*=\s*\d)", 3},
    {"eagle pan speed", kEagle, R"(speedScale\s*=\s*\d)", 1},
    {"scroll points opening", kCameraParams, R"(scrollPoints   =   \{)", 1},
    {"follow timeout", kCameraParams, R"(followTimeout\s*=\s*[\d.])", 1},
    {"min speed to follow", kCameraParams, R"(minSpeedToFollow\s*=\s*[\d.])", 1},
    {"fov slider maximum, first only", kFovSlider, R"(maxValue\s*=\s*\d)", 2},
    {"afk shake opening", kShakes, R"(afk_pause\s*=\s*\{)", 1},
    {"skip: afk_pause named outside a block opening", kShakes, R"("afk_pause")", 1},
    {"track lifetime", kTrail, R"(timeLifeSeg\s*=\s*\d)", 1},
    {"trail length", kTrail, R"(maxTrailLength\s*=\s*\d)", 1},
    {"segment length", kTrail, R"(maxSegLength\s*=\s*[\d.])", 1},
    {"fade distance", kTrail, R"(distTranspMax\s*=\s*[\d.])", 1},
    {"parallax", kTrail, R"(parallaxScale\s*=\s*[\d.])", 1},
    {"projection height", kTrail, R"(projection\s*=\s*\{[^}]*?height\s*=\s*[\d.])", 2},
    {"common limit", kSession, R"(commonLimit\s*=\s*\d)", 1},
    {"mud limit", kSession, R"(mudLimit\s*=\s*\d)", 1},
    {"plant mud limit", kSession, R"(plantMudLimit\s*=\s*\d)", 1},
    {"wheel mud limit", kSession, R"(wheelMudLimit\s*=\s*\d)", 1},
    {"asphalt limit", kSession, R"(asphaltLimit\s*=\s*\d)", 1},
    {"raw asphalt limit", kSession, R"(rawAsphaltLimit\s*=\s*\d)", 1},
    {"mud spawn", kSession, R"(physMudParticlesSpawnProbability\s*=\s*[\d.])", 1},
    {"wheel mud spawn", kSession, R"(physWheelMudParticlesSpawnProbability\s*=\s*[\d.])", 1},
    {"asphalt spawn", kSession, R"(physAsphaltParticlesSpawnProbability\s*=\s*[\d.])", 1},
    {"sand spawn", kSession, R"(sandFlatteningParticlesSpawnProbability\s*=\s*[\d.])", 1},
    {"wheel mud depth", kSession, R"(substanceDepth\s*=\s*[\d.])", 2},
    {"fallen tree despawn", kPlantRb, R"(termDelayAfterBrokenRootSec\s*=\s*\d)", 1},
    {"bush dissolve delay", kPhysBush, R"(Delay_1\.duration\.def\s*=\s*[\d.])", 1},
    {"cut zone scale, also ending longer names", kCutZone, R"(scale\s*=\s*[\d.])", 2},
    {"cut zone scale inside a longer name", kCutZone, R"(\wscale\s*=\s*[\d.])", 1},
    {"skip: cut zone scale that is a block", kCutZone, R"(scale\s*=\s*\{)", 1},
};

TEST(DemoWorldEntries, EachRewriteFindsWhatItLooksFor) {
  for (std::uint64_t seed : kSeeds) {
    const DemoEntries entries = demo_world_entries(DemoRandom(seed));
    for (const RuleCase& c : kRules) {
      SCOPED_TRACE(std::string(c.rule) + " in " + std::string(c.entry) + ", seed " +
                   std::to_string(seed));
      EXPECT_GE(count_matches(text_of(entries, c.entry), c.pattern), c.at_least);
    }
  }
}

// Both follow camera files: "distance" at a word start (first only) comes after
// a "distance" that ends a longer name, and occurs again later; the other
// values are there in their token kinds.
TEST(DemoWorldEntries, FollowCamerasHoldWordStartDistanceAfterALongerName) {
  for (std::uint64_t seed : kSeeds) {
    const DemoEntries entries = demo_world_entries(DemoRandom(seed));
    for (std::string_view name : {kThirdPerson, kGameCamera}) {
      SCOPED_TRACE(name);
      const std::string text = text_of(entries, name);
      std::smatch word_start, inner;
      ASSERT_TRUE(
          std::regex_search(text, word_start, std::regex(R"((?:^|\W)distance\s*=\s*[\d.])")));
      ASSERT_TRUE(std::regex_search(text, inner, std::regex(R"(\wdistance\s*=\s*[\d.])")));
      EXPECT_LT(inner.position(0), word_start.position(0));
      EXPECT_GE(count_matches(text, R"((?:^|\W)distance\s*=\s*[\d.])"), 2);
      for (const char* p :
           {R"(upDistanceShift\s*=\s*[\d.])", R"(downDistanceShift\s*=\s*[\d.])",
            R"(minDistance\s*=\s*[\d.])", R"(minConstraintRotationPitch\s*=\s*-?[\d.])"}) {
        EXPECT_GE(count_matches(text, p), 1) << p;
      }
    }
  }
}

// The values the mod menu calls vanilla, read through the parser.
struct Vanilla {
  std::string_view entry;
  const char* key;
  double value;
};

constexpr Vanilla kVanilla[] = {
    {kWinch, "maxLength", 30},
    {kWinch, "winchPullSpeed", 3},
    {kTerraforming, "defaultDepth", 1.5},
    {kRoads, "roadWidth", 3.2},
    {kRoads, "offsetBetweenLanes", 2.3},
    {kRoads, "maxSegmentsCount", 5},
    {kRoads, "distToShowPlansSquared", 80 * 80},
    {kRoads, "distToShowZonesSquared", 43 * 43},
    {kEagle, "speedScale", 200},
    {kCameraParams, "followTimeout", 2.5},
    {kCameraParams, "minSpeedToFollow", 3},
    {kFovSlider, "maxValue", 80},
    {kThirdPerson, "minConstraintRotationPitch", -15},
    {kGameCamera, "minConstraintRotationPitch", -15},
};

double number(const Json* v) {
  if (v == nullptr) return std::nan("");
  if (v->is_int64()) return static_cast<double>(v->get_int64());
  return v->is_double() ? v->get_double() : std::nan("");
}

TEST(DemoWorldEntries, VanillaValuesAreTheOnesTheModMenuNames) {
  const DemoEntries entries = demo_world_entries(DemoRandom(7));
  for (const Vanilla& v : kVanilla) {
    const Json tree = cls::cls_parse(text_of(entries, v.entry));
    EXPECT_DOUBLE_EQ(number(first_member(tree, v.key)), v.value) << v.entry << " " << v.key;
  }
  // Eagle zoom: the first distance is the minimum, the last the maximum.
  const std::string eagle = text_of(entries, kEagle);
  std::vector<long long> distances;
  const std::regex re(R"(distance\s*=\s*(\d+))");
  for (auto it = std::sregex_iterator(eagle.begin(), eagle.end(), re); it != std::sregex_iterator();
       ++it) {
    distances.push_back(std::stoll((*it)[1].str()));
  }
  ASSERT_GE(distances.size(), 2u);
  EXPECT_EQ(distances.front(), 60);
  EXPECT_EQ(distances.back(), 2500);
  // Follow camera stops: six, from 9 m at fov 67 to 19 m at fov 62.
  const Json params = cls::cls_parse(text_of(entries, kCameraParams));
  const Json* stops = cls::cls_get(params, "scrollPoints");
  ASSERT_NE(stops, nullptr);
  ASSERT_TRUE(stops->is_object());
  EXPECT_EQ(stops->get_object().size(), 6u);
  EXPECT_DOUBLE_EQ(number(cls::cls_get(params, "scrollPoints.0.distance")), 9);
  EXPECT_DOUBLE_EQ(number(cls::cls_get(params, "scrollPoints.0.fov")), 67);
  EXPECT_DOUBLE_EQ(number(cls::cls_get(params, "scrollPoints.5.distance")), 19);
  EXPECT_DOUBLE_EQ(number(cls::cls_get(params, "scrollPoints.5.fov")), 62);
}

// The zoom rewrite replaces everything from "scrollPoints" to the next
// "interestPointLerpSpeed": only white space may stand between the old block's
// end and that key, or the rewrite would drop members with it.
TEST(DemoWorldEntries, ScrollPointsAreFollowedDirectlyByTheLerpSpeed) {
  for (std::uint64_t seed : kSeeds) {
    const std::string text = text_of(demo_world_entries(DemoRandom(seed)), kCameraParams);
    const auto [begin, end] = block_body(text, R"(scrollPoints   =   \{)");
    ASSERT_NE(begin, std::string::npos);
    const std::size_t lerp = text.find("interestPointLerpSpeed", end);
    ASSERT_NE(lerp, std::string::npos);
    EXPECT_EQ(text.find_first_not_of(" \t\r\n", end + 1), lerp);
  }
}

// The idle shake holds an enabled flag of its own, and others stand outside it.
TEST(DemoWorldEntries, ShakeListHasEnabledFlagsInsideAndOutsideTheAfkBlock) {
  const std::string text = text_of(demo_world_entries(DemoRandom(1)), kShakes);
  const auto [begin, end] = block_body(text, R"(afk_pause\s*=\s*\{)");
  ASSERT_NE(begin, std::string::npos);
  const std::string inside = text.substr(begin, end - begin);
  const std::string outside = text.substr(0, begin) + text.substr(end);
  EXPECT_GE(count_matches(inside, R"(isEnabled\s*=\s*True)"), 1);
  EXPECT_GE(count_matches(outside, R"(isEnabled\s*=\s*True)"), 1);
}

// Each particle block holds the field its rewrite changes: the nearest such
// field after the block's opening lies inside that block, and the lifetime
// ranges have x and y before their first closing brace. Ranges elsewhere are
// there too, to be left alone.
TEST(DemoWorldEntries, ParticleBlocksHoldTheirOwnFields) {
  struct Field {
    const char* block;
    const char* field;  // a pattern from the field name to its token
  };
  constexpr Field kFields[] = {
      {"mudParticleInfo", R"(maxLifetime\s*=\s*[\d.])"},
      {"wheelMudParticleInfo", R"(maxMovedDistance\s*=\s*[\d.])"},
      {"plantMudParticleInfo", R"(lifeTimeRange\s*=\s*\{[^}]*x\s*=\s*[\d.][^}]*y\s*=\s*[\d.])"},
      {"asphaltParticleInfo", R"(maxLifeTime\s*=\s*[\d.])"},
      {"rawAsphaltParticleInfo", R"(lifeTimeRange\s*=\s*\{[^}]*x\s*=\s*[\d.][^}]*y\s*=\s*[\d.])"},
  };
  for (std::uint64_t seed : kSeeds) {
    const std::string text = text_of(demo_world_entries(DemoRandom(seed)), kSession);
    for (const Field& f : kFields) {
      SCOPED_TRACE(f.block);
      const auto [begin, end] = block_body(text, std::string(f.block) + R"(\s*=\s*\{)");
      ASSERT_NE(begin, std::string::npos);
      std::smatch m;
      const std::string after = text.substr(begin);
      ASSERT_TRUE(std::regex_search(after, m, std::regex(f.field)));
      EXPECT_LT(begin + static_cast<std::size_t>(m.position(0)), end);
    }
    EXPECT_GE(count_matches(text, R"(lifeTimeRange\s*=\s*\{)"), 3);
  }
}

// Every decimal token a rewrite reads as a number is one: a token such as 1.2.3
// would make the bridge or terraforming mod fail on the demo pak.
TEST(DemoWorldEntries, DecimalTokensThatAreScaledReadAsNumbers) {
  struct Scaled {
    std::string_view entry;
    const char* pattern;
  };
  constexpr Scaled kScaled[] = {
      {kBridges, R"(amountRequired\s*=\s*([\d.]+))"},
      {kTerraforming, R"(heightChangeSpeed\w*\s*=\s*([\d.]+))"},
  };
  for (std::uint64_t seed : kSeeds) {
    const DemoEntries entries = demo_world_entries(DemoRandom(seed));
    for (const Scaled& s : kScaled) {
      const std::string text = text_of(entries, s.entry);
      const std::regex re(s.pattern);
      for (auto it = std::sregex_iterator(text.begin(), text.end(), re);
           it != std::sregex_iterator(); ++it) {
        const std::string token = (*it)[1].str();
        double v = 0;
        const auto r = std::from_chars(token.data(), token.data() + token.size(), v);
        EXPECT_TRUE(r.ec == std::errc() && r.ptr == token.data() + token.size())
            << s.entry << ": " << token;
      }
    }
  }
}

// The bush folder, in archive order: files with break values in number form, a
// file that names a value with no number after it (still rewritten), a file
// naming none (left out), one further down the folder, and a file that is no
// .sso (never read).
TEST(DemoWorldEntries, BushFolderHoldsEveryFormTheBushRewriteTellsApart) {
  constexpr const char* kWords[] = {"breakOffset", "breakAngle", "brokenMass"};
  constexpr const char* kNumbers[] = {R"(breakOffset\s*=\s*[\d.])", R"(breakAngle\s*=\s*\d)",
                                      R"(brokenMass\s*=\s*\d)"};
  for (std::uint64_t seed : kSeeds) {
    int all_numbers = 0, word_without_number = 0, no_word = 0, nested = 0, not_sso = 0;
    for (const DemoEntry& e : demo_world_entries(DemoRandom(seed))) {
      if (!e.name.starts_with(kBushPrefix)) continue;
      if (e.name.find('/', kBushPrefix.size()) != std::string::npos) ++nested;
      bool any_word = false, every_number = true, bare_word = false;
      for (int i = 0; i < 3; ++i) {
        const bool word = e.content.find(kWords[i]) != std::string::npos;
        const bool with_number = count_matches(e.content, kNumbers[i]) > 0;
        any_word = any_word || word;
        every_number = every_number && with_number;
        bare_word = bare_word || (word && !with_number);
      }
      if (!e.name.ends_with(".sso")) {
        not_sso += any_word ? 1 : 0;
        continue;
      }
      all_numbers += every_number ? 1 : 0;
      word_without_number += bare_word ? 1 : 0;
      no_word += any_word ? 0 : 1;
    }
    EXPECT_GE(all_numbers, 1);
    EXPECT_GE(word_without_number, 1);
    EXPECT_GE(no_word, 1);
    EXPECT_GE(nested, 1);
    EXPECT_GE(not_sso, 1);
  }
}

}  // namespace
}  // namespace haulvane::demo
