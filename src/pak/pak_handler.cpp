/*
 * Gives the rest of the program read and write access to the game pak found by the locator.
 * Vehicle files live in folders named by a prefix plus their id; the free helpers build those
 * entry names and group archive entries into VehicleList records. PakService caches vehicle texts
 * and the vehicle list behind two mutexes. A generation counter, bumped on every clear or
 * invalidate, lets a reader that started before a change drop its result instead of caching stale
 * text. Writes clear both caches before and after rewriting the archive, and a timed read runs on
 * a detached thread so a slow pak cannot hold the caller past its limit.
 */
#include "pak/pak_handler.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <thread>
#include <utility>

#include "core/text.h"
#include "pak/zip_reader.h"
#include "pak/zip_rewrite.h"
#include "platform/threads.h"

namespace fs = std::filesystem;

namespace haulvane::pak {

namespace {

constexpr std::string_view kVehicleFolderPrefix = "auto_";

// Opens the pak anew on each call; any exception becomes nullopt, so callers cannot tell a failed
// read from a missing entry.
std::optional<std::string> read_entry(const fs::path& pak, const std::string& name) {
  try {
    ZipReader reader = ZipReader::open(pak);
    return reader.read(std::string_view(name));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<std::string> utf8_text(std::optional<std::string> bytes) {
  if (!bytes || !is_valid_utf8(*bytes)) return std::nullopt;
  return bytes;
}

// One result slot shared by a timed read and the thread doing it; the thread
// may outlive the wait, so it owns its half through a shared_ptr.
struct TimedSlot {
  std::mutex mutex;
  std::condition_variable done_cv;
  bool finished = false;
  // The outer optional stays empty if the thread ends without storing; the inner one is the read's
  // own result.
  std::optional<std::optional<std::string>> result;
};

std::string timed_read_context(std::string_view vid, const fs::path& pak) {
  return "(vehicle_id=" + python_str_repr(vid) + ", pak=" + pak.filename().string() + ")";
}

}  // namespace

// Example: id "x" gives "auto_x.cls".
std::string main_file_name(std::string_view vid) {
  return std::string(kVehicleFolderPrefix) + std::string(vid) + ".cls";
}

// Example: id "x" with no file name gives TRUCKS_ZIP_PREFIX + "auto_x/auto_x.cls".
std::string vehicle_entry_name(std::string_view vid, std::optional<std::string_view> file_name) {
  std::string name(TRUCKS_ZIP_PREFIX);
  name += kVehicleFolderPrefix;
  name += vid;
  name += '/';
  name += file_name ? std::string(*file_name) : main_file_name(vid);
  return name;
}

// Finds or appends the record; the index stores the vector position, and a returned reference may
// be invalidated by the next append.
VehicleRecord& VehicleList::record(std::string_view id) {
  auto it = index_.find(std::string(id));
  if (it != index_.end()) return vehicles_[it->second];
  index_.emplace(std::string(id), vehicles_.size());
  VehicleRecord& rec = vehicles_.emplace_back();
  rec.id = std::string(id);
  rec.folder = std::string(kVehicleFolderPrefix) + rec.id;
  return rec;
}

const VehicleRecord* VehicleList::find(std::string_view id) const {
  auto it = index_.find(std::string(id));
  return it == index_.end() ? nullptr : &vehicles_[it->second];
}

VehicleList vehicles_of(const std::vector<std::string_view>& entry_names) {
  VehicleList list;
  for (std::string_view name : entry_names) {
    if (!name.starts_with(TRUCKS_ZIP_PREFIX)) continue;
    std::string_view rest = name.substr(TRUCKS_ZIP_PREFIX.size());
    std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) continue;  // a file directly under the prefix
    std::string_view folder = rest.substr(0, slash);
    if (!folder.starts_with(kVehicleFolderPrefix)) continue;
    // Example: "<prefix>auto_x/a.cls" adds that full name to the files of id "x"; names outside an
    // "auto_" folder are ignored.
    list.record(folder.substr(kVehicleFolderPrefix.size())).files.emplace_back(name);
  }
  return list;
}

VehicleList vehicles_of(const ZipReader& zip) {
  std::vector<std::string_view> names;
  names.reserve(zip.entries().size());
  for (const CentralEntry& e : zip.entries()) names.push_back(e.name);
  return vehicles_of(names);
}

PakService::PakService(discovery::GameLocator& locator, app::PakTouchLog& log)
    : locator_(locator), log_(log) {}

std::string_view entry_file_name(std::string_view entry_name) {
  const std::size_t slash = entry_name.rfind('/');
  return slash == std::string_view::npos ? entry_name : entry_name.substr(slash + 1);
}

std::string PakService::cache_key(std::string_view vid, std::string_view file_name) {
  // With an empty file name this yields "x/", the prefix used by invalidation; the slash keeps
  // "x/" from matching keys of "xy".
  std::string key(vid);
  key += '/';
  key += file_name;
  return key;
}

std::shared_ptr<const VehicleList> PakService::_pak_list_vehicles() {
  {
    std::lock_guard lock(vehicle_list_lock_);
    if (vehicle_list_) return vehicle_list_;
  }
  // Generation is taken before the slow scan, so a clear during the scan stops this list from
  // being cached; the caller still gets it.
  const std::uint64_t generation = _pak_cache_generation();
  auto pak = locator_._find_game_pak();
  // Without a pak an empty list is returned and nothing is cached.
  if (!pak) return std::make_shared<const VehicleList>();

  auto list = std::make_shared<const VehicleList>(vehicles_of(ZipReader::open(*pak)));

  // generation_ is guarded by cls_cache_lock_, so both locks are taken; scoped_lock acquires them
  // without ordering deadlock.
  std::scoped_lock lock(cls_cache_lock_, vehicle_list_lock_);
  if (generation_ == generation) vehicle_list_ = list;
  return list;
}

void PakService::_pak_set_vehicle_list_cache(VehicleList list,
                                             std::optional<std::uint64_t> if_generation) {
  auto shared = std::make_shared<const VehicleList>(std::move(list));
  std::scoped_lock lock(cls_cache_lock_, vehicle_list_lock_);
  // With no generation given the list is stored unconditionally.
  if (if_generation && *if_generation != generation_) return;
  vehicle_list_ = std::move(shared);
}

void PakService::_pak_cache_clear() {
  std::scoped_lock lock(cls_cache_lock_, vehicle_list_lock_);
  cls_cache_.clear();
  // Bumping the generation makes stores that captured the old value refuse to cache.
  ++generation_;
  vehicle_list_.reset();
}

// Drops only this vehicle's cached texts and keeps the vehicle list, though the generation bump
// still stops in-flight stores.
void PakService::_pak_cache_invalidate(std::string_view vid) {
  const std::string prefix = cache_key(vid, "");
  std::lock_guard lock(cls_cache_lock_);
  ++generation_;
  // The cache is ordered, so all keys with this prefix are contiguous from lower_bound.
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
  // Returns false without storing when a clear or invalidate happened after the caller's snapshot.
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
  return it->second;
}

std::optional<std::string> PakService::_pak_read_cls(std::string_view vid,
                                                     std::optional<std::string_view> file_name) {
  auto pak = locator_._find_game_pak();
  if (!pak) return std::nullopt;
  const std::string name = file_name ? std::string(*file_name) : main_file_name(vid);
  // Generation is read before lookup and read, so an invalidate during the read leaves the stale
  // text uncached.
  const std::uint64_t generation = _pak_cache_generation();
  if (auto cached = _pak_cache_lookup(vid, name)) return cached;

  auto text = utf8_text(read_entry(*pak, vehicle_entry_name(vid, name)));
  // Only valid UTF-8 text is cached; failures are not, so the next call tries again.
  if (text) _pak_cache_store(vid, name, *text, generation);
  return text;
}

std::optional<std::string> PakService::_pak_read_cls_bytes_raw(
    const fs::path& pak, std::string_view vid, std::optional<std::string_view> file_name) {
  // No cache and no UTF-8 check: the raw bytes as read_entry returns them.
  return read_entry(pak, vehicle_entry_name(vid, file_name));
}

TimedRead PakService::_pak_read_cls_bytes_timed(const fs::path& pak, std::string_view vid,
                                                std::optional<double> limit_seconds) {
  const double limit = limit_seconds.value_or(PAK_TOUCH_READ_TIMEOUT);
  auto slot = std::make_shared<TimedSlot>();
  // The thread holds copies of the path and id and its own shared_ptr to the slot, so it may
  // outlive this call safely.
  std::thread([slot, pak, id = std::string(vid)] {
    platform::set_current_thread_name("pak_touch_read");
    // Finish is declared first, so it is destroyed last, after the result lock is released; it
    // marks the slot finished however the body ends.
    struct Finish {
      TimedSlot& s;
      ~Finish() {
        std::lock_guard lock(s.mutex);
        s.finished = true;
        s.done_cv.notify_all();
      }
    } finish{*slot};
    auto bytes = _pak_read_cls_bytes_raw(pak, id);
    std::lock_guard lock(slot->mutex);
    slot->result.emplace(std::move(bytes));
  }).detach();

  std::unique_lock lock(slot->mutex);
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(limit < 0 ? 0 : limit));
  // The predicate covers spurious wakeups and a thread that finished before the wait began.
  slot->done_cv.wait_until(lock, deadline, [&] { return slot->finished; });

