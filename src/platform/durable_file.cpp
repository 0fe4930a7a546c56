#include "platform/durable_file.h"

#include <cerrno>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace haulvane::platform {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const char* what, const fs::path& p, int err) {
  throw fs::filesystem_error(what, p, std::error_code(err, std::generic_category()));
}

}  // namespace

#ifndef _WIN32

void write_new_file_synced(const fs::path& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) fail("cannot create file", path, errno);
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      fail("cannot write file", path, err);
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) {
    int err = errno;
    ::close(fd);
    fail("cannot sync file", path, err);
  }
  if (::close(fd) != 0) fail("cannot close file", path, errno);
}

void sync_folder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

long process_id() {
  return static_cast<long>(::getpid());
}

#else

void write_new_file_synced(const fs::path& path, std::string_view bytes) {
  int fd = ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, 0666);
  if (fd < 0) fail("cannot create file", path, errno);
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    unsigned chunk = left > (1u << 30) ? (1u << 30) : static_cast<unsigned>(left);
    int n = ::_write(fd, data, chunk);
    if (n < 0) {
      int err = errno;
      ::_close(fd);
      fail("cannot write file", path, err);
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::_commit(fd) != 0) {
    int err = errno;
    ::_close(fd);
    fail("cannot sync file", path, err);
  }
  if (::_close(fd) != 0) fail("cannot close file", path, errno);
}

void sync_folder(const fs::path&) {}

long process_id() {
  return static_cast<long>(::_getpid());
}

#endif

}  // namespace haulvane::platform
