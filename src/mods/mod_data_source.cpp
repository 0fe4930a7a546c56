/*
 * Serves the files of a folder as pak entries named by their '/'-separated path relative to the
 * root. read checks each part of the name before touching the disk; list walks the tree and
 * returns the matching names in sorted order.
 */
#include "mods/mod_data_source.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "core/files.h"

namespace fs = std::filesystem;

namespace haulvane::mods {

namespace {

// Splits at each '/' and requires every part to pass is_plain_name; for "a/b" it checks "a", then
// "b" once find returns npos.
bool is_relative_entry_name(std::string_view name) {
  if (name.empty()) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = name.find('/', start);
    const std::string_view part = name.substr(start, slash - start);
    if (!is_plain_name(part)) return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

}  // namespace

std::optional<std::string> FolderSource::read(std::string_view name) const {
  if (!is_relative_entry_name(name)) return std::nullopt;
  const fs::path file = root_ / fs::path(std::string(name));
  std::error_code ec;
  // A missing path, or one that is not a regular file, gives nullopt; the error code keeps the
  // check from throwing.
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  std::optional<std::string> bytes = read_file_bytes(file);
  if (!bytes) throw std::runtime_error("Cannot read " + file.string());
  return bytes;
}

std::vector<std::string> FolderSource::list(const NameRule& rule) const {
  std::vector<std::string> names;
  std::error_code ec;
  if (!fs::is_directory(root_, ec)) return names;
  // The loop stops quietly at the first iteration error, keeping the names gathered so far.
  for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    std::error_code kind;
    if (!it->is_regular_file(kind)) continue;
    std::string name = it->path().lexically_relative(root_).generic_string();
    if (rule(name)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace haulvane::mods
