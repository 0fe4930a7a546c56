#include "save/ssf1_codec.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "core/deflate.h"
#include "core/json_text.h"
#include "core/little_endian.h"
#include "core/text.h"
#include "save/ssf1_format.h"

namespace haulvane::save {
namespace {

using namespace ssf1;
using namespace little_endian;

constexpr const char* kMissingMagic = "Not a valid Haulvane save file (missing SSF1 magic).";

// Blocks are independent, so two threads share them; a save has a few dozen,
// and more threads would only compete with the other requests being served.
constexpr unsigned kThreads = 2;

// Runs task(state, i) for every i in [0, count) on up to kThreads threads, each
// with a State of its own. Indices are taken in increasing order and a failure
// stops the taking of new ones, so every index below the first failing one has
// run: the exception rethrown is always that of the lowest failing index.
template <class State, class Task>
void for_each_index(std::size_t count, const Task& task) {
  if (count == 0) return;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::size_t failed_index = count;
  std::exception_ptr failure;
  auto work = [&] {
    std::size_t i = count;
    try {
      State state;
      while (!stop.load(std::memory_order_relaxed) && (i = next.fetch_add(1)) < count) {
        task(state, i);
      }
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex);
      if (i <= failed_index) {
        failed_index = i;
        failure = std::current_exception();
      }
      stop = true;
    }
  };
  std::vector<std::thread> helpers;
  const std::size_t extra = std::min<std::size_t>(kThreads, count) - 1;
  for (std::size_t t = 0; t < extra; ++t) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no thread to be had: the calling one does the rest
    }
  }
  work();
  for (std::thread& h : helpers) h.join();
  if (failure) std::rethrow_exception(failure);
}

// ---------------------------------------------------------------- encoding

// The whole block for one chunk (at most kChunkSize bytes).
std::string deflate_block(RawDeflater& deflater, std::string_view chunk) {
  const std::string_view deflated = deflater.deflate(chunk);
  const std::size_t n = deflated.size();
  std::string b(block::kOverhead + n, '\0');
  set32(b.data() + block::kChunkLength, static_cast<std::uint32_t>(chunk.size()));
  set32(b.data() + block::kRestLength,
        static_cast<std::uint32_t>(block::kOverhead - block::kPrefixSize + n));
  b[block::kStreamHeader] = static_cast<char>(kStreamByte0);
  b[block::kStreamHeader + 1] = static_cast<char>(kStreamByte1);
  std::memcpy(b.data() + block::kDeflate, deflated.data(), n);
  const uLong adler = adler32(adler32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(chunk.data()),
                              static_cast<uInt>(chunk.size()));
  set32be(b.data() + block::kDeflate + n, static_cast<std::uint32_t>(adler));
  return b;
}

class Md5 {
 public:
  Md5() : ctx_(EVP_MD_CTX_new()) {
    if (ctx_ == nullptr || EVP_DigestInit_ex(ctx_, EVP_md5(), nullptr) != 1) {
      EVP_MD_CTX_free(ctx_);
      throw std::runtime_error("cannot start an MD5 digest");
    }
  }
  ~Md5() { EVP_MD_CTX_free(ctx_); }
  Md5(const Md5&) = delete;
  Md5& operator=(const Md5&) = delete;

  void update(std::string_view bytes) {
    if (EVP_DigestUpdate(ctx_, bytes.data(), bytes.size()) != 1) {
      throw std::runtime_error("MD5 digest failed");
    }
  }
  // 32 lowercase hexadecimal characters.
  std::string hex() {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_DigestFinal_ex(ctx_, md, &n) != 1) throw std::runtime_error("MD5 digest failed");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < n; ++i) out += {kHex[md[i] >> 4], kHex[md[i] & 0xF]};
    return out;
  }

 private:
  EVP_MD_CTX* ctx_;
};

// ---------------------------------------------------------------- decoding

struct BlockRef {
  std::size_t offset;
  std::uint32_t chunk_length;  // as declared; only a size hint
};

