/*
 * Binds three HTTP routes to one GameLocator: two GETs report what the locator currently finds,
 * and a POST sets the game pak path by hand. Each handler answers with a JSON object through
 * send_json, and a path that is absent becomes JSON null.
 */
#include "discovery/discovery_routes.h"

#include <string>

#include "core/json_access.h"
#include "discovery/game_locator.h"

namespace haulvane::discovery {

namespace fs = std::filesystem;

namespace {

Json path_or_null(const std::optional<fs::path>& p) {
  if (!p) return nullptr;
  return Json(p->string());
}

void api_save_path_info(GameLocator& locator, const app::Request&, app::Response& res) {
  SavePathInfo info = locator.save_path_info();
  // base is sent as text even when it does not exist on disk; steam_id and resolved are null when
  // the chosen base yielded none.
  app::send_json(res, JsonObject{
                          {"base", info.base.string()},
                          {"base_exists", info.base_exists},
                          {"base_source", std::string(save_base_source_name(info.source))},
                          {"steam_id", info.steam_id ? Json(*info.steam_id) : Json(nullptr)},
                          {"resolved", path_or_null(info.resolved)},
                          {"resolved_exists", info.resolved_exists},
                      });
}

void api_vehicle_pak_path_info(GameLocator& locator, const app::Request&, app::Response& res) {
  // A fresh search here stores its result as last_pak_path, so this GET can write settings.json.
  std::optional<fs::path> pak = locator._find_game_pak();
  app::send_json(res, JsonObject{{"found", pak.has_value()}, {"path", path_or_null(pak)}});
}

void api_vehicle_set_pak_path(GameLocator& locator, const app::Request& req, app::Response& res) {
  // Anything but a text cannot name a file, and is refused as an empty path.
  const std::string path = json_access::string_or(req.object_or_empty(), "path");
  // The answer echoes the path only after set_game_pak_path returns; by then the locator holds it
  // both in settings and in memory.
  locator.set_game_pak_path(path);
  app::send_json(res, JsonObject{{"ok", true}, {"path", path}});
}

}  // namespace

void register_discovery_routes(app::HttpApp& http, GameLocator& locator) {
  http.get("/api/save_path_info", app::bind_route(locator, api_save_path_info));
  http.get("/api/vehicle/pak_path_info", app::bind_route(locator, api_vehicle_pak_path_info));
  http.post("/api/vehicle/set_pak_path", app::bind_route(locator, api_vehicle_set_pak_path));
}

}  // namespace haulvane::discovery
