#pragma once
// The mod data folder (`mods` under the resource root) as an entry source:
// the replacement game files that ship with the program, named by their
// '/'-separated path below the folder. Patchers read them through it, as they
// read the pak, so that they never open a file themselves. A missing folder
// is an empty source.

#include <filesystem>

#include "pak/entry_source.h"

namespace haulvane::mods {

class FolderSource final : public pak::EntrySource {
 public:
  explicit FolderSource(std::filesystem::path root) : root_(std::move(root)) {}

  // The file's bytes; nullopt when there is no such regular file or `name` is
  // not a plain relative path (empty parts, ".", "..", "\\" or ":"). A file
  // that exists but cannot be read throws.
  std::optional<std::string> read(std::string_view name) const override;
  // Every regular file below the folder, sorted by name.
  std::vector<std::string> list(const NameRule& rule) const override;
  using EntrySource::list;

 private:
  std::filesystem::path root_;
};

}  // namespace haulvane::mods
