#include "app/app_routes.h"

#include <system_error>

#include "core/api_error.h"
#include "core/files.h"
#include "core/json_access.h"
#include "core/text.h"

namespace haulvane::app {

namespace fs = std::filesystem;

namespace {

// A member that must be a string when present; nothing when missing or null.
std::string optional_string(const JsonObject& body, const char* key) {
  const Json* v = json_access::non_null(body, key);
  if (v == nullptr) return {};
  if (!v->is_string()) throw std::runtime_error(std::string("\"") + key + "\" must be a string");
  return std::string(v->get_string());
}

void api_index(AppShell& shell, const Request&, Response& res) {
  res.status = 200;
  res.set_content(shell.page.text(), "text/html; charset=utf-8");
}

void api_assets(AppShell& shell, const Request& req, Response& res) {
  const std::string& name = req.param("filename");
  auto file = resolve_asset(shell.paths.get_assets_dir(), name);
  if (!file) throw std::runtime_error("Asset not found: " + name);
  auto bytes = read_file_bytes(*file);
  if (!bytes) throw std::runtime_error("Cannot read asset: " + name);
  res.status = 200;
  res.set_content(std::move(*bytes), content_type_for(*file));
}

void api_app_paths(AppShell& shell, const Request&, Response& res) {
  const AppPaths& p = shell.paths;
  send_json(res, JsonObject{
                     {"app_data_dir", p.get_app_data_dir().string()},
                     {"save_backup_dir", p.get_save_backup_dir().string()},
                     {"vehicle_backup_dir", p.get_vehicle_backup_dir().string()},
                     {"config_dir", p.get_config_dir().string()},
                 });
}

void api_open_folder(AppShell& shell, const Request& req, Response& res) {
  const std::string folder = optional_string(req.object(), "folder");
  std::error_code ec;
  // Only folders are handed on: the file browser would open (or run) a file.
  if (folder.empty() || !fs::is_directory(folder, ec)) throw ApiError(404, "Folder not found");
  fs::path resolved = fs::canonical(folder, ec);
  if (ec) throw ApiError(404, "Folder not found");
  shell.desktop.open_folder(resolved);
  send_json(res, JsonObject{{"ok", true}});
}

bool is_web_address(const std::string& url) {
  const std::string lower = ascii_lower(std::string_view(url).substr(0, 8));
  return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

void api_open_url(AppShell& shell, const Request& req, Response& res) {
  const std::string url = optional_string(req.object(), "url");
  if (url.empty()) throw ApiError(400, "No URL");
  // The browser opener also opens local files and programs; only web
  // addresses are meant here.
  if (!is_web_address(url))
    throw ApiError(400, "Only http:// and https:// addresses can be opened");
  shell.desktop.open_url(url);
  send_json(res, JsonObject{{"ok", true}});
}

}  // namespace

void register_app_routes(HttpApp& http, AppShell& shell) {
  http.get("/", bind_route(shell, api_index));
  http.get("/assets/<path:filename>", bind_route(shell, api_assets));
  http.get("/api/app_paths", bind_route(shell, api_app_paths));
  http.post("/api/open_folder", bind_route(shell, api_open_folder));
  http.post("/api/open_url", bind_route(shell, api_open_url));
}

}  // namespace haulvane::app
