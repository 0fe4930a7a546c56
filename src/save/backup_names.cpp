/*
 * Splits a backup folder name at underscores and reads the slot, the kind and an optional time
 * from the pieces. parse_backup_name reuses slot_of_backup, so the list and the restore agree on a
 * backup's slot.
 */
#include "save/backup_names.h"

#include <algorithm>
#include <vector>

namespace haulvane::save {

namespace {

// Each underscore starts a new part, so "a__b" gives "a", "" and "b", and a name without an
// underscore gives one part, the whole name.
std::vector<std::string_view> split_underscores(std::string_view name) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = name.find('_', start);
    parts.push_back(name.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

}  // namespace

std::optional<std::string> slot_of_backup(std::string_view name) {
  std::vector<std::string_view> parts = split_underscores(name);
  if (parts.size() < 2) return std::nullopt;
  return std::string(parts[0]) + "_" + std::string(parts[1]);
}

BackupName parse_backup_name(std::string_view name) {
  std::vector<std::string_view> parts = split_underscores(name);
  BackupName out;
  out.slot = slot_of_backup(name).value_or(std::string(name));
  out.kind = name.ends_with("_auto") ? "auto" : "manual";
  if (parts.size() >= 4) {
    // With parts "a", "b", "c" and "d-e", ts becomes "c d:e".
    std::string time(parts[3]);
    std::replace(time.begin(), time.end(), '-', ':');
    out.ts = std::string(parts[2]) + " " + time;
  }
  return out;
}

}  // namespace haulvane::save
