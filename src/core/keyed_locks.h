#pragma once
// One lock per key (a vehicle id, a slot folder): every read-edit-write of one
// object holds its key's lock from reading the object to the end of the write,
// so that no edit is lost to a write that read the object before it. Keys are
// never forgotten; there are only ever a few dozen.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace haulvane {

class KeyedLocks {
 public:
  // Blocks until this key's lock is free; the lock is held while the returned
  // guard lives.
  std::unique_lock<std::mutex> lock(std::string_view key);

 private:
  std::mutex map_mutex_;
  std::map<std::string, std::unique_ptr<std::mutex>, std::less<>> locks_;
};

}  // namespace haulvane
