#pragma once
// What every save service shares for the life of the process: the current save
// folder, the raw bytes of each loaded slot's CompleteSave, and one write lock
// per slot. Owned once by the Editor and handed to the slots, backups and world
// resets services.
//
// The raw cache and the slot locks are keyed by the slot folder's path, so a
// slot loaded from one save folder is never written into a slot of the same
// name in another. Every member may be called from any thread.

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/keyed_locks.h"
#include "discovery/game_locator.h"

namespace haulvane::save {

class SaveSession {
 public:
  explicit SaveSession(discovery::GameLocator& locator);
  SaveSession(const SaveSession&) = delete;
  SaveSession& operator=(const SaveSession&) = delete;

  // Sets the current save folder; an empty path clears it.
  void set_current_dir(const std::filesystem::path& dir);
  // The current save folder when set, else the one the install search finds;
  // nullopt when there is neither.
  std::optional<std::filesystem::path> effective_save_dir() const;
  // The effective save folder; ApiError 400 "No save dir" when there is none.
  std::filesystem::path require_save_dir() const;

  // The slot's CompleteSave bytes as last loaded or written; nullptr when the
  // slot has none (never loaded, or restored since).
  std::shared_ptr<const std::string> cached(const std::filesystem::path& slot_dir) const;
  void set_cached(const std::filesystem::path& slot_dir, std::shared_ptr<const std::string> bytes);
  void drop_cached(const std::filesystem::path& slot_dir);

  // The slot's write lock, held until the answer is released. Saves, restores
  // and world resets of one slot hold it, so none sees another half done.
  std::unique_lock<std::mutex> lock_slot(const std::filesystem::path& slot_dir);

 private:
  static std::string slot_key(const std::filesystem::path& slot_dir);

  discovery::GameLocator& locator_;
  mutable std::mutex mutex_;  // the two members below
  std::filesystem::path current_dir_;
  std::map<std::string, std::shared_ptr<const std::string>> raw_cache_;
  KeyedLocks slot_locks_;
};

}  // namespace haulvane::save
