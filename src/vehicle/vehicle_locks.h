#pragma once
// One lock per vehicle: every write of a vehicle (save, reset, restore,
// configuration apply) holds it from reading the vehicle's text to the end of
// the archive rewrite, so that no edit is lost to a write that read the text
// before it.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace haulvane::vehicle {

class VehicleLocks {
 public:
  // Blocks until this vehicle's lock is free; the lock is held while the
  // returned guard lives.
  std::unique_lock<std::mutex> lock(std::string_view vid);

 private:
  std::mutex map_mutex_;
  std::map<std::string, std::unique_ptr<std::mutex>, std::less<>> locks_;
};

}  // namespace haulvane::vehicle
