#pragma once
// PakService: the editor's access to the game pak. It finds the archive through
// the hook its owner hands in, reads single entries (vehicle files through a
// text cache), lists the vehicles, reads a vehicle's main file under a time
// limit, and runs the archive rewrite, one at a time. Every read opens the
// archive anew and closes it before returning, so a rewrite's rename meets
// either the old or the new archive. Safe to call from any request thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pak/entry_map.h"
#include "pak/entry_source.h"
#include "pak/vehicle_layout.h"

namespace haulvane::pak {

// Default limit of the timed read, in seconds.
inline constexpr double PAK_TOUCH_READ_TIMEOUT = 30.0;

// What the service needs from the rest of the editor.
struct PakHooks {
  // The game pak's path, or nullopt when none is known.
  std::function<std::optional<std::filesystem::path>()> find_game_pak;
  // Writes one warning line to the pak-touch log.
  std::function<void(std::string_view)> warn;
};

// What a timed read gives: the bytes, nothing (no such file, or the read
// failed), or "timed out".
struct TimedRead {
  bool timed_out = false;
  std::optional<std::string> bytes;
};

class PakService {
 public:
  // Both hooks must be set and stay callable for the service's life.
  explicit PakService(PakHooks hooks);
  PakService(const PakService&) = delete;
  PakService& operator=(const PakService&) = delete;

  // The cached vehicle list, else the archive's (then cached, unless the cache
  // was cleared meanwhile). Empty, and not cached, without a game pak. An
  // unreadable archive throws.
  std::shared_ptr<const VehicleList> _pak_list_vehicles();
  // Replaces the cached vehicle list (the cache refresh builds its own), with
  // `if_generation` only while the cache is still at that generation.
  void _pak_set_vehicle_list_cache(VehicleList list,
                                   std::optional<std::uint64_t> if_generation = {});

  // Forgets the vehicle list and every cached text.
  void _pak_cache_clear();
  // Drops the cached texts of one vehicle: every key inside its folder.
  void _pak_cache_invalidate(std::string_view vid);
  // Every clear and invalidation moves the cache on by one generation. A reader
  // takes the generation before it opens the archive and stores what it read
  // only when none has passed since: a text read from the archive as it was
  // before a rewrite then never lands in the cache after it.
  std::uint64_t _pak_cache_generation() const;
  // The text cache keys a vehicle file by its full entry name, so two files of
  // one name in different folders of a vehicle never share a key.
  // `file_name` is the file's path inside the vehicle's folder ("auto_x.cls",
  // "sub/auto_x.cls"). Stores a text (the cache refresh preloads them), with
  // `if_generation` only while the cache is still at that generation. False
  // when it was not stored.
  bool _pak_cache_store(std::string_view vid, std::string_view file_name, std::string text,
                        std::optional<std::uint64_t> if_generation = {});
  // The cached text under that key, or nullopt.
  std::optional<std::string> _pak_cache_lookup(std::string_view vid,
                                               std::string_view file_name) const;

  // The text of a vehicle file, from the cache or the archive (then cached).
  // `file_name` is its path inside the vehicle's folder and defaults to the
  // main file "auto_<vid>.cls". nullopt when there
  // is no game pak, no such entry, the bytes are not UTF-8 or the archive cannot
  // be read; a miss is not cached.
  std::optional<std::string> _pak_read_cls(std::string_view vid,
                                           std::optional<std::string_view> file_name = {});

  // The bytes of a vehicle file in the archive at `pak`, uncached; nullopt on
  // any failure.
  static std::optional<std::string> _pak_read_cls_bytes_raw(
      const std::filesystem::path& pak, std::string_view vid,
      std::optional<std::string_view> file_name = {});

  // _pak_read_cls_bytes_raw of the main file on a thread of its own, waited
  // for at most `limit_seconds` (default PAK_TOUCH_READ_TIMEOUT). A read that
  // takes longer is left to finish alone; the answer is "timed out" and a
  // warning goes out through the warn hook. So it is, too, when the reader
  // ends without giving any answer; a read that finds nothing answers nullopt.
  TimedRead _pak_read_cls_bytes_timed(const std::filesystem::path& pak, std::string_view vid,
                                      std::optional<double> limit_seconds = {});

  // Rewrites the game pak with `entries` replaced or added (see rewrite_archive).
  // False, with nothing written, when there is no game pak; a failed rewrite
  // throws with its message and leaves the pak as it was. Rewrites never overlap.
  bool _pak_write_cls(const EntryMap& entries);

  // Any entry of the game pak by its full name, decoded as UTF-8; nullopt on
  // any failure.
  std::optional<std::string> _pak_read_file(std::string_view name);

  // The names of every entry beginning with `prefix`, in archive order; empty
  // without a game pak or when the archive cannot be read.
  std::vector<std::string> _pak_list_matching(std::string_view prefix);

  // Replaces the game pak with a copy of `src` (content and modification
  // time) through a synced temp file beside it and one rename, never while a
  // rewrite runs, then empties both caches. False, with nothing written, when
  // there is no game pak; a failed copy throws and leaves the pak as it was.
  bool _pak_replace_with_copy(const std::filesystem::path& src);

  // The editor-wide pak edit lock. Every operation that backs up or patches
  // entries of the game pak and then rewrites it (vehicle saves, resets and
  // restores, configuration and snapshot applies, mods) holds it from its
  // first read of those entries to the end of its state writes, so a backup
  // always holds what the pak had just before the write. Taken before any
  // vehicle or slot lock; streams take it inside their producer; reads that
  // change nothing and cancel routes never take it. Not reentrant.
  [[nodiscard]] std::unique_lock<std::mutex> edit_lock() {
    return std::unique_lock<std::mutex>(edit_lock_);
  }

  // The game pak opened as an entry source for one whole use (its reads see
  // the archive as it was when opened, uncached); nullopt without a game pak.
  // Throws when the archive cannot be opened.
  std::optional<PakSource> open_game_pak();

 private:
  static std::string cache_key(std::string_view vid, std::string_view file_name);

  PakHooks hooks_;

  // _pak_vehicle_list_lock and _pak_cls_cache_lock: held for look-ups and
  // stores only, never while the archive is read.
  std::mutex vehicle_list_lock_;
  std::shared_ptr<const VehicleList> vehicle_list_;
  mutable std::mutex cls_cache_lock_;
  std::map<std::string, std::string, std::less<>> cls_cache_;
  std::uint64_t generation_ = 0;  // under cls_cache_lock_

  // Held for a whole rewrite: two at once would share the temp file.
  std::mutex write_lock_;
  std::mutex edit_lock_;
};

}  // namespace haulvane::pak
