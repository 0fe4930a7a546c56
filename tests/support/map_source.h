#pragma once
// An entry source over entries held in memory, for the producers of entry
// maps (patchers, resets, applies) to read in tests without an archive.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pak/entry_map.h"
#include "pak/entry_source.h"

namespace haulvane::testing {

class MapSource final : public pak::EntrySource {
 public:
  explicit MapSource(pak::EntryMap entries) : entries_(std::move(entries)) {}

  std::optional<std::string> read(std::string_view name) const override;
  std::vector<std::string> list(const NameRule& rule) const override;
  using EntrySource::list;

  // Names whose read() throws, as an entry the archive cannot inflate would.
  std::vector<std::string> unreadable;

 private:
  pak::EntryMap entries_;
};

}  // namespace haulvane::testing
