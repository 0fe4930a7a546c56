// The SSF1 save container: the exact bytes the encoder writes, its chunking and
// header, the lenient decoder against wrong header values and its failures on
// damaged data, the JSON flavour's checks and round trip, and Python (zlib +
// json) reading what we write and writing what we read.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/files.h"
#include "core/json_text.h"
#include "core/little_endian.h"
#include "save/ssf1_codec.h"
#include "save/ssf1_format.h"
#include "support/save_fixture.h"
#include "support/test_env.h"

namespace haulvane::save {
namespace {

namespace fs = std::filesystem;
using namespace std::literals;
using haulvane::testing::TempDir;

// The exact message decode_completesave throws for a wrong or absent magic; tests compare what()
// against it in full.
constexpr std::string_view kMissingMagic = "Not a valid Haulvane save file (missing SSF1 magic).";

// Bytes from hexadecimal digits; blanks between them are for reading.
std::string unhex(std::string_view hex) {
  // Blanks are removed first, so a byte's two digits may sit on either side of a visual gap.
  std::string digits;
  for (char c : hex) {
    if (c != ' ') digits += c;
  }
  std::string out;
  // The loop needs two digits left, so an odd final digit is dropped.
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    out += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
  }
  return out;
}

// One block's start offset and its two leading length fields: chunk_length is read from the first
// four bytes and rest_length from the next four. rest_length counts the bytes that follow those
// eight.
struct Block {
  std::size_t offset;
  std::uint32_t chunk_length;
  std::uint32_t rest_length;
};

// The blocks of a well-formed file; the walk must land exactly on its end.
std::vector<Block> blocks_of(const std::string& file) {
  std::vector<Block> blocks;
  // The walk starts right after the fixed-size header.
  std::size_t at = ssf1::kHeaderSize;
  while (at < file.size()) {
    blocks.push_back(
        {at, little_endian::get32(file.data() + at), little_endian::get32(file.data() + at + 4)});
    // Each step skips the eight bytes of the two length fields plus rest_length, so a wrong
    // rest_length makes the walk land short of or past the end.
    at += 8 + blocks.back().rest_length;
  }
  // EXPECT rather than ASSERT, so a misaligned walk still returns the blocks it collected and the
  // test goes on.
  EXPECT_EQ(at, file.size());
  return blocks;
}

// Text-like runs mixed with random bytes, so blocks compress unevenly.
std::string sample_payload(std::size_t size, unsigned seed) {
  // A fixed seed gives the same payload on every run, so a failure can be reproduced.
  std::mt19937 rng(seed);
  std::string out;
  out.reserve(size);
  while (out.size() < size) {
    // About one pass in three appends up to 64 random bytes; the rest append a short JSON-like
    // line.
    if (rng() % 3 == 0) {
      for (int i = 0; i < 64 && out.size() < size; ++i) out += static_cast<char>(rng());
    } else {
      out += "\"truck_" + std::to_string(rng() % 500) + "\": " + std::to_string(rng() % 9) + ",\n";
    }
  }
  // The last line can overshoot, so the result is trimmed to exactly size bytes.
  out.resize(size);
  return out;
}

// Binary mode, so no newline translation changes the bytes.
void put(const fs::path& p, std::string_view bytes) {
  std::ofstream(p, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(Ssf1Encode, WritesTheThreeLetterExampleByteForByte) {
  // One block: two length fields, two stream header bytes, compressed data and the four-byte
  // trailer that the block mutations below touch.
  const std::string block = unhex("03000000 0b000000 789c 4b4c4a0600 024d0127");
  // The header: the magic, four little-endian fields, 32 digest characters and the end byte,
  // followed by the block.
  const std::string expected = "SSF1" + unhex("13000000 00000000 03000000 00000000") +
                               "bb640a2e3c7dddf992c6ff919c56e495" + "\x03"s + block;
  // 53 header bytes plus a 19-byte block make 72. This checks the hand-written expectation itself
  // before it is compared.
  ASSERT_EQ(expected.size(), 72u);
  const std::string file = encode_ssf1_raw("SSF1", "abc");
  EXPECT_EQ(file, expected);
  EXPECT_EQ(decode_ssf1_raw(file), "abc");
}

TEST(Ssf1Encode, EmptyPayloadIsAHeaderWithTheDigestOfNothing) {
  const std::string file = encode_ssf1_raw("SSF1", "");
  // No block follows, so the file is exactly the header.
  ASSERT_EQ(file.size(), ssf1::kHeaderSize);
  EXPECT_EQ(little_endian::get32(file.data() + 4), 0u);
  EXPECT_EQ(little_endian::get32(file.data() + 12), 0u);
  // The digest field holds the 32-character digest text of the empty payload.
  EXPECT_EQ(file.substr(20, 32), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(file[52], '\x03');
  EXPECT_EQ(decode_ssf1_raw(file), "");
}

// Chunking and header lengths for sizes around the chunk size; Python reads
// every file back and checks its header, digest, block fields and Adler-32.
TEST(Ssf1Encode, CutsPayloadIntoMebibyteChunks) {
  struct Case {
    std::size_t size;
    std::vector<std::uint32_t> chunks;
  };
  // M is the chunk size, 2^20 bytes.
  constexpr std::uint32_t M = 1 << 20;
  // The sizes probe the boundary at M-1, M and M+1. For example, 3M+5 bytes give three full chunks
  // and a 5-byte tail.
  const Case cases[] = {
      {1, {1}}, {M - 1, {M - 1}}, {M, {M}}, {M + 1, {M, 1}}, {3 * M + 5, {M, M, M, 5}},
  };
  TempDir tmp;
  unsigned seed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // Pre-incrementing gives each size its own payload.
    const std::string payload = sample_payload(c.size, ++seed);
    const std::string file = encode_ssf1_raw("SSF1", payload);
    std::vector<std::uint32_t> chunks;
    std::uint64_t chunk_sum = 0;
    for (const Block& b : blocks_of(file)) {
      chunks.push_back(b.chunk_length);
      chunk_sum += b.chunk_length;
      // Every block's data begins eight bytes in with the same two stream header bytes.
      EXPECT_EQ(file.substr(b.offset + 8, 2), "\x78\x9c");
    }
    EXPECT_EQ(chunks, c.chunks);
    // The field at 4 is the length of the whole block area. The field at 12 is the payload length,
    // checked here as the sum of the chunk lengths.
    EXPECT_EQ(little_endian::get32(file.data() + 4), file.size() - ssf1::kHeaderSize);
    EXPECT_EQ(little_endian::get32(file.data() + 12), chunk_sum);
    EXPECT_EQ(decode_ssf1_raw(file), payload);

    const fs::path path = tmp.path() / ("raw_" + std::to_string(c.size));
    put(path, file);
    // Python decodes the file written to disk on its own and must return the same payload.
    EXPECT_EQ(haulvane::testing::python_read_ssf1(path), payload);
  }
}

TEST(Ssf1Encode, TakesTheMagicFromTheExistingBytes) {
  const std::string backing = "XYzz";  // a view of two bytes must not reach "zz"
  struct Case {
    std::string_view existing;
    std::string_view magic;
  };
  // The first four existing bytes are kept when there are four. Fewer bytes overwrite only the
  // start of "SSF1": two bytes give "XYF1" and a single zero byte gives "\0SF1". An empty view
  // gives "SSF1". The zero-byte case checks that the byte is counted, not taken as an end.
  const Case cases[] = {
      {"SSF1", "SSF1"},
      {"ABCD and the rest of an old file", "ABCD"},
      {std::string_view(backing.data(), 2), "XYF1"},
      {"\0"sv, "\0SF1"sv},
      {"", "SSF1"},
  };
  const Json document = json_text::parse(R"({"a": 1})");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.magic));
    EXPECT_EQ(encode_ssf1_raw(c.existing, "payload").substr(0, 4), c.magic);
    // Both encoders follow the same rule.
    EXPECT_EQ(encode_completesave(c.existing, document).substr(0, 4), c.magic);
  }
}

