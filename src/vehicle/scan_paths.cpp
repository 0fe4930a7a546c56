#include "vehicle/scan_paths.h"

namespace haulvane::vehicle {
namespace {

constexpr std::string_view kEngine[] = {
    "properties.prop_truck_rb.engine.params.torque",
    "properties.prop_truck_rb.engine.params.brakesDelay",
    "properties.prop_truck_rb.engine.params.maxDeltaAngVel",
    "properties.prop_truck_rb.engine.params.responsiveness",
    "properties.prop_truck_rb.engine.params.jerkingScale",
    "properties.prop_truck_rb.engine.params.jerkingPeriod",
    "properties.prop_truck_rb.engine.params.rpmDropTime",
    "properties.prop_truck_rb.engine.params.rpmDropTimeOnHandbrake",
    "properties.prop_truck_rb.engine.params.gasPedalMaxRpmBoost",
    "properties.prop_truck_rb.engine.params.rpmMaxDampening",
};

constexpr std::string_view kDrivetrain[] = {
    "properties.prop_truck_gearbox_controller.awdMode",
    "properties.prop_truck_gearbox_controller.difflockMode",
    "properties.prop_truck_gearbox_controller.isLowGearAvailable",
    "properties.prop_truck_gearbox_controller.highGearAngularSpeedMultiplier",
    "properties.prop_truck_rb.diffLockType",
    "properties.prop_truck_rb.isUnlockDiffAvrVelocity",
    "properties.prop_truck_rb.unlockDiffAvrVelocityMinTorque",
    "properties.prop_truck_rb.isNeutralGearWheelResistanceEnabled",
    "properties.prop_truck_rb.isReverseWheelResistanceEnabled",
    "properties.prop_truck_rb.pedalsResponsiveness",
};

constexpr std::string_view kSteering[] = {
    "properties.prop_truck_rb.maxSteerSpeed",
    "properties.prop_truck_rb.backSteerSpeed",
    "properties.prop_truck_rb.steerRotateEngineControl",
};

constexpr std::string_view kGearboxParams[] = {
    "properties.prop_truck_rb.gearbox.params.clutchSwitchTime",
    "properties.prop_truck_rb.gearbox.params.defaultGearSwitchDelay",
    "properties.prop_truck_rb.gearbox.params.upperGearSwitchDelayBase",
    "properties.prop_truck_rb.gearbox.params.upperGearSwitchDelayGearNumMultiplier",
    "properties.prop_truck_rb.gearbox.params.downGearSwitchDelay",
    "properties.prop_truck_rb.gearbox.params.neutralGearSwitchingDelay",
    "properties.prop_truck_rb.gearbox.params.isLowRangeModeReverseEnabled",
    "properties.prop_truck_rb.gearbox.params.isLowRangeModeClutchingEnabled",
};

constexpr std::string_view kGearboxSpecial[] = {
    "properties.prop_truck_rb.gearbox.params.reverseGear.angularVelocity",
    "properties.prop_truck_rb.gearbox.params.reverseGear.gearRatio",
    "properties.prop_truck_rb.gearbox.params.highGear.angularVelocity",
    "properties.prop_truck_rb.gearbox.params.highGear.gearRatio",
    "properties.prop_truck_rb.gearbox.params.lowRangeGear.angularVelocity",
    "properties.prop_truck_rb.gearbox.params.lowRangeGear.gearRatio",
};

constexpr std::string_view kFuel[] = {
    "properties.prop_fuel_tank.maxFuelTankVolume",
    "properties.prop_fuel_tank.startFuelTankVolume",
    "properties.prop_fuel_tank.fuelConsumption",
    "properties.prop_fuel_tank.reverseFuelConsumptionCoeff",
    "properties.prop_fuel_tank.awdFuelConsumptionCoeff",
    "properties.prop_fuel_tank.lowRangeFuelConsumptionCoeff",
};

constexpr std::string_view kReserveTank[] = {
    "properties.prop_reserve_tank.infinityFuel",
    "properties.prop_reserve_tank.maxFuelTankVolume",
    "properties.prop_reserve_tank.startFuelTankVolume",
    "properties.prop_reserve_tank.fuelDensity",
};

constexpr std::string_view kWater[] = {
    "properties.prop_truck_teleporter.waterHeightDelta",
    "properties.prop_truck_view.truckVisibilityInFogOfWar",
    "properties.prop_truck_view.truckType",
    "properties.prop_truck_orientation.truckFallenThreshold",
    "properties.prop_phys_substance_target.waterDragMultiplier",
    "properties.prop_phys_substance_target.oilDragMultiplier",
    "properties.prop_truck_under_water_cheker.warningLevel",
    "properties.prop_truck_under_water_cheker.floodTime",
};

constexpr std::string_view kWinch[] = {
    "properties.prop_truck_view_winch_controller.winch.maxLength",
    "properties.prop_truck_view_winch_controller.winch.minLength",
    "properties.prop_truck_view_winch_controller.winch.pullStrength",
    "properties.prop_truck_view_winch_controller.winchPullSpeed",
};

constexpr std::string_view kCraneIk[] = {
    "properties.prop_ik.movementspeedXZ",
    "properties.prop_ik.movementspeedY",
    "properties.prop_ik.maxTargetPositionError",
    "properties.prop_ik.constraintInertiaStabilizationAmount",
};

constexpr std::string_view kCraneRb[] = {
    "properties.prop_truck_crane_rb.winch.maxLength",
    "properties.prop_truck_crane_rb.winch.strength",
    "properties.prop_truck_crane_rb.winch.minLength",
    "properties.prop_truck_crane_rb.winch.modifyDamping",
    "properties.prop_truck_view_mobile_crane_controller.craneZoneRadius",
    "properties.prop_truck_view_mobile_crane_controller.craneZoneMaxLenght",
};

constexpr std::string_view kDozer[] = {
    "properties.prop_terraforming_bucket.emptyBladeAngle",
    "properties.prop_terraforming_bucket.fullBladeAngle",
    "properties.prop_terraforming_bucket.allowedPenetrationDistance",
    "properties.prop_grader_constraints_controller.firstConstraintData.motorSpeed",
    "properties.prop_grader_constraints_controller.sandFlattenTerrainOffset",
    "properties.prop_grader_constraints_controller.sandHeightMissTolerance",
    "properties.prop_grader_constraints_controller.angleToMaintain",
    "properties.prop_grader_constraints_controller.flattenAngleMissTolerance",
    "properties.prop_grader_constraints_controller.speedMultAuto",
};

constexpr std::string_view kFlattener[] = {
    "properties.prop_truck_flattener.flattener.size.x",
    "properties.prop_truck_flattener.flattener.size.y",
    "properties.prop_truck_flattener.flattener.size.z",
    "properties.prop_truck_flattener.smoothRadius",
    "properties.prop_truck_flattener.velocityPowerMultiplier",
    "properties.prop_truck_flattener.maxPowerPerSecond",
};

constexpr std::string_view kRoller[] = {
    "properties.prop_truck_asphalt_roller.asphaltRoller.size.x",
    "properties.prop_truck_asphalt_roller.asphaltRoller.size.y",
    "properties.prop_truck_asphalt_roller.asphaltRoller.size.z",
    "properties.prop_truck_asphalt_roller.asphaltRoller.rollUpRearSize.x",
    "properties.prop_truck_asphalt_roller.asphaltRoller.rollUpForwardSize.x",
};

constexpr std::string_view kPaver[] = {
    "properties.prop_truck_asphalter.asphalter.size.x",
    "properties.prop_truck_asphalter.asphalter.size.y",
    "properties.prop_truck_asphalter.asphalter.size.z",
    "properties.prop_truck_asphalter.asphaltHeight",
    "properties.prop_truck_asphalter.sandHeightThreshold",
};

constexpr std::string_view kSandScalper[] = {
    "properties.prop_truck_mobile_sand_screen.sandDistance",
    "properties.prop_truck_mobile_sand_screen.materialCheckRadius",
    "properties.prop_truck_mobile_sand_screen.allowedPercent",
    "properties.prop_truck_mobile_sand_screen.belt1SpeedCoef",
    "properties.prop_truck_mobile_sand_screen.belt2SpeedCoef",
    "properties.prop_usable.smartsEntryPoints.SandStorage.checkers.UsableCheckerDistance.distance",
    "properties.prop_usable.smartsEntryPoints.SandStorage.focusDistance",
};

constexpr std::string_view kBridge[] = {
    "properties.prop_bridgelayer.bridgePrice",
    "properties.prop_bridgelayer.delayAttachDetach",
};

constexpr std::string_view kDump[] = {
    "properties.prop_load_volume.volumeMass",
    "properties.prop_load_volume.pourMultiplier",
    "properties.prop_load_volume_controller.refillSpeed",
    "properties.prop_load_volume_controller.sandDistance",
    "properties.prop_load_volume_controller.motorMaxForce",
};

constexpr std::string_view kTowing[] = {
    "properties.prop_towing.velocityScale",
    "properties.prop_towing.steeringThreshold",
    "properties.prop_towing.stuckVelocityThreshold",
    "properties.prop_towing.stuckScaleChange",
};

constexpr std::string_view kCenterOfMass[] = {
    "properties.prop_truck_rb.centerOfMassOffset.y",
};

}  // namespace

const std::array<ScanGroup, 20> SCAN_MAIN_PROPS = {{
    {"engine", kEngine},
    {"drivetrain", kDrivetrain},
    {"steering", kSteering},
    {"gearbox_params", kGearboxParams},
    {"gearbox_special", kGearboxSpecial},
    {"fuel", kFuel},
    {"reserve_tank", kReserveTank},
    {"water", kWater},
    {"winch", kWinch},
    {"crane_ik", kCraneIk},
    {"crane_rb", kCraneRb},
    {"dozer", kDozer},
    {"flattener", kFlattener},
    {"roller", kRoller},
    {"paver", kPaver},
    {"sand_scalper", kSandScalper},
    {"bridge", kBridge},
    {"dump", kDump},
    {"towing", kTowing},
    {"center_of_mass", kCenterOfMass},
}};

const std::array<std::string_view, 18> SCAN_WHEEL_PROPS = {
    "properties.prop_truck_wheel.width",
    "properties.prop_truck_wheel.radius",
    "properties.prop_truck_wheel.geomRadius",
    "properties.prop_truck_wheel.mass",
    "properties.prop_truck_wheel.radiusOffset",
    "properties.prop_truck_wheel.rimRadius",
    "properties.prop_truck_wheel.rearMassMultiplier",
    "properties.prop_truck_wheel.substanceFriction",
    "properties.prop_truck_wheel.sidewaysFrictionMultiplier",
    "properties.prop_truck_wheel.softForceScale",
    "properties.prop_truck_wheel.isSoftContactEnableForStaticOnly",
    "properties.prop_truck_wheel.isSoftContactEnabled",
    "properties.prop_truck_wheel.activateCriticalCollisionTypeOnInit",
    "properties.prop_truck_wheel.deformEnable",
    "properties.prop_truck_wheel.deformProperties.additionalDeformDepth",
    "properties.prop_truck_wheel.deformProperties.deformDepthHeightCoeff",
    "properties.prop_truck_wheel.deformProperties.deformDepthPerperdicularMaxDumpOffset",
    "properties.prop_truck_wheel.deformProperties.isDoubleTire",
};

const std::array<std::string_view, 9> SCAN_FRICTION_SURFACES = {
    "default", "asphalt", "sand", "grass", "ground", "sub_mud", "mud_grass", "gravel", "mud_sand",
};

const std::array<std::string_view, 3> SCAN_FRICTION_FIELDS = {
    "frictionValue",
    "substanceFriction",
    "terrainDeformationFactor",
};

}  // namespace haulvane::vehicle
