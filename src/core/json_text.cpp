/*
 * Turns JSON values into text in several fixed styles, and parses text into values. Each public
 * writer picks a Style (indent, separators, ASCII escaping, key sorting) and passes it to write,
 * where one Writer walks the value recursively. Numbers go through append_integer and
 * append_float, and every text goes through append_string, which checks the UTF-8 and replaces bad
 * sequences. parse drives Boost's basic_parser with ValueHandler, and after a failure error_offset
 * parses the text again with NullHandler to find the offset for the message. float_repr, cls_real
 * and scalar_text give plain-text forms of single values.
 */
#include "core/json_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <boost/json/basic_parser_impl.hpp>

#include "core/files.h"

namespace haulvane::json_text {
namespace {

// ---------------------------------------------------------------- numbers

template <class T>
void append_integer(std::string& out, T n) {
  // 24 bytes hold the longest 64-bit integer text (20 characters), so to_chars cannot run out of
  // room.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, r.ptr);
}

// Python's float.__repr__: shortest round-trip digits, fixed notation for a
// decimal exponent in [-4, 16), otherwise d.ddde±XX.
void append_float(std::string& out, double d, bool json) {
  if (std::isnan(d)) {
    out += json ? "NaN" : "nan";
    return;
  }
  if (std::isinf(d)) {
    if (d < 0) out += '-';
    out += json ? "Infinity" : "inf";
    return;
  }
  // The sign is written on its own and the magnitude is formatted, so -0.0 gives "-0.0" and the
  // digit handling below sees only non-negative values.
  if (std::signbit(d)) {
    out += '-';
    d = -d;
  }
  // Shortest scientific text: "D[.DDD]e±XX".
  char buf[32];
  // Shortest round-trip output has at most 17 significant digits, so digits[20] holds them once
  // the point is dropped. For example, 123.45 gives "1.2345e+02", digits "12345" and exp 2.
  auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  const char* e_pos = std::find(buf, r.ptr, 'e');
  char digits[20];
  std::size_t n = 0;
  for (const char* p = buf; p != e_pos; ++p)
    if (*p != '.') digits[n++] = *p;
  int exp = 0;
  // The exponent text always carries a sign; a '+' is skipped because from_chars accepts a leading
  // '-' but not a '+'.
  std::from_chars(e_pos + (e_pos[1] == '+' ? 2 : 1), r.ptr, exp);

  if (exp >= -4 && exp < 16) {
    if (exp >= 0) {
      const std::size_t int_digits = static_cast<std::size_t>(exp) + 1;
      // When there are fewer digits than integer places, the digits are padded with zeros and ".0"
      // is added: 1e15 has digits "1" and exp 15, and prints as 1, fifteen zeros and ".0".
      // Otherwise the point goes after exp + 1 digits, as in "123.45".
      if (n <= int_digits) {
        out.append(digits, n);
        out.append(int_digits - n, '0');
        out += ".0";
      } else {
        out.append(digits, int_digits);
        out += '.';
        out.append(digits + int_digits, n - int_digits);
      }
    } else {
      // A negative exponent puts -exp - 1 zeros after "0.": 0.00015 has exp -4 and digits "15",
      // which gives "0.00015".
      out += "0.";
      out.append(static_cast<std::size_t>(-exp - 1), '0');
      out.append(digits, n);
    }
    return;
  }
  out += digits[0];
  if (n > 1) {
    out += '.';
    out.append(digits + 1, n - 1);
  }
  out += 'e';
  out += exp < 0 ? '-' : '+';
  const int mag = exp < 0 ? -exp : exp;
  // The exponent always has at least two digits: 1.5e-5 becomes "1.5e-05" and 1e16 becomes
  // "1e+16".
  if (mag < 10) out += '0';
  append_integer(out, mag);
}

// ---------------------------------------------------------------- strings

constexpr char kHex[] = "0123456789abcdef";

void append_u_escape(std::string& out, std::uint32_t unit) {
  const char esc[6] = {'\\',
                       'u',
                       kHex[(unit >> 12) & 0xF],
                       kHex[(unit >> 8) & 0xF],
                       kHex[(unit >> 4) & 0xF],
                       kHex[unit & 0xF]};
  out.append(esc, 6);
}

// Byte classes for the string scanner: bytes of class 0 are copied as they
// stand, 1 are ASCII that need an escape, 2 start a multi-byte sequence.
struct ByteClasses {
  unsigned char cls[256];
  // 0x7F is escaped only in the ASCII style and is copied as it stands in the UTF-8 style. Bytes
  // from 0x80 up never join a copied run; each goes to decode_utf8.
  constexpr explicit ByteClasses(bool ascii) : cls{} {
    for (int b = 0; b < 256; ++b) {
      if (b < 0x20 || b == '"' || b == '\\' || (ascii && b == 0x7F))
        cls[b] = 1;
      else if (b >= 0x80)
        cls[b] = 2;
      else
        cls[b] = 0;
    }
  }
};
constexpr ByteClasses kAsciiClasses{true};
constexpr ByteClasses kUtf8Classes{false};

// Measures the UTF-8 sequence that starts at s[0] (a byte >= 0x80) and sets
// `cp` to its code point. For an ill-formed sequence returns the length of its
// maximal well-formed prefix (at least 1) and sets `valid` to false, which is
// how Python's decoder with errors="replace" counts replacement characters.
std::size_t decode_utf8(const unsigned char* s, std::size_t avail, std::uint32_t& cp, bool& valid) {
  const unsigned b0 = s[0];
  std::size_t len;
  // The second byte's range rules out overlong forms (E0, F0), UTF-16 surrogates (ED) and values
  // above 0x10FFFF (F4). C0, C1 and F5 to FF cannot start a sequence, so each counts as one bad
  // byte.
  unsigned lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    valid = false;
    return 1;
  }
  // The lead byte keeps 7 - len payload bits, masked with 0x1F for two bytes, 0x0F for three and
  // 0x07 for four.
  std::uint32_t v = b0 & (0x7F >> len);
  for (std::size_t i = 1; i < len; ++i) {
    // A cut or broken sequence returns the bytes checked so far as one bad unit. For E2 82
    // followed by 'A' it returns 2, so one replacement is written and 'A' is read next.
    if (i >= avail || s[i] < lo || s[i] > hi) {
      valid = false;
      return i;
    }
    v = (v << 6) | (s[i] & 0x3F);
    lo = 0x80;
    hi = 0xBF;
  }
  cp = v;
  valid = true;
  return len;
}

void append_string(std::string& out, std::string_view text, bool ascii) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  const unsigned char* cls = ascii ? kAsciiClasses.cls : kUtf8Classes.cls;
  out += '"';
  std::size_t i = 0;
  while (i < size) {
    std::size_t run = i;
    while (run < size && cls[s[run]] == 0) ++run;
    out.append(text.data() + i, run - i);
    i = run;
    if (i == size) break;
    const unsigned char b = s[i];
    if (cls[b] == 1) {
      switch (b) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        case '\b':
          out += "\\b";
          break;
        case '\f':
          out += "\\f";
          break;
        default:
          append_u_escape(out, b);
          break;
      }
      ++i;
      continue;
    }
    std::uint32_t cp = 0;
    bool valid = false;
    const std::size_t len = decode_utf8(s + i, size - i, cp, valid);
    if (!valid) {
      if (ascii)
        append_u_escape(out, 0xFFFD);
      else
        out += "\xEF\xBF\xBD";
    } else if (!ascii) {
      out.append(text.data() + i, len);
    } else if (cp >= 0x10000) {
      cp -= 0x10000;
      append_u_escape(out, 0xD800 + (cp >> 10));
      append_u_escape(out, 0xDC00 + (cp & 0x3FF));
    } else {
      append_u_escape(out, cp);
    }
    i += len;
  }
  out += '"';
}

