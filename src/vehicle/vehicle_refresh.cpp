/*
 * Refresh and touch operations over the game pak. refresh_stream clears the caches, takes the
 * cache generation, opens the archive and stores its vehicle list. It then walks the vehicles in
 * id order through walk_stream_vehicles, preloading each vehicle's files into the text cache and
 * sending start, progress, cancelled or done events. touch and touch_batch each do a timed read of
 * a main file and report ok, not found or timeout. read_entry_text is the shared reader: it fills
 * an error text instead of throwing.
 */
#include "vehicle/vehicle_refresh.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/api_error.h"
#include "core/files.h"
#include "core/json_access.h"
#include "core/text.h"
#include "pak/pak_service.h"
#include "pak/zip_reader.h"
#include "vehicle/config_model.h"

namespace haulvane::vehicle {

namespace {

JsonObject not_found(std::string_view reason) {
  // The "reason" text is what the client sees, e.g. "no_pak" or "not_in_pak".
  return JsonObject{{"ok", false}, {"reason", reason}};
}

JsonObject timed_out() {
  // touch sends this body with status 408; touch_batch puts it in the result list.
  return JsonObject{{"ok", false}, {"timeout", true}, {"reason", "read_timeout"}};
}

// Reads one vehicle's files into the text cache; nullopt when its main file
// was read, else why not. Other files that fail are skipped.
std::optional<std::string> preload_vehicle(pak::PakService& pak, const pak::ZipReader& zip,
                                           const pak::VehicleRecord& rec,
                                           std::uint64_t generation) {
  const std::string main_name = pak::main_file_name(rec.id);
  const std::string main_entry = pak::vehicle_entry_name(rec.id, main_name);
  std::string error;
  std::optional<std::string> main = read_entry_text(zip, main_entry, error);
  // A failed main read returns its error, so the vehicle counts as a failure and none of its other
  // files are cached.
  if (!main) return error;
  // Tagged with the generation taken before the archive was opened.
  pak._pak_cache_store(rec.id, main_name, std::move(*main), generation);
  for (const std::string& name : rec.files) {
    // Folder entries hold no file; the main file is in already.
    if (name == main_entry || name.ends_with('/')) continue;
    // Keyed by the path inside the folder: a file of a subfolder named like
    // the main or a wheel file must not take that file's place in the cache.
    const std::optional<std::string_view> path = pak::vehicle_file_path(rec.id, name);
    // Entries that do not lie inside this vehicle's folder have no path and are skipped.
    if (!path) continue;
    // A failing extra file is skipped; the error text it leaves behind is never returned.
    if (std::optional<std::string> text = read_entry_text(zip, name, error)) {
      pak._pak_cache_store(rec.id, *path, std::move(*text), generation);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> read_entry_text(const pak::ZipReader& zip, std::string_view name,
                                           std::string& error) {
  // Returns text only when the entry exists, reads without throwing and is valid UTF-8; each of
  // the three failures sets its own error text.
  const pak::CentralEntry* entry = zip.find(name);
  if (entry == nullptr) {
    error = "no entry " + pak::quoted_name(name) + " in the archive";
    return std::nullopt;
  }
  try {
    std::string bytes = zip.read(*entry);
    if (is_valid_utf8(bytes)) return bytes;
    error = pak::quoted_name(name) + " is not valid UTF-8";
  } catch (const std::exception& e) {
    error = e.what();
  }
  return std::nullopt;
}

std::optional<StreamArchive> open_stream_archive(const std::filesystem::path& pak,
                                                 app::EventSink& events) {
  std::optional<pak::ZipReader> zip;
  try {
    zip.emplace(pak::ZipReader::open(pak));
  } catch (const std::exception& e) {
    events.send(
        JsonObject{{"type", "error"}, {"msg", std::string("Cannot open PAK: ") + e.what()}});
    return std::nullopt;
  }
  pak::VehicleList list = pak::vehicles_of(*zip);
  std::optional<StreamArchive> out(StreamArchive{std::move(*zip), std::move(list), {}});
  out->by_id.reserve(out->list.size());
  // The pointers are taken after the list is moved into `out`, so they point at its records; they
  // are then sorted by id.
  for (const pak::VehicleRecord& rec : out->list) out->by_id.push_back(&rec);
  std::sort(out->by_id.begin(), out->by_id.end(), [](auto* a, auto* b) { return a->id < b->id; });
  return out;
}

bool walk_stream_vehicles(const StreamArchive& archive, const app::CancelFlag& cancel,
                          app::EventSink& events,
                          const std::function<void(const pak::VehicleRecord&)>& each) {
  const std::vector<const pak::VehicleRecord*>& order = archive.by_id;
  const std::size_t total = order.size();
  // The total is sent before any vehicle, so the client can size its progress.
  events.send(JsonObject{{"type", "start"}, {"total", total}});
  for (std::size_t i = 0; i < total; ++i) {
    // Checked before each vehicle. Example: cancelled after three vehicles gives {"type":
    // "cancelled", "done": 3, "total": total}, and the walk returns false.
    if (cancel.is_set()) {
      events.send(JsonObject{{"type", "cancelled"}, {"done", i}, {"total", total}});
      return false;
    }
    const pak::VehicleRecord& rec = *order[i];
    each(rec);
    const JsonObject progress{
        {"type", "progress"}, {"current", i + 1}, {"total", total}, {"vid", rec.id}};
    // Nobody reads the rest once the client has gone.
    if (!events.send(progress)) return false;
  }
  return true;
}

void refresh_caches(VehicleEditor& vehicles) {
  // Clears the defaults cache, the wheel models and the pak text cache; refresh_stream runs this
  // before it reads the archive.
  vehicles.defaults()._reset_vehicle_defaults_cache();
  vehicles.wheel_models().forget();
  vehicles.pak()._pak_cache_clear();
}

TouchAnswer touch(VehicleEditor& vehicles, std::string_view vid,
                  std::optional<double> limit_seconds) {
  // Appended to both log lines so they name the vehicle.
  const std::string context = "(vehicle_id=" + python_str_repr(vid) + ")";
  const std::optional<std::filesystem::path> pak = vehicles.locator()._find_game_pak();
  if (!pak) {
    vehicles.log().warning("vehicle touch: no PAK configured " + context);
    return {404, not_found("no_pak")};
  }
  pak::TimedRead read;
  // An id that fails is_vehicle_id is not read at all.
  if (is_vehicle_id(vid)) read = vehicles.pak()._pak_read_cls_bytes_timed(*pak, vid, limit_seconds);
  if (read.timed_out) return {408, timed_out()};
  if (!read.bytes) {
    vehicles.log().info("vehicle touch: not in PAK " + context);
    return {404, not_found("not_in_pak")};
  }
  // 200 only when the main file's bytes came back within the limit.
  return {200, JsonObject{{"ok", true}}};
}

JsonObject touch_batch(VehicleEditor& vehicles, const Json& body) {
  const JsonArray* ids =
      body.is_object() ? json_access::array_member(body.get_object(), "ids") : nullptr;
  // A body that is not an object, or "ids" that is not an array, gives 400.
  if (ids == nullptr) throw ApiError(400, "ids must be an array");
  const std::optional<std::filesystem::path> pak = vehicles.locator()._find_game_pak();
  if (!pak) throw ApiError(400, "no pak");

  JsonArray results;
  for (const Json& v : *ids) {
    // Non-string ids are left out of the results; the others keep their order.
    if (!v.is_string()) continue;
    const std::string_view vid = v.get_string();
    pak::TimedRead read;
    if (is_vehicle_id(vid)) read = vehicles.pak()._pak_read_cls_bytes_timed(*pak, vid);
    // A timeout is checked before the bytes, so a timed-out read reports the timeout.
    JsonObject result = read.timed_out ? timed_out()
                        : read.bytes   ? JsonObject{{"ok", true}}
                                       : not_found("not_in_pak");
    result["id"] = vid;
    results.emplace_back(std::move(result));
  }
  return JsonObject{{"results", std::move(results)}};
}

void refresh_stream(VehicleEditor& vehicles, app::EventSink& events) {
  const std::optional<std::filesystem::path> pak = vehicles.locator()._find_game_pak();
  if (!pak) {
    events.send(JsonObject{{"type", "error"}, {"msg", "No PAK file found"}});
    return;
  }
  // The caches are cleared before the generation is read, so the generation matches the emptied
  // caches.
  refresh_caches(vehicles);
  // What is read from here on is cached only while no rewrite has cleared
  // the caches since: the archive this refresh holds open may be replaced.
  const std::uint64_t generation = vehicles.pak()._pak_cache_generation();

  std::optional<StreamArchive> archive = open_stream_archive(*pak, events);
  // open_stream_archive has already sent the error event.
  if (!archive) return;
  // Stored before the first vehicle, so that even a cancelled refresh leaves
  // the whole list behind.
  vehicles.pak()._pak_set_vehicle_list_cache(archive->list, generation);

  // `read` counts vehicles whose main file was cached; `failures` lists each failing id with its
  // reason.
  std::size_t read = 0;
  JsonArray failures;
  const bool finished = walk_stream_vehicles(
      *archive, vehicles._refresh_cancel, events, [&](const pak::VehicleRecord& rec) {
        if (std::optional<std::string> failure =
                preload_vehicle(vehicles.pak(), archive->zip, rec, generation)) {
          failures.emplace_back(JsonObject{{"id", rec.id}, {"reason", *failure}});
        } else {
          ++read;
        }
      });
  // After a cancel or a lost client no "done" event is sent.
  if (!finished) return;
  const std::size_t failed = failures.size();
  events.send(JsonObject{
      {"type", "done"}, {"ok", read}, {"failed", failed}, {"failures", std::move(failures)}});
}

}  // namespace haulvane::vehicle
