/*
 * Turns the configuration and snapshot HTTP routes into calls on ConfigSharing and SnapshotService
 * and sends each answer as JSON. Handlers read the body through body_or_empty, which treats a
 * blank body as an object with no members, or through body_or_fail, which turns a body the parser
 * refuses into ApiError 500 with the route's own prefix. Service errors otherwise pass through
 * untouched, except in the plain snapshot apply route, which wraps them as ApiError 500. The
 * streaming apply parses its body before the stream opens, so a refused body still gets an
 * ordinary error answer.
 */
#include "sharing/sharing_routes.h"

#include <exception>
#include <memory>

#include "core/api_error.h"
#include "core/json_access.h"

namespace haulvane::sharing {

namespace {

// The body as an object; a body that is empty or JSON null has no members.
const JsonObject& body_or_empty(const app::Request& req) {
  // Static, so the returned reference stays valid after the call returns.
  static const JsonObject kEmpty;
  // A body of only spaces, tabs, CR or LF, such as "  \n", is never parsed and yields kEmpty; any
  // other body is left to object_or_empty.
  if (req.body().find_first_not_of(" \t\r\n") == std::string_view::npos) return kEmpty;
  return req.object_or_empty();
}

// The body, where one that is not a JSON object fails as `prefix` + why.
const JsonObject& body_or_fail(const app::Request& req, std::string_view prefix) {
  // Only exceptions derived from std::exception are rewrapped, keeping their text after the
  // prefix.
  try {
    return body_or_empty(req);
  } catch (const std::exception& e) {
    throw ApiError(500, std::string(prefix) + e.what());
  }
}

// Export and preview use body_or_fail, so a malformed body gets the same "Export failed: " or
// "Preview failed: " prefix as the service's own 500 answers.
void api_config_export(ConfigSharing& configs, const app::Request& req, app::Response& res) {
  app::send_json(res, configs.export_config(body_or_fail(req, "Export failed: ")));
}

void api_config_list(ConfigSharing& configs, const app::Request&, app::Response& res) {
  app::send_json(res, configs.list());
}

// The body goes through body_or_empty, so a parse failure propagates as the request's parser threw
// it, with no prefix.
void api_config_import(ConfigSharing& configs, const app::Request& req, app::Response& res) {
  const std::string path = json_access::string_or(body_or_empty(req), "file_path");
  app::send_json(res, configs.import_file(path));
}

void api_config_open_folder(ConfigSharing& configs, const app::Request&, app::Response& res) {
  const std::filesystem::path folder = configs.open_folder();
  app::send_json(res, JsonObject{{"ok", true}, {"folder", folder.string()}});
}

void api_config_preview(ConfigSharing& configs, const app::Request& req, app::Response& res) {
  app::send_json(res, configs.preview(body_or_fail(req, "Preview failed: ")));
}

// The service builds the whole message; this route only wraps it with "ok".
void api_config_apply(ConfigSharing& configs, const app::Request& req, app::Response& res) {
  std::string message = configs.apply(body_or_empty(req));
  app::send_json(res, JsonObject{{"ok", true}, {"message", std::move(message)}});
}

void api_editor_snapshot_save(SnapshotService& snapshots, const app::Request& req,
                              app::Response& res) {
  // The prefix is shared by the body's parse failure and the type check below, so both errors read
  // alike.
  constexpr std::string_view kFailed = "Snapshot save failed: ";
  std::string note;
  // An absent or null "author_note" leaves the note empty; a value of any other type, such as 5,
  // is refused with "Snapshot save failed: \"author_note\" must be a string".
  if (const Json* v = json_access::non_null(body_or_fail(req, kFailed), "author_note")) {
    if (!v->is_string()) {
      throw ApiError(500, std::string(kFailed) + "\"author_note\" must be a string");
    }
    note = std::string(v->get_string());
  }
  app::send_json(res, snapshots.save(note));
}

void api_editor_snapshot_autosave(SnapshotService& snapshots, const app::Request&,
                                  app::Response& res) {
  // autosave returns at once, and this route answers "queued" true even when a run was already
  // going and this request was dropped.
  snapshots.autosave();
  app::send_json(res, JsonObject{{"ok", true}, {"queued", true}});
}

void api_editor_snapshot_autosave_status(SnapshotService& snapshots, const app::Request&,
                                         app::Response& res) {
  app::send_json(res, snapshots.autosave_status());
}

void api_editor_snapshot_latest(SnapshotService& snapshots, const app::Request&,
                                app::Response& res) {
  app::send_json(res, snapshots.latest());
}

void api_editor_snapshot_list(SnapshotService& snapshots, const app::Request&, app::Response& res) {
  app::send_json(res, snapshots.list());
}

// Both apply routes parse through here, so they refuse the same bodies with the same prefix, and
// the 400 for an unsafe value from parse_snapshot_apply passes through as it is.
SnapshotApplyRequest apply_request(const app::Request& req) {
  return parse_snapshot_apply(body_or_fail(req, "Snapshot apply failed: "));
}

void api_editor_snapshot_apply(SnapshotService& snapshots, const app::Request& req,
                               app::Response& res) {
  const SnapshotApplyRequest request = apply_request(req);
  JsonObject answer;
  // apply already prefixes its failures with "Snapshot apply failed: "; this only turns them into
  // ApiError 500, keeping the text.
  try {
    answer = snapshots.apply(request, nullptr);
  } catch (const std::exception& e) {
    throw ApiError(500, e.what());
  }
  app::send_json(res, answer);
}

void api_editor_snapshot_apply_stream(SnapshotService& snapshots, const app::Request& req,
                                      app::Response& res) {
  // Read before the stream starts; a refused body is answered as an error.
  auto request = std::make_shared<const SnapshotApplyRequest>(apply_request(req));
  // The lambda holds the shared_ptr by value, which keeps the parsed request alive for as long as
  // the callback is held; the service is captured by reference, so it must outlive the stream.
  app::start_event_stream(
      res, [&snapshots, request](app::EventSink& sink) { snapshots.apply(*request, &sink); });
}

void api_editor_snapshot_open_folder(SnapshotService& snapshots, const app::Request&,
                                     app::Response& res) {
  const std::filesystem::path folder = snapshots.open_folder();
  app::send_json(res, JsonObject{{"ok", true}, {"folder", folder.string()}});
}

}  // namespace

void register_config_routes(app::HttpApp& http, ConfigSharing& configs) {
  http.post("/api/config/export", app::bind_route(configs, api_config_export));
  http.get("/api/config/list", app::bind_route(configs, api_config_list));
  http.post("/api/config/import", app::bind_route(configs, api_config_import));
  http.post("/api/config/open_folder", app::bind_route(configs, api_config_open_folder));
  http.post("/api/config/preview", app::bind_route(configs, api_config_preview));
  http.post("/api/config/apply", app::bind_route(configs, api_config_apply));
}

void register_snapshot_routes(app::HttpApp& http, SnapshotService& snapshots) {
  // The trailing slash lets each name be appended directly, so base + "save" gives
  // "/api/editor-snapshot/save".
  const std::string base = "/api/editor-snapshot/";
  http.post(base + "save", app::bind_route(snapshots, api_editor_snapshot_save));
  http.post(base + "autosave", app::bind_route(snapshots, api_editor_snapshot_autosave));
  http.get(base + "autosave-status",
           app::bind_route(snapshots, api_editor_snapshot_autosave_status));
  http.get(base + "latest", app::bind_route(snapshots, api_editor_snapshot_latest));
  http.get(base + "list", app::bind_route(snapshots, api_editor_snapshot_list));
  http.post(base + "apply", app::bind_route(snapshots, api_editor_snapshot_apply));
  http.post(base + "apply_stream", app::bind_route(snapshots, api_editor_snapshot_apply_stream));
  http.post(base + "open_folder", app::bind_route(snapshots, api_editor_snapshot_open_folder));
}

}  // namespace haulvane::sharing
