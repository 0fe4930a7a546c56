/*
 * Parses a ZIP archive held by a ByteSource and reads its entries with every offset and length
 * checked. The constructor first locates the end record (following a ZIP64 locator when one sits
 * before it), then parses the whole central directory into entries_, resolving ZIP64 values, and
 * finally indexes names so that a later duplicate wins. read() refuses encrypted entries and
 * unknown methods, validates the local header through local_record(), keeps the data before the
 * central directory, copies or inflates it and checks the CRC-32. Every damage report goes through
 * corrupt(), so messages share one prefix.
 */
#include "pak/zip_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "core/deflate.h"
#include "core/little_endian.h"
#include "pak/zip_format.h"

namespace haulvane::pak {

namespace fs = std::filesystem;
using namespace zip;
using namespace little_endian;

namespace {

// Every damage message gets the same prefix; being noreturn, callers may use it where a value
// would otherwise be returned.
[[noreturn]] void corrupt(const std::string& what) {
  throw ZipError("corrupt archive: " + what);
}

std::string entry_label(const CentralEntry& e) {
  return "entry " + quoted_name(e.name);
}

// The data of the first extra block with `id`, or nullopt. A malformed tail
// (a block longer than what is left) ends the walk: only known blocks matter.
std::optional<std::string_view> find_extra_block(std::string_view extra, std::uint16_t id) {
  std::size_t pos = 0;
  // pos never exceeds extra.size(), because a length is added only after it fits, so this
  // subtraction cannot wrap.
  while (extra.size() - pos >= kExtraBlockHeaderSize) {
    std::uint16_t block_id = get16(extra.data() + pos);
    std::size_t length = get16(extra.data() + pos + 2);
    pos += kExtraBlockHeaderSize;
    // A block claiming more bytes than remain stops the search with nullopt rather than throwing.
    if (length > extra.size() - pos) break;
    if (block_id == id) return extra.substr(pos, length);
    pos += length;
  }
  return std::nullopt;
}

// Replaces all-ones fields by the values of the ZIP64 extra block, which holds
// them in this order and only for the fields that are all ones.
void resolve_zip64(CentralEntry& e, std::uint32_t uncompressed, std::uint32_t compressed,
                   std::uint32_t offset, std::uint16_t disk) {
  std::optional<std::string_view> block = find_extra_block(e.extra, kZip64ExtraId);
  // The entry is marked ZIP64 whenever the block exists, even if none of its fields is all ones.
  e.zip64 = block.has_value();
  std::string_view data = block.value_or(std::string_view());
  std::size_t pos = 0;
  // Reads the next value of the block in order and throws if the block is absent or too short. If
  // only the offset is all ones, its value is the block's first 8 bytes, since skipped fields take
  // no room.
  auto take = [&](std::size_t width) -> std::uint64_t {
    if (!block || data.size() - pos < width) {
      corrupt(entry_label(e) + " lacks the ZIP64 values its header refers to");
    }
    std::uint64_t v = width == 8 ? get64(data.data() + pos) : get32(data.data() + pos);
    pos += width;
    return v;
  };
  // These calls must stay in this order (uncompressed, compressed, offset, disk), the order the
  // block stores them in.
  e.uncompressed_size = uncompressed == kMax32 ? take(8) : uncompressed;
  e.compressed_size = compressed == kMax32 ? take(8) : compressed;
  e.local_header_offset = offset == kMax32 ? take(8) : offset;
  // The disk number takes 4 bytes in the block, not 8.
  e.disk_number_start = disk == kMax16 ? static_cast<std::uint32_t>(take(4)) : disk;
}

// Inflates `in` into exactly `expected` bytes; throws ZipError naming `label`.
std::string inflate_entry(std::string_view in, std::uint64_t expected, const std::string& label) {
  // One spare byte shows output beyond the declared size.
  std::string out(static_cast<std::size_t>(expected) + 1, '\0');
  RawInflater inflater;
  inflater.start(in);
  std::size_t produced = 0;
  try {
    // The buffer has room for expected + 1 bytes. With expected = 10, a stream that yields an
    // eleventh byte without ending is caught by the ended() check below.
    produced = inflater.fill(out.data(), out.size());
  } catch (const InflateError& e) {
    // A truncated stream gets its own message; any other inflate failure adds zlib's text when
    // there is one.
    if (e.kind() == InflateError::Kind::kTruncated) corrupt(label + ": compressed data ends early");
    corrupt(label + ": bad compressed data" +
            (e.zlib_message().empty() ? std::string() : " (" + e.zlib_message() + ")"));
  }
  if (!inflater.ended()) corrupt(label + ": inflates to more than its declared size");
  // Catches a stream that ends early, such as one ending after 8 of 10 declared bytes.
  if (produced != expected) corrupt(label + ": inflates to a size other than the declared one");
  // Drops the spare byte, leaving exactly the declared size.
  out.resize(produced);
  return out;
}

}  // namespace

std::uint32_t crc32_of(std::string_view bytes) {
  // zlib's crc32 called with a null buffer returns the initial CRC value.
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes lengths as uInt, so the input goes in 1 GiB chunks that each fit that type.
  constexpr std::size_t kChunk = 1u << 30;
  for (std::size_t pos = 0; pos < bytes.size(); pos += kChunk) {
    std::size_t n = std::min(kChunk, bytes.size() - pos);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + pos), static_cast<uInt>(n));
  }
  return static_cast<std::uint32_t>(crc);
}

