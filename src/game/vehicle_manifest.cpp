/*
 * Reads manifest.json from the vehicles sub-folder of the assets folder and returns it as a JSON
 * object.
 */
#include "game/vehicle_manifest.h"

#include "core/json_text.h"

namespace haulvane::game {

JsonObject shipped_vehicle_manifest(const AppPaths& paths) {
  return json_text::read_json_object_or_empty(paths.get_assets_dir() / "vehicles" /
                                              "manifest.json");
}

}  // namespace haulvane::game
