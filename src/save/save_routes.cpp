#include "save/save_routes.h"

#include "editor.h"
#include "save/save_editor.h"

namespace haulvane::save {

namespace {

void api_init(Editor& editor, const app::RouteRequest&, httplib::Response& res) {
  app::send_json(res, editor.saves().init());
}

void api_manifest(Editor& editor, const app::RouteRequest&, httplib::Response& res) {
  app::send_json(res, editor.saves().manifest());
}

void api_set_dir(Editor& editor, const app::RouteRequest& req, httplib::Response& res) {
  const JsonObject& body = req.object_or_empty();
  std::string dir;
  if (auto it = body.find("dir"); it != body.end() && it->value().is_string()) {
    dir = std::string(it->value().get_string());
  }
  app::send_json(res, JsonObject{{"slots", editor.saves().set_dir(dir)}});
}

void api_slots(Editor& editor, const app::RouteRequest&, httplib::Response& res) {
  app::send_json(res, editor.saves().slots());
}

void api_load(Editor& editor, const app::RouteRequest& req, httplib::Response& res) {
  app::send_json(res, editor.saves().load(req.param("slot")));
}

void api_save(Editor& editor, const app::RouteRequest& req, httplib::Response& res) {
  app::send_json(res, editor.saves().save(req.param("slot"), req.object_or_empty()));
}

void api_append_changelog(Editor& editor, const app::RouteRequest& req, httplib::Response& res) {
  editor.saves().append_changelog(req.object_or_empty());
  app::send_json(res, JsonObject{{"ok", true}});
}

void api_backup(Editor& editor, const app::RouteRequest& req, httplib::Response& res) {
  std::filesystem::path path = editor.saves().backup(req.param("slot"));
  app::send_json(res, JsonObject{{"ok", true}, {"path", path.string()}});
}

void api_list_backups(Editor& editor, const app::RouteRequest&, httplib::Response& res) {
  app::send_json(res, editor.saves().list_backups());
}

void api_restore_backup(Editor& editor, const app::RouteRequest& req, httplib::Response& res) {
  app::send_json(res, editor.saves().restore_backup(req.object_or_empty()));
}

void api_clear_fog(Editor& editor, const app::RouteRequest& req, httplib::Response& res) {
  app::send_json(res, editor.saves().clear_fog(req.object_or_empty()));
}

void api_reset_map_files(Editor& editor, const app::RouteRequest& req, httplib::Response& res) {
  app::send_json(res, editor.saves().reset_map_files(req.object_or_empty()));
}

}  // namespace

void register_save_routes(app::HttpApp& http, Editor& editor) {
  http.get("/api/init", app::bind_route(editor, api_init));
  http.get("/api/manifest", app::bind_route(editor, api_manifest));
  http.post("/api/set_dir", app::bind_route(editor, api_set_dir));
  http.get("/api/slots", app::bind_route(editor, api_slots));
  http.get("/api/load/<slot>", app::bind_route(editor, api_load));
  http.post("/api/save/<slot>", app::bind_route(editor, api_save));
  http.post("/api/append_changelog", app::bind_route(editor, api_append_changelog));
  http.post("/api/backup/<slot>", app::bind_route(editor, api_backup));
  http.get("/api/list_backups", app::bind_route(editor, api_list_backups));
  http.post("/api/restore_backup", app::bind_route(editor, api_restore_backup));
  http.post("/api/clear_fog", app::bind_route(editor, api_clear_fog));
  http.post("/api/reset_map_files", app::bind_route(editor, api_reset_map_files));
}

}  // namespace haulvane::save
