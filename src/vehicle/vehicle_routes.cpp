#include "vehicle/vehicle_routes.h"

#include "editor.h"

namespace haulvane::vehicle {

// Placeholder until the routes are written.
void register_vehicle_routes(app::HttpApp&, Editor&) {}

}  // namespace haulvane::vehicle
