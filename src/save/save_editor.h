#pragma once
// The save editor: the current save folder, the raw bytes of each loaded slot,
// and every operation of the save routes — loading a slot into its view,
// writing an edit back with its change log, save backups and their restore, and
// the world resets of per-map files.
//
// Failures a route answers on purpose are ApiError (400 "No save dir", 404, ...);
// a failure while working is an ApiError 500 carrying the message and a "trace"
// naming the step it arose in. Writes of one slot (save, restore, resets) hold
// that slot's lock, so none of them sees another half done.

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/app_paths.h"
#include "core/backup_stamp.h"
#include "core/environment.h"
#include "core/json.h"
#include "core/keyed_locks.h"
#include "core/settings.h"
#include "discovery/game_locator.h"

namespace haulvane::save {

class SaveEditor {
 public:
  SaveEditor(const Environment& env, const AppPaths& paths, Settings& settings,
             discovery::GameLocator& locator);
  SaveEditor(const SaveEditor&) = delete;
  SaveEditor& operator=(const SaveEditor&) = delete;

  // The answer of /api/init (runs the one-time backup migration first).
  JsonObject init();
  // The shipped vehicle manifest, or {} when it is missing or unreadable.
  Json manifest() const;

  // Sets the current save folder ("" clears it; a non-empty one is remembered
  // as "last_save_dir") and lists its slots; ApiError 400 when it cannot be listed.
  JsonArray set_dir(const std::string& dir);
  // {"slots", "save_dir"} of the effective save folder.
  JsonObject slots();

  // The current save folder when set, else the one the install search finds.
  std::optional<std::filesystem::path> effective_save_dir() const;

  JsonObject load(const std::string& slot);
  JsonObject save(const std::string& slot, const JsonObject& request);
  void append_changelog(const JsonObject& request);

  // The new backup folder's path.
  std::filesystem::path backup(const std::string& slot);
  JsonObject list_backups() const;
  JsonObject restore_backup(const JsonObject& request);
  JsonObject clear_fog(const JsonObject& request);
  JsonObject reset_map_files(const JsonObject& request);

  // Slot folders of a save folder: names that start with "SLOT_" in any case,
  // except SLOT_TEMP, sorted by code point. Throws when it cannot be listed.
  static JsonArray list_slots(const std::filesystem::path& folder);

 private:
  std::filesystem::path require_save_dir() const;
  // The raw cache and the slot locks are keyed by the slot folder's path, so
  // that a slot loaded from one save folder is never written into a slot of
  // the same name in another.
  static std::string slot_key(const std::filesystem::path& slot_dir);
  std::shared_ptr<const std::string> cached(const std::filesystem::path& slot_dir) const;
  void set_cached(const std::filesystem::path& slot_dir, std::shared_ptr<const std::string> bytes);
  void drop_cached(const std::filesystem::path& slot_dir);
  std::unique_lock<std::mutex> lock_slot(const std::filesystem::path& slot_dir);
  // Copies the slot folder to `<slot>_<stamp><suffix>` in the save backup
  // folder, stamped with the local time now, or with the next second free for
  // that name when a backup of the same slot and kind took this one.
  using Backup = StampedFolder;
  Backup copy_slot_to_backup(const std::filesystem::path& slot_dir, const std::string& slot,
                             const std::string& suffix);
  void write_changelog(const std::filesystem::path& backup_dir, const Json& log) const;

  const Environment& env_;
  const AppPaths& paths_;
  Settings& settings_;
  discovery::GameLocator& locator_;

  mutable std::mutex state_mutex_;  // the two members below
  std::filesystem::path current_dir_;
  std::map<std::string, std::shared_ptr<const std::string>> raw_cache_;

  std::mutex backup_names_mutex_;  // choosing a free backup name and taking it
  std::mutex changelog_mutex_;     // appends to one change log must not lose each other
  KeyedLocks slot_locks_;
};

}  // namespace haulvane::save
