#pragma once
// EntryMap: archive entry name -> the complete new bytes of that entry, the
// input of the archive rewrite. Names are unique and kept in the order they
// were first set; setting a name again replaces its bytes and keeps its place.
// Names are '/'-separated entry paths in UTF-8, exactly as the archive stores them.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace haulvane::pak {

class EntryMap {
 public:
  struct Entry {
    std::string name;
    std::string bytes;
  };

  EntryMap() = default;
  // Later duplicates replace earlier ones, as set() does.
  EntryMap(std::initializer_list<std::pair<std::string, std::string>> entries);

  // Adds `name` at the end, or replaces the bytes of an existing `name` in place.
  void set(std::string name, std::string bytes);

  // The bytes set for `name`, or nullptr. Valid until the next set().
  const std::string* find(std::string_view name) const;
  bool contains(std::string_view name) const { return find(name) != nullptr; }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  // The entries in insertion order.
  const std::vector<Entry>& entries() const { return entries_; }
  std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries_.end(); }

  // Position of `name` in entries(), or npos.
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  std::size_t index_of(std::string_view name) const;

 private:
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> index_;
};

}  // namespace haulvane::pak
