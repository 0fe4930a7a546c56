/*
 * Pushes file bytes and folder entries to disk: write_new_file_synced goes through OutputFile,
 * while sync_file and sync_folder open the path themselves with the platform's descriptor calls
 * and sync it. The helpers hide the POSIX and Windows differences and turn errno values into
 * filesystem_error.
 */
#include "platform/durable_file.h"

#include "platform/file_io.h"

#include <cerrno>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace haulvane::platform {

namespace fs = std::filesystem;

namespace {

// Wraps an errno value in filesystem_error with the generic category and the path.
[[noreturn]] void fail(const char* what, const fs::path& path, int err) {
  throw fs::filesystem_error(what, path, std::error_code(err, std::generic_category()));
}

#ifndef _WIN32
int open_to_sync(const fs::path& path) {
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
}
int flush_to_disk(int fd) {
  return ::fsync(fd);
}
int close_file(int fd) {
  return ::close(fd);
}
#else
int open_to_sync(const fs::path& path) {
  return ::_wopen(path.c_str(), _O_RDWR | _O_BINARY);  // flushing needs a handle that may write
}
int flush_to_disk(int fd) {
  return ::_commit(fd);
}
int close_file(int fd) {
  return ::_close(fd);
}
#endif

}  // namespace

void write_new_file_synced(const fs::path& path, std::string_view bytes) {
  OutputFile out = OutputFile::create_new(path);
  out.write(bytes);
  out.sync();
  out.close();
}

void sync_file(const fs::path& path) {
  const int fd = open_to_sync(path);
  if (fd < 0) fail("cannot open file to sync", path, errno);
  // errno is saved before closing, since close may change it; a close failure is not reported.
  const int failed = flush_to_disk(fd) != 0 ? errno : 0;
  close_file(fd);
  if (failed != 0) fail("cannot sync file", path, failed);
}

#ifndef _WIN32

void sync_folder(const fs::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // An open failure returns silently: syncing a folder is best effort, and the rename it follows
  // has already happened.
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

#else

// Windows has no folder sync here; the call does nothing.
void sync_folder(const fs::path&) {}

#endif

}  // namespace haulvane::platform
