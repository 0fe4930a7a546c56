/*
 * Builds and splits the entry names of vehicle files, and groups an archive listing into vehicles.
 * A vehicle's folder is "auto_" + id directly under TRUCKS_ZIP_PREFIX. vehicles_of feeds each
 * matching entry to VehicleList::record, which keeps records in first-seen order with a map from
 * id to position.
 */
#include "pak/vehicle_layout.h"

namespace haulvane::pak {

namespace {

constexpr std::string_view kVehicleFolderPrefix = "auto_";

}  // namespace

std::string main_file_name(std::string_view vid) {
  return std::string(kVehicleFolderPrefix) + std::string(vid) + ".cls";
}

std::string vehicle_entry_name(std::string_view vid, std::optional<std::string_view> file_name) {
  std::string name(TRUCKS_ZIP_PREFIX);
  name += kVehicleFolderPrefix;
  name += vid;
  name += '/';
  // For vid "x" with no file_name: TRUCKS_ZIP_PREFIX + "auto_x/auto_x.cls".
  name += file_name ? std::string(*file_name) : main_file_name(vid);
  return name;
}

std::string_view entry_file_name(std::string_view entry_name) {
  const std::size_t slash = entry_name.rfind('/');
  return slash == std::string_view::npos ? entry_name : entry_name.substr(slash + 1);
}

std::optional<std::string_view> vehicle_file_path(std::string_view vid,
                                                  std::string_view entry_name) {
  const std::string folder = vehicle_entry_name(vid, "");
  // The folder name ends in '/', so "…auto_x/" itself is rejected by the size check, and
  // "…auto_x/sub/a.cls" gives "sub/a.cls".
  if (entry_name.size() <= folder.size() || !entry_name.starts_with(folder)) return std::nullopt;
  return entry_name.substr(folder.size());
}

VehicleRecord& VehicleList::record(std::string_view id) {
  auto it = index_.find(std::string(id));
  if (it != index_.end()) return vehicles_[it->second];
  // The index stores the new record's position. emplace_back may reallocate, so a reference from
  // an earlier call must not be held across a new id.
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
    // For example "…trucks/auto_x/sub/a.cls" gives id "x" and appends the full name to its files.
    list.record(folder.substr(kVehicleFolderPrefix.size())).files.emplace_back(name);
  }
  return list;
}

VehicleList vehicles_of(const ZipReader& zip) {
  std::vector<std::string_view> names;
  names.reserve(zip.entries().size());
  // The views point into the reader's entries and are copied into records before it returns.
  for (const CentralEntry& e : zip.entries()) names.push_back(e.name);
  return vehicles_of(names);
}

}  // namespace haulvane::pak
