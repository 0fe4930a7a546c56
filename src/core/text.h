#pragma once
// Small text utilities shared across modules.

#include <string>
#include <string_view>

namespace haulvane {

// True when `s` is well-formed UTF-8 (no overlongs, no surrogates, at most U+10FFFF).
bool is_valid_utf8(std::string_view s);

// ASCII letters lowered; every other byte unchanged.
std::string ascii_lower(std::string_view s);

}  // namespace haulvane
