/*
 * Validates UTF-8, lowers ASCII letters and quotes text in Python's style, each working on the
 * bytes of a string_view.
 */
#include "core/text.h"

#include <cstdint>
#include <cstring>

#include "core/unicode_tables.h"

namespace haulvane {

bool is_valid_utf8(std::string_view s) {
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    // An ASCII byte never belongs to a longer sequence, so runs of them are
    // passed a word at a time; saves and game files are nearly all ASCII.
    for (std::uint64_t word; n - i >= sizeof word; i += sizeof word) {
      std::memcpy(&word, s.data() + i, sizeof word);
      // A word with any high bit set ends the fast path before i moves past it, so the step below
      // decodes starting at that word's first byte.
      if ((word & 0x8080808080808080ULL) != 0) break;
    }
    // next_code_point decodes one sequence and advances i; the i < n check covers input the fast
    // path consumed to its end.
    if (i < n && unicode::next_code_point(s, i) == unicode::kInvalid) return false;
  }
  return true;
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string python_str_repr(std::string_view s) {
  const bool has_single = s.find('\'') != std::string_view::npos;
  const bool has_double = s.find('"') != std::string_view::npos;
  // "it's" is quoted as "it's" with no escape; text holding both quote kinds uses single quotes
  // and escapes each single quote.
  const char quote = has_single && !has_double ? '"' : '\'';
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(s.size() + 2);
  out += quote;
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (ch == quote || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (ch == '\n') {
      out += "\\n";
    } else if (ch == '\t') {
      out += "\\t";
    } else if (ch == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7f) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  out += quote;
  return out;
}

}  // namespace haulvane
