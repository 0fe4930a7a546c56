#pragma once
// The vehicle editor's routes under /api/vehicle/: the catalogue, refresh and
// archive scan (register_vehicle_catalogue_routes), and one vehicle's load and
// save (register_vehicle_routes).

#include "app/http_app.h"
#include "vehicle/vehicle_editor.h"

namespace haulvane::vehicle {

// /api/vehicle/init, list, names, value_ranges, edited, refresh_caches, touch/<vid>, touch_batch,
// refresh_stream, refresh_cancel, scan_pak_defaults, scan_pak_cancel.
void register_vehicle_catalogue_routes(app::HttpApp& http, VehicleEditor& vehicles);
// /api/vehicle/load/<vid>, /api/vehicle/save/<vid>.
void register_vehicle_routes(app::HttpApp& http, VehicleEditor& vehicles);

}  // namespace haulvane::vehicle
