/*
 * Holds the state every save service shares: a mutex-guarded current save folder that falls back
 * to the install search, a map of kept CompleteSave bytes per slot, and one lock per slot from
 * KeyedLocks. Every per-slot member turns the path into a key with slot_key first, so the cache
 * and the locks agree on what counts as one slot.
 */
#include "save/save_session.h"

#include <utility>

#include "core/api_error.h"

namespace haulvane::save {

namespace fs = std::filesystem;

SaveSession::SaveSession(discovery::GameLocator& locator) : locator_(locator) {}

void SaveSession::set_current_dir(const fs::path& dir) {
  std::lock_guard lock(mutex_);
  current_dir_ = dir;
}

std::optional<fs::path> SaveSession::effective_save_dir() const {
  {
    std::lock_guard lock(mutex_);
    if (!current_dir_.empty()) return current_dir_;
  }
  // The install search runs after the mutex's scope has closed, so a slow search does not hold up
  // other members.
  return locator_.find_save_dir();
}

fs::path SaveSession::require_save_dir() const {
  std::optional<fs::path> dir = effective_save_dir();
  if (!dir) throw ApiError(400, "No save dir");
  return *dir;
}

std::string SaveSession::slot_key(const fs::path& slot_dir) {
  // lexically_normal only rewrites the text without touching the disk, so "dir/./SLOT_1" and
  // "dir/SLOT_1" share a key while paths that differ in case stay distinct.
  return slot_dir.lexically_normal().string();
}

std::shared_ptr<const std::string> SaveSession::cached(const fs::path& slot_dir) const {
  std::lock_guard lock(mutex_);
  auto it = raw_cache_.find(slot_key(slot_dir));
  return it == raw_cache_.end() ? nullptr : it->second;
}

void SaveSession::set_cached(const fs::path& slot_dir, std::shared_ptr<const std::string> bytes) {
  std::lock_guard lock(mutex_);
  raw_cache_[slot_key(slot_dir)] = std::move(bytes);
}

void SaveSession::drop_cached(const fs::path& slot_dir) {
  std::lock_guard lock(mutex_);
  raw_cache_.erase(slot_key(slot_dir));
}

std::unique_lock<std::mutex> SaveSession::lock_slot(const fs::path& slot_dir) {
  return slot_locks_.lock(slot_key(slot_dir));
}

}  // namespace haulvane::save
