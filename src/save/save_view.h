#pragma once
// The editable view of a save: the fixed set of plain values the interface
// edits (general values, difficulty, per-map resources, recovery coins and
// progress, trucks, statistics), derived from the save document. The document
// itself never leaves the service.

#include <functional>
#include <string_view>

#include "core/json.h"

namespace haulvane::save {

// Tells whether the slot folder holds a file of the given name.
using SlotFileProbe = std::function<bool(std::string_view name)>;

// The document's "SslValue", where all game data lies; an empty object when
// absent. Throws std::runtime_error when the document is not an object or
// "SslValue" is not one.
const JsonObject& ssl_value_of(const Json& document);

// The view of `document` (its "SslValue"; absent counts as empty): "general",
// "difficulty", "resources", "trucks", "maps", "recovery", "stats". Throws
// std::runtime_error when a member has a shape the view cannot read.
JsonObject build_save_view(const Json& document, const SlotFileProbe& slot_has_file);

// One member per difficulty option, as the view shows it: 1/0 for a boolean
// option, the option index for an integer one (defaults for missing values).
JsonObject difficulty_view(const JsonObject& ssl_value);

// The summary of a backup's save: {"money", "xp", "companyName", "difficulty"}.
JsonObject save_summary(const Json& document);

}  // namespace haulvane::save
