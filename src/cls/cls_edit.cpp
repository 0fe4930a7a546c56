#include "cls/cls_edit.h"

#include <charconv>
#include <limits>
#include <system_error>

#include "cls/cls_parser.h"
#include "core/json_text.h"
#include "core/unicode_tables.h"

namespace haulvane::cls {
namespace {

constexpr std::size_t npos = std::string_view::npos;

inline bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
inline bool is_blank(char c) {
  return c == ' ' || c == '\t';
}
inline bool ends_token(char c) {
  return is_space(c) || c == ',' || c == '}' || c == ']';
}

std::size_t skip_spaces(std::string_view text, std::size_t pos) {
  while (pos < text.size() && is_space(text[pos])) ++pos;
  return pos;
}

std::size_t skip_blanks(std::string_view text, std::size_t pos) {
  while (pos < text.size() && is_blank(text[pos])) ++pos;
  return pos;
}

// On a double quote: just past the closing quote (a backslash escapes the next
// character), or the end of the text.
std::size_t skip_quoted(std::string_view text, std::size_t pos) {
  std::size_t i = pos + 1;
  while (i < text.size()) {
    if (text[i] == '"') return i + 1;
    i += text[i] == '\\' ? 2 : 1;
  }
  return text.size();
}

std::size_t value_end(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return text.size();
  char c = text[pos];
  if (c == '{' || c == '[') return _cls_skip_block(text, pos);
  if (c == '"') return skip_quoted(text, pos);
  while (pos < text.size() && !ends_token(text[pos])) ++pos;
  return pos;
}

// The start of the line that `pos` is on when only blanks and tabs precede it
// there; npos otherwise.
std::size_t indented_line_start(std::string_view text, std::size_t pos) {
  std::size_t ls = pos;
  while (ls > 0 && is_blank(text[ls - 1])) --ls;
  return (ls == 0 || text[ls - 1] == '\n') ? ls : npos;
}

// At `pos`, after a key: optional white space, "=", optional white space; the
// position past that, or npos.
std::size_t after_assign(std::string_view text, std::size_t pos) {
  pos = skip_spaces(text, pos);
  if (pos >= text.size() || text[pos] != '=') return npos;
  return skip_spaces(text, pos + 1);
}

// At `pos`, after a name: optional white space, "=", optional white space and
// "{"; the position of that brace, or npos.
std::size_t brace_after_assign(std::string_view text, std::size_t pos) {
  pos = after_assign(text, pos);
  return (pos < text.size() && text[pos] == '{') ? pos : npos;
}

// From inside a block at depth 1: the brace that closes it, or the end of the
// text. Quoted strings are not treated specially here.
std::size_t closing_brace(std::string_view text, std::size_t pos) {
  std::size_t depth = 1;
  for (; pos < text.size(); ++pos) {
    if (text[pos] == '{') {
      ++depth;
    } else if (text[pos] == '}' && --depth == 0) {
      return pos;
    }
  }
  return text.size();
}

// The first line start in [from, limit) whose line is blanks/tabs, `key`,
// optional white space, "=", optional white space, with that "=" before
// `limit`: the position past all that, or npos.
std::size_t find_key(std::string_view text, std::string_view key, std::size_t from,
                     std::size_t limit) {
  if (!is_blank(key[0])) {
    // The key then begins right after the line's indentation, so a search for
    // the key's text finds every candidate line in order.
    for (std::size_t q = text.find(key, from); q != npos && q < limit; q = text.find(key, q + 1)) {
      std::size_t ls = indented_line_start(text, q);
      if (ls == npos || ls < from) continue;
      if (skip_spaces(text, q + key.size()) >= limit) continue;
      if (std::size_t end = after_assign(text, q + key.size()); end != npos) return end;
    }
    return npos;
  }
  // A key that begins with a blank may start anywhere in the indentation.
  std::size_t ls = from;
  if (ls > 0 && text[ls - 1] != '\n') {
    ls = text.find('\n', ls);
    if (ls == npos) return npos;
    ++ls;
  }
  while (ls < limit) {
    for (std::size_t j = ls; j < limit; ++j) {
      if (text.substr(j).starts_with(key)) {
        std::size_t eq = skip_spaces(text, j + key.size());
        if (eq < limit) {
          if (std::size_t end = after_assign(text, j + key.size()); end != npos) return end;
        }
      }
      if (!is_blank(text[j])) break;
    }
    std::size_t nl = text.find('\n', ls);
    if (nl == npos) return npos;
    ls = nl + 1;
  }
  return npos;
}

std::size_t parse_index(std::string_view digits) {
  std::size_t n = 0;
  auto r = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  return r.ec == std::errc() ? n : std::numeric_limits<std::size_t>::max();
}

std::string splice(std::string_view text, std::size_t begin, std::size_t end,
                   std::string_view insert) {
  std::string out;
  out.reserve(text.size() - (end - begin) + insert.size());
  out.append(text.substr(0, begin));
  out.append(insert);
  out.append(text.substr(end));
  return out;
}

}  // namespace

// ---------------------------------------------------------------- scanners

std::size_t _cls_skip_block(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return text.size();
  char open = text[pos];
  if (open != '{' && open != '[') return pos;
  char close = open == '{' ? '}' : ']';
  std::size_t depth = 1;
  std::size_t i = pos + 1;
  while (i < text.size()) {
    char c = text[i];
    if (c == '"') {
      i = skip_quoted(text, i);
      continue;
    }
    if (c == open) {
      ++depth;
    } else if (c == close && --depth == 0) {
      return i + 1;
    }
    ++i;
  }
  return text.size();
}

std::size_t _cls_skip_value(std::string_view text, std::size_t pos) {
  return value_end(text, skip_spaces(text, pos));
}

std::size_t _cls_find_value_end(std::string_view text, std::size_t pos) {
  return value_end(text, skip_blanks(text, pos));
}

// ---------------------------------------------------------------- set in place

std::optional<ClsSpan> _cls_locate_value(std::string_view text, std::string_view path) {
  std::vector<std::string_view> parts = cls_split_path(path);
  if (parts.empty()) return std::nullopt;
  // [lo, hi): where the next component is looked for. The first one searches
  // the whole text; each later one only the value the one before it found, so
  // a key missing from its block never matches the same key in a later block.
  std::size_t lo = 0;
  std::size_t hi = text.size();
  std::size_t begin = 0;
  bool first = true;
  for (std::string_view part : parts) {
    if (!cls_is_index(part)) {
      std::size_t value = find_key(text, part, lo, hi);
      if (value == npos) return std::nullopt;
      begin = value;
      lo = value;
      hi = _cls_find_value_end(text, value);
      first = false;
      continue;
    }
    std::size_t open = first ? text.find('[') : (lo < hi && text[lo] == '[' ? lo : npos);
    if (open == npos) return std::nullopt;
    std::size_t cursor = open + 1;
    for (std::size_t n = parse_index(part); n > 0; --n) {
      std::size_t next = _cls_skip_value(text, cursor);
      std::size_t comma = skip_spaces(text, next);
      if (comma < text.size() && text[comma] == ',') next = comma + 1;
      if (next == cursor) break;  // at "]", "}" or the end: no more elements
      cursor = next;
    }
    // An index past the last element would otherwise glue the new value onto
    // the last one.
    std::size_t element = skip_spaces(text, cursor);
    if (element == text.size() || text[element] == ']' || text[element] == '}') {
      return std::nullopt;
    }
    // Blanks between "[" or "," and the element on its line are replaced with
    // it. Otherwise the element is replaced alone: after a line break the value
    // scan would stop there and insert rather than replace, and without a
    // comma the new value would be glued onto the element before.
    bool after_separator = text[cursor - 1] == '[' || text[cursor - 1] == ',';
    bool later_line = text.substr(cursor, element - cursor).find_first_of("\r\n") != npos;
    begin = (after_separator && !later_line) ? cursor : element;
    lo = element;
    hi = _cls_find_value_end(text, element);
    first = false;
  }
  return ClsSpan{begin, _cls_find_value_end(text, begin)};
}

std::optional<std::string> cls_format_value(const Json& value) {
  switch (value.kind()) {
    case boost::json::kind::bool_:
      return std::string(value.get_bool() ? "True" : "False");
    case boost::json::kind::string: {
      const auto& s = value.get_string();
      std::string out;
      out.reserve(s.size() + 2);
      out += '"';
      out.append(s.data(), s.size());
      out += '"';
      return out;
    }
    case boost::json::kind::int64:
      return std::to_string(value.get_int64());
    case boost::json::kind::uint64:
      return std::to_string(value.get_uint64());
    case boost::json::kind::double_:
      return json_text::cls_real(value.get_double());
    case boost::json::kind::null:
    case boost::json::kind::array:
    case boost::json::kind::object:
      break;
  }
  return std::nullopt;
}

bool cls_is_safe_string(std::string_view s) {
  return s.find_first_of("\"\\\r\n") == npos;
}

std::string cls_set_value(std::string_view text, std::string_view path, const Json& value) {
  std::optional<std::string> formatted = cls_format_value(value);
  if (!formatted) return std::string(text);
  std::optional<ClsSpan> span = _cls_locate_value(text, path);
  if (!span) return std::string(text);
  return splice(text, span->begin, span->end, *formatted);
}

// ---------------------------------------------------------------- blocks

namespace {

constexpr std::string_view kComKey = "centerOfMassOffset";
constexpr std::string_view kRigidBody = "prop_truck_rb";

// Within the body [body, close) of a block: the start of the first line that is
// blanks/tabs, `anchor`, optional white space and "=".
std::size_t anchor_line(std::string_view text, std::size_t body, std::size_t close,
                        std::string_view anchor) {
  for (std::size_t q = text.find(anchor, body); q != npos && q < close;
       q = text.find(anchor, q + 1)) {
    std::size_t ls = indented_line_start(text, q);
    if (ls == npos || ls <= body) continue;  // the line must begin inside the body
    std::size_t eq = skip_spaces(text, q + anchor.size());
    if (eq < close && text[eq] == '=') return ls;
  }
  return npos;
}

}  // namespace

std::string cls_ensure_center_of_mass_block(std::string_view text) {
  for (std::size_t q = text.find(kComKey); q != npos; q = text.find(kComKey, q + 1)) {
    if (brace_after_assign(text, q + kComKey.size()) != npos) return std::string(text);
  }
  std::size_t brace = npos;
  for (std::size_t q = text.find(kRigidBody); q != npos && brace == npos;
       q = text.find(kRigidBody, q + 1)) {
    brace = brace_after_assign(text, q + kRigidBody.size());
  }
  if (brace == npos) return std::string(text);
  std::size_t body = brace + 1;
  std::size_t close = closing_brace(text, body);
  for (std::string_view anchor : {"suspensionAxleCollection", "suspensionSet"}) {
    std::size_t ls = anchor_line(text, body, close, anchor);
    if (ls != npos) return splice(text, ls, ls, COM_BLOCK_TEMPLATE);
  }
  std::string block = "\n";
  block += COM_BLOCK_TEMPLATE;
  return splice(text, body, body, block);
}

std::string cls_remove_center_of_mass_block(std::string_view text) {
  for (std::size_t q = text.find(kComKey); q != npos; q = text.find(kComKey, q + 1)) {
    std::size_t ls = indented_line_start(text, q);
    if (ls == npos) continue;
    std::size_t brace = brace_after_assign(text, q + kComKey.size());
    if (brace == npos) continue;
    std::size_t close = closing_brace(text, brace + 1);
    if (close == text.size()) return std::string(text);  // never closes: keep the rest
    std::size_t end = close + 1;
    if (end < text.size() && text[end] == '\n') ++end;
    return splice(text, ls, end, {});
  }
  return std::string(text);
}

// ---------------------------------------------------------------- sound set

namespace {

std::string quoted_sound(std::string_view prefix, std::string_view role) {
  std::string s = "\"vhc_";
  s.append(prefix);
  s += '_';
  s.append(role);
  s += '"';
  return s;
}

// Every non-overlapping occurrence, left to right.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  std::size_t q = text.find(from);
  if (q == npos) return;
  std::string out;
  out.reserve(text.size());
  std::size_t done = 0;
  for (; q != npos; q = text.find(from, done)) {
    out.append(text, done, q - done);
    out.append(to);
    done = q + from.size();
  }
  out.append(text, done);
  text = std::move(out);
}

}  // namespace

