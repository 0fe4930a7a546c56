/*
 * Turns a vehicle id into a VehicleShape. The id picks a kind profile by keyword, and a random
 * stream forked from a fixed seed by the id draws sizes, axles, gears, speeds, sounds and
 * file-layout choices within that profile's ranges, so one id always yields one shape.
 * vehicle_shape draws its values in a fixed order, and wheels_of draws from the same stream
 * partway through, so reordering or adding a draw changes every later value for every id.
 */
#include "demo/demo_vehicle_shape.h"

#include "demo/demo_random.h"

namespace haulvane::demo {
namespace {

struct KindProfile {
  VehicleKind kind;
  std::string_view keywords;  // "|" separated; the first profile with one in the id wins
  unsigned equipment;
  double size_lo, size_hi;
  int axles_lo, axles_hi;
  double axle_collection;  // chance of a suspensionAxleCollection
  int gears_lo, gears_hi;
  double speed_lo, speed_hi;
  std::string_view truck_type;
};

using K = VehicleKind;

// Order decides the kind: profile_of takes the first row with a matching keyword, so an id holding
// both "trailer" and "scout" is a trailer. The cargo row, with no keywords, must stay last as the
// catch-all.
constexpr KindProfile kProfiles[] = {
    {K::bridge, "bridgelayer", kEqWinch | kEqBridge, 1.5, 2.0, 3, 4, 1.0, 6, 8, 40, 55, "special"},
    {K::scalper, "scalper", kEqWinch | kEqSandScreen | kEqLoadController, 1.5, 2.0, 3, 3, 1.0, 6, 8,
     40, 55, "special"},
    {K::paver, "paver", kEqPaver, 1.0, 1.4, 2, 2, 1.0, 2, 3, 8, 14, "road"},
    {K::roller, "roller|katok", kEqRoller, 0.9, 1.3, 2, 2, 0.0, 2, 4, 8, 16, "road"},
    {K::dozer, "dozer", kEqWinch | kEqBucket | kEqGrader | kEqFlattener, 1.4, 2.0, 2, 3, 1.0, 3, 5,
     12, 25, "heavy"},
    {K::dump, "dumptruck", kEqWinch | kEqLoadVolume | kEqLoadController, 1.4, 2.2, 3, 4, 1.0, 6, 9,
     40, 60, "heavy"},
    {K::crane, "crane|etv", kEqWinch | kEqCraneIk | kEqCraneRb | kEqCraneZone, 1.5, 2.4, 3, 5, 1.0,
     6, 9, 40, 60, "heavy"},
    {K::trailer, "trailer", kEqWinch | kEqTowing | kEqReserveTank, 0.6, 1.1, 2, 2, 0.0, 4, 6, 50,
     80, "truck"},
    {K::scout, "scout|lynx|malamute|thunder|invictus|minuteman|longhorn|allegro", kEqWinch, 0.5,
     0.8, 2, 2, 0.0, 4, 6, 60, 95, "scout"},
    {K::logging, "harvester|forwarder|grapple|grabber|mulcher", kEqWinch | kEqCraneIk, 1.1, 1.6, 3,
     4, 0.5, 5, 7, 40, 60, "truck"},
    {K::tracked, "trench|cable_layer", kEqWinch, 1.0, 1.6, 2, 4, 1.0, 3, 5, 12, 25, "special"},
    {K::transporter, "transporter", kEqWinch | kEqTowing, 1.6, 2.4, 3, 4, 1.0, 7, 9, 45, 65,
     "heavy"},
    {K::cargo, "", kEqWinch, 0.9, 1.3, 2, 4, 0.4, 5, 7, 50, 75, "truck"},
};

// Splits keywords at each bar and reports whether any non-empty piece occurs anywhere in the id.
// Looping while start is at most the size lets the piece after the last bar be read:
// "roller|katok" tries "roller", then "katok". Empty keywords yield false.
bool has_any(std::string_view id, std::string_view keywords) {
  std::size_t start = 0;
  while (start <= keywords.size()) {
    std::size_t bar = keywords.find('|', start);
    if (bar == std::string_view::npos) bar = keywords.size();
    const std::string_view word = keywords.substr(start, bar - start);
    if (!word.empty() && id.find(word) != std::string_view::npos) return true;
    start = bar + 1;
  }
  return false;
}

// An id matching no keyword lands on the cargo row, whose empty keyword list accepts every id.
const KindProfile& profile_of(std::string_view id) {
  for (const KindProfile& p : kProfiles) {
    if (p.keywords.empty() || has_any(id, p.keywords)) return p;
  }
  return kProfiles[std::size(kProfiles) - 1];
}

// The maker and model: the first two pieces of the id, so that the variants of
// one model share their engine sounds.
std::string sound_prefix_of(std::string_view id) {
  // A leading "base_" is dropped first, so "base_abc_def_x" and "abc_def_y" both give "abc_def".
  // With fewer than two underscores, the rest of the id is returned whole.
  if (id.starts_with("base_")) id.remove_prefix(5);
  const std::size_t first = id.find('_');
  if (first == std::string_view::npos) return std::string(id);
  const std::size_t second = id.find('_', first + 1);
  return std::string(id.substr(0, second));
}

// Shapes come from their own stream, fixed for the id and independent of the
// installation's seed.
constexpr std::uint64_t kShapeSeed = 0x7368617065ULL;

// A pair means a single-tire front and a double-tire rear. Only cargo, logging, dump and roller
// draw from the stream here, so those kinds consume one more value before wheel_places is drawn.
std::vector<WheelType> wheels_of(K kind, std::string_view id, DemoRandom& r) {
  using F = WheelFamily;
  const auto pair = [](F front, F rear) {
    return std::vector<WheelType>{{"front", front, false}, {"rear", rear, true}};
  };
  switch (kind) {
    case K::scout:
      return {{"main", F::scout}};
    case K::cargo:
    case K::logging:
      return r.chance(0.35) ? pair(F::truck, F::truck) : std::vector<WheelType>{{"main", F::truck}};
    case K::dozer:
      // A dozer with "cargo" in its id rides on heavy wheels, matching the on_tracks test in
      // vehicle_shape.
      if (id.find("cargo") != std::string_view::npos) return {{"main", F::heavy}};
      return {{"tracks", F::tracks}};
    case K::dump:
      return r.chance(0.4) ? pair(F::heavy, F::heavy) : std::vector<WheelType>{{"main", F::heavy}};
    case K::paver:
    case K::tracked:
      return {{"tracks", F::tracks}};
    case K::roller:
      if (r.chance(0.6)) return {{"drum", F::drum}, {"rear", F::truck}};
      return {{"drum", F::drum}};
    case K::trailer: {
      // Uses the same scout test as the truck_type override in vehicle_shape, so the wheels and
      // the type agree.
      const F truck = id.find("scout") != std::string_view::npos ? F::scout : F::truck;
      return {{"main", truck}, {"trailer", F::trailer}};
    }
    case K::transporter:
      return pair(F::heavy, F::heavy);
    case K::crane:
    case K::bridge:
    case K::scalper:
      return {{"main", F::heavy}};
  }
  return {{"main", F::truck}};
}

}  // namespace

VehicleKind vehicle_kind(std::string_view id) {
  return profile_of(id).kind;
}

const std::vector<VehicleKind>& vehicle_kind_order() {
  static const std::vector<VehicleKind> order = {
      K::scout,  K::cargo,   K::dozer,   K::dump,    K::crane,   K::paver,       K::roller,
      K::bridge, K::scalper, K::trailer, K::tracked, K::logging, K::transporter,
  };
  return order;
}

VehicleShape vehicle_shape(std::string_view id) {
  const KindProfile& p = profile_of(id);
  DemoRandom r = DemoRandom(kShapeSeed).fork(id);
  VehicleShape s;
  s.kind = p.kind;
  s.equipment = p.equipment;
  // A crane whose id holds "cargo" or "flatbed" keeps its other crane bits but loses the zone
  // controller.
  if (p.kind == K::crane && has_any(id, "cargo|flatbed")) s.equipment &= ~kEqCraneZone;
  s.size = r.rounded(p.size_lo, p.size_hi, 2);
  s.axles = static_cast<int>(r.between(p.axles_lo, p.axles_hi));
  s.axle_collection = r.chance(p.axle_collection);
  const bool on_tracks = p.kind == K::paver || p.kind == K::tracked ||
                         (p.kind == K::dozer && id.find("cargo") == std::string_view::npos);
  // Tracked machines steer no axle. Four or more axles steer two, and fewer axles steer one, so 3
  // axles give 1.
  s.steered_axles = on_tracks ? 0 : (s.axles >= 4 ? 2 : 1);
  s.forward_gears = static_cast<int>(r.between(p.gears_lo, p.gears_hi));
  s.top_speed = r.rounded(p.speed_lo, p.speed_hi, 0);
  // Cumulative thresholds: a draw below 0.4 gives none, one from 0.4 up to 0.75 gives all, and the
  // rest give upper, about 40, 35 and 25 percent.
  const double ranges = r.real(0, 1);
  s.speed_ranges =
      ranges < 0.4 ? SpeedRanges::none : (ranges < 0.75 ? SpeedRanges::all : SpeedRanges::upper);
  s.center_of_mass = r.chance(0.4);
  s.crlf = r.chance(0.15);
  const double sounds = r.real(0, 1);
  s.sounds =
      sounds < 0.7 ? SoundSet::full : (sounds < 0.9 ? SoundSet::no_start : SoundSet::loop_only);
  s.sound_prefix = sound_prefix_of(id);
  s.wheels = wheels_of(p.kind, id, r);
  const double places = r.real(0, 1);
  // Below 0.45 gives one place, up to 0.7 gives two, and anything higher gives three: the
  // vehicle's own folder, then also preview, then also base.
  s.wheel_places = places < 0.45 ? 1 : (places < 0.7 ? 2 : 3);
  s.folder_entries = r.chance(0.2);
  s.subfolders = r.chance(0.3);
  s.truck_type = std::string(p.truck_type);
  if (p.kind == K::trailer && id.find("scout") != std::string_view::npos) s.truck_type = "scout";
  return s;
}

}  // namespace haulvane::demo
