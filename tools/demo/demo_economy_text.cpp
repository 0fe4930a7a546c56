/*
 * Builds the economy text into one string, a line at a time. Each member and open call formats a
 * whole line and passes it to line(), which adds three blanks per open level and then the current
 * line end. The separator and the line end are read as each line is written, so changing them
 * affects only the lines after the change. Every setter returns the writer, so calls can be
 * chained.
 */
#include "demo/demo_economy_text.h"

namespace haulvane::demo {

EconomyText& EconomyText::separator(std::string_view sep) {
  sep_ = sep;
  return *this;
}

EconomyText& EconomyText::line_end(std::string_view eol) {
  eol_ = eol;
  return *this;
}

EconomyText& EconomyText::member(std::string_view key, std::string_view token) {
  std::string s(key);
  s += sep_;
  s += token;
  line(s);
  return *this;
}

EconomyText& EconomyText::member(std::string_view key, long long value) {
  return member(key, std::to_string(value));
}

EconomyText& EconomyText::quoted(std::string_view key, std::string_view text) {
  // Appended, not "\"" + text: GCC 12 at -O3 warns falsely (-Wrestrict) on a
  // one-character literal joined to a string.
  std::string q;
  q.reserve(text.size() + 2);
  q.append(1, '"').append(text).append(1, '"');
  return member(key, q);
}

EconomyText& EconomyText::open(std::string_view key) {
  return open_raw(std::string(key) + sep_ + "{");
}

EconomyText& EconomyText::open_list(std::string_view key) {
  line(std::string(key) + sep_ + "[");
  ++depth_;
  return *this;
}

EconomyText& EconomyText::open_raw(std::string_view head) {
  line(head);
  ++depth_;
  return *this;
}

EconomyText& EconomyText::open_element() {
  return open_raw("{");
}

EconomyText& EconomyText::close(char bracket, bool comma) {
  // At depth zero a stray close leaves the depth at zero, so the indentation count never goes
  // negative.
  if (depth_ > 0) --depth_;
  std::string s(1, bracket);
  if (comma) s += ',';
  line(s);
  return *this;
}

void EconomyText::line(std::string_view s) {
  // For example, a member two blocks deep is preceded by six blanks.
  out_.append(static_cast<std::size_t>(depth_) * 3, ' ');
  out_ += s;
  out_ += eol_;
}

}  // namespace haulvane::demo
