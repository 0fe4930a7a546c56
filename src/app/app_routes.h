#pragma once
// The page, the assets and the desktop routes: /, /assets/<path>, /api/app_paths,
// /api/open_folder, /api/open_url.

#include "app/http_app.h"

namespace haulvane {
class Editor;
}

namespace haulvane::app {

void register_app_routes(HttpApp& http, Editor& editor);

}  // namespace haulvane::app
