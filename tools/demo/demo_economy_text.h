#pragma once
// Line-by-line writer of the game's .sso/.cls text for the economy files: one
// member per line, three blanks of indentation per open block, members written
// "key   =   value". The separator and the line end can be changed while
// writing, for the few files (or blocks) that the game keeps in another form.

#include <string>
#include <string_view>

namespace haulvane::demo {

class EconomyText {
 public:
  // What stands between a key and its value ("   =   " unless changed).
  EconomyText& separator(std::string_view sep);
  // Ends every following line with `eol` ("\n" unless changed).
  EconomyText& line_end(std::string_view eol);

  EconomyText& member(std::string_view key, std::string_view token);
  EconomyText& member(std::string_view key, long long value);
  EconomyText& quoted(std::string_view key, std::string_view text);
  // "key   =   {" and "key   =   [", then one level deeper.
  EconomyText& open(std::string_view key);
  EconomyText& open_list(std::string_view key);
  // A block opened by `head` exactly as given (a quoted name, say).
  EconomyText& open_raw(std::string_view head);
  // "{" of a block that is an element of a list.
  EconomyText& open_element();
  // One level up, then the closing bracket; `comma` separates list elements.
  EconomyText& close(char bracket = '}', bool comma = false);

  const std::string& text() const { return out_; }

 private:
  void line(std::string_view s);

  std::string out_;
  std::string sep_ = "   =   ";
  std::string eol_ = "\n";
  int depth_ = 0;
};

}  // namespace haulvane::demo
