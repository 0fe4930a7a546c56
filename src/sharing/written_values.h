#pragma once
// What of a configuration or snapshot file goes into a game file. Such files
// come from other players and from older versions, so only what the game's
// text can hold is written: scalars at dot paths that are not noise, never a
// null (a vehicle that has no such value), and strings only when they are safe
// between quotes. An unsafe string is refused before anything is written.

#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace haulvane::sharing {

// A path that is empty, holds ".__type" or ends in "__type": the .cls
// format's type tags, never exported, previewed or applied.
bool _is_noise_export_path(std::string_view path);

// An integer, a real, a string, a boolean or null.
bool _is_scalar(const Json& v);

// A scalar that is not a string that is empty or only white space (null is).
bool _export_scalar_ok(const Json& v);

// True when (path, value) is written into a game file: the path is not noise
// and the value a scalar that is not null.
bool is_written_value(std::string_view path, const Json& value);

// The members of `changes` that are written, in their order.
JsonObject written_values(const JsonObject& changes);

// The members of `changes` at paths that are not noise whose values are
// scalars (nulls kept), in their order: what an apply records.
JsonObject applicable_values(const JsonObject& changes);

// The first path of `changes` whose written value is a string that
// cls_is_safe_string refuses, or nothing.
std::optional<std::string> first_unsafe_path(const JsonObject& changes);

// `what` ("The configuration's value for \"<path>\"", ...) + the reason it
// cannot be written.
std::string unsafe_string_message(std::string_view what);

}  // namespace haulvane::sharing
