#pragma once
// ConfigSharing: the configuration routes' operations on the editor's
// services: export, list, read in and open the folder of configuration files
// (config_files.cpp), preview one against a vehicle (config_preview.cpp) and
// apply it (config_apply.cpp). It keeps no state of its own.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/app_paths.h"
#include "core/environment.h"
#include "core/json.h"
#include "platform/desktop.h"
#include "vehicle/vehicle_editor.h"

namespace haulvane::sharing {

class ConfigSharing {
 public:
  // All of them must outlive the service.
  ConfigSharing(const Environment& env, const AppPaths& paths, vehicle::VehicleEditor& vehicles,
                platform::Desktop& desktop)
      : env_(env), paths_(paths), vehicles_(vehicles), desktop_(desktop) {}
  ConfigSharing(const ConfigSharing&) = delete;
  ConfigSharing& operator=(const ConfigSharing&) = delete;

  // Writes a configuration file of the body's values and answers {"ok",
  // "filename", "path", "folder"}. ApiError 400 "No vehicle_id"; any other
  // failure ApiError 500 "Export failed: " + its text.
  JsonObject export_config(const JsonObject& body);

  // {"configs": rows, newest first, "folder"}; files that are not
  // configurations are left out. Each row also carries the file's "path".
  JsonObject list();

  // {"ok", "config", "vehicle_found"} of a configuration or snapshot file.
  // ApiError 404 "File not found", 400 "Cannot read file: ..." and 400 "Not a
  // valid Haulvane config or snapshot file"; a file whose top level is not an
  // object throws std::runtime_error. Writes nothing.
  JsonObject import_file(std::string_view file_path);

  // Opens the configurations folder in the system's file browser; its path.
  std::filesystem::path open_folder();

  // {"diff": rows, "vehicle_id": target} of the body's configuration against
  // the target's current values. ApiError 400 "No vehicle_id"; any other
  // failure ApiError 500 "Preview failed: " + its text. Writes nothing.
  JsonObject preview(const JsonObject& body);

  // Applies the body's configuration to the target after a "config_apply"
  // backup entry, in one rewrite under the pak edit lock and the target's
  // lock; the answer's message "Config applied to <target> (<n> files)".
  // ApiError 400 "No vehicle_id" or a refused value (nothing written), 404
  // "Vehicle not found in pak", 500 with the rewrite's failure text (the
  // backup entry stays, the pak is unchanged).
  std::string apply(const JsonObject& body);

 private:
  const Environment& env_;
  const AppPaths& paths_;
  vehicle::VehicleEditor& vehicles_;
  platform::Desktop& desktop_;
};

// The target of a preview or apply: the body's non-empty "target_vehicle_id",
// else the configuration's "vehicle_id".
std::string config_target(const JsonObject& body, const JsonObject& config);

}  // namespace haulvane::sharing
