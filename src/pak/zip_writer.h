#pragma once
// Writing ZIP records, and whole new archives in the game's style: stored
// entries, zero time and date, version made by 63, version needed 10. Every
// ZIP byte the program writes comes from here, the rewrite's included.
//
// ZipWriter streams to a file (the content of one entry at a time is in
// memory, never the archive) or builds the archive in memory. For tests it can
// also write deflated entries, folders, comments, extra fields and the forms
// the rewrite refuses (data descriptors, ZIP64 fields and records, a disk
// number). Duplicate names are written as given. Values that do not fit their
// fields throw ZipError.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "pak/zip_format.h"
#include "pak/zip_reader.h"
#include "platform/file_io.h"

namespace haulvane::pak {

// Header values exactly as they go into the file: first the fields a local and
// a central header share, then what only a central one carries.
struct SharedHeader {
  std::uint16_t version_needed = zip::kVersionNeededStored;
  std::uint16_t flags = 0;
  std::uint16_t method = zip::kMethodStored;
  std::uint16_t mod_time = 0;
  std::uint16_t mod_date = 0;
  std::uint32_t crc32 = 0;
  std::uint32_t compressed_size = 0;
  std::uint32_t uncompressed_size = 0;
  std::string_view name;
  std::string_view extra;
};

struct LocalHeader : SharedHeader {
  LocalHeader() = default;
  explicit LocalHeader(const SharedHeader& shared) : SharedHeader(shared) {}
};

struct CentralHeader : SharedHeader {
  CentralHeader() = default;
  explicit CentralHeader(const SharedHeader& shared) : SharedHeader(shared) {}

  std::uint16_t version_made_by = zip::kGameVersionMadeBy;
  std::uint16_t disk_number_start = 0;
  std::uint16_t internal_attributes = 0;
  std::uint32_t external_attributes = 0;
  std::uint32_t local_header_offset = 0;
  std::string_view comment;
};

struct EndRecord {
  std::uint16_t disk_number = 0;
  std::uint16_t central_directory_disk = 0;
  std::uint16_t entries_on_disk = 0;
  std::uint16_t total_entries = 0;
  std::uint32_t central_directory_size = 0;
  std::uint32_t central_directory_offset = 0;
  std::string_view comment;
};

// Append the record to `out`; a name, extra field or comment longer than
// 65535 bytes throws ZipError.
void append_local_header(std::string& out, const LocalHeader& h);
void append_central_header(std::string& out, const CentralHeader& h);
void append_end_record(std::string& out, const EndRecord& r);

struct EntryOptions {
  std::uint16_t method = zip::kMethodStored;  // stored or deflated
  // Unset: 10 for stored, 20 for deflated, 45 with ZIP64 fields.
  std::optional<std::uint16_t> version_needed;
  std::uint16_t version_made_by = zip::kGameVersionMadeBy;
  std::uint16_t flags = 0;
  std::uint16_t mod_time = 0;
  std::uint16_t mod_date = 0;
  std::uint16_t internal_attributes = 0;
  std::uint32_t external_attributes = 0;
  std::string local_extra;
  std::string central_extra;
  std::string comment;
  // Sets flag bit 3: zero CRC and sizes in the local header, a descriptor after the data.
  bool data_descriptor = false;
  // Sizes (and the offset) carried in ZIP64 extra blocks behind all-ones fields.
  bool zip64 = false;

  static EntryOptions deflated();
  // A folder entry (name ending in '/', no content) with folder attributes.
  static EntryOptions directory();
};

struct ArchiveOptions {
  std::string comment;
  std::uint16_t disk_number = 0;  // nonzero: the end record claims another disk
  bool zip64_end_record = false;  // ZIP64 end record and locator, all-ones plain fields
};

class ZipWriter {
 public:
  // Creates or truncates `path` and streams the archive into it.
  static ZipWriter to_file(const std::filesystem::path& path, ArchiveOptions options = {});
  static ZipWriter in_memory(ArchiveOptions options = {});

  ZipWriter(ZipWriter&&) noexcept;
  ZipWriter& operator=(ZipWriter&&) noexcept;
  ~ZipWriter();

  void add(std::string_view name, std::string_view content, const EntryOptions& options = {});
  // Writes the central directory and the end record; a file is closed (not
  // synced). A writer dropped before finish() leaves an incomplete file.
  void finish();
  // The archive of an in-memory writer, after finish().
  const std::string& bytes() const { return memory_; }
  std::size_t entry_count() const { return count_; }

 private:
  ZipWriter(std::optional<platform::OutputFile> file, ArchiveOptions options);
  void emit(std::string_view bytes);
  std::uint64_t position() const;

  std::optional<platform::OutputFile> file_;
  std::string memory_;
  ArchiveOptions options_;
  std::string central_;
  std::size_t count_ = 0;
  bool finished_ = false;
};

}  // namespace haulvane::pak
