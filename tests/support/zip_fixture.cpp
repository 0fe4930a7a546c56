/*
 * Writes and checks zip archives for the pak tests. expect_rewrite_of checks a rewritten archive
 * record by record against its source and the entry map it applied. The outside checks run
 * Python's zipfile and unzip through a shell. RandomArchive writes archives with random fields and
 * then draws entry maps over the names it wrote, so write() comes before map().
 */
#include "support/zip_fixture.h"

#include "pak/vehicle_layout.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include <gtest/gtest.h>

#include "core/little_endian.h"
#include "pak/zip_format.h"
#include "pak/zip_reader.h"
#include "pak/zip_writer.h"

namespace haulvane::testing {

std::string truck(const std::string& rest) {
  return std::string(pak::TRUCKS_ZIP_PREFIX) + rest;
}

namespace fs = std::filesystem;

namespace {

// Wraps s in single quotes, inside which the shell takes every character literally. Each quote
// inside closes the string, adds an escaped quote and reopens it, so it's becomes 'it'\''s'.
std::string shell_quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out.push_back(c);
    }
  }
  return out + "'";
}

// Runs a shell command; returns its exit status and what it printed.
std::pair<int, std::string> run_command(const std::string& command) {
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) throw std::runtime_error("cannot run: " + command);
  std::string out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // pclose gives the wait status, not the exit code: on Linux an exit of 1 arrives as 256.
  // unzip_check decodes it with WEXITSTATUS, while run_python reports the raw number.
  int status = ::pclose(p);
  return {status, out};
}

// Prints one line per archive, empty when testzip finds every entry good. Newlines in an error
// text are replaced so that python_zip_check can pair the lines with the archives.
const char* kCheckScript = R"(
import sys, zipfile
for path in sys.argv[1:]:
    try:
        with zipfile.ZipFile(path) as z:
            bad = z.testzip()
            print("" if bad is None else "testzip: bad entry %r" % bad)
    except Exception as e:
        print(("%s: %s" % (type(e).__name__, e)).replace("\n", " "))
)";

struct RawLocal {
  std::uint32_t signature = 0;
  std::uint16_t version_needed = 0, flags = 0, method = 0, mod_time = 0, mod_date = 0;
  std::uint32_t crc32 = 0, compressed_size = 0, uncompressed_size = 0;
  std::uint16_t name_length = 0, extra_length = 0;
};

RawLocal raw_local(const std::string& b, std::uint64_t at) {
  using namespace pak::zip;
  using namespace little_endian;
  RawLocal h;
  // Comparing size - at only after at <= size is known keeps the subtraction from wrapping. A
  // short buffer records a failure and returns all zeros, so the caller's checks fail instead of
  // reading past the end.
  if (at > b.size() || b.size() - at < kLocalHeaderSize) {
    ADD_FAILURE() << "no local header at " << at;
    return h;
  }
  const char* p = b.data() + at;
  h.signature = get32(p + local::kSignature);
  h.version_needed = get16(p + local::kVersionNeeded);
  h.flags = get16(p + local::kFlags);
  h.method = get16(p + local::kMethod);
  h.mod_time = get16(p + local::kModTime);
  h.mod_date = get16(p + local::kModDate);
  h.crc32 = get32(p + local::kCrc32);
  h.compressed_size = get32(p + local::kCompressedSize);
  h.uncompressed_size = get32(p + local::kUncompressedSize);
  h.name_length = get16(p + local::kNameLength);
  h.extra_length = get16(p + local::kExtraLength);
  return h;
}

std::string slice(const std::string& b, std::uint64_t at, std::uint64_t n) {
  // substr throws for a start past the end, so such a start gives an empty string; a count past
  // the end is cut to what is left.
  return at > b.size() ? std::string() : b.substr(at, n);
}

}  // namespace

