/*
 * Gives InputFile and OutputFile one intptr_t handle that is a file descriptor on POSIX and a
 * HANDLE on Windows, with kClosed marking none; the helpers in the anonymous namespace hide the
 * platform calls. InputFile reads at explicit offsets, so its reads do not depend on one another.
 * OutputFile collects small writes in a buffer of up to 1 MiB, sends large ones straight through,
 * and copies ranges of an InputFile through a string, Linux copy_file_range or a 4 MiB buffer.
 * position_ counts bytes accepted, buffered ones included, while written_ counts bytes handed to
 * the system, which pace() uses to start writeback. Every failure throws filesystem_error with the
 * path.
 */
#include "platform/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX  // std::min and std::max, not the macros
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace haulvane::platform {

namespace fs = std::filesystem;

namespace {

// 1 MiB write buffer, 4 MiB copy buffer, 32 MiB writeback stretch.
constexpr std::size_t kWriteBufferSize = 1 << 20;
constexpr std::size_t kCopyBufferSize = 4 << 20;
constexpr std::uint64_t kWritebackStep = 32 << 20;
// Marks an object with no open handle; destructors, release() and close() skip it.
constexpr std::intptr_t kClosed = -1;

[[noreturn]] void fail(const char* what, const fs::path& p, std::error_code ec) {
  throw fs::filesystem_error(what, p, ec);
}

[[noreturn]] void fail_early_end(const fs::path& p) {
  fail("file ended before the expected size", p, std::make_error_code(std::errc::io_error));
}

#ifdef _WIN32

HANDLE as_handle(std::intptr_t h) {
  return reinterpret_cast<HANDLE>(h);
}

std::error_code last_error() {
  return std::error_code(static_cast<int>(::GetLastError()), std::system_category());
}

std::intptr_t open_input(const fs::path& path, std::uint64_t& size) {
  // Others may read, write, and delete or rename the file while it is open for reading.
  HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) fail("cannot open file", path, last_error());
  LARGE_INTEGER li;
  // Pipes, consoles and other non-disk handles are refused along with a failed size query.
  if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileSizeEx(h, &li)) {
    ::CloseHandle(h);
    fail("not a regular file", path, std::make_error_code(std::errc::invalid_argument));
  }
  size = static_cast<std::uint64_t>(li.QuadPart);
  return reinterpret_cast<std::intptr_t>(h);
}

void close_handle(std::intptr_t h) {
  ::CloseHandle(as_handle(h));
}

std::size_t read_some(std::intptr_t h, std::uint64_t offset, void* out, std::size_t length,
                      const fs::path& path) {
  OVERLAPPED ov{};
  // The offset is split into low and high 32 bits, so each read names its own position.
  ov.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
  ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
  // At most 1 GiB per call so the length fits a DWORD; read_at loops for the rest.
  DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(length, 1u << 30));
  DWORD got = 0;
  if (!::ReadFile(as_handle(h), out, chunk, &got, &ov)) {
    // Reading at or past the end reports 0 bytes, which read_at takes as the end of the file.
    if (::GetLastError() == ERROR_HANDLE_EOF) return 0;
    fail("cannot read file", path, last_error());
  }
  return got;
}

std::intptr_t open_output(const fs::path& path, bool exclusive) {
  // Share mode 0 keeps others from opening the file while it is written; CREATE_NEW fails on an
  // existing file, CREATE_ALWAYS truncates it.
  HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                           exclusive ? CREATE_NEW : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) fail("cannot create file", path, last_error());
  return reinterpret_cast<std::intptr_t>(h);
}

void write_all(std::intptr_t h, const char* data, std::size_t size, const fs::path& path) {
  while (size > 0) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    DWORD done = 0;
    if (!::WriteFile(as_handle(h), data, chunk, &done, nullptr)) {
      fail("cannot write file", path, last_error());
    }
    // WriteFile may write less than asked; the loop continues from where it stopped.
    data += done;
    size -= done;
  }
}

void sync_handle(std::intptr_t h, const fs::path& path) {
  if (!::FlushFileBuffers(as_handle(h))) fail("cannot sync file", path, last_error());
}

bool close_checked(std::intptr_t h) {
  return ::CloseHandle(as_handle(h)) != 0;
}

std::error_code close_error() {
  return last_error();
}

#else

std::error_code errno_code(int err) {
  return std::error_code(err, std::generic_category());
}

std::intptr_t open_input(const fs::path& path, std::uint64_t& size) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail("cannot open file", path, errno_code(errno));
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    // errno is saved before close() can change it.
    int err = errno;
    ::close(fd);
    fail("cannot open file", path, errno_code(err));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    // A folder is reported as EISDIR and any other non-regular file as EINVAL.
    fail("not a regular file", path, errno_code(S_ISDIR(st.st_mode) ? EISDIR : EINVAL));
  }
  size = static_cast<std::uint64_t>(st.st_size);
  return fd;
}

