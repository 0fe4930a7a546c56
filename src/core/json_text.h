#pragma once
// Every JSON text and number form the system writes. boost::json::serialize is
// never used for text whose form is fixed: its number and separator forms differ.
//
// Strings are UTF-8. Where a writer meets bytes that are not valid UTF-8 it
// writes U+FFFD for each bad sequence instead of failing.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/json.h"

namespace haulvane::json_text {

// Route answers: compact (",", ":"), members sorted by name at every depth,
// non-ASCII as \u escapes (surrogate pairs beyond the BMP), one line feed at the
// end. Equals Python's json.dumps(v, sort_keys=True, separators=(",", ":")) + "\n".
std::string answer(const Json& v);

// Files: Python's json.dumps(v, indent=indent, ensure_ascii=ascii), member order
// kept, no line feed at the end. indent < 0 means no indentation at all (", ", ": ").
std::string file(const Json& v, int indent, bool ascii);

// One event-stream line: json.dumps(v) with its default separators (", ", ": "),
// ASCII escapes, member order kept, no line feed.
std::string event(const Json& v);

// The payload text of an SSF1 save: indent of three blanks, non-ASCII as is.
std::string ssf1(const Json& v);

// Compact text for prompts: (",", ":"), non-ASCII as is, member order kept.
std::string compact(const Json& v);

// Python's repr(float): the shortest text that reads back as the same double,
// always with a "." or an exponent ("1.0", "0.0001", "1e-05", "1e+16", "-0.0");
// "inf", "-inf" and "nan" for the values that have no number text.
std::string float_repr(double d);

// The general format with six significant digits (printf's %g), used for reals
// spliced into CLS text: 250.5, 2, 3.14159, 1e+06, 1e-05.
std::string cls_real(double d);

// The text form by which scalars are compared: null "None", true "True", false
// "False", integers in decimal, strings as themselves, doubles as float_repr.
// Objects and arrays are written as compact() text.
std::string scalar_text(const Json& v);

// Parses a JSON text into a value; throws std::runtime_error with a message
// naming the problem. max_depth bounds nesting so a hostile text cannot exhaust
// the stack.
Json parse(std::string_view text, std::size_t max_depth = 512);

// The file at `path` parsed as a JSON object; an empty object when it is
// missing, not a regular file, unreadable, not JSON or not an object.
JsonObject read_json_object_or_empty(const std::filesystem::path& path);

}  // namespace haulvane::json_text
