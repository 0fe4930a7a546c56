#pragma once
// The SSF1 container layout shared by the codec and its tests: header size and
// field offsets, the block layout, the chunk size and the fixed bytes. No
// behaviour lives here; core/little_endian reads and writes the fields.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace haulvane::save::ssf1 {

inline constexpr std::string_view kMagic = "SSF1";

// Payload is cut into chunks of this size from its start; only the last one
// may be shorter. Each chunk is compressed on its own into one block.
inline constexpr std::size_t kChunkSize = 1024 * 1024;

// The fixed header; the blocks follow it up to the end of the file.
inline constexpr std::size_t kHeaderSize = 53;
namespace header {
inline constexpr std::size_t kMagic = 0;
inline constexpr std::size_t kMagicSize = 4;
inline constexpr std::size_t kBlockAreaLength = 4;  // bytes from kHeaderSize to the end
inline constexpr std::size_t kZero1 = 8;
inline constexpr std::size_t kPayloadLength = 12;  // before compression
inline constexpr std::size_t kZero2 = 16;
inline constexpr std::size_t kDigest = 20;  // MD5 of the block area, lowercase hex
inline constexpr std::size_t kDigestSize = 32;
inline constexpr std::size_t kEndByte = 52;
}  // namespace header
inline constexpr unsigned char kHeaderEndByte = 0x03;

// One block: two length fields, then a zlib stream (RFC 1950) of the chunk
// whose two header bytes are fixed and whose body is a raw DEFLATE stream.
namespace block {
inline constexpr std::size_t kChunkLength = 0;  // chunk size before compression
inline constexpr std::size_t kRestLength = 4;   // bytes of the block after the first 8
inline constexpr std::size_t kPrefixSize = 8;
inline constexpr std::size_t kStreamHeader = 8;
inline constexpr std::size_t kDeflate = 10;
inline constexpr std::size_t kAdlerSize = 4;  // Adler-32 of the chunk, big-endian, at the end
// What a block adds around its DEFLATE data.
inline constexpr std::size_t kOverhead = kDeflate + kAdlerSize;
}  // namespace block
// The zlib stream header that matches the raw DEFLATE settings of core/deflate
// (default level, 32 KiB window).
inline constexpr unsigned char kStreamByte0 = 0x78;
inline constexpr unsigned char kStreamByte1 = 0x9C;

// The stream's trailer, the Adler-32 of the chunk, is big-endian.
inline void set32be(char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * (3 - i))) & 0xFF);
}

}  // namespace haulvane::save::ssf1