// The output must list the source's entries in their order, then each map name the source lacks,
// in map order. offset tracks where each local record must begin, so records lie back to back from
// 0. Replaced and added entries become stored records of the map's bytes with zero time and date
// and no local extra. Every other entry keeps its local record byte for byte.
void expect_rewrite_of(const std::string& src, const std::string& out, const pak::EntryMap& map) {
  using namespace pak;
  ZipReader s = ZipReader::from_memory(src);
  ZipReader o = ZipReader::from_memory(out);
  std::vector<const EntryMap::Entry*> added;
  for (const EntryMap::Entry& e : map) {
    if (s.find(e.name) == nullptr) added.push_back(&e);
  }
  // ASSERT returns at once on a count mismatch, because the loops below index o.entries() by
  // position.
  ASSERT_EQ(o.entries().size(), s.entries().size() + added.size());
  std::uint64_t offset = 0;

  // A stored record with the new bytes at `offset`, local and central.
  auto expect_written = [&](const CentralEntry& oe, const std::string& bytes,
                            std::uint16_t version_needed, std::uint16_t flags) {
    RawLocal l = raw_local(out, offset);
    EXPECT_EQ(l.signature, zip::kLocalHeaderSig);
    EXPECT_EQ(l.version_needed, version_needed);
    EXPECT_EQ(l.flags, flags);
    EXPECT_EQ(l.method, zip::kMethodStored);
    EXPECT_EQ(l.mod_time, 0);
    EXPECT_EQ(l.mod_date, 0);
    EXPECT_EQ(l.crc32, crc32_of(bytes));
    EXPECT_EQ(l.compressed_size, bytes.size());
    EXPECT_EQ(l.uncompressed_size, bytes.size());
    EXPECT_EQ(l.name_length, oe.name.size());
    EXPECT_EQ(l.extra_length, 0);
    EXPECT_EQ(slice(out, offset + zip::kLocalHeaderSize, oe.name.size()), oe.name);
    EXPECT_TRUE(slice(out, offset + zip::kLocalHeaderSize + oe.name.size(), bytes.size()) == bytes);
    EXPECT_EQ(oe.method, zip::kMethodStored);
    EXPECT_EQ(oe.crc32, crc32_of(bytes));
    EXPECT_EQ(oe.compressed_size, bytes.size());
    EXPECT_EQ(oe.uncompressed_size, bytes.size());
    EXPECT_TRUE(o.read(oe) == bytes);
    // The next record starts after the header, the name and the stored bytes: a 10-byte name with
    // 5 bytes of content moves offset by kLocalHeaderSize + 15.
    offset += zip::kLocalHeaderSize + oe.name.size() + bytes.size();
  };

  for (std::size_t i = 0; i < s.entries().size(); ++i) {
    const CentralEntry& se = s.entries()[i];
    const CentralEntry& oe = o.entries()[i];
    SCOPED_TRACE("entry " + std::to_string(i) + " " + quoted_name(se.name));
    EXPECT_EQ(oe.local_header_offset, offset);
    EXPECT_EQ(oe.name, se.name);
    EXPECT_EQ(oe.version_made_by, se.version_made_by);
    EXPECT_EQ(oe.version_needed, se.version_needed);
    EXPECT_EQ(oe.flags, se.flags);
    // Time and date are zeroed in the central directory for every entry, copied ones included.
    EXPECT_EQ(oe.mod_time, 0);
    EXPECT_EQ(oe.mod_date, 0);
    EXPECT_EQ(oe.disk_number_start, 0u);
    EXPECT_EQ(oe.internal_attributes, se.internal_attributes);
    EXPECT_EQ(oe.external_attributes, se.external_attributes);
    EXPECT_EQ(oe.extra, se.extra);
    EXPECT_EQ(oe.comment, se.comment);
    // A source name that the map holds gets the map's bytes but keeps the source's version_needed
    // and flags.
    if (const std::string* bytes = map.find(se.name)) {
      expect_written(oe, *bytes, se.version_needed, se.flags);
      continue;
    }
    EXPECT_EQ(oe.method, se.method);
    EXPECT_EQ(oe.crc32, se.crc32);
    EXPECT_EQ(oe.compressed_size, se.compressed_size);
    EXPECT_EQ(oe.uncompressed_size, se.uncompressed_size);
    // record_size comes from the source's local record, so the copied record must match it in
    // length and in every byte.
    std::uint64_t size = s.local_record(se).record_size();
    EXPECT_TRUE(slice(out, offset, size) == slice(src, se.local_header_offset, size))
        << "the copied local record differs";
    EXPECT_TRUE(o.read(oe) == s.read(se));
    offset += size;
  }
  for (std::size_t j = 0; j < added.size(); ++j) {
    const CentralEntry& oe = o.entries()[s.entries().size() + j];
    SCOPED_TRACE("added " + quoted_name(added[j]->name));
    EXPECT_EQ(oe.local_header_offset, offset);
    EXPECT_EQ(oe.name, added[j]->name);
    EXPECT_EQ(oe.version_made_by, zip::kGameVersionMadeBy);
    EXPECT_EQ(oe.version_needed, zip::kVersionNeededStored);
    // Flags stay 0 but for the UTF-8 mark of a name beyond ASCII.
    const bool ascii = std::all_of(oe.name.begin(), oe.name.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // Any byte at or above 0x80 marks the name as beyond ASCII.
    const std::uint16_t flags = ascii ? 0 : zip::kFlagUtf8;
    EXPECT_EQ(oe.flags, flags);
    EXPECT_EQ(oe.mod_time | oe.mod_date | oe.internal_attributes, 0);
    EXPECT_EQ(oe.external_attributes | oe.disk_number_start, 0u);
    EXPECT_EQ(oe.extra, "");
    EXPECT_EQ(oe.comment, "");
    expect_written(oe, added[j]->bytes, zip::kVersionNeededStored, flags);
  }
  const ArchiveInfo& a = o.archive();
  EXPECT_FALSE(a.zip64);
  EXPECT_EQ(a.disk_number | a.central_directory_disk, 0u);
  EXPECT_EQ(a.entries_on_disk, o.entries().size());
  // The central directory must start where the last local record ends, and the end record must
  // close the file right after it.
  EXPECT_EQ(a.central_directory_offset, offset);
  EXPECT_EQ(a.comment, "");
  EXPECT_EQ(out.size(), offset + a.central_directory_size + zip::kEndRecordSize);
}

void write_game_archive(const fs::path& path, const ArchiveFiles& files) {
  pak::ZipWriter w = pak::ZipWriter::to_file(path);
  for (const auto& [name, content] : files) w.add(name, content);
  w.finish();
}

std::string game_archive_bytes(const ArchiveFiles& files) {
  pak::ZipWriter w = pak::ZipWriter::in_memory();
  for (const auto& [name, content] : files) w.add(name, content);
  w.finish();
  return w.bytes();
}

std::string run_python(const std::string& script, const std::vector<std::string>& args) {
  // The script is passed as the -c argument. Each of args, shell-quoted, becomes sys.argv[1],
  // sys.argv[2] and so on.
  std::string command = "python3 -c " + shell_quote(script);
  for (const std::string& a : args) command += " " + shell_quote(a);
  auto [status, out] = run_command(command);
  if (status != 0) {
    throw std::runtime_error("python3 failed (" + std::to_string(status) + "): " + out);
  }
  return out;
}

std::vector<std::string> python_zip_check(const std::vector<fs::path>& archives) {
  std::vector<std::string> args;
  for (const fs::path& p : archives) args.push_back(p.string());
  std::string out = run_python(kCheckScript, args);
  std::vector<std::string> results;
  std::size_t pos = 0;
  // Splitting stops at the end of the text, so a final newline adds no empty result, but an empty
  // line inside still counts. An output of a newline, then BadZipFile: x and a newline, gives an
  // empty result and BadZipFile: x.
  while (pos < out.size()) {
    std::size_t nl = out.find('\n', pos);
    if (nl == std::string::npos) nl = out.size();
    results.push_back(out.substr(pos, nl - pos));
    pos = nl + 1;
  }
  // A count that differs from the number of archives, as when Python prints something extra,
  // throws with the whole output.
  if (results.size() != archives.size()) {
    throw std::runtime_error("python3 gave " + std::to_string(results.size()) + " results for " +
                             std::to_string(archives.size()) + " archives: " + out);
  }
  return results;
}

std::string python_zip_check(const fs::path& archive) {
  return python_zip_check(std::vector<fs::path>{archive}).at(0);
}

std::string unzip_check(const fs::path& archive) {
  // 2>&1 folds unzip's error output into what is captured.
  auto [status, out] = run_command("unzip -tqq " + shell_quote(archive.string()) + " 2>&1");
  if (status == 0) return "";
  // unzip warns about an archive without entries, which is still a valid one.
  if (WEXITSTATUS(status) == 1 && out.find("zipfile is empty") != std::string::npos &&
      std::count(out.begin(), out.end(), '\n') == 1) {
    return "";
  }
  return "unzip -t exited with " + std::to_string(status) + ": " + out;
}

std::string outside_zip_check(const fs::path& archive) {
  std::string python = python_zip_check(archive);
  std::string unzip = unzip_check(archive);
  // The result is empty when both checks pass; otherwise it is unzip's text alone, python: plus
  // Python's complaint, or both joined by a semicolon.
  if (python.empty()) return unzip;
  return unzip.empty() ? "python: " + python : "python: " + python + "; " + unzip;
}

void RandomArchive::write(const fs::path& path) {
  using namespace pak;
  // names_ is cleared so that map() draws only from this archive's names.
  names_.clear();
  ArchiveOptions archive;
  if (chance(0.5)) archive.comment = text(between(1, 40));
  ZipWriter w = ZipWriter::to_file(path, archive);
  int count = between(0, 12);
  for (int i = 0; i < count; ++i) {
    EntryOptions o;
    std::string name, content;
    // About one entry in seven reuses an earlier name, so an archive can hold duplicate names.
    if (!names_.empty() && chance(0.15)) {
      name = names_[between(0, static_cast<int>(names_.size()) - 1)];
    } else {
      name = fresh_name();
    }
    // One entry in ten becomes a directory: its name gains a slash and its content stays empty.
    if (chance(0.1)) {
      o = EntryOptions::directory();
      name += "/";
    } else {
      content = bytes(between(0, 3000));
      if (chance(0.4)) o.method = zip::kMethodDeflated;
    }
    if (chance(0.3)) o.flags |= pick<std::uint16_t>({0x0002, 0x0004, 0x0006});
    o.version_made_by = pick<std::uint16_t>({63, 20, 0x031E, 0x0B17});
    if (chance(0.3)) o.version_needed = pick<std::uint16_t>({10, 20});
    o.mod_time = static_cast<std::uint16_t>(rng_());
    o.mod_date = static_cast<std::uint16_t>(rng_());
    o.internal_attributes = static_cast<std::uint16_t>(between(0, 1));
    o.external_attributes = chance(0.5) ? static_cast<std::uint32_t>(rng_()) : 0;
    o.local_extra = extra();
    o.central_extra = extra();
    // The byte 0xC3 only enters a name through the UTF-8 letter that fresh_name may append, so
    // this finds those names, reused ones included.
    if (name.find('\xc3') != std::string::npos) {
      o.flags |= zip::kFlagUtf8;
      // unzip misreads a UTF-8 name whose local and central extra fields
      // differ, as they do once the entry is replaced.
      o.local_extra.clear();
      o.central_extra.clear();
    }
    if (chance(0.3)) o.comment = text(between(1, 20));
    w.add(name, content, o);
    names_.push_back(name);
  }
  w.finish();
}

pak::EntryMap RandomArchive::map() {
  pak::EntryMap m;
  // One map in ten is empty. Otherwise each written name has a 30% chance of new bytes, and
  // directory names always get empty ones.
  if (chance(0.1)) return m;
  for (const std::string& name : names_) {
    if (chance(0.3)) m.set(name, name.back() == '/' ? "" : bytes(between(0, 2000)));
  }
  for (int i = between(0, 3); i > 0; --i) m.set(fresh_name(), bytes(between(0, 500)));
  // Three maps in ten set the first entry's name a second time with other bytes.
  if (!m.empty() && chance(0.3)) m.set(m.entries()[0].name, bytes(between(0, 100)));
  return m;
}

bool RandomArchive::chance(double p) {
  return std::uniform_real_distribution<double>(0, 1)(rng_) < p;
}

int RandomArchive::between(int lo, int hi) {
  // Both bounds are included, so between(0, 12) gives 13 possible counts.
  return std::uniform_int_distribution<int>(lo, hi)(rng_);
}

std::string RandomArchive::text(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(between(0x20, 0x7E)));
  return s;
}

