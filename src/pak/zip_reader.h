#pragma once
// Reading ZIP archives: the end record (found behind an archive comment), the
// whole central directory with every field, in its own order, and entry
// contents (stored or deflated, sizes and CRC-32 checked). ZIP64 archives are
// read too; rewrite_obstacle() tells whether the rewrite can take an archive.
//
// Nothing in the archive is trusted: every offset and length is checked
// against the bytes that exist, and a damaged or unsupported archive throws
// ZipError with a message naming the problem (I/O failures of a file throw
// std::filesystem::filesystem_error). A reader is immutable once opened, so
// its const functions may run on several threads at once.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/file_io.h"

namespace haulvane::pak {

class ZipError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where an archive's bytes come from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t size() const = 0;
  // Fills `out` with the `length` bytes at `offset`; throws ZipError when any
  // of them lies beyond the end.
  virtual void read(std::uint64_t offset, void* out, std::size_t length) const = 0;
};

// Bytes in memory; they must outlive the source.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  std::uint64_t size() const override { return bytes_.size(); }
  void read(std::uint64_t offset, void* out, std::size_t length) const override;

 private:
  std::string_view bytes_;
};

// A file read with positional reads; its size is taken when it is opened.
class FileSource final : public ByteSource {
 public:
  explicit FileSource(const std::filesystem::path& path) : file_(path) {}
  std::uint64_t size() const override { return file_.size(); }
  void read(std::uint64_t offset, void* out, std::size_t length) const override;
  const platform::InputFile& file() const { return file_; }

 private:
  platform::InputFile file_;
};

// One central directory header. ZIP64 values are already resolved.
struct CentralEntry {
  std::uint16_t version_made_by = 0;
  std::uint16_t version_needed = 0;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint16_t mod_time = 0;
  std::uint16_t mod_date = 0;
  std::uint32_t crc32 = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t uncompressed_size = 0;
  std::uint32_t disk_number_start = 0;
  std::uint16_t internal_attributes = 0;
  std::uint32_t external_attributes = 0;
  std::uint64_t local_header_offset = 0;
  std::string name;     // the stored bytes, not re-encoded
  std::string extra;    // the central extra field
  std::string comment;  // the entry comment
  bool zip64 = false;   // carries a ZIP64 extra field

  bool is_directory() const { return !name.empty() && name.back() == '/'; }
};

// The end record, or the ZIP64 end record where there is one.
struct ArchiveInfo {
  std::uint64_t size = 0;  // bytes of the whole source
  std::uint32_t disk_number = 0;
  std::uint32_t central_directory_disk = 0;
  std::uint64_t entries_on_disk = 0;
  std::uint64_t total_entries = 0;
  std::uint64_t central_directory_offset = 0;
  std::uint64_t central_directory_size = 0;
  std::uint64_t end_record_offset = 0;  // of the plain end record
  std::string comment;
  bool zip64 = false;  // a ZIP64 end record and locator are present
};

// Where an entry's local record lies, as its local header gives it.
struct LocalRecord {
  std::uint64_t offset = 0;
  std::uint16_t name_length = 0;
  std::uint16_t extra_length = 0;
  std::uint64_t compressed_size = 0;    // from the local header (0 with a data descriptor)
  std::uint64_t uncompressed_size = 0;  // from the local header

  std::uint64_t data_offset() const;
  // Header, name, extra field and data, sized by the local header.
  std::uint64_t record_size() const;
};

class ZipReader {
 public:
  // Parses the end record and the central directory; throws ZipError.
  explicit ZipReader(std::unique_ptr<ByteSource> source);
  static ZipReader open(const std::filesystem::path& path);
  // `bytes` must outlive the reader.
  static ZipReader from_memory(std::string_view bytes);

  ZipReader(ZipReader&&) noexcept = default;
  ZipReader& operator=(ZipReader&&) noexcept = default;
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  const ArchiveInfo& archive() const { return archive_; }
  // In central-directory order; duplicate names are kept.
  const std::vector<CentralEntry>& entries() const { return entries_; }
  const ByteSource& source() const { return *source_; }

  // The entry named `name` (with duplicates, the last one, as appended
  // archives mean it), or nullptr.
  const CentralEntry* find(std::string_view name) const;

  // The content of `entry` (one of entries()), inflated and checked.
  std::string read(const CentralEntry& entry) const;
  // The content of the entry named `name`; nullopt when there is none.
  std::optional<std::string> read(std::string_view name) const;

  // Reads and checks the local header of `entry`: its signature, that its name
  // equals the central one, and that header, name and extra field lie before
  // the central directory. The data range is the caller's to check.
  LocalRecord local_record(const CentralEntry& entry) const;

  // nullopt when the rewrite can take this archive; otherwise why not
  // (ZIP64 records or fields, several disks, an entry with a data descriptor).
  std::optional<std::string> rewrite_obstacle() const;

 private:
  void read_end_record();
  void read_central_directory();

  std::unique_ptr<ByteSource> source_;
  ArchiveInfo archive_;
  std::vector<CentralEntry> entries_;
  // Views into entries_[i].name, which never move once parsed.
  std::unordered_map<std::string_view, std::size_t> by_name_;
};

// CRC-32 of `bytes`, as ZIP headers carry it.
std::uint32_t crc32_of(std::string_view bytes);

// The entry name as the messages show it: quoted, bytes outside printable ASCII escaped.
std::string quoted_name(std::string_view name);

}  // namespace haulvane::pak
