/*
 * Builds the path tables the archive scan reads: SCAN_MAIN_PROPS, twenty named groups of dotted
 * paths into a vehicle's main file, and SCAN_WHEEL_PROPS, eighteen paths into a wheel file, plus
 * the fixed friction surface and field lists. In kMainCells and kWheelTails, paths are written as
 * a shared prefix with short tails. A single Paths object, built on the first call of paths(),
 * joins each prefix and tail once, stores the strings and hands out views of them. The two
 * exported tables are filled from that object while static objects are built, and the strings they
 * refer to last for the program's life.
 */
#include "vehicle/scan_paths.h"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace haulvane::vehicle {
namespace {

// The main file's paths a prefix at a time, in the scan's order; the cells of
// a group follow each other.
struct Cell {
  // The group the paths are filed under in SCAN_MAIN_PROPS; several cells may share one group, and
  // one prefix may serve different groups, as prop_truck_rb does for drivetrain and steering.
  std::string_view group;
  std::string_view prefix;
  std::array<std::string_view, 10> tails;  // unused places stay empty
};

// The cells must name exactly twenty distinct groups, the size of SCAN_MAIN_PROPS. A path is
// prefix plus tail: "properties.prop_truck_rb.centerOfMassOffset." and "y" give
// "properties.prop_truck_rb.centerOfMassOffset.y". Within a group, paths keep the order of the
// cells and of their tails.
constexpr Cell kMainCells[] = {
    {"engine",
     "properties.prop_truck_rb.engine.params.",
     {"torque", "brakesDelay", "maxDeltaAngVel", "responsiveness", "jerkingScale", "jerkingPeriod",
      "rpmDropTime", "rpmDropTimeOnHandbrake", "gasPedalMaxRpmBoost", "rpmMaxDampening"}},
    {"drivetrain",
     "properties.prop_truck_gearbox_controller.",
     {"awdMode", "difflockMode", "isLowGearAvailable", "highGearAngularSpeedMultiplier"}},
    {"drivetrain",
     "properties.prop_truck_rb.",
     {"diffLockType", "isUnlockDiffAvrVelocity", "unlockDiffAvrVelocityMinTorque",
      "isNeutralGearWheelResistanceEnabled", "isReverseWheelResistanceEnabled",
      "pedalsResponsiveness"}},
    {"steering",
     "properties.prop_truck_rb.",
     {"maxSteerSpeed", "backSteerSpeed", "steerRotateEngineControl"}},
    {"gearbox_params",
     "properties.prop_truck_rb.gearbox.params.",
     {"clutchSwitchTime", "defaultGearSwitchDelay", "upperGearSwitchDelayBase",
      "upperGearSwitchDelayGearNumMultiplier", "downGearSwitchDelay", "neutralGearSwitchingDelay",
      "isLowRangeModeReverseEnabled", "isLowRangeModeClutchingEnabled"}},
    {"gearbox_special",
     "properties.prop_truck_rb.gearbox.params.reverseGear.",
     {"angularVelocity", "gearRatio"}},
    {"gearbox_special",
     "properties.prop_truck_rb.gearbox.params.highGear.",
     {"angularVelocity", "gearRatio"}},
    {"gearbox_special",
     "properties.prop_truck_rb.gearbox.params.lowRangeGear.",
     {"angularVelocity", "gearRatio"}},
    {"fuel",
     "properties.prop_fuel_tank.",
     {"maxFuelTankVolume", "startFuelTankVolume", "fuelConsumption", "reverseFuelConsumptionCoeff",
      "awdFuelConsumptionCoeff", "lowRangeFuelConsumptionCoeff"}},
    {"reserve_tank",
     "properties.prop_reserve_tank.",
     {"infinityFuel", "maxFuelTankVolume", "startFuelTankVolume", "fuelDensity"}},
    {"water", "properties.prop_truck_teleporter.", {"waterHeightDelta"}},
    {"water", "properties.prop_truck_view.", {"truckVisibilityInFogOfWar", "truckType"}},
    {"water", "properties.prop_truck_orientation.", {"truckFallenThreshold"}},
    {"water",
     "properties.prop_phys_substance_target.",
     {"waterDragMultiplier", "oilDragMultiplier"}},
    {"water", "properties.prop_truck_under_water_cheker.", {"warningLevel", "floodTime"}},
    {"winch",
     "properties.prop_truck_view_winch_controller.winch.",
     {"maxLength", "minLength", "pullStrength"}},
    {"winch", "properties.prop_truck_view_winch_controller.", {"winchPullSpeed"}},
    {"crane_ik",
     "properties.prop_ik.",
     {"movementspeedXZ", "movementspeedY", "maxTargetPositionError",
      "constraintInertiaStabilizationAmount"}},
    {"crane_rb",
     "properties.prop_truck_crane_rb.winch.",
     {"maxLength", "strength", "minLength", "modifyDamping"}},
    {"crane_rb",
     "properties.prop_truck_view_mobile_crane_controller.",
     {"craneZoneRadius", "craneZoneMaxLenght"}},
    {"dozer",
     "properties.prop_terraforming_bucket.",
     {"emptyBladeAngle", "fullBladeAngle", "allowedPenetrationDistance"}},
    {"dozer", "properties.prop_grader_constraints_controller.firstConstraintData.", {"motorSpeed"}},
    {"dozer",
     "properties.prop_grader_constraints_controller.",
     {"sandFlattenTerrainOffset", "sandHeightMissTolerance", "angleToMaintain",
      "flattenAngleMissTolerance", "speedMultAuto"}},
    {"flattener", "properties.prop_truck_flattener.flattener.size.", {"x", "y", "z"}},
    {"flattener",
     "properties.prop_truck_flattener.",
     {"smoothRadius", "velocityPowerMultiplier", "maxPowerPerSecond"}},
    {"roller", "properties.prop_truck_asphalt_roller.asphaltRoller.size.", {"x", "y", "z"}},
    {"roller", "properties.prop_truck_asphalt_roller.asphaltRoller.rollUpRearSize.", {"x"}},
    {"roller", "properties.prop_truck_asphalt_roller.asphaltRoller.rollUpForwardSize.", {"x"}},
    {"paver", "properties.prop_truck_asphalter.asphalter.size.", {"x", "y", "z"}},
    {"paver", "properties.prop_truck_asphalter.", {"asphaltHeight", "sandHeightThreshold"}},
    {"sand_scalper",
     "properties.prop_truck_mobile_sand_screen.",
     {"sandDistance", "materialCheckRadius", "allowedPercent", "belt1SpeedCoef", "belt2SpeedCoef"}},
    {"sand_scalper",
     "properties.prop_usable.smartsEntryPoints.SandStorage.checkers.UsableCheckerDistance.",
     {"distance"}},
    {"sand_scalper", "properties.prop_usable.smartsEntryPoints.SandStorage.", {"focusDistance"}},
    {"bridge", "properties.prop_bridgelayer.", {"bridgePrice", "delayAttachDetach"}},
    {"dump", "properties.prop_load_volume.", {"volumeMass", "pourMultiplier"}},
    {"dump",
     "properties.prop_load_volume_controller.",
     {"refillSpeed", "sandDistance", "motorMaxForce"}},
    {"towing",
     "properties.prop_towing.",
     {"velocityScale", "steeringThreshold", "stuckVelocityThreshold", "stuckScaleChange"}},
    {"center_of_mass", "properties.prop_truck_rb.centerOfMassOffset.", {"y"}},
};

// Joined to each of the 18 tails below, dotted ones included: "deformProperties.isDoubleTire"
// becomes "properties.prop_truck_wheel.deformProperties.isDoubleTire".
constexpr std::string_view kWheelPrefix = "properties.prop_truck_wheel.";
constexpr std::array<std::string_view, 18> kWheelTails = {
    "width",
    "radius",
    "geomRadius",
    "mass",
    "radiusOffset",
    "rimRadius",
    "rearMassMultiplier",
    "substanceFriction",
    "sidewaysFrictionMultiplier",
    "softForceScale",
    "isSoftContactEnableForStaticOnly",
    "isSoftContactEnabled",
    "activateCriticalCollisionTypeOnInit",
    "deformEnable",
    "deformProperties.additionalDeformDepth",
    "deformProperties.deformDepthHeightCoeff",
    "deformProperties.deformDepthPerperdicularMaxDumpOffset",
    "deformProperties.isDoubleTire"};

// The joined paths, kept for the program's life: the tables hand out views of them.
class Paths {
 public:
  Paths() {
    for (const Cell& cell : kMainCells) {
      // Groups are looked up by name among all cells seen so far, so a cell joins its group even
      // if another group's cells came between; a new name is appended, so groups keep the order in
      // which they first appear.
      auto group = std::find(names_.begin(), names_.end(), cell.group);
      if (group == names_.end()) {
        names_.push_back(cell.group);
        main_.emplace_back();
        group = names_.end() - 1;
      }
      std::vector<std::string_view>& paths = main_[group - names_.begin()];
      for (std::string_view tail : cell.tails) {
        // The fixed ten-place tails array leaves its unused places empty, and those places are
        // skipped.
        if (!tail.empty()) paths.push_back(keep(cell.prefix, tail));
      }
    }
    // wheel_ has as many places as kWheelTails has tails, so each tail fills one place, in order.
    for (std::size_t i = 0; i < kWheelTails.size(); ++i)
      wheel_[i] = keep(kWheelPrefix, kWheelTails[i]);
  }