TEST(Ssf1Decode, RawFlavourIgnoresTheMagicAndTheJsonFlavourRefusesIt) {
  const Json document = json_text::parse(R"({"a": 1})");
  // Each magic differs from "SSF1" by letter case, by the whole word, or by a zero last byte.
  for (std::string_view magic : {"ABCD"sv, "ssf1"sv, "SSF\0"sv}) {
    const std::string file = encode_completesave(magic, document);
    // The raw decoder returns the pretty-printed text, three-blank indent and no final newline,
    // whatever the magic.
    EXPECT_EQ(decode_ssf1_raw(file), "{\n   \"a\": 1\n}");
    try {
      decode_completesave(file);
      ADD_FAILURE() << "accepted magic " << magic;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), kMissingMagic);
    }
  }
  // Files shorter than the magic get the same message, not a separate length error.
  for (std::string_view file : {""sv, "SSF"sv}) {
    try {
      decode_completesave(file);
      ADD_FAILURE() << "accepted a file of " << file.size() << " bytes";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), kMissingMagic);
    }
  }
}

// Two blocks of a real-sized first chunk; `blocks` holds their offsets.
struct TwoBlockFile {
  // 5000 bytes past one chunk give exactly two blocks. Members are initialised in declaration
  // order, so file is built from payload and blocks from file; reordering them would read members
  // before construction.
  std::string payload = sample_payload((1 << 20) + 5000, 7);
  std::string file = encode_ssf1_raw("SSF1", payload);
  std::vector<Block> blocks = blocks_of(file);
};

