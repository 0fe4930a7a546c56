/*
 * Binds the vehicle reset, backup, wheel model and tire catalogue operations to HTTP routes over
 * one shared VehicleEditor. Each handler passes the route's vid or the request's JSON body to its
 * operation and sends the result as JSON, or kOk when the operation returns nothing. None of the
 * handlers catches what the operation throws. Resetting every vehicle is the one streaming route:
 * it clears the editor's cancel flag and then runs reset_all_factory with an event sink, and the
 * cancel route sets that flag.
 */
#include "vehicle/vehicle_backup_routes.h"

#include "vehicle/vehicle_backups.h"
#include "vehicle/vehicle_reset.h"
#include "vehicle/wheel_models.h"

namespace haulvane::vehicle {

namespace {

const JsonObject kOk{{"ok", true}};

void api_vehicle_reset(VehicleEditor& vehicles, const app::Request& req, app::Response& res) {
  std::string message = vehicle_reset(vehicles, req.param("vid"));
  app::send_json(res, JsonObject{{"ok", true}, {"message", std::move(message)}});
}

void api_vehicle_reset_all_factory(VehicleEditor& vehicles, const app::Request&,
                                   app::Response& res) {
  // Cleared on arrival, so a cancel sent before this request has no effect.
  vehicles._reset_all_cancel.clear();
  // The stream's callback holds vehicles by reference, so the editor must outlive the stream.
  app::start_event_stream(
      res, [&vehicles](app::EventSink& events) { reset_all_factory(vehicles, events); });
}

void api_vehicle_reset_all_factory_cancel(VehicleEditor& vehicles, const app::Request&,
                                          app::Response& res) {
  // Answers ok at once without waiting for a running reset to stop; with no reset running, the
  // flag stays set until the next reset-all clears it on arrival.
  vehicles._reset_all_cancel.set();
  app::send_json(res, kOk);
}

void api_vehicle_backup_pak(VehicleEditor& vehicles, const app::Request&, app::Response& res) {
  app::send_json(res, backup_pak(vehicles));
}

void api_vehicle_restore_pak_backup(VehicleEditor& vehicles, const app::Request& req,
                                    app::Response& res) {
  // object_or_empty hands the operation an empty object when the body is no object, so the
  // operation's own name checks give the answer rather than this handler.
  app::send_json(res, restore_pak_backup(vehicles, req.object_or_empty()));
}

void api_vehicle_delete_pak_backup(VehicleEditor& vehicles, const app::Request& req,
                                   app::Response& res) {
  delete_pak_backup(vehicles, req.object_or_empty());
  app::send_json(res, kOk);
}

void api_vehicle_list_backups(VehicleEditor& vehicles, const app::Request&, app::Response& res) {
  app::send_json(res, list_vehicle_backups(vehicles));
}

void api_vehicle_restore_backup(VehicleEditor& vehicles, const app::Request& req,
                                app::Response& res) {
  app::send_json(res, restore_vehicle_backup(vehicles, req.object_or_empty()));
}

void api_vehicle_delete_backup(VehicleEditor& vehicles, const app::Request& req,
                               app::Response& res) {
  delete_vehicle_backup(vehicles, req.object_or_empty());
  app::send_json(res, kOk);
}

void api_wheel_models(VehicleEditor& vehicles, const app::Request&, app::Response& res) {
  JsonArray out;
  // Each model of the shared list becomes one JSON item, in the list's order.
  for (const WheelModel& m : *wheel_models(vehicles)) out.push_back(wheel_model_json(m));
  app::send_json(res, out);
}

void api_tire_catalog(VehicleEditor& vehicles, const app::Request& req, app::Response& res) {
  // The catalogue for vid is built against the same wheel model list that /api/wheel_models sends.
  app::send_json(res, tire_catalog(req.param("vid"), *wheel_models(vehicles)));
}

}  // namespace

void register_vehicle_backup_routes(app::HttpApp& http, VehicleEditor& vehicles) {
  // <path:vid> so that an id holding "/" reaches the handler and is refused
  // there rather than missing the route.
  http.post("/api/vehicle/reset/<path:vid>", app::bind_route(vehicles, api_vehicle_reset));
  http.get("/api/vehicle/reset_all_factory",
           app::bind_route(vehicles, api_vehicle_reset_all_factory));
  http.post("/api/vehicle/reset_all_factory_cancel",
            app::bind_route(vehicles, api_vehicle_reset_all_factory_cancel));
  http.post("/api/vehicle/backup_pak", app::bind_route(vehicles, api_vehicle_backup_pak));
  http.post("/api/vehicle/restore_pak_backup",
            app::bind_route(vehicles, api_vehicle_restore_pak_backup));
  http.post("/api/vehicle/delete_pak_backup",
            app::bind_route(vehicles, api_vehicle_delete_pak_backup));
  http.get("/api/vehicle/list_backups", app::bind_route(vehicles, api_vehicle_list_backups));
  http.post("/api/vehicle/restore_backup", app::bind_route(vehicles, api_vehicle_restore_backup));
  http.post("/api/vehicle/delete_backup", app::bind_route(vehicles, api_vehicle_delete_backup));
  http.get("/api/wheel_models", app::bind_route(vehicles, api_wheel_models));
  http.get("/api/tire_catalog/<path:vid>", app::bind_route(vehicles, api_tire_catalog));
}

}  // namespace haulvane::vehicle
