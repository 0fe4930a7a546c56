/*
 * Implements the two entry sources: PakSource forwards reads to its open ZipReader and filters its
 * directory for listings, while OverlaySource answers from the pending map first and falls back to
 * its base.
 */
#include "pak/entry_source.h"

#include <unordered_set>

#include "core/text.h"

namespace haulvane::pak {

std::vector<std::string> EntrySource::list(std::string_view prefix) const {
  return list([prefix](std::string_view name) { return name.starts_with(prefix); });
}

std::optional<std::string> read_text(const EntrySource& source, std::string_view name) {
  std::optional<std::string> bytes = source.read(name);
  // Bytes that are not valid UTF-8 read as absent, the same as a missing entry.
  if (!bytes || !is_valid_utf8(*bytes)) return std::nullopt;
  return bytes;
}

PakSource::PakSource(const std::filesystem::path& pak) : zip_(ZipReader::open(pak)) {}

std::optional<std::string> PakSource::read(std::string_view name) const {
  return zip_.read(name);
}

std::vector<std::string> PakSource::list(const NameRule& rule) const {
  std::vector<std::string> names;
  for (const CentralEntry& e : zip_.entries()) {
    if (rule(e.name)) names.push_back(e.name);
  }
  return names;
}

std::optional<std::string> OverlaySource::read(std::string_view name) const {
  if (const std::string* bytes = pending_.find(name)) return *bytes;
  return base_.read(name);
}

std::vector<std::string> OverlaySource::list(const NameRule& rule) const {
  std::vector<std::string> names = base_.list(rule);
  // in_base holds views into names, so it is built and used before names grows; a pending name the
  // base already lists is not added a second time.
  const std::unordered_set<std::string_view> in_base(names.begin(), names.end());
  std::vector<std::string> added;
  for (const EntryMap::Entry& e : pending_) {
    if (!in_base.contains(e.name) && rule(e.name)) added.push_back(e.name);
  }
  names.insert(names.end(), std::make_move_iterator(added.begin()),
               std::make_move_iterator(added.end()));
  return names;
}

}  // namespace haulvane::pak
