/*
 * Wraps one zlib stream per object for raw DEFLATE. The deflater compresses a whole input in one
 * call, into a buffer kept between calls. The inflater is primed with start and then drained by
 * repeated fill calls until ended. Both reset their stream instead of recreating it, and both feed
 * zlib at most kPiece bytes at a time because zlib's counters are 32-bit.
 */
#include "core/deflate.h"

#include <zlib.h>

#include <algorithm>
#include <utility>

namespace haulvane {

namespace {

constexpr int kWindowBits = 15;
constexpr int kMemLevel = 8;
// zlib counts in 32 bits; larger inputs and outputs go in pieces of this size.
constexpr std::size_t kPiece = std::size_t{1} << 30;

}  // namespace

RawDeflater::RawDeflater() : zs_(std::make_unique<z_stream>()) {
  // A negative window-bits value asks zlib for a raw stream with no header or checksum.
  if (deflateInit2(zs_.get(), Z_DEFAULT_COMPRESSION, Z_DEFLATED, -kWindowBits, kMemLevel,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("cannot start compressing");
  }
}

RawDeflater::~RawDeflater() {
  deflateEnd(zs_.get());
}

std::string_view RawDeflater::deflate(std::string_view in) {
  z_stream& zs = *zs_;
  deflateReset(&zs);
  // The bound is enough for the whole stream, so deflate never runs out of room.
  const std::size_t bound = deflateBound(&zs, static_cast<uLong>(in.size()));
  // The buffer only grows, so a small input after a large one reuses the larger allocation.
  if (out_.size() < bound) out_.resize(bound);
  std::size_t in_pos = 0, out_pos = 0;
  for (;;) {
    if (zs.avail_in == 0) {
      const std::size_t n = std::min(kPiece, in.size() - in_pos);
      zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data() + in_pos));
      zs.avail_in = static_cast<uInt>(n);
      in_pos += n;
    }
    const std::size_t room = std::min(kPiece, out_.size() - out_pos);
    zs.next_out = reinterpret_cast<Bytef*>(out_.data() + out_pos);
    zs.avail_out = static_cast<uInt>(room);
    // Z_FINISH is passed only once the last input piece has been handed over; until then
    // Z_NO_FLUSH lets zlib hold data back.
    const int rc = ::deflate(&zs, in_pos == in.size() ? Z_FINISH : Z_NO_FLUSH);
    out_pos += room - zs.avail_out;
    if (rc == Z_STREAM_END) break;
    // Z_BUF_ERROR only means no progress was possible this round. A room of zero with no stream
    // end means out_ is full, and another round could not progress.
    if ((rc != Z_OK && rc != Z_BUF_ERROR) || room == 0) throw std::runtime_error("cannot compress");
  }
  return std::string_view(out_.data(), out_pos);
}

InflateError::InflateError(Kind kind, int code, std::string zlib_message)
    : std::runtime_error(kind == Kind::kTruncated ? "compressed data ends early"
                                                  : "damaged compressed data"),
      kind_(kind),
      code_(code),
      zlib_message_(std::move(zlib_message)) {}

RawInflater::RawInflater() : zs_(std::make_unique<z_stream>()) {
  if (inflateInit2(zs_.get(), -kWindowBits) != Z_OK) {
    throw std::runtime_error("cannot start inflating");
  }
}

RawInflater::~RawInflater() {
  inflateEnd(zs_.get());
}

void RawInflater::start(std::string_view in) {
  inflateReset(zs_.get());
  zs_->avail_in = 0;  // what the last stream left unread is not this one's
  in_ = in.data();
  in_left_ = in.size();
  ended_ = false;
}

std::size_t RawInflater::fill(char* out, std::size_t room) {
  z_stream& zs = *zs_;
  std::size_t produced = 0;
  while (!ended_ && produced < room) {
    if (zs.avail_in == 0) {
      const std::size_t n = std::min(kPiece, in_left_);
      zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in_));
      zs.avail_in = static_cast<uInt>(n);
      in_ += n;
      in_left_ -= n;
    }
    const std::size_t step = std::min(kPiece, room - produced);
    zs.next_out = reinterpret_cast<Bytef*>(out + produced);
    zs.avail_out = static_cast<uInt>(step);
    const int rc = inflate(&zs, Z_NO_FLUSH);
    produced += step - zs.avail_out;
    if (rc == Z_STREAM_END) {
      ended_ = true;
    } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
      throw InflateError(InflateError::Kind::kDamaged, rc, zs.msg != nullptr ? zs.msg : "");
    } else if (zs.avail_out > 0 && zs.avail_in == 0 && in_left_ == 0) {
      throw InflateError(InflateError::Kind::kTruncated, rc, "");
    }
  }
  return produced;
}

}  // namespace haulvane
