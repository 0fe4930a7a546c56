#pragma once
// What the page and asset routes deliver: the page text, read once and kept for
// the life of the process, and files below the asset folder.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace haulvane::app {

class PageCache {
 public:
  explicit PageCache(std::filesystem::path page_file) : file_(std::move(page_file)) {}
  PageCache(const PageCache&) = delete;
  PageCache& operator=(const PageCache&) = delete;

  // The page text, read as UTF-8 on the first call. Throws when the file cannot
  // be read or is not UTF-8; the cache then stays empty and the next call tries again.
  std::string text();

 private:
  std::filesystem::path file_;
  std::mutex mutex_;
  std::optional<std::string> text_;
};

// The file that `relative` names below `asset_dir`, or nothing when it is not a
// regular file there or when the path would leave the folder (absolute paths,
// ".." segments, backslashes, NUL bytes).
std::optional<std::filesystem::path> resolve_asset(const std::filesystem::path& asset_dir,
                                                   std::string_view relative);

// The content type for a file name, by its extension.
std::string content_type_for(const std::filesystem::path& file);

}  // namespace haulvane::app
