/*
 * Delivers the page text, cached after the first successful read, resolves asset paths kept below
 * one folder, and maps file extensions to content types. PageCache guards its cached text with a
 * mutex, so concurrent first calls read the file once. resolve_asset rejects risky forms on the
 * raw text, then on the parsed path components, and only then checks that the file exists.
 */
#include "app/page_assets.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "core/files.h"
#include "core/text.h"

namespace haulvane::app {

namespace fs = std::filesystem;

std::string PageCache::text() {
  std::lock_guard lock(mutex_);
  // Each call returns a copy of the cached text, made while the lock is held.
  if (text_) return *text_;
  auto bytes = read_file_bytes(file_);
  if (!bytes) throw std::runtime_error("Cannot read the page " + file_.string());
  if (!is_valid_utf8(*bytes)) throw std::runtime_error("The page is not UTF-8: " + file_.string());
  text_ = std::move(bytes);
  return *text_;
}

std::optional<fs::path> resolve_asset(const fs::path& asset_dir, std::string_view relative) {
  if (relative.empty()) return std::nullopt;
  // A colon is refused along with the listed forms, so a drive-style prefix never reaches path
  // parsing.
  if (relative.front() == '/' || relative.find('\\') != std::string_view::npos ||
      relative.find('\0') != std::string_view::npos ||
      relative.find(':') != std::string_view::npos) {
    return std::nullopt;
  }
  fs::path rel{std::string(relative)};
  if (rel.is_absolute() || rel.has_root_name()) return std::nullopt;
  // Components are compared whole, so "a..b" passes while "x/../y" is refused.
  for (const auto& part : rel) {
    if (part == "..") return std::nullopt;
  }
  fs::path full = asset_dir / rel;
  std::error_code ec;
  // The error_code overload makes a missing or unreadable file count as not found instead of
  // throwing.
  if (!fs::is_regular_file(full, ec)) return std::nullopt;
  return full;
}

std::string content_type_for(const fs::path& file) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 20> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".htm", "text/html; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".txt", "text/plain; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/vnd.microsoft.icon"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".wasm", "application/wasm"},
  }};
  // Lowercased first, so "LOGO.PNG" gets image/png; a name without an extension gives "" and falls
  // through to the default.
  std::string ext = ascii_lower(file.extension().string());
  for (const auto& [e, type] : kTypes) {
    if (ext == e) return std::string(type);
  }
  return "application/octet-stream";
}

}  // namespace haulvane::app
