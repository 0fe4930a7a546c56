#pragma once
// Plain file access for large files: a read-only file read at any offset (safe
// from several threads at once) and an output file written from its start,
// buffered, that can append a byte range of an input file by an in-kernel copy.
// The output file asks the disk to take its data in steps of 32 MiB as it goes
// (where the system allows), so that sync() finds little left to write and a
// large file never holds much unwritten memory.
// Every failure throws std::filesystem::filesystem_error with the system's reason.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace haulvane::platform {

class InputFile {
 public:
  // Opens an existing regular file; a folder or device is refused.
  explicit InputFile(const std::filesystem::path& path);
  ~InputFile();
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // The size when the file was opened.
  std::uint64_t size() const { return size_; }
  const std::filesystem::path& path() const { return path_; }

  // Reads up to `length` bytes at `offset` into `out`; fewer only where the
  // file ends. Does not move any shared position.
  std::size_t read_at(std::uint64_t offset, void* out, std::size_t length) const;

 private:
  friend class OutputFile;
  std::intptr_t handle_ = -1;
  std::uint64_t size_ = 0;
  std::filesystem::path path_;
};

class OutputFile {
 public:
  // Creates `path`, or truncates it when it exists.
  static OutputFile create_or_truncate(const std::filesystem::path& path);
  // Creates `path`, which must not exist yet (an existing one fails with
  // std::errc::file_exists).
  static OutputFile create_new(const std::filesystem::path& path);
  // Closes without syncing; errors are ignored (call close() to see them).
  ~OutputFile();
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void write(std::string_view bytes);
  // Appends `length` bytes of `source` starting at `offset`. Uses the kernel's
  // file-to-file copy where it works and a large-buffer copy where it does not;
  // a source that ends early is a failure.
  void copy_from(const InputFile& source, std::uint64_t offset, std::uint64_t length);
  // Bytes written so far, buffered ones included.
  std::uint64_t position() const { return position_; }
  // Writes the buffer out and makes the content durable.
  void sync();
  // Writes the buffer out and closes the file.
  void close();
  const std::filesystem::path& path() const { return path_; }

 private:
  OutputFile(std::intptr_t handle, std::filesystem::path path);
  void flush();
  void write_through(const char* data, std::size_t size);
  void copy_by_buffer(const InputFile& source, std::uint64_t offset, std::uint64_t length);
  void release() noexcept;
  void pace();

  std::intptr_t handle_ = -1;
  std::filesystem::path path_;
  std::string buffer_;
  std::uint64_t position_ = 0;
  std::uint64_t written_ = 0;    // bytes handed to the system
  std::uint64_t writeback_ = 0;  // bytes the disk has been asked to take
  bool kernel_copy_ = true;      // cleared once the system has refused an in-kernel copy
  std::unique_ptr<char[]> copy_buffer_;
};

}  // namespace haulvane::platform
