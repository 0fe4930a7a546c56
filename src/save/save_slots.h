#pragma once
// The save slots and their files: what the Saves screen opens with, the choice
// of save folder and its slot listing, loading a slot's CompleteSave into its
// view (keeping the bytes), saving an edit back with an optional backup and its
// change log, and appending entries to a backup's change log.
//
// Failures a route answers on purpose are ApiError (400, 404); a failure while
// working is ApiError 500 with the message and a "trace" naming the step. A
// save holds the slot's write lock from reading the kept bytes to the end of
// its writes.

#include <filesystem>
#include <mutex>
#include <string>

#include "core/app_paths.h"
#include "core/environment.h"
#include "core/json.h"
#include "core/settings.h"
#include "discovery/game_locator.h"
#include "save/save_backups.h"
#include "save/save_session.h"

namespace haulvane::save {

class SaveSlots {
 public:
  SaveSlots(const Environment& env, const AppPaths& paths, Settings& settings,
            discovery::GameLocator& locator, SaveSession& session, SaveBackups& backups);
  SaveSlots(const SaveSlots&) = delete;
  SaveSlots& operator=(const SaveSlots&) = delete;

  // The answer of /api/init: the game catalogue's tables, "save_dir" (the
  // remembered folder while it exists, else the install search's, else null)
  // and "app_data_dir". Runs the one-time backup migration first.
  JsonObject init();
  // The shipped vehicle manifest, or {} when it is missing or unreadable.
  JsonObject manifest() const;

  // The slots of `dir`, which becomes the current save folder ("" clears it; a
  // non-empty one is remembered as "last_save_dir"). ApiError 400 with the
  // reason when no folder is given or it cannot be listed.
  JsonArray set_dir(const std::string& dir);
  // {"slots", "save_dir"} of the effective save folder; no slots and a null
  // folder when there is none. ApiError 400 when it cannot be listed.
  JsonObject slots();
  // {"slots": [{"name", "summary", "modified"}], "save_dir"} of the effective
  // save folder: each slot with its card summary (slot_card_summary, null when
  // its CompleteSave cannot be read) and when its CompleteSave last changed
  // ("YYYY-MM-DD HH:MM:SS" local, null when it has none). ApiError 400 when the
  // folder cannot be listed.
  JsonObject slot_summaries() const;

  // The view of the slot's CompleteSave, whose bytes are kept for the next
  // save; its maps say which per-map files read as reset (mark_reset_map_files). ApiError 400 "No
  // save dir", 404 "No CompleteSave in <slot>"; 500 with a trace when it cannot be read, decoded or
  // viewed.
  JsonObject load(const std::string& slot);
  // {"ok": true, "backup_name", "changelog"}: the edit request applied to the
  // kept bytes and written as CompleteSave and CompleteSaveBackup, after an
  // "_auto" backup holding the change log when "do_backup" is true
  // ("backup_name" null otherwise). ApiError 400 "No save dir", 400 "Slot not
  // loaded"; 500 with a trace when a step fails (nothing written before the
  // request was applied in full).
  JsonObject save(const std::string& slot, const JsonObject& request);
  // Appends request's "changes" to the change log of the backup
  // "backup_name" (a new log when it has none); does nothing when either is
  // missing or empty. ApiError 400 "No save dir"; 500 with the reason when the
  // backup does not exist or its log cannot be read or written.
  void append_changelog(const JsonObject& request);

  // Slot folders of a save folder: names that start with "SLOT_" in any case,
  // except SLOT_TEMP, sorted by code point. Throws when it cannot be listed.
  static JsonArray list_slots(const std::filesystem::path& folder);

 private:
  void write_changelog(const std::filesystem::path& backup_dir, const Json& log) const;

  const Environment& env_;
  const AppPaths& paths_;
  Settings& settings_;
  discovery::GameLocator& locator_;
  SaveSession& session_;
  SaveBackups& backups_;
  std::mutex changelog_mutex_;  // appends to one change log must not lose each other
};

}  // namespace haulvane::save
