#pragma once
// Little-endian fields of the binary formats the program reads and writes
// (ZIP records, SSF1 headers and blocks). The readers take a pointer to at
// least the field's bytes; the writers append to a string or store in place.
// Each format's own header keeps its offsets and sizes.

#include <cstdint>
#include <string>
#include <type_traits>

namespace haulvane::little_endian {

inline std::uint16_t get16(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<std::uint16_t>(u[0] | (u[1] << 8));
}
inline std::uint32_t get32(const char* p) {
  return static_cast<std::uint32_t>(get16(p)) | (static_cast<std::uint32_t>(get16(p + 2)) << 16);
}
inline std::uint64_t get64(const char* p) {
  return static_cast<std::uint64_t>(get32(p)) | (static_cast<std::uint64_t>(get32(p + 4)) << 32);
}

// Appends the field to `out`.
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

// Appends each field in turn, each as wide as its type (std::uint16_t,
// std::uint32_t or std::uint64_t): a record written from its values in one call.
template <class... Fields>
void put_fields(std::string& out, Fields... fields) {
  const auto put = [&out]<class Field>(Field v) {
    if constexpr (std::is_same_v<Field, std::uint16_t>) {
      put16(out, v);
    } else if constexpr (std::is_same_v<Field, std::uint32_t>) {
      put32(out, v);
    } else {
      static_assert(std::is_same_v<Field, std::uint64_t>, "a field is 16, 32 or 64 bits wide");
      put64(out, v);
    }
  };
  (put(fields), ...);
}

// Stores the field in the four bytes at `p`.
inline void set32(char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace haulvane::little_endian
