// The vehicle catalogue routes: start-up facts and the list, the names, value
// ranges and edited vehicles the screens mark their values with, the cache
// resets and timed touches, and the two cancellable streams (refresh and
// archive scan) with their cancel routes.

#include "vehicle/vehicle_routes.h"

#include "core/json_text.h"
#include "vehicle/pak_scan.h"
#include "vehicle/value_ranges.h"
#include "vehicle/vehicle_catalogue.h"
#include "vehicle/vehicle_differences.h"
#include "vehicle/vehicle_editor.h"
#include "vehicle/vehicle_refresh.h"

namespace haulvane::vehicle {

namespace {

// Each handler only serializes what its catalogue, range, difference or refresh function returns;
// the editor comes in through bind_route.
void api_vehicle_init(VehicleEditor& vehicles, const app::Request&, app::Response& res) {
  app::send_json(res, vehicle_init(vehicles));
}

void api_vehicle_list(VehicleEditor& vehicles, const app::Request&, app::Response& res) {
  app::send_json(res, vehicle_list(vehicles));
}

void api_vehicle_names(VehicleEditor& vehicles, const app::Request&, app::Response& res) {
  app::send_json(res, vehicle_names(vehicles));
}

void api_vehicle_value_ranges(VehicleEditor& vehicles, const app::Request&, app::Response& res) {
  // value_ranges gets the whole active defaults map, dereferenced from what the store loads.
  app::send_json(res, value_ranges(*vehicles.defaults()._load_vehicle_defaults()));
}

void api_vehicle_edited(VehicleEditor& vehicles, const app::Request&, app::Response& res) {
  app::send_json(res, edited_vehicles(vehicles));
}

void api_vehicle_refresh_caches(VehicleEditor& vehicles, const app::Request&, app::Response& res) {
  // The caches are cleared before the answer is sent, so a client that sees {"ok": true} reads
  // fresh data afterwards.
  refresh_caches(vehicles);
  app::send_json(res, JsonObject{{"ok", true}});
}

void api_vehicle_touch(VehicleEditor& vehicles, const app::Request& req, app::Response& res) {
  // The id comes from the route's <vid> part. touch picks the status itself: 200 when read, 404
  // for no pak or not in pak, 408 on timeout.
  TouchAnswer answer = touch(vehicles, req.param("vid"));
  app::send_json(res, answer.body, answer.status);
}

void api_vehicle_touch_batch(VehicleEditor& vehicles, const app::Request& req, app::Response& res) {
  // A missing body, or one that is not JSON, counts as an empty object.
  Json body = JsonObject{};
  if (!req.body().empty()) {
    try {
      // A parse failure is swallowed and `body` stays an empty object. touch_batch then rejects
      // that with 400 "ids must be an array".
      body = json_text::parse(req.body());
    } catch (const std::exception&) {
    }
  }
  app::send_json(res, touch_batch(vehicles, body));
}

void api_vehicle_refresh_stream(VehicleEditor& vehicles, const app::Request&, app::Response& res) {
  // Cleared on arrival, so a cancel sent before this request has no effect.
  vehicles._refresh_cancel.clear();
  // The lambda captures the editor by reference; the refresh work runs inside the event stream's
  // callback.
  app::start_event_stream(
      res, [&vehicles](app::EventSink& events) { refresh_stream(vehicles, events); });
}

void api_vehicle_refresh_cancel(VehicleEditor& vehicles, const app::Request&, app::Response& res) {
  // walk_stream_vehicles checks this flag before each vehicle, so the running refresh stops with a
  // "cancelled" event at the next vehicle boundary.
  vehicles._refresh_cancel.set();
  app::send_json(res, JsonObject{{"ok", true}});
}

void api_vehicle_scan_pak_defaults(VehicleEditor& vehicles, const app::Request&,
                                   app::Response& res) {
  // Cleared on arrival, like the refresh flag, so a scan cancel sent before this request is
  // ignored.
  vehicles._scan_cancel.clear();
  app::start_event_stream(
      res, [&vehicles](app::EventSink& events) { scan_pak_defaults(vehicles, events); });
}

void api_vehicle_scan_pak_cancel(VehicleEditor& vehicles, const app::Request&, app::Response& res) {
  // Scans use their own flag, so cancelling a scan leaves a running refresh alone, and the
  // reverse.
  vehicles._scan_cancel.set();
  app::send_json(res, JsonObject{{"ok", true}});
}

}  // namespace

// Reads and the two streams are GET routes; the cache reset, the batch touch and both cancels are
// POST routes.
void register_vehicle_catalogue_routes(app::HttpApp& http, VehicleEditor& vehicles) {
  http.get("/api/vehicle/init", app::bind_route(vehicles, api_vehicle_init));
  http.get("/api/vehicle/list", app::bind_route(vehicles, api_vehicle_list));
  http.get("/api/vehicle/names", app::bind_route(vehicles, api_vehicle_names));
  http.get("/api/vehicle/value_ranges", app::bind_route(vehicles, api_vehicle_value_ranges));
  http.get("/api/vehicle/edited", app::bind_route(vehicles, api_vehicle_edited));
  http.post("/api/vehicle/refresh_caches", app::bind_route(vehicles, api_vehicle_refresh_caches));
  http.get("/api/vehicle/touch/<vid>", app::bind_route(vehicles, api_vehicle_touch));
  http.post("/api/vehicle/touch_batch", app::bind_route(vehicles, api_vehicle_touch_batch));
  http.get("/api/vehicle/refresh_stream", app::bind_route(vehicles, api_vehicle_refresh_stream));
  http.post("/api/vehicle/refresh_cancel", app::bind_route(vehicles, api_vehicle_refresh_cancel));
  http.get("/api/vehicle/scan_pak_defaults",
           app::bind_route(vehicles, api_vehicle_scan_pak_defaults));
  http.post("/api/vehicle/scan_pak_cancel", app::bind_route(vehicles, api_vehicle_scan_pak_cancel));
}

}  // namespace haulvane::vehicle