using Mutation = std::function<void(std::string& file, const std::vector<Block>& blocks)>;

// The caller keeps at+4 within the string.
void set32(std::string& file, std::size_t at, std::uint32_t v) {
  little_endian::set32(file.data() + at, v);
}

TEST(Ssf1Decode, ReadsOnlyTheRemainingLengthsAndTheCompressedData) {
  struct Case {
    const char* what;
    Mutation mutate;
  };
  // Each case changes a header or block field that the raw decoder does not rely on, so decoding
  // must still give the original payload.
  const Case cases[] = {
      {"block area length", [](auto& f, auto&) { set32(f, 4, 7); }},
      {"payload length", [](auto& f, auto&) { set32(f, 12, 0xFFFFFFFF); }},
      {"zero fields", [](auto& f, auto&) { set32(f, 8, 1), set32(f, 16, 2); }},
      {"digest text", [](auto& f, auto&) { f.replace(20, 32, 32, 'x'); }},
      {"end byte", [](auto& f, auto&) { f[52] = 0; }},
      {"chunk lengths",
       [](auto& f, auto& b) { set32(f, b[0].offset, 0), set32(f, b[1].offset, 0xFFFFFFFF); }},
      {"small chunk length", [](auto& f, auto& b) { set32(f, b[0].offset, 1); }},
      {"large chunk length", [](auto& f, auto& b) { set32(f, b[1].offset, 6000); }},
      {"stream header bytes",
       [](auto& f, auto& b) { f[b[0].offset + 8] = 0, f[b[1].offset + 9] = 0; }},
      {"Adler-32 trailers",
       [](auto& f, auto& b) {
         // The second block starts right after the first, so the byte before it is the last byte
         // of the first block's trailer.
         f[b[1].offset - 1] ^= 0x55;
         // The file's last byte belongs to the second block's trailer.
         f.back() ^= 0x55;
       }},
  };
  const TwoBlockFile base;
  ASSERT_EQ(base.blocks.size(), 2u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file = base.file;
    c.mutate(file, base.blocks);
    // Guards against a case that leaves the bytes unchanged and so passes trivially.
    ASSERT_NE(file, base.file);
    EXPECT_EQ(decode_ssf1_raw(file), base.payload);
  }

  // The JSON flavour walks the same way, all of them at once.
  const Json document = json_text::parse(R"({"name": "ü", "n": [1, 2.0]})");
  std::string file = encode_completesave("SSF1", document);
  // The appended block carries whitespace-only data after the JSON. This gives the case table a
  // second block even though the document fits in one chunk. The header fields are left stale.
  file += encode_ssf1_raw("SSF1", "   ").substr(ssf1::kHeaderSize);  // a second block
  const std::vector<Block> blocks = blocks_of(file);
  // The mutations pile up on one file. None of them changes the size, so offsets taken before
  // mutating stay valid.
  for (const Case& c : cases) c.mutate(file, blocks);
  EXPECT_EQ(haulvane::testing::python_form(decode_completesave(file)),
            haulvane::testing::python_form(document));
}

