#pragma once
// Applying an edit request (the view sent back, changed by the user) to a save
// document, and the change log that compares the document before and after.

#include <string>

#include "core/json.h"

namespace haulvane::save {

// Applies `request` to `ssl_value` (the document's "SslValue") in place, member
// by member in the fixed order: general, recovery coins, difficulty, resources,
// truck lists and trucks, maps, buildings, map trucks, statistics. Members the
// edit creates go at the end of their object. Throws std::runtime_error with a
// message naming the member when a required member is missing, has the wrong
// shape or holds a value that cannot be converted; `ssl_value` may then be
// half edited, so callers edit a copy.
void apply_save_edit(JsonObject& ssl_value, const JsonObject& request);

// The change-log entries {"field", "from", "to", "category"} between the old and
// the new "SslValue", in the fixed order of the log.
JsonArray compute_changelog(const JsonObject& old_value, const JsonObject& new_value);

// The whole number with commas between groups of three digits (1234567 ->
// "1,234,567", -1234 -> "-1,234"); a value that is not a whole number gives its
// plain text.
std::string counted_form(const Json& v);
// "$" + counted_form (1000 -> "$1,000"); a value that is not a whole number gives
// its plain text, without the "$".
std::string money_form(const Json& v);

}  // namespace haulvane::save
