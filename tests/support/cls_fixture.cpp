/*
 * Builds the text of a test vehicle file and a test wheel file with ClsWriter's chained open,
 * open_list, element, token, quoted and close calls. The calls follow the nesting of the text, and
 * in this file each open, open_list and element is paired with a later close in the same order.
 * Option strings go into the text exactly as given, fixed literals fill the other members, and the
 * engine sound names come from the local role table rather than from the module. The finished text
 * is returned from take().
 */
#include "support/cls_fixture.h"

#include <string_view>

#include "demo/cls_writer.h"

namespace haulvane::testing {
namespace {

using demo::ClsWriter;

void write_suspension(ClsWriter& w, const ClsSuspension& s) {
  w.token("min", s.min).token("max", s.max).token("height", s.height);
  w.token("strength", s.strength).token("damping", s.damping);
  w.quoted("__type", "SuspensionDesc");
}

// Spelled out here, not taken from the module, so a wrong role table there shows.
constexpr std::string_view kRoles[] = {
    "engine_start",  "engine_stop", "engine_ramp",   "engine", "handbrake_on",
    "handbrake_off", "brake_pull",  "brake_release", "acc",    "gear_overdrive"};

}  // namespace

std::string cls_vehicle_text(const ClsVehicleOptions& o) {
  ClsWriter w(demo::kClsSeparator, o.crlf ? "\r\n" : "\n");
  w.open("properties").open("prop_truck_rb");

  w.open("engine").open("params");
  w.token("torque", o.torque).token("brakesDelay", "0.5").token("responsiveness", "0.2");
  w.quoted("__type", "EngineParams").close();
  w.quoted("__type", "EngineDesc").close();

  w.open("gearbox").open("params");
  w.token("clutchSwitchTime", "0.4");
  w.open_list("gears");
  for (std::size_t i = 0; i < o.gears.size(); ++i) {
    const ClsGear& g = o.gears[i];
    w.element();
    w.token("angularVelocity", g.angular_velocity).token("gearRatio", g.gear_ratio);
    w.open("targetSpeedRangeKmh").token("x", g.speed_min).token("y", g.speed_max);
    w.quoted("__type", "Vector2d").close();
    w.quoted("__type", "GearDesc").close();
  }
  w.close();
  w.open("reverseGear").token("angularVelocity", "-3").token("gearRatio", "4").close();
  w.quoted("__type", "GearboxParams").close();
  w.close();

  w.token("maxSteerSpeed", o.max_steer_speed).token("diffLockType", "DLT_ALWAYS");
  w.open_list("wheelSlotWithDescs");
  for (int i = 0; i < 2; ++i) {
    w.element();
    w.token("steeringAngle", i == 0 ? "30" : "0").token("isRear", i == 0 ? "False" : "True");
    w.quoted("torqueType", "TT_Full").quoted("__type", "WheelSlotDesc");
    w.close();
  }
  w.close();
  if (o.center_of_mass) {
    w.open("centerOfMassOffset").token("y", "0.5").quoted("__type", "Vector3d").close();
  }
  if (o.suspension_set) {
    w.open("suspensionSet");
    w.open("front");
    write_suspension(w, {});
    w.close().open("rear");
    write_suspension(w, {});
    w.close().token("rearDiffers", "False").close();
  }
  if (!o.axles.empty()) {
    w.open_list("suspensionAxleCollection");
    for (std::size_t i = 0; i < o.axles.size(); ++i) {
      w.element();
      write_suspension(w, o.axles[i]);
      w.close();
    }
    w.close();
  }
  w.quoted("__type", "TruckRigidBodyDesc").close();

  w.open("prop_truck_gearbox_controller").token("awdMode", "AWD_ON");
  w.token("isLowGearAvailable", "True").close();
  w.open("prop_fuel_tank").token("maxFuelTankVolume", o.fuel_volume);
  w.token("fuelConsumption", "1.2").close();
  w.open("prop_truck_sound");
  for (std::string_view role : kRoles) {
    w.quoted(std::string(role) + "Sound", "vhc_" + o.sound_prefix + "_" + std::string(role));
  }
  w.close();
  w.close();
  return w.take();
}

std::string cls_wheel_text(const ClsWheelOptions& o) {
  ClsWriter w;
  w.open("properties").open("prop_truck_wheel");
  w.token("width", o.width).token("radius", o.radius).token("mass", o.mass);
  w.token("substanceFriction", "1.1").token("isSoftContactEnabled", "True");
  w.open("deformProperties").token("additionalDeformDepth", "0.05");
  w.token("isDoubleTire", o.is_double_tire).quoted("__type", "WheelDeformProperties").close();
  w.quoted("__type", "TruckWheelDesc").close();
  w.open("prop_truck_friction_updater").open("frictionMaterialsList");
  for (const ClsFriction& f : o.friction) {
    w.open(f.surface).token("frictionValue", f.friction_value);
    w.token("substanceFriction", f.substance_friction).quoted("__type", "FrictionMaterial");
    w.close();
  }
  w.close().close();
  w.close();
  return w.take();
}

}  // namespace haulvane::testing
