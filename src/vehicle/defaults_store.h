#pragma once
// The vehicle defaults store: the active defaults file (the writable copy made
// by the archive scan when it exists, else the shipped assets copy), the
// factory defaults, the ids of the assets copy and the merged manifest, and
// the writing of the scan's copy and overlay.
//
// The active map is parsed only when the file's modification time changes; it
// is handed out as a shared map that is never changed afterwards, so a reload
// never alters a map a running call reads. A broken active file makes every
// load throw (the cache stays as it was); a missing one gives an empty map.

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/app_paths.h"
#include "core/json.h"

namespace haulvane::vehicle {

using DefaultsMap = std::shared_ptr<const JsonObject>;
using VehicleIdSet = std::shared_ptr<const std::set<std::string, std::less<>>>;

class DefaultsStore {
 public:
  // `paths` must outlive the store.
  explicit DefaultsStore(const AppPaths& paths);
  DefaultsStore(const DefaultsStore&) = delete;
  DefaultsStore& operator=(const DefaultsStore&) = delete;

  // The writable copy when that file exists, else the assets copy.
  std::filesystem::path _defaults_json_path() const;
  DefaultsMap _load_vehicle_defaults();
  void _reset_vehicle_defaults_cache();
  DefaultsMap _load_factory_defaults();
  VehicleIdSet _get_bundled_vehicle_ids();
  // The assets manifest with the overlay's entries put in place of its own.
  JsonObject _load_manifest() const;
  // The assets manifest alone; empty when it is missing or broken.
  JsonObject assets_manifest() const;

  // The defaults entry of one vehicle, or an empty object.
  JsonObject entry_of(std::string_view vid);

  // What the archive scan leaves behind: the writable defaults copy replaced
  // by `defaults` (the whole file), then an overlay manifest entry for each id
  // of `new_ids` that neither the overlay nor the assets manifest names yet.
  // Throws when a file cannot be written; the caller resets the cache.
  void write_scan_output(const Json& defaults, const JsonArray& new_ids);

 private:
  const AppPaths& paths_;
  std::mutex mutex_;
  DefaultsMap active_;
  std::optional<std::filesystem::file_time_type> active_time_;
  bool active_loaded_ = false;
  DefaultsMap factory_;
  VehicleIdSet bundled_;
};

// The manifest overlay entry of a vehicle known only from the archive:
// {"display_name": prettify_truck(vid), "icon": "", "icon_path": ""}.
JsonObject manifest_overlay_entry(std::string_view vid);

// `name` + " · " + the body label, once a leading category word with its
// hyphen ("Cargo - ", "scouts-") and white space at both ends are removed;
// `name` alone when nothing is left of the label.
std::string display_name_with_label(std::string_view name, std::string_view body_label);

}  // namespace haulvane::vehicle
