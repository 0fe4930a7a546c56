#pragma once
// The vehicle manifest that ships with the program (assets/vehicles/manifest.json),
// read the same way by every reader: the Saves screen's /api/manifest and the
// vehicle defaults store.

#include "core/app_paths.h"
#include "core/json.h"

namespace haulvane::game {

// The shipped manifest's object; {} when the file is missing, unreadable, not
// JSON or not an object.
JsonObject shipped_vehicle_manifest(const AppPaths& paths);

}  // namespace haulvane::game
