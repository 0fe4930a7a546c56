#pragma once
// Small text utilities shared across modules.

#include <string>
#include <string_view>

namespace haulvane {

// True when `s` is well-formed UTF-8 (no overlongs, no surrogates, at most U+10FFFF).
bool is_valid_utf8(std::string_view s);

// ASCII letters lowered; every other byte unchanged.
std::string ascii_lower(std::string_view s);

// The quoted form in which log lines show a name: single quotes, or double
// quotes when the text holds a single quote and no double quote; backslashes,
// the chosen quote and ASCII control characters are escaped (\n, \t, \r,
// \xNN). Other characters stand as they are.
std::string python_str_repr(std::string_view s);

}  // namespace haulvane
