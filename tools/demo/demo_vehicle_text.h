#pragma once
// Writes .cls text in the game's layout: one member per line as key, three
// blanks, "=", three blanks, value; three blanks of indentation per open block
// or list; list elements are blocks separated by commas. Reals take the same
// six-digit form that the editor splices in, so a value reads back the same
// after an edit that writes it again.

#include <string>
#include <string_view>

namespace haulvane::demo {

class ClsTextWriter {
 public:
  ClsTextWriter& token(std::string_view key, std::string_view token);  // a bare token
  ClsTextWriter& quoted(std::string_view key, std::string_view text);
  ClsTextWriter& real(std::string_view key, double value);
  ClsTextWriter& integer(std::string_view key, long long value);
  ClsTextWriter& boolean(std::string_view key, bool value);

  ClsTextWriter& open(std::string_view key);       // key = {
  ClsTextWriter& open_list(std::string_view key);  // key = [
  ClsTextWriter& open_element();                   // { inside a list
  // Closes a block; `type` non-empty first writes its __type member.
  ClsTextWriter& close(std::string_view type = {});
  // Closes a list element, with a comma when another element follows.
  ClsTextWriter& close_element(bool more, std::string_view type = {});
  ClsTextWriter& close_list();

  // The text so far, with CR LF line ends when `crlf`.
  std::string text(bool crlf = false) const;

 private:
  void line(std::string_view a, std::string_view b = {});
  ClsTextWriter& opened(std::string_view key, char bracket);

  std::string out_;
  int depth_ = 0;
};

// The token a real is written as ("0.35", "2", "1e+06").
std::string cls_real_token(double value);

}  // namespace haulvane::demo
