#pragma once
// A mod's property values as an enable or a settings change takes them from
// a request: every keyed property of the catalogue entry, in catalogue order,
// the request's value converted to the kind of the property's default, or the
// default itself. min, max and step are not enforced.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "mods/mod_catalogue.h"
#include "mods/patch_rules.h"

namespace haulvane::mods {

// The property map of `mod`: for each property with a key, `requested`'s
// value under that key converted (convert_property_value), else the default.
// Keys the catalogue does not define are dropped.
Properties build_property_map(const ModDef& mod, const JsonObject& requested);

// `v` as a value of `kind`, or nullopt when it does not convert:
// - integer: a number loses its fraction (toward zero), true and false are 1
//   and 0, a text holding a whole decimal number is read; null, arrays,
//   objects, other texts, and numbers beyond the 64-bit range or not finite
//   do not convert;
// - real: numbers and booleans, a text holding a decimal number; the result
//   must be finite;
// - boolean: false, zero, null, and an empty text, array or object are false,
//   anything else is true.
std::optional<Json> convert_property_value(const Json& v, ValueKind kind);

// A text read as a whole number the way Python's int() reads one: white
// space around it, an optional sign, digits with single underscores between
// them. `digits` is its plain decimal form (sign and digits, no leading
// zeros), `value` the number when it fits 64 bits.
struct WholeText {
  std::string digits;
  std::optional<std::int64_t> value;
};
std::optional<WholeText> parse_whole_text(std::string_view text);

// A text read as a decimal number the way Python's float() reads one
// (123, -1.5, .5, 2e3, 1_000.5), finite results only.
std::optional<double> parse_real_text(std::string_view text);

}  // namespace haulvane::mods
