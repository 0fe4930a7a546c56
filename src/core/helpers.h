#pragma once
// Display forms shared across features (truck names and play times) and the
// two readings of a JSON value as a number or a truth value.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace haulvane {

// The display name of a truck id: one leading "base_" dropped; a final "_old",
// "_res" or "_new" becomes " (Rusty)", " (Restored)" or " (New)"; underscores
// become blanks; each letter that starts the text or follows a non-letter is
// upper case and every other letter lower case ("don_72malamute_scout_new" ->
// "Don 72Malamute Scout (New)"). Only ASCII letters change case; letters of
// other scripts are kept as they are but still count as letters.
std::string prettify_truck(std::string_view name);

// A play time in seconds as "<hours>h <MM>m" (3725 -> "1h 02m"). Takes an
// integer, a real (truncated toward zero), a boolean (0 or 1) or a text of
// decimal digits with an optional sign and surrounding white space; hours round
// down and minutes come from the non-negative remainder, so -1 -> "-1h 59m".
// Anything else, or a value outside the signed 64-bit range, gives "?".
std::string fmt_time(const Json& seconds);

// A value read as a whole number: a number truncated toward zero, true and
// false as 1 and 0, a text of decimal digits with an optional sign and white
// space around it. nullopt for anything else or outside the signed 64-bit range.
std::optional<std::int64_t> whole_number(const Json& v);

// A value read as a truth value: false, null, 0, 0.0 and an empty text, array
// or object are false; everything else is true.
bool truth_value(const Json& v);

}  // namespace haulvane