std::string cls_replace_sound(std::string_view text, std::string_view old_prefix,
                              std::string_view new_prefix) {
  std::string out(text);
  for (std::string_view role : kSoundRoles) {
    replace_all(out, quoted_sound(old_prefix, role), quoted_sound(new_prefix, role));
  }
  return out;
}

std::optional<std::string> cls_detect_sound_prefix(std::string_view text) {
  constexpr std::string_view kOpen = "\"vhc_";
  for (std::string_view suffix : {"_engine_start\"", "_engine_stop\"", "_engine\""}) {
    for (std::size_t s = text.find(kOpen); s != npos; s = text.find(kOpen, s + 1)) {
      std::size_t prefix = s + kOpen.size();
      // Grow the prefix one character at a time; it may hold no quote.
      for (std::size_t end = prefix + 1; end <= text.size() && text[end - 1] != '"'; ++end) {
        if (text.substr(end).starts_with(suffix)) {
          return std::string(text.substr(prefix, end - prefix));
        }
      }
    }
  }
  return std::nullopt;
}

std::vector<std::string> cls_detect_prop_blocks(std::string_view text) {
  constexpr std::string_view kProp = "prop_";
  std::vector<std::string> names;
  for (std::size_t q = text.find(kProp); q != npos; q = text.find(kProp, q + 1)) {
    if (q < 3) continue;
    std::size_t ls = q - 3;
    if (ls != 0 && text[ls - 1] != '\n') continue;
    if (!is_space(text[ls]) || !is_space(text[ls + 1]) || !is_space(text[ls + 2])) continue;
    std::size_t end = q + kProp.size();
    while (end < text.size()) {
      std::size_t next = end;
      if (!unicode::is_word_char(unicode::next_code_point(text, next))) break;
      end = next;
    }
    if (end == q + kProp.size() || brace_after_assign(text, end) == npos) continue;
    std::string_view name = text.substr(q, end - q);
    bool seen = false;
    for (const std::string& n : names) seen = seen || n == name;
    if (!seen) names.emplace_back(name);
  }
  return names;
}

}  // namespace haulvane::cls
