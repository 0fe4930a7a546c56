/*
 * Registers the save editor's HTTP routes, each bound to the one of three services it calls. Every
 * handler takes the slot path parameter or the JSON body object from the request, calls one
 * service method and sends its result as JSON. Exceptions thrown by the services are not caught
 * here; only api_backup catches anything, and only errors from parsing its optional body.
 */
#include "save/save_routes.h"

#include "core/json_access.h"
#include "core/json_text.h"

namespace haulvane::save {

namespace {

void api_init(SaveSlots& slots, const app::Request&, app::Response& res) {
  app::send_json(res, slots.init());
}

void api_manifest(SaveSlots& slots, const app::Request&, app::Response& res) {
  app::send_json(res, slots.manifest());
}

void api_set_dir(SaveSlots& slots, const app::Request& req, app::Response& res) {
  const std::string dir = json_access::string_or(req.object_or_empty(), "dir");
  // The service's slot list is sent wrapped under "slots".
  app::send_json(res, JsonObject{{"slots", slots.set_dir(dir)}});
}

void api_slots(SaveSlots& slots, const app::Request&, app::Response& res) {
  app::send_json(res, slots.slots());
}

void api_slot_summaries(SaveSlots& slots, const app::Request&, app::Response& res) {
  app::send_json(res, slots.slot_summaries());
}

void api_load(SaveSlots& slots, const app::Request& req, app::Response& res) {
  app::send_json(res, slots.load(req.param("slot")));
}

void api_save(SaveSlots& slots, const app::Request& req, app::Response& res) {
  app::send_json(res, slots.save(req.param("slot"), req.object_or_empty()));
}

void api_append_changelog(SaveSlots& slots, const app::Request& req, app::Response& res) {
  slots.append_changelog(req.object_or_empty());
  // The service returns nothing, so success is answered with a fixed ok object.
  app::send_json(res, JsonObject{{"ok", true}});
}

void api_backup(SaveBackups& backups, const app::Request& req, app::Response& res) {
  // The route takes no body; a page that says why it backs up sends one.
  JsonObject request;
  // The body is optional; an unparseable or non-object body is ignored and the backup goes ahead
  // with an empty request.
  if (!req.body().empty()) {
    try {
      if (Json body = json_text::parse(req.body()); body.is_object()) request = body.get_object();
    } catch (const std::exception&) {
    }
  }
  std::filesystem::path path = backups.backup(req.param("slot"), request);
  app::send_json(res, JsonObject{{"ok", true}, {"path", path.string()}});
}

void api_list_backups(SaveBackups& backups, const app::Request&, app::Response& res) {
  app::send_json(res, backups.list_backups());
}

void api_restore_backup(SaveBackups& backups, const app::Request& req, app::Response& res) {
  app::send_json(res, backups.restore_backup(req.object_or_empty()));
}

void api_clear_fog(WorldResets& resets, const app::Request& req, app::Response& res) {
  app::send_json(res, resets.clear_fog(req.object_or_empty()));
}

void api_reset_map_files(WorldResets& resets, const app::Request& req, app::Response& res) {
  app::send_json(res, resets.reset_map_files(req.object_or_empty()));
}

}  // namespace

void register_save_routes(app::HttpApp& http, SaveSlots& slots, SaveBackups& backups,
                          WorldResets& resets) {
  // Reads are GET and changes are POST; "<slot>" is the path parameter that handlers read with
  // req.param("slot").
  http.get("/api/init", app::bind_route(slots, api_init));
  http.get("/api/manifest", app::bind_route(slots, api_manifest));
  http.post("/api/set_dir", app::bind_route(slots, api_set_dir));
  http.get("/api/slots", app::bind_route(slots, api_slots));
  http.get("/api/slot_summaries", app::bind_route(slots, api_slot_summaries));
  http.get("/api/load/<slot>", app::bind_route(slots, api_load));
  http.post("/api/save/<slot>", app::bind_route(slots, api_save));
  http.post("/api/append_changelog", app::bind_route(slots, api_append_changelog));
  http.post("/api/backup/<slot>", app::bind_route(backups, api_backup));
  http.get("/api/list_backups", app::bind_route(backups, api_list_backups));
  http.post("/api/restore_backup", app::bind_route(backups, api_restore_backup));
  http.post("/api/clear_fog", app::bind_route(resets, api_clear_fog));
  http.post("/api/reset_map_files", app::bind_route(resets, api_reset_map_files));
}

}  // namespace haulvane::save
