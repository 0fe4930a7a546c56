#pragma once
// File helpers shared by every module that writes the system's own files,
// copies backups or turns request text into file names.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace haulvane {

// Replaces `path` with exactly `bytes`, or leaves it as it was. Writes a temp
// file with a unique name in the same folder, syncs it, renames it over `path`
// and then syncs the folder. On any failure the temp file is removed, the
// target is untouched and std::filesystem::filesystem_error (or
// std::runtime_error) carries the reason. The folder must exist.
void atomic_write(const std::filesystem::path& path, std::string_view bytes);

// The whole content of a regular file; nullopt when it is missing, is not a
// file or cannot be read.
std::optional<std::string> read_file_bytes(const std::filesystem::path& path);

// As read_file_bytes, for a file that must be there: throws std::runtime_error
// "Cannot read <path>" where read_file_bytes gives nullopt.
std::string read_whole_file(const std::filesystem::path& path);

// Copies one file (following links) to `dst`, which must not exist, keeping
// its permissions and modification time. Throws filesystem_error on failure.
void copy_file_keep_times(const std::filesystem::path& src, const std::filesystem::path& dst);

// Copies a folder recursively, or a single file, to `dst`, which must not exist
// (missing parents are created). Links are followed; every file and folder keeps
// its modification time. A failing entry does not stop the others: the copy goes
// on and the first failure is thrown at the end, leaving what was copied.
void copy_tree_keep_times(const std::filesystem::path& src, const std::filesystem::path& dst);

// Replaces `dst` with a copy of `src` (a file, or a folder copied recursively),
// keeping permissions and modification times. The copy is made beside `dst`
// under a temp name; every file of it (content and times) and every folder of
// it is synced before it is renamed over `dst`, and the parent folder after, so
// `dst` is always either the old entry or the whole new copy, also after a
// crash. A folder is swapped in by two renames; the old one is then deleted. On
// failure (a sync that fails included) the temp copy is removed and the error
// thrown.
void replace_with_copy(const std::filesystem::path& src, const std::filesystem::path& dst);

// True when `name` can only mean one entry inside a folder: not empty, not "."
// or "..", and without "/", "\\", ":" or a NUL byte.
bool is_plain_name(std::string_view name);

struct FolderEntry {
  std::string name;  // the bare entry name
  bool is_dir = false;
  std::uintmax_t size = 0;  // bytes, for regular files; 0 otherwise
  std::chrono::system_clock::time_point mtime{};
};

// The entries of `folder` sorted by name, links followed for the kind, size and
// time (an entry whose status cannot be read is listed as a file of size 0).
// nullopt when the folder is missing or cannot be listed.
std::optional<std::vector<FolderEntry>> list_folder(const std::filesystem::path& folder);

}  // namespace haulvane
