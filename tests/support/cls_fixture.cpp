#include "support/cls_fixture.h"

#include <string_view>

namespace haulvane::testing {
namespace {

// Writes members one per line, three blanks of indentation per open block.
class ClsWriter {
 public:
  ClsWriter& member(std::string_view key, std::string_view token) {
    line(std::string(key) + "   =   " + std::string(token));
    return *this;
  }
  ClsWriter& quoted(std::string_view key, std::string_view text) {
    return member(key, "\"" + std::string(text) + "\"");
  }
  ClsWriter& open(std::string_view key) { return open_with(std::string(key) + "   =   {"); }
  ClsWriter& open_list(std::string_view key) { return open_with(std::string(key) + "   =   ["); }
  ClsWriter& open_element() { return open_with("{"); }
  // Closes a block or list; `comma` separates list elements.
  ClsWriter& close(char bracket = '}', bool comma = false) {
    --depth_;
    line(std::string(1, bracket) + (comma ? "," : ""));
    return *this;
  }
  std::string text(bool crlf) const {
    if (!crlf) return out_;
    std::string s;
    for (char c : out_) {
      if (c == '\n') s += '\r';
      s += c;
    }
    return s;
  }

 private:
  ClsWriter& open_with(const std::string& head) {
    line(head);
    ++depth_;
    return *this;
  }
  void line(const std::string& s) {
    out_.append(static_cast<std::size_t>(depth_) * 3, ' ');
    out_ += s;
    out_ += '\n';
  }
  std::string out_;
  int depth_ = 0;
};

void write_suspension(ClsWriter& w, const ClsSuspension& s) {
  w.member("min", s.min).member("max", s.max).member("height", s.height);
  w.member("strength", s.strength).member("damping", s.damping);
  w.quoted("__type", "SuspensionDesc");
}

// Spelled out here, not taken from the module, so a wrong role table there shows.
constexpr std::string_view kRoles[] = {
    "engine_start",  "engine_stop", "engine_ramp",   "engine", "handbrake_on",
    "handbrake_off", "brake_pull",  "brake_release", "acc",    "gear_overdrive"};

}  // namespace

std::string cls_vehicle_text(const ClsVehicleOptions& o) {
  ClsWriter w;
  w.open("properties").open("prop_truck_rb");

  w.open("engine").open("params");
  w.member("torque", o.torque).member("brakesDelay", "0.5").member("responsiveness", "0.2");
  w.quoted("__type", "EngineParams").close();
  w.quoted("__type", "EngineDesc").close();

  w.open("gearbox").open("params");
  w.member("clutchSwitchTime", "0.4");
  w.open_list("gears");
  for (std::size_t i = 0; i < o.gears.size(); ++i) {
    const ClsGear& g = o.gears[i];
    w.open_element();
    w.member("angularVelocity", g.angular_velocity).member("gearRatio", g.gear_ratio);
    w.open("targetSpeedRangeKmh").member("x", g.speed_min).member("y", g.speed_max);
    w.quoted("__type", "Vector2d").close();
    w.quoted("__type", "GearDesc").close('}', i + 1 < o.gears.size());
  }
  w.close(']');
  w.open("reverseGear").member("angularVelocity", "-3").member("gearRatio", "4").close();
  w.quoted("__type", "GearboxParams").close();
  w.close();

  w.member("maxSteerSpeed", o.max_steer_speed).member("diffLockType", "DLT_ALWAYS");
  w.open_list("wheelSlotWithDescs");
  for (int i = 0; i < 2; ++i) {
    w.open_element();
    w.member("steeringAngle", i == 0 ? "30" : "0").member("isRear", i == 0 ? "False" : "True");
    w.quoted("torqueType", "TT_Full").quoted("__type", "WheelSlotDesc");
    w.close('}', i == 0);
  }
  w.close(']');
  if (o.center_of_mass) {
    w.open("centerOfMassOffset").member("y", "0.5").quoted("__type", "Vector3d").close();
  }
  if (o.suspension_set) {
    w.open("suspensionSet");
    w.open("front");
    write_suspension(w, {});
    w.close().open("rear");
    write_suspension(w, {});
    w.close().member("rearDiffers", "False").close();
  }
  if (!o.axles.empty()) {
    w.open_list("suspensionAxleCollection");
    for (std::size_t i = 0; i < o.axles.size(); ++i) {
      w.open_element();
      write_suspension(w, o.axles[i]);
      w.close('}', i + 1 < o.axles.size());
    }
    w.close(']');
  }
  w.quoted("__type", "TruckRigidBodyDesc").close();

  w.open("prop_truck_gearbox_controller").member("awdMode", "AWD_ON");
  w.member("isLowGearAvailable", "True").close();
  w.open("prop_fuel_tank").member("maxFuelTankVolume", o.fuel_volume);
  w.member("fuelConsumption", "1.2").close();
  w.open("prop_truck_sound");
  for (std::string_view role : kRoles) {
    w.quoted(std::string(role) + "Sound", "vhc_" + o.sound_prefix + "_" + std::string(role));
  }
  w.close();
  w.close();
  return w.text(o.crlf);
}

std::string cls_wheel_text(const ClsWheelOptions& o) {
  ClsWriter w;
  w.open("properties").open("prop_truck_wheel");
  w.member("width", o.width).member("radius", o.radius).member("mass", o.mass);
  w.member("substanceFriction", "1.1").member("isSoftContactEnabled", "True");
  w.open("deformProperties").member("additionalDeformDepth", "0.05");
  w.member("isDoubleTire", o.is_double_tire).quoted("__type", "WheelDeformProperties").close();
  w.quoted("__type", "TruckWheelDesc").close();
  w.open("prop_truck_friction_updater").open("frictionMaterialsList");
  for (const ClsFriction& f : o.friction) {
    w.open(f.surface).member("frictionValue", f.friction_value);
    w.member("substanceFriction", f.substance_friction).quoted("__type", "FrictionMaterial");
    w.close();
  }
  w.close().close();
  w.close();
  return w.text(false);
}

}  // namespace haulvane::testing
