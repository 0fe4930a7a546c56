#pragma once
// Files for the tests of the file helpers: files with a known content and a
// known time, and disk faults for the durable writers (writes that fail like a
// full disk, entries that cannot be renamed over or away).

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace haulvane::testing {

// A time well in the past (day `day` of June 2021, 07:00:00.25), with a
// fraction, so that a copy that takes "now" or drops sub-second precision shows.
std::filesystem::file_time_type past_time(int day);

// Writes `bytes` to `file` (making missing folders) and dates it past_time(day).
void put_dated(const std::filesystem::path& file, std::string_view bytes, int day);

// While it lives, every write of this process that would make a file larger
// than `bytes` fails (EFBIG), as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::uint64_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  std::uint64_t old_limit_;
  void (*old_handler_)(int);
};

// Marks `path` immutable (chattr +i) while it lives, so renaming over it or
// away from it fails, much like a file the running game holds open. ok() is
// false where chattr or the file system does not support the flag.
class Immutable {
 public:
  explicit Immutable(std::filesystem::path path);
  ~Immutable();
  Immutable(const Immutable&) = delete;
  Immutable& operator=(const Immutable&) = delete;
  bool ok() const { return ok_; }

 private:
  std::filesystem::path path_;
  bool ok_;
};

}  // namespace haulvane::testing
