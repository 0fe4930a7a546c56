#pragma once
// Read view of the game's .cls text: cls_parse turns a whole text into a tree of
// values and cls_get fetches one value of that tree by dot path. Neither ever
// fails: malformed or truncated text gives what could be read, and a path that
// leads nowhere gives nullptr.
//
// Values: blocks and the whole file are objects (first position of a key kept,
// later value taken), lists are arrays, quoted strings keep their raw text
// (escapes not decoded), True/False are booleans, bare numbers are int64 or
// double, other bare words are strings, and a value missing at the very end of
// the text is null. A whole number beyond int64 stays a string; a real beyond
// double range becomes +-infinity (or +-0 when too small), as float() gives.

#include <cstddef>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace haulvane::cls {

// Blocks and lists (the whole file counting as one) nest at most this deep. The
// one that would exceed it reads as null and the rest of the text is dropped,
// as if the text ended just before it.
inline constexpr std::size_t kMaxDepth = 512;

// Parses `text` (UTF-8, handled as bytes) into an object.
Json cls_parse(std::string_view text);

// Cuts a dot path into components: at every '.', and around every "[digits]"
// whose digits become a component of their own; empty components are dropped.
// "a.b[2].c", "a.b.[2].c" and "a.b.2.c" all give a, b, 2, c. The views point
// into `path`.
std::vector<std::string_view> cls_split_path(std::string_view path);

// True when `s` is non-empty and made only of the digits 0-9.
bool cls_is_index(std::string_view s);

// The value at `path` inside `root`, or nullptr when the path leads nowhere or
// to a null. A digit-only component indexes an array and is a key in an object.
// The pointer refers into `root` and is valid while `root` lives unchanged.
const Json* cls_get(const Json& root, std::string_view path);

}  // namespace haulvane::cls