TEST(Ssf1Decode, FailsOnDamagedTruncatedOrTrailingData) {
  struct Case {
    const char* what;
    Mutation mutate;
  };
  // Each case truncates, corrupts or extends the file so that the block walk or the decompression
  // cannot finish cleanly.
  const Case cases[] = {
      {"cut inside the header", [](auto& f, auto&) { f.resize(20); }},
      {"cut inside a block's fields", [](auto& f, auto& b) { f.resize(b[1].offset + 5); }},
      {"cut inside the first block's data", [](auto& f, auto& b) { f.resize(b[0].offset + 400); }},
      {"cut inside the last block's data", [](auto& f, auto&) { f.resize(f.size() - 5); }},
      {"last block's data cut, its remaining length to match",
       [](auto& f, auto& b) {
         // The remaining length shrinks with the cut, so the walk still lands exactly on the end
         // and only the compressed data shows the loss.
         f.resize(f.size() - 10);
         set32(f, b[1].offset + 4, b[1].rest_length - 10);
       }},
      {"cut inside the last Adler-32", [](auto& f, auto&) { f.pop_back(); }},
      {"invalid block type", [](auto& f, auto& b) { f[b[1].offset + 10] = '\xFF'; }},
      {"trailing bytes shorter than a block", [](auto& f, auto&) { f += "junk"; }},
      {"trailing zero bytes", [](auto& f, auto&) { f.append(24, '\0'); }},
      {"trailing garbage block", [](auto& f, auto&) { f += unhex("05000000 04000000 789c ffff"); }},
      {"remaining length into the middle of the data",
       [](auto& f, auto& b) { set32(f, b[0].offset + 4, b[0].rest_length - 300); }},
      {"remaining length zero", [](auto& f, auto& b) { set32(f, b[0].offset + 4, 0); }},
      {"remaining length past the end",
       [](auto& f, auto& b) { set32(f, b[0].offset + 4, 0xFFFFFF00); }},
      {"last remaining length one too long",
       [](auto& f, auto& b) { set32(f, b[1].offset + 4, b[1].rest_length + 1); }},
  };
  const TwoBlockFile base;
  ASSERT_EQ(base.blocks.size(), 2u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file = base.file;
    c.mutate(file, base.blocks);
    EXPECT_THROW(decode_ssf1_raw(file), std::runtime_error);
  }
}

TEST(Ssf1Decode, JsonFlavourNeedsStrictUtf8Json) {
  struct Case {
    std::string_view payload;
    std::string_view message_part;
  };
  // The raw encoder wraps any bytes. The JSON flavour must reject each payload with "UTF-8" in the
  // message for byte-level faults, and with "JSON" for syntax faults, including an empty payload,
  // trailing content and a byte-order mark.
  const Case cases[] = {
      {"{\"a\": \"\xFF\"}", "UTF-8"},
      {"{\"a\": \"\xC0\xAF\"}", "UTF-8"},      // overlong "/"
      {"{\"a\": \"\xED\xA0\x80\"}", "UTF-8"},  // a surrogate
      {"{\"a\": \"\xC3\"}", "UTF-8"},          // cut sequence
      {"{\"a\": 1}\xFF", "UTF-8"},
      {"{\"a long member name\": \"and a long text \xE2\x82\"}", "UTF-8"},
      {"", "JSON"},
      {"{\"a\": 1", "JSON"},
      {"{\"a\": 1} {}", "JSON"},
      {"{'a': 1}", "JSON"},
      {"\xEF\xBB\xBF{}", "JSON"},  // a byte-order mark
  };
  for (const Case& c : cases) {
    // PrintToString escapes the bytes, so invalid sequences show up readably in the trace.
    SCOPED_TRACE(::testing::PrintToString(std::string(c.payload)));
    try {
      decode_completesave(encode_ssf1_raw("SSF1", c.payload));
      ADD_FAILURE() << "decoded";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string_view(e.what()).find(c.message_part), std::string_view::npos)
          << e.what();
    }
  }
}

// Whole and fractional numbers, big integers, member order, escapes and
// characters outside ASCII.
constexpr const char* kDocument = R"({
  "z": 1, "a": 1.0, "m": [1e-05, 1e+16, 0.0001, 2.5, -0.0, 1e300, 5e-324, 123456789.125],
  "ints": [9223372036854775807, -9223372036854775808, 18446744073709551615, 0, -1],
  "text": ["ü", "日本", "😀", "q\"\\/\n\t\r\b\f\u0001\u001f\u007f", ""],
  "nested": {"b": {}, "a": [], "c": [[{}], {"y": null, "x": true, "w": false}]}
})";

