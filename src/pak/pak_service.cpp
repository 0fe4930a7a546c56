/*
 * Reads the game pak for the editor and keeps two caches in front of it: the vehicle list, and
 * vehicle file texts keyed by full entry name. A generation counter guarded by cls_cache_lock_
 * ties the two together. A reader notes the generation before it touches the archive and stores
 * its result only if no clear or invalidation ran since. The archive path comes from the
 * find_game_pak hook on every call. Rewrites and copies run one at a time under write_lock_ and
 * empty both caches when they end.
 */
#include "pak/pak_service.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <thread>
#include <utility>

#include "core/files.h"
#include "core/text.h"
#include "pak/zip_reader.h"
#include "pak/zip_rewrite.h"
#include "platform/threads.h"

namespace fs = std::filesystem;

namespace haulvane::pak {

namespace {

enum class As { kBytes, kText };

// One entry of the archive at `pak`, opened for this read alone; nullopt on
// any failure, and for text also when the bytes are not UTF-8.
std::optional<std::string> read_entry(const fs::path& pak, std::string_view name, As as) {
  // Any exception from opening or reading becomes nullopt, so an unreadable archive answers the
  // same as a failed read.
  try {
    const PakSource source(pak);
    return as == As::kText ? read_text(source, name) : source.read(name);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// One result slot shared by a timed read and the thread doing it; the thread
// may outlive the wait, so it owns its half through a shared_ptr.
struct TimedSlot {
  std::mutex mutex;
  std::condition_variable done_cv;
  bool finished = false;
  // The outer optional is set only once the reader has an answer, and an inner nullopt is that
  // answer. It stays empty when the read threw.
  std::optional<std::optional<std::string>> result;
};

// Shared by both warnings of the timed read; the pak shows by file name only.
std::string timed_read_context(std::string_view vid, const fs::path& pak) {
  return "(vehicle_id=" + python_str_repr(vid) + ", pak=" + pak.filename().string() + ")";
}

}  // namespace

PakService::PakService(PakHooks hooks) : hooks_(std::move(hooks)) {}

std::string PakService::cache_key(std::string_view vid, std::string_view file_name) {
  return vehicle_entry_name(vid, file_name);
}

std::shared_ptr<const VehicleList> PakService::_pak_list_vehicles() {
  {
    // The fast path holds the lock for the look-up alone; the archive is read below without any
    // lock, so two callers that miss together may both read it.
    std::lock_guard lock(vehicle_list_lock_);
    if (vehicle_list_) return vehicle_list_;
  }
  // Taken before the archive is read, so a clear during the read keeps this list out of the cache.
  const std::uint64_t generation = _pak_cache_generation();
  auto pak = hooks_.find_game_pak();
  // Not cached, so a pak that appears later is still read.
  if (!pak) return std::make_shared<const VehicleList>();

  // An unreadable archive throws from here to the caller.
  auto list = std::make_shared<const VehicleList>(vehicles_of(ZipReader::open(*pak)));

  // Both locks, because generation_ lives under cls_cache_lock_ and the list under its own;
  // scoped_lock takes them without an ordering deadlock.
  std::scoped_lock lock(cls_cache_lock_, vehicle_list_lock_);
  // The list is returned even when it was too late to cache.
  if (generation_ == generation) vehicle_list_ = list;
  return list;
}

void PakService::_pak_set_vehicle_list_cache(VehicleList list,
                                             std::optional<std::uint64_t> if_generation) {
  auto shared = std::make_shared<const VehicleList>(std::move(list));
  std::scoped_lock lock(cls_cache_lock_, vehicle_list_lock_);
  if (if_generation && *if_generation != generation_) return;
  vehicle_list_ = std::move(shared);
}

void PakService::_pak_cache_clear() {
  // The bump and the list reset happen under both locks together, so a list read under the old
  // generation cannot be stored in between.
  std::scoped_lock lock(cls_cache_lock_, vehicle_list_lock_);
  cls_cache_.clear();
  ++generation_;
  vehicle_list_.reset();
}

void PakService::_pak_cache_invalidate(std::string_view vid) {
  // With an empty file_name the key is the folder itself, e.g. TRUCKS_ZIP_PREFIX + "auto_x/"; the
  // trailing slash keeps vehicle "xy" out of vehicle "x".
  const std::string prefix = cache_key(vid, "");
  std::lock_guard lock(cls_cache_lock_);
  // Bumped even if nothing is erased, so every in-flight text read is kept out of the cache, not
  // only this vehicle's. The vehicle list is left as it is.
  ++generation_;
  // Keys are ordered, so all keys with the prefix sit together from lower_bound on.
  auto it = cls_cache_.lower_bound(prefix);
  while (it != cls_cache_.end() && it->first.starts_with(prefix)) {
    it = cls_cache_.erase(it);
  }
}

std::uint64_t PakService::_pak_cache_generation() const {
  std::lock_guard lock(cls_cache_lock_);
  return generation_;
}

bool PakService::_pak_cache_store(std::string_view vid, std::string_view file_name,
                                  std::string text, std::optional<std::uint64_t> if_generation) {
  std::string key = cache_key(vid, file_name);
  std::lock_guard lock(cls_cache_lock_);
  if (if_generation && *if_generation != generation_) return false;
  cls_cache_.insert_or_assign(std::move(key), std::move(text));
  return true;
}

std::optional<std::string> PakService::_pak_cache_lookup(std::string_view vid,
                                                         std::string_view file_name) const {
  std::string key = cache_key(vid, file_name);
  std::lock_guard lock(cls_cache_lock_);
  auto it = cls_cache_.find(key);
  if (it == cls_cache_.end()) return std::nullopt;
  // Returns a copy of the cached text.
  return it->second;
}

std::optional<std::string> PakService::_pak_read_cls(std::string_view vid,
                                                     std::optional<std::string_view> file_name) {
  auto pak = hooks_.find_game_pak();
  if (!pak) return std::nullopt;
  const std::string name = file_name ? std::string(*file_name) : main_file_name(vid);
  const std::uint64_t generation = _pak_cache_generation();
  // A cached text is served only when a game pak is found; without one the answer is nullopt.
  if (auto cached = _pak_cache_lookup(vid, name)) return cached;

  auto text = read_entry(*pak, vehicle_entry_name(vid, name), As::kText);
  // The store is refused when the generation has moved, but the text is still returned.
  if (text) _pak_cache_store(vid, name, *text, generation);
  return text;
}

std::optional<std::string> PakService::_pak_read_cls_bytes_raw(
    const fs::path& pak, std::string_view vid, std::optional<std::string_view> file_name) {
  return read_entry(pak, vehicle_entry_name(vid, file_name), As::kBytes);
}

TimedRead PakService::_pak_read_cls_bytes_timed(const fs::path& pak, std::string_view vid,
                                                std::optional<double> limit_seconds) {
  // A negative limit waits zero seconds, yet the warning prints the value as given.
  const double limit = limit_seconds.value_or(PAK_TOUCH_READ_TIMEOUT);
  auto slot = std::make_shared<TimedSlot>();
  // The thread owns its copies of the path and the id, because it may outlive this call and the
  // caller's vid view.
  std::thread([slot, pak, id = std::string(vid)] {
    platform::set_current_thread_name("pak_touch_read");
    struct Finish {
      TimedSlot& s;
      ~Finish() {
        std::lock_guard lock(s.mutex);
        s.finished = true;
        s.done_cv.notify_all();
      }
    } finish{*slot};
    try {
      auto bytes = _pak_read_cls_bytes_raw(pak, id);
      std::lock_guard lock(slot->mutex);
      slot->result.emplace(std::move(bytes));
    } catch (...) {
      // Leaves no result: the waiting side tells this from a read that found nothing.
    }
  }).detach();

  // If the reader is already done, the predicate is true and the wait returns at once.
  std::unique_lock lock(slot->mutex);
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(limit < 0 ? 0 : limit));
  slot->done_cv.wait_until(lock, deadline, [&] { return slot->finished; });

  char seconds[32];
  // For example, 30 prints as "30.0".
  std::snprintf(seconds, sizeof seconds, "%.1f", limit);
  if (!slot->finished) {
    // Unlocked before the hook runs, so a late reader is not held up by the warning.
    lock.unlock();
    hooks_.warn("PAK vehicle read timed out after " + std::string(seconds) + "s " +
                timed_read_context(vid, pak));
    return TimedRead{true, std::nullopt};
  }
  // The reader ended without giving any answer at all (it failed past its own
  // failure handling). A read that found nothing gave nullopt, which is an
  // ordinary answer and passes below.
  if (!slot->result) {
    lock.unlock();
    hooks_.warn("PAK vehicle read empty queue after join " + timed_read_context(vid, pak));
    return TimedRead{true, std::nullopt};
  }
  return TimedRead{false, std::move(*slot->result)};
}

bool PakService::_pak_write_cls(const EntryMap& entries) {
  // Cleared before the pak is even looked up, and outside write_lock_.
  _pak_cache_clear();
  auto pak = hooks_.find_game_pak();
  if (!pak) return false;
  std::lock_guard lock(write_lock_);
  // Reads that run while the rewrite does see the old archive and may cache
  // what it held; once the pak may have changed, those texts must go too.
  struct ClearAfter {
    PakService& service;
    ~ClearAfter() { service._pak_cache_clear(); }
  } clear_after{*this};
  rewrite_archive(*pak, entries);
  return true;
}

bool PakService::_pak_replace_with_copy(const fs::path& src) {
  auto pak = hooks_.find_game_pak();
  if (!pak) return false;
  std::lock_guard lock(write_lock_);
  struct ClearAfter {
    PakService& service;
    ~ClearAfter() { service._pak_cache_clear(); }
  } clear_after{*this};
  replace_with_copy(src, *pak);
  return true;
}

std::optional<std::string> PakService::_pak_read_file(std::string_view name) {
  auto pak = hooks_.find_game_pak();
  if (!pak) return std::nullopt;
  // Uncached and not limited to vehicle folders.
  return read_entry(*pak, name, As::kText);
}

std::vector<std::string> PakService::_pak_list_matching(std::string_view prefix) {
  auto pak = hooks_.find_game_pak();
  if (!pak) return {};
  try {
    return PakSource(*pak).list(prefix);
  } catch (const std::exception&) {
    return {};
  }
}

std::optional<PakSource> PakService::open_game_pak() {
  auto pak = hooks_.find_game_pak();
  if (!pak) return std::nullopt;
  // PakSource is built in place; its constructor's throw reaches the caller.
  return std::optional<PakSource>(std::in_place, *pak);
}

}  // namespace haulvane::pak
