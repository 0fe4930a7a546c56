#pragma once
// The save editor's routes, each on the service it serves: /api/init,
// /api/manifest, /api/set_dir, /api/slots, /api/slot_summaries, /api/load/<slot>,
// /api/save/<slot>,
// /api/append_changelog on the slots; /api/backup/<slot>, /api/list_backups,
// /api/restore_backup on the backups; /api/clear_fog, /api/reset_map_files on
// the world resets.

#include "app/http_app.h"
#include "save/save_backups.h"
#include "save/save_slots.h"
#include "save/world_resets.h"

namespace haulvane::save {

void register_save_routes(app::HttpApp& http, SaveSlots& slots, SaveBackups& backups,
                          WorldResets& resets);

}  // namespace haulvane::save
