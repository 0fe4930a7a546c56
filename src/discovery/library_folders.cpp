#include "discovery/library_folders.h"

#include <exception>

#include "core/unicode_tables.h"

namespace haulvane::discovery {

namespace {

// The text as UTF-8 code points, bytes that start no valid sequence left out.
std::u32string decode_dropping_invalid(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t cp = unicode::next_code_point(bytes, i);
    if (cp != unicode::kInvalid) out += cp;
  }
  return out;
}

std::string encode(std::u32string_view text) {
  std::string out;
  for (char32_t cp : text) unicode::append_utf8(out, cp);
  return out;
}

// Each pair of backslashes becomes one, scanning left to right; a lone one stays.
std::string undouble_backslashes(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    out += s[i];
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\\') ++i;
  }
  return out;
}

// Matches `"path"`, white space, `"value"` at text[i]; on success gives the
// value's span and moves `end` past the closing quote.
bool match_path_entry(std::u32string_view text, std::size_t i, std::u32string_view& value,
                      std::size_t& end) {
  static constexpr std::u32string_view kKey = U"\"path\"";
  if (text.substr(i, kKey.size()) != kKey) return false;
  std::size_t j = i + kKey.size();
  std::size_t spaces = j;
  while (j < text.size() && unicode::is_space_char(text[j])) ++j;
  if (j == spaces || j >= text.size() || text[j] != U'"') return false;
  std::size_t close = text.find(U'"', j + 1);
  if (close == std::u32string_view::npos) return false;
  value = text.substr(j + 1, close - j - 1);
  end = close + 1;
  return true;
}

}  // namespace

std::vector<std::string> library_paths_from_vdf(std::string_view vdf) {
  const std::u32string text = decode_dropping_invalid(vdf);
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    std::u32string_view value;
    std::size_t end = 0;
    if (match_path_entry(text, i, value, end)) {
      out.push_back(undouble_backslashes(encode(value)));
      i = end;
    } else {
      ++i;
    }
  }
  return out;
}

std::vector<std::string> read_library_folders(const std::filesystem::path& vdf_path,
                                              const PathProbe& probe, const ReadFile& read_file) {
  if (!probe.exists(vdf_path)) return {};
  try {
    std::optional<std::string> bytes = read_file(vdf_path);
    if (bytes) return library_paths_from_vdf(*bytes);
  } catch (const std::exception&) {
    // An unreadable list only costs its candidates; the fixed places are still tried.
  }
  return {};
}

}  // namespace haulvane::discovery
