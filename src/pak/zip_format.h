#pragma once
// The ZIP record layout shared by the reader, the rewrite and the writer:
// signatures, fixed header sizes, field offsets, the limits of the 16- and
// 32-bit fields, and the little-endian field helpers. No behaviour lives here.

#include <cstddef>
#include <cstdint>
#include <string>

namespace haulvane::pak::zip {

// Record signatures ("PK" + two bytes), as little-endian numbers.
inline constexpr std::uint32_t kLocalHeaderSig = 0x04034b50;
inline constexpr std::uint32_t kCentralHeaderSig = 0x02014b50;
inline constexpr std::uint32_t kEndRecordSig = 0x06054b50;
inline constexpr std::uint32_t kZip64EndRecordSig = 0x06064b50;
inline constexpr std::uint32_t kZip64LocatorSig = 0x07064b50;
inline constexpr std::uint32_t kDataDescriptorSig = 0x08074b50;

// Fixed parts; names, extra fields and comments follow them.
inline constexpr std::size_t kLocalHeaderSize = 30;
inline constexpr std::size_t kCentralHeaderSize = 46;
inline constexpr std::size_t kEndRecordSize = 22;
inline constexpr std::size_t kZip64EndRecordSize = 56;
inline constexpr std::size_t kZip64LocatorSize = 20;

// Local file header.
namespace local {
inline constexpr std::size_t kSignature = 0;
inline constexpr std::size_t kVersionNeeded = 4;
inline constexpr std::size_t kFlags = 6;
inline constexpr std::size_t kMethod = 8;
inline constexpr std::size_t kModTime = 10;
inline constexpr std::size_t kModDate = 12;
inline constexpr std::size_t kCrc32 = 14;
inline constexpr std::size_t kCompressedSize = 18;
inline constexpr std::size_t kUncompressedSize = 22;
inline constexpr std::size_t kNameLength = 26;
inline constexpr std::size_t kExtraLength = 28;
}  // namespace local

// Central directory file header.
namespace central {
inline constexpr std::size_t kSignature = 0;
inline constexpr std::size_t kVersionMadeBy = 4;
inline constexpr std::size_t kVersionNeeded = 6;
inline constexpr std::size_t kFlags = 8;
inline constexpr std::size_t kMethod = 10;
inline constexpr std::size_t kModTime = 12;
inline constexpr std::size_t kModDate = 14;
inline constexpr std::size_t kCrc32 = 16;
inline constexpr std::size_t kCompressedSize = 20;
inline constexpr std::size_t kUncompressedSize = 24;
inline constexpr std::size_t kNameLength = 28;
inline constexpr std::size_t kExtraLength = 30;
inline constexpr std::size_t kCommentLength = 32;
inline constexpr std::size_t kDiskNumberStart = 34;
inline constexpr std::size_t kInternalAttributes = 36;
inline constexpr std::size_t kExternalAttributes = 38;
inline constexpr std::size_t kLocalHeaderOffset = 42;
}  // namespace central

// End of central directory record.
namespace end {
inline constexpr std::size_t kSignature = 0;
inline constexpr std::size_t kDiskNumber = 4;
inline constexpr std::size_t kCentralDirectoryDisk = 6;
inline constexpr std::size_t kEntriesOnDisk = 8;
inline constexpr std::size_t kTotalEntries = 10;
inline constexpr std::size_t kCentralDirectorySize = 12;
inline constexpr std::size_t kCentralDirectoryOffset = 16;
inline constexpr std::size_t kCommentLength = 20;
}  // namespace end

// ZIP64 end of central directory record (fixed part).
namespace end64 {
inline constexpr std::size_t kSignature = 0;
inline constexpr std::size_t kRecordSize = 4;  // size of the rest, without these 12 bytes
inline constexpr std::size_t kVersionMadeBy = 12;
inline constexpr std::size_t kVersionNeeded = 14;
inline constexpr std::size_t kDiskNumber = 16;
inline constexpr std::size_t kCentralDirectoryDisk = 20;
inline constexpr std::size_t kEntriesOnDisk = 24;
inline constexpr std::size_t kTotalEntries = 32;
inline constexpr std::size_t kCentralDirectorySize = 40;
inline constexpr std::size_t kCentralDirectoryOffset = 48;
}  // namespace end64

// ZIP64 end of central directory locator.
namespace locator {
inline constexpr std::size_t kSignature = 0;
inline constexpr std::size_t kEndRecordDisk = 4;
inline constexpr std::size_t kEndRecordOffset = 8;
inline constexpr std::size_t kTotalDisks = 16;
}  // namespace locator

// Extra field blocks: a 2-byte id and a 2-byte data length, then the data.
inline constexpr std::size_t kExtraBlockHeaderSize = 4;
inline constexpr std::uint16_t kZip64ExtraId = 0x0001;

inline constexpr std::uint16_t kMethodStored = 0;
inline constexpr std::uint16_t kMethodDeflated = 8;

inline constexpr std::uint16_t kFlagEncrypted = 0x0001;
inline constexpr std::uint16_t kFlagDataDescriptor = 0x0008;
inline constexpr std::uint16_t kFlagStrongEncryption = 0x0040;
inline constexpr std::uint16_t kFlagUtf8 = 0x0800;

// What the game's own archive carries: version 6.3, host 0; entries that
// need nothing beyond storing ask for version 1.0.
inline constexpr std::uint16_t kGameVersionMadeBy = 63;
inline constexpr std::uint16_t kVersionNeededStored = 10;
inline constexpr std::uint16_t kVersionNeededDeflated = 20;
inline constexpr std::uint16_t kVersionNeededZip64 = 45;

// All-ones values mean "see the ZIP64 records", so the largest value a plain
// archive can carry is one below.
inline constexpr std::uint16_t kMax16 = 0xFFFF;
inline constexpr std::uint32_t kMax32 = 0xFFFFFFFF;
inline constexpr std::uint64_t kMaxPlainSize = kMax32 - 1;
inline constexpr std::size_t kMaxEntries = kMax16;
inline constexpr std::size_t kMaxNameLength = kMax16;
inline constexpr std::size_t kMaxCommentLength = kMax16;

// Deflate cannot expand data by more than about 1032:1; a larger claim is corrupt.
inline constexpr std::uint64_t kMaxDeflateRatio = 1032;

// Little-endian field access. `p` must hold the bytes being read.
inline std::uint16_t get16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t get32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint64_t get64(const unsigned char* p) {
  return static_cast<std::uint64_t>(get32(p)) | (static_cast<std::uint64_t>(get32(p + 4)) << 32);
}
inline std::uint16_t get16(const char* p) {
  return get16(reinterpret_cast<const unsigned char*>(p));
}
inline std::uint32_t get32(const char* p) {
  return get32(reinterpret_cast<const unsigned char*>(p));
}
inline std::uint64_t get64(const char* p) {
  return get64(reinterpret_cast<const unsigned char*>(p));
}

inline void put16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
inline void put32(std::string& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}
inline void put64(std::string& out, std::uint64_t v) {
  put32(out, static_cast<std::uint32_t>(v & 0xFFFFFFFF));
  put32(out, static_cast<std::uint32_t>(v >> 32));
}

}  // namespace haulvane::pak::zip
