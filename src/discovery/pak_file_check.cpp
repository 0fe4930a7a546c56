#include "discovery/pak_file_check.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "core/api_error.h"
#include "core/json.h"

namespace haulvane::discovery {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail_with(std::error_code ec) {
  if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted) {
    throw ApiError(403, "Permission denied. The Game Pass folder may be protected.",
                   JsonObject{{"hint",
                               "Try pasting the path manually or copying default_other.pak to "
                               "your Desktop first."}});
  }
  throw ApiError(400, "Cannot access file: " + ec.message());
}

}  // namespace

void check_pak_file(std::string_view path) {
  // A NUL would cut the name the system sees short of the one that is checked.
  if (path.empty() || !path.ends_with(".pak") || path.find('\0') != std::string_view::npos) {
    throw ApiError(400, "Invalid path");
  }
  const fs::path file{std::string(path)};

  std::error_code ec;
  fs::file_status st = fs::status(file, ec);
  if (st.type() == fs::file_type::not_found) {
    throw ApiError(
        400, "File not found. If using Game Pass, the path may be different.",
        JsonObject{{"hint", "Try: [YourDrive]:\\Games\\HaulVane\\Content\\paks\\client\\default"}});
  }
  if (ec) fail_with(ec);
  // Reading a folder fails differently per system; name it the same everywhere.
  if (fs::is_directory(st)) fail_with(std::make_error_code(std::errc::is_a_directory));

  // ifstream takes the path in the system's own form; the reason of a failed
  // open or read is left in errno by the C library underneath.
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) fail_with(std::error_code(errno ? errno : EIO, std::generic_category()));
  char head[4] = {};
  in.read(head, sizeof head);
  const std::streamsize got = in.gcount();
  if (in.bad()) fail_with(std::error_code(errno ? errno : EIO, std::generic_category()));
  if (got < 2 || head[0] != 'P' || head[1] != 'K') {
    throw ApiError(400, "File is not a valid PAK (may be corrupted or encrypted by Game Pass DRM)");
  }
}

}  // namespace haulvane::discovery
