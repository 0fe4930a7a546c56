/*
 * Builds export file names from cleaned free text and the clock's date, then probes the target
 * folder for the first unused name. clean_name_part works on decoded code points: it filters,
 * trims, folds each white-space run into one '_' and cuts to a code-point count. free_name then
 * tries the bare base and then _v2, _v3 and so on, until fs::exists reports no such file.
 */
#include "core/name_makers.h"

#include <filesystem>
#include <system_error>

#include "core/unicode_tables.h"

namespace haulvane {

namespace fs = std::filesystem;

std::string clean_name_part(std::string_view text, std::size_t max_chars) {
  // Keep word characters, white space and '-', as code points.
  std::u32string kept;
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = unicode::next_code_point(text, i);
    if (c == U'-' || unicode::is_word_char(c) || unicode::is_space_char(c)) kept += c;
  }
  std::size_t begin = 0, end = kept.size();
  while (begin < end && unicode::is_space_char(kept[begin])) ++begin;
  while (end > begin && unicode::is_space_char(kept[end - 1])) --end;

  std::string out;
  std::size_t count = 0;
  // count counts output code points, and a white-space run counts as one; kept "a  b" with
  // max_chars 2 gives 'a', then one '_' that consumes both blanks, then the loop stops: "a_".
  for (std::size_t i = begin; i < end && count < max_chars; ++count) {
    if (unicode::is_space_char(kept[i])) {
      out += '_';
      while (i < end && unicode::is_space_char(kept[i])) ++i;
    } else {
      unicode::append_utf8(out, kept[i++]);
    }
  }
  return out;
}

namespace {

// base + ".json" when free, else the first free base + "_vN.json" from N = 2.
std::string free_name(const fs::path& folder, const std::string& base) {
  std::string name = base + ".json";
  for (int n = 2;; ++n) {
    std::error_code ec;
    // An error from exists counts as a free name, so the name is returned on an error too;
    // otherwise the loop runs until some name is free.
    if (!fs::exists(folder / name, ec)) return name;
    name = base + "_v" + std::to_string(n) + ".json";
  }
}

std::string note_suffix(std::string_view note, std::size_t max_chars) {
  if (note.empty()) return {};
  std::string cleaned = clean_name_part(note, max_chars);
  // A note that cleans down to nothing, such as "!!!", adds no suffix rather than a bare "_".
  return cleaned.empty() ? std::string() : "_" + cleaned;
}

}  // namespace

std::string _config_share_filename(const AppPaths& paths, const Clock& clock,
                                   std::string_view vehicle_id, std::string_view display_name,
                                   std::string_view author_note) {
  fs::path folder = paths.get_config_share_dir();
  // When the chosen text cleans to nothing, the base starts with "_" followed by the date.
  std::string name = clean_name_part(display_name.empty() ? vehicle_id : display_name, 40);
  std::string base = name + "_" + clock.now().date() + note_suffix(author_note, 30);
  return free_name(folder, base);
}

std::string _snapshot_filename(const AppPaths& paths, const Clock& clock,
                               std::string_view author_note) {
  fs::path folder = paths.get_editor_snapshots_dir();
  std::string base = "EditorSnapshot_" + clock.now().date() + note_suffix(author_note, 40);
  return free_name(folder, base);
}

}  // namespace haulvane
