/*
 * Builds .cls text line by line in a growing buffer. open, open_list and open_element raise the
 * indentation depth and the close calls lower it, so each open needs its matching close before
 * text is read. Each member call returns the writer, so calls chain.
 */
#include "demo/demo_vehicle_text.h"

#include "core/json_text.h"

namespace haulvane::demo {

namespace {
constexpr std::string_view kAssign = "   =   ";
}  // namespace

// -0.0 compares equal to 0.0, so both are formatted as positive zero.
std::string cls_real_token(double value) {
  // A rounded value can come out as -0, which the game never writes.
  return json_text::cls_real(value == 0.0 ? 0.0 : value);
}

void ClsTextWriter::line(std::string_view a, std::string_view b) {
  // Indentation is three blanks per level of depth_.
  out_.append(static_cast<std::size_t>(depth_) * 3, ' ');
  out_ += a;
  out_ += b;
  out_ += '\n';
}

ClsTextWriter& ClsTextWriter::token(std::string_view key, std::string_view token) {
  line(std::string(key) + std::string(kAssign), token);
  return *this;
}

ClsTextWriter& ClsTextWriter::quoted(std::string_view key, std::string_view text) {
  // Appended, not "\"" + text: GCC 12 at -O3 warns falsely (-Wrestrict) on a
  // one-character literal joined to a string.
  std::string q;
  q.reserve(text.size() + 2);
  q.append(1, '"').append(text).append(1, '"');
  return token(key, q);
}

ClsTextWriter& ClsTextWriter::real(std::string_view key, double value) {
  return token(key, cls_real_token(value));
}

ClsTextWriter& ClsTextWriter::integer(std::string_view key, long long value) {
  return token(key, std::to_string(value));
}

ClsTextWriter& ClsTextWriter::boolean(std::string_view key, bool value) {
  return token(key, value ? "True" : "False");
}

ClsTextWriter& ClsTextWriter::opened(std::string_view key, char bracket) {
  line(std::string(key) + std::string(kAssign), std::string(1, bracket));
  ++depth_;
  return *this;
}

ClsTextWriter& ClsTextWriter::open(std::string_view key) {
  return opened(key, '{');
}

ClsTextWriter& ClsTextWriter::open_list(std::string_view key) {
  return opened(key, '[');
}

ClsTextWriter& ClsTextWriter::open_element() {
  line("{");
  ++depth_;
  return *this;
}

ClsTextWriter& ClsTextWriter::close(std::string_view type) {
  // The type member is written before the depth drops, so it is indented like the block's other
  // members.
  if (!type.empty()) quoted("__type", type);
  --depth_;
  line("}");
  return *this;
}

ClsTextWriter& ClsTextWriter::close_element(bool more, std::string_view type) {
  if (!type.empty()) quoted("__type", type);
  --depth_;
  line(more ? "}," : "}");
  return *this;
}

ClsTextWriter& ClsTextWriter::close_list() {
  --depth_;
  line("]");
  return *this;
}

// A CR goes before every LF, so "a\nb\n" becomes "a\r\nb\r\n". The reserve allows for one line end
// per sixteen bytes.
std::string ClsTextWriter::text(bool crlf) const {
  if (!crlf) return out_;
  std::string s;
  s.reserve(out_.size() + out_.size() / 16);
  for (char c : out_) {
    if (c == '\n') s += '\r';
    s += c;
  }
  return s;
}

}  // namespace haulvane::demo
