/*
 * Saves, autosaves, lists and applies editor snapshots. save and run_autosave both call build,
 * which loads the vehicle defaults, reads the game pak through _build_snapshot_vehicles, and ends
 * in write_autosave. Tickets drawn from next_ticket_ as each build starts let write_autosave drop
 * a result older than the one already in the file. autosave admits one worker thread at a time
 * through autosave_running_, and the destructor sets stopping_ so that a running build stops at
 * its next check before the thread is joined. apply holds the pak edit lock across its whole read
 * and rewrite and reports progress to an optional event sink.
 */
#include "sharing/snapshot_service.h"

#include <exception>
#include <stdexcept>

#include "core/api_error.h"
#include "core/files.h"
#include "core/helpers.h"
#include "core/json_access.h"
#include "core/json_text.h"
#include "core/name_makers.h"
#include "platform/threads.h"
#include "sharing/config_files.h"

namespace fs = std::filesystem;

namespace haulvane::sharing {

namespace {

using json_access::object_or_empty;
using json_access::string_or;

// The sink is null for the plain apply route, and each event is then dropped.
void send(app::EventSink* events, const JsonObject& event) {
  if (events != nullptr) events->send(event);
}

// Snapshot files and the autosave file both go through here, so they share one layout.
std::string file_text(std::string_view created, std::string_view note, const JsonObject& vehicles) {
  return json_text::file(snapshot_file(created, note, vehicles), 2, false);
}

}  // namespace

// "reset_to_defaults" is read only when present and otherwise stays false; a "snapshot" that is
// not an object leaves vehicles empty.
SnapshotApplyRequest parse_snapshot_apply(const JsonObject& body) {
  SnapshotApplyRequest r;
  if (const Json* reset = body.if_contains("reset_to_defaults"))
    r.reset_to_defaults = truth_value(*reset);
  if (const JsonObject* snapshot = json_access::object_member(body, "snapshot")) {
    r.vehicles = object_or_empty(*snapshot, "vehicles");
  }
  // A reset writes the defaults, not the request's vehicles, so their strings are screened only
  // when they will be written.
  if (!r.reset_to_defaults) {
    if (auto unsafe = snapshot_unsafe_value(r.vehicles)) {
      throw ApiError(400, "Snapshot apply failed: " + *unsafe);
    }
  }
  return r;
}

// stopping_ is set before the join, so the running build's go_on returns false at its next check
// and the thread ends early, and autosave() starts no new run.
SnapshotService::~SnapshotService() {
  stopping_ = true;
  wait_for_autosave();
}

// A missing game pak gives an empty result, which save still writes as a snapshot with no
// vehicles.
SnapshotVehicles SnapshotService::build(const GoOn& go_on) {
  const vehicle::DefaultsMap defaults = vehicles_.defaults()._load_vehicle_defaults();
  const std::optional<pak::PakSource> source = vehicles_.pak().open_game_pak();
  if (!source) return {};
  return _build_snapshot_vehicles(*defaults, *source, go_on);
}

void SnapshotService::write_autosave(const JsonObject& vehicles, std::string_view created,
                                     std::uint64_t ticket) {
  // The mutex makes the ticket check and the write one step, so two writers cannot interleave
  // between them.
  std::lock_guard lock(autosave_file_mutex_);
  // A build that began later has written already; this one is older.
  if (ticket < written_ticket_) return;
  atomic_write(paths_.get_editor_snapshots_dir() / AUTOSAVE_FILE,
               file_text(created, AUTOSAVE_NOTE, vehicles));
  // Raised only after the write succeeds, so a failed write still lets an older build write the
  // file.
  written_ticket_ = ticket;
}

JsonObject SnapshotService::save(std::string_view note_text) {
  try {
    const std::string note = trim_note(note_text);
    // Drawn before the build, so the order in which builds start, not finish, decides which result
    // the autosave file keeps.
    const std::uint64_t ticket = next_ticket_++;
    // The save's go_on always returns true: a save is never stopped, it only yields to other
    // threads at each check.
    const SnapshotVehicles built = build([] {
      std::this_thread::yield();
      return true;
    });
    const fs::path folder = paths_.get_editor_snapshots_dir();
    const std::string filename = _snapshot_filename(paths_, *env_.clock, note);
    // One created text is used for both the snapshot file and the autosave.
    const std::string created = created_text(env_.clock->now());
    atomic_write(folder / filename, file_text(created, note, built.vehicles));
    try {
      write_autosave(built.vehicles, created, ticket);
    } catch (const std::exception&) {
      // The snapshot itself is written; the autosave is only a convenience.
    }
    return JsonObject{{"ok", true},
                      {"filename", filename},
                      {"path", (folder / filename).string()},
                      {"folder", folder.string()},
                      {"vehicle_count", built.vehicles.size()},
                      {"total_changes", built.total_changes}};
  } catch (const std::exception& e) {
    // Any std::exception from trimming the note through writing the snapshot file becomes ApiError
    // 500 with its text.
    throw ApiError(500, std::string("Snapshot save failed: ") + e.what());
  }
}

void SnapshotService::autosave() {
  if (stopping_) return;
  bool idle = false;
  // The exchange turns false into true for one caller only; any other caller finds true and
  // returns, so its request is dropped.
  if (!autosave_running_.compare_exchange_strong(idle, true)) return;
  std::lock_guard lock(worker_mutex_);
  // The last run has let go of the flag, so its thread is ending.
  if (worker_.joinable()) worker_.join();
  try {
    // The ticket is drawn on the worker thread, at the moment its build starts.
    worker_ = std::thread([this] { run_autosave(next_ticket_++); });
  } catch (const std::exception&) {
    // Thread creation failure throws std::system_error; clearing the flag lets later autosaves
    // run.
    autosave_running_ = false;
  }
}

void SnapshotService::run_autosave(std::uint64_t ticket) {
  platform::set_current_thread_name("autosave");
  try {
    // When go_on returns false, the build throws "Stopped", which is caught below, so nothing is
    // written.
    const SnapshotVehicles built = build([this] {
      // Request threads get their turn; an editor that is ending stops it.
      std::this_thread::yield();
      return !stopping_;
    });
    write_autosave(built.vehicles, created_text(env_.clock->now()), ticket);
  } catch (...) {
    // Not reported: the status shows the last autosave that was written.
  }
  // Cleared last, after the write, so autosave() starts no new run until this run's file write is
  // done.
  autosave_running_ = false;
}

void SnapshotService::wait_for_autosave() {
  // Taking worker_mutex_ keeps this join from racing autosave()'s join and thread assignment.
  std::lock_guard lock(worker_mutex_);
  if (worker_.joinable()) worker_.join();
}

JsonObject SnapshotService::autosave_status() const {
  // A file that is missing or cannot be read as an object answers {"exists": false}; the counts
  // are taken as in list.
  const std::optional<JsonObject> file =
      read_object_file(paths_.get_editor_snapshots_dir() / AUTOSAVE_FILE);
  if (!file) return JsonObject{{"exists", false}};
  const JsonObject& vehicles = object_or_empty(*file, "vehicles");
  return JsonObject{{"exists", true},
                    {"created", string_or(*file, "created")},
                    {"vehicle_count", vehicles.size()},
                    {"total_changes", snapshot_total_changes(vehicles)}};
}

JsonObject SnapshotService::latest() const {
  const fs::path file = paths_.get_editor_snapshots_dir() / AUTOSAVE_FILE;
  std::error_code ec;
  // With an error_code, fs::exists returns false on failure, so a folder that cannot be checked
  // also gives 404.
  if (!fs::exists(file, ec)) throw ApiError(404, "No autosave exists yet");
  Json parsed = json_text::parse(read_whole_file(file));
  // A top level that is not an object throws a std::runtime_error naming the file.
  if (!parsed.is_object()) throw std::runtime_error(file.string() + " does not hold a JSON object");
  return JsonObject{{"ok", true}, {"vehicles", object_or_empty(parsed.get_object(), "vehicles")}};
}

JsonObject SnapshotService::list() const {
  const fs::path folder = paths_.get_editor_snapshots_dir();
  // A folder that cannot be listed throws; an empty folder gives no rows.
  const std::optional<std::vector<FolderEntry>> files = json_files_newest_first(folder);
  if (!files) throw std::runtime_error("Cannot list " + folder.string());
  JsonArray rows;
  for (const FolderEntry& e : *files) {
    const std::optional<JsonObject> snapshot = read_object_file(folder / e.name);
    // Files that do not read as JSON objects or whose "format" is not SNAPSHOT_FORMAT are left
    // out.
    if (!snapshot || json_access::string_member(*snapshot, "format") != SNAPSHOT_FORMAT) continue;
    const JsonObject& vehicles = object_or_empty(*snapshot, "vehicles");
    rows.push_back(JsonObject{{"filename", e.name},
                              {"created", string_or(*snapshot, "created")},
                              {"author_note", string_or(*snapshot, "author_note")},
                              {"vehicle_count", vehicles.size()},
                              {"total_changes", snapshot_total_changes(vehicles)},
                              {"path", (folder / e.name).string()}});
  }
  return JsonObject{{"snapshots", std::move(rows)}, {"folder", folder.string()}};
}

JsonObject SnapshotService::apply(const SnapshotApplyRequest& request, app::EventSink* events) {
  try {
    // From the first read to the end of the rewrite, as every writer of the pak.
    std::unique_lock<std::mutex> edit = vehicles_.pak().edit_lock();
    const bool reset = request.reset_to_defaults;
    vehicle::DefaultsMap defaults;
    // Only a reset loads the defaults; it then walks the defaults map itself, and otherwise walks
    // the request's vehicles.
    if (reset) defaults = vehicles_.defaults()._load_vehicle_defaults();
    const JsonObject& walk = reset ? *defaults : request.vehicles;
    // Example: 12 entries give "start" with total 12, then progress events with current 1 through
    // 12.
    const std::size_t total = walk.size();
    send(events,
         JsonObject{{"type", "start"}, {"total", total}, {"action", reset ? "reset" : "snapshot"}});
    const VehicleDone done = [&](std::size_t position, std::string_view vid, bool skipped) {
      JsonObject event{{"type", "progress"}, {"current", position}, {"total", total}, {"vid", vid}};
      if (skipped) event["skipped"] = true;
      send(events, event);
    };

    SnapshotWrite write;
    {
      // Closed again before the rewrite replaces the archive.
      const std::optional<pak::PakSource> source = vehicles_.pak().open_game_pak();
      if (source) {
        write = reset ? _snapshot_reset_entries(*source, walk, done)
                      : _snapshot_apply_entries(*source, walk, done);
      } else {
        // Without a game pak, every vehicle is reported as skipped and write stays empty, so no
        // rewrite happens and the answer reports 0 vehicles updated.
        std::size_t position = 0;
        for (const auto& kv : walk) done(++position, kv.key(), true);
      }
    }
    // When no vehicle produced an entry, the rewrite is skipped and no "writing" event is sent.
    if (!write.entries.empty()) {
      send(events, JsonObject{{"type", "writing"}, {"entries", write.entries.size()}});
      if (!vehicles_.pak()._pak_write_cls(write.entries)) {
        throw std::runtime_error("Game pak not found; nothing was changed");
      }
    }
    // Example: "Editor snapshot applied: 3 vehicle(s) updated."
    const std::string message = std::string("Editor ") +
                                (reset ? "reset to defaults" : "snapshot applied") + ": " +
                                std::to_string(write.vehicles_modified) + " vehicle(s) updated.";
    send(events, JsonObject{{"type", "done"},
                            {"vehicles_modified", write.vehicles_modified},
                            {"message", message}});
    return JsonObject{
        {"ok", true}, {"vehicles_modified", write.vehicles_modified}, {"message", message}};
  } catch (const std::exception& e) {
    // Every failure gets the prefix; the edit lock is released as the unique_lock unwinds.
    throw std::runtime_error(std::string("Snapshot apply failed: ") + e.what());
  }
}

fs::path SnapshotService::open_folder() {
  // The folder is made absolute against the current directory before it is opened and returned.
  const fs::path folder = fs::absolute(paths_.get_editor_snapshots_dir());
  desktop_.open_folder(folder);
  return folder;
}

}  // namespace haulvane::sharing
