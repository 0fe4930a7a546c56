#include "cls/cls_parser.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <system_error>
#include <utility>

#include <boost/json/value_stack.hpp>

namespace haulvane::cls {
namespace {

// ---------------------------------------------------------------- characters

enum : unsigned char {
  kSpace = 1,      // blank, tab, CR, LF
  kKeyStop = 2,    // ends a bare key: white space and = { } [ ] ,
  kTokenStop = 4,  // ends a bare token: white space and , } ]
};

constexpr std::array<unsigned char, 256> make_classes() {
  std::array<unsigned char, 256> t{};
  for (unsigned char c : {' ', '\t', '\r', '\n'}) t[c] = kSpace | kKeyStop | kTokenStop;
  for (unsigned char c : {'=', '{', '['}) t[c] = kKeyStop;
  for (unsigned char c : {'}', ']', ','}) t[c] = kKeyStop | kTokenStop;
  return t;
}
constexpr auto kClasses = make_classes();

inline bool has_class(char c, unsigned char cls) {
  return (kClasses[static_cast<unsigned char>(c)] & cls) != 0;
}
inline bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// ---------------------------------------------------------------- numbers
// Python's int() and float() on the decimal forms: an optional sign (a '+'
// included), digits, and for reals an optional fraction and exponent. from_chars
// rounds correctly and ignores the locale, but takes no '+', so that is
// passed first.

bool parse_integer(std::string_view s, std::int64_t& out) {
  bool plus = !s.empty() && s[0] == '+';
  if (plus) s.remove_prefix(1);
  bool minus = !plus && !s.empty() && s[0] == '-';
  if (s.size() <= (minus ? 1u : 0u) || !is_digit(s[minus ? 1 : 0])) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// For a syntactically valid real that from_chars found out of range: true when
// its leading significant digit sits at a decimal exponent >= 0 (an overflow),
// false when below (an underflow).
bool leading_exponent_non_negative(std::string_view s) {
  constexpr std::int64_t kClamp = std::int64_t{1} << 53;
  std::size_t i = (s[0] == '+' || s[0] == '-') ? 1 : 0;
  std::int64_t int_digits = 0, lead = -1, frac_index = 0;
  bool in_fraction = false;
  for (; i < s.size() && (is_digit(s[i]) || s[i] == '.'); ++i) {
    if (s[i] == '.') {
      in_fraction = true;
    } else if (!in_fraction) {
      if (lead < 0 && s[i] != '0') lead = int_digits;
      ++int_digits;
    } else {
      if (lead < 0 && s[i] != '0') lead = int_digits + frac_index;
      ++frac_index;
    }
  }
  std::int64_t exp = 0;
  if (i < s.size()) {  // 'e' or 'E', optional sign, digits
    ++i;
    bool negative = i < s.size() && s[i] == '-';
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    for (; i < s.size(); ++i) exp = std::min(kClamp, exp * 10 + (s[i] - '0'));
    if (negative) exp = -exp;
  }
  if (lead < 0) return false;  // all zeros cannot be out of range
  return int_digits - 1 - lead + exp >= 0;
}

bool parse_real(std::string_view s, double& out) {
  bool negative = !s.empty() && s[0] == '-';
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  std::size_t first = negative ? 1 : 0;
  // A digit or '.' must follow the sign; this also keeps from_chars' "inf",
  // "nan" and "nan(...)" forms out, which float() would not take here.
  if (s.size() <= first || !(is_digit(s[first]) || s[first] == '.')) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
  if (r.ptr != s.data() + s.size()) return false;
  if (r.ec == std::errc::result_out_of_range) {
    double magnitude =
        leading_exponent_non_negative(s) ? std::numeric_limits<double>::infinity() : 0.0;
    out = negative ? -magnitude : magnitude;
    return true;
  }
  return r.ec == std::errc();
}

// ---------------------------------------------------------------- reader

// One forward pass. Values go onto Boost's value_stack, which builds each object
// and array once at its final size; for a repeated key it keeps the first
// position and the later value.
class Reader {
 public:
  explicit Reader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  Json read_document() {
    stack_.reset();
    skip_space();
    if (p_ < end_ && *p_ == '{') {
      read_object(1);
      return stack_.release();
    }
    std::size_t n = 0;
    for (;;) {
      skip_space();
      if (p_ == end_) break;
      std::string_view key = read_key();
      if (key.empty()) break;
      skip_space();
      if (p_ < end_ && *p_ == '=') ++p_;
      stack_.push_key(bjson_view(key));
      read_value(1);
      ++n;
    }
    stack_.push_object(n);
    return stack_.release();
  }

 private:
  static boost::json::string_view bjson_view(std::string_view s) { return {s.data(), s.size()}; }

  void skip_space() {
    while (p_ < end_ && has_class(*p_, kSpace)) ++p_;
  }

  // On the opening quote: the raw text up to the closing quote, which is passed.
  // A backslash takes the next character into the string.
  std::string_view read_quoted() {
    const char* begin = ++p_;
    while (p_ < end_) {
      char c = *p_;
      if (c == '"') {
        std::string_view s(begin, static_cast<std::size_t>(p_ - begin));
        ++p_;
        return s;
      }
      p_ += (c == '\\' && end_ - p_ >= 2) ? 2 : 1;
    }
    return {begin, static_cast<std::size_t>(end_ - begin)};
  }

  // Requires p_ < end_.
  std::string_view read_key() {
    if (*p_ == '"') return read_quoted();
    const char* begin = p_;
    while (p_ < end_ && !has_class(*p_, kKeyStop)) ++p_;
    return {begin, static_cast<std::size_t>(p_ - begin)};
  }

  void read_value(std::size_t depth) {
    skip_space();
    if (p_ == end_) {
      stack_.push_null();
      return;
    }
    switch (*p_) {
      case '{':
        if (depth >= kMaxDepth) return cut_off();
        return read_object(depth + 1);
      case '[':
        if (depth >= kMaxDepth) return cut_off();
        return read_array(depth + 1);
      case '"':
        stack_.push_string(bjson_view(read_quoted()));
        return;
      default: {
        const char* begin = p_;
        while (p_ < end_ && !has_class(*p_, kTokenStop)) ++p_;
        push_token({begin, static_cast<std::size_t>(p_ - begin)});
      }
    }
  }

  void push_token(std::string_view tok) {
    if (!tok.empty()) {
      char c = tok[0];
      if (c == 'T' && tok == "True") return stack_.push_bool(true);
      if (c == 'F' && tok == "False") return stack_.push_bool(false);
      if (is_digit(c) || c == '-' || c == '+' || c == '.') {
        bool real = false;
        for (char t : tok) real = real || t == '.' || t == 'e' || t == 'E';
        if (real) {
          double d;
          if (parse_real(tok, d)) return stack_.push_double(d);
        } else {
          std::int64_t n;
          if (parse_integer(tok, n)) return stack_.push_int64(n);
        }
      }
    }
    stack_.push_string(bjson_view(tok));
  }

  // Too deep: read as if the text ended here.
  void cut_off() {
    p_ = end_;
    stack_.push_null();
  }

  // On "{". A ',' where a key should begin is passed over; a ']' ends the block
  // without being taken, so that an enclosing list can close on it.
  void read_object(std::size_t depth) {
    ++p_;
    std::size_t n = 0;
    for (;;) {
      skip_space();
      if (p_ == end_) break;
      char c = *p_;
      if (c == '}') {
        ++p_;
        break;
      }
      if (c == ']') break;
      if (c == ',') {
        ++p_;
        continue;
      }
      std::string_view key = read_key();
      skip_space();
      if (p_ < end_ && *p_ == '=') ++p_;
      stack_.push_key(bjson_view(key));
      read_value(depth);
      ++n;
    }
    stack_.push_object(n);
  }

  // On "[". Commas between elements are optional; a '}' ends the list without
  // being taken, so that an enclosing block can close on it.
  void read_array(std::size_t depth) {
    ++p_;
    std::size_t n = 0;
    for (;;) {
      skip_space();
      if (p_ == end_) break;
      char c = *p_;
      if (c == ']') {
        ++p_;
        break;
      }
      if (c == '}') break;
      read_value(depth);
      ++n;
      skip_space();
      if (p_ < end_ && *p_ == ',') ++p_;
    }
    stack_.push_array(n);
  }

  const char* p_;
  const char* end_;
  boost::json::value_stack stack_;
};

}  // namespace

Json cls_parse(std::string_view text) {
  return Reader(text).read_document();
}

bool cls_is_index(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!is_digit(c)) return false;
  }
  return true;
}

