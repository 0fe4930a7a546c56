#pragma once
// Keeping the vehicle caches fresh: the plain reset, the timed "touch" reads
// that let the browser side show progress over a slow disk, and the streamed
// refresh that reads every vehicle's files into the pak text cache in one pass
// over the archive, stoppable through VehicleEditor::_refresh_cancel.
//
// Vehicle ids that are not plain names (see is_plain_name) or contain ".."
// are never looked up: they read as not in the pak.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/event_stream.h"
#include "core/json.h"
#include "pak/zip_reader.h"
#include "vehicle/vehicle_editor.h"

namespace haulvane::vehicle {

// The text of the entry `name` (the last of that name) when it can be read and
// is UTF-8; otherwise nullopt with the reason in `error`.
std::optional<std::string> read_entry_text(const pak::ZipReader& zip, std::string_view name,
                                           std::string& error);

// Forgets the active defaults, the wheel model list, the pak's vehicle list
// and every cached text.
void refresh_caches(VehicleEditor& vehicles);

// The game pak opened once for a whole stream, with its vehicles (archive
// order) and their ids sorted by code point, as the refresh and the scan
// walk them.
struct StreamArchive {
  pak::ZipReader zip;
  pak::VehicleList list;
  std::vector<const pak::VehicleRecord*> by_id;
};
// nullopt, after sending {"type": "error", "msg": "Cannot open PAK: ..."},
// when the archive cannot be opened.
std::optional<StreamArchive> open_stream_archive(const std::filesystem::path& pak,
                                                 app::EventSink& events);

// The walk both streams make over `archive.by_id`: "start" {"total"}, then per
// vehicle `each` followed by "progress" {"current", "total", "vid"}. True once
// every vehicle is done; false when `cancel` was seen before a vehicle (after
// sending "cancelled" {"done", "total"}) or the client has gone, and the
// stream should stop there.
bool walk_stream_vehicles(const StreamArchive& archive, const app::CancelFlag& cancel,
                          app::EventSink& events,
                          const std::function<void(const pak::VehicleRecord&)>& each);

struct TouchAnswer {
  int status = 200;
  JsonObject body;  // {"ok": true}, or {"ok": false, "reason", ["timeout"]}
};

// One timed read of the vehicle's main file (limit in seconds, default
// PAK_TOUCH_READ_TIMEOUT): 200, 404 "no_pak" / "not_in_pak", or 408
// "read_timeout". The bytes are dropped; the text cache is not filled.
TouchAnswer touch(VehicleEditor& vehicles, std::string_view vid,
                  std::optional<double> limit_seconds = {});

// {"results": [...]} for every text element of body["ids"], read one after the
// other. Throws ApiError 400 "ids must be an array" (also for a body that is
// not an object) or "no pak".
JsonObject touch_batch(VehicleEditor& vehicles, const Json& body);

// The events of the streamed refresh: "error" (no pak, archive unreadable), or
// "start", one "progress" per vehicle and "done" {"ok", "failed", "failures"},
// or "cancelled" when the flag is seen between vehicles; it stops early once
// the client has gone. The caller clears _refresh_cancel before it starts.
void refresh_stream(VehicleEditor& vehicles, app::EventSink& events);

}  // namespace haulvane::vehicle
