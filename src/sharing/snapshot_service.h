#pragma once
// SnapshotService: the snapshot routes' operations and the autosave. It owns
// the one background autosave thread (joined when the service ends, so no
// thread outlives the Editor), the flag that admits one autosave at a time
// (a request that finds one running is dropped, not queued) and the mutex
// that serialises every write of the autosave file, from a snapshot save or a
// background autosave, through the atomic writer: the file is always one
// whole snapshot, and never one older than a snapshot already written there.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "app/event_stream.h"
#include "core/app_paths.h"
#include "core/environment.h"
#include "core/json.h"
#include "platform/desktop.h"
#include "sharing/snapshots.h"
#include "vehicle/vehicle_editor.h"

namespace haulvane::sharing {

struct SnapshotApplyRequest {
  bool reset_to_defaults = false;
  JsonObject vehicles;  // the snapshot's "vehicles"; unused for a reset
};

// The body of an apply: "reset_to_defaults" read as a truth value, and the
// "vehicles" of the object "snapshot" (anything else counts as none). Throws
// ApiError 400 "Snapshot apply failed: ..." for a string that cannot be
// written safely.
SnapshotApplyRequest parse_snapshot_apply(const JsonObject& body);

class SnapshotService {
 public:
  // All of them must outlive the service.
  SnapshotService(const Environment& env, const AppPaths& paths, vehicle::VehicleEditor& vehicles,
                  platform::Desktop& desktop)
      : env_(env), paths_(paths), vehicles_(vehicles), desktop_(desktop) {}
  // Stops a running autosave at its next vehicle and waits for its thread.
  ~SnapshotService();
  SnapshotService(const SnapshotService&) = delete;
  SnapshotService& operator=(const SnapshotService&) = delete;

  // Builds the snapshot entries, writes them as a new snapshot file named by
  // the trimmed note, then as the autosave (a failure there is not reported);
  // {"ok", "filename", "path", "folder", "vehicle_count", "total_changes"}.
  // ApiError 500 "Snapshot save failed: ..." on any failure.
  JsonObject save(std::string_view note);

  // Starts a background autosave unless one is running; returns at once.
  // Every failure of the autosave is swallowed.
  void autosave();
  // Waits until no autosave runs.
  void wait_for_autosave();

  // {"exists": false}, or {"exists": true, "created", "vehicle_count",
  // "total_changes"} of the autosave file.
  JsonObject autosave_status() const;
  // {"ok", "vehicles"} of the autosave file; ApiError 404 "No autosave exists
  // yet", 500 when it cannot be read.
  JsonObject latest() const;
  // {"snapshots": [{"filename", "created", "author_note", "vehicle_count",
  // "total_changes", "path"}], newest first, "folder"}.
  JsonObject list() const;

  // Writes the request's snapshot (or every vehicle's defaults) into the game
  // pak in one rewrite under the pak edit lock, reporting to `events` (may be
  // null) as the stream does: "start", a "progress" per vehicle ("skipped"
  // for one whose main file cannot be read), "writing" before the rewrite,
  // "done". Returns {"ok", "vehicles_modified", "message"}. Failures throw
  // std::runtime_error "Snapshot apply failed: ..."; the pak is then unchanged.
  JsonObject apply(const SnapshotApplyRequest& request, app::EventSink* events);

  // Opens the snapshot folder in the system's file browser; its path.
  std::filesystem::path open_folder();

 private:
  // The entries of every vehicle that differs from its defaults, read from
  // one opening of the game pak; none without one.
  SnapshotVehicles build(const GoOn& go_on);
  // Writes the autosave file unless one of a later `ticket` is there already.
  void write_autosave(const JsonObject& vehicles, std::string_view created, std::uint64_t ticket);
  void run_autosave(std::uint64_t ticket);

  const Environment& env_;
  const AppPaths& paths_;
  vehicle::VehicleEditor& vehicles_;
  platform::Desktop& desktop_;

  std::atomic<bool> autosave_running_{false};
  std::atomic<bool> stopping_{false};
  std::mutex worker_mutex_;  // around worker_
  std::thread worker_;
  // Builds take tickets in the order they start; the file mutex guards the
  // autosave file and the ticket written last.
  std::atomic<std::uint64_t> next_ticket_{1};
  std::mutex autosave_file_mutex_;
  std::uint64_t written_ticket_ = 0;
};

}  // namespace haulvane::sharing
