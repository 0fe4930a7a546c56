// The ZIP layer: the reader against Python's zipfile and against damaged
// archives, the writer's game style, and the rewrite: copied records byte for
// byte, the header values of replaced and added entries, refusals and failures
// that leave the pak as it was, and a property test over random archives.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/files.h"
#include "pak/entry_map.h"
#include "pak/zip_format.h"
#include "pak/zip_reader.h"
#include "pak/zip_rewrite.h"
#include "pak/zip_writer.h"
#include "platform/file_io.h"
#include "support/test_env.h"
#include "support/zip_fixture.h"

namespace haulvane::pak {
namespace {

namespace fs = std::filesystem;
using haulvane::testing::TempDir;

// value() throws when the read fails, so a missing file stops the test instead of comparing
// against nothing.
std::string bytes_of(const fs::path& p) {
  return read_file_bytes(p).value();
}

// Truncates any existing file, so the helper also replaces earlier contents.
void put_file(const fs::path& p, std::string_view bytes) {
  std::ofstream(p, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Appends to the whole file name, so "x.pak" becomes "x.pak.tmp" rather than having its extension
// replaced.
fs::path with_suffix(fs::path p, const char* suffix) {
  return p += suffix;
}

std::string hex(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  // Two lowercase digits per byte, high nibble first; byte 0x4B gives "4b", the form Python's
  // bytes.hex() prints.
  for (unsigned char c : bytes) out += {kHex[c >> 4], kHex[c & 0xF]};
  return out;
}

// Little-endian: v = 0x1234 writes 0x34 at `at` and 0x12 after it.
void patch16(std::string& b, std::uint64_t at, std::uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}
void patch32(std::string& b, std::uint64_t at, std::uint32_t v) {
  // The low half goes first, so 0x12345678 is stored as 78 56 34 12.
  patch16(b, at, static_cast<std::uint16_t>(v & 0xFFFF));
  patch16(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}

// The ZipError message of `f`, or "" when it did not throw.
std::string zip_error_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const ZipError& e) {
    // Only ZipError is caught; any other exception still leaves the helper and fails the test.
    return e.what();
  }
  return "";
}

std::string read_all(const ZipReader& r) {
  std::string all;
  // Reads every entry in directory order, so damage to any entry's data surfaces as a thrown
  // ZipError.
  for (const CentralEntry& e : r.entries()) all += r.read(e);
  return all;
}

TEST(EntryMap, KeepsFirstInsertionOrderAndReplacesInPlace) {
  // Setting an existing name replaces its bytes where it stands, and a new name goes to the end.
  // Hence "b" stays first with 4, and "c" lands at index 2.
  EntryMap m{{"b", "1"}, {"a", "2"}};
  m.set("c", "3");
  m.set("b", "4");
  std::vector<std::string> order;
  for (const EntryMap::Entry& e : m) order.push_back(e.name + "=" + e.bytes);
  EXPECT_EQ(order, (std::vector<std::string>{"b=4", "a=2", "c=3"}));
  EXPECT_EQ(*m.find("a"), "2");
  EXPECT_EQ(m.find("d"), nullptr);
  EXPECT_EQ(m.index_of("c"), 2u);
}

// One line per entry, in the form the Python side prints below.
std::string describe(const ZipReader& r) {
  // The first line is the archive comment in hex, matching Python's first print.
  std::string out = hex(r.archive().comment) + "\n";
  for (const CentralEntry& e : r.entries()) {
    // These thirteen numbers follow the order of the Python print, so the two outputs can be
    // compared as strings.
    for (std::uint64_t v :
         {std::uint64_t{e.version_made_by}, std::uint64_t{e.version_needed}, std::uint64_t{e.flags},
          std::uint64_t{e.method}, std::uint64_t{e.mod_time}, std::uint64_t{e.mod_date},
          std::uint64_t{e.crc32}, e.compressed_size, e.uncompressed_size,
          std::uint64_t{e.disk_number_start}, std::uint64_t{e.internal_attributes},
          std::uint64_t{e.external_attributes}, e.local_header_offset}) {
      out += std::to_string(v) + " ";
    }
    out += hex(e.name) + " " + hex(e.extra) + " " + hex(e.comment) + " " + hex(r.read(e)) + "\n";
  }
  return out;
}

// Python keeps times as fields, so the script rebuilds the DOS values. For 13:45:10 that is
// (13<<11)|(45<<5)|5 = 28069, and 2020-05-17 gives (40<<9)|(5<<5)|17 = 20657. Names are re-encoded
// to raw bytes as UTF-8 when flag 0x800 is set, else cp437.
const char* kPythonDescribe = R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
print(z.comment.hex())
for i in z.infolist():
    y, mo, d, h, mi, s = i.date_time
    t = (h << 11) | (mi << 5) | (s // 2)
    dd = ((y - 1980) << 9) | (mo << 5) | d
    name = i.orig_filename.encode('utf-8' if i.flag_bits & 0x800 else 'cp437')
    print(i.create_system * 256 + i.create_version, i.reserved * 256 + i.extract_version,
          i.flag_bits, i.compress_type, t, dd, i.CRC, i.compress_size, i.file_size, i.volume,
          i.internal_attr, i.external_attr, i.header_offset, name.hex(), i.extra.hex(),
          i.comment.hex(), z.read(i).hex())
)";

TEST(ZipReader, AgreesWithPythonOnEveryFieldAndContent) {
  TempDir dir;
  fs::path path = dir.path() / "python.zip";
  // The archive mixes a stored entry with a comment, an extra field and attributes; a deflated
  // entry; a directory; a non-ASCII name; an empty deflated entry; and a second "stored.txt".
  testing::run_python(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.comment = b'made elsewhere'
    i = zipfile.ZipInfo('stored.txt', (2020, 5, 17, 13, 45, 10))
    i.comment = b'an entry comment'
    i.extra = b'\x42\x42\x03\x00abc'
    i.external_attr = 0o644 << 16
    z.writestr(i, b'hello stored', compress_type=zipfile.ZIP_STORED)
    i = zipfile.ZipInfo('dir/deflated.cls', (2001, 2, 3, 4, 5, 6))
    z.writestr(i, b'engine { power = 1200 }\n' * 200, compress_type=zipfile.ZIP_DEFLATED)
    z.writestr(zipfile.ZipInfo('dir/'), b'')
    z.writestr('\u00fcml\u00e4ut/name.txt', b'utf-8 name')
    z.writestr('empty.bin', b'', compress_type=zipfile.ZIP_DEFLATED)
    z.writestr('stored.txt', b'a second entry of that name')
)",
                      {path.string()});
  ZipReader r = ZipReader::open(path);
  EXPECT_EQ(describe(r), testing::run_python(kPythonDescribe, {path.string()}));
  EXPECT_EQ(r.read("stored.txt"), "a second entry of that name");  // the last of a name
  EXPECT_EQ(r.read("missing"), std::nullopt);
  // Nothing in a plain archive like this one stops a later rewrite.
  EXPECT_EQ(r.rewrite_obstacle(), std::nullopt);
}

TEST(ZipReader, ReadsZip64FieldsAndRecords) {
  TempDir dir;
  fs::path path = dir.path() / "zip64.zip";
  ArchiveOptions archive;
  archive.zip64_end_record = true;
  ZipWriter w = ZipWriter::to_file(path, archive);
  w.add("plain", "plain entry");
  EntryOptions big = EntryOptions::deflated();
  big.zip64 = true;
  w.add("zip64/deflated", std::string(5000, 'z'), big);
  w.finish();

  ZipReader r = ZipReader::open(path);
  EXPECT_TRUE(r.archive().zip64);
  ASSERT_EQ(r.entries().size(), 2u);
  EXPECT_TRUE(r.entries()[1].zip64);
  EXPECT_EQ(r.entries()[1].uncompressed_size, 5000u);
  // The second record starts after the first one's fixed header, its five-byte name "plain" and
  // its eleven data bytes, so the first local header carries no extra field.
  EXPECT_EQ(r.entries()[1].local_header_offset, zip::kLocalHeaderSize + 5 + 11);
  EXPECT_EQ(r.read("zip64/deflated"), std::string(5000, 'z'));
  EXPECT_EQ(describe(r), testing::run_python(kPythonDescribe, {path.string()}));
  EXPECT_EQ(testing::outside_zip_check(path), "");
}

TEST(ZipReader, FindsTheEndRecordBehindACommentThatHoldsItsSignature) {
  ArchiveOptions options;
  // The comment holds the end-record signature followed by zero bytes. The reader must still take
  // the real end record, or the comment and entry below would come out wrong.
  options.comment = std::string("note PK\x05\x06", 9) + std::string(30, '\0') + "end";
  ZipWriter w = ZipWriter::in_memory(options);
  w.add("a", "x");
  w.finish();
  ZipReader r = ZipReader::from_memory(w.bytes());
  EXPECT_EQ(r.archive().comment, options.comment);
  EXPECT_EQ(r.read("a"), "x");
}

// The central header of entry `i`, found by walking the directory.
std::uint64_t central_at(const ZipReader& r, std::size_t i) {
  // Assumes the central headers lie back to back in the order entries() gives them, each taking
  // its fixed size plus its name, extra and comment.
  std::uint64_t at = r.archive().central_directory_offset;
  for (std::size_t k = 0; k < i; ++k) {
    const CentralEntry& e = r.entries()[k];
    at += zip::kCentralHeaderSize + e.name.size() + e.extra.size() + e.comment.size();
  }
  return at;
}

TEST(ZipReader, RejectsDamagedArchivesWithAClearMessage) {
  // Entry 0 "a.txt" is stored, entry 1 "b.cls" deflated.
  ZipWriter w = ZipWriter::in_memory();
  w.add("a.txt", "hello, world");
  std::string text;
  for (int i = 0; i < 100; ++i) text += "value_" + std::to_string(i) + " = 7\n";
  w.add("b.cls", text, EntryOptions::deflated());
  w.finish();
  const std::string clean = w.bytes();
  const ZipReader r = ZipReader::from_memory(clean);
  ASSERT_EQ(read_all(r), "hello, world" + text);

  using namespace zip;
  // Byte offset of `field` inside entry i's central header.
  auto cd = [&](std::size_t i, std::size_t field) { return central_at(r, i) + field; };
  // The end record is taken as the archive's last kEndRecordSize bytes.
  const std::uint64_t end_record = clean.size() - kEndRecordSize;
  const auto cd_offset = static_cast<std::uint32_t>(r.archive().central_directory_offset);
  // Each case damages one copy of `clean`. The size fields are checked against each other and
  // against the data: "stored sizes" writes 13 where "hello, world" has 12 bytes. "local offset"
  // points into the bytes just before the directory, and "data past directory" gives entry 0 a
  // size of about 16 MiB.
  struct Damage {
    const char* what;
    std::uint64_t at;
    int width;  // bytes of `value` written at `at`, little-endian; 0: cut the archive at `at`
    // "stored byte" writes 'H' at kLocalHeaderSize + 5, just past the five-byte name "a.txt". This
    // turns the first data byte 'h' into 'H' while all sizes stay the same, so only the CRC check
    // can catch it.
    std::uint64_t value;
    bool at_open;  // else found when the entries are read
    // Matched as a substring of the thrown message, so it need not be the whole text.
    const char* message;
  } const cases[] = {
      {"too short", 10, 0, 0, true, "too short"},
      {"no end record", end_record, 0, 0, true, "no end of central directory record"},
      {"directory offset", end_record + end::kCentralDirectoryOffset, 4, cd_offset + 1, true,
       "does not end where the end record begins"},
      {"entry count", end_record + end::kTotalEntries, 2, 3, true, "counts 3 entries"},
      {"central signature", cd(1, 0), 1, 'Q', true, "bad central directory signature"},
      {"central name length", cd(1, central::kNameLength), 2, 0xFFFF, true,
       "truncated central directory"},
      {"ZIP64 marker without its values", cd(0, central::kCompressedSize), 4, kMax32, true,
       "lacks the ZIP64 values"},
      {"local signature", 1, 1, 'Q', false, "bad local header signature"},
      {"local name", kLocalHeaderSize, 1, 'A', false, "names another entry"},
      {"stored byte", kLocalHeaderSize + 5, 1, 'H', false, "CRC-32 mismatch"},
      {"deflated bytes", r.local_record(r.entries()[1]).data_offset(), 1, 0xFF, false,
       "bad compressed data"},
      {"deflated data cut", cd(1, central::kCompressedSize), 4, r.entries()[1].compressed_size / 2,
       false, "compressed data ends early"},
      {"inflated size larger", cd(1, central::kUncompressedSize), 4, text.size() + 1, false,
       "size other than the declared one"},
      {"inflated size smaller", cd(1, central::kUncompressedSize), 4, 10, false,
       "more than its declared size"},
      {"impossible size", cd(1, central::kUncompressedSize), 4, 0x7FFFFFFF, false, "impossible"},
      {"stored sizes", cd(0, central::kUncompressedSize), 4, 13, false, "stored sizes differ"},
      {"data past directory", cd(0, central::kCompressedSize), 4, 0x00FFFFFF, false,
       "data runs past"},
      {"local offset", cd(0, central::kLocalHeaderOffset), 4, cd_offset - 10, false, "outside"},
      {"method", cd(0, central::kMethod), 2, 12, false, "compression method 12"},
      {"encrypted", cd(0, central::kFlags), 2, kFlagEncrypted, false, "encrypted"},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = clean;
    // A width of 0 truncates, and this serves both the too-short case and the missing end record.
    if (c.width == 0) bytes.resize(c.at);
    for (int k = 0; k < c.width; ++k) bytes[c.at + k] = static_cast<char>(c.value >> (8 * k));
    // Cases marked at_open must already throw while the directory is parsed; every other case must
    // open cleanly and fail only when data is read.
    std::string open_error = zip_error_of([&] { ZipReader::from_memory(bytes); });
    if (c.at_open) {
      EXPECT_NE(open_error.find(c.message), std::string::npos) << open_error;
      continue;
    }
    // Asserting here keeps the second from_memory below from throwing out of the test.
    ASSERT_EQ(open_error, "");
    ZipReader damaged = ZipReader::from_memory(bytes);
    std::string read_error = zip_error_of([&] { read_all(damaged); });
    EXPECT_NE(read_error.find(c.message), std::string::npos) << read_error;
  }
}

TEST(ZipWriter, WritesTheGameStyleToFileAndMemoryAlike) {
  TempDir dir;
  testing::ArchiveFiles files = {{"ssl/a/auto_x.cls", "engine {}"}, {"ssl/a/empty", ""}};
  fs::path path = dir.path() / "game.pak";
  testing::write_game_archive(path, files);
  EXPECT_EQ(bytes_of(path), testing::game_archive_bytes(files));
  EXPECT_EQ(testing::outside_zip_check(path), "");
  ZipReader r = ZipReader::open(path);
  // The game style: made by 63, needs 10, stored, and zero times, dates, flags and external
  // attributes on every entry.
  for (const CentralEntry& e : r.entries()) {
    EXPECT_EQ(e.version_made_by, 63);
    EXPECT_EQ(e.version_needed, 10);
    EXPECT_EQ(e.method, zip::kMethodStored);
    EXPECT_EQ(e.mod_time | e.mod_date | e.flags | e.external_attributes, 0u);
  }
  EXPECT_EQ(describe(r), testing::run_python(kPythonDescribe, {path.string()}));
}

// Each test writes the pak at pak_ and keeps its original bytes in source_. That lets the helpers
// compare the result, or show that a refused rewrite left the file untouched.
class RewriteTest : public ::testing::Test {
 protected:
  // Four entries: stored with times and extra fields, deflated, a folder, and
  // a second stored one, under an archive comment.
  void write_source() {
    ArchiveOptions archive;
    archive.comment = "made by the game";
    ZipWriter w = ZipWriter::to_file(pak_, archive);
    EntryOptions dated;
    dated.mod_time = 0x6B2A;
    dated.mod_date = 0x5A31;
    dated.local_extra = std::string("BB\x02\x00LX", 6);  // one extra block each, 0x4242
    // The local and central extra fields differ from each other, so a rewrite that took one from
    // the other would change the bytes.
    dated.central_extra = std::string("BB\x01\x00Z", 5);
    dated.comment = "entry comment";
    dated.external_attributes = 0x20;
    w.add("ssl/trucks/auto_a/auto_a.cls", "engine { power = 100 }", dated);
    EntryOptions deflated = EntryOptions::deflated();
    deflated.mod_time = 1;
    w.add("ssl/trucks/auto_a/wheel.cls", std::string(3000, 'w'), deflated);
    w.add("ssl/trucks/auto_b/", "", EntryOptions::directory());
    w.add("ssl/trucks/auto_b/auto_b.cls", "engine { power = 200 }");
    w.finish();
    source_ = bytes_of(pak_);
  }

