#pragma once
// The routes of vehicle resets, vehicle backups, wheel models and the tire
// catalogue.

#include "app/http_app.h"
#include "vehicle/vehicle_editor.h"

namespace haulvane::vehicle {

// /api/vehicle/reset/<vid>, reset_all_factory, reset_all_factory_cancel,
// backup_pak, restore_pak_backup, delete_pak_backup, list_backups,
// restore_backup, delete_backup; /api/wheel_models, /api/tire_catalog/<vid>.
void register_vehicle_backup_routes(app::HttpApp& http, VehicleEditor& vehicles);

}  // namespace haulvane::vehicle
