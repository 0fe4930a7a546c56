#pragma once
// The sharing routes: vehicle configuration files under /api/config/ and
// editor snapshots under /api/editor-snapshot/.

#include "app/http_app.h"
#include "sharing/config_sharing.h"
#include "sharing/snapshot_service.h"

namespace haulvane::sharing {

// /api/config/export, list, import, open_folder, preview, apply.
void register_config_routes(app::HttpApp& http, ConfigSharing& configs);
// /api/editor-snapshot/save, autosave, autosave-status, latest, list, apply,
// apply_stream, open_folder.
void register_snapshot_routes(app::HttpApp& http, SnapshotService& snapshots);

}  // namespace haulvane::sharing
