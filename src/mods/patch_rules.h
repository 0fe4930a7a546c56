#pragma once
// The rules every built-in patcher is written in: what a patcher gets and
// gives, how it finds a key's number in a game file and puts another in its
// place, how it writes numbers, rounds and scales them, and how it reads its
// property values. Each rule is written once here; the patchers only combine
// them. Nothing here reads a file, the pak or the clock.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "pak/entry_map.h"
#include "pak/entry_source.h"

namespace haulvane::mods {

// A mod's property values by key, each already of its property's type.
using Properties = JsonObject;

// What a patcher reads: the game's entries as this change sees them (the pak,
// or pending entries laid over it), the property values, and the files that
// ship in the mod data folder, by their path below it.
struct PatchInput {
  const pak::EntrySource& pak;
  const Properties& properties;
  const pak::EntrySource& mod_data;
};

// A patcher: the new bytes of the entries it rewrites, in its order; empty
// when it found nothing to work on. It fails (PatchError) only on a value it
// cannot interpret.
using Patcher = pak::EntryMap (*)(const PatchInput& in);

// The failure of a patcher; its message follows "Apply failed: ".
class PatchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ---- reading entries

// The entry as UTF-8 text, or nullopt when it is missing, not UTF-8, empty or
// cannot be read: the patcher then leaves it out.
std::optional<std::string> read_patch_text(const pak::EntrySource& source, std::string_view name);

// ---- number tokens and key replacement

// The white space of key replacement: blank, tab, line feed, carriage
// return, form feed, vertical tab.
bool is_white_space(char c);

enum class Token {
  kDigits,         // the longest run of 0-9 (of 12.5 it takes 12)
  kDecimal,        // the longest run of digits and periods (12.5, also 1.2.3)
  kSignedDecimal,  // an optional "-", then a decimal run
};

// Where "K = number" is looked for: the key text (case-sensitive, no boundary
// on either side unless `word_start`: then K must not follow a letter, digit
// or underscore), the token kind after it, and whether only the first
// occurrence counts.
struct KeyRule {
  std::string_view key;
  Token token = Token::kDigits;
  bool first_only = false;
  bool word_start = false;
};

struct KeyMatch {
  std::size_t key_begin = 0;
  std::size_t token_begin = 0;  // after K, white space, "=", white space
  std::size_t token_end = 0;
};

// The first occurrence at or after `from` of the rule's key followed by
// optional white space (line breaks included), "=", optional white space and
// a token of the rule's kind; nullopt when there is none. A value beginning
// with "-" is no digits or decimal token, so such a key does not match.
std::optional<KeyMatch> find_key(std::string_view text, const KeyRule& rule, std::size_t from = 0);

// `text` with each match's token replaced by `replace(token)`; everything
// else, the key, its white space and "=" included, stays as it was. Matches
// do not overlap; after a match the search goes on behind its token.
template <class Replace>
std::string replace_key(std::string_view text, const KeyRule& rule, Replace&& replace) {
  std::string out;
  std::size_t copied = 0;
  std::size_t from = 0;
  while (std::optional<KeyMatch> m = find_key(text, rule, from)) {
    out.append(text, copied, m->token_begin - copied);
    out += replace(text.substr(m->token_begin, m->token_end - m->token_begin));
    copied = from = m->token_end;
    if (rule.first_only) break;
  }
  out.append(text, copied, std::string_view::npos);
  return out;
}

// Set K to V: every matched token (the first only with `first_only`) becomes
// `value_text`.
std::string set_key(std::string_view text, const KeyRule& rule, std::string_view value_text);

// Every matched token, read as a number, scaled by `factor`, rounded and
// written as the larger of `minimum` and that whole number.
std::string scale_key(std::string_view text, const KeyRule& rule, double factor, double minimum);

// A matched token's number: digits as a whole number, a decimal token as a
// floating-point number. PatchError when the text is no number ("1.2.3").
double token_value(std::string_view token);

// ---- line-based patchers

// The text cut at every line feed (a carriage return stays on its line), and
// joined again; join_lines(split_lines(t)) == t.
std::vector<std::string_view> split_lines(std::string_view text);
std::string join_lines(const std::vector<std::string>& lines);
// The line without leading and trailing white space.
std::string_view trimmed(std::string_view line);
// The white space the line begins with.
std::string_view leading_space(std::string_view line);
// For a line that begins with optional white space, `key`, optional white
// space, "=" and optional white space: the position after all that; npos for
// any other line.
std::size_t after_line_key(std::string_view line, std::string_view key);

// ---- value text, rounding, scaling

// A whole number in plain decimal: -15, 6400.
std::string value_text(std::int64_t v);
// A floating-point number as the shortest text that reads back as the same
// double, with at least one digit after the point (2.0, 0.15), in exponent
// form below 0.0001 and from 1e16 on (1e-05, 1e+16).
std::string value_text(double v);
// A whole number held in a double (the result of rounded() or truncated()),
// every digit exact, however large: 1e+20 is written 100000000000000000000.
std::string whole_text(double whole);

// To the nearest whole number, an exact half going to the even neighbour
// (12.5 gives 12, 13.5 gives 14). PatchError for infinity and NaN, which no
// whole number stands for.
double rounded(double v);
// To the decimal with `places` fractional digits nearest to the exact value
// of `v`, an exact tie going to the even last digit; still a floating-point
// number (round(0.25, 1) is 0.2). Infinity and NaN come back as they are.
double rounded_places(double v, int places);
// Toward zero; PatchError as for rounded().
double truncated(double v);
// The property value divided by 100, and an old value times such a factor,
// both in double precision.
double percent_factor(double percent);
double scaled(double old_value, double factor);

// ---- property values

// The value under `key`, or `fallback` when the key is missing.
Json property_or(const Properties& props, std::string_view key, const Json& fallback);
// A property value as a number: integers, reals, and booleans as 1 and 0.
// PatchError naming the key for anything else.
double number_of(const Json& v, std::string_view key);
// The value text of a property used as a whole number (truncated toward zero).
std::string whole_value_text(const Json& v, std::string_view key);

}  // namespace haulvane::mods
