#pragma once
// Vehicle backups: what the vehicle backup folder holds and how it comes back.
// Two kinds of items: copies of the whole game pak ("default_other_<stamp>.pak",
// made on request) and vehicle backup entries (folders "<vid>_<stamp>_<kind>"
// holding changelog.json, written before a save, reset, restore or
// configuration apply; other folders are "manual" entries, which may hold
// copies of a vehicle's .cls files instead). Folders beginning with "mod_"
// belong to the custom mod installer and are neither listed nor touched here.
//
// A change-log restore writes the recorded old values back into the game pak
// after a "prerestore" entry recording what it overwrites, wheel values
// included, so that a restore can itself be undone.
//
// Names that requests give must be plain names of items directly in the
// folder; anything else is refused with ApiError 400 "Invalid backup name"
// before anything is touched.

#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "pak/entry_map.h"
#include "pak/entry_source.h"
#include "vehicle/vehicle_editor.h"

namespace haulvane::vehicle {

// What the listing reads from a backup folder's name: the kind ("auto",
// "prereset", "prerestore", "config_apply" when the name ends in "_" + it,
// else "manual"), the vehicle id and the time "YYYY-MM-DD HH:MM:SS" when the
// name (without the kind) ends in "_<date>_<time>"; else the vehicle id is
// that whole name and there is no time.
struct EntryName {
  std::string vehicle;
  std::string kind;
  std::optional<std::string> ts;
};
EntryName parse_entry_name(std::string_view folder_name);

// The time of a pak backup's name ("default_other_<date>_<time>.pak"), or
// nullopt when the name has no such ending.
std::optional<std::string> pak_backup_ts(std::string_view file_name);

// True when a request's backup name can only mean an item directly in the
// folder: a plain name without "..".
bool is_backup_name(std::string_view name);

// What a change-log restore of vehicle `vid` writes: the members of its
// "prerestore" entry and the entries of its rewrite, from the main file's
// text `main_text` and the vehicle's own wheel files in `source`. Pure.
struct ChangelogRestore {
  JsonObject prerestore;  // "changes", then "soundChange" and "wheelChanges" when any
  pak::EntryMap entries;
};
ChangelogRestore plan_changelog_restore(const pak::EntrySource& source, std::string_view vid,
                                        std::string_view main_text, const JsonObject& changelog);

// The routes' operations; each answers the route's JSON or throws ApiError
// with the route's error. See the header comment for the names.
JsonObject backup_pak(VehicleEditor& vehicles);
JsonObject restore_pak_backup(VehicleEditor& vehicles, const JsonObject& request);
void delete_pak_backup(VehicleEditor& vehicles, const JsonObject& request);
JsonObject list_vehicle_backups(VehicleEditor& vehicles);
JsonObject restore_vehicle_backup(VehicleEditor& vehicles, const JsonObject& request);
void delete_vehicle_backup(VehicleEditor& vehicles, const JsonObject& request);

}  // namespace haulvane::vehicle