std::string quoted_name(std::string_view name) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "'";
  for (unsigned char c : name) {
    // Printable ASCII is kept except backslash and apostrophe, which would make the quoting
    // ambiguous. For example, it's becomes 'it\x27s' and a newline becomes \x0a.
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != '\'') {
      out.push_back(static_cast<char>(c));
    } else {
      out += "\\x";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    }
  }
  out.push_back('\'');
  return out;
}

void MemorySource::read(std::uint64_t offset, void* out, std::size_t length) const {
  // The offset is tested before the remainder is computed, so neither test can wrap around.
  if (offset > bytes_.size() || length > bytes_.size() - offset) {
    throw ZipError("corrupt archive: a record lies beyond the end of the archive");
  }
  // memcpy is skipped for zero length, because an empty view may have a null data pointer.
  if (length > 0) std::memcpy(out, bytes_.data() + offset, length);
}

void FileSource::read(std::uint64_t offset, void* out, std::size_t length) const {
  // A short positional read is reported like a range that lies past the end.
  if (offset > file_.size() || length > file_.size() - offset ||
      file_.read_at(offset, out, length) != length) {
    throw ZipError("corrupt archive: a record lies beyond the end of the archive");
  }
}

std::uint64_t LocalRecord::data_offset() const {
  return offset + kLocalHeaderSize + name_length + extra_length;
}

std::uint64_t LocalRecord::record_size() const {
  // Uses the local header's compressed size, which is 0 when a data descriptor holds the sizes.
  return kLocalHeaderSize + name_length + extra_length + compressed_size;
}

ZipReader::ZipReader(std::unique_ptr<ByteSource> source) : source_(std::move(source)) {
  // Order matters: the central directory is located through fields of the end record.
  archive_.size = source_->size();
  read_end_record();
  read_central_directory();
}

ZipReader ZipReader::open(const fs::path& path) {
  return ZipReader(std::make_unique<FileSource>(path));
}

ZipReader ZipReader::from_memory(std::string_view bytes) {
  return ZipReader(std::make_unique<MemorySource>(bytes));
}