// ---------------------------------------------------------------- writer

struct Style {
  int indent;  // < 0: everything on one line
  std::string_view item_sep;
  std::string_view key_sep;
  bool ascii;
  bool sort;
};

class Writer {
 public:
  Writer(std::string& out, const Style& style) : out_(out), style_(style) {}

  void value(const Json& v, int depth) {
    switch (v.kind()) {
      case boost::json::kind::null:
        out_ += "null";
        break;
      case boost::json::kind::bool_:
        out_ += v.get_bool() ? "true" : "false";
        break;
      case boost::json::kind::int64:
        append_integer(out_, v.get_int64());
        break;
      case boost::json::kind::uint64:
        append_integer(out_, v.get_uint64());
        break;
      case boost::json::kind::double_:
        append_float(out_, v.get_double(), true);
        break;
      case boost::json::kind::string:
        string(v.get_string());
        break;
      case boost::json::kind::array:
        array(v.get_array(), depth);
        break;
      case boost::json::kind::object:
        object(v.get_object(), depth);
        break;
    }
  }

 private:
  void string(boost::json::string_view s) {
    append_string(out_, std::string_view(s.data(), s.size()), style_.ascii);
  }

  void newline(int depth) {
    out_ += '\n';
    // Each new line is indented by indent * depth spaces; indent 0 still starts each item on a new
    // line, with no spaces.
    out_.append(static_cast<std::size_t>(style_.indent) * static_cast<std::size_t>(depth), ' ');
  }

