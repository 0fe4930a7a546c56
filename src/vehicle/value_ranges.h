#pragma once
// What the game's own vehicles hold at each dot path, read from the active
// defaults: the range of the numbers and, for text values that are codes of a
// small set (drive modes, diff lock types, torque types), the set itself.
// The vehicle page warns of numbers far outside a range and offers a set as a
// choice list. Array positions are left out of the paths, so that one path
// counts every gear, axle, slot and wheel of every vehicle. Pure.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/json.h"

namespace haulvane::vehicle {

// Sets larger than this are taken for free text, not codes.
inline constexpr std::size_t kMaxChoiceCodes = 16;

// `path` with "[*]" in place of each array position: "a.[3].b" -> "a.[*].b".
std::string path_pattern(std::string_view path);

// True for a text that reads as a code of the game: a letter first, then
// letters, digits and underscores, either in capitals ("AWD_ON") or with a
// capital prefix before an underscore ("TT_Full").
bool is_code_text(std::string_view text);

// {"ranges": {pattern: {"min", "max", "vehicles"}}, "choices": {pattern:
// [codes in ascending order]}} over the main pairs and the wheel pairs of every
// entry of `defaults` (vehicle id -> defaults entry). "vehicles" counts the
// vehicles with a number at the pattern; booleans are neither numbers nor
// codes. A pattern gets choices when every text there is a code and there are
// at most kMaxChoiceCodes of them.
JsonObject value_ranges(const JsonObject& defaults);

}  // namespace haulvane::vehicle
