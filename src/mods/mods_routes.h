#pragma once
// The mod menu's routes under /api/modmenu/: builtin, toggle, update_props,
// list_backups, restore_backup, delete_backup.

#include "app/http_app.h"
#include "mods/mod_menu.h"

namespace haulvane::mods {

void register_mods_routes(app::HttpApp& http, ModMenu& mods);

}  // namespace haulvane::mods
