#pragma once
// Steam's library list, steamapps/libraryfolders.vdf: the folders of every Steam
// library on the machine. Only the "path" values are read; the rest of the
// format is ignored.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/environment.h"

namespace haulvane::discovery {

// Reads a whole file; nullopt when it cannot. The searches take it as a
// parameter so that a library list at a Windows path can be fed in by tests.
using ReadFile = std::function<std::optional<std::string>(const std::filesystem::path&)>;

// The library folders listed in `vdf` (raw bytes, decoded as UTF-8 with
// undecodable bytes dropped), in file order: every quoted "path", white space,
// then a quoted value without quotation marks, that value with each doubled
// backslash made single.
std::vector<std::string> library_paths_from_vdf(std::string_view vdf);

// The libraries listed in the file at `vdf_path`, or none when `probe` does not
// see it or it cannot be read.
std::vector<std::string> read_library_folders(const std::filesystem::path& vdf_path,
                                              const PathProbe& probe, const ReadFile& read_file);

}  // namespace haulvane::discovery
