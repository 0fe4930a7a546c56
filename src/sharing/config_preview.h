#pragma once
// The configuration preview: one row per value of a vehicle that a
// configuration would change or could change, with the vehicle's current
// value, the configuration's value and whether applying it changes the game
// file. Values are compared by their text forms (json_text::scalar_text), so
// 1 and 1.0 differ while "True" and true do not. A configuration value that
// apply never writes (a null, an array or an object) counts as not given: the
// row shows the current value and no change, as apply leaves it.

#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "pak/entry_source.h"
#include "sharing/config_files.h"

namespace haulvane::sharing {

// The rows for vehicle `vid`: `entry` is its defaults entry (empty when it has
// none), `main_text` its main file (nothing when that cannot be read),
// `archive` the game pak its wheel files are read from (nullptr without one).
// Main rows in the order of the entry's main pairs, then the configuration's
// other paths in code-point order; wheel rows by wheel name (case folded) and
// path; the sound row last. Each row: {"path", "label", "default_value",
// "config_value", "will_change", "type" ("main", "wheel" or "sound"), "wheel"}.
JsonArray _config_preview_rows(std::string_view vid, const JsonObject& entry,
                               const std::optional<std::string>& main_text,
                               const pak::EntrySource* archive, const ConfigValues& config);

}  // namespace haulvane::sharing
