#pragma once
// The page, the assets and the desktop routes: /, /assets/<path>, /api/app_paths,
// /api/open_folder, /api/open_url.

#include "app/http_app.h"
#include "app/page_assets.h"
#include "core/app_paths.h"
#include "platform/desktop.h"

namespace haulvane::app {

// What the page, asset and desktop routes serve from; all must outlive the routes.
struct AppShell {
  PageCache& page;
  const AppPaths& paths;
  platform::Desktop& desktop;
};

void register_app_routes(HttpApp& http, AppShell& shell);

}  // namespace haulvane::app
