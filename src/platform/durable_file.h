#pragma once
// Writing files so that their bytes are on disk before anything relies on them.

#include <filesystem>
#include <string_view>

namespace haulvane::platform {

// Creates `path`, which must not exist yet (an existing one fails with
// std::errc::file_exists), writes all of `bytes`, syncs and closes it. Throws
// std::filesystem::filesystem_error with the reason; a file it created is left
// for the caller to remove.
void write_new_file_synced(const std::filesystem::path& path, std::string_view bytes);

// Makes the content and the metadata (permissions, times) of the existing file
// `path` durable. Throws std::filesystem::filesystem_error with the reason when
// the file cannot be opened or the system reports that it could not write it.
void sync_file(const std::filesystem::path& path);

// Syncs a folder's entries (after a rename into it). Best effort: some file
// systems refuse, and by then the new entry is in place anyway.
void sync_folder(const std::filesystem::path& folder);

}  // namespace haulvane::platform