// The blocks' offsets, from the remaining-length fields alone.
std::vector<BlockRef> walk_blocks(std::string_view file) {
  if (file.size() < kHeaderSize) {
    throw std::runtime_error("SSF1 file is truncated: " + std::to_string(file.size()) +
                             " bytes, less than its " + std::to_string(kHeaderSize) +
                             "-byte header");
  }
  std::vector<BlockRef> refs;
  std::size_t offset = kHeaderSize;
  while (offset < file.size()) {
    if (file.size() - offset < block::kPrefixSize) {
      throw std::runtime_error("SSF1 data ends inside a block header at offset " +
                               std::to_string(offset));
    }
    refs.push_back({offset, get32(file.data() + offset + block::kChunkLength)});
    const std::size_t end =
        offset + block::kPrefixSize + get32(file.data() + offset + block::kRestLength);
    // Ending the walk here would silently drop every later block.
    if (end > file.size()) {
      throw std::runtime_error("SSF1 block at offset " + std::to_string(offset) +
                               " runs past the end of the file");
    }
    offset = end;
  }
  return refs;
}

// The DEFLATE stream of one block at a time, its failures naming the block.
class BlockInflater {
 public:
  // Starts on the block at `ref`. Its input may run to the end of the file;
  // what follows the stream's end is not looked at.
  void start(std::string_view file, const BlockRef& ref) {
    where_ = ref.offset;
    z_.start(file.substr(std::min(ref.offset + block::kDeflate, file.size())));
  }

  // Inflates into the `room` bytes at `out` until they are full or the stream
  // ends; returns how many were written. Throws on damaged or cut-off data.
  std::size_t fill(char* out, std::size_t room) {
    try {
      return z_.fill(out, room);
    } catch (const InflateError& e) {
      if (e.kind() == InflateError::Kind::kTruncated) {
        throw std::runtime_error(where() + "the file ends inside its compressed data");
      }
      throw std::runtime_error(
          where() + "damaged compressed data (" +
          (e.zlib_message().empty() ? "error " + std::to_string(e.code()) : e.zlib_message()) +
          ")");
    }
  }
  bool ended() const { return z_.ended(); }

  // The whole stream of the block at `ref`, in a string of its own.
  std::string whole(std::string_view file, const BlockRef& ref) {
    start(file, ref);
    std::string out(
        ref.chunk_length > 0 && ref.chunk_length <= kChunkSize ? ref.chunk_length : kChunkSize,
        '\0');
    std::size_t produced = 0;
    for (;;) {
      produced += fill(out.data() + produced, out.size() - produced);
      if (ended()) break;
      out.resize(2 * out.size());
    }
    out.resize(produced);
    if (out.capacity() > 2 * produced + 4096) out.shrink_to_fit();
    return out;
  }

 private:
  std::string where() const { return "SSF1 block at offset " + std::to_string(where_) + ": "; }

  RawInflater z_;
  std::size_t where_ = 0;
};

// Inflates every block, in parallel, into one buffer from storage.allocate(n).
// Sound files declare each chunk's length, so the blocks go straight to their
// places; when any declared length proves wrong, each block is inflated into a
// string of its own and the strings are joined.
template <class Storage>
void inflate_blocks(std::string_view file, const std::vector<BlockRef>& refs, Storage& storage) {
  std::vector<std::size_t> starts;
  starts.reserve(refs.size());
  std::size_t total = 0;
  bool trusted = true;
  for (const BlockRef& ref : refs) {
    trusted = trusted && ref.chunk_length > 0 && ref.chunk_length <= kChunkSize;
    starts.push_back(total);
    total += ref.chunk_length;
  }
  // Declared lengths beyond what DEFLATE can expand to are not worth reserving memory for.
  if (trusted && total <= kMaxDeflateRatio * (file.size() - kHeaderSize)) {
    char* out = storage.allocate(total);
    std::atomic<bool> wrong{false};
    for_each_index<BlockInflater>(refs.size(), [&](BlockInflater& z, std::size_t i) {
      if (wrong.load(std::memory_order_relaxed)) return;
      z.start(file, refs[i]);
      const std::size_t room = refs[i].chunk_length;
      std::size_t n = z.fill(out + starts[i], room);
      char probe;
      if (n == room && !z.ended()) n += z.fill(&probe, 1);  // ends here, or holds more?
      if (n != room || !z.ended()) wrong = true;
    });
    if (!wrong) return;
  }
  std::vector<std::string> parts(refs.size());
  for_each_index<BlockInflater>(
      refs.size(), [&](BlockInflater& z, std::size_t i) { parts[i] = z.whole(file, refs[i]); });
  total = 0;
  for (const std::string& p : parts) total += p.size();
  char* out = storage.allocate(total);
  for (std::string& p : parts) {
    std::memcpy(out, p.data(), p.size());
    out += p.size();
    std::string().swap(p);
  }
}

