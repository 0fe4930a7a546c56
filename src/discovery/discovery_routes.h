#pragma once
// The routes of the game installation search:
//   GET  /api/save_path_info       what the save folder search sees
//   GET  /api/vehicle/pak_path_info where the game pak was found, if anywhere
//   POST /api/vehicle/set_pak_path  set the game pak by hand

#include "app/http_app.h"
#include "discovery/game_locator.h"

namespace haulvane::discovery {

void register_discovery_routes(app::HttpApp& http, GameLocator& locator);

}  // namespace haulvane::discovery