TEST(Ssf1RoundTrip, KeepsOrderNumberKindsAndCharacters) {
  const Json document = json_text::parse(kDocument);
  const std::string file = encode_completesave("SSF1", document);
  const Json back = decode_completesave(file);
  EXPECT_EQ(haulvane::testing::python_form(back), haulvane::testing::python_form(document));
  // An integer literal stays int64, "1.0" stays a double, and the value above int64's maximum
  // comes back as uint64.
  EXPECT_TRUE(back.at("z").is_int64());
  EXPECT_TRUE(back.at("a").is_double());
  EXPECT_TRUE(back.at("ints").at(2).is_uint64());

  const std::string text = decode_ssf1_raw(file);
  EXPECT_NE(text.find("\"\xC3\xBC\""), std::string::npos);
  EXPECT_EQ(text.find("\\u00fc"), std::string::npos);
  // Three-blank indent, and a whole-valued double keeps its ".0".
  EXPECT_NE(text.find("\n   \"a\": 1.0,\n"), std::string::npos);
  EXPECT_NE(text.find("1e-05,\n      1e+16,"), std::string::npos);
  // The payload has no final newline.
  EXPECT_NE(text.back(), '\n');
}

// A document of several blocks whose first chunk boundary falls inside "ü".
Json multi_block_document() {
  // Serialising a one-member probe shows how many bytes come before the pad string's content: the
  // offset of its opening quote plus one.
  const Json probe = json_text::parse(R"({"pad": ""})");
  const std::size_t before = json_text::ssf1(probe).find("\"\"") + 1;
  JsonObject doc;
  // With before bytes ahead of it, kChunkSize-before-1 letters end at offset kChunkSize-2. The
  // two-byte "ü" then sits at kChunkSize-1 and kChunkSize, across the first chunk boundary. This
  // relies on "pad" being written first, as in the probe.
  doc["pad"] = std::string(ssf1::kChunkSize - before - 1, 'a') + "ü" + "tail";
  JsonArray items;
  std::mt19937 rng(11);
  // 20000 items make the document span at least three blocks. mass is a count of eighths, and
  // whole is a whole-valued double.
  for (int i = 0; i < 20000; ++i) {
    JsonObject o;
    o["id"] = "Camión " + std::to_string(i);
    o["mass"] = static_cast<double>(rng() % 100000) / 8.0;
    o["count"] = static_cast<std::int64_t>(rng() % 1000);
    o["whole"] = static_cast<double>(rng() % 100);
    o["on"] = rng() % 2 == 0;
    items.push_back(std::move(o));
  }
  doc["items"] = std::move(items);
  doc["last"] = JsonObject{{"é", nullptr}};
  return doc;
}

TEST(Ssf1Python, ReadsWhatWeWriteAcrossBlocks) {
  const Json document = multi_block_document();
  const std::string file = haulvane::testing::save_file_bytes(document);
  // Confirms the split actually falls where multi_block_document aims it.
  ASSERT_EQ(decode_ssf1_raw(file).find("ü"), ssf1::kChunkSize - 1);
  ASSERT_GE(blocks_of(file).size(), 3u);

  TempDir tmp;
  const fs::path path = tmp.path() / "slot" / "CompleteSave";
  haulvane::testing::write_save(path, document);
  EXPECT_EQ(haulvane::testing::python_read_save(path), haulvane::testing::python_form(document));
  EXPECT_EQ(haulvane::testing::python_form(decode_completesave(file)),
            haulvane::testing::python_form(document));
}

TEST(Ssf1Python, WeReadWhatPythonWrites) {
  TempDir tmp;
  for (const Json& document : {json_text::parse(kDocument), multi_block_document()}) {
    const fs::path path = tmp.path() / "CompleteSave";
    // Python writes the save from the compact text and returns its own form of what it wrote.
    const std::string python_doc =
        haulvane::testing::python_write_save(path, json_text::compact(document));
    const std::string python_file = read_file_bytes(path).value();
    EXPECT_EQ(haulvane::testing::python_form(decode_completesave(python_file)), python_doc);

    // Python's indent=3 text is the payload we write, and with the same zlib the
    // whole file is the same.
    const std::string ours = encode_completesave("SSF1", document);
    EXPECT_EQ(decode_ssf1_raw(python_file), decode_ssf1_raw(ours));
    // Compressed bytes can differ between zlib versions, so whole-file equality is checked only
    // when Python's zlib and ours report the same version.
    if (haulvane::testing::python_zlib_version() == zlibVersion()) {
      EXPECT_EQ(python_file, ours);
    }
  }
}

}  // namespace
}  // namespace haulvane::save
