/*
 * Writes one vehicle's main file as text through a ClsWriter. prop_truck_rb is assembled by
 * functions for the gearbox, wheel slots, centre of mass and suspension, mixed with table-driven
 * members via write_fields. The kTopBlocks tables then follow, filtered by the shape's equipment
 * bits, and the view and sound blocks are written by their own functions. All draws come from one
 * stream shared by every step, so the call order fixes the bytes: moving a step or a table row
 * changes every later value. The Coverage object is shared across vehicles and records both table
 * dot paths and fixed keys such as gearbox.highGear.
 */
#include "demo/demo_vehicle_main.h"

#include <algorithm>
#include <cmath>

namespace haulvane::demo {
namespace {

// ---------------------------------------------------------------- tables
// Ranges are those of a mid-size truck; by_size() members grow with the
// vehicle. Members that another block repeats further down the file (winch
// lengths, tank volumes, sandDistance) are always written in the first block,
// so that a dot path never runs on into the next block's member.

constexpr FieldSpec kEngineParams[] = {
    whole("torque", 90000, 260000, -3).by_size(),
    real("brakesDelay", 0.2, 0.8).opt(0.9),
    real("maxDeltaAngVel", 0.01, 0.05, 3).opt(0.85),
    real("responsiveness", 0.05, 0.6),
    real("jerkingScale", 0.1, 1.2).opt(0.7),
    real("jerkingPeriod", 0.4, 2.5).opt(0.7),
    real("rpmDropTime", 0.3, 1.5).opt(0.8),
    real("rpmDropTimeOnHandbrake", 0.5, 2.5).opt(0.6),
    real("gasPedalMaxRpmBoost", 0.1, 0.6).opt(0.5),
    real("rpmMaxDampening", 0.2, 0.9).opt(0.5),
};
// Nesting the params under a block makes their coverage paths read engine.params.<member>.
constexpr FieldSpec kEngine[] = {block("params", kEngineParams, "EngineParams")};

constexpr FieldSpec kRigidBody[] = {
    word("diffLockType", "DLT_ALWAYS|DLT_INSTALLED|DLT_UNINSTALLED|DLT_NONE"),
    flag("isUnlockDiffAvrVelocity", 0.4).opt(0.5),
    whole("unlockDiffAvrVelocityMinTorque", 1000, 20000, -2).opt(0.4),
    flag("isNeutralGearWheelResistanceEnabled", 0.6).opt(0.5),
    flag("isReverseWheelResistanceEnabled", 0.5).opt(0.5),
    real("pedalsResponsiveness", 0.5, 3).opt(0.6),
    real("maxSteerSpeed", 1.2, 4),
    real("backSteerSpeed", 2, 7).opt(0.8),
    flag("steerRotateEngineControl", 0.3).opt(0.4),
};

constexpr FieldSpec kGearboxParams[] = {
    real("clutchSwitchTime", 0.2, 0.8),
    real("defaultGearSwitchDelay", 0.1, 0.6).opt(0.8),
    real("upperGearSwitchDelayBase", 0.2, 1).opt(0.7),
    real("upperGearSwitchDelayGearNumMultiplier", 0.02, 0.2, 3).opt(0.5),
    real("downGearSwitchDelay", 0.1, 0.6).opt(0.7),
    real("neutralGearSwitchingDelay", 0.1, 0.5).opt(0.6),
    flag("isLowRangeModeReverseEnabled", 0.5).opt(0.5),
    flag("isLowRangeModeClutchingEnabled", 0.5).opt(0.5),
};

constexpr FieldSpec kGearboxController[] = {
    word("awdMode", "AWD_ON|AWD_OFF|AWD_MANUAL"),
    word("difflockMode", "DIFFLOCK_ON|DIFFLOCK_OFF|DIFFLOCK_MANUAL"),
    flag("isLowGearAvailable", 0.7),
    real("highGearAngularSpeedMultiplier", 1.1, 1.8).opt(0.6),
};

// startFuelTankVolume must stay right after maxFuelTankVolume, which has presence 1, so that the
// share always multiplies the tank volume just drawn, already scaled by size.
constexpr FieldSpec kFuelTank[] = {
    whole("maxFuelTankVolume", 120, 500, -1).by_size(),
    share("startFuelTankVolume", 0.4, 1.0, -1),
    real("fuelConsumption", 0.5, 3).by_size(),
    real("reverseFuelConsumptionCoeff", 1, 1.5).opt(0.7),
    real("awdFuelConsumptionCoeff", 1, 1.6).opt(0.8),
    real("lowRangeFuelConsumptionCoeff", 1, 1.8).opt(0.6),
};

// infinityFuel is a flag and does not set the number a share multiplies, so startFuelTankVolume
// still takes a fraction of maxFuelTankVolume. Unlike the main tank, this volume is not scaled by
// size.
constexpr FieldSpec kReserveTank[] = {
    flag("infinityFuel", 0.1),
    whole("maxFuelTankVolume", 400, 2500, -1),
    share("startFuelTankVolume", 0.3, 1.0, -1),
    real("fuelDensity", 0.8, 0.9).opt(0.7),
};

constexpr FieldSpec kTeleporter[] = {real("waterHeightDelta", 0.6, 2.4)};
constexpr FieldSpec kOrientation[] = {real("truckFallenThreshold", 0.3, 0.8)};
constexpr FieldSpec kSubstanceTarget[] = {
    real("waterDragMultiplier", 0.5, 2),
    real("oilDragMultiplier", 0.5, 2).opt(0.7),
};
constexpr FieldSpec kUnderWater[] = {
    real("warningLevel", 0.5, 2),
    whole("floodTime", 5, 30).opt(0.8),
};

constexpr FieldSpec kWinchParams[] = {
    whole("maxLength", 12, 30),
    real("minLength", 0.5, 2, 1),
    whole("pullStrength", 60000, 250000, -3).by_size(),
};
constexpr FieldSpec kWinchController[] = {
    block("winch", kWinchParams, "WinchParams"),
    real("winchPullSpeed", 0.5, 2).opt(0.8),
};

constexpr FieldSpec kIk[] = {
    real("movementspeedXZ", 0.5, 3),
    real("movementspeedY", 0.5, 2),
    real("maxTargetPositionError", 0.05, 0.5).opt(0.6),
    real("constraintInertiaStabilizationAmount", 0.1, 1).opt(0.6),
};

constexpr FieldSpec kCraneWinch[] = {
    whole("maxLength", 15, 40),
    whole("strength", 100000, 500000, -3).by_size(),
    real("minLength", 0.5, 3, 1).opt(0.8),
    flag("modifyDamping", 0.5).opt(0.6),
};
// This block uses the key winch like the winch controller, but its coverage paths start at
// prop_truck_crane_rb.winch, so the two are counted apart.
constexpr FieldSpec kCraneRb[] = {block("winch", kCraneWinch, "CraneWinchParams")};
constexpr FieldSpec kCraneZone[] = {
    whole("craneZoneRadius", 8, 25),
    whole("craneZoneMaxLenght", 15, 45).opt(0.8),
};

constexpr FieldSpec kBucket[] = {
    real("emptyBladeAngle", 0, 15, 1),
    real("fullBladeAngle", 15, 45, 1),
    real("allowedPenetrationDistance", 0.05, 0.4).opt(0.7),
};
constexpr FieldSpec kConstraintData[] = {
    real("motorSpeed", 0.2, 1.5),
    whole("maxMotorForce", 50000, 400000, -3).opt(0.5),
};
constexpr FieldSpec kGrader[] = {
    block("firstConstraintData", kConstraintData, "ConstraintData"),
    real("sandFlattenTerrainOffset", 0, 0.2, 3).opt(0.8),
    real("sandHeightMissTolerance", 0.01, 0.1, 3).opt(0.7),
    real("angleToMaintain", 0, 10, 1).opt(0.8),
    real("flattenAngleMissTolerance", 0.5, 5, 1).opt(0.7),
    real("speedMultAuto", 0.5, 2).opt(0.6),
};

constexpr FieldSpec kFlattenerSize[] = {real("x", 2, 4), real("y", 0.3, 1), real("z", 0.5, 1.5)};
constexpr FieldSpec kFlattenerTool[] = {block("size", kFlattenerSize, "Vector3d")};
constexpr FieldSpec kFlattener[] = {
    block("flattener", kFlattenerTool, "FlattenerDesc"),
    real("smoothRadius", 1, 4).opt(0.8),
    real("velocityPowerMultiplier", 0.5, 2).opt(0.7),
    real("maxPowerPerSecond", 0.1, 1).opt(0.7),
};

constexpr FieldSpec kRollerSize[] = {real("x", 1.5, 2.2), real("y", 0.8, 1.2), real("z", 0.8, 1.2)};
constexpr FieldSpec kRollUpSize[] = {real("x", 1.2, 2), real("y", 0.1, 0.3), real("z", 0.2, 0.6)};
constexpr FieldSpec kAsphaltRoller[] = {
    block("size", kRollerSize, "Vector3d"),
    block("rollUpRearSize", kRollUpSize, "Vector3d"),
    block("rollUpForwardSize", kRollUpSize, "Vector3d"),
};
constexpr FieldSpec kRoller[] = {block("asphaltRoller", kAsphaltRoller, "AsphaltRollerDesc")};

constexpr FieldSpec kPaverSize[] = {real("x", 2.5, 4), real("y", 0.1, 0.3), real("z", 0.5, 1)};
constexpr FieldSpec kAsphalter[] = {block("size", kPaverSize, "Vector3d")};
constexpr FieldSpec kPaver[] = {
    block("asphalter", kAsphalter, "AsphalterDesc"),
    real("asphaltHeight", 0.03, 0.12, 3),
    real("sandHeightThreshold", 0.05, 0.3).opt(0.7),
};

constexpr FieldSpec kSandScreen[] = {
    real("sandDistance", 3, 8, 1),
    real("materialCheckRadius", 1, 4, 1),
    whole("allowedPercent", 50, 95).opt(0.7),
    real("belt1SpeedCoef", 0.5, 2).opt(0.7),
    real("belt2SpeedCoef", 0.5, 2).opt(0.6),
};

constexpr FieldSpec kCheckerDistance[] = {real("distance", 3, 10, 1)};
constexpr FieldSpec kCheckers[] = {
    block("UsableCheckerDistance", kCheckerDistance, "UsableCheckerDistance")};
// Shared by the sand and fuel entry points, whose coverage paths differ by the SandStorage or
// FuelStorage step. The checkers block has no type, so it closes without one.
constexpr FieldSpec kEntryPoint[] = {
    block("checkers", kCheckers),
    real("focusDistance", 4, 12, 1),
};
constexpr FieldSpec kSandEntryPoints[] = {block("SandStorage", kEntryPoint, "SmartEntryPoint")};
constexpr FieldSpec kSandUsable[] = {block("smartsEntryPoints", kSandEntryPoints)};
constexpr FieldSpec kFuelEntryPoints[] = {block("FuelStorage", kEntryPoint, "SmartEntryPoint")};
constexpr FieldSpec kFuelUsable[] = {block("smartsEntryPoints", kFuelEntryPoints)};

constexpr FieldSpec kBridgeLayer[] = {
    whole("bridgePrice", 1000, 6000, -2),
    real("delayAttachDetach", 1, 5, 1),
};

constexpr FieldSpec kLoadVolume[] = {
    whole("volumeMass", 6000, 25000, -2).by_size(),
    real("pourMultiplier", 0.5, 2),
};
constexpr FieldSpec kLoadController[] = {
    real("refillSpeed", 0.5, 3),
    real("sandDistance", 2, 6, 1),
    whole("motorMaxForce", 50000, 300000, -3).opt(0.8),
};

constexpr FieldSpec kTowing[] = {
    real("velocityScale", 0.5, 1.5),
    real("steeringThreshold", 0.1, 0.6),
    real("stuckVelocityThreshold", 0.2, 1.5).opt(0.8),
    real("stuckScaleChange", 0.05, 0.5).opt(0.7),
};

// Property blocks after prop_truck_rb, in file order. `equipment` 0: every
// vehicle has the block (or, below presence 1, most vehicles).
struct TopBlock {
  // An opt() presence here applies to the whole block, while its children keep their own
  // presences.
  FieldSpec spec;
  // A bit mask tested against shape.equipment; the block is written when any of its bits is set
  // there.
  unsigned equipment;
};

// Two entries share the key prop_usable, so a vehicle with both the sand screen and reserve tank
// bits gets two prop_usable blocks. Both have presence 1, so the shared coverage path never leaves
// the second one out. The prop_truck_view entry has no children and only holds the view block's
// place in the order.
constexpr TopBlock kTopBlocks[] = {
    {block("prop_truck_gearbox_controller", kGearboxController, "TruckGearboxController"), 0},
    {block("prop_fuel_tank", kFuelTank, "FuelTankDesc"), 0},
    {block("prop_reserve_tank", kReserveTank, "ReserveTankDesc"), kEqReserveTank},
    {block("prop_truck_view", {}), 0},  // written by write_view
    {block("prop_truck_teleporter", kTeleporter), 0},
    {block("prop_truck_orientation", kOrientation).opt(0.7), 0},
    {block("prop_phys_substance_target", kSubstanceTarget).opt(0.8), 0},
    {block("prop_truck_under_water_cheker", kUnderWater).opt(0.9), 0},
    {block("prop_truck_view_winch_controller", kWinchController), kEqWinch},
    {block("prop_ik", kIk, "IkDesc"), kEqCraneIk},
    {block("prop_truck_crane_rb", kCraneRb), kEqCraneRb},
    {block("prop_truck_view_mobile_crane_controller", kCraneZone), kEqCraneZone},
    {block("prop_terraforming_bucket", kBucket), kEqBucket},
    {block("prop_grader_constraints_controller", kGrader), kEqGrader},
    {block("prop_truck_flattener", kFlattener), kEqFlattener},
    {block("prop_truck_asphalt_roller", kRoller), kEqRoller},
    {block("prop_truck_asphalter", kPaver), kEqPaver},
    {block("prop_truck_mobile_sand_screen", kSandScreen), kEqSandScreen},
    {block("prop_usable", kSandUsable), kEqSandScreen},
    {block("prop_usable", kFuelUsable), kEqReserveTank},
    {block("prop_bridgelayer", kBridgeLayer), kEqBridge},
    {block("prop_load_volume", kLoadVolume), kEqLoadVolume},
    {block("prop_load_volume_controller", kLoadController), kEqLoadController},
    {block("prop_towing", kTowing), kEqTowing},
};

// Engine sound roles as prop_truck_sound holds them: member, role.
struct SoundRole {
  // The member name written in prop_truck_sound.
  std::string_view field;
  // Appended to vhc_<sound_prefix>_ to form the sound name.
  std::string_view role;
  SoundSet least;  // the smallest set that still has the role
};
// A role is written when the shape's set has an enum value no greater than the role's least. With
// full, no_start and loop_only in rising order, a loop_only shape gets only the four loop_only
// roles, and a full shape gets all ten.
constexpr SoundRole kSoundRoles[] = {
    {"engineStartSound", "engine_start", SoundSet::full},
    {"engineStopSound", "engine_stop", SoundSet::no_start},
    {"engineRampSound", "engine_ramp", SoundSet::full},
    {"engineLoopSound", "engine", SoundSet::loop_only},
    {"handbrakeOnSound", "handbrake_on", SoundSet::no_start},
    {"handbrakeOffSound", "handbrake_off", SoundSet::no_start},
    {"brakePullSound", "brake_pull", SoundSet::loop_only},
    {"brakeReleaseSound", "brake_release", SoundSet::loop_only},
    {"accelerationSound", "acc", SoundSet::loop_only},
    {"gearOverdriveSound", "gear_overdrive", SoundSet::no_start},
};

// ---------------------------------------------------------------- prop_truck_rb

void write_gear(ClsWriter& w, std::string_view key, double angular_velocity, double ratio) {
  // Closes with GearDesc; used for the single gears written outside the gears list.
  w.open(key).real("angularVelocity", angular_velocity).real("gearRatio", ratio).close("GearDesc");
}

// Forward gears with rising angular velocity and falling ratio, then the
// reverse, high and low-range gears.
void write_gearbox(ClsWriter& w, const VehicleShape& s, FieldContext& ctx) {
  DemoRandom& rng = ctx.rng;
  // Both gearbox and params stay open while the gear list and the single gears are written; the
  // two closes at the end finish them, inner block first.
  w.open("gearbox").open("params");
  // Coverage paths here start at gearbox.params, not under prop_truck_rb.
  write_fields(w, kGearboxParams, "gearbox.params", ctx);

  const int n = s.forward_gears;
  const double ratio_first = rng.real(4.5, 7.5);
  const double ratio_last = rng.real(0.7, 1.2);
  // The 3.0 floor keeps the top gear turning on slow vehicles. For example, top_speed 60 with a
  // draw of 0.25 gives av_last 15, and a further draw of 0.2 gives av_first 3.
  const double av_last = std::max(3.0, s.top_speed * rng.real(0.22, 0.3));
  const double av_first = av_last * rng.real(0.12, 0.25);
  double prev_ratio = 1e9, prev_av = -1, prev_speed = 0, prev_low = 0;
  w.open_list("gears");
  for (int i = 0; i < n; ++i) {
    // t runs from 0 on the first gear to 1 on the last; a single gear takes t 0, which avoids
    // dividing by zero.
    const double t = n == 1 ? 0.0 : static_cast<double>(i) / (n - 1);
    // Ratios fall geometrically from ratio_first to ratio_last; for example, 6 and 1 over four
    // gears give 6, 3.30, 1.82 and 1. Taking the min with the previous ratio less 0.01 keeps them
    // strictly falling after rounding, and prev_ratio starting at 1e9 leaves the first gear free.
    const double ratio =
        std::min(round_places(ratio_first * std::pow(ratio_last / ratio_first, t), 2),
                 round_places(prev_ratio - 0.01, 2));
    // Angular velocity rises linearly from av_first to av_last and stays at least 0.1 above the
    // gear before; for example, 3 to 15 over four gears gives 3, 7, 11 and 15.
    const double av = std::max(round_places(av_first + (av_last - av_first) * t, 1), prev_av + 0.1);
    // Each gear's top speed is an even share of top_speed; for example, 60 over four gears gives
    // 15, 30, 45 and 60.
    const double speed = std::round(s.top_speed * (i + 1) / n);
    w.element().real("angularVelocity", av).real("gearRatio", ratio);
    // upper ranges the top half of the gears: i 2 and 3 of four, or i 2 to 4 of five.
    const bool ranged =
        s.speed_ranges == SpeedRanges::all || (s.speed_ranges == SpeedRanges::upper && i >= n / 2);
    if (ranged) {
      // The first gear starts at 0. A later gear starts at 55 to 80 percent of the previous gear's
      // top speed, and at least 1 above the last ranged low. For example, with upper, four gears
      // and top 60, gear 2 with a draw of 0.6 takes 0.6 of 30, a low of 18.
      const double low =
          i == 0 ? 0.0 : std::max(prev_low + 1, std::round(prev_speed * rng.real(0.55, 0.8)));
      w.open("targetSpeedRangeKmh").real("x", low).real("y", speed).close("Vector2d");
      prev_low = low;
    }
    w.close("GearDesc");
    prev_ratio = ratio;
    prev_av = av;
    prev_speed = speed;
  }
  // Ends the gears list, which takes no type.
  w.close();

  // One draw per statement, so that the bytes do not depend on the order in
  // which a compiler evaluates a call's arguments; each gear draws its ratio
  // before its angular velocity.
  const double reverse_ratio = rng.rounded(4, 7, 2);
  // Reverse is marked by a negative angular velocity.
  const double reverse_av = -rng.rounded(2, 4, 1);
  write_gear(w, "reverseGear", reverse_av, reverse_ratio);
  // These fixed keys share the coverage with the table paths, so the first vehicle always gets a
  // high gear and later vehicles get one 60 percent of the time.
  if (ctx.coverage.take("gearbox.highGear", 0.6, rng)) {
    // Built from the unrounded range ends, this gear has a lower ratio and a higher angular
    // velocity than the top forward gear.
    const double ratio = round_places(ratio_last * rng.real(0.7, 0.9), 2);
    const double av = round_places(av_last * rng.real(1.1, 1.4), 1);
    write_gear(w, "highGear", av, ratio);
  }
  if (ctx.coverage.take("gearbox.lowRangeGear", 0.6, rng)) {
    // The low-range gear is the opposite case: a higher ratio and a lower angular velocity than
    // the first forward gear.
    const double ratio = round_places(ratio_first * rng.real(1.3, 1.8), 2);
    const double av = round_places(av_first * rng.real(0.4, 0.7), 1);
    write_gear(w, "lowRangeGear", av, ratio);
  }
  w.close("GearboxParams").close("GearboxDesc");
}

// Two slots per axle, left then right, front axle first.
void write_wheel_slots(ClsWriter& w, const VehicleShape& s, DemoRandom& rng) {
  // Rear axles start at half the axle count but never at axle 0. Two axles give one front and one
  // rear, three give one front and two rear, and four give two of each.
  const int first_rear = std::max(1, s.axles / 2);
  // These three are drawn once per vehicle, so every slot shares lateral force, editability and
  // the front torque type; only axle 0 can get TT_Connectable.
  const bool lateral = rng.chance(0.85);
  const bool editable = rng.chance(0.9);
  const std::string_view front_torque = rng.chance(0.5) ? "TT_Connectable" : "TT_Full";
  w.open_list("wheelSlotWithDescs");
  for (int a = 0; a < s.axles; ++a) {
    const bool rear = a >= first_rear;
    // A steered axle gets 25 to 40 degrees divided by its index plus one, so a second steered axle
    // turns about half as far. Unsteered axles get 0 without a draw.
    const double steer = a < s.steered_axles ? std::round(rng.real(25, 40) / (a + 1)) : 0.0;
    // Only rear axles draw a handbrake strength, so the axle layout changes how many numbers are
    // drawn.
    const double handbrake = rear ? rng.rounded(0.5, 1, 2) : 0.0;
    // Both sides reuse the axle's values drawn above, so left and right always match.
    for (int side = 0; side < 2; ++side) {
      w.element();
      w.real("steeringAngle", steer).real("handbrakeStrength", handbrake);
      w.quoted("torqueType", a == 0 ? front_torque : "TT_Full");
      w.boolean("isConnectedToHandbrake", rear).boolean("isRear", rear);
      w.boolean("isRightSided", side == 1).boolean("enableLateralForce", lateral);
      w.boolean("editableWheel", editable);
      w.quoted("geomName", "wheel_" + std::to_string(a) + (side == 1 ? "_r" : "_l"));
      // The index matches the position of this axle's entry in suspensionAxleCollection, which
      // write_suspension writes one per axle in the same order.
      if (s.axle_collection) w.integer("suspensionCollectionAxleIndex", a);
      w.close("WheelSlotDesc");
    }
  }
  w.close();
}

void write_center_of_mass(ClsWriter& w, DemoRandom& rng) {
  w.open("centerOfMassOffset");
  // In the short form only y is written; the full form adds x as 0 and a drawn z.
  const bool full = rng.chance(0.5);
  if (full) w.real("x", 0);
  w.real("y", rng.rounded(-0.4, 0.3, 2));
  if (full) w.real("z", rng.rounded(-0.3, 0.3, 2));
  w.close("Vector3d");
}

struct SuspensionMembers {
  bool height;
  bool damping;
};

// Members are written in a fixed order. Strength is scaled by size and rounded whole; for example,
// a draw of 150 at size 1.3 gives 195.
void write_suspension_side(ClsWriter& w, SuspensionMembers m, double size, DemoRandom& rng) {
  w.real("min", rng.rounded(-0.3, -0.05, 2)).real("max", rng.rounded(0.1, 0.4, 2));
  if (m.height) w.real("height", rng.rounded(-0.05, 0.25, 2));
  w.real("strength", std::round(rng.real(60, 220) * size));
  if (m.damping) w.real("damping", rng.rounded(0.3, 1.4, 2));
}

void write_suspension(ClsWriter& w, const VehicleShape& s, FieldContext& ctx) {
  DemoRandom& rng = ctx.rng;
  // A braced list evaluates its elements left to right, so the draw order holds. The choice is
  // made once, so every side and axle carries the same member set.
  const SuspensionMembers m{ctx.coverage.take("suspension.height", 0.8, rng),
                            ctx.coverage.take("suspension.damping", 0.9, rng)};
  // In this form each axle gets its own settings, and no suspensionSet or rear block is written.
  if (s.axle_collection) {
    w.open_list("suspensionAxleCollection");
    for (int a = 0; a < s.axles; ++a) {
      w.element();
      write_suspension_side(w, m, s.size, rng);
      w.close("SuspensionDesc");
    }
    w.close();
    return;
  }
  w.open("suspensionSet").open("front");
  write_suspension_side(w, m, s.size, rng);
  w.close("SuspensionDesc");
  // The rear either has its own settings (said or not by rearDiffers) or
  // takes the front's.
  const double rear = rng.real(0, 1);
  // A draw below 0.5 writes a rear block plus rearDiffers true, 0.5 up to 0.75 writes a rear block
  // alone, and the remaining quarter writes rearDiffers false with no rear block.
  if (rear < 0.75) {
    w.open("rear");
    write_suspension_side(w, m, s.size, rng);
    w.close("SuspensionDesc");
    if (rear < 0.5) w.boolean("rearDiffers", true);
  } else {
    w.boolean("rearDiffers", false);
  }
  w.close("SuspensionSetDesc");
}

// The order of the calls below fixes the order of the draws, and with it every value in the file.
void write_rigid_body(ClsWriter& w, const VehicleShape& s, FieldContext& ctx) {
  w.open("prop_truck_rb");
  w.open("engine");
  // Passing "engine" as the path makes the params block's coverage path engine.params.
  write_fields(w, kEngine, "engine", ctx);
  w.close("EngineDesc");
  write_fields(w, kRigidBody, "prop_truck_rb", ctx);
  write_gearbox(w, s, ctx);
  write_wheel_slots(w, s, ctx.rng);
  if (s.center_of_mass) write_center_of_mass(w, ctx.rng);
  write_suspension(w, s, ctx);
  w.close("TruckRigidBodyDesc");
}

// ---------------------------------------------------------------- other blocks

void write_view(ClsWriter& w, const VehicleShape& s, FieldContext& ctx) {
  w.open("prop_truck_view");
  if (ctx.coverage.take("prop_truck_view.truckVisibilityInFogOfWar", 0.9, ctx.rng)) {
    // The visibility is ten times a draw from between(3, 12).
    w.integer("truckVisibilityInFogOfWar", ctx.rng.between(3, 12) * 10);
  }
  w.quoted("truckType", s.truck_type);
  // The view block closes without a type.
  w.close();
}

void write_sounds(ClsWriter& w, const VehicleShape& s) {
  // For example, a sound_prefix of x gives names such as vhc_x_engine.
  const std::string name = "vhc_" + s.sound_prefix + "_";
  w.open("prop_truck_sound");
  for (const SoundRole& r : kSoundRoles) {
    if (static_cast<int>(s.sounds) <= static_cast<int>(r.least)) {
      w.quoted(r.field, name + std::string(r.role));
    }
  }
  // Not engine roles: a rename of the engine set leaves them alone.
  w.quoted("hornSound", name + "horn");
  // The gear shift sound has one common name for every vehicle and ignores the prefix.
  w.quoted("gearShiftSound", "vhc_common_gear_shift");
  w.close("TruckSoundDesc");
}

}  // namespace

std::string vehicle_main_text(const VehicleShape& shape, DemoRandom& rng, Coverage& coverage) {
  FieldContext ctx{rng, coverage, shape.size};
  // The line ending follows the shape, so one installation can hold files with CRLF and with LF.
  ClsWriter w(kClsSeparator, shape.crlf ? "\r\n" : "\n");
  w.open("properties");
  write_rigid_body(w, shape, ctx);
  for (const TopBlock& b : kTopBlocks) {
    // A zero mask always passes, while an opt() presence on the block can still leave it out.
    if (b.equipment != 0 && (shape.equipment & b.equipment) == 0) continue;
    // The view block is written by its own function but at the table's position, so the draw order
    // stays fixed.
    if (b.spec.key == "prop_truck_view") {
      write_view(w, shape, ctx);
    } else {
      // An empty parent makes each top block's coverage path just its key.
      write_block(w, b.spec, "", ctx);
    }
  }
  write_sounds(w, shape);
  w.close();
  // The outer properties block has just been closed without a type; the finished text is returned.
  return w.take();
}

}  // namespace haulvane::demo
