/*
 * Turns a configuration's dot path into a readable label by trying four ways in order: an exact
 * lookup in a table built from per-prefix label cells, a friction-material pattern, a wheel-slot
 * pattern, and finally the path's last two components. The table is built once, on the first call,
 * from kLabelCells and kept for the life of the process. The friction and slot labels split their
 * field names where a lower-case letter meets an upper-case one (field_words). The fallback only
 * turns underscores into blanks and title-cases each part.
 */
#include "sharing/config_labels.h"

#include <array>
#include <optional>
#include <string>
#include <unordered_map>

namespace haulvane::sharing {

namespace {

// One place in a cell: the path's last component and its label. An empty `last` marks an unused
// place.
struct Label {
  std::string_view last;
  std::string_view label;
};

// The labelled paths a prefix at a time: prefix + last component -> label.
struct LabelCell {
  // Always ends in a period, so prefix + last is the full dot path. For example,
  // "properties.prop_truck_rb.engine.params." + "torque" is the key for "Engine / Torque".
  std::string_view prefix;
  // Eight is the most any cell fills (the engine cell). Shorter lists leave default-constructed
  // Labels, whose empty `last` ends the scan.
  std::array<Label, 8> labels;  // unused places stay empty
};

// Cells may share leading components ("properties.prop_truck_rb." and its ".engine.params."
// child). Keys stay distinct because each key is the whole prefix + last. If a full path did
// appear twice, emplace would keep the first cell's label.
constexpr LabelCell kLabelCells[] = {
    {"properties.prop_truck_rb.engine.params.",
     {{{"torque", "Engine / Torque"},
       {"brakesDelay", "Engine / Brakes Delay"},
       {"maxDeltaAngVel", "Engine / Max Delta AngVel"},
       {"responsiveness", "Engine / Responsiveness"},
       {"jerkingScale", "Engine / Jerking Scale"},
       {"jerkingPeriod", "Engine / Jerking Period"},
       {"rpmDropTime", "Engine / RPM Drop Time"},
       {"rpmDropTimeOnHandbrake", "Engine / RPM Drop (Handbrake)"}}}},
    {"properties.prop_truck_gearbox_controller.",
     {{{"awdMode", "Drivetrain / AWD Mode"},
       {"difflockMode", "Drivetrain / Difflock Mode"},
       {"isLowGearAvailable", "Drivetrain / Low Gear Available"},
       {"highGearAngularSpeedMultiplier", "Drivetrain / High Gear Speed Mult."}}}},
    {"properties.prop_truck_rb.",
     {{{"diffLockType", "Drivetrain / Diff Lock Type"},
       {"pedalsResponsiveness", "Drivetrain / Pedals Responsiveness"},
       {"maxSteerSpeed", "Steering / Max Steer Speed"},
       {"backSteerSpeed", "Steering / Back Steer Speed"}}}},
    {"properties.prop_truck_rb.centerOfMassOffset.", {{{"y", "Handling / Center of Mass (Y)"}}}},
    {"properties.prop_fuel_tank.",
     {{{"maxFuelTankVolume", "Fuel / Max Tank Volume"},
       {"startFuelTankVolume", "Fuel / Start Tank Volume"},
       {"fuelConsumption", "Fuel / Consumption"},
       {"reverseFuelConsumptionCoeff", "Fuel / Reverse Consumption Coeff"},
       {"awdFuelConsumptionCoeff", "Fuel / AWD Consumption Coeff"},
       {"lowRangeFuelConsumptionCoeff", "Fuel / Low Range Consumption Coeff"}}}},
    {"properties.prop_truck_teleporter.", {{{"waterHeightDelta", "Water / Height Delta"}}}},
    {"properties.prop_truck_view.", {{{"truckVisibilityInFogOfWar", "Water / Visibility in Fog"}}}},
    {"properties.prop_truck_under_water_cheker.",
     {{{"warningLevel", "Water / Warning Level"}, {"floodTime", "Water / Flood Time"}}}},
    {"properties.prop_phys_substance_target.",
     {{{"waterDragMultiplier", "Water / Water Drag Mult."},
       {"oilDragMultiplier", "Water / Oil Drag Mult."}}}},
    {"properties.prop_truck_view_winch_controller.winch.",
     {{{"maxLength", "Winch / Max Length"},
       {"minLength", "Winch / Min Length"},
       {"pullStrength", "Winch / Pull Strength"}}}},
    {"properties.prop_truck_view_winch_controller.", {{{"winchPullSpeed", "Winch / Pull Speed"}}}},
    {"properties.prop_truck_rb.gearbox.params.",
     {{{"clutchSwitchTime", "Gearbox / Clutch Switch Time"},
       {"defaultGearSwitchDelay", "Gearbox / Default Switch Delay"},
       {"upperGearSwitchDelayBase", "Gearbox / Upper Gear Switch Delay"},
       {"downGearSwitchDelay", "Gearbox / Down Gear Switch Delay"},
       {"neutralGearSwitchingDelay", "Gearbox / Neutral Switch Delay"}}}},
    {"properties.prop_truck_rb.gearbox.params.reverseGear.",
     {{{"angularVelocity", "Gearbox / Reverse AngVel"}, {"gearRatio", "Gearbox / Reverse Ratio"}}}},
    {"properties.prop_truck_rb.gearbox.params.highGear.",
     {{{"angularVelocity", "Gearbox / High Gear AngVel"},
       {"gearRatio", "Gearbox / High Gear Ratio"}}}},
    {"properties.prop_truck_rb.gearbox.params.lowRangeGear.",
     {{{"angularVelocity", "Gearbox / Low Range AngVel"},
       {"gearRatio", "Gearbox / Low Range Ratio"}}}},
    {"properties.prop_reserve_tank.",
     {{{"maxFuelTankVolume", "Reserve Tank / Max Volume"},
       {"infinityFuel", "Reserve Tank / Infinity Fuel"}}}},
    {"properties.prop_ik.",
     {{{"movementspeedXZ", "Crane / Movement Speed XZ"},
       {"movementspeedY", "Crane / Movement Speed Y"}}}},
    {"properties.prop_truck_crane_rb.winch.",
     {{{"maxLength", "Crane Winch / Max Length"}, {"strength", "Crane Winch / Strength"}}}},
    {"properties.prop_truck_mobile_sand_screen.",
     {{{"sandDistance", "Scalper / Sand Distance"},
       {"materialCheckRadius", "Scalper / Material Check Radius"}}}},
    {"properties.prop_terraforming_bucket.",
     {{{"emptyBladeAngle", "Dozer / Empty Blade Angle"},
       {"fullBladeAngle", "Dozer / Full Blade Angle"}}}},
    {"properties.prop_truck_flattener.flattener.size.", {{{"x", "Flattener / Size"}}}},
    {"properties.prop_truck_asphalt_roller.asphaltRoller.size.", {{{"x", "Roller / Size"}}}},
    {"properties.prop_truck_asphalter.asphalter.size.", {{{"x", "Paver / Size"}}}},
    {"properties.prop_bridgelayer.",
     {{{"bridgePrice", "Bridge / Bridge Price"}, {"delayAttachDetach", "Bridge / Attach Delay"}}}},
    {"properties.prop_load_volume.",
     {{{"volumeMass", "Dump / Volume Mass"}, {"pourMultiplier", "Dump / Pour Multiplier"}}}},
    {"properties.prop_load_volume_controller.",
     {{{"sandDistance", "Dump / Sand Distance"},
       {"refillSpeed", "Dump / Refill Speed"},
       {"motorMaxForce", "Dump / Motor Max Force"}}}},
    {"properties.prop_truck_wheel.",
     {{{"width", "Wheel / Width"},
       {"radius", "Wheel / Radius"},
       {"mass", "Wheel / Mass"},
       {"substanceFriction", "Wheel / Substance Friction"},
       {"sidewaysFrictionMultiplier", "Wheel / Sideways Friction Mult."}}}},
    {"properties.geom.", {{{"nameTpl", "Wheel / Model (nameTpl)"}}}},
};

// The function-local static is initialised once, and that initialisation is thread-safe. The keys
// own their strings, while the labels view the constexpr literals, which live as long as the
// program.
const std::unordered_map<std::string, std::string_view>& label_table() {
  static const std::unordered_map<std::string, std::string_view> table = [] {
    std::unordered_map<std::string, std::string_view> out;
    for (const LabelCell& cell : kLabelCells) {
      for (const Label& l : cell.labels) {
        // Stops at the first empty place, so a cell's used places must fill it from the front. A
        // gap would hide every entry after it.
        if (l.last.empty()) break;
        std::string path(cell.prefix);
        path.append(l.last);
        out.emplace(std::move(path), l.label);
      }
    }
    return out;
  }();
  return table;
}

// ASCII only. Any other byte counts as a non-letter, so title_case ends a word there.
bool is_lower(char c) {
  return c >= 'a' && c <= 'z';
}
bool is_upper(char c) {
  return c >= 'A' && c <= 'Z';
}
bool is_letter(char c) {
  return is_lower(c) || is_upper(c);
}

// A blank between a lower-case letter and an upper-case one after it, "_" as
// a blank, white space at both ends trimmed; the case stays.
std::string field_words(std::string_view field) {
  // For example, "frictionValue" becomes "friction Value" and "_x" becomes " x", trimmed to "x".
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    out += field[i] == '_' ? ' ' : field[i];
    // Tests the original character, not the one written, so "_" counts as neither case. "aB" gains
    // a blank; "ABc" gains none.
    if (is_lower(field[i]) && i + 1 < field.size() && is_upper(field[i + 1])) out += ' ';
  }
  const std::size_t first = out.find_first_not_of(" \t\r\n\f\v");
  // An all-blank result, such as from "__", gives an empty string.
  if (first == std::string::npos) return {};
  const std::size_t last = out.find_last_not_of(" \t\r\n\f\v");
  return out.substr(first, last - first + 1);
}

// "...frictionMaterialsList.<surface>.<field>", no "__type" anywhere.
std::optional<std::string> friction_label(std::string_view path) {
  // Trace of "w.frictionMaterialsList.mud.frictionValue": the field is "frictionValue", the
  // surface is "mud", and the rest ends with the list name. The result is "Wheel friction / mud /
  // friction Value". The surface is kept as written and the field is not title-cased.
  constexpr std::string_view kList = "frictionMaterialsList";
  // Any "__type" in the path sends it on to the later ways of labelling.
  if (path.find("__type") != std::string_view::npos) return std::nullopt;
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view field = path.substr(dot + 1);
  // A field holding an index such as "[0]" is not labelled here.
  if (field.empty() || field.find('[') != std::string_view::npos) return std::nullopt;
  const std::string_view head = path.substr(0, dot);
  const std::size_t dot2 = head.rfind('.');
  if (dot2 == std::string_view::npos) return std::nullopt;
  const std::string_view surface = head.substr(dot2 + 1);
  // The part before the surface must end with the list name, and the surface must not be empty.
  if (surface.empty() || !head.substr(0, dot2).ends_with(kList)) return std::nullopt;
  return "Wheel friction / " + std::string(surface) + " / " + field_words(field);
}

// "...wheelSlotWithDescs.[<n>].<field of letters and _>".
std::optional<std::string> wheel_slot_label(std::string_view path) {
  // Trace of "w.wheelSlotWithDescs.[3].isConnectedToHandbrake": the field is
  // "isConnectedToHandbrake" and the digits are "3". The result is "Wheel Slot 3 / Is Connected To
  // Handbrake".
  constexpr std::string_view kSlots = "wheelSlotWithDescs.[";
  // Only the last "]." counts, so the index nearest the end of the path decides.
  const std::size_t close = path.rfind("].");
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view field = path.substr(close + 2);
  if (field.empty()) return std::nullopt;
  for (char c : field) {
    if (!is_letter(c) && c != '_') return std::nullopt;
  }
  const std::size_t open = path.substr(0, close).rfind('[');
  // Rejects empty brackets "[]", where the opening bracket sits right before the closing one.
  if (open == std::string_view::npos || open + 1 == close) return std::nullopt;
  const std::string_view digits = path.substr(open + 1, close - open - 1);
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  // The test includes the "[", so the bracket must directly follow "wheelSlotWithDescs.".
  if (!path.substr(0, open + 1).ends_with(kSlots)) return std::nullopt;
  return "Wheel Slot " + std::string(digits) + " / " + title_case(field_words(field));
}

std::string component_label(std::string_view part) {
  // "center_of_mass" becomes "Center Of Mass". There is no camel-case split here, so
  // "centerOfMassOffset" becomes "Centerofmassoffset".
  std::string out(part);
  for (char& c : out) {
    if (c == '_') c = ' ';
  }
  return title_case(out);
}

}  // namespace