void ZipReader::read_end_record() {
  const std::uint64_t size = archive_.size;
  if (size < kEndRecordSize) corrupt("too short for an end of central directory record");
  // The record is the last thing in the file but for its comment of up to 64 KiB.
  std::size_t tail_size =
      static_cast<std::size_t>(std::min<std::uint64_t>(size, kEndRecordSize + kMaxCommentLength));
  std::string tail(tail_size, '\0');
  source_->read(size - tail_size, tail.data(), tail_size);

  // Prefer a record whose comment ends exactly at the end of the file; a
  // signature inside a comment rarely passes that test. Otherwise accept the
  // last record whose comment fits, with bytes trailing after it.
  std::optional<std::size_t> found, fitting;
  // Scans backward from the last position where a whole record fits; starting at one past it lets
  // pos-- > 0 test that position and stop after 0.
  for (std::size_t pos = tail_size - kEndRecordSize + 1; pos-- > 0;) {
    if (get32(tail.data() + pos) != kEndRecordSig) continue;
    std::size_t comment = get16(tail.data() + pos + end::kCommentLength);
    std::size_t end_of_record = pos + kEndRecordSize + comment;
    // Because the scan runs backward, the exact fit found is the last one in the file.
    if (end_of_record == tail_size) {
      found = pos;
      break;
    }
    // A record whose comment would run past the file is skipped, and only the first, which is the
    // latest, fitting one is kept.
    if (end_of_record < tail_size && !fitting) fitting = pos;
  }
  if (!found) found = fitting;
  if (!found) corrupt("no end of central directory record");

  const char* rec = tail.data() + *found;
  ArchiveInfo& a = archive_;
  // The position in the whole source, not in the tail buffer.
  a.end_record_offset = size - tail_size + *found;
  a.disk_number = get16(rec + end::kDiskNumber);
  a.central_directory_disk = get16(rec + end::kCentralDirectoryDisk);
  a.entries_on_disk = get16(rec + end::kEntriesOnDisk);
  a.total_entries = get16(rec + end::kTotalEntries);
  a.central_directory_size = get32(rec + end::kCentralDirectorySize);
  a.central_directory_offset = get32(rec + end::kCentralDirectoryOffset);
  // The record plus its comment is known to fit in the tail, so this read stays in bounds.
  a.comment.assign(rec + kEndRecordSize, get16(rec + end::kCommentLength));

  // A ZIP64 locator sits right before the end record.
  std::uint64_t directory_end = a.end_record_offset;
  if (a.end_record_offset >= kZip64LocatorSize) {
    char loc[kZip64LocatorSize];
    source_->read(a.end_record_offset - kZip64LocatorSize, loc, sizeof loc);
    if (get32(loc) == kZip64LocatorSig) {
      std::uint64_t record_offset = get64(loc + locator::kEndRecordOffset);
      // The ZIP64 record must fit completely before the locator. The tests are phrased as
      // differences so they cannot wrap.
      if (record_offset > a.end_record_offset - kZip64LocatorSize ||
          a.end_record_offset - kZip64LocatorSize - record_offset < kZip64EndRecordSize) {
        corrupt("the ZIP64 end record lies outside the archive");
      }
      char r[kZip64EndRecordSize];
      source_->read(record_offset, r, sizeof r);
      if (get32(r) != kZip64EndRecordSig)
        corrupt("the ZIP64 locator points to no ZIP64 end record");
      // The ZIP64 values replace every plain field, not only the all-ones ones.
      a.zip64 = true;
      a.disk_number = get32(r + end64::kDiskNumber);
      a.central_directory_disk = get32(r + end64::kCentralDirectoryDisk);
      a.entries_on_disk = get64(r + end64::kEntriesOnDisk);
      a.total_entries = get64(r + end64::kTotalEntries);
      a.central_directory_size = get64(r + end64::kCentralDirectorySize);
      a.central_directory_offset = get64(r + end64::kCentralDirectoryOffset);
      directory_end = record_offset;
    }
  }
  // The central directory ends where the end records begin; anything else
  // means the sizes are wrong or bytes were added in front of the archive.
  if (a.central_directory_offset > directory_end ||
      directory_end - a.central_directory_offset != a.central_directory_size) {
    corrupt("the central directory does not end where the end record begins");
  }
}

