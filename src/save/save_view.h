#pragma once
// The editable view of a save: the fixed set of plain values the interface
// edits (general values, difficulty, per-map resources, recovery coins and
// progress, trucks, statistics), derived from the save document. The document
// itself never leaves the service.

#include <cstddef>
#include <cstdint>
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

// Single values that the view and the change log read alike; each throws
// std::runtime_error naming the member when its shape cannot be read.
// The map's recovery coins; 0 when "recoveryCoins" or the map's member is absent.
std::int64_t recovery_coins(const JsonObject& ssl_value, std::string_view map);
// Position `pos` of the map's array in `fobs` (the "fobsResources" object); 0
// when the map, its array or that position is absent.
std::int64_t resource_at(const JsonObject& fobs, std::string_view map, std::size_t pos);
// Whether the map's entry in `purposes` (the "levelsPurposes" object) has a true
// "infiniteRecoveryCoins".
bool infinite_recovery(const JsonObject& purposes, std::string_view map);

// The summary of a backup's save: {"money", "xp", "companyName", "difficulty"}.
JsonObject save_summary(const Json& document);

// What a slot's card shows before the slot is opened: {"companyName",
// "money", "xp", "saveTime"} ("saveTime" as the view's play record writes it,
// "" when the save has none). Throws like the view on a member it cannot read.
JsonObject slot_card_summary(const Json& document);

}  // namespace haulvane::save
