/*
 * Creates each key's mutex on first request under the map-wide mutex, then releases that mutex
 * before blocking on the key's own.
 */
#include "core/keyed_locks.h"

namespace haulvane {

std::unique_lock<std::mutex> KeyedLocks::lock(std::string_view key) {
  std::mutex* m = nullptr;
  {
    std::lock_guard guard(map_mutex_);
    auto it = locks_.find(key);
    if (it == locks_.end()) {
      it = locks_.emplace(std::string(key), std::make_unique<std::mutex>()).first;
    }
    m = it->second.get();
  }
  return std::unique_lock<std::mutex>(*m);
}

}  // namespace haulvane