void ZipReader::read_central_directory() {
  const ArchiveInfo& a = archive_;
  const std::size_t cd_size = static_cast<std::size_t>(a.central_directory_size);
  // An empty directory skips the signature check and is valid only if the end record counts zero
  // entries.
  if (cd_size > 0) {
    // Check the first signature before taking memory for the rest.
    char sig[4];
    if (cd_size < sizeof sig) corrupt("truncated central directory");
    source_->read(a.central_directory_offset, sig, sizeof sig);
    if (get32(sig) != kCentralHeaderSig) corrupt("bad central directory signature");
  }
  std::string cd(cd_size, '\0');
  source_->read(a.central_directory_offset, cd.data(), cd_size);

  // A header takes at least 46 bytes, which bounds the count.
  entries_.reserve(static_cast<std::size_t>(
      std::min<std::uint64_t>(a.total_entries, cd_size / kCentralHeaderSize)));
  std::size_t pos = 0;
  while (pos < cd_size) {
    if (cd_size - pos < kCentralHeaderSize) corrupt("truncated central directory");
    const char* h = cd.data() + pos;
    if (get32(h) != kCentralHeaderSig) corrupt("bad central directory signature");
    std::size_t n = get16(h + central::kNameLength);
    std::size_t m = get16(h + central::kExtraLength);
    std::size_t k = get16(h + central::kCommentLength);
    // The earlier check guarantees at least one header's worth of bytes here, so this subtraction
    // cannot wrap.
    if (cd_size - pos - kCentralHeaderSize < n + m + k) corrupt("truncated central directory");
    CentralEntry& e = entries_.emplace_back();
    e.version_made_by = get16(h + central::kVersionMadeBy);
    e.version_needed = get16(h + central::kVersionNeeded);
    e.flags = get16(h + central::kFlags);
    e.method = get16(h + central::kMethod);
    e.mod_time = get16(h + central::kModTime);
    e.mod_date = get16(h + central::kModDate);
    e.crc32 = get32(h + central::kCrc32);
    e.internal_attributes = get16(h + central::kInternalAttributes);
    e.external_attributes = get32(h + central::kExternalAttributes);
    const char* var = h + kCentralHeaderSize;
    e.name.assign(var, n);
    e.extra.assign(var + n, m);
    e.comment.assign(var + n + m, k);
    // Must follow the assignment of e.extra, because resolve_zip64 searches it for the ZIP64
    // block.
    resolve_zip64(e, get32(h + central::kUncompressedSize), get32(h + central::kCompressedSize),
                  get32(h + central::kLocalHeaderOffset), get16(h + central::kDiskNumberStart));
    pos += kCentralHeaderSize + n + m + k;
  }
  if (entries_.size() != a.total_entries) {
    corrupt("the end record counts " + std::to_string(a.total_entries) +
            " entries, the central directory holds " + std::to_string(entries_.size()));
  }
  by_name_.reserve(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    // insert_or_assign makes the last duplicate win. The views are safe because entries_ receives
    // no more elements after this.
    by_name_.insert_or_assign(std::string_view(entries_[i].name), i);
  }
}

const CentralEntry* ZipReader::find(std::string_view name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : &entries_[it->second];
}

