// The .cls reader and editor on arbitrary text: nothing may crash or hang, a set
// may change only the span it reports, and that span must agree with a plain
// character-by-character reading of the scan rules written out below.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cls/cls_edit.h"
#include "cls/cls_parser.h"

namespace {

using haulvane::Json;
namespace cls = haulvane::cls;

void check(bool ok) {
  if (!ok) std::abort();
}

// ---------------------------------------------------------------- reference scan

bool ws(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool blank(char c) {
  return c == ' ' || c == '\t';
}

std::size_t ref_quoted_end(std::string_view t, std::size_t i) {
  for (++i; i < t.size(); ++i) {
    if (t[i] == '\\') {
      ++i;
    } else if (t[i] == '"') {
      return i + 1;
    }
  }
  return t.size();
}

std::size_t ref_value_end(std::string_view t, std::size_t i) {
  if (i >= t.size()) return t.size();
  if (t[i] == '"') return ref_quoted_end(t, i);
  if (t[i] == '{' || t[i] == '[') {
    char open = t[i], close = open == '{' ? '}' : ']';
    int depth = 0;
    while (i < t.size()) {
      if (t[i] == '"') {
        i = ref_quoted_end(t, i);
        continue;
      }
      if (t[i] == open) ++depth;
      if (t[i] == close && --depth == 0) return i + 1;
      ++i;
    }
    return t.size();
  }
  while (i < t.size() && !ws(t[i]) && t[i] != ',' && t[i] != '}' && t[i] != ']') ++i;
  return i;
}

// The match end for `key` on the line starting at `ls`, with its "=" before
// `hi`, or npos.
std::size_t ref_key_at(std::string_view t, std::size_t ls, std::string_view key, std::size_t hi) {
  for (std::size_t j = ls; j <= t.size(); ++j) {
    if (j > ls && !blank(t[j - 1])) break;
    if (t.substr(j, key.size()) != key) continue;
    std::size_t e = j + key.size();
    while (e < t.size() && ws(t[e])) ++e;
    if (e >= hi || t[e] != '=') continue;
    for (++e; e < t.size() && ws(t[e]);) ++e;
    return e;
  }
  return std::string_view::npos;
}

// The end of the value at `i`, blanks and tabs passed first.
std::size_t ref_find_end(std::string_view t, std::size_t i) {
  while (i < t.size() && blank(t[i])) ++i;
  return ref_value_end(t, i);
}

// Each component is looked for in [lo, hi): the whole text for the first, the
// value the one before found for every later one.
std::optional<cls::ClsSpan> ref_locate(std::string_view t, std::string_view path) {
  std::vector<std::string_view> parts = cls::cls_split_path(path);
  if (parts.empty()) return std::nullopt;
  std::size_t lo = 0, hi = t.size(), begin = 0;
  bool first = true;
  for (std::string_view part : parts) {
    bool digits = true;
    for (char c : part) digits = digits && c >= '0' && c <= '9';
    if (!digits) {
      std::size_t found = std::string_view::npos;
      for (std::size_t ls = lo; ls < hi && found == std::string_view::npos; ++ls) {
        if (ls == 0 || t[ls - 1] == '\n') found = ref_key_at(t, ls, part, hi);
      }
      if (found == std::string_view::npos) return std::nullopt;
      begin = lo = found;
      hi = ref_find_end(t, found);
      first = false;
      continue;
    }
    std::size_t cursor = lo;
    if (first) {
      while (cursor < t.size() && t[cursor] != '[') ++cursor;
      if (cursor == t.size()) return std::nullopt;
    } else if (cursor >= hi || t[cursor] != '[') {
      return std::nullopt;
    }
    ++cursor;
    // More elements than characters cannot be passed.
    std::string_view number = part.substr(std::min(part.find_first_not_of('0'), part.size()));
    std::size_t n = number.size() > 7 ? t.size() + 1 : std::stoul("0" + std::string(number));
    for (; n > 0; --n) {
      std::size_t i = cursor;
      while (i < t.size() && ws(t[i])) ++i;
      i = ref_value_end(t, i);
      std::size_t c = i;
      while (c < t.size() && ws(t[c])) ++c;
      if (c < t.size() && t[c] == ',') i = c + 1;
      if (i == cursor) break;
      cursor = i;
    }
    std::size_t e = cursor;
    bool line_break = false;
    for (; e < t.size() && ws(t[e]); ++e) {
      if (!blank(t[e])) line_break = true;
    }
    if (e == t.size() || t[e] == ']' || t[e] == '}') return std::nullopt;
    bool after_separator = t[cursor - 1] == '[' || t[cursor - 1] == ',';
    begin = after_separator && !line_break ? cursor : e;
    lo = e;
    hi = ref_find_end(t, e);
    first = false;
  }
  return cls::ClsSpan{begin, ref_find_end(t, begin)};
}

// ---------------------------------------------------------------- properties

void check_set(std::string_view text, std::string_view path, const Json& value) {
  std::string result = cls::cls_set_value(text, path, value);
  std::optional<std::string> formatted = cls::cls_format_value(value);
  std::optional<cls::ClsSpan> span = cls::_cls_locate_value(text, path);
  std::optional<cls::ClsSpan> ref = ref_locate(text, path);
  check(span.has_value() == ref.has_value());
  if (span) check(span->begin == ref->begin && span->end == ref->end);
  if (!formatted || !span) {
    check(result == text);
    return;
  }
  const std::size_t k = span->begin, m = span->end;
  check(k <= m && m <= text.size());
  check(result.size() == text.size() - (m - k) + formatted->size());
  check(std::string_view(result).substr(0, k) == text.substr(0, k));
  check(std::string_view(result).substr(result.size() - (text.size() - m)) == text.substr(m));
  check(std::string_view(result).substr(k, formatted->size()) == *formatted);
}

// `shorter` is `longer` with one contiguous run of characters taken out.
bool one_cut(std::string_view longer, std::string_view shorter) {
  if (shorter.size() > longer.size()) return false;
  std::size_t p = 0, q = 0;
  while (p < shorter.size() && shorter[p] == longer[p]) ++p;
  while (q < shorter.size() && shorter[shorter.size() - 1 - q] == longer[longer.size() - 1 - q]) {
    ++q;
  }
  return p + q >= shorter.size();
}

void check_blocks(std::string_view text) {
  std::string removed = cls::cls_remove_center_of_mass_block(text);
  if (removed != text) {
    check(removed.size() < text.size() && one_cut(text, removed));
  }
  std::string ensured = cls::cls_ensure_center_of_mass_block(text);
  if (ensured == text) return;
  const std::size_t added = ensured.size() - text.size();
  check(added == cls::COM_BLOCK_TEMPLATE.size() || added == cls::COM_BLOCK_TEMPLATE.size() + 1);
  check(one_cut(ensured, text));
  std::string back = cls::cls_remove_center_of_mass_block(ensured);
  if (added == cls::COM_BLOCK_TEMPLATE.size()) {
    check(back == text);  // inserted above an anchor line
  } else {
    check(back.size() == text.size() + 1 && one_cut(back, text));  // the new line stays
  }
  check(cls::cls_ensure_center_of_mass_block(ensured) == ensured);
}

void check_sound(std::string_view text, const std::string& a, const std::string& b) {
  check(cls::cls_replace_sound(text, a, a) == text);
  (void)cls::cls_replace_sound(text, a, b);
  if (auto prefix = cls::cls_detect_sound_prefix(text)) {
    check(!prefix->empty() && prefix->find('"') == std::string::npos);
    bool found = false;
    for (const char* suffix : {"_engine_start\"", "_engine_stop\"", "_engine\""}) {
      found = found || text.find("\"vhc_" + *prefix + suffix) != std::string_view::npos;
    }
    check(found);
  }
  std::vector<std::string> names = cls::cls_detect_prop_blocks(text);
  for (std::size_t i = 0; i < names.size(); ++i) {
    check(names[i].starts_with("prop_") && names[i].size() > 5);
    check(text.find(names[i]) != std::string_view::npos);
    for (std::size_t j = 0; j < i; ++j) check(names[i] != names[j]);
  }
}

Json pick_value(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 0:
      return Json(in.ConsumeBool());
    case 1:
      return Json(in.ConsumeIntegral<std::int64_t>());
    case 2:
      return Json(in.ConsumeFloatingPoint<double>());
    case 3:
      return Json(in.ConsumeIntegralInRange<int>(-1000, 1000) / 8.0);
    case 4:
      return Json(in.ConsumeRandomLengthString(12));
    case 5:
      return Json(nullptr);
    case 6:
      return Json(haulvane::JsonArray{1});
    default:
      return Json(in.ConsumeIntegral<std::uint64_t>());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string path = in.ConsumeRandomLengthString(40);
  const Json value = pick_value(in);
  const std::string prefix_a = in.ConsumeRandomLengthString(8);
  const std::string prefix_b = in.ConsumeRandomLengthString(8);
  const std::string text = in.ConsumeBytesAsString(in.remaining_bytes());

  Json root = cls::cls_parse(text);
  check(root.is_object());
  if (const Json* v = cls::cls_get(root, path)) check(!v->is_null());

  check_set(text, path, value);
  check_blocks(text);
  check_sound(text, prefix_a, prefix_b);
  return 0;
}