  char seconds[32];
  // Example: a limit of 2.5 is shown as "2.5".
  std::snprintf(seconds, sizeof seconds, "%.1f", limit);
  if (!slot->finished) {
    // On timeout the detached thread keeps running and later writes into the slot its own
    // shared_ptr keeps alive.
    lock.unlock();
    log_.warning("PAK vehicle read timed out after " + std::string(seconds) + "s " +
                 timed_read_context(vid, pak));
    return TimedRead{true, std::nullopt};
  }
  // Finished without a result means the thread ended before storing anything.
  if (!slot->result) {
    lock.unlock();
    log_.warning("PAK vehicle read empty queue after join " + timed_read_context(vid, pak));
    return TimedRead{true, std::nullopt};
  }
  return TimedRead{false, std::move(*slot->result)};
}

bool PakService::_pak_write_cls(const EntryMap& entries) {
  // Cleared even when no pak is found and false is returned.
  _pak_cache_clear();
  auto pak = locator_._find_game_pak();
  if (!pak) return false;
  // write_lock_ keeps rewrites from running at the same time.
  std::lock_guard lock(write_lock_);
  // Reads that run while the rewrite does see the old archive and may cache
  // what it held; once the pak may have changed, those texts must go too.
  struct ClearAfter {
    PakService& service;
    // Runs on normal return and when rewrite_archive throws.
    ~ClearAfter() { service._pak_cache_clear(); }
  } clear_after{*this};
  rewrite_archive(*pak, entries);
  return true;
}

std::optional<std::string> PakService::_pak_read_file(std::string_view name) {
  auto pak = locator_._find_game_pak();
  if (!pak) return std::nullopt;
  // Uncached, unlike vehicle texts.
  return utf8_text(read_entry(*pak, std::string(name)));
}

std::vector<std::string> PakService::_pak_list_matching(std::string_view prefix) {
  std::vector<std::string> names;
  auto pak = locator_._find_game_pak();
  if (!pak) return names;
  try {
    ZipReader reader = ZipReader::open(*pak);
    for (const CentralEntry& e : reader.entries()) {
      if (std::string_view(e.name).starts_with(prefix)) names.push_back(e.name);
    }
  } catch (const std::exception&) {
    // Any failure empties the list, so a partial listing is never returned.
    names.clear();
  }
  return names;
}

}  // namespace haulvane::pak
