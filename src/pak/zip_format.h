#pragma once
// The ZIP record layout shared by the reader, the rewrite and the writer:
// signatures, fixed header sizes, field offsets, the limits of the 16- and
// 32-bit fields. No behaviour lives here; core/little_endian reads and writes
// the fields.

#include <cstddef>
#include <cstdint>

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

// The fields a local header and a central header share, in the same order and
// widths: from offset 4 of a local header, from offset 6 of a central one.
template <std::size_t Base>
struct SharedHeaderFields {
  static constexpr std::size_t kVersionNeeded = Base;
  static constexpr std::size_t kFlags = Base + 2;
  static constexpr std::size_t kMethod = Base + 4;
  static constexpr std::size_t kModTime = Base + 6;
  static constexpr std::size_t kModDate = Base + 8;
  static constexpr std::size_t kCrc32 = Base + 10;
  static constexpr std::size_t kCompressedSize = Base + 14;
  static constexpr std::size_t kUncompressedSize = Base + 18;
  static constexpr std::size_t kNameLength = Base + 22;
  static constexpr std::size_t kExtraLength = Base + 24;
};

// Local file header (a struct only to take in the shared offsets).
struct local : SharedHeaderFields<4> {
  static constexpr std::size_t kSignature = 0;
};

// Central directory file header.
struct central : SharedHeaderFields<6> {
  static constexpr std::size_t kSignature = 0;
  static constexpr std::size_t kVersionMadeBy = 4;
  static constexpr std::size_t kCommentLength = 32;
  static constexpr std::size_t kDiskNumberStart = 34;
  static constexpr std::size_t kInternalAttributes = 36;
  static constexpr std::size_t kExternalAttributes = 38;
  static constexpr std::size_t kLocalHeaderOffset = 42;
};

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

}  // namespace haulvane::pak::zip
