#include "save/save_routes.h"

#include "save/save_editor.h"

namespace haulvane::save {

namespace {

void api_init(SaveEditor& saves, const app::Request&, app::Response& res) {
  app::send_json(res, saves.init());
}

void api_manifest(SaveEditor& saves, const app::Request&, app::Response& res) {
  app::send_json(res, saves.manifest());
}

void api_set_dir(SaveEditor& saves, const app::Request& req, app::Response& res) {
  const JsonObject& body = req.object_or_empty();
  std::string dir;
  if (auto it = body.find("dir"); it != body.end() && it->value().is_string()) {
    dir = std::string(it->value().get_string());
  }
  app::send_json(res, JsonObject{{"slots", saves.set_dir(dir)}});
}

void api_slots(SaveEditor& saves, const app::Request&, app::Response& res) {
  app::send_json(res, saves.slots());
}

void api_load(SaveEditor& saves, const app::Request& req, app::Response& res) {
  app::send_json(res, saves.load(req.param("slot")));
}

void api_save(SaveEditor& saves, const app::Request& req, app::Response& res) {
  app::send_json(res, saves.save(req.param("slot"), req.object_or_empty()));
}

void api_append_changelog(SaveEditor& saves, const app::Request& req, app::Response& res) {
  saves.append_changelog(req.object_or_empty());
  app::send_json(res, JsonObject{{"ok", true}});
}

void api_backup(SaveEditor& saves, const app::Request& req, app::Response& res) {
  std::filesystem::path path = saves.backup(req.param("slot"));
  app::send_json(res, JsonObject{{"ok", true}, {"path", path.string()}});
}

void api_list_backups(SaveEditor& saves, const app::Request&, app::Response& res) {
  app::send_json(res, saves.list_backups());
}

void api_restore_backup(SaveEditor& saves, const app::Request& req, app::Response& res) {
  app::send_json(res, saves.restore_backup(req.object_or_empty()));
}

void api_clear_fog(SaveEditor& saves, const app::Request& req, app::Response& res) {
  app::send_json(res, saves.clear_fog(req.object_or_empty()));
}

void api_reset_map_files(SaveEditor& saves, const app::Request& req, app::Response& res) {
  app::send_json(res, saves.reset_map_files(req.object_or_empty()));
}

}  // namespace

void register_save_routes(app::HttpApp& http, SaveEditor& saves) {
  http.get("/api/init", app::bind_route(saves, api_init));
  http.get("/api/manifest", app::bind_route(saves, api_manifest));
  http.post("/api/set_dir", app::bind_route(saves, api_set_dir));
  http.get("/api/slots", app::bind_route(saves, api_slots));
  http.get("/api/load/<slot>", app::bind_route(saves, api_load));
  http.post("/api/save/<slot>", app::bind_route(saves, api_save));
  http.post("/api/append_changelog", app::bind_route(saves, api_append_changelog));
  http.post("/api/backup/<slot>", app::bind_route(saves, api_backup));
  http.get("/api/list_backups", app::bind_route(saves, api_list_backups));
  http.post("/api/restore_backup", app::bind_route(saves, api_restore_backup));
  http.post("/api/clear_fog", app::bind_route(saves, api_clear_fog));
  http.post("/api/reset_map_files", app::bind_route(saves, api_reset_map_files));
}

}  // namespace haulvane::save
