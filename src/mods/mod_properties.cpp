/*
 * Turns a request's values for a mod's properties into typed values. build_property_map walks the
 * catalogue's properties and hands each requested value to convert_property_value. That function
 * picks an integer, real or boolean conversion by the kind of the property's default. Text is read
 * through parse_whole_text and parse_real_text, which share the strip and digit_part scanners. A
 * value that does not convert leaves the default in place.
 */
#include "mods/mod_properties.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace haulvane::mods {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The set covers ASCII white space plus the separator controls 0x1c to 0x1f; an empty or all-space
// text yields an empty view, which both parsers then refuse.
std::string_view strip(std::string_view s) {
  constexpr std::string_view kSpace = " \t\n\r\f\v\x1c\x1d\x1e\x1f";
  const std::size_t a = s.find_first_not_of(kSpace);
  if (a == std::string_view::npos) return {};
  return s.substr(a, s.find_last_not_of(kSpace) - a + 1);
}

// Digits with single underscores between them, from `at`; appends the digits
// to `out` and returns the end, or npos when no digit starts there or an
// underscore is not between two digits.
std::size_t digit_part(std::string_view s, std::size_t at, std::string& out) {
  if (at >= s.size() || !is_digit(s[at])) return std::string_view::npos;
  std::size_t i = at;
  while (i < s.size()) {
    if (is_digit(s[i])) {
      out += s[i++];
    } else if (s[i] == '_' && i + 1 < s.size() && is_digit(s[i + 1])) {
      ++i;
    } else {
      // A trailing or doubled underscore ends the run here without returning npos, so "1__2" gives
      // "1" and stops at index 1; callers that need the whole text then see a leftover character.
      break;
    }
  }
  return i;
}

// Exactly representable as a double, unlike 2^63 - 1, so t >= kInt64Limit refuses everything above
// the int64 maximum while -2^63 itself still converts.
constexpr double kInt64Limit = 9223372036854775808.0;  // 2^63

std::optional<Json> to_integer(const Json& v) {
  if (v.is_int64()) return v;
  if (v.is_uint64()) {
    if (v.get_uint64() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return std::nullopt;
    return Json(static_cast<std::int64_t>(v.get_uint64()));
  }
  if (v.is_double()) {
    // Truncation comes before the range check, so -2.7 becomes -2, and 9.2e18 passes while 9.3e18
    // does not.
    const double t = std::trunc(v.get_double());
    if (!std::isfinite(t) || t >= kInt64Limit || t < -kInt64Limit) return std::nullopt;
    return Json(static_cast<std::int64_t>(t));
  }
  if (v.is_bool()) return Json(std::int64_t{v.get_bool() ? 1 : 0});
  if (v.is_string()) {
    std::optional<WholeText> w = parse_whole_text(v.get_string());
    // A text whose digits do not fit 64 bits still parses, but it has no value and is refused
    // here.
    if (!w || !w->value) return std::nullopt;
    return Json(*w->value);
  }
  return std::nullopt;
}

std::optional<Json> to_real(const Json& v) {
  double d = 0;
  if (v.is_int64()) {
    d = static_cast<double>(v.get_int64());
  } else if (v.is_uint64()) {
    d = static_cast<double>(v.get_uint64());
  } else if (v.is_double()) {
    d = v.get_double();
  } else if (v.is_bool()) {
    d = v.get_bool() ? 1.0 : 0.0;
  } else if (v.is_string()) {
    std::optional<double> r = parse_real_text(v.get_string());
    if (!r) return std::nullopt;
    d = *r;
  } else {
    return std::nullopt;
  }
  if (!std::isfinite(d)) return std::nullopt;
  return Json(d);
}

bool truth(const Json& v) {
  if (v.is_null()) return false;
  if (v.is_bool()) return v.get_bool();
  if (v.is_int64()) return v.get_int64() != 0;
  if (v.is_uint64()) return v.get_uint64() != 0;
  if (v.is_double()) return v.get_double() != 0.0;
  if (v.is_string()) return !v.get_string().empty();
  if (v.is_array()) return !v.get_array().empty();
  return !v.get_object().empty();
}

}  // namespace

