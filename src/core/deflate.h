#pragma once
// Raw DEFLATE streams (no zlib or gzip wrapper) through zlib, as ZIP entries
// and SSF1 blocks hold them: zlib's default level, a 32 KiB window, memory
// level 8. Each object keeps one zlib stream and reuses it for one input after
// another, so a loop over many blocks sets zlib up once; an object must not be
// used by two threads at once. Inputs of any size are taken in pieces.

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

struct z_stream_s;

namespace haulvane {

// DEFLATE cannot expand its input more than about 1032 times: a size claimed
// beyond that for some compressed bytes is false.
inline constexpr std::size_t kMaxDeflateRatio = 1032;

class RawDeflater {
 public:
  // Throws std::runtime_error when zlib cannot start.
  RawDeflater();
  ~RawDeflater();
  RawDeflater(const RawDeflater&) = delete;
  RawDeflater& operator=(const RawDeflater&) = delete;

  // The whole compressed stream of `in`; the view holds until the next call.
  std::string_view deflate(std::string_view in);

 private:
  std::unique_ptr<z_stream_s> zs_;
  std::string out_;  // deflate's worst case for the largest input so far, reused
};

// Why an inflate stopped short of the stream's end.
class InflateError : public std::runtime_error {
 public:
  enum class Kind {
    kDamaged,    // the bytes are no valid DEFLATE stream
    kTruncated,  // the input ends before the stream does
  };
  InflateError(Kind kind, int code, std::string zlib_message);
  Kind kind() const { return kind_; }
  int code() const { return code_; }
  // zlib's own words for damaged data; empty when it gave none.
  const std::string& zlib_message() const { return zlib_message_; }

 private:
  Kind kind_;
  int code_;
  std::string zlib_message_;
};

class RawInflater {
 public:
  // Throws std::runtime_error when zlib cannot start.
  RawInflater();
  ~RawInflater();
  RawInflater(const RawInflater&) = delete;
  RawInflater& operator=(const RawInflater&) = delete;

  // Begins a new stream read from `in`, which must outlive the fills and may
  // run past the stream's end: nothing after the end is looked at.
  void start(std::string_view in);
  // Inflates into the `room` bytes at `out` until they are full or the stream
  // ends; returns how many were written. Throws InflateError.
  std::size_t fill(char* out, std::size_t room);
  // True once the stream's end has been reached.
  bool ended() const { return ended_; }

 private:
  std::unique_ptr<z_stream_s> zs_;
  const char* in_ = nullptr;
  std::size_t in_left_ = 0;  // not yet handed to zlib
  bool ended_ = false;
};

}  // namespace haulvane
