#pragma once
// The vehicle load answer: everything the vehicle page shows of one vehicle,
// read from its main file and wheel files (text cache first, then the game
// pak) with the vehicle's defaults as fallback for missing main-file values,
// plus the two flat maps that configuration export sends back. Read-only.

#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "pak/vehicle_layout.h"
#include "vehicle/vehicle_editor.h"

namespace haulvane::vehicle {

struct WheelText {
  std::string short_name;
  std::string text;
};

// The answer for vehicle `vid` from the texts of its main file and its wheel
// files (in listing order; a later wheel with the same short name replaces an
// earlier one) and its defaults entry (an empty object when it has none).
JsonObject build_vehicle_load_answer(std::string_view vid, std::string_view main_text,
                                     const JsonObject& defaults,
                                     const std::vector<WheelText>& wheels);

// The wheel files of a vehicle listing, in order: entries whose last name
// component contains "wheel" in any case and whose name ends in ".cls"; each
// as that last component.
std::vector<std::string> vehicle_wheel_file_names(const pak::VehicleRecord& record);

// Reads vehicle `vid` through the editor's pak service and builds its answer.
// ApiError 404 "Vehicle not found in pak" when the id is not a plain name or
// the main file cannot be read. Wheel files that are missing or unreadable are
// left out.
JsonObject vehicle_load(VehicleEditor& vehicles, std::string_view vid);

}  // namespace haulvane::vehicle