void close_handle(std::intptr_t h) {
  ::close(static_cast<int>(h));
}

std::size_t read_some(std::intptr_t h, std::uint64_t offset, void* out, std::size_t length,
                      const fs::path& path) {
  for (;;) {
    // pread leaves the descriptor's own position alone; an interrupted call is retried.
    ssize_t n = ::pread(static_cast<int>(h), out, std::min<std::size_t>(length, 1u << 30),
                        static_cast<off_t>(offset));
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) fail("cannot read file", path, errno_code(errno));
  }
}

std::intptr_t open_output(const fs::path& path, bool exclusive) {
  int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC), 0666);
  if (fd < 0) fail("cannot create file", path, errno_code(errno));
  return fd;
}

void write_all(std::intptr_t h, const char* data, std::size_t size, const fs::path& path) {
  while (size > 0) {
    // Short writes are continued and EINTR retried until every byte is written.
    ssize_t n = ::write(static_cast<int>(h), data, std::min<std::size_t>(size, 1u << 30));
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("cannot write file", path, errno_code(errno));
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

void sync_handle(std::intptr_t h, const fs::path& path) {
  if (::fsync(static_cast<int>(h)) != 0) fail("cannot sync file", path, errno_code(errno));
}

bool close_checked(std::intptr_t h) {
  return ::close(static_cast<int>(h)) == 0;
}

std::error_code close_error() {
  return errno_code(errno);
}

#endif

#ifdef __linux__
// The errors by which copy_file_range says "not here" (another file system,
// an old kernel, a file system without support) rather than a real failure.
bool kernel_copy_unsupported(int err) {
  return err == EXDEV || err == ENOSYS || err == EINVAL || err == EOPNOTSUPP || err == ENOTSUP ||
         err == EBADF || err == EPERM || err == ETXTBSY;
}
#endif

}  // namespace

InputFile::InputFile(const fs::path& path) : path_(path) {
  // The size is taken once at open; growth after that is not seen.
  handle_ = open_input(path, size_);
}

InputFile::~InputFile() {
  if (handle_ != kClosed) close_handle(handle_);
}

// The source's handle becomes kClosed so its destructor closes nothing.
InputFile::InputFile(InputFile&& other) noexcept
    : handle_(std::exchange(other.handle_, kClosed)),
      size_(other.size_),
      path_(std::move(other.path_)) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    if (handle_ != kClosed) close_handle(handle_);
    handle_ = std::exchange(other.handle_, kClosed);
    size_ = other.size_;
    path_ = std::move(other.path_);
  }
  return *this;
}

// Loops until `length` bytes are read or a read returns 0; at the end of the file fewer come back,
// e.g. reading 20 bytes at offset 90 of a 100-byte file returns 10, so callers compare the count.
std::size_t InputFile::read_at(std::uint64_t offset, void* out, std::size_t length) const {
  std::size_t done = 0;
  while (done < length) {
    std::size_t n =
        read_some(handle_, offset + done, static_cast<char*>(out) + done, length - done, path_);
    if (n == 0) break;
    done += n;
  }
  return done;
}

OutputFile::OutputFile(std::intptr_t handle, fs::path path)
    : handle_(handle), path_(std::move(path)) {
  // Reserved once so appends up to the buffer size never reallocate.
  buffer_.reserve(kWriteBufferSize);
}

OutputFile OutputFile::create_or_truncate(const fs::path& path) {
  return OutputFile(open_output(path, false), path);
}

OutputFile OutputFile::create_new(const fs::path& path) {
  return OutputFile(open_output(path, true), path);
}

OutputFile::~OutputFile() {
  // release() closes without flushing: bytes still in the buffer are lost unless flush(), sync()
  // or close() ran first.
  release();
}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : handle_(std::exchange(other.handle_, kClosed)),
      path_(std::move(other.path_)),
      buffer_(std::move(other.buffer_)),
      position_(other.position_),
      written_(other.written_),
      writeback_(other.writeback_),
      kernel_copy_(other.kernel_copy_),
      copy_buffer_(std::move(other.copy_buffer_)) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    release();
    handle_ = std::exchange(other.handle_, kClosed);
    path_ = std::move(other.path_);
    buffer_ = std::move(other.buffer_);
    position_ = other.position_;
    written_ = other.written_;
    writeback_ = other.writeback_;
    kernel_copy_ = other.kernel_copy_;
    copy_buffer_ = std::move(other.copy_buffer_);
  }
  return *this;
}

void OutputFile::release() noexcept {
  // Close errors are dropped here to stay noexcept; close() is the way to see them.
  if (handle_ != kClosed) close_handle(handle_);
  handle_ = kClosed;
}

void OutputFile::write_through(const char* data, std::size_t size) {
  // After close() the handle is kClosed, so later writes throw bad_file_descriptor instead of
  // using a stale handle.
  if (handle_ == kClosed)
    fail("file is closed", path_, std::make_error_code(std::errc::bad_file_descriptor));
  write_all(handle_, data, size, path_);
  written_ += size;
  pace();
}

