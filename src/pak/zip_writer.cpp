/*
 * Builds ZIP archives entry by entry: add() serialises each entry's local header into a string,
 * appends its central header to central_, then emits header, data and an optional data descriptor
 * through emit(), which writes to the OutputFile or appends to memory_. finish() emits the
 * collected central directory at the current position, then an optional ZIP64 end record and
 * locator, then the end record, and closes the file. Offsets come from position(), so each add()
 * must complete before the next, and finish() must come after the last add(). The append_*
 * functions are also usable alone and check every variable-length field before writing.
 */
#include "pak/zip_writer.h"

#include <algorithm>

#include "core/deflate.h"
#include "core/little_endian.h"

namespace haulvane::pak {

namespace fs = std::filesystem;
using namespace zip;
using namespace little_endian;

namespace {

// Turns a name, extra field or comment length into its 16-bit field; anything over kMax16 throws,
// and callers take all lengths before appending so an overlong field leaves `out` unchanged.
std::uint16_t length16(std::string_view field, const char* what) {
  if (field.size() > kMax16) {
    throw ZipError(std::string(what) + " of " + std::to_string(field.size()) +
                   " bytes is longer than a ZIP field holds");
  }
  return static_cast<std::uint16_t>(field.size());
}

// Lays out a ZIP64 extra block: its id, a data size of 8 bytes per value, then each value as 64
// bits, e.g. two sizes give a data size of 16 and three values (with the offset) 24.
std::string zip64_block(std::initializer_list<std::uint64_t> values) {
  std::string b;
  put16(b, kZip64ExtraId);
  put16(b, static_cast<std::uint16_t>(values.size() * 8));
  for (std::uint64_t v : values) put64(b, v);
  return b;
}

// The fields both headers share, the lengths already checked.
void append_shared(std::string& out, const SharedHeader& h, std::uint16_t name_length,
                   std::uint16_t extra_length) {
  put_fields(out, h.version_needed, h.flags, h.method, h.mod_time, h.mod_date, h.crc32,
             h.compressed_size, h.uncompressed_size, name_length, extra_length);
}

// Refuses values above kMaxPlainSize instead of letting the cast below cut off their high bits.
std::uint32_t fit32(std::uint64_t v, const char* what) {
  if (v > kMaxPlainSize) {
    throw ZipError(std::string(what) + " does not fit a ZIP field without ZIP64");
  }
  return static_cast<std::uint32_t>(v);
}

}  // namespace

void append_local_header(std::string& out, const LocalHeader& h) {
  const std::uint16_t n = length16(h.name, "an entry name");
  const std::uint16_t m = length16(h.extra, "an extra field");
  put32(out, kLocalHeaderSig);
  append_shared(out, h, n, m);
  out += h.name;
  out += h.extra;
}

void append_central_header(std::string& out, const CentralHeader& h) {
  const std::uint16_t n = length16(h.name, "an entry name");
  const std::uint16_t m = length16(h.extra, "an extra field");
  const std::uint16_t k = length16(h.comment, "an entry comment");
  // The central header puts its signature and version made by before the shared fields, and its
  // comment length, disk, attributes and offset after them.
  put_fields(out, kCentralHeaderSig, h.version_made_by);
  append_shared(out, h, n, m);
  put_fields(out, k, h.disk_number_start, h.internal_attributes, h.external_attributes,
             h.local_header_offset);
  out += h.name;
  out += h.extra;
  out += h.comment;
}

void append_end_record(std::string& out, const EndRecord& r) {
  const std::uint16_t k = length16(r.comment, "an archive comment");
  put_fields(out, kEndRecordSig, r.disk_number, r.central_directory_disk, r.entries_on_disk,
             r.total_entries, r.central_directory_size, r.central_directory_offset, k);
  out += r.comment;
}

EntryOptions EntryOptions::deflated() {
  EntryOptions o;
  o.method = kMethodDeflated;
  return o;
}

EntryOptions EntryOptions::directory() {
  EntryOptions o;
  o.external_attributes = 0x10;  // the MS-DOS folder bit
  return o;
}

ZipWriter::ZipWriter(std::optional<platform::OutputFile> file, ArchiveOptions options)
    : file_(std::move(file)), options_(std::move(options)) {}

ZipWriter ZipWriter::to_file(const fs::path& path, ArchiveOptions options) {
  return ZipWriter(platform::OutputFile::create_or_truncate(path), std::move(options));
}

ZipWriter ZipWriter::in_memory(ArchiveOptions options) {
  return ZipWriter(std::nullopt, std::move(options));
}

ZipWriter::ZipWriter(ZipWriter&&) noexcept = default;
ZipWriter& ZipWriter::operator=(ZipWriter&&) noexcept = default;
ZipWriter::~ZipWriter() = default;

std::uint64_t ZipWriter::position() const {
  // The next byte's offset in the archive: OutputFile's position counts bytes still in its buffer,
  // so this is exact before anything is flushed.
  return file_ ? file_->position() : memory_.size();
}

void ZipWriter::emit(std::string_view bytes) {
  if (file_) {
    file_->write(bytes);
  } else {
    memory_ += bytes;
  }
}

void ZipWriter::add(std::string_view name, std::string_view content, const EntryOptions& o) {
  // finish() clears central_, so adding afterwards would produce a directory without the earlier
  // entries.
  if (finished_) throw ZipError("the archive is already finished");
  if (o.method != kMethodStored && o.method != kMethodDeflated) {
    throw ZipError("only stored and deflated entries can be written");
  }
  std::string deflated;
  if (o.method == kMethodDeflated) deflated = RawDeflater().deflate(content);
  std::string_view data = o.method == kMethodDeflated ? std::string_view(deflated) : content;

  const std::uint64_t offset = position();
  // The CRC is of the uncompressed content, while compressed_size below is the size of `data`.
  const std::uint32_t crc = crc32_of(content);
  SharedHeader shared;
  // ZIP64 takes precedence over the method: a deflated ZIP64 entry gets kVersionNeededZip64, not
  // kVersionNeededDeflated.
  shared.version_needed = o.version_needed.value_or(
      o.zip64 ? kVersionNeededZip64
              : (o.method == kMethodDeflated ? kVersionNeededDeflated : kVersionNeededStored));
  shared.flags = o.data_descriptor ? o.flags | kFlagDataDescriptor : o.flags;
  shared.method = o.method;
  shared.mod_time = o.mod_time;
  shared.mod_date = o.mod_date;
  shared.crc32 = crc;
  shared.name = name;
  std::string local_extra, central_extra;
  // With ZIP64 the 32-bit size fields are all ones and the real sizes live in the extra blocks;
  // only the central block carries the offset, which is why the central offset field is also
  // kMax32 below.
  if (o.zip64) {
    local_extra = zip64_block({content.size(), data.size()});
    central_extra = zip64_block({content.size(), data.size(), offset});
    shared.compressed_size = shared.uncompressed_size = kMax32;
  } else {
    shared.compressed_size = fit32(data.size(), "a compressed size");
    shared.uncompressed_size = fit32(content.size(), "an entry size");
  }
  // Caller-supplied extra bytes follow the ZIP64 block, so that block is always first in the
  // field.
  local_extra += o.local_extra;
  central_extra += o.central_extra;

  LocalHeader lh{shared};
  lh.extra = local_extra;
  // Only the local header is blanked for a data descriptor; the central header, copied from
  // `shared`, keeps the real CRC and sizes.
  if (o.data_descriptor) {
    lh.crc32 = 0;
    if (!o.zip64) lh.compressed_size = lh.uncompressed_size = 0;
  }
  CentralHeader ch{shared};
  ch.extra = central_extra;
  ch.version_made_by = o.version_made_by;
  ch.internal_attributes = o.internal_attributes;
  ch.external_attributes = o.external_attributes;
  ch.local_header_offset = o.zip64 ? kMax32 : fit32(offset, "an entry offset");
  ch.comment = o.comment;

  std::string head;
  append_local_header(head, lh);
  append_central_header(central_, ch);  // checks the comment before anything is written
  emit(head);
  emit(data);
  if (o.data_descriptor) {
    std::string dd;
    // Descriptor: signature, CRC, then compressed and uncompressed sizes as 8 bytes each with
    // ZIP64 or 4 bytes otherwise; the 4-byte casts cannot cut anything, since fit32 already
    // checked both sizes.
    put_fields(dd, kDataDescriptorSig, crc);
    if (o.zip64) {
      put_fields(dd, std::uint64_t{data.size()}, std::uint64_t{content.size()});
    } else {
      put_fields(dd, static_cast<std::uint32_t>(data.size()),
                 static_cast<std::uint32_t>(content.size()));
    }
    emit(dd);
  }
  // count_ feeds the entry counts of the end record or ZIP64 end record.
  ++count_;
}

void ZipWriter::finish() {
  if (finished_) return;
  // The central directory starts right after the last entry's data, at the current position.
  const std::uint64_t cd_offset = position();
  emit(central_);
  const std::uint64_t cd_size = central_.size();
  std::string tail;
  EndRecord r;
  r.disk_number = r.central_directory_disk = options_.disk_number;
  r.comment = options_.comment;
  if (options_.zip64_end_record) {
    const std::uint64_t record_offset = cd_offset + cd_size;
    const std::uint32_t disk = options_.disk_number;
    const std::uint64_t count = count_;
    // The ZIP64 record's size field excludes its own signature and size field (12 bytes); the
    // locator names the record's disk, its offset and a total disk count of disk + 1.
    put_fields(tail, kZip64EndRecordSig, std::uint64_t{kZip64EndRecordSize - 12},
               kGameVersionMadeBy, kVersionNeededZip64, disk, disk, count, count, cd_size,
               cd_offset);
    put_fields(tail, kZip64LocatorSig, disk, record_offset, disk + 1);
    r.entries_on_disk = r.total_entries = kMax16;
    r.central_directory_size = r.central_directory_offset = kMax32;
  } else {
    // Without a ZIP64 record the entry count must fit the 16-bit fields and the directory's size
    // and offset the 32-bit ones.
    if (count_ > kMaxEntries) {
      throw ZipError(std::to_string(count_) + " entries are more than a ZIP end record counts");
    }
    r.entries_on_disk = r.total_entries = static_cast<std::uint16_t>(count_);
    r.central_directory_size = fit32(cd_size, "the central directory size");
    r.central_directory_offset = fit32(cd_offset, "the central directory offset");
  }
  append_end_record(tail, r);
  emit(tail);
  // close() flushes the buffered tail; an in-memory writer keeps its bytes in memory_ for bytes().
  if (file_) file_->close();
  // Marking the writer finished makes a second finish() return at once and any later add() throw.
  finished_ = true;
  central_.clear();
  central_.shrink_to_fit();
}

}  // namespace haulvane::pak