std::optional<WholeText> parse_whole_text(std::string_view text) {
  const std::string_view s = strip(text);
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::string digits;
  // digit_part must consume everything after the sign; an empty text or a lone sign makes it
  // return npos, which never equals s.size().
  if (digit_part(s, i, digits) != s.size()) return std::nullopt;
  const std::size_t first = digits.find_first_not_of('0');
  digits = first == std::string::npos ? "0" : digits.substr(first);
  WholeText out;
  // Example: "  -0_07 " gives digits "-7" and value -7, and "-000" gives "0" with the sign
  // dropped; "99999999999999999999" keeps its digits, but value stays empty after from_chars
  // overflows.
  out.digits = (negative && digits != "0" ? "-" : "") + digits;
  std::int64_t value = 0;
  const char* end = out.digits.data() + out.digits.size();
  const auto [ptr, ec] = std::from_chars(out.digits.data(), end, value);
  if (ec == std::errc() && ptr == end) out.value = value;
  return out;
}

std::optional<double> parse_real_text(std::string_view text) {
  const std::string_view s = strip(text);
  std::string clean;
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    // The plus sign is dropped because from_chars does not accept one.
    if (s[i] == '-') clean += '-';
    ++i;
  }
  bool mantissa = false;
  if (std::size_t end = digit_part(s, i, clean); end != std::string_view::npos) {
    i = end;
    mantissa = true;
  }
  if (i < s.size() && s[i] == '.') {
    clean += s[i++];
    if (std::size_t end = digit_part(s, i, clean); end != std::string_view::npos) {
      i = end;
      mantissa = true;
    }
  }
  // A digit is required before or after the point, so "5." and ".5" are accepted, but "." and
  // texts such as "inf" or "nan" are not.
  if (!mantissa) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    // The exponent letter is lowered and underscores never reach `clean`, so "-1_000.5E3" reaches
    // from_chars as "-1000.5e3".
    clean += 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) clean += s[i++];
    const std::size_t end = digit_part(s, i, clean);
    // An exponent marker with no digits after it, as in "2e" or "2e+", refuses the whole text.
    if (end == std::string_view::npos) return std::nullopt;
    i = end;
  }
  if (i != s.size()) return std::nullopt;
  double d = 0;
  const char* end = clean.data() + clean.size();
  const auto [ptr, ec] = std::from_chars(clean.data(), end, d);
  if (ptr != end) return std::nullopt;
  // Out of range: too small reads as zero, too large is no finite number.
  if (ec == std::errc::result_out_of_range)
    d = std::strtod(clean.c_str(), nullptr);
  else if (ec != std::errc())
    return std::nullopt;
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

std::optional<Json> convert_property_value(const Json& v, ValueKind kind) {
  switch (kind) {
    case ValueKind::kInteger:
      return to_integer(v);
    case ValueKind::kReal:
      return to_real(v);
    case ValueKind::kBoolean:
      return Json(truth(v));
  }
  return std::nullopt;
}

Properties build_property_map(const ModDef& mod, const JsonObject& requested) {
  Properties out;
  for (const PropertyDef& p : mod.properties) {
    if (!p.has_value() || p.key.empty()) continue;
    std::optional<Json> value;
    if (const Json* given = requested.if_contains(p.key)) {
      // The target kind is the default's kind, so with a default of 5 the text "7.9" does not
      // convert while the number 7.9 becomes 7.
      value = convert_property_value(*given, p.default_value.kind);
    }
    // A value that does not convert falls back to the default without an error; a later property
    // with the same key replaces the earlier value.
    out[p.key] = value ? std::move(*value) : p.default_value.to_json();
  }
  return out;
}

}  // namespace haulvane::mods