  void separator(bool first, int depth) {
    // item_sep comes before the line break, so in multi-line output each line ends with the
    // separator and the next begins with the indent.
    if (!first) out_ += style_.item_sep;
    if (style_.indent >= 0) newline(depth);
  }

  void array(const JsonArray& a, int depth) {
    if (a.empty()) {
      out_ += "[]";
      return;
    }
    out_ += '[';
    bool first = true;
    for (const Json& item : a) {
      separator(first, depth + 1);
      first = false;
      value(item, depth + 1);
    }
    if (style_.indent >= 0) newline(depth);
    out_ += ']';
  }

  void member(const boost::json::key_value_pair& m, bool first, int depth) {
    separator(first, depth + 1);
    string(m.key());
    out_ += style_.key_sep;
    value(m.value(), depth + 1);
  }

  void object(const JsonObject& o, int depth) {
    if (o.empty()) {
      out_ += "{}";
      return;
    }
    out_ += '{';
    if (style_.sort) {
      // The members of every open object share one scratch vector; indices
      // stay valid while nested objects push and pop their own members.
      const std::size_t base = scratch_.size();
      for (const auto& m : o) scratch_.push_back(&m);
      // Keys are ordered by their bytes. std::string_view compares chars as unsigned char, so
      // UTF-8 keys end up in code point order.
      std::sort(scratch_.begin() + static_cast<std::ptrdiff_t>(base), scratch_.end(),
                [](const boost::json::key_value_pair* a, const boost::json::key_value_pair* b) {
                  const auto ka = a->key(), kb = b->key();
                  return std::string_view(ka.data(), ka.size()) <
                         std::string_view(kb.data(), kb.size());
                });
      const std::size_t end = scratch_.size();
      for (std::size_t i = base; i < end; ++i) member(*scratch_[i], i == base, depth);
      // Shrinking back to base removes this object's entries before the enclosing object's loop
      // reads its next index.
      scratch_.resize(base);
    } else {
      bool first = true;
      for (const auto& m : o) {
        member(m, first, depth);
        first = false;
      }
    }
    if (style_.indent >= 0) newline(depth);
    out_ += '}';
  }

  // out_ and style_ are references, so both must outlive the Writer; write keeps them alive for
  // its single call.
  std::string& out_;
  const Style& style_;
  std::vector<const boost::json::key_value_pair*> scratch_;
};

std::string write(const Json& v, const Style& style) {
  std::string out;
  out.reserve(256);
  Writer(out, style).value(v, 0);
  return out;
}

// ---------------------------------------------------------------- parser

// Builds values like Boost's own parser, except that doubles are read again
// from their text with std::from_chars: Boost 1.81's conversion is not
// correctly rounded, so written floats would not always read back unchanged.
struct ValueHandler {
  static constexpr std::size_t max_object_size = JsonObject::max_size();
  static constexpr std::size_t max_array_size = JsonArray::max_size();
  static constexpr std::size_t max_key_size = boost::json::string::max_size();
  static constexpr std::size_t max_string_size = boost::json::string::max_size();

  boost::json::value_stack st;
  std::string number;  // parts of a number split across buffers

