/*
 * Binds the mod menu's HTTP routes to ModMenu. Each handler pulls the members it needs out of the
 * JSON body, calls one menu method and sends the resulting object back as JSON. A blank body
 * becomes an empty object and a missing member becomes a JSON null, so the menu methods decide
 * every refusal.
 */
#include "mods/mods_routes.h"

#include <string>

#include "core/json_access.h"

namespace haulvane::mods {

namespace {

// The request body as an object; a missing body counts as one without members.
const JsonObject& body_of(const app::Request& req) {
  static const JsonObject none;
  // A body of only spaces, tabs and line breaks never reaches object_or_empty; the static object
  // outlives the call, so the returned reference stays valid.
  if (req.body().find_first_not_of(" \t\r\n") == std::string_view::npos) return none;
  return req.object_or_empty();
}

const Json& member(const JsonObject& body, std::string_view key) {
  // A shared null for missing members, so a missing `properties` reaches the menu as null.
  static const Json null;
  const Json* v = body.if_contains(key);
  return v != nullptr ? *v : null;
}

// A mod id that is no text names no mod.
std::string mod_id_of(const JsonObject& body) {
  return json_access::string_or(body, "mod_id");
}

void api_modmenu_builtin(ModMenu& mods, const app::Request&, app::Response& res) {
  app::send_json(res, mods.builtin_list());
}

void api_modmenu_toggle(ModMenu& mods, const app::Request& req, app::Response& res) {
  const JsonObject& body = body_of(req);
  // "install" when the member is missing; any other value that is no text is
  // no action either.
  std::string action = body.contains("action") ? json_access::string_or(body, "action") : "install";
  app::send_json(res, mods.toggle(mod_id_of(body), action, member(body, "properties")));
}

void api_modmenu_update_props(ModMenu& mods, const app::Request& req, app::Response& res) {
  const JsonObject& body = body_of(req);
  app::send_json(res, mods.update_props(mod_id_of(body), member(body, "properties")));
}

void api_modmenu_list_backups(ModMenu& mods, const app::Request&, app::Response& res) {
  app::send_json(res, mods.list_backups());
}

void api_modmenu_restore_backup(ModMenu& mods, const app::Request& req, app::Response& res) {
  // The raw member goes on rather than a string, so the menu decides what an id that is not text
  // means.
  app::send_json(res, mods.restore_backup(member(body_of(req), "mod_id")));
}

void api_modmenu_delete_backup(ModMenu& mods, const app::Request& req, app::Response& res) {
  app::send_json(res, mods.delete_backup(member(body_of(req), "mod_id")));
}

}  // namespace

void register_mods_routes(app::HttpApp& http, ModMenu& mods) {
  // Listings are GET; each operation that changes the pak, the state or the backups is POST.
  http.get("/api/modmenu/builtin", app::bind_route(mods, api_modmenu_builtin));
  http.post("/api/modmenu/toggle", app::bind_route(mods, api_modmenu_toggle));
  http.post("/api/modmenu/update_props", app::bind_route(mods, api_modmenu_update_props));
  http.get("/api/modmenu/list_backups", app::bind_route(mods, api_modmenu_list_backups));
  http.post("/api/modmenu/restore_backup", app::bind_route(mods, api_modmenu_restore_backup));
  http.post("/api/modmenu/delete_backup", app::bind_route(mods, api_modmenu_delete_backup));
}

}  // namespace haulvane::mods
