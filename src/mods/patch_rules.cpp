/*
 * Implements the shared patching rules. find_key scans a text for a key, "=" and a number token,
 * and replace_key drives it to rewrite every match, with set_key and scale_key supplying the new
 * token text. The rounding, scaling and text helpers turn numbers into the exact decimal text that
 * is written back. The property helpers read a mod's values as numbers. A value that cannot be
 * read or written is thrown as PatchError.
 */
#include "mods/patch_rules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <system_error>

#include "core/json_text.h"
#include "core/text.h"
#include "mods/mod_properties.h"

namespace haulvane::mods {

namespace {

bool is_space(char c) {
  return is_white_space(c);
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
// ASCII only: a byte of 0x80 or above is no word character, so a key right after a UTF-8 letter
// still passes the word_start check.
bool is_word(char c) {
  return is_digit(c) || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The end of the token of `kind` starting at `at`, or npos when none starts there.
std::size_t token_end(std::string_view text, std::size_t at, Token kind) {
  std::size_t i = at;
  // Only the signed kind takes the minus, and a digit or period must follow it; with kDigits, "-3"
  // gives npos.
  if (kind == Token::kSignedDecimal && i < text.size() && text[i] == '-') ++i;
  const std::size_t run = i;
  while (i < text.size() && (is_digit(text[i]) || (kind != Token::kDigits && text[i] == '.'))) ++i;
  // An empty run is no token; a lone "." counts as a decimal token and fails later in token_value.
  return i == run ? std::string_view::npos : i;
}

}  // namespace

bool is_white_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::optional<std::string> read_patch_text(const pak::EntrySource& source, std::string_view name) {
  try {
    std::optional<std::string> text = pak::read_text(source, name);
    if (!text || text->empty()) return std::nullopt;
    return text;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<KeyMatch> find_key(std::string_view text, const KeyRule& rule, std::size_t from) {
  // An empty key would match at every position, so it is refused up front.
  if (rule.key.empty()) return std::nullopt;
  for (std::size_t at = text.find(rule.key, from); at != std::string_view::npos;
       at = text.find(rule.key, at + 1)) {
    if (rule.word_start && at > 0 && is_word(text[at - 1])) continue;
    std::size_t i = at + rule.key.size();
    while (i < text.size() && is_space(text[i])) ++i;
    if (i >= text.size() || text[i] != '=') continue;
    ++i;
    while (i < text.size() && is_space(text[i])) ++i;
    const std::size_t end = token_end(text, i, rule.token);
    if (end == std::string_view::npos) continue;
    // Example: "Speed = 12;" with key "Speed" and kDigits gives key_begin 0, token_begin 8 and
    // token_end 10.
    return KeyMatch{at, i, end};
  }
  return std::nullopt;
}

std::string set_key(std::string_view text, const KeyRule& rule, std::string_view value_text) {
  return replace_key(text, rule, [&](std::string_view) { return std::string(value_text); });
}

std::string scale_key(std::string_view text, const KeyRule& rule, double factor, double minimum) {
  return replace_key(text, rule, [&](std::string_view token) {
    // Parse, multiply, round half to even, then raise to the minimum: token "5" with factor 0.5
    // gives 2.5, which rounds to 2 and is written "3" with minimum 3.
    return whole_text(std::max(minimum, rounded(scaled(token_value(token), factor))));
  });
}

double token_value(std::string_view token) {
  double v = 0;
  const char* end = token.data() + token.size();
  // Fixed format reads no exponent, so "1e5" stops at the "e"; a token not consumed to its end,
  // such as "1.2.3", is an error.
  const auto [ptr, ec] = std::from_chars(token.data(), end, v, std::chars_format::fixed);
  if (ec == std::errc::result_out_of_range) {
    throw PatchError("number too large to convert to float: " + std::string(token));
  }
  if (ec != std::errc() || ptr != end) {
    throw PatchError("could not convert string to float: " + python_str_repr(token));
  }
  return v;
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  // Always yields at least one line: an empty text gives one empty line, and a final line feed
  // gives an empty last line, which join_lines restores.
  for (std::size_t nl = text.find('\n'); nl != std::string_view::npos;
       nl = text.find('\n', start)) {
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

std::string join_lines(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    out += lines[i];
  }
  return out;
}

std::string_view trimmed(std::string_view line) {
  std::size_t a = 0;
  std::size_t b = line.size();
  while (a < b && is_space(line[a])) ++a;
  while (b > a && is_space(line[b - 1])) --b;
  return line.substr(a, b - a);
}

std::string_view leading_space(std::string_view line) {
  std::size_t a = 0;
  while (a < line.size() && is_space(line[a])) ++a;
  return line.substr(0, a);
}

std::size_t after_line_key(std::string_view line, std::string_view key) {
  std::size_t i = leading_space(line).size();
  if (line.substr(i, key.size()) != key) return std::string_view::npos;
  i += key.size();
  while (i < line.size() && is_space(line[i])) ++i;
  if (i >= line.size() || line[i] != '=') return std::string_view::npos;
  ++i;
  while (i < line.size() && is_space(line[i])) ++i;
  // May equal line.size() when nothing follows "="; for "  Max = 4" and key "Max" it returns 8.
  return i;
}

std::string value_text(std::int64_t v) {
  return std::to_string(v);
}

std::string value_text(double v) {
  return json_text::float_repr(v);
}

std::string whole_text(double whole) {
  if (!std::isfinite(whole)) return value_text(whole);
  // Fixed notation with no fraction writes every digit of the double's exact
  // value; a whole number has no fraction to round away.
  char buf[std::numeric_limits<double>::max_exponent10 + 8];
  const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, whole, std::chars_format::fixed, 0);
  if (ec != std::errc()) throw PatchError("cannot write " + value_text(whole));
  std::string out(buf, ptr);
  // Rounding a small negative value gives -0.0, which fixed notation writes as "-0".
  if (out == "-0") out = "0";
  return out;
}

namespace {

void require_finite(double v) {
  if (std::isnan(v)) throw PatchError("cannot convert float NaN to integer");
  if (std::isinf(v)) throw PatchError("cannot convert float infinity to integer");
}

}  // namespace

double rounded(double v) {
  require_finite(v);
  // The default rounding mode rounds an exact half to the even neighbour.
  return std::nearbyint(v);
}

double rounded_places(double v, int places) {
  if (!std::isfinite(v) || places < 0) return v;
  // Fixed notation rounds the exact binary value, ties to even; reading the
  // digits back gives the nearest double to that decimal.
  std::string buf(std::numeric_limits<double>::max_exponent10 + 8 + places, '\0');
  const auto [ptr, ec] =
      std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, places);
  if (ec != std::errc()) return v;
  double out = v;
  std::from_chars(buf.data(), ptr, out);
  return out;
}

double truncated(double v) {
  require_finite(v);
  return std::trunc(v);
}

double percent_factor(double percent) {
  return percent / 100.0;
}

double scaled(double old_value, double factor) {
  return old_value * factor;
}

Json property_or(const Properties& props, std::string_view key, const Json& fallback) {
  const Json* v = props.if_contains(key);
  return v != nullptr ? *v : fallback;
}

double number_of(const Json& v, std::string_view key) {
  if (v.is_int64()) return static_cast<double>(v.get_int64());
  if (v.is_uint64()) return static_cast<double>(v.get_uint64());
  if (v.is_double()) return v.get_double();
  if (v.is_bool()) return v.get_bool() ? 1.0 : 0.0;
  // Text, null, arrays and objects end here; the message shows the value as compact JSON.
  throw PatchError("'" + std::string(key) + "' must be a number, not " + json_text::compact(v));
}

std::string whole_value_text(const Json& v, std::string_view key) {
  if (v.is_int64()) return value_text(v.get_int64());
  // Written directly, so unsigned values above the int64 range keep every digit.
  if (v.is_uint64()) return std::to_string(v.get_uint64());
  if (v.is_string()) {
    // A stored text is read as a whole number, as a whole-number conversion would.
    if (std::optional<WholeText> w = parse_whole_text(v.get_string())) return w->digits;
    throw PatchError("invalid literal for int() with base 10: " +
                     python_str_repr(std::string_view(v.get_string())));
  }
  // Reals and booleans: 7.9 gives "7", -7.9 gives "-7" and true gives "1"; a NaN or infinite real
  // throws from truncated.
  return whole_text(truncated(number_of(v, key)));
}

}  // namespace haulvane::mods