struct StringStorage {
  std::string bytes;
  char* allocate(std::size_t n) {
    bytes.assign(n, '\0');
    return bytes.data();
  }
};

// Left uninitialised: every byte is written by inflating.
struct ScratchStorage {
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;
  char* allocate(std::size_t n) {
    bytes = std::make_unique_for_overwrite<char[]>(n);
    size = n;
    return bytes.get();
  }
};

}  // namespace

Json decode_completesave(std::string_view bytes) {
  if (bytes.substr(0, header::kMagicSize) != kMagic) throw std::runtime_error(kMissingMagic);
  ScratchStorage storage;
  inflate_blocks(bytes, walk_blocks(bytes), storage);
  const std::string_view payload(storage.bytes.get(), storage.size);
  // The strict UTF-8 check runs beside the parse; it decides the message
  // whichever of the two fails.
  bool utf8 = false;
  std::thread check;
  try {
    check = std::thread([&] { utf8 = is_valid_utf8(payload); });
  } catch (const std::system_error&) {
    utf8 = is_valid_utf8(payload);
  }
  Json document;
  std::exception_ptr parse_failure;
  try {
    document = json_text::parse(payload);
  } catch (...) {
    parse_failure = std::current_exception();
  }
  if (check.joinable()) check.join();
  if (!utf8) throw std::runtime_error("The save's JSON text is not valid UTF-8");
  if (parse_failure) std::rethrow_exception(parse_failure);
  return document;
}

std::string decode_ssf1_raw(std::string_view bytes) {
  StringStorage storage;
  inflate_blocks(bytes, walk_blocks(bytes), storage);
  return std::move(storage.bytes);
}

std::string encode_completesave(std::string_view existing, const Json& document) {
  return encode_ssf1_raw(existing, json_text::ssf1(document));
}

std::string encode_ssf1_raw(std::string_view existing, std::string_view payload) {
  const std::size_t chunks = (payload.size() + kChunkSize - 1) / kChunkSize;
  std::vector<std::string> blocks(chunks);
  for_each_index<RawDeflater>(chunks, [&](RawDeflater& d, std::size_t i) {
    blocks[i] = deflate_block(d, payload.substr(i * kChunkSize, kChunkSize));
  });

  std::size_t area = 0;
  for (const std::string& b : blocks) area += b.size();
  std::string out;
  out.reserve(kHeaderSize + area);
  out.resize(kHeaderSize, '\0');  // the zero fields stay zero
  Md5 md5;
  for (std::string& b : blocks) {
    out += b;
    md5.update(b);
    std::string().swap(b);
  }

  // A short `existing` gives what it has; the rest of the magic is the usual one.
  const std::size_t own = std::min(existing.size(), header::kMagicSize);
  if (own > 0) std::memcpy(out.data() + header::kMagic, existing.data(), own);
  std::memcpy(out.data() + header::kMagic + own, kMagic.data() + own, header::kMagicSize - own);
  set32(out.data() + header::kBlockAreaLength, static_cast<std::uint32_t>(area));
  set32(out.data() + header::kPayloadLength, static_cast<std::uint32_t>(payload.size()));
  out.replace(header::kDigest, header::kDigestSize, md5.hex());
  out[header::kEndByte] = static_cast<char>(kHeaderEndByte);
  return out;
}

}  // namespace haulvane::save
