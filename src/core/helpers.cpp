/*
 * Reads loosely typed JSON values as whole numbers or truth values, and turns truck ids and second
 * counts into display text. fmt_time builds on whole_number, whose text case goes through
 * parse_int_text; that decodes the UTF-8 into code points so that non-ASCII white space can be
 * trimmed. prettify_truck also walks code points, but changes case only for ASCII letters.
 */
#include "core/helpers.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "core/unicode_tables.h"

namespace haulvane {

namespace {

bool is_ascii_letter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char to_upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
char to_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

struct Suffix {
  std::string_view tail;
  std::string_view label;
};
// Tails are tried in order and only the first match is removed, so "x_new_old" becomes "X New
// (Rusty)".
constexpr Suffix kSuffixes[] = {
    {"_old", " (Rusty)"},
    {"_res", " (Restored)"},
    {"_new", " (New)"},
};

// Text of an optional sign and decimal digits, with white space around it.
std::optional<std::int64_t> parse_int_text(std::string_view s) {
  std::u32string t;
  for (std::size_t i = 0; i < s.size();) t += unicode::next_code_point(s, i);
  std::size_t begin = 0, end = t.size();
  while (begin < end && unicode::is_space_char(t[begin])) ++begin;
  while (end > begin && unicode::is_space_char(t[end - 1])) --end;
  bool negative = false;
  if (begin < end && (t[begin] == U'+' || t[begin] == U'-')) negative = t[begin++] == U'-';
  if (begin == end) return std::nullopt;
  // Accumulate toward the negative side, which holds the larger magnitude.
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  std::int64_t v = 0;
  for (std::size_t i = begin; i < end; ++i) {
    if (t[i] < U'0' || t[i] > U'9') return std::nullopt;
    int d = static_cast<int>(t[i] - U'0');
    // Stops before v * 10 - d would go below the minimum. Because division rounds toward zero,
    // (kMin + d) / 10 is the smallest v that still fits.
    if (v < (kMin + d) / 10) return std::nullopt;
    v = v * 10 - d;
  }
  if (negative) return v;
  // The minimum has no positive counterpart, so "9223372036854775808" fails here while
  // "-9223372036854775808" was kept.
  if (v == kMin) return std::nullopt;
  return -v;
}

}  // namespace

std::optional<std::int64_t> whole_number(const Json& v) {
  switch (v.kind()) {
    case boost::json::kind::int64:
      return v.get_int64();
    case boost::json::kind::uint64:
      if (v.get_uint64() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return std::nullopt;
      }
      return static_cast<std::int64_t>(v.get_uint64());
    case boost::json::kind::double_: {
      // NaN and the infinities pass through trunc unchanged and then fail the range test, since
      // every comparison with NaN is false.
      double d = std::trunc(v.get_double());
      // [-2^63, 2^63): both bounds are exact doubles.
      if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return std::nullopt;
      return static_cast<std::int64_t>(d);
    }
    case boost::json::kind::bool_:
      return v.get_bool() ? 1 : 0;
    case boost::json::kind::string:
      return parse_int_text(v.get_string());
    default:
      return std::nullopt;
  }
}

std::string prettify_truck(std::string_view name) {
  if (name.starts_with("base_")) name.remove_prefix(5);
  std::string_view label;
  for (const Suffix& s : kSuffixes) {
    if (name.ends_with(s.tail)) {
      name.remove_suffix(s.tail.size());
      label = s.label;
      break;
    }
  }
  std::string out;
  out.reserve(name.size() + label.size());
  bool after_letter = false;
  for (std::size_t i = 0; i < name.size();) {
    std::size_t start = i;
    char32_t c = unicode::next_code_point(name, i);
    if (c == U'_') {
      out += ' ';
      after_letter = false;
    } else if (is_ascii_letter(c)) {
      // c is ASCII here, so the byte at start is the whole character.
      out += after_letter ? to_lower(name[start]) : to_upper(name[start]);
      after_letter = true;
    } else {
      out.append(name.substr(start, i - start));
      // A non-ASCII letter is copied as it is but still counts as a letter, so an ASCII letter
      // right after it is lowered.
      after_letter = unicode::is_letter(c);
    }
  }
  out.append(label);
  return out;
}

std::string fmt_time(const Json& seconds) {
  std::optional<std::int64_t> s = whole_number(seconds);
  if (!s) return "?";
  std::int64_t hours = *s / 3600;
  std::int64_t rest = *s % 3600;
  // Division truncates toward zero, so a negative remainder borrows an hour: -3601 gives -1 and
  // -1, then -2 and 3599, which prints as "-2h 59m".
  if (rest < 0) {
    rest += 3600;
    --hours;
  }
  // Seconds under a minute are dropped, not rounded: 119 gives "0h 01m".
  std::int64_t minutes = rest / 60;
  std::string out = std::to_string(hours) + "h ";
  if (minutes < 10) out += '0';
  out += std::to_string(minutes) + "m";
  return out;
}

bool truth_value(const Json& v) {
  switch (v.kind()) {
    case boost::json::kind::null:
      return false;
    case boost::json::kind::bool_:
      return v.get_bool();
    case boost::json::kind::int64:
      return v.get_int64() != 0;
    case boost::json::kind::uint64:
      return v.get_uint64() != 0;
    case boost::json::kind::double_:
      return v.get_double() != 0.0;  // -0.0 is false too; NaN is true
    case boost::json::kind::string:
      return !v.get_string().empty();
    case boost::json::kind::array:
      return !v.get_array().empty();
    case boost::json::kind::object:
      return !v.get_object().empty();
  }
  return false;
}

}  // namespace haulvane