  // Rewrites with `map`, then checks the result against the source, the
  // outside tools and the absence of a temp file.
  void rewrite_and_check(const EntryMap& map) {
    rewrite_archive(pak_, map);
    // Checks the new bytes against the source and the map; the pak is renamed into place, so no
    // ".tmp" may remain afterwards.
    testing::expect_rewrite_of(source_, bytes_of(pak_), map);
    EXPECT_FALSE(fs::exists(with_suffix(pak_, ".tmp")));
    EXPECT_EQ(testing::outside_zip_check(pak_), "");
  }

  // Expects `map` to fail with a message holding `message`, leaving the pak
  // byte-identical and no temp file.
  void expect_refused(const EntryMap& map, const std::string& message) {
    std::string error;
    try {
      // Any std::exception counts, since some refusals are not ZipErrors (a failed write or
      // rename).
      rewrite_archive(pak_, map);
    } catch (const std::exception& e) {
      error = e.what();
    }
    EXPECT_NE(error.find(message), std::string::npos) << "error: " << error;
    // Compared with == rather than EXPECT_EQ, so a failure does not print both whole archives.
    EXPECT_TRUE(bytes_of(pak_) == source_) << "the pak changed";
    EXPECT_FALSE(fs::exists(with_suffix(pak_, ".tmp")));
  }

