#pragma once
// Small vehicle and wheel .cls texts in the game's layout: three blanks on each
// side of "=", members indented by three blanks per level, property blocks at
// three blanks inside "properties". Values are given as the tokens written into
// the file, so a test states exactly what the text holds.

#include <string>
#include <vector>

namespace haulvane::testing {

struct ClsGear {
  std::string angular_velocity;
  std::string gear_ratio;
  std::string speed_min;  // targetSpeedRangeKmh.x
  std::string speed_max;  // targetSpeedRangeKmh.y
};

// One side of a suspensionSet or one axle of a suspensionAxleCollection.
struct ClsSuspension {
  std::string min = "-0.1";
  std::string max = "0.2";
  std::string height = "0";
  std::string strength = "150";
  std::string damping = "0.8";
};

struct ClsVehicleOptions {
  std::string sound_prefix = "fixture";  // engine sounds "vhc_<prefix>_<role>"
  std::string torque = "100";            // ...engine.params.torque
  std::string max_steer_speed = "2.5";   // ...prop_truck_rb.maxSteerSpeed
  std::string fuel_volume = "200";       // ...prop_fuel_tank.maxFuelTankVolume
  std::vector<ClsGear> gears = {
      {"4", "5.5", "0", "10"}, {"8", "3", "5", "20"}, {"14", "1.5", "15", "40"}};
  bool suspension_set = true;                   // prop_truck_rb.suspensionSet front/rear
  std::vector<ClsSuspension> axles = {{}, {}};  // suspensionAxleCollection; none: left out
  bool center_of_mass = false;                  // a centerOfMassOffset block with y = 0.5
  bool crlf = false;                            // CR LF line ends
};

// A vehicle's main file:
//   properties.prop_truck_rb            engine.params (torque, ...), gearbox.params (gears
//                                       array of blocks, reverseGear), maxSteerSpeed,
//                                       diffLockType, wheelSlotWithDescs, suspensionSet,
//                                       suspensionAxleCollection
//   properties.prop_truck_gearbox_controller, prop_fuel_tank, prop_truck_sound
//                                       (one quoted name per engine sound role)
std::string cls_vehicle_text(const ClsVehicleOptions& options = {});

struct ClsFriction {
  std::string surface;  // "default", "mud_sand", ...
  std::string friction_value;
  std::string substance_friction;
};

struct ClsWheelOptions {
  std::string width = "0.5";
  std::string radius = "0.6";
  std::string mass = "120";
  std::string is_double_tire = "False";  // ...deformProperties.isDoubleTire
  std::vector<ClsFriction> friction = {{"default", "1", "0.9"}, {"mud_sand", "0.6", "0.4"}};
};

// A wheel file: properties.prop_truck_wheel (width, radius, mass, deformProperties)
// and properties.prop_truck_friction_updater.frictionMaterialsList.<surface>.
std::string cls_wheel_text(const ClsWheelOptions& options = {});

}  // namespace haulvane::testing