std::vector<std::string_view> cls_split_path(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  auto cut = [&](std::size_t end) {
    if (end > start) out.push_back(path.substr(start, end - start));
  };
  for (std::size_t i = 0; i < path.size();) {
    if (path[i] == '.') {
      cut(i);
      start = ++i;
      continue;
    }
    if (path[i] == '[') {
      std::size_t j = i + 1;
      while (j < path.size() && is_digit(path[j])) ++j;
      if (j > i + 1 && j < path.size() && path[j] == ']') {
        cut(i);
        out.push_back(path.substr(i + 1, j - i - 1));
        start = i = j + 1;
        continue;
      }
    }
    ++i;
  }
  cut(path.size());
  return out;
}

const Json* cls_get(const Json& root, std::string_view path) {
  const Json* cur = &root;
  for (std::string_view part : cls_split_path(path)) {
    if (const JsonObject* o = cur->if_object()) {
      cur = o->if_contains(boost::json::string_view(part.data(), part.size()));
    } else if (const JsonArray* a = cur->if_array()) {
      if (!cls_is_index(part)) return nullptr;
      std::size_t index = 0;
      auto r = std::from_chars(part.data(), part.data() + part.size(), index);
      if (r.ec != std::errc() || index >= a->size()) return nullptr;
      cur = &(*a)[index];
    } else {
      return nullptr;
    }
    if (cur == nullptr) return nullptr;
  }
  return cur->is_null() ? nullptr : cur;
}

}  // namespace haulvane::cls