  TempDir dir_;
  fs::path pak_ = dir_.path() / "default_other.pak";
  std::string source_;
};

TEST_F(RewriteTest, ReplacesOneEntryInPlaceAndCopiesTheOthersByteForByte) {
  write_source();
  // The replaced entry keeps index 1 but is written stored, although the source entry was
  // deflated.
  rewrite_and_check({{"ssl/trucks/auto_a/wheel.cls", "wheel { radius = 1.5 }"}});
  ZipReader r = ZipReader::open(pak_);
  EXPECT_EQ(r.entries()[1].name, "ssl/trucks/auto_a/wheel.cls");
  EXPECT_EQ(r.entries()[1].method, zip::kMethodStored);
}

TEST_F(RewriteTest, AddsMissingNamesAtTheEndInTheMapsOrder) {
  write_source();
  // Names missing from the pak go to the end in map order, so "z/new.cls" comes before "a/new".
  // auto_b.cls is present and is replaced in place, giving 4 + 2 = 6 entries.
  rewrite_and_check({{"z/new.cls", "new"}, {"ssl/trucks/auto_b/auto_b.cls", "b2"}, {"a/new", ""}});
  ZipReader r = ZipReader::open(pak_);
  ASSERT_EQ(r.entries().size(), 6u);
  EXPECT_EQ(r.entries()[4].name, "z/new.cls");
  EXPECT_EQ(r.entries()[5].name, "a/new");
}

TEST_F(RewriteTest, EmptyMapCopiesEverythingDropsTheCommentAndZeroesCentralTimes) {
  write_source();
  rewrite_and_check({});
  ZipReader r = ZipReader::open(pak_);
  EXPECT_EQ(r.archive().comment, "");
  for (const CentralEntry& e : r.entries()) EXPECT_EQ(e.mod_time | e.mod_date, 0);
  // The file shrinks by exactly the 16 bytes of the dropped comment; zeroing the times changes
  // values, not sizes.
  EXPECT_EQ(bytes_of(pak_).size(), source_.size() - std::string("made by the game").size());
}

TEST_F(RewriteTest, ReplacesEveryOccurrenceOfADuplicateName) {
  // "dup" appears at indexes 0 and 2, and both must take the new bytes.
  testing::write_game_archive(pak_, {{"dup", "one"}, {"other", "x"}, {"dup", "two"}});
  source_ = bytes_of(pak_);
  rewrite_and_check({{"dup", "three"}});
  ZipReader r = ZipReader::open(pak_);
  EXPECT_EQ(r.read(r.entries()[0]), "three");
  EXPECT_EQ(r.read(r.entries()[2]), "three");
}

TEST_F(RewriteTest, DeletesTheCacheFileAndOverwritesAStaleTempFile) {
  write_source();
  put_file(with_suffix(pak_, ".cache"), "cached list");
  // The rewrite must write over this larger leftover, not add to it, and must remove it
  // afterwards.
  put_file(with_suffix(pak_, ".tmp"), std::string(100000, 'x'));  // left by a crash
  rewrite_and_check({{"ssl/trucks/auto_b/auto_b.cls", "b"}});
  EXPECT_FALSE(fs::exists(with_suffix(pak_, ".cache")));
}

TEST_F(RewriteTest, TheNewPakKeepsTheOldOnesAccessRights) {
  write_source();
  // Rights other than the temp file's default, so the test shows they are carried over to the new
  // file.
  const auto rights = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(pak_, rights);
  rewrite_and_check({{"ssl/trucks/auto_b/auto_b.cls", "b"}});
  EXPECT_EQ(fs::status(pak_).permissions(), rights);
}

TEST_F(RewriteTest, ClearsAnEncryptionFlagOnTheReplacedEntry) {
  EntryOptions encrypted;
  encrypted.flags = zip::kFlagEncrypted | zip::kFlagUtf8;
  ZipWriter w = ZipWriter::to_file(pak_);
  w.add("secret", "ciphertext", encrypted);
  w.finish();
  rewrite_archive(pak_, {{"secret", "plain"}});
  ZipReader r = ZipReader::open(pak_);
  // The UTF-8 flag survives and only the encryption bit is cleared, since the new bytes are plain.
  EXPECT_EQ(r.entries()[0].flags, zip::kFlagUtf8);
  EXPECT_EQ(r.read("secret"), "plain");
  EXPECT_EQ(testing::outside_zip_check(pak_), "");
}

// Records with bytes between them, listed in another order than they lie:
// each must still come out whole, and only neighbours may share one copy.
TEST_F(RewriteTest, CopiesRecordsThatLieApartOrOutOfOrder) {
  std::string plain = testing::game_archive_bytes({{"a", "first"}, {"b", "second"}, {"c", "3"}});
  ZipReader r = ZipReader::from_memory(plain);
  auto record = [&](std::size_t i) {
    const CentralEntry& e = r.entries()[i];
    return plain.substr(e.local_header_offset, r.local_record(e).record_size());
  };
  // The seven bytes "junk!!!" separate records 0 and 1, and records 1 and 2 touch.
  std::string bytes = record(0) + "junk!!!" + record(1) + record(2);
  // Record 1 starts after record 0 and the seven junk bytes. Record 2 ends right where the
  // directory begins.
  const std::uint32_t offsets[] = {0, static_cast<std::uint32_t>(record(0).size() + 7),
                                   static_cast<std::uint32_t>(bytes.size() - record(2).size())};
  std::string cd;
  // The directory lists the records as 2, 0, 1, not in the order they lie in the file.
  for (std::size_t i : {2, 0, 1}) {
    const CentralEntry& e = r.entries()[i];
    CentralHeader h;
    h.crc32 = e.crc32;
    // These entries are stored, so the compressed and uncompressed sizes are the same number.
    h.compressed_size = h.uncompressed_size = static_cast<std::uint32_t>(e.compressed_size);
    h.name = e.name;
    h.local_header_offset = offsets[i];
    append_central_header(cd, h);
  }
  EndRecord end;
  end.entries_on_disk = end.total_entries = 3;
  end.central_directory_size = static_cast<std::uint32_t>(cd.size());
  end.central_directory_offset = static_cast<std::uint32_t>(bytes.size());
  bytes += cd;
  append_end_record(bytes, end);
  // Each map starts from a fresh copy, since a rewrite replaces the pak: no change, then a change
  // to the first record and to the last.
  for (const EntryMap& map : {EntryMap{}, EntryMap{{"a", "new"}}, EntryMap{{"c", "new"}}}) {
    put_file(pak_, bytes);
    source_ = bytes;
    rewrite_and_check(map);
  }
}

// make writes the pak, map is what rewrite_archive is given, and message is the reason its error
// must contain.
struct Refusal {
  const char* what;
  std::function<void(const fs::path&)> make;
  EntryMap map;
  const char* message;
};

// The first entry is always plain, so only the second entry or the archive options carry the
// feature under test.
void write_with(const fs::path& pak, const EntryOptions& second, ArchiveOptions archive = {}) {
  ZipWriter w = ZipWriter::to_file(pak, std::move(archive));
  w.add("first", "plain");
  w.add("second", "special", second);
  w.finish();
}

// Writes a plain archive, then changes the bytes of its first local header.
std::function<void(const fs::path&)> patched_first_local(std::function<void(std::string&)> patch) {
  // game_archive_bytes gives the plain bytes, so patch offsets count from the first local header
  // at 0.
  return [patch](const fs::path& pak) {
    std::string b = testing::game_archive_bytes({{"first", "plain"}, {"second", "x"}});
    patch(b);
    put_file(pak, b);
  };
}

TEST_F(RewriteTest, RefusesWhatItCannotWriteBeforeWritingAnything) {
  EntryOptions descriptor, zip64, plain;
  descriptor.data_descriptor = true;
  zip64.zip64 = true;
  ArchiveOptions zip64_end, other_disk;
  zip64_end.zip64_end_record = true;
  other_disk.disk_number = 1;
  // "long name" uses 65536 bytes, one more than a 16-bit length field holds. "local size differs"
  // writes 4 as the first local header's compressed size, while the central header gives 5 for
  // "plain".
  const Refusal cases[] = {
      {"data descriptor",
       [&](const fs::path& p) { write_with(p, descriptor); },
       {},
       "keeps its sizes in a data descriptor"},
      {"ZIP64 entry", [&](const fs::path& p) { write_with(p, zip64); }, {}, "has ZIP64 fields"},
      {"ZIP64 end record",
       [&](const fs::path& p) { write_with(p, plain, zip64_end); },
       {},
       "has ZIP64 end records"},
      {"another disk",
       [&](const fs::path& p) { write_with(p, plain, other_disk); },
       {},
       "spans several disks"},
      {"ZIP64 local header from Python",
       [](const fs::path& p) {
         testing::run_python(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    with z.open('forced', 'w', force_zip64=True) as f:
        f.write(b'data')
)",
                             {p.string()});
       },
       {},
       "has ZIP64 fields in its local header"},
      {"long name",
       [](const fs::path& p) {
         testing::write_game_archive(p, {{"a", "b"}});
       },
       {{std::string(65536, 'n'), ""}},
       "longer than a ZIP field holds"},
      {"local name differs",
       patched_first_local([](std::string& b) { b[zip::kLocalHeaderSize] = 'F'; }),
       {},
       "names another entry"},
      {"local signature",
       patched_first_local([](std::string& b) { b[1] = 'Q'; }),
       {},
       "bad local header signature"},
      {"local size differs",
       patched_first_local([](std::string& b) { patch32(b, zip::local::kCompressedSize, 4); }),
       {},
       "gives another size than the central directory"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    c.make(pak_);
    source_ = bytes_of(pak_);
    // Each case is tried twice, once for the common prefix and once for its reason. expect_refused
    // also checks that the pak is unchanged, so the second try sees the same source.
    expect_refused(c.map, "cannot rewrite");
    expect_refused(c.map, c.message);
  }
}

TEST_F(RewriteTest, AFullArchiveCanBeEditedButNotGrown) {
  ZipWriter w = ZipWriter::to_file(pak_);
  // 65535 entries is the most a 16-bit entry count holds, so adding "new" would need 65536.
  for (int i = 0; i < 65535; ++i) w.add("e" + std::to_string(i), "");
  w.finish();
  source_ = bytes_of(pak_);
  expect_refused({{"e1", "changed"}, {"new", ""}}, "65536 entries");
  rewrite_archive(pak_, {{"e1", "changed"}});
  testing::expect_rewrite_of(source_, bytes_of(pak_), {{"e1", "changed"}});
  EXPECT_EQ(testing::unzip_check(pak_), "");
}

// An archive whose one entry is a hole of almost 4 GiB (a sparse file, so it
// costs no disk), built from the writer's records.
TEST_F(RewriteTest, RefusesOffsetsOfFourGibibytes) {
  // This size leaves the data 456 bytes short of 4 GiB, fewer than the 512 bytes of the added
  // entry alone, so the new offsets cannot fit in 32 bits.
  const std::uint32_t size = 0xFFFFFF00u - 200;
  std::string head, tail;
  LocalHeader lh;
  lh.compressed_size = lh.uncompressed_size = size;
  lh.name = "big";
  append_local_header(head, lh);
  CentralHeader ch;
  ch.compressed_size = ch.uncompressed_size = size;
  ch.name = "big";
  append_central_header(tail, ch);
  EndRecord end;
  end.entries_on_disk = end.total_entries = 1;
  end.central_directory_size = static_cast<std::uint32_t>(tail.size());
  end.central_directory_offset = static_cast<std::uint32_t>(head.size() + size);
  append_end_record(tail, end);
  {
    // Seeking past the header leaves a hole, and the block closes the stream before the size and
    // time are checked.
    std::ofstream out(pak_, std::ios::binary);
    out.write(head.data(), static_cast<std::streamsize>(head.size()));
    out.seekp(static_cast<std::streamoff>(end.central_directory_offset));
    out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
  }
  // An unchanged write time, along with an unchanged size, shows the pak was never written.
  auto before = fs::last_write_time(pak_);
  std::string error = zip_error_of([&] {
    rewrite_archive(pak_, {{"more", std::string(512, 'm')}});
  });
  EXPECT_NE(error.find("would reach 4 GiB"), std::string::npos) << error;
  EXPECT_EQ(fs::file_size(pak_), head.size() + size + tail.size());
  EXPECT_EQ(fs::last_write_time(pak_), before);
  EXPECT_FALSE(fs::exists(with_suffix(pak_, ".tmp")));
}

// A file size limit makes the writes fail like a full disk would, once inside
// the copy of the unchanged records and once at the central directory.
TEST_F(RewriteTest, AFailedWriteLeavesThePakAlone) {
  testing::ArchiveFiles files;
  for (int i = 0; i < 4; ++i)
    files.push_back({"big" + std::to_string(i), std::string(300000, 'a' + i)});
  testing::write_game_archive(pak_, files);
  source_ = bytes_of(pak_);
  // Half the source size is reached while the unchanged records are copied; 40 bytes short of the
  // full size is reached near the directory, per the comment above.
  for (std::uint64_t limit : {source_.size() / 2, source_.size() - 40}) {
    SCOPED_TRACE(limit);
    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // With SIGXFSZ ignored, going past the limit makes the write fail with EFBIG, "File too
    // large", instead of ending the process.
    auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = limit;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit and handler are restored after each pass, so later writes and tests run without
    // it.
    expect_refused({{"big1", std::string(300000, 'n')}}, "File too large");
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, old_handler);
  }
}

// An immutable pak cannot be renamed over, much like a pak the running game
// holds open. Needs chattr and a file system that supports the flag.
TEST_F(RewriteTest, AFailedRenameLeavesThePakAlone) {
  write_source();
  // Single quotes keep a path with spaces in one shell word.
  std::string quoted = "'" + pak_.string() + "'";
  if (std::system(("chattr +i " + quoted + " 2>/dev/null").c_str()) != 0) {
    GTEST_SKIP() << "chattr +i is not available here";
  }
  // The destructor clears the immutable flag even when an expectation fails, so the temp folder
  // can still be removed.
  struct Undo {
    std::string command;
    ~Undo() { std::system(command.c_str()); }
  } undo{"chattr -i " + quoted};
  expect_refused({{"ssl/trucks/auto_b/auto_b.cls", "b"}}, "Operation not permitted");
}

TEST_F(RewriteTest, ATempPathTakenByAFolderLeavesThePakAlone) {
  write_source();
  // A folder with a file inside sits at the temp path, so the rewrite fails before the pak is
  // touched, and the folder's contents must survive.
  fs::create_directory(with_suffix(pak_, ".tmp"));
  put_file(with_suffix(pak_, ".tmp") / "not ours", "x");
  std::string error;
  try {
    rewrite_archive(pak_, {{"ssl/trucks/auto_b/auto_b.cls", "b"}});
  } catch (const fs::filesystem_error& e) {
    error = e.what();
  }
  EXPECT_NE(error.find("Is a directory"), std::string::npos) << error;
  EXPECT_TRUE(bytes_of(pak_) == source_);
  EXPECT_TRUE(fs::exists(with_suffix(pak_, ".tmp") / "not ours"));
}

// The kernel copies within one file system; across file systems (tmpfs to the
// temp folder here) it refuses and the buffered copy takes over.
TEST(OutputFile, CopiesRangesWithinAndAcrossFileSystems) {
  TempDir dir;
  std::mt19937 rng(7);
  // 3 MiB of seeded random bytes, so a copy from a wrong offset or with a wrong length shows in
  // the comparison.
  std::string data(3 << 20, '\0');
  for (char& c : data) c = static_cast<char>(rng());
  std::vector<fs::path> folders = {dir.path()};
  // The per-process name keeps concurrent runs apart; the folder is only used when it can be
  // created.
  fs::path shm = "/dev/shm/haulvane-zip-test-" + std::to_string(::getpid());
  if (fs::is_directory("/dev/shm") && fs::create_directory(shm)) folders.push_back(shm);
  for (const fs::path& folder : folders) {
    SCOPED_TRACE(folder.string());
    put_file(folder / "source", data);
    platform::InputFile in(folder / "source");
    platform::OutputFile out = platform::OutputFile::create_or_truncate(dir.path() / "copy");
    out.write("head");
    out.copy_from(in, 1000, 2 << 20);
    out.copy_from(in, 5, 100);
    out.write("tail");
    // Four bytes of head plus 2 MiB plus 100 copied bytes plus four of tail.
    EXPECT_EQ(out.position(), 8u + (2 << 20) + 100);
    out.close();
    EXPECT_TRUE(bytes_of(dir.path() / "copy") ==
                "head" + data.substr(1000, 2 << 20) + data.substr(5, 100) + "tail");
    std::string error;
    try {
      platform::OutputFile past = platform::OutputFile::create_or_truncate(dir.path() / "past");
      // Asks for 1 MiB starting 10 bytes before the source's end, so the copy must report the
      // short input.
      past.copy_from(in, data.size() - 10, 1 << 20);
    } catch (const fs::filesystem_error& e) {
      error = e.what();
    }
    EXPECT_NE(error.find("ended before the expected size"), std::string::npos) << error;
  }
  fs::remove_all(shm);
}

TEST(ZipRewriteProperty, RandomArchivesAndMapsRewriteAsPromised) {
  TempDir dir;
  std::vector<fs::path> outputs;
  // 250 seeded archives and maps, each rewritten in its own file and checked with the fixture and
  // unzip. The Python check runs once over all outputs after the loop.
  for (unsigned seed = 1; seed <= 250; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    testing::RandomArchive random(seed);
    fs::path pak = dir.path() / ("p" + std::to_string(seed) + ".pak");
    random.write(pak);
    std::string source = bytes_of(pak);
    EntryMap map = random.map();
    rewrite_archive(pak, map);
    testing::expect_rewrite_of(source, bytes_of(pak), map);
    EXPECT_FALSE(fs::exists(with_suffix(pak, ".tmp")));
    EXPECT_EQ(testing::unzip_check(pak), "");
    outputs.push_back(pak);
    if (HasFailure()) break;  // the first failing seed is the one to read
  }
  // One Python run checks every output; an empty string per file means no complaint.
  std::vector<std::string> python = testing::python_zip_check(outputs);
  for (std::size_t i = 0; i < outputs.size(); ++i) EXPECT_EQ(python[i], "") << outputs[i];
}

}  // namespace
}  // namespace haulvane::pak
