#pragma once
// Configuration apply: a configuration's values written into one vehicle's
// main file and wheel files, after a "config_apply" vehicle backup entry
// that records the old values. Only what written_values.h lets through goes
// into the files; the backup entry also lists the nulls, which change nothing.

#include <optional>
#include <string_view>

#include "core/json.h"
#include "pak/entry_map.h"
#include "pak/entry_source.h"
#include "sharing/config_files.h"

namespace haulvane::sharing {

inline constexpr std::string_view CONFIG_APPLY_KIND = "config_apply";

// What one apply writes.
struct ConfigApplyPlan {
  pak::EntryMap entries;  // the main file (always), then each wheel place it edits
  // The change log's members after "kind": "source_config", "changes",
  // "wheelChanges" when the configuration has wheel values, "soundChange"
  // when the sound set is renamed.
  JsonObject backup;
};

// The plan for vehicle `vid` read from `pak`: the main file with the centre-of-
// mass block made sure of when a written value lies in it, every written main
// value set in order and the sound set renamed when the configuration's prefix
// differs from the file's; each wheel, by its name exactly as the
// configuration spells it, in each of its places that `pak` holds as UTF-8
// text. Nothing when `pak` lacks the main file. Read failures throw.
std::optional<ConfigApplyPlan> _config_apply_plan(const pak::EntrySource& pak, std::string_view vid,
                                                  const ConfigValues& config);

// The message of the first string of `config` that cannot be written safely,
// or nothing.
std::optional<std::string> config_unsafe_value(const ConfigValues& config);

}  // namespace haulvane::sharing
