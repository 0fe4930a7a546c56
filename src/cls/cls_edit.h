#pragma once
// Edit view of the game's .cls text: every change is a splice of located text,
// never a parsed tree written back out. Every function is pure and returns its
// input unchanged when what it looks for is missing.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace haulvane::cls {

// The only structure ever added to a vehicle file: four lines, LF line ends,
// 99 characters.
inline constexpr std::string_view COM_BLOCK_TEMPLATE =
    "      centerOfMassOffset   =   {\n"
    "            y   =   0\n"
    "            __type   =   \"Vector3d\"\n"
    "      }\n";

// The engine sound roles, in the order in which cls_replace_sound renames them.
inline constexpr std::array<std::string_view, 10> kSoundRoles = {
    "engine_start",  "engine_stop", "engine_ramp",   "engine", "handbrake_on",
    "handbrake_off", "brake_pull",  "brake_release", "acc",    "gear_overdrive"};

// ---------------------------------------------------------------- set in place

// Replaces the value at dot path `path` in `text` by `value` (bool, string,
// integer or real) and returns the new text; every byte outside the replaced
// span is kept. Returns `text` unchanged when the path is not found, when an
// array index has no element, or when `value` is null, an array or an object.
//
// The path is resolved by a forward scan confined to what the path has found
// so far: the first component searches the whole text, each later one only the
// value the component before it found (from its start to _cls_find_value_end).
// A key component moves to the first line in that span that holds the key
// followed by "="; a digit-only component n needs the span to begin with "["
// (the first component: the first "[" of the text) and moves past n elements.
// So a key missing from its block is not found, rather than taken from a
// later block.
std::string cls_set_value(std::string_view text, std::string_view path, const Json& value);

// True when `s` can stand between the quotes cls_set_value writes: no double
// quote, backslash or line break (CR, LF). Such a character would end the
// string early or split the member, putting the rest into the game file as
// text of its own. Writers of strings that come from outside refuse others.
bool cls_is_safe_string(std::string_view s);

// The text cls_set_value writes for `value`: True/False, a string between quotes
// as it stands, an integer in decimal, a real in %g six-digit form; nothing for
// null, arrays and objects.
std::optional<std::string> cls_format_value(const Json& value);

// The span [begin, end) of `text` that cls_set_value replaces for `path`.
struct ClsSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
};
std::optional<ClsSpan> _cls_locate_value(std::string_view text, std::string_view path);

// Scanners. Each returns a position in [pos, text.size()].
// On an opening bracket: just past its matching closer (brackets of the other
// kind and inside quoted strings do not count), or the end of the text.
std::size_t _cls_skip_block(std::string_view text, std::size_t pos);
// Passes all white space, then one value: a bracketed block, a quoted string or
// a bare token (ended by white space, ",", "}" or "]").
std::size_t _cls_skip_value(std::string_view text, std::size_t pos);
// The same value scan, passing only blanks and tabs first.
std::size_t _cls_find_value_end(std::string_view text, std::size_t pos);

// ---------------------------------------------------------------- blocks

// Adds COM_BLOCK_TEMPLATE to prop_truck_rb unless a centerOfMassOffset block
// exists anywhere: above the first suspensionAxleCollection line of its body,
// else above the first suspensionSet line, else on a new line right after its
// "{". Unchanged without a prop_truck_rb block.
std::string cls_ensure_center_of_mass_block(std::string_view text);

// Removes the first centerOfMassOffset block that begins a line, from its
// indentation to its closing brace and one line feed after it. Unchanged when
// there is none or its braces never close.
std::string cls_remove_center_of_mass_block(std::string_view text);

// Every quoted "vhc_<old>_<role>" of kSoundRoles becomes "vhc_<new>_<role>".
std::string cls_replace_sound(std::string_view text, std::string_view old_prefix,
                              std::string_view new_prefix);

// The prefix of the first quoted "vhc_<prefix>_engine_start", else
// "..._engine_stop", else "..._engine" (leftmost, shortest prefix); nothing
// when none occurs.
std::optional<std::string> cls_detect_sound_prefix(std::string_view text);

// Names of the top-level property blocks: "prop_" + word characters, at a line
// start after exactly three white-space characters, followed by "= {". Each
// name once, in order of first appearance.
std::vector<std::string> cls_detect_prop_blocks(std::string_view text);

}  // namespace haulvane::cls