std::string RandomArchive::bytes(int n) {
  // Half the time the result is repeated assignment lines cut to exactly n bytes. Otherwise each
  // byte is the low eight bits of a random draw.
  if (chance(0.5)) {  // compressible, like the game's text files
    std::string s;
    while (static_cast<int>(s.size()) < n)
      s += "param_" + std::to_string(between(0, 99)) + " = 1;\n";
    return s.substr(0, n);
  }
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng_());
  return s;
}

std::string RandomArchive::fresh_name() {
  std::string name;
  // A name has one to three slash-joined parts. Each part is a lowercase letter plus up to ten
  // characters from a small set, with a 5% chance of a UTF-8 letter at its end.
  for (int part = between(1, 3); part > 0; --part) {
    if (!name.empty()) name += "/";
    name += static_cast<char>(between('a', 'z'));
    for (int i = between(0, 10); i > 0; --i)
      name += pick<char>({'a', 'k', 'z', '0', '9', '_', '.'});
    if (chance(0.05)) name += "\xc3\xbc";  // a UTF-8 letter
  }
  // Every name ends with an underscore and counter_, which rises with each call.
  return name + "_" + std::to_string(counter_++);
}

std::string RandomArchive::extra() {
  std::string e;
  // Zero to two blocks, each a little-endian 16-bit id and a 16-bit length equal to its data's
  // size, followed by that many printable bytes, at most 12.
  for (int blocks = between(0, 2); blocks > 0; --blocks) {
    std::string data = text(between(0, 12));
    little_endian::put16(e, pick<std::uint16_t>({0x4242, 0x6B6B, 0xF00D}));
    little_endian::put16(e, static_cast<std::uint16_t>(data.size()));
    e += data;
  }
  return e;
}

}  // namespace haulvane::testing
