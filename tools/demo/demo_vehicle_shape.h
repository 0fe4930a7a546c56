#pragma once
// What a vehicle is made of, read from its id the way the game names its
// trucks: the kind of machine, its work equipment, axles and suspension form,
// wheel types and which wheel file places hold them, and the layout choices of
// its files. The shape depends on the id alone, never on the installation's
// seed, so a seed changes values but not which files exist.

#include <string>
#include <string_view>
#include <vector>

namespace haulvane::demo {

enum class VehicleKind {
  scout,
  cargo,
  dozer,
  dump,
  crane,
  paver,
  roller,
  bridge,
  scalper,
  trailer,  // a truck with a trailer or semitrailer
  tracked,
  logging,
  transporter,
};

// Work equipment, one bit per group of property blocks.
enum Equipment : unsigned {
  kEqWinch = 1u << 0,
  kEqCraneIk = 1u << 1,
  kEqCraneRb = 1u << 2,
  kEqCraneZone = 1u << 3,  // prop_truck_view_mobile_crane_controller
  kEqBucket = 1u << 4,     // prop_terraforming_bucket
  kEqGrader = 1u << 5,     // prop_grader_constraints_controller
  kEqFlattener = 1u << 6,
  kEqRoller = 1u << 7,
  kEqPaver = 1u << 8,
  kEqSandScreen = 1u << 9,  // prop_truck_mobile_sand_screen and its prop_usable
  kEqBridge = 1u << 10,
  kEqLoadVolume = 1u << 11,
  kEqLoadController = 1u << 12,
  kEqTowing = 1u << 13,
  kEqReserveTank = 1u << 14,  // with a fuel prop_usable
};

enum class WheelFamily { scout, truck, heavy, tracks, drum, trailer };

struct WheelType {
  std::string name;  // the wheel short name
  WheelFamily family;
  bool double_tire = false;  // twin tires, as on the rear axles of heavy trucks
};

// Engine sound roles present: all, without the start sounds, or the loop only.
enum class SoundSet { full, no_start, loop_only };

// Which forward gears carry a targetSpeedRangeKmh block.
enum class SpeedRanges { none, all, upper };

struct VehicleShape {
  VehicleKind kind = VehicleKind::cargo;
  unsigned equipment = 0;
  double size = 1.0;  // scale of torque, tanks and masses; 1 is a mid-size truck
  bool axle_collection = false;
  int axles = 2;
  int steered_axles = 1;
  int forward_gears = 5;
  double top_speed = 60;  // km/h
  SpeedRanges speed_ranges = SpeedRanges::none;
  bool center_of_mass = false;
  bool crlf = false;
  SoundSet sounds = SoundSet::full;
  std::string sound_prefix;
  std::vector<WheelType> wheels;
  int wheel_places = 1;         // 1 own folder, 2 and preview, 3 and base
  bool folder_entries = false;  // directory entries for the vehicle's folders
  bool subfolders = false;      // preview/ and base/ inside the vehicle's folder
  std::string truck_type;       // prop_truck_view.truckType
};

VehicleKind vehicle_kind(std::string_view id);
VehicleShape vehicle_shape(std::string_view id);

// Every kind, in the order in which a mixed list of ids takes them.
const std::vector<VehicleKind>& vehicle_kind_order();

}  // namespace haulvane::demo