  using sv = boost::json::string_view;
  using ec_t = boost::json::error_code;
  bool on_document_begin(ec_t&) { return true; }
  bool on_document_end(ec_t&) { return true; }
  bool on_object_begin(ec_t&) { return true; }
  bool on_object_end(std::size_t n, ec_t&) { return st.push_object(n), true; }
  bool on_array_begin(ec_t&) { return true; }
  bool on_array_end(std::size_t n, ec_t&) { return st.push_array(n), true; }
  bool on_key_part(sv s, std::size_t, ec_t&) { return st.push_chars(s), true; }
  bool on_key(sv s, std::size_t, ec_t&) { return st.push_key(s), true; }
  bool on_string_part(sv s, std::size_t, ec_t&) { return st.push_chars(s), true; }
  bool on_string(sv s, std::size_t, ec_t&) { return st.push_string(s), true; }
  bool on_number_part(sv s, ec_t&) { return number.append(s.data(), s.size()), true; }
  // Integers keep Boost's value. number is still cleared so that parts buffered for this literal
  // cannot join the next real.
  bool on_int64(std::int64_t i, sv, ec_t&) { return number.clear(), st.push_int64(i), true; }
  bool on_uint64(std::uint64_t u, sv, ec_t&) { return number.clear(), st.push_uint64(u), true; }
  // A number split across buffers arrives as parts and then a last piece. When parts were
  // buffered, the full text is rebuilt in number before from_chars reads it.
  bool on_double(double d, sv s, ec_t&) {
    const char* first = s.data();
    const char* last = s.data() + s.size();
    if (!number.empty()) {
      number.append(s.data(), s.size());
      first = number.data();
      last = number.data() + number.size();
    }
    double exact;
    // Out of range (overflow to infinity, underflow) keeps Boost's value.
    if (std::from_chars(first, last, exact).ec == std::errc{}) d = exact;
    number.clear();
    st.push_double(d);
    return true;
  }
  bool on_bool(bool b, ec_t&) { return st.push_bool(b), true; }
  bool on_null(ec_t&) { return st.push_null(), true; }
  bool on_comment_part(sv, ec_t&) { return true; }
  bool on_comment(sv, ec_t&) { return true; }
};

// Accepts everything and keeps nothing: used only to find where a text fails.
struct NullHandler {
  static constexpr std::size_t max_object_size = JsonObject::max_size();
  static constexpr std::size_t max_array_size = JsonArray::max_size();
  static constexpr std::size_t max_key_size = boost::json::string::max_size();
  static constexpr std::size_t max_string_size = boost::json::string::max_size();

  using sv = boost::json::string_view;
  using ec_t = boost::json::error_code;
  bool on_document_begin(ec_t&) { return true; }
  bool on_document_end(ec_t&) { return true; }
  bool on_object_begin(ec_t&) { return true; }
  bool on_object_end(std::size_t, ec_t&) { return true; }
  bool on_array_begin(ec_t&) { return true; }
  bool on_array_end(std::size_t, ec_t&) { return true; }
  bool on_key_part(sv, std::size_t, ec_t&) { return true; }
  bool on_key(sv, std::size_t, ec_t&) { return true; }
  bool on_string_part(sv, std::size_t, ec_t&) { return true; }
  bool on_string(sv, std::size_t, ec_t&) { return true; }
  bool on_number_part(sv, ec_t&) { return true; }
  bool on_int64(std::int64_t, sv, ec_t&) { return true; }
  bool on_uint64(std::uint64_t, sv, ec_t&) { return true; }
  bool on_double(double, sv, ec_t&) { return true; }
  bool on_bool(bool, ec_t&) { return true; }
  bool on_null(ec_t&) { return true; }
  bool on_comment_part(sv, ec_t&) { return true; }
  bool on_comment(sv, ec_t&) { return true; }
};

// Boost's parser does not report where it stopped. Feeding the text again in
// pieces finds the piece that fails, then the byte within it; this runs only
// after a failure and costs about one more parse.
std::size_t error_offset(std::string_view text, const boost::json::parse_options& opt) {
  constexpr std::size_t kChunk = 64 * 1024;
  boost::json::error_code ec;
  std::size_t start = 0;
  {
    // The first pass feeds 64 KiB chunks with more = true and stops at the first chunk that fails.
    // start is then that chunk's offset, and every byte before it is known to parse.
    boost::json::basic_parser<NullHandler> p(opt);
    while (start < text.size()) {
      const std::size_t n = std::min(kChunk, text.size() - start);
      p.write_some(true, text.data() + start, n, ec);
      if (ec) break;
      start += n;
    }
    // With more = true an unfinished document never fails, so text that is only cut short, such as
    // "{", finds no failing chunk and reports the text's length, 1.
    if (!ec) return text.size();
  }
  boost::json::basic_parser<NullHandler> p(opt);
  ec = {};
  // A fresh parser takes the good prefix in one call and then the rest one byte at a time; the
  // first byte whose write fails is the offset, so "[1,]" reports 3.
  if (start > 0) p.write_some(true, text.data(), start, ec);
  for (std::size_t i = start; i < text.size(); ++i) {
    p.write_some(true, text.data() + i, 1, ec);
    if (ec) return i;
  }
  return text.size();
}

}  // namespace