  std::array<ScanGroup, 20> main_groups() const {
    std::array<ScanGroup, 20> groups;
    // at() throws std::out_of_range if the cells give fewer than twenty groups, and that would
    // happen while static objects are built; groups beyond twenty are not copied.
    for (std::size_t i = 0; i < groups.size(); ++i) groups[i] = {names_.at(i), main_.at(i)};
    return groups;
  }
  const std::array<std::string_view, 18>& wheel() const { return wheel_; }

 private:
  // Joins prefix and tail into a new string held by store_ and returns a view of that stored
  // string.
  std::string_view keep(std::string_view prefix, std::string_view tail) {
    return store_.emplace_back(std::string(prefix) + std::string(tail));
  }

  // A deque keeps each element in place on emplace_back. Views into strings it holds therefore
  // stay valid as more are added, including short strings kept inside the string object itself; a
  // vector could relocate them as it grows.
  std::deque<std::string> store_;  // never moves a string it holds
  std::vector<std::string_view> names_;
  std::vector<std::vector<std::string_view>> main_;
  std::array<std::string_view, 18> wheel_;
};

const Paths& paths() {
  // A function-local static is built on the first call, so both tables below get a finished Paths
  // whatever order they are set up in; it lives until the program ends, keeping their views valid.
  static const Paths built;
  return built;
}

}  // namespace

// Filled once, before main runs; the group names and paths it refers to are strings held by the
// Paths object.
const std::array<ScanGroup, 20> SCAN_MAIN_PROPS = paths().main_groups();

const std::array<std::string_view, 18> SCAN_WHEEL_PROPS = paths().wheel();

// _scan_extract_wheel_friction passes this list to walk_friction_surfaces, so only these nine
// surface blocks of a wheel file are read.
const std::array<std::string_view, 9> SCAN_FRICTION_SURFACES = {
    "default", "asphalt", "sand", "grass", "ground", "sub_mud", "mud_grass", "gravel", "mud_sand",
};

// The three fields copied from each of those surface blocks; a surface with none of them is left
// out of the result.
const std::array<std::string_view, 3> SCAN_FRICTION_FIELDS = {
    "frictionValue",
    "substanceFriction",
    "terrainDeformationFactor",
};

}  // namespace haulvane::vehicle
