#pragma once
// Vehicle resets: one vehicle back to its entry of the active defaults, with a
// "prereset" backup entry of what it changes; and every vehicle of the factory
// defaults back to those, streamed, stoppable between vehicles through
// VehicleEditor::_reset_all_cancel, written in one archive rewrite.
//
// Both hold the pak edit lock, the single reset also the vehicle's lock, from
// reading the vehicle's files to the end of the rewrite.

#include <string>
#include <string_view>

#include <optional>

#include "app/event_stream.h"
#include "core/api_error.h"
#include "core/json.h"
#include "pak/entry_map.h"
#include "pak/entry_source.h"
#include "pak/pak_service.h"
#include "vehicle/vehicle_editor.h"

namespace haulvane::vehicle {

// The game pak opened for one read-and-prepare step of a write, nullopt
// without one; `failure` is thrown when the archive cannot be opened.
std::optional<pak::PakSource> open_pak_or(pak::PakService& pak, const ApiError& failure);

// True when `a` and `b` are the same JSON value; an integer and a real of the
// same value are equal (5 and 5.0), a boolean never equals a number.
bool same_json_value(const Json& a, const Json& b);

// The entries that reset vehicle `vid`, whose main file reads `main_text`, to
// the defaults entry `entry`: the main file with every non-null default set
// (and its centre-of-mass block added or removed as the entry says), its
// engine sound set renamed to a non-empty "engineSoundPrefix", and each wheel
// place of the entry's "wheels" that `source` holds with its defaults set.
// Pure: it reads only through `source`; read failures throw.
pak::EntryMap vehicle_reset_entries(const pak::EntrySource& source, std::string_view vid,
                                    std::string_view main_text, const Json& entry);

// The change log members of the "prereset" entry: "changes" (main pairs whose
// value differs from the default), "soundChange" and "wheelChanges" (each
// wheel's own file that `source` holds), as the reset would change them. A
// failure while comparing wheels ends the wheel comparison, keeping what was
// collected.
JsonObject prereset_members(const pak::EntrySource& source, std::string_view vid,
                            std::string_view main_text, const Json& entry);

// Resets `vid` to its active defaults and answers the message "Reset <vid> to
// defaults (<n> file(s) updated in PAK).". ApiError 404 "No defaults for this
// vehicle", "PAK not found" or "Vehicle not found in pak", checked in that
// order before anything is written; 500 "PAK write failed" when the pak is gone
// at the rewrite, 500 with the message when the rewrite fails (the prereset
// entry stays then, the pak is unchanged).
std::string vehicle_reset(VehicleEditor& vehicles, std::string_view vid);

// The factory reset's events: "error" (no factory defaults, no pak), or
// "start", one "progress" per vehicle once its entries are prepared, then one
// rewrite of every prepared vehicle and "done" {"total", "reset", "failed",
// "failures"}; or, when the flag is seen before a vehicle (or the client has
// gone), the rewrite of what was prepared and "cancelled" {"done", "total"}
// (an "error" "PAK write failed: ..." when that rewrite fails). No backup
// entries. The caller clears _reset_all_cancel before it starts.
void reset_all_factory(VehicleEditor& vehicles, app::EventSink& events);

}  // namespace haulvane::vehicle