LocalRecord ZipReader::local_record(const CentralEntry& e) const {
  // Local records must lie before the central directory, not merely inside the file.
  const std::uint64_t limit = archive_.central_directory_offset;
  // Reads header and name in one go, sized by the central name so they can be compared.
  const std::size_t want = kLocalHeaderSize + e.name.size();
  if (e.local_header_offset > limit || limit - e.local_header_offset < want) {
    corrupt(entry_label(e) + ": local header lies outside the entry data");
  }
  std::string h(want, '\0');
  source_->read(e.local_header_offset, h.data(), want);
  if (get32(h.data()) != kLocalHeaderSig) corrupt(entry_label(e) + ": bad local header signature");
  LocalRecord r;
  r.offset = e.local_header_offset;
  r.name_length = get16(h.data() + local::kNameLength);
  r.extra_length = get16(h.data() + local::kExtraLength);
  r.compressed_size = get32(h.data() + local::kCompressedSize);
  r.uncompressed_size = get32(h.data() + local::kUncompressedSize);
  if (r.name_length != e.name.size() ||
      std::string_view(h).substr(kLocalHeaderSize) != std::string_view(e.name)) {
    corrupt(entry_label(e) + ": the local header names another entry");
  }
  // The local extra field is only known now, and it may push the data start past the limit.
  if (r.data_offset() > limit)
    corrupt(entry_label(e) + ": local header lies outside the entry data");
  return r;
}

std::string ZipReader::read(const CentralEntry& e) const {
  const std::string label = entry_label(e);
  // Encryption and the method are checked before any local data is touched.
  if (e.flags & (kFlagEncrypted | kFlagStrongEncryption)) {
    throw ZipError(label + " is encrypted, which is not supported");
  }
  if (e.method != kMethodStored && e.method != kMethodDeflated) {
    throw ZipError(label + " uses compression method " + std::to_string(e.method) +
                   ", which is not supported");
  }
  LocalRecord r = local_record(e);
  const std::uint64_t data = r.data_offset();
  // local_record() guarantees data does not exceed the limit, so this subtraction cannot wrap.
  if (e.compressed_size > archive_.central_directory_offset - data) {
    corrupt(label + ": data runs past the entry data");
  }
  std::string out;
  if (e.method == kMethodStored) {
    if (e.compressed_size != e.uncompressed_size) corrupt(label + ": stored sizes differ");
    out.resize(static_cast<std::size_t>(e.compressed_size));
    source_->read(data, out.data(), out.size());
  } else {
    // Rejects declared sizes that deflate cannot reach from this many compressed bytes, before the
    // output buffer is allocated. The + 1 leaves slack for very small inputs.
    if (e.uncompressed_size / kMaxDeflateRatio > e.compressed_size + 1) {
      corrupt(label + ": declared size is impossible for its compressed size");
    }
    std::string in(static_cast<std::size_t>(e.compressed_size), '\0');
    source_->read(data, in.data(), in.size());
    out = inflate_entry(in, e.uncompressed_size, label);
  }
  // Both methods are checked against the central CRC.
  if (crc32_of(out) != e.crc32) corrupt(label + ": CRC-32 mismatch");
  return out;
}

std::optional<std::string> ZipReader::read(std::string_view name) const {
  const CentralEntry* e = find(name);
  // nullopt means only that no entry has this name; a damaged entry still throws.
  if (e == nullptr) return std::nullopt;
  return read(*e);
}

std::optional<std::string> ZipReader::rewrite_obstacle() const {
  const ArchiveInfo& a = archive_;
  // Archive-level reasons come first; after that, the first offending entry in directory order is
  // named.
  if (a.zip64) return "the archive has ZIP64 end records";
  // Counts that differ show a directory split over disks even when both disk numbers are 0.
  if (a.disk_number != 0 || a.central_directory_disk != 0 || a.entries_on_disk != a.total_entries) {
    return "the archive spans several disks";
  }
  for (const CentralEntry& e : entries_) {
    if (e.zip64) return entry_label(e) + " has ZIP64 fields";
    if (e.disk_number_start != 0) return entry_label(e) + " lies on another disk";
    // A data descriptor leaves the local header's sizes at 0, and record_size() depends on those
    // sizes.
    if (e.flags & kFlagDataDescriptor) {
      return entry_label(e) + " keeps its sizes in a data descriptor";
    }
  }
  return std::nullopt;
}

}  // namespace haulvane::pak
