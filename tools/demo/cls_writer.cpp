/*
 * Accumulates CLS text in one string, one line per call. Every value writer ends in token, which
 * hands key, separator and value to line, and line indents by three blanks for each entry on the
 * open_ stack. push writes its head line before pushing the closer, and close pops before writing
 * its bracket, so both land at the parent's indentation. Commas between list elements are added
 * late: close records where one would go, and the next element() inserts it there. take refuses
 * the text while anything is still open.
 */
#include "demo/cls_writer.h"

#include <stdexcept>
#include <utility>

#include "core/json_text.h"

namespace haulvane::demo {

std::string cls_real_token(double value) {
  // -0.0 compares equal to 0.0, so an input of -0.0 is passed on as +0.0 and never prints with a
  // sign.
  return json_text::cls_real(value == 0.0 ? 0.0 : value);
}

ClsWriter::ClsWriter(std::string_view separator, std::string_view line_end)
    : separator_(separator), line_end_(line_end) {}

ClsWriter& ClsWriter::separator(std::string_view separator) {
  separator_ = separator;
  return *this;
}

ClsWriter& ClsWriter::line_end(std::string_view line_end) {
  line_end_ = line_end;
  return *this;
}

void ClsWriter::line(std::string_view a, std::string_view b, std::string_view c) {
  // Indentation follows the current depth; two open blocks, for example, give six blanks.
  out_.append(open_.size() * 3, ' ');
  out_ += a;
  out_ += b;
  out_ += c;
  out_ += line_end_;
}

ClsWriter& ClsWriter::token(std::string_view key, std::string_view token) {
  line(key, separator_, token);
  return *this;
}

ClsWriter& ClsWriter::quoted(std::string_view key, std::string_view text) {
  // Appended, not "\"" + text: GCC 12 at -O3 warns falsely (-Wrestrict) on a
  // one-character literal joined to a string.
  std::string q;
  q.reserve(text.size() + 2);
  q.append(1, '"').append(text).append(1, '"');
  return token(key, q);
}

ClsWriter& ClsWriter::integer(std::string_view key, long long value) {
  return token(key, std::to_string(value));
}

ClsWriter& ClsWriter::boolean(std::string_view key, bool value) {
  return token(key, value ? "True" : "False");
}

ClsWriter& ClsWriter::real(std::string_view key, double value) {
  return token(key, cls_real_token(value));
}

ClsWriter& ClsWriter::real_shortest(std::string_view key, double value) {
  return token(key, json_text::float_repr(value));
}

ClsWriter& ClsWriter::push(std::string_view head_a, std::string_view head_b, char closer) {
  line(head_a, head_b);
  open_.push_back({closer, kNoElement});
  return *this;
}

ClsWriter& ClsWriter::open(std::string_view key) {
  return push(key, std::string(separator_).append(1, '{'), '}');
}

ClsWriter& ClsWriter::open_list(std::string_view key) {
  return push(key, std::string(separator_).append(1, '['), ']');
}

ClsWriter& ClsWriter::open_raw(std::string_view head) {
  return push(head, {}, '}');
}

ClsWriter& ClsWriter::element() {
  if (open_.empty() || open_.back().closer != ']') {
    throw std::logic_error("list element outside a list");
  }
  // The recorded offset lies inside text already written, ahead of anything this call appends. The
  // insert turns the previous element's "   }\n" into "   },\n". The first element of a list finds
  // kNoElement and gets no comma.
  if (std::size_t at = open_.back().comma_at; at != kNoElement) out_.insert(at, 1, ',');
  return push("{", {}, '}');
}

ClsWriter& ClsWriter::close(std::string_view type) {
  if (open_.empty()) throw std::logic_error("close without an open block");
  if (!type.empty()) quoted("__type", type);
  const char closer = open_.back().closer;
  open_.pop_back();
  line(std::string_view(&closer, 1));
  // An element just closed: a next one puts its comma behind this bracket.
  if (!open_.empty() && open_.back().closer == ']' && closer == '}') {
    // The offset points just after the bracket, ahead of the line end. With "\n" and out_ ending
    // in "}\n" at size 50, comma_at is 49.
    open_.back().comma_at = out_.size() - line_end_.size();
  }
  return *this;
}

std::string ClsWriter::take() {
  if (!open_.empty()) throw std::logic_error("unclosed block in CLS text");
  return std::move(out_);
}

}  // namespace haulvane::demo
