/*
 * Keeps entries in a vector for insertion order and a hash index from name to position; set() is
 * the only writer, so each index value is its entry's position.
 */
#include "pak/entry_map.h"

namespace haulvane::pak {

EntryMap::EntryMap(std::initializer_list<std::pair<std::string, std::string>> entries) {
  for (const auto& [name, bytes] : entries) set(name, bytes);
}

void EntryMap::set(std::string name, std::string bytes) {
  auto it = index_.find(std::string_view(name));
  if (it != index_.end()) {
    entries_[it->second].bytes = std::move(bytes);
    return;
  }
  // The name is copied into the index before being moved into the vector, and size() taken before
  // the push equals the new entry's position.
  index_.emplace(name, entries_.size());
  entries_.push_back(Entry{std::move(name), std::move(bytes)});
}

std::size_t EntryMap::index_of(std::string_view name) const {
  auto it = index_.find(name);
  return it == index_.end() ? npos : it->second;
}

const std::string* EntryMap::find(std::string_view name) const {
  std::size_t i = index_of(name);
  return i == npos ? nullptr : &entries_[i].bytes;
}

}  // namespace haulvane::pak
