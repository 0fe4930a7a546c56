/*
 * Serves in-memory entries to the entry-map producers: read() throws for any name listed in
 * unreadable before it looks at the map, and otherwise returns the bytes or nothing; list() keeps
 * the names a rule accepts.
 */
#include "support/map_source.h"

#include <algorithm>
#include <stdexcept>

namespace haulvane::testing {

std::optional<std::string> MapSource::read(std::string_view name) const {
  if (std::find(unreadable.begin(), unreadable.end(), name) != unreadable.end()) {
    throw std::runtime_error("cannot read " + std::string(name));
  }
  if (const std::string* bytes = entries_.find(name)) return *bytes;
  return std::nullopt;
}

std::vector<std::string> MapSource::list(const NameRule& rule) const {
  std::vector<std::string> names;
  for (const pak::EntryMap::Entry& e : entries_) {
    if (rule(e.name)) names.push_back(e.name);
  }
  return names;
}

}  // namespace haulvane::testing
