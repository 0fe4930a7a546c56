// Archives from memory, mutated: the reader must list and read them or reject
// them with ZipError, never crash, hang or allocate beyond what the input can
// justify. Seeds: fuzz/corpus/zip_reader/ (small archives of every form the
// writer makes).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pak/zip_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using haulvane::pak::CentralEntry;
  using haulvane::pak::ZipError;
  using haulvane::pak::ZipReader;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    ZipReader reader = ZipReader::from_memory(bytes);
    (void)reader.rewrite_obstacle();
    for (const CentralEntry& e : reader.entries()) {
      if (reader.find(e.name) == nullptr) __builtin_trap();  // every listed name is found
      try {
        (void)reader.local_record(e);
        (void)reader.read(e);
      } catch (const ZipError&) {
      }
    }
  } catch (const ZipError&) {
  }
  return 0;
}
