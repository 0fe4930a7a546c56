#include "vehicle/vehicle_routes.h"

#include "vehicle/vehicle_editor.h"
#include "vehicle/vehicle_load.h"
#include "vehicle/vehicle_save.h"

namespace haulvane::vehicle {

namespace {

void api_vehicle_load(VehicleEditor& vehicles, const app::Request& req, app::Response& res) {
  JsonObject answer = vehicle_load(vehicles, req.param("vid"));
  // A load right after a save must show the new values, never a browser copy.
  res.set_header("Cache-Control", "no-store, no-cache, must-revalidate, max-age=0");
  res.set_header("Pragma", "no-cache");
  app::send_json(res, answer);
}

void api_vehicle_save(VehicleEditor& vehicles, const app::Request& req, app::Response& res) {
  const SaveRequest request = parse_save_request(req.object_or_empty());
  std::string message = vehicle_save(vehicles, req.param("vid"), request);
  app::send_json(res, JsonObject{{"ok", true}, {"message", std::move(message)}});
}

}  // namespace

// <path:vid> so that an id holding "/" reaches the handler and is refused as
// not found rather than missing the route.
void register_vehicle_routes(app::HttpApp& http, VehicleEditor& vehicles) {
  http.get("/api/vehicle/load/<path:vid>", app::bind_route(vehicles, api_vehicle_load));
  http.post("/api/vehicle/save/<path:vid>", app::bind_route(vehicles, api_vehicle_save));
}

}  // namespace haulvane::vehicle
