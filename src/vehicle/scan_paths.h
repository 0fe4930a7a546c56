#pragma once
// The values the archive defaults scan records for every vehicle: the dot
// paths of the main file in 20 named groups, the dot paths of a wheel file,
// and the surfaces and fields of a wheel's friction table. Everything that
// enumerates vehicle defaults reads these tables. The game's own spellings
// ("cheker", "Lenght", "Perperdicular") are part of the paths.

#include <array>
#include <span>
#include <string_view>

namespace haulvane::vehicle {

struct ScanGroup {
  std::string_view name;
  std::span<const std::string_view> paths;  // in the order they are read and written
};

// The main file's groups in the scan's order, 113 paths in all.
extern const std::array<ScanGroup, 20> SCAN_MAIN_PROPS;

// Paths inside a wheel file, all under "properties.prop_truck_wheel.".
extern const std::array<std::string_view, 18> SCAN_WHEEL_PROPS;

// Member names inside "properties.prop_truck_friction_updater.frictionMaterialsList".
extern const std::array<std::string_view, 9> SCAN_FRICTION_SURFACES;

// Fields of one friction surface.
extern const std::array<std::string_view, 3> SCAN_FRICTION_FIELDS;

}  // namespace haulvane::vehicle
