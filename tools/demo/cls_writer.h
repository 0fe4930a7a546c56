#pragma once
// Writes the game's .cls/.sso text line by line: one member per line as key,
// separator, value; three blanks of indentation per open block or list; the
// elements of a list are blocks with a comma behind each but the last. The
// separator and the line end can be changed while writing, for the few files
// (or blocks) the game keeps in another form.
//
// The one writer of this text for the demo installation and the tests'
// fixtures, so both write the same bytes for the same calls.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace haulvane::demo {

// What stands between a key and its value in the game's own files.
inline constexpr std::string_view kClsSeparator = "   =   ";

class ClsWriter {
 public:
  explicit ClsWriter(std::string_view separator = kClsSeparator, std::string_view line_end = "\n");

  // What stands between a key and its value, and what ends a line, from the
  // next line on.
  ClsWriter& separator(std::string_view separator);
  ClsWriter& line_end(std::string_view line_end);

  ClsWriter& token(std::string_view key, std::string_view token);  // the value as it stands
  ClsWriter& quoted(std::string_view key, std::string_view text);  // "text"
  ClsWriter& integer(std::string_view key, long long value);
  ClsWriter& boolean(std::string_view key, bool value);  // True or False
  // A real in the six-digit form the editor splices in (cls_real_token).
  ClsWriter& real(std::string_view key, double value);
  // A real as the game's tools write it: the shortest text that reads back the
  // same, with ".0" for whole values.
  ClsWriter& real_shortest(std::string_view key, double value);

  ClsWriter& open(std::string_view key);       // key = {
  ClsWriter& open_list(std::string_view key);  // key = [
  // A block opened by `head` exactly as given (a quoted name, "word={").
  ClsWriter& open_raw(std::string_view head);
  // "{" of the next element of the innermost list; puts the comma behind the
  // element before it. A std::logic_error outside a list.
  ClsWriter& element();
  // Closes the innermost block, element or list; `type` non-empty first writes
  // its __type member. A std::logic_error when nothing is open.
  ClsWriter& close(std::string_view type = {});

  // Bytes written so far.
  std::size_t size() const { return out_.size(); }
  void reserve(std::size_t bytes) { out_.reserve(bytes); }
  // The text; every block and list must be closed (a std::logic_error otherwise).
  std::string take();

 private:
  void line(std::string_view a, std::string_view b = {}, std::string_view c = {});
  ClsWriter& push(std::string_view head_a, std::string_view head_b, char closer);

  struct Open {
    char closer;
    // In a list: where the comma behind the last element closed in it goes.
    std::size_t comma_at;
  };
  static constexpr std::size_t kNoElement = static_cast<std::size_t>(-1);

  std::string separator_;
  std::string line_end_;
  std::string out_;
  std::vector<Open> open_;
};

// The token a real is written as in the six-digit form ("0.35", "2", "1e+06");
// a -0 that rounding made is written as 0, as the game never writes it.
std::string cls_real_token(double value);

}  // namespace haulvane::demo
