#pragma once
// The vehicle save: a user's edits of one vehicle (main-file values, wheel
// values, the engine sound set) written into the game pak in one rewrite,
// after a vehicle backup entry recording the old values. The vehicle's write
// lock is held from reading its files to the end of the rewrite, so two
// writes of one vehicle never lose each other's edits. Only the bytes of the
// values set change; every other entry of the archive is copied as it was.
//
// Also the vehicle backup entry writer that reset, restore and configuration
// apply share: <vid>_<YYYY-MM-DD_HH-MM-SS>_<kind>/changelog.json.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/app_paths.h"
#include "core/clock.h"
#include "core/json.h"
#include "vehicle/vehicle_editor.h"

namespace haulvane::vehicle {

struct SaveRequest {
  JsonObject changes;        // main-file dot path -> new value, applied in this order
  JsonObject wheel_changes;  // wheel short name -> object of dot path -> new value
  std::string sound_prefix;  // empty: the sound set stays
  bool do_backup = true;
};

// The request in a save body. A member that is null counts as absent; one of
// the wrong shape throws ApiError 400 naming it.
SaveRequest parse_save_request(const JsonObject& body);

// The main file's text with the edits: the centre-of-mass block made sure of
// when a changed path lies in it, every non-null value set in order, then the
// sound set renamed to `sound_prefix` when that is given and differs.
std::string _vehicle_edit_main_text(std::string_view text, const JsonObject& changes,
                                    std::string_view sound_prefix);

// A wheel file's text with every non-null value of `changes` set in order.
std::string _vehicle_edit_wheel_text(std::string_view text, const JsonObject& changes);

// Saves `request` for vehicle `vid` and returns the answer's message,
// "Saved <vid> (<n> files)". ApiError 404 "Vehicle not found" when the id is
// not a plain name or its main file cannot be read (nothing is written then);
// ApiError 500 with the rewrite's message when the rewrite fails (the backup
// entry stays, the pak is unchanged).
std::string vehicle_save(VehicleEditor& vehicles, std::string_view vid, const SaveRequest& request);

struct VehicleBackupEntry {
  std::filesystem::path folder;
  std::string stamp;  // YYYY-MM-DD_HH-MM-SS, as in the folder name
};

// Creates <vid>_<stamp>_<kind> in the vehicle backup folder and writes its
// changelog.json atomically: {"vehicle", "timestamp", "kind"} followed by
// `members` in their order, indented by two blanks, non-ASCII as \u escapes.
// The stamp is the clock's time, or the next second whose name is free, so an
// earlier entry is never replaced. Throws when the folder or file cannot be
// written (and then leaves no folder behind).
VehicleBackupEntry write_vehicle_backup_entry(const AppPaths& paths, const Clock& clock,
                                              std::string_view vid, std::string_view kind,
                                              const JsonObject& members);

}  // namespace haulvane::vehicle
