#pragma once
// The save editor's routes: /api/init, /api/manifest, /api/set_dir, /api/slots,
// /api/load/<slot>, /api/save/<slot>, /api/append_changelog, /api/backup/<slot>,
// /api/list_backups, /api/restore_backup, /api/clear_fog, /api/reset_map_files.

#include "app/http_app.h"
#include "save/save_editor.h"

namespace haulvane::save {

void register_save_routes(app::HttpApp& http, SaveEditor& saves);

}  // namespace haulvane::save