// Starts the disk on each finished stretch and waits for the one before it:
// the disk then works while writing goes on, the final sync finds little left
// and a large file never holds much unwritten memory. Failures show at sync().
void OutputFile::pace() {
#ifdef __linux__
  const int fd = static_cast<int>(handle_);
  // Example: written_ 70 MiB, writeback_ 0: the first pass starts [0, 32 MiB) and waits for
  // nothing; the second starts [32, 64 MiB) and waits for [0, 32 MiB); then 6 MiB remain, under a
  // stretch, and the loop stops.
  while (written_ - writeback_ >= kWritebackStep) {
    ::sync_file_range(fd, static_cast<off64_t>(writeback_), kWritebackStep, SYNC_FILE_RANGE_WRITE);
    if (writeback_ >= kWritebackStep) {
      ::sync_file_range(
          fd, static_cast<off64_t>(writeback_ - kWritebackStep), kWritebackStep,
          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
    }
    writeback_ += kWritebackStep;
  }
#endif
}

void OutputFile::flush() {
  if (buffer_.empty()) return;
  write_through(buffer_.data(), buffer_.size());
  buffer_.clear();
}

void OutputFile::write(std::string_view bytes) {
  // The buffer is flushed before any write that would overflow it, so bytes reach the file in
  // order, e.g. 900 KiB buffered plus 200 KiB flushes first, then buffers the 200 KiB.
  if (buffer_.size() + bytes.size() > kWriteBufferSize) flush();
  if (bytes.size() >= kWriteBufferSize) {
    write_through(bytes.data(), bytes.size());
  } else {
    buffer_.append(bytes);
  }
  // position_ grows when bytes are accepted, whether they are buffered or written.
  position_ += bytes.size();
}

void OutputFile::copy_by_buffer(const InputFile& source, std::uint64_t offset,
                                std::uint64_t length) {
  // Allocated on the first buffered copy and kept for later ones.
  if (!copy_buffer_) copy_buffer_ = std::make_unique<char[]>(kCopyBufferSize);
  while (length > 0) {
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(length, kCopyBufferSize));
    std::size_t got = source.read_at(offset, copy_buffer_.get(), want);
    // A short read means the source ends before offset + length.
    if (got != want) fail_early_end(source.path());
    write_through(copy_buffer_.get(), got);
    offset += got;
    length -= got;
    position_ += got;
  }
}

void OutputFile::copy_from(const InputFile& source, std::uint64_t offset, std::uint64_t length) {
  if (length == 0) return;
  // Below 256 KiB (a quarter of the write buffer) the piece is read into a string and buffered
  // like a write.
  if (length < kWriteBufferSize / 4) {
    // Short pieces go through the buffer: a system call each would cost more.
    std::string piece(static_cast<std::size_t>(length), '\0');
    if (source.read_at(offset, piece.data(), piece.size()) != piece.size()) {
      fail_early_end(source.path());
    }
    write(piece);
    return;
  }
  // Buffered bytes are written first so they stay ahead of the copied ones.
  flush();
#ifdef __linux__
  while (kernel_copy_ && length > 0) {
    // The source offset is passed explicitly; the null output offset uses and advances the output
    // file's own position, as write() does.
    loff_t in_offset = static_cast<loff_t>(offset);
    // Chunks of at most 32 MiB let pace() run between them.
    std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(length, kWritebackStep));
    ssize_t n = ::copy_file_range(static_cast<int>(source.handle_), &in_offset,
                                  static_cast<int>(handle_), nullptr, chunk, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (kernel_copy_unsupported(errno)) {
        // Once unsupported, the kernel copy is off for this object's lifetime, and the remaining
        // range continues through the buffer from the offset reached.
        kernel_copy_ = false;
        break;
      }
      fail("cannot copy into file", path_, errno_code(errno));
    }
    // Zero bytes copied means the source ended early.
    if (n == 0) fail_early_end(source.path());
    offset += static_cast<std::uint64_t>(n);
    length -= static_cast<std::uint64_t>(n);
    position_ += static_cast<std::uint64_t>(n);
    written_ += static_cast<std::uint64_t>(n);
    pace();
  }
#else
  kernel_copy_ = false;
#endif
  copy_by_buffer(source, offset, length);
}

void OutputFile::sync() {
  // Buffered bytes are written before the sync, and failures of the writeback pace() started show
  // up here.
  flush();
  sync_handle(handle_, path_);
}

void OutputFile::close() {
  flush();
  // The handle is cleared before closing, so a failed close is not attempted again by the
  // destructor, and a second close() with nothing buffered does nothing.
  std::intptr_t h = std::exchange(handle_, kClosed);
  if (h != kClosed && !close_checked(h)) fail("cannot close file", path_, close_error());
}

}  // namespace haulvane::platform
