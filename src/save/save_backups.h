#pragma once
// Save backups: copies of a whole slot folder in the save backup folder, named
// `<slot>_<YYYY-MM-DD_HH-MM-SS><suffix>` (no suffix for a manual backup,
// "_auto" before a save, "_prerestore" before a restore, "_prereset" before a
// world reset), listed with a summary and their change log, and put back into
// their slot.
//
// Failures a route answers on purpose are ApiError (400, 404); a failure while
// copying is ApiError 500 with the message (and, for a restore, a "trace").

#include <filesystem>
#include <mutex>
#include <string>

#include "core/app_paths.h"
#include "core/backup_stamp.h"
#include "core/environment.h"
#include "core/json.h"
#include "save/save_session.h"

namespace haulvane::save {

class SaveBackups {
 public:
  SaveBackups(const Environment& env, const AppPaths& paths, SaveSession& session);
  SaveBackups(const SaveBackups&) = delete;
  SaveBackups& operator=(const SaveBackups&) = delete;

  // The new backup `<slot>_<stamp><suffix>` of `slot_dir`, stamped with the
  // clock's now, or with the next second free for that name. The copy keeps
  // every modification time; a change log the slot holds is left out. Throws
  // std::runtime_error "Slot folder <slot> not found" for a missing folder, and
  // the copy's error (leaving no folder behind) when it fails.
  StampedFolder copy_slot(const std::filesystem::path& slot_dir, const std::string& slot,
                          const std::string& suffix);

  // The path of a new backup of `slot` in the effective save folder: a
  // manual one, or "_prereset" when request's "before" is "world_reset".
  // ApiError 400 "No save dir"; ApiError 500 with the reason when the copy fails.
  std::filesystem::path backup(const std::string& slot, const JsonObject& request = {});

  // {"backups", "backup_dir"}: every backup folder, newest first, as
  // {"name", "slot", "kind", "ts", "summary", "changelog"}; "ts" comes from the
  // name, else from the folder's time on the clock; an unreadable save or change
  // log gives null. Never fails on a backup's content.
  JsonObject list_backups() const;

  // {"ok": true, "slot", "pre_backup"}: request's "backup_name" copied over its
  // slot after a "_prerestore" backup of the slot; the slot must be loaded
  // again before it is saved. ApiError 400 "No backup_name", 404 "Backup not
  // found", 400 "Cannot determine slot from backup name", 404 "Slot folder
  // <slot> not found"; 500 with a trace when copying fails.
  JsonObject restore_backup(const JsonObject& request);

 private:
  const Environment& env_;
  const AppPaths& paths_;
  SaveSession& session_;
  std::mutex names_mutex_;  // choosing a free backup name and taking it
};

}  // namespace haulvane::save
