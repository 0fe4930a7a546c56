#include "pak/zip_rewrite.h"

#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "pak/zip_format.h"
#include "pak/zip_reader.h"
#include "pak/zip_writer.h"
#include "platform/durable_file.h"
#include "platform/file_io.h"

namespace haulvane::pak {

namespace fs = std::filesystem;
using namespace zip;

namespace {

// One local record of the new archive.
struct Piece {
  enum class Kind { kCopy, kReplace, kAdd };
  Kind kind = Kind::kCopy;
  const CentralEntry* source = nullptr;  // kCopy, kReplace
  std::size_t map_index = 0;             // kReplace, kAdd
  std::uint64_t source_offset = 0;       // kCopy: where the record starts in the pak
  std::uint64_t size = 0;                // bytes of the whole local record
  std::uint64_t new_offset = 0;
};

struct Plan {
  std::vector<Piece> pieces;
  std::vector<std::uint32_t> crcs;  // per entry map index
  std::uint64_t central_directory_offset = 0;
  std::uint64_t central_directory_size = 0;
  std::uint64_t archive_size = 0;
};

// Added entries carry the game's flags (none), except that a name beyond
// ASCII is marked as UTF-8, which it is: otherwise readers take it for CP437.
std::uint16_t added_flags(std::string_view name) {
  for (unsigned char c : name) {
    if (c >= 0x80) return kFlagUtf8;
  }
  return 0;
}

// A replaced entry keeps its flags, but for encryption: the new bytes are
// plain, and a kept flag would make readers try to decrypt them.
std::uint16_t replaced_flags(const CentralEntry& e) {
  return e.flags & ~(kFlagEncrypted | kFlagStrongEncryption);
}

[[noreturn]] void refuse(const std::string& why) {
  throw ZipError(why);
}

void check_fits(std::uint64_t value, const char* what) {
  if (value > kMaxPlainSize) {
    refuse(std::string(what) + " would reach 4 GiB, which needs ZIP64");
  }
}

// The local record of an entry copied unchanged, checked against the central
// directory so that the copy can never write something other than the entry.
LocalRecord checked_local_record(const ZipReader& reader, const CentralEntry& e) {
  LocalRecord r = reader.local_record(e);
  const std::string label = "entry " + quoted_name(e.name);
  if (r.compressed_size == kMax32 || r.uncompressed_size == kMax32) {
    refuse(label + " has ZIP64 fields in its local header");
  }
  if (r.compressed_size != e.compressed_size) {
    refuse(label + ": the local header gives another size than the central directory");
  }
  if (r.compressed_size > reader.archive().central_directory_offset - r.data_offset()) {
    refuse(label + ": data runs past the entry data");
  }
  return r;
}

Plan make_plan(const ZipReader& reader, const EntryMap& entries) {
  if (std::optional<std::string> why = reader.rewrite_obstacle()) refuse(*why);
  Plan plan;
  plan.crcs.assign(entries.size(), 0);
  std::vector<bool> written(entries.size(), false);
  plan.pieces.reserve(reader.entries().size() + entries.size());
  std::uint64_t offset = 0;
  std::uint64_t cd_size = 0;
  auto place = [&](Piece p, std::uint64_t header_size) {
    check_fits(offset, "an entry offset");
    p.new_offset = offset;
    offset += p.size;
    cd_size += header_size;
    plan.pieces.push_back(p);
  };

  for (const CentralEntry& e : reader.entries()) {
    Piece p;
    p.source = &e;
    std::size_t index = entries.index_of(e.name);
    if (index != EntryMap::npos) {
      const std::string& bytes = entries.entries()[index].bytes;
      check_fits(bytes.size(), "an entry size");
      p.kind = Piece::Kind::kReplace;
      p.map_index = index;
      p.size = kLocalHeaderSize + e.name.size() + bytes.size();
      written[index] = true;
    } else {
      LocalRecord r = checked_local_record(reader, e);
      p.kind = Piece::Kind::kCopy;
      p.source_offset = r.offset;
      p.size = r.record_size();
    }
    place(p, kCentralHeaderSize + e.name.size() + e.extra.size() + e.comment.size());
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (written[i]) continue;
    const EntryMap::Entry& added = entries.entries()[i];
    if (added.name.size() > kMaxNameLength) {
      refuse("the entry name of " + std::to_string(added.name.size()) +
             " bytes is longer than a ZIP field holds");
    }
    check_fits(added.bytes.size(), "an entry size");
    Piece p;
    p.kind = Piece::Kind::kAdd;
    p.map_index = i;
    p.size = kLocalHeaderSize + added.name.size() + added.bytes.size();
    place(p, kCentralHeaderSize + added.name.size());
  }
  if (plan.pieces.size() > kMaxEntries) {
    refuse(std::to_string(plan.pieces.size()) +
           " entries are more than a ZIP archive without ZIP64 holds");
  }
  check_fits(offset, "the central directory offset");
  check_fits(cd_size, "the central directory size");
  plan.central_directory_offset = offset;
  plan.central_directory_size = cd_size;
  plan.archive_size = offset + cd_size + kEndRecordSize;
  // Every key is written, in place or at the end.
  for (std::size_t i = 0; i < entries.size(); ++i) {
    plan.crcs[i] = crc32_of(entries.entries()[i].bytes);
  }
  return plan;
}

// The header fields of an entry the rewrite writes itself, replaced or added:
// stored, zero time and date, the new CRC and length.
SharedHeader written_fields(const Plan& plan, const Piece& p, const EntryMap& entries) {
  const EntryMap::Entry& entry = entries.entries()[p.map_index];
  SharedHeader h;
  if (p.kind == Piece::Kind::kReplace) {
    h.version_needed = p.source->version_needed;
    h.flags = replaced_flags(*p.source);
  } else {
    h.version_needed = kVersionNeededStored;
    h.flags = added_flags(entry.name);
  }
  h.method = kMethodStored;
  h.crc32 = plan.crcs[p.map_index];
  h.compressed_size = h.uncompressed_size = static_cast<std::uint32_t>(entry.bytes.size());
  h.name = entry.name;
  return h;
}

void write_local(platform::OutputFile& out, const Plan& plan, const Piece& p,
                 const EntryMap& entries) {
  std::string head;
  append_local_header(head, LocalHeader{written_fields(plan, p, entries)});
  out.write(head);
  out.write(entries.entries()[p.map_index].bytes);
}

CentralHeader central_for(const Plan& plan, const Piece& p, const EntryMap& entries) {
  CentralHeader h;
  if (p.kind != Piece::Kind::kCopy) h = CentralHeader{written_fields(plan, p, entries)};
  h.local_header_offset = static_cast<std::uint32_t>(p.new_offset);
  if (p.kind == Piece::Kind::kAdd) return h;  // the game's made-by, no attributes

  const CentralEntry& e = *p.source;
  h.version_made_by = e.version_made_by;
  h.internal_attributes = e.internal_attributes;
  h.external_attributes = e.external_attributes;
  h.extra = e.extra;
  h.comment = e.comment;
  if (p.kind == Piece::Kind::kCopy) {
    h.version_needed = e.version_needed;
    h.flags = e.flags;
    h.method = e.method;
    h.crc32 = e.crc32;
    h.compressed_size = static_cast<std::uint32_t>(e.compressed_size);
    h.uncompressed_size = static_cast<std::uint32_t>(e.uncompressed_size);
    h.name = e.name;
  }
  return h;
}

// Writes the new archive into `tmp`, synced and closed. The pak is only read.
void write_new_archive(const fs::path& pak, const fs::path& tmp, const EntryMap& entries,
                       bool& tmp_opened) {
  auto source = std::make_unique<FileSource>(pak);
  const platform::InputFile& in = source->file();
  std::optional<ZipReader> reader;
  Plan plan;
  try {
    reader.emplace(std::move(source));
    plan = make_plan(*reader, entries);
  } catch (const ZipError& e) {
    throw ZipError("cannot rewrite " + pak.string() + ": " + e.what());
  }

  platform::OutputFile out = platform::OutputFile::create_or_truncate(tmp);
  tmp_opened = true;
  // The new file takes the old one's place, so it keeps its access rights; a
  // system that will not copy them still gets the archive.
  std::error_code mode_ec;
  fs::permissions(tmp, fs::status(pak, mode_ec).permissions(), fs::perm_options::replace, mode_ec);
  // Unchanged records that follow each other in the pak go out as one copy.
  std::uint64_t run_start = 0, run_size = 0;
  auto flush_run = [&] {
    if (run_size > 0) out.copy_from(in, run_start, run_size);
    run_size = 0;
  };
  for (const Piece& p : plan.pieces) {
    if (p.kind == Piece::Kind::kCopy) {
      if (run_size > 0 && run_start + run_size == p.source_offset) {
        run_size += p.size;
      } else {
        flush_run();
        run_start = p.source_offset;
        run_size = p.size;
      }
      continue;
    }
    flush_run();
    write_local(out, plan, p, entries);
  }
  flush_run();

  std::string record;
  for (const Piece& p : plan.pieces) {
    record.clear();
    append_central_header(record, central_for(plan, p, entries));
    out.write(record);
  }
  EndRecord end;
  end.entries_on_disk = end.total_entries = static_cast<std::uint16_t>(plan.pieces.size());
  end.central_directory_size = static_cast<std::uint32_t>(plan.central_directory_size);
  end.central_directory_offset = static_cast<std::uint32_t>(plan.central_directory_offset);
  record.clear();
  append_end_record(record, end);
  out.write(record);
  if (out.position() != plan.archive_size) {
    throw ZipError("cannot rewrite " + pak.string() + ": the new archive came out at " +
                   std::to_string(out.position()) + " bytes instead of " +
                   std::to_string(plan.archive_size));
  }
  out.sync();
  out.close();
}

}  // namespace

void rewrite_archive(const fs::path& pak, const EntryMap& entries) {
  fs::path tmp = pak;
  tmp += ".tmp";
  bool tmp_opened = false;
  try {
    write_new_archive(pak, tmp, entries, tmp_opened);
    std::error_code ec;
    fs::rename(tmp, pak, ec);
    if (ec) throw fs::filesystem_error("cannot replace the archive", tmp, pak, ec);
  } catch (...) {
    std::error_code ignored;
    if (tmp_opened) fs::remove(tmp, ignored);
    throw;
  }
  fs::path folder = pak.parent_path();
  platform::sync_folder(folder.empty() ? fs::path(".") : folder);

  fs::path cache = pak;
  cache += ".cache";
  std::error_code ec;
  fs::remove(cache, ec);
  if (ec) throw fs::filesystem_error("archive replaced, but cannot delete its cache", cache, ec);
}

}  // namespace haulvane::pak
