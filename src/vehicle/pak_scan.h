#pragma once
// The archive defaults scan: reads every vehicle of the game pak straight from
// the archive (one open, one directory read) and records its current values as
// a vehicle defaults entry, then replaces the writable copy of the defaults
// file with the whole new map and adds manifest overlay entries for vehicles
// the shipped files do not know. Stoppable through VehicleEditor::_scan_cancel;
// nothing is written until every vehicle has been read, and a cancelled scan
// writes nothing.
//
// The extract functions are pure: they take a parsed CLS document (cls_parse)
// and copy values out of it.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/event_stream.h"
#include "core/json.h"
#include "pak/zip_reader.h"
#include "vehicle/vehicle_editor.h"

namespace haulvane::vehicle {

// Each path mapped to its value in `doc` (blocks and arrays included), null
// where the document lacks it; in the order of `paths`.
JsonObject _scan_extract_props(const Json& doc, std::span<const std::string_view> paths);

// One object per block of the gearbox's "gears" array, with those of
// "angularVelocity", "gearRatio", "targetSpeedRangeKmh.x" and ".y" it has.
JsonArray _scan_extract_gears(const Json& doc);

// {"type": "axleCollection", "axles": [...]} when the axle collection is a
// non-empty array, else {"type": "set", "front", "rear", "rearDiffers"} when
// suspensionSet has a non-empty front or rear block; nullopt otherwise. Each
// axle or side keeps those of "min", "max", "height", "strength", "damping"
// it has.
std::optional<JsonObject> _scan_extract_suspension(const Json& doc);

// Surface -> {friction field: value} for the wheel file's surfaces (in their
// fixed order) that have at least one friction field; nullopt when none has.
std::optional<JsonObject> _scan_extract_wheel_friction(const Json& doc);

// One object per block of "wheelSlotWithDescs", with those of the ten slot
// fields it has.
JsonArray _scan_extract_wheel_slots(const Json& doc);

// The defaults entry of one vehicle from the open archive: `entry_names` are
// every entry under its folder. nullopt when the main file is missing, cannot
// be read or is not UTF-8. Wheels are keyed by their short name (file name
// without ".cls" and a leading "auto_wheel_" + vid + "_"); wheel files that
// fail are left out.
std::optional<JsonObject> _scan_extract_vehicle(const pak::ZipReader& zip, std::string_view vid,
                                                const std::vector<std::string>& entry_names);

// The scan's events: "error" (no pak, archive unreadable), or "start", one
// "progress" per vehicle and "done" {"total", "new_count", "new_ids",
// "failed", "failures"} after the files are written; "cancelled" when the flag
// is seen between vehicles. A client that has gone counts as a cancel. The
// caller clears _scan_cancel before it starts. A failure to write throws
// (the stream turns it into an "error" event).
void scan_pak_defaults(VehicleEditor& vehicles, app::EventSink& events);

}  // namespace haulvane::vehicle
