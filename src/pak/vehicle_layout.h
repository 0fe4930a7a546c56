#pragma once
// Where the game pak keeps its vehicles: one folder "auto_<vid>" per vehicle
// directly under TRUCKS_ZIP_PREFIX, holding the main file "auto_<vid>.cls" and
// the vehicle's other files. The names here are built and taken apart in this
// one place; nothing reads the archive.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pak/zip_reader.h"

namespace haulvane::pak {

// Vehicle folders live directly under this prefix, named "auto_" + vehicle id.
inline constexpr std::string_view TRUCKS_ZIP_PREFIX = "ssl/autogen_designer_wizard/trucks/";

struct VehicleRecord {
  std::string id;
  std::string folder;              // "auto_" + id
  std::vector<std::string> files;  // full entry names under the folder, in archive order
};

// Vehicles in the order of their first entry in the archive.
class VehicleList {
 public:
  // The record of `id`, appended (with its folder set) when it is new.
  VehicleRecord& record(std::string_view id);
  const VehicleRecord* find(std::string_view id) const;

  const std::vector<VehicleRecord>& vehicles() const { return vehicles_; }
  std::size_t size() const { return vehicles_.size(); }
  bool empty() const { return vehicles_.empty(); }
  std::vector<VehicleRecord>::const_iterator begin() const { return vehicles_.begin(); }
  std::vector<VehicleRecord>::const_iterator end() const { return vehicles_.end(); }

 private:
  std::vector<VehicleRecord> vehicles_;
  std::unordered_map<std::string, std::size_t> index_;
};

// The last component of an entry name.
std::string_view entry_file_name(std::string_view entry_name);
// The path of `entry_name` inside the folder of vehicle `vid` ("auto_x.cls",
// "sub/auto_x.cls"); nullopt when the entry lies outside that folder.
std::optional<std::string_view> vehicle_file_path(std::string_view vid,
                                                  std::string_view entry_name);

// The vehicles of an archive listing: entry names under TRUCKS_ZIP_PREFIX whose
// first folder is "auto_<id>" (at least one more path piece after it).
VehicleList vehicles_of(const std::vector<std::string_view>& entry_names);
// The same for every entry of an open archive, in central-directory order.
VehicleList vehicles_of(const ZipReader& zip);

// The file name of a vehicle's main file: "auto_<vid>.cls".
std::string main_file_name(std::string_view vid);
// The full entry name of a vehicle file: TRUCKS_ZIP_PREFIX + "auto_<vid>/" +
// `file_name`, the main file when `file_name` is not given.
std::string vehicle_entry_name(std::string_view vid,
                               std::optional<std::string_view> file_name = {});

}  // namespace haulvane::pak
