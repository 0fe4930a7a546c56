// The .cls reader (tokens, structure, tolerance of broken text), dot paths, the
// in-place setter and the block and sound operations on vehicle texts.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cls/cls_edit.h"
#include "cls/cls_parser.h"
#include "core/json_text.h"
#include "support/cls_fixture.h"

namespace haulvane::cls {
namespace {

using haulvane::testing::cls_vehicle_text;
using haulvane::testing::cls_wheel_text;
using haulvane::testing::ClsVehicleOptions;

constexpr double kInf = std::numeric_limits<double>::infinity();

// `text` with the first occurrence of `from` replaced by `to`; fails the test
// when `from` does not occur.
std::string replace_once(std::string text, std::string_view from, std::string_view to) {
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::string insert_at_line_of(std::string text, std::string_view line_text,
                              std::string_view insert) {
  std::size_t at = text.find(line_text);
  EXPECT_NE(at, std::string::npos) << line_text;
  if (at != std::string::npos) text.insert(at, insert);
  return text;
}

std::size_t depth_of(const Json& v) {
  std::size_t depth = 0;
  const Json* cur = &v;
  for (;;) {
    if (const auto* o = cur->if_object(); o && !o->empty()) {
      cur = &o->begin()->value();
    } else if (const auto* a = cur->if_array(); a && !a->empty()) {
      cur = &a->front();
    } else {
      return depth + (cur->is_object() || cur->is_array() ? 1 : 0);
    }
    ++depth;
  }
}

// ---------------------------------------------------------------- reading

TEST(ClsParse, BareTokens) {
  struct Case {
    const char* token;
    Json value;
  } cases[] = {
      {"1", 1},
      {"-5", -5},
      {"+3", 3},
      {"007", 7},
      {"-0", 0},
      {"1.0", 1.0},
      {"1e3", 1000.0},
      {"1E3", 1000.0},
      {".5", 0.5},
      {"5.", 5.0},
      {"-.5", -0.5},
      {"+.5e1", 5.0},
      {"0.1", 0.1},
      {"2.675", 2.675},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"9223372036854775808", "9223372036854775808"},  // beyond int64: the text stays
      {"1e999", kInf},
      {"-1e999", -kInf},
      {"1e-400", 0.0},
      {"0.000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "00000000000000000000000000000000000000000000000000000000000000000000000001",
       0.0},
      {"True", true},
      {"False", false},
      {"true", "true"},
      {"TRUE", "TRUE"},
      {"DLT_ALWAYS", "DLT_ALWAYS"},
      {"1.5.5", "1.5.5"},
      {"+-5", "+-5"},
      {"--5", "--5"},
      {"-", "-"},
      {"1e", "1e"},
      {"e5", "e5"},
      {"inf", "inf"},
      {"nan", "nan"},
      {"nan(e)", "nan(e)"},
      {"0x10", "0x10"},
      {"1_000", "1_000"},
      {"a=b{c[d", "a=b{c[d"},  // "=", "{" and "[" belong to a bare token
  };
  for (const Case& c : cases) {
    Json root = cls_parse(std::string("v   =   ") + c.token + "\n");
    const Json* v = cls_get(root, "v");
    ASSERT_NE(v, nullptr) << c.token;
    EXPECT_EQ(*v, c.value) << c.token;
    EXPECT_EQ(v->kind(), c.value.kind()) << c.token;
  }
}

TEST(ClsParse, Structure) {
  struct Case {
    const char* text;
    const char* json;  // expected value, as JSON
  } cases[] = {
      {R"(a = "a\"b")", R"({"a":"a\\\"b"})"},  // the backslash stays
      {R"(a = "abc" b = abc)", R"({"a":"abc","b":"abc"})"},
      {"a = [1, 2 3]", R"({"a":[1,2,3]})"},
      {"a = [,1]", R"({"a":["",1]})"},
      {"b = { c = }", R"({"b":{"c":""}})"},
      {"{ a = 1 } b = 2", R"({"a":1})"},
      {"  \n{ a = { } }", R"({"a":{}})"},
      {"a = 1 b = 2 a = 3", R"({"a":3,"b":2})"},
      {"a = 1\nb =", R"({"a":1,"b":null})"},
      {"a", R"({"a":null})"},
      {R"("my key" = 5)", R"({"my key":5})"},
      {"{ a 1 b 2 }", R"({"a":1,"b":2})"},  // "=" is optional
      {"{ = 5 }", R"({"":5})"},
      {"", "{}"},
      {" \t\r\n", "{}"},
      {"a = 1\n, b = 2", R"({"a":1})"},  // an empty key ends the top level
      {R"(a = 1 "" = 2)", R"({"a":1})"},
      // Truncated text ends every open block, list and string.
      {"a = { b = [1, 2", R"({"a":{"b":[1,2]}})"},
      {R"(a = "xyz)", R"({"a":"xyz"})"},
      {R"(a = "x\)", R"({"a":"x\\"})"},
      // Stray separators and closers never stall the reader.
      {"{ a = 1, b = 2 }", R"({"a":1,"b":2})"},
      {"{ , , a = 1 }", R"({"a":1})"},
      {"{ a = [1 } b = 2 }", R"({"a":[1]})"},
      {"a = [ { x = 1 ] b = 2", R"({"a":[{"x":1}],"b":2})"},  // "]" closes the list
      {"a = [ 1 } ] b = 2", R"({"a":[1]})"},
      {"{ ] a = 1 }", "{}"},
      {"a = ]", R"({"a":""})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cls_parse(c.text), json_text::parse(c.json)) << c.text;
  }
}

TEST(ClsParse, KeepsFirstPositionOfRepeatedKey) {
  Json root = cls_parse("a = 1\nb = 2\na = 3\n");
  const JsonObject& o = root.as_object();
  ASSERT_EQ(o.size(), 2u);
  EXPECT_EQ(o.begin()->key(), "a");
  EXPECT_EQ(o.begin()->value(), 3);
}

TEST(ClsParse, DeepNestingIsCutOffCleanly) {
  struct Case {
    const char* head;
    const char* open;  // repeated
  } cases[] = {{"", "{"}, {"", "{ a = ["}, {"", "a = {"}, {"a = ", "["}};
  for (const Case& c : cases) {
    std::string text = c.head;
    for (int i = 0; i < 100000; ++i) text += c.open;
    text += " tail = 1";
    Json root = cls_parse(text);
    EXPECT_EQ(depth_of(root), kMaxDepth) << c.open;
  }
  // Within the limit nothing is lost.
  std::string text = "a = ";
  for (std::size_t i = 1; i < kMaxDepth; ++i) text += "[";
  text += "7";
  EXPECT_EQ(depth_of(cls_parse(text)), kMaxDepth);
}

TEST(ClsParse, VehicleFixture) {
  Json root = cls_parse(cls_vehicle_text());
  struct Case {
    const char* path;
    Json value;
  } cases[] = {
      {"properties.prop_truck_rb.engine.params.torque", 100},
      {"properties.prop_truck_rb.gearbox.params.gears.[1].gearRatio", 3},
      {"properties.prop_truck_rb.gearbox.params.gears[2].targetSpeedRangeKmh.y", 40},
      {"properties.prop_truck_rb.gearbox.params.gears.0.gearRatio", 5.5},
      {"properties.prop_truck_rb.diffLockType", "DLT_ALWAYS"},
      {"properties.prop_truck_rb.wheelSlotWithDescs.[1].isRear", true},
      {"properties.prop_truck_rb.suspensionAxleCollection.[1].strength", 150},
      {"properties.prop_truck_rb.suspensionSet.rear.min", -0.1},
      {"properties.prop_truck_sound.engine_startSound", "vhc_fixture_engine_start"},
  };
  for (const Case& c : cases) {
    const Json* v = cls_get(root, c.path);
    ASSERT_NE(v, nullptr) << c.path;
    EXPECT_EQ(*v, c.value) << c.path;
  }
  EXPECT_EQ(cls_get(root, "properties.prop_truck_rb.gearbox.params.gears")->as_array().size(), 3u);

  Json wheel = cls_parse(cls_wheel_text());
  EXPECT_EQ(*cls_get(wheel, "properties.prop_truck_wheel.deformProperties.isDoubleTire"), false);
  EXPECT_EQ(*cls_get(wheel,
                     "properties.prop_truck_friction_updater.frictionMaterialsList."
                     "mud_sand.frictionValue"),
            0.6);
}

// ---------------------------------------------------------------- paths

TEST(ClsPath, Split) {
  struct Case {
    const char* path;
    std::vector<std::string_view> parts;
  } cases[] = {
      {"a.b[2].c", {"a", "b", "2", "c"}},
      {"a.b.[2].c", {"a", "b", "2", "c"}},
      {"a.b.2.c", {"a", "b", "2", "c"}},
      {"..a..b..", {"a", "b"}},
      {"a[12]b", {"a", "12", "b"}},
      {"[3]", {"3"}},
      {"a[x].b", {"a[x]", "b"}},
      {"a[].b", {"a[]", "b"}},
      {"a[2", {"a[2"}},
      {"a[-1]", {"a[-1]"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(cls_split_path(c.path), c.parts) << c.path;
}

TEST(ClsGet, Lookup) {
  Json root = cls_parse(R"(
a = { b = { 2 = "key two" } list = [10 20 { x = 1 }] n = 5 }
z =)");
  struct Case {
    const char* path;
    const Json* expected;  // nullptr: no value
  };
  const Json two = "key two";
  const Json ten = 10;
  const Json one = 1;
  const Case cases[] = {
      {"a.b.2", &two},  // digits are a key in an object
      {"a.list.0", &ten},
      {"a.list[2].x", &one},
      {"a.list.3", nullptr},
      {"a.list.x", nullptr},
      {"a.list.99999999999999999999999", nullptr},
      {"a.n.x", nullptr},  // through a scalar
      {"a.missing", nullptr},
      {"z", nullptr},  // a null value
      {"z.x", nullptr},
  };
  for (const Case& c : cases) {
    const Json* v = cls_get(root, c.path);
    if (c.expected == nullptr) {
      EXPECT_EQ(v, nullptr) << c.path;
    } else {
      ASSERT_NE(v, nullptr) << c.path;
      EXPECT_EQ(*v, *c.expected) << c.path;
    }
  }
  // No copy: the answer points into the tree.
  EXPECT_EQ(cls_get(root, "a.b"), &root.at("a").at("b"));
  EXPECT_EQ(cls_get(root, ""), &root);
}

// ---------------------------------------------------------------- set in place

TEST(ClsSetValue, ReplacesOnlyTheValue) {
  const std::string text = cls_vehicle_text();
  EXPECT_EQ(cls_set_value(text, "properties.prop_truck_rb.engine.params.torque", 250.5),
            replace_once(text, "torque   =   100\n", "torque   =   250.5\n"));

  // The second gear block and no other.
  const std::string gear = "properties.prop_truck_rb.gearbox.params.gears.[1].gearRatio";
  std::string edited = cls_set_value(text, gear, 7.25);
  EXPECT_EQ(edited, replace_once(text, "gearRatio   =   3\n", "gearRatio   =   7.25\n"));
  Json root = cls_parse(edited);
  EXPECT_EQ(*cls_get(root, gear), 7.25);
  EXPECT_EQ(*cls_get(root, "properties.prop_truck_rb.gearbox.params.gears.[0].gearRatio"), 5.5);
  EXPECT_EQ(*cls_get(root, "properties.prop_truck_rb.gearbox.params.gears.[2].gearRatio"), 1.5);
  EXPECT_EQ(*cls_get(root, "properties.prop_truck_rb.gearbox.params.reverseGear.gearRatio"), 4);

  // A whole block replaced by a scalar; CR LF kept.
  EXPECT_EQ(cls_set_value("a = { b = [1] }\r\nc = 2\r\n", "a", true), "a = True\r\nc = 2\r\n");
}

TEST(ClsSetValue, ValueForms) {
  struct Case {
    Json value;
    const char* written;
  } cases[] = {
      {250.5, "250.5"},
      {2.0, "2"},
      {3.14159265, "3.14159"},
      {1e6, "1e+06"},
      {0.00001, "1e-05"},
      {-0.0, "-0"},
      {123456789.0, "1.23457e+08"},
      {true, "True"},
      {false, "False"},
      {"abc", "\"abc\""},
      {R"(a"b\)", R"("a"b\")"},  // nothing is escaped
      {"", "\"\""},
      {-7, "-7"},
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
      {std::numeric_limits<std::uint64_t>::max(), "18446744073709551615"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cls_set_value("x   =   1\ny   =   2\n", "x", c.value),
              std::string("x   =   ") + c.written + "\ny   =   2\n")
        << c.written;
  }
  // 2.0 reads back as the integer 2; seven digits lose the last.
  Json back = cls_parse(cls_set_value("x = 1", "x", 2.0));
  EXPECT_EQ(back.at("x").kind(), boost::json::kind::int64);
  EXPECT_EQ(cls_parse(cls_set_value("x = 1", "x", 1.234567)).at("x"), 1.23457);
}

TEST(ClsSetValue, LeavesTextUnchanged) {
  const std::string text = cls_vehicle_text();
  struct Case {
    const char* path;
    Json value;
  } cases[] = {
      {"properties.prop_truck_rb.noSuchKey", 1},
      {"", 1},
      {"properties.prop_truck_rb.gearbox.params.gears.[3].gearRatio", 1},  // past the last gear
      {"properties.prop_truck_rb.engine.params.torque", nullptr},
      {"properties.prop_truck_rb.engine.params.torque", JsonArray{1}},
      {"properties.prop_truck_rb.engine.params.torque", JsonObject{{"a", 1}}},
  };
  for (const Case& c : cases) EXPECT_EQ(cls_set_value(text, c.path, c.value), text) << c.path;
  EXPECT_EQ(cls_set_value("a = 1", "a.[0]", 5), "a = 1");  // no "[" after the cursor
}

TEST(ClsSetValue, ArrayElements) {
  struct Case {
    const char* text;
    const char* path;
    const char* result;  // nullptr: unchanged
  } cases[] = {
      {"a = [1, 2, 3]", "a.[0]", "a = [9, 2, 3]"},
      {"a = [1, 2, 3]", "a.[1]", "a = [1,9, 3]"},  // blanks before the element go
      {"a = [1, 2, 3]", "a[2]", "a = [1, 2,9]"},
      {"a = [1 2 3]", "a.[1]", "a = [1 9 3]"},
      {"a = [1,,3]", "a.[1]", "a = [1,9,3]"},
      {"a = [{ x = 1 }, \"s,]\", 3]", "a.[2]", "a = [{ x = 1 }, \"s,]\",9]"},
      {"a = [[1, 2], [3]]", "a.[1]", "a = [[1, 2],9]"},
      // An element on a later line is replaced alone, keeping the layout.
      {"a = [\n   1,\n   2\n]\n", "a.[1]", "a = [\n   1,\n   9\n]\n"},
      {"a = [\r\n   1\r\n]\r\n", "a.[0]", "a = [\r\n   9\r\n]\r\n"},
      // No element at that index.
      {"a = [1, 2, 3]", "a.[3]", nullptr},
      {"a = [1, 2, 3]", "a.[99999999999999999999999]", nullptr},
      {"a = []", "a.[0]", nullptr},
      {"a = [1, 2", "a.[2]", nullptr},
      {"a = [\n  { x = 1 }\n]\nx = 2\n", "a.[1].x", nullptr},  // no later x is taken
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cls_set_value(c.text, c.path, 9), c.result ? c.result : c.text)
        << c.text << " " << c.path;
  }
}

TEST(ClsSetValue, KeyMustBeginItsLine) {
  struct Case {
    const char* text;
    const char* result;
  } cases[] = {
      {"ab = 1\nb = 2\n", "ab = 1\nb = 9\n"},
      {"x = 1 b = 3\n\tb = 2\n", "x = 1 b = 3\n\tb = 9\n"},
      {"b\n  =\n  2\n", "b\n  =\n  9\n"},  // line breaks around "="
      {"bb = 1\nb : 2\nb = 3\n", "bb = 1\nb : 2\nb = 9\n"},
      {"b = ", "b = 9"},  // a value missing at the end
      {"b = }", "b = 9}"},
      {"b = \"x\\\"y\" c", "b = 9 c"},
  };
  for (const Case& c : cases) EXPECT_EQ(cls_set_value(c.text, "b", 9), c.result) << c.text;

  // A key that itself begins with a blank may take part of the indentation.
  EXPECT_EQ(cls_set_value("  b = 1\n", " b", 9), "  b = 9\n");
}

TEST(ClsSetValue, LaterComponentsStayInsideTheValueFoundBefore) {
  struct Case {
    const char* text;
    const char* path;
    const char* result;  // nullptr: unchanged
  } cases[] = {
      // Found inside the block, as always; an earlier line outside it is not taken.
      {"x = 1\na = {\n  x = 2\n}\n", "a.x", "x = 1\na = {\n  x = 9\n}\n"},
      // A key missing from its block is not taken from a later block or line.
      {"a = {\n}\nb = {\n  x = 1\n}\nx = 2\n", "a.x", nullptr},
      {"a = {\n  y = 1\n}\nb = {\n  x = 1\n}\n", "a.x", nullptr},
      // A scalar holds no members; neither does the text after an array.
      {"a = 5\nx = 1\n", "a.x", nullptr},
      {"a =\nx = 1\n", "a.x", nullptr},
      {"a = [\n  1\n]\nb = [\n  2\n]\n", "a.[1]", nullptr},
      // An index needs its value to be an array.
      {"a = {\n  x = 1\n}\nb = [3]\n", "a.[0]", nullptr},
      {"a = [\n  {\n    x = 1\n  },\n  {\n    y = 2\n  }\n]\nx = 3\n", "a.[1].x", nullptr},
      {"a = [\n  {\n    x = 1\n  },\n  {\n    x = 2\n  }\n]\n", "a.[1].x",
       "a = [\n  {\n    x = 1\n  },\n  {\n    x = 9\n  }\n]\n"},
      // The first component still searches the whole text.
      {"q = 1\nz = [4, 5]\n", "[1]", "q = 1\nz = [4,9]\n"},
      // An unclosed block runs to the end of the text.
      {"a = {\n  b = {\n    x = 1\n", "a.b.x", "a = {\n  b = {\n    x = 9\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cls_set_value(c.text, c.path, 9), c.result ? c.result : c.text)
        << c.text << " " << c.path;
  }

  // A wheel whose surface lacks one friction field keeps the next surface's.
  const std::string wheel =
      cls_wheel_text({.friction = {{"default", "1", "0.9"}, {"mud_sand", "0.6", "0.4"}}});
  const std::string cut = replace_once(wheel, "frictionValue   =   1\n", "");
  const std::string base = "properties.prop_truck_friction_updater.frictionMaterialsList.";
  EXPECT_EQ(cls_set_value(cut, base + "default.frictionValue", 0.25), cut);
  EXPECT_EQ(cls_set_value(wheel, base + "default.frictionValue", 0.25),
            replace_once(wheel, "frictionValue   =   1\n", "frictionValue   =   0.25\n"));
  // A value of another vehicle's layout that this file lacks changes nothing,
  // instead of the first later key of that name.
  const std::string text = cls_vehicle_text();
  EXPECT_EQ(cls_set_value(text, "properties.prop_truck_gearbox_controller.maxFuelTankVolume", 1),
            text);
  EXPECT_EQ(cls_set_value(text, "properties.prop_truck_rb.engine.params.maxSteerSpeed", 1), text);
}

TEST(ClsSetValue, ResetSequenceMatchesParsedValues) {
  // Many sets in a row, each on the text the previous one returned.
  ClsVehicleOptions o;
  std::string text = cls_vehicle_text(o);
  const std::string base = "properties.prop_truck_rb.";
  const std::vector<std::pair<std::string, Json>> edits = {
      {base + "engine.params.torque", 321},
      {base + "engine.params.responsiveness", 0.75},
      {base + "gearbox.params.gears.[0].gearRatio", 6.5},
      {base + "gearbox.params.gears.[2].targetSpeedRangeKmh.y", 55},
      {base + "maxSteerSpeed", 3.5},
      {base + "diffLockType", "DLT_NONE"},
      {base + "wheelSlotWithDescs.[1].steeringAngle", 12},
      {base + "suspensionSet.rear.damping", 1.25},
      {base + "suspensionAxleCollection.[1].height", -0.05},
      {"properties.prop_truck_gearbox_controller.isLowGearAvailable", false},
      {"properties.prop_fuel_tank.maxFuelTankVolume", 450},
  };
  for (const auto& [path, value] : edits) text = cls_set_value(text, path, value);
  Json root = cls_parse(text);
  for (const auto& [path, value] : edits) {
    const Json* v = cls_get(root, path);
    ASSERT_NE(v, nullptr) << path;
    EXPECT_EQ(*v, value) << path;
  }
  // Untouched neighbours keep their values.
  EXPECT_EQ(*cls_get(root, base + "suspensionSet.front.damping"), 0.8);
  EXPECT_EQ(*cls_get(root, base + "suspensionAxleCollection.[0].height"), 0);
  EXPECT_EQ(*cls_get(root, base + "gearbox.params.gears.[1].gearRatio"), 3);
}

TEST(ClsScanners, SkipAndFindEnd) {
  struct Case {
    const char* text;
    std::size_t pos;
    std::size_t skip_value;  // _cls_skip_value
    std::size_t value_end;   // _cls_find_value_end
  } cases[] = {
      {"{a{b}c} x", 0, 7, 7},
      {"[a{]}] x", 0, 4, 4},       // the other kind of bracket is ignored
      {"{ \"}\" } x", 0, 7, 7},    // brackets inside strings do not count
      {"{ \"\\\"}\" }", 0, 9, 9},  // an escaped quote does not end the string
      {"{ { }", 0, 5, 5},          // never closed: the end
      {"\"ab\\\"c\" d", 0, 7, 7},
      {"\"open", 0, 5, 5},
      {"  \t12,3", 0, 5, 5},
      {"\n  12", 0, 5, 0},  // find_value_end stops at the line break
      {"x}", 0, 1, 1},
      {"", 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(_cls_skip_value(c.text, c.pos), c.skip_value) << c.text;
    EXPECT_EQ(_cls_find_value_end(c.text, c.pos), c.value_end) << c.text;
  }
  EXPECT_EQ(_cls_skip_block("a = [1, [2], 3] b", 4), 15u);
}

// ---------------------------------------------------------------- centre of mass

TEST(ClsCenterOfMass, TemplateForm) {
  EXPECT_EQ(COM_BLOCK_TEMPLATE.size(), 99u);
  Json root = cls_parse(COM_BLOCK_TEMPLATE);
  EXPECT_EQ(root, json_text::parse(R"({"centerOfMassOffset":{"y":0,"__type":"Vector3d"}})"));
}

TEST(ClsCenterOfMass, EnsureInsertsAboveAnchor) {
  const std::string tmpl(COM_BLOCK_TEMPLATE);
  ClsVehicleOptions with_axles;
  ClsVehicleOptions set_only;
  set_only.axles.clear();
  ClsVehicleOptions neither = set_only;
  neither.suspension_set = false;
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  } cases[] = {
      {"axle collection", cls_vehicle_text(with_axles),
       insert_at_line_of(cls_vehicle_text(with_axles), "      suspensionAxleCollection   =", tmpl)},
      {"suspension set", cls_vehicle_text(set_only),
       insert_at_line_of(cls_vehicle_text(set_only), "      suspensionSet   =", tmpl)},
      {"no anchor", cls_vehicle_text(neither),
       replace_once(cls_vehicle_text(neither), "prop_truck_rb   =   {",
                    "prop_truck_rb   =   {\n" + tmpl)},
  };
  for (const Case& c : cases) {
    std::string ensured = cls_ensure_center_of_mass_block(c.text);
    EXPECT_EQ(ensured, c.expected) << c.name;
    Json root = cls_parse(ensured);
    const Json* y = cls_get(root, "properties.prop_truck_rb.centerOfMassOffset.y");
    ASSERT_NE(y, nullptr) << c.name;
    EXPECT_EQ(*y, 0) << c.name;
    // Setting the value goes into the new block.
    std::string set = cls_set_value(ensured, "properties.prop_truck_rb.centerOfMassOffset.y", 0.3);
    EXPECT_EQ(*cls_get(cls_parse(set), "properties.prop_truck_rb.centerOfMassOffset.y"), 0.3);
  }
  // Removing what was inserted above an anchor gives back the identical text.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(cls_remove_center_of_mass_block(cls_ensure_center_of_mass_block(cases[i].text)),
              cases[i].text)
        << cases[i].name;
  }
}

TEST(ClsCenterOfMass, EnsureLeavesTextAlone) {
  ClsVehicleOptions has_block;
  has_block.center_of_mass = true;
  const std::string outside =
      "properties = {\n   prop_other = {\n      centerOfMassOffset = { y = 1 }\n   }\n"
      "   prop_truck_rb = {\n      suspensionSet = { }\n   }\n}\n";
  const std::string no_rb = "properties = {\n   prop_truck = {\n      suspensionSet = { }\n }\n}\n";
  for (const std::string& text : {cls_vehicle_text(has_block), outside, no_rb}) {
    EXPECT_EQ(cls_ensure_center_of_mass_block(text), text);
  }
}

TEST(ClsCenterOfMass, EnsureSearchesOnlyTheRigidBody) {
  // Anchors outside prop_truck_rb, or not beginning a line of its body, are not used.
  const std::string text =
      "   prop_a = {\n      suspensionAxleCollection = [ ]\n   }\n"
      "   prop_truck_rb = { suspensionSet = { }\n      x = 1 suspensionSet = { }\n   }\n"
      "   prop_b = {\n      suspensionSet = { }\n   }\n";
  EXPECT_EQ(cls_ensure_center_of_mass_block(text),
            replace_once(text, "prop_truck_rb = {",
                         "prop_truck_rb = {\n" + std::string(COM_BLOCK_TEMPLATE)));
}

TEST(ClsCenterOfMass, Remove) {
  ClsVehicleOptions with;
  with.center_of_mass = true;
  ClsVehicleOptions without;
  EXPECT_EQ(cls_remove_center_of_mass_block(cls_vehicle_text(with)), cls_vehicle_text(without));

  // With CR LF the line feed after the brace is not reached: an empty line stays.
  with.crlf = without.crlf = true;
  std::string removed = cls_remove_center_of_mass_block(cls_vehicle_text(with));
  EXPECT_EQ(removed, insert_at_line_of(cls_vehicle_text(without), "      suspensionSet", "\r\n"));

  struct Case {
    const char* text;
    const char* result;  // nullptr: unchanged
  } cases[] = {
      {"a = 1\n", nullptr},
      {"a = {\n   centerOfMassOffset = {\n      y = 1\n", nullptr},  // never closes
      {"x = 1 centerOfMassOffset = { y = 0 }\n", nullptr},           // not at a line start
      {"a\n\tcenterOfMassOffset\n=\n{ y = { } }\nb\n", "a\nb\n"},
      {"centerOfMassOffset = { }\n  centerOfMassOffset = { }\n", "  centerOfMassOffset = { }\n"},
      {"  centerOfMassOffset = 5\n  centerOfMassOffset = { }x", "  centerOfMassOffset = 5\nx"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cls_remove_center_of_mass_block(c.text), c.result ? c.result : c.text) << c.text;
  }
}

// ---------------------------------------------------------------- sound set

TEST(ClsSound, Replace) {
  const std::string text =
      R"(a = "vhc_a_engine"
b = "vhc_a_engine_start"
c = "vhc_a_horn"
d = vhc_a_engine
e = "vhc_ab_engine"
f = "vhc_a_gear_overdrive" g = "vhc_a_acc")";
  EXPECT_EQ(cls_replace_sound(text, "a", "b"),
            R"(a = "vhc_b_engine"
b = "vhc_b_engine_start"
c = "vhc_a_horn"
d = vhc_a_engine
e = "vhc_ab_engine"
f = "vhc_b_gear_overdrive" g = "vhc_b_acc")");

  ClsVehicleOptions old_set, new_set;
  old_set.sound_prefix = "old";
  new_set.sound_prefix = "new_truck";
  EXPECT_EQ(cls_replace_sound(cls_vehicle_text(old_set), "old", "new_truck"),
            cls_vehicle_text(new_set));
}

TEST(ClsSound, DetectPrefix) {
  struct Case {
    const char* text;
    const char* prefix;  // nullptr: none
  } cases[] = {
      {R"(s = "vhc_x_engine_stop")", "x"},
      {R"(a = "vhc_p_engine" b = "vhc_q_engine_stop" c = "vhc_r_engine_start")", "r"},
      {R"(a = "vhc_p_engine" b = "vhc_q_engine_stop")", "q"},
      {R"(a = "vhc_b_engine_start" b = "vhc_a_engine_start")", "b"},  // leftmost
      {R"("vhc_x_engine_engine")", "x_engine"},
      {R"("vhc_a_b_engine_start")", "a_b"},
      {R"("vhc__engine_start" "vhc_z_engine")", "z"},  // the prefix is never empty
      {R"("vhc_"x"_engine")", nullptr},                // nor holds a quote
      {R"(a = vhc_x_engine_start b = "vhc_x_horn")", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    auto prefix = cls_detect_sound_prefix(c.text);
    if (c.prefix == nullptr) {
      EXPECT_FALSE(prefix.has_value()) << c.text;
    } else {
      EXPECT_EQ(prefix.value_or("<none>"), c.prefix) << c.text;
    }
  }
  EXPECT_EQ(cls_detect_sound_prefix(cls_vehicle_text()).value_or(""), "fixture");
}

// ---------------------------------------------------------------- prop blocks

TEST(ClsPropBlocks, Detect) {
  auto as_set = [](const std::vector<std::string>& v) {
    return std::set<std::string>(v.begin(), v.end());
  };
  EXPECT_EQ(as_set(cls_detect_prop_blocks(cls_vehicle_text())),
            (std::set<std::string>{"prop_truck_rb", "prop_truck_gearbox_controller",
                                   "prop_fuel_tank", "prop_truck_sound"}));

  struct Case {
    const char* text;
    std::vector<std::string> names;
  } cases[] = {
      {"x\n   prop_a   =   {\n", {"prop_a"}},
      {"   prop_a = {\n   prop_a = {\n", {"prop_a"}},  // each name once
      {"x\n      prop_a = {\n", {}},                   // six blanks
      {"x\n    prop_a = {\n", {}},                     // four blanks
      {"x\n  prop_a = {\n", {}},                       // two blanks
      {"x\n\n\n\tprop_a\n=\n{", {"prop_a"}},           // line breaks count as white space
      {"x\n   prop_ = {\n", {}},                       // a name needs more than "prop_"
      {"x\n   prop_a = 5\n", {}},                      // not a block
      {"x\n   prop_a.b = {\n", {}},
      {"x\n   prop_größe9 = {\n", {"prop_größe9"}},  // letters of any script
      {"x\n   prop_a\xff = {\n", {}},                // a bad byte ends the name
  };
  for (const Case& c : cases) EXPECT_EQ(cls_detect_prop_blocks(c.text), c.names) << c.text;
}

}  // namespace
}  // namespace haulvane::cls
