#pragma once
// The SSF1 container layout shared by the codec and its tests: header size and
// field offsets, the block layout, the chunk size, the fixed bytes, and the
// little-endian field helpers. No behaviour lives here.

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
inline constexpr unsigned char kStreamByte0 = 0x78;
inline constexpr unsigned char kStreamByte1 = 0x9C;

// Compression: raw DEFLATE at zlib's default level with a 32 KiB window, the
// settings for which 0x78 0x9C is the matching zlib stream header.
inline constexpr int kWindowBits = 15;
inline constexpr int kMemLevel = 8;

// Field access. `p` must hold the bytes being read or written.
inline std::uint32_t get32le(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<std::uint32_t>(u[0]) | (static_cast<std::uint32_t>(u[1]) << 8) |
         (static_cast<std::uint32_t>(u[2]) << 16) | (static_cast<std::uint32_t>(u[3]) << 24);
}
inline void set32le(char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void set32be(char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * (3 - i))) & 0xFF);
}

}  // namespace haulvane::save::ssf1