std::string answer(const Json& v) {
  // Sorted, compact and ASCII-only, then one newline, so two objects with the same members in a
  // different order give the same text.
  static constexpr Style kStyle{-1, ",", ":", true, true};
  std::string out = write(v, kStyle);
  out += '\n';
  return out;
}

std::string file(const Json& v, int indent, bool ascii) {
  // With indentation, each separator ends a line, so the comma carries no blank; on one line,
  // items are split by ", ".
  const Style style{indent, indent >= 0 ? "," : ", ", ": ", ascii, false};
  return write(v, style);
}

std::string event(const Json& v) {
  static constexpr Style kStyle{-1, ", ", ": ", true, false};
  return write(v, kStyle);
}

std::string ssf1(const Json& v) {
  static constexpr Style kStyle{3, ",", ": ", false, false};
  return write(v, kStyle);
}

std::string compact(const Json& v) {
  static constexpr Style kStyle{-1, ",", ":", false, false};
  return write(v, kStyle);
}

std::string float_repr(double d) {
  std::string out;
  append_float(out, d, false);
  return out;
}

std::string cls_real(double d) {
  // to_chars with a precision is printf's %g in the "C" locale; a NaN is "nan"
  // whatever its sign bit, as Python's "%g" writes it.
  if (std::isnan(d)) return "nan";
  char buf[32];
  // Six significant digits in the %g style: 0.1 gives "0.1", 100000.0 gives "100000" and 1234567.0
  // gives "1.23457e+06". Infinities come out as "inf" and "-inf".
  auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 6);
  return std::string(buf, r.ptr);
}

// Texts come out without quotes, null and booleans as None, True and False, and reals in
// float_repr's form, so NaN is "nan" rather than "NaN". Arrays and objects become single-line
// compact JSON.
std::string scalar_text(const Json& v) {
  switch (v.kind()) {
    case boost::json::kind::null:
      return "None";
    case boost::json::kind::bool_:
      return v.get_bool() ? "True" : "False";
    case boost::json::kind::int64:
      return std::to_string(v.get_int64());
    case boost::json::kind::uint64:
      return std::to_string(v.get_uint64());
    case boost::json::kind::double_:
      return float_repr(v.get_double());
    case boost::json::kind::string:
      return std::string(v.get_string());
    case boost::json::kind::array:
    case boost::json::kind::object:
      return compact(v);
  }
  return {};
}

Json parse(std::string_view text, std::size_t max_depth) {
  boost::json::parse_options opt;
  opt.max_depth = max_depth;
  boost::json::basic_parser<ValueHandler> p(opt);
  // reset prepares the stack to build a new value before any handler call pushes onto it.
  p.handler().st.reset();
  boost::json::error_code ec;
  // With more = false the text is taken as complete, so a document cut short fails here. The
  // return value is the number of bytes used, and text left after a complete value is reported as
  // extra data at that count.
  const std::size_t n = p.write_some(false, text.data(), text.size(), ec);
  if (!ec && n < text.size()) ec = boost::json::error::extra_data;
  if (ec) {
    throw std::runtime_error(
        "Invalid JSON: " + ec.message() + " at offset " +
        std::to_string(ec == boost::json::error::extra_data ? n : error_offset(text, opt)));
  }
  return p.handler().st.release();
}

JsonObject read_json_object_or_empty(const std::filesystem::path& path) {
  const std::optional<std::string> text = read_file_bytes(path);
  if (!text) return {};
  // A missing or unreadable file, text that does not parse and a top-level value that is not an
  // object all give an empty object.
  try {
    Json v = parse(*text);
    if (JsonObject* obj = v.if_object()) return std::move(*obj);
  } catch (const std::exception&) {
    // A damaged file reads as empty.
  }
  return {};
}

}  // namespace haulvane::json_text
