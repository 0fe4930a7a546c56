// The rules the patchers are written in: finding "K = number" with each token
// kind (no boundary, word starts, line breaks, values beginning with "-"),
// setting and scaling, the value texts (exponent switching, exact whole
// numbers), both roundings with their ties, the percent factor, reading
// property values, the line helpers and reading entries. Expected texts and
// numbers are CPython 3.11's (repr, round, int, float).

#include "mods/patch_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "support/map_source.h"

namespace haulvane::mods {
namespace {

// Infinity, for the rounding calls that must throw.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Every case sets the key to "7". KeyRule fields are given positionally: key, token kind (digits
// by default), first occurrence only, and must start a word. The default digits token takes only
// the whole-number part, so "12.5" becomes "7.5".
TEST(KeyReplacement, SetKToVByTokenKind) {
  struct Case {
    const char* name;
    const char* text;
    KeyRule rule;
    const char* want;
  } cases[] = {
      {"digits take the whole part only", "a = 12.5", {"a"}, "a = 7.5"},
      {"decimal takes digits and periods", "a = 12.5", {"a", Token::kDecimal}, "a = 7"},
      {"decimal takes a run like 1.2.3 too", "a = 1.2.3;", {"a", Token::kDecimal}, "a = 7;"},
      {"signed decimal takes the minus", "a = -12.5", {"a", Token::kSignedDecimal}, "a = 7"},
      {"a minus value is no digits token", "a = -12", {"a"}, "a = -12"},
      {"a minus value is no decimal token", "a = -1.5", {"a", Token::kDecimal}, "a = -1.5"},
      {"the spacing and = stay as written", "a\t=\n  3 b=4", {"a"}, "a\t=\n  7 b=4"},
      {"every occurrence", "a=1 a = 2 a =3", {"a"}, "a=7 a = 7 a =7"},
      {"first only", "a=1 a = 2", {"a", Token::kDigits, true}, "a=7 a = 2"},
      {"no boundary: a longer name ending in K", "xa = 1 ax = 2", {"a"}, "xa = 7 ax = 2"},
      {"at a word start: not after a letter",
       "xa = 1 a = 2 _a = 3 (a=4",
       {"a", Token::kDigits, false, true},
       "xa = 1 a = 7 _a = 3 (a=7"},
      {"case-sensitive", "A = 1 a = 2", {"a"}, "A = 1 a = 7"},
      {"no = means no match", "a 1 a: 2 a == 3", {"a"}, "a 1 a: 2 a == 3"},
      {"a key with nothing after it", "x a", {"a"}, "x a"},
      {"the search goes on after a failed match", "aa = 1", {"a"}, "aa = 7"},
      {"key at the very end", "a =", {"a"}, "a ="},
  };
  // In "aa = 1" the match at offset 0 fails because "a" is followed by "a", not "="; the search
  // resumes at offset 1 and matches there. In the word-start case, "_a" is not matched but "(a"
  // is.
  for (const Case& c : cases) EXPECT_EQ(set_key(c.text, c.rule, "7"), c.want) << c.name;
}

TEST(KeyReplacement, FindReportsTheTokenSpan) {
  const std::string text = "x = 1\n price =\t 250.5;";
  // The match gives offsets into the text, with the token as the half-open range [token_begin,
  // token_end).
  const std::optional<KeyMatch> m = find_key(text, {"price", Token::kDecimal});
  ASSERT_TRUE(m);
  EXPECT_EQ(text.substr(m->key_begin, 5), "price");
  EXPECT_EQ(text.substr(m->token_begin, m->token_end - m->token_begin), "250.5");
  // The third argument is where the search starts. Starting one past the only "price" finds
  // nothing.
  EXPECT_FALSE(find_key(text, {"price", Token::kDecimal}, m->key_begin + 1));
}

// scale_key multiplies the digits token, rounds halves to the even neighbour, then raises the
// result to the minimum. For example 7 × 1.5 = 10.5 gives 10, and 1200 × 1.5 gives 1800.
TEST(KeyReplacement, ScaleRoundsAndKeepsTheMinimum) {
  struct Case {
    const char* text;
    double factor;
    double minimum;
    const char* want;
  } cases[] = {
      {"p = 5", 0.1, 1, "p = 1"},                 // 0.5 rounds to 0, then the minimum
      {"p = 5", 0.1, 0, "p = 0"},                 //
      {"p = 25", 0.5, 0, "p = 12"},               // 12.5: the even neighbour
      {"p = 27", 0.5, 0, "p = 14"},               // 13.5: the even neighbour
      {"p = 1200 p=7", 1.5, 1, "p = 1800 p=10"},  // 10.5 -> 10
      {"p = -5", 0.5, 0, "p = -5"},               // not a digits token
      {"p = 12.5", 2.0, 0, "p = 24.5"},           // the digits 12 only
      {"p = 007", 1.0, 0, "p = 7"},               // read as a whole number
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scale_key(c.text, {"p"}, c.factor, c.minimum), c.want) << c.text << " x" << c.factor;
  }
}

TEST(KeyReplacement, TokensThatAreNoNumbersFail) {
  EXPECT_EQ(token_value("12"), 12.0);
  EXPECT_EQ(token_value("12.5"), 12.5);
  EXPECT_EQ(token_value("5."), 5.0);
  EXPECT_EQ(token_value(".5"), 0.5);
  // "5." and ".5" convert, but a second period, a lone period or an empty token throws PatchError.
  for (const char* bad : {"1.2.3", ".", "..", ""}) {
    EXPECT_THROW(token_value(bad), PatchError) << bad;
  }
  // 400 nines is far beyond the double range, so scaling it throws PatchError instead of writing a
  // result.
  EXPECT_THROW(scale_key("p = " + std::string(400, '9'), {"p"}, 1.0, 0), PatchError);
  try {
    token_value("1.2.3");
  } catch (const PatchError& e) {
    EXPECT_STREQ(e.what(), "could not convert string to float: '1.2.3'");
  }
}

// Whole-number inputs print as plain integers. Doubles print in the shortest round-trip form, with
// ".0" on whole values. The form switches to an exponent below 0.0001 and from 1e16 upward.
TEST(ValueText, WholeAndFloatingPointForms) {
  EXPECT_EQ(value_text(std::int64_t{-15}), "-15");
  EXPECT_EQ(value_text(std::int64_t{6400}), "6400");
  struct Case {
    double v;
    const char* want;
  } reals[] = {
      {2.0, "2.0"},
      {0.15, "0.15"},
      {64.8, "64.8"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {1e16, "1e+16"},
      {9999999999999998.0, "9999999999999998.0"},
      {-0.0, "-0.0"},
      {0.1 + 0.2, "0.30000000000000004"},
      {-1.5, "-1.5"},
  };
  for (const Case& c : reals) EXPECT_EQ(value_text(c.v), c.want) << c.want;

  // whole_text prints the exact integer value of a double without an exponent, and -0.0 prints as
  // "0". 2^63 lies one past the int64 maximum and 1e300 prints every digit of its binary value, so
  // the text cannot come from an int64 conversion.
  struct Whole {
    double v;
    const char* want;
  } wholes[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {12.0, "12"},
      {-15.0, "-15"},
      {1e20, "100000000000000000000"},
      {9223372036854775808.0, "9223372036854775808"},
      {1e300,
       "1000000000000000052504760255204420248704468581108159154915854115511802457988908195"
       "7863713750804478640437044438328838781769425232353604305756447921847867069828483872"
       "0092657580373783023379478809005936895323497079994508111903896764088007465274278014"
       "2494579258788820056842838115669472196386865459400540160"},
  };
  for (const Whole& c : wholes) EXPECT_EQ(whole_text(c.v), c.want) << c.want;
}

// Exact halves go to the even neighbour. 2.4999999999999996 lies below the half and gives 2.
// Infinity and NaN throw, and truncated cuts toward zero: -2.9 gives -2.
TEST(Rounding, HalvesGoToTheEvenNeighbour) {
  struct Case {
    double v;
    double want;
  } cases[] = {
      {12.5, 12}, {13.5, 14}, {-2.5, -2},   {0.5, 0}, {1.5, 2}, {2.4999999999999996, 2},
      {-0.4, 0},  {2.6, 3},   {1e20, 1e20},
  };
  for (const Case& c : cases) EXPECT_EQ(rounded(c.v), c.want) << c.v;
  EXPECT_THROW(rounded(kInf), PatchError);
  EXPECT_THROW(rounded(std::nan("")), PatchError);
  EXPECT_THROW(truncated(-kInf), PatchError);
  EXPECT_EQ(truncated(-2.9), -2.0);
  EXPECT_EQ(truncated(65.7), 65.0);
}

// rounded_places works on the double's exact binary value. 0.125 is an exact tie and goes to the
// even 0.12, while 2.675 is stored just below the tie and gives 2.67. The result stays a double,
// so 1.005 prints "1.0". Infinity passes through unchanged.
TEST(Rounding, ToPlacesRoundsTheExactValue) {
  struct Case {
    double v;
    int places;
    const char* want;  // value_text of the result
  } cases[] = {
      {0.125, 2, "0.12"},    // an exact tie: the even last digit
      {0.375, 2, "0.38"},    //
      {2.675, 2, "2.67"},    // 2.67499999... below the tie
      {0.25, 1, "0.2"},      //
      {0.35, 1, "0.3"},      // 0.34999...
      {0.15, 1, "0.1"},      // 0.14999...
      {1.005, 2, "1.0"},     // stays a floating-point number
      {-0.125, 2, "-0.12"},  //
      {-0.04, 1, "-0.0"},    //
      {64.849999, 1, "64.8"}, {1e300, 2, "1e+300"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(value_text(rounded_places(c.v, c.places)), c.want) << c.v << " to " << c.places;
  }
  EXPECT_EQ(rounded_places(kInf, 2), kInf);
}

TEST(Rounding, PercentFactorAndScaled) {
  EXPECT_EQ(percent_factor(50), 0.5);
  EXPECT_EQ(percent_factor(10), 0.1);
  // The percent is divided by 100 before multiplying, so 10% of 5 is 0.5. That order is also why 7
  // × 0.07 prints with a trailing ...05.
  EXPECT_EQ(scaled(5, percent_factor(10)), 0.5);
  // The factor is divided first: 7 x (7 / 100) is not 7 x 7 / 100 (0.49).
  EXPECT_EQ(value_text(scaled(7, percent_factor(7))), "0.49000000000000005");
  EXPECT_EQ(scaled(1200, percent_factor(150)), 1800);
}

TEST(PropertyValues, NumbersWholeNumbersAndFallbacks) {
  // number_of accepts numbers and booleans (true gives 1.0) but throws on text and null.
  const Properties props{{"i", 65},   {"r", 2.5},     {"b", true},  {"s", "abc"},
                         {"n", "12"}, {"z", nullptr}, {"big", 1e20}};
  EXPECT_EQ(property_or(props, "i", Json(1)), Json(65));
  EXPECT_EQ(property_or(props, "missing", Json(1)), Json(1));
  EXPECT_EQ(number_of(props.at("r"), "r"), 2.5);
  EXPECT_EQ(number_of(props.at("b"), "b"), 1.0);
  EXPECT_THROW(number_of(props.at("s"), "s"), PatchError);
  EXPECT_THROW(number_of(props.at("z"), "z"), PatchError);

  // whole_value_text truncates toward zero, so -720.9 gives "-720". It accepts numeric text such
  // as "12", and 1e20 prints in full.
  EXPECT_EQ(whole_value_text(props.at("i"), "i"), "65");
  EXPECT_EQ(whole_value_text(Json(-720.9), "x"), "-720");
  EXPECT_EQ(whole_value_text(props.at("b"), "b"), "1");
  EXPECT_EQ(whole_value_text(props.at("n"), "n"), "12");
  EXPECT_EQ(whole_value_text(props.at("big"), "big"), "100000000000000000000");
  EXPECT_THROW(whole_value_text(props.at("s"), "s"), PatchError);
  EXPECT_THROW(whole_value_text(props.at("z"), "z"), PatchError);
}

TEST(LineHelpers, SplitJoinTrimAndLineKeys) {
  // split_lines breaks on "\n" only, leaving "\r" on the line. join_lines must rebuild each text
  // exactly, including "", a trailing newline and blank lines.
  for (const char* text : {"", "a", "a\n", "a\r\nb\n\nc", "\n\n"}) {
    std::vector<std::string> lines;
    for (std::string_view l : split_lines(text)) lines.emplace_back(l);
    EXPECT_EQ(join_lines(lines), text);
  }
  EXPECT_EQ(split_lines("a\r\nb").front(), "a\r");
  EXPECT_EQ(trimmed(" \t x y \r"), "x y");
  EXPECT_EQ(leading_space("\t  x "), "\t  ");
  // after_line_key returns the offset of the value: after leading space, the key, optional spaces,
  // "=" and the spaces after it. In "  amount = 4" that is 2 + 6 + 3 = 11. It gives npos when the
  // key is not first on the line, or is followed by more name characters.
  EXPECT_EQ(after_line_key("  amount = 4", "amount"), 11u);
  EXPECT_EQ(after_line_key("amount=4", "amount"), 7u);
  EXPECT_EQ(after_line_key("x amount = 4", "amount"), std::string_view::npos);
  EXPECT_EQ(after_line_key("  amountX = 4", "amount"), std::string_view::npos);
}

TEST(ReadingEntries, UnreadableEmptyAndInvalidTextAreLeftOut) {
  // Only readable, non-empty, valid text is returned. An empty entry, bytes that are not valid
  // text, an entry marked unreadable, or a missing name all give nothing.
  testing::MapSource source({{"ok", "text"}, {"empty", ""}, {"bad", "\xff\xfe"}, {"broken", "x"}});
  source.unreadable = {"broken"};
  EXPECT_EQ(read_patch_text(source, "ok"), "text");
  for (const char* name : {"empty", "bad", "broken", "missing"}) {
    EXPECT_FALSE(read_patch_text(source, name)) << name;
  }
}

}  // namespace
}  // namespace haulvane::mods
