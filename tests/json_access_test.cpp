// Typed member look-ups: which kinds count as present, and the edges of the
// whole-number reader.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "core/json_access.h"
#include "core/json_text.h"

namespace haulvane {
namespace {

using namespace json_access;

// The document is parsed once into a function-local static, so the returned object reference stays
// valid for the whole run and both tests read the same members.
const JsonObject& sample() {
  static const Json doc = json_text::parse(
      R"({"s": "text", "n": null, "i": 7, "big": 18446744073709551615, "neg": -3,
          "r": 1.5, "whole_real": 2.0, "t": true, "o": {"k": 1}, "a": [1, 2]})");
  return doc.get_object();
}

TEST(JsonAccess, EachReaderTakesOnlyItsKind) {
  const JsonObject& o = sample();
  EXPECT_EQ(string_member(o, "s"), std::optional<std::string_view>("text"));
  // A member of another kind reads as absent: "i" holds an integer, so string_member and
  // bool_member both give nullopt, and the *_or forms then give their fallback, or an empty string
  // when none is passed.
  EXPECT_EQ(string_member(o, "i"), std::nullopt);
  EXPECT_EQ(string_or(o, "missing", "fallback"), "fallback");
  EXPECT_EQ(string_or(o, "o"), "");
  EXPECT_EQ(bool_member(o, "t"), std::optional<bool>(true));
  EXPECT_EQ(bool_member(o, "i"), std::nullopt);
  ASSERT_NE(object_member(o, "o"), nullptr);
  EXPECT_EQ(object_member(o, "a"), nullptr);
  EXPECT_TRUE(object_or_empty(o, "a").empty());
  ASSERT_NE(array_member(o, "a"), nullptr);
  EXPECT_EQ(array_or_empty(o, "a").size(), 2u);
  EXPECT_TRUE(array_or_empty(o, "missing").empty());
  // non_null treats a member holding JSON null the same as a missing one.
  EXPECT_EQ(non_null(o, "n"), nullptr);
  EXPECT_NE(non_null(o, "s"), nullptr);
}

TEST(JsonAccess, NumbersKeepWholeAndRealApart) {
  const JsonObject& o = sample();
  // "big" exceeds the int64 range, so only number_member reads it, as a double; "whole_real" was
  // written 2.0, and int_member refuses it even though its value is whole.
  struct Case {
    const char* key;
    std::optional<std::int64_t> whole;
    std::optional<double> number;
  } cases[] = {
      {"i", 7, 7.0},
      {"neg", -3, -3.0},
      {"big", std::nullopt, 18446744073709551615.0},  // beyond int64: not a whole number here
      {"r", std::nullopt, 1.5},
      {"whole_real", std::nullopt, 2.0},  // a real stays a real
      {"t", std::nullopt, std::nullopt},
      {"s", std::nullopt, std::nullopt},
      {"missing", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(int_member(o, c.key), c.whole);
    EXPECT_EQ(number_member(o, c.key), c.number);
  }
}

}  // namespace
}  // namespace haulvane
