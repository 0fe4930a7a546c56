/*
 * Hands out one mutex per vehicle id, created on first request and kept in the map from then on.
 */
#include "vehicle/vehicle_locks.h"

namespace haulvane::vehicle {

std::unique_lock<std::mutex> VehicleLocks::lock(std::string_view vid) {
  std::mutex* m = nullptr;
  {
    // map_mutex_ guards only the find-or-create step. The vehicle's mutex is locked after it is
    // released, so waiting for one vehicle never blocks other ids.
    std::lock_guard guard(map_mutex_);
    auto it = locks_.find(vid);
    if (it == locks_.end()) {
      it = locks_.emplace(std::string(vid), std::make_unique<std::mutex>()).first;
    }
    m = it->second.get();
  }
  return std::unique_lock<std::mutex>(*m);
}

}  // namespace haulvane::vehicle
