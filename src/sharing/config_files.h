#pragma once
// Vehicle configuration files, format "haulvane_vehicle_config" version 1: a
// set of values for one vehicle's main file and wheel files plus an engine
// sound prefix, kept in the configurations folder to be shared and applied
// again. These are the file's pieces, free of the service: the format, the
// display name of a configuration, the export request and the file it makes,
// the list row, the reading of a configuration object for preview and apply,
// and finding a vehicle's wheel file by name.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "core/files.h"
#include "core/json.h"
#include "pak/entry_source.h"

namespace haulvane::sharing {

inline constexpr std::string_view CONFIG_FORMAT = "haulvane_vehicle_config";
inline constexpr std::string_view SNAPSHOT_FORMAT = "haulvane_editor_snapshot";

// The "created" of configuration and snapshot files: YYYY-MM-DDTHH:MM:SS.
std::string created_text(const LocalTime& t);

// The manifest entry's non-empty "display_name" with its cleaned "body_label"
// (vehicle::display_name_with_label), else prettify_truck(vid). Only the
// shipped manifest is asked, never the scan's overlay.
std::string _config_get_display_name(const JsonObject& assets_manifest, std::string_view vid);

// The entry of vehicle `vid`'s own wheel file whose short name equals `wheel`
// in any letter case: the first, in archive order, of the names
// TRUCKS_ZIP_PREFIX + "auto_<vid>/.../auto_wheel_<vid>_<short>.cls". Nothing
// when there is none.
std::optional<std::string> _find_wheel_zip_in_pak(const pak::EntrySource& archive,
                                                  std::string_view vid, std::string_view wheel);

// What preview and apply read of a configuration object. Members of another
// kind count as absent, but for "changes" and "wheelChanges", which must be
// objects when present (std::runtime_error naming the member otherwise).
struct ConfigValues {
  std::string vehicle_id;
  std::string display_name;
  JsonObject changes;        // main-file dot path -> value, as in the file
  JsonObject wheel_changes;  // wheel short name -> (dot path -> value), as in the file
  std::string sound_prefix;
};
ConfigValues read_config_values(const JsonObject& config);

// The body of an export.
struct ExportRequest {
  std::string vehicle_id;
  JsonObject changes;
  JsonObject wheel_changes;
  std::string sound_prefix;
  std::string author_note;  // trimmed
};
// ApiError 400 "No vehicle_id" when it is missing, null or empty; members of
// the wrong kind throw std::runtime_error naming them.
ExportRequest parse_export_request(const JsonObject& body);

// The file an export writes, members in the format's order: the exportable
// values at paths that are not noise, each wheel only when something of it
// remains, "soundPrefix" only when `sound_prefix` is not empty.
JsonObject build_config_file(const ExportRequest& request, std::string_view display_name,
                             std::string_view sound_prefix, std::string_view created);

// The scalars of "changes", of every wheel object of "wheelChanges" and one for
// a non-empty "soundPrefix"; nulls count.
std::size_t config_change_count(const JsonObject& config);

// The row of the configuration list for file `filename` holding `config`.
JsonObject config_list_row(std::string_view filename, const JsonObject& config,
                           const JsonObject& assets_manifest);

// The files of `folder` whose names end in ".json", newest modification time
// first (by name among equal times); nothing when the folder cannot be listed.
std::optional<std::vector<FolderEntry>> json_files_newest_first(
    const std::filesystem::path& folder);

// `s` without white space (of any script) at either end: notes as written.
std::string trim_note(std::string_view s);

// The file parsed as a JSON object; nothing when it cannot be read, is not
// JSON or not an object.
std::optional<JsonObject> read_object_file(const std::filesystem::path& file);

}  // namespace haulvane::sharing
