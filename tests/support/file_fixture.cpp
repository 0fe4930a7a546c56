/*
 * Helpers for file-system edge cases in tests. Files can be written with a fixed past modification
 * time. FileSizeLimit lowers the soft RLIMIT_FSIZE for its lifetime and ignores SIGXFSZ, then
 * restores both. Immutable sets the immutable attribute through the chattr command and clears it
 * on destruction only if setting it worked.
 */
#include "support/file_fixture.h"

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/files.h"

namespace haulvane::testing {

std::filesystem::file_time_type past_time(int day) {
  using namespace std::chrono;
  // 7h and 250ms past midnight on the given day of June 2021 give a timestamp with a sub-second
  // part.
  return file_clock::from_sys(sys_days{2021y / 6 / day} + 7h + 250ms);
}

void put_dated(const std::filesystem::path& file, std::string_view bytes, int day) {
  std::filesystem::create_directories(file.parent_path());
  // The directory is created first so the write has somewhere to go; the time is set after the
  // write, which would otherwise replace it.
  atomic_write(file, bytes);
  std::filesystem::last_write_time(file, past_time(day));
}

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
  struct rlimit limit;
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("getrlimit failed");
  old_limit_ = limit.rlim_cur;
  // Without the signal ignored, the write would end the process instead of failing.
  old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit changes; the hard limit read back is passed on unchanged.
  limit.rlim_cur = bytes;
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit failed");
}

FileSizeLimit::~FileSizeLimit() {
  struct rlimit limit;
  ::getrlimit(RLIMIT_FSIZE, &limit);
  // Puts back the soft limit saved by the constructor.
  limit.rlim_cur = old_limit_;
  ::setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, old_handler_);
}

namespace {
int chattr(const char* flag, const std::filesystem::path& path) {
  // The path is wrapped in single quotes for the shell and errors are discarded. The return value
  // is std::system's status, 0 when chattr succeeded.
  return std::system(
      ("chattr " + std::string(flag) + " '" + path.string() + "' 2>/dev/null").c_str());
}
}  // namespace

Immutable::Immutable(std::filesystem::path path)
    : path_(std::move(path)), ok_(chattr("+i", path_) == 0) {}

Immutable::~Immutable() {
  if (ok_) chattr("-i", path_);
}

}  // namespace haulvane::testing
