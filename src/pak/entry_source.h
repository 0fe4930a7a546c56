#pragma once
// EntrySource: where a producer of entry maps reads archive entries from.
// Resets, configuration applies, mod patchers, reapplies and previews read
// through one and return an EntryMap; they never open the pak themselves.
// Two kinds: the game pak itself (PakSource), and pending entries laid over
// another source (OverlaySource), so that a change sees the entries an
// earlier change of the same action is about to write. Reads may run on
// several threads at once; nothing here writes.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pak/entry_map.h"
#include "pak/zip_reader.h"

namespace haulvane::pak {

class EntrySource {
 public:
  // Whether a name belongs in a listing.
  using NameRule = std::function<bool(std::string_view name)>;

  virtual ~EntrySource() = default;
  EntrySource(const EntrySource&) = delete;
  EntrySource& operator=(const EntrySource&) = delete;

  // The bytes of the entry named `name` (the full name), or nullopt when the
  // source has no such entry. An entry that exists but cannot be read throws.
  virtual std::optional<std::string> read(std::string_view name) const = 0;

  // The names of the entries for which `rule` is true, in the source's order.
  virtual std::vector<std::string> list(const NameRule& rule) const = 0;
  // The names beginning with `prefix`, in the source's order.
  std::vector<std::string> list(std::string_view prefix) const;

 protected:
  EntrySource() = default;
  EntrySource(EntrySource&&) noexcept = default;
};

// The entry as UTF-8 text: nullopt when there is no such entry or its bytes
// are not valid UTF-8. Read failures throw, as read() does.
std::optional<std::string> read_text(const EntrySource& source, std::string_view name);

// The game pak, opened once for the whole use and closed with the source:
// a producer that reads a hundred entries opens the file once. Read-only; a
// rewrite that replaces the file meanwhile leaves this source on the old one.
class PakSource final : public EntrySource {
 public:
  // Opens the archive and reads its directory; throws ZipError or
  // std::filesystem::filesystem_error when it cannot.
  explicit PakSource(const std::filesystem::path& pak);
  // An archive already open (one in memory, say).
  explicit PakSource(ZipReader zip) : zip_(std::move(zip)) {}
  PakSource(PakSource&&) noexcept = default;

  // Archive order is central-directory order; a name the archive holds twice
  // is listed twice and reads as its last copy.
  std::optional<std::string> read(std::string_view name) const override;
  std::vector<std::string> list(const NameRule& rule) const override;
  using EntrySource::list;

 private:
  ZipReader zip_;
};

// `pending` laid over `base`: a pending name reads as its pending bytes, every
// other name as the base has it. Listings keep the base's order, pending
// names the base lacks follow in the map's order. Both must outlive the overlay.
class OverlaySource final : public EntrySource {
 public:
  OverlaySource(const EntrySource& base, const EntryMap& pending)
      : base_(base), pending_(pending) {}

  std::optional<std::string> read(std::string_view name) const override;
  std::vector<std::string> list(const NameRule& rule) const override;
  using EntrySource::list;

 private:
  const EntrySource& base_;
  const EntryMap& pending_;
};

}  // namespace haulvane::pak