std::string title_case(std::string_view s) {
  std::string out(s);
  // True while inside a run of letters. Digits, blanks and underscores end the run, so "ABS_mode"
  // becomes "Abs_Mode".
  bool in_word = false;
  for (char& c : out) {
    if (!is_letter(c)) {
      in_word = false;
      continue;
    }
    if (in_word) {
      if (is_upper(c)) c = static_cast<char>(c - 'A' + 'a');
    } else if (is_lower(c)) {
      c = static_cast<char>(c - 'a' + 'A');
    }
    in_word = true;
  }
  return out;
}

std::string _config_label_for_path(std::string_view path) {
  // The table is tried first, so exact labels win over the two patterns.
  const auto& table = label_table();
  // Builds a std::string because the map's key type is std::string, without heterogeneous lookup.
  if (auto it = table.find(std::string(path)); it != table.end()) return std::string(it->second);
  if (auto label = friction_label(path)) return *label;
  if (auto label = wheel_slot_label(path)) return *label;
  // Fallback trace: "a.front.min" gives head "a.front" and second "front", so the label is "Front
  // / Min". With one period, as in "front.min", the whole head is used. A trailing period leaves
  // an empty last part, as in "a.b." giving "B / ".
  const std::size_t last = path.rfind('.');
  if (last == std::string_view::npos) return std::string(path);
  const std::string_view head = path.substr(0, last);
  const std::size_t before = head.rfind('.');
  const std::string_view second = before == std::string_view::npos ? head : head.substr(before + 1);
  return component_label(second) + " / " + component_label(path.substr(last + 1));
}

}  // namespace haulvane::sharing
