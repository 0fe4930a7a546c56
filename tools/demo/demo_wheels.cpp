/*
 * Writes the text of one wheel file. A family profile supplies the model names and the width,
 * radius and mass ranges. wheel_file_text writes the geom block, then prop_truck_wheel opening
 * with width, radius and mass, then optional members and a deformProperties block, and finally the
 * friction table from write_friction. Optional members are kept or dropped by coverage.take calls,
 * each with its own chance, all on the one rng, so the order of calls fixes which values later
 * fields get.
 */
#include "demo/demo_wheels.h"

#include <cmath>

namespace haulvane::demo {
namespace {

// The models pick_wheel_model chooses from, and the width, radius and mass ranges, per wheel
// family.
struct FamilyProfile {
  WheelFamily family;
  std::string_view models;  // "|" separated nameTpl choices
  double width_lo, width_hi;
  double radius_lo, radius_hi;
  double mass_lo, mass_hi;
};

constexpr FamilyProfile kFamilies[] = {
    {WheelFamily::scout, "wheel_scout_mud_35|wheel_scout_offroad_38|wheel_scout_allterrain_33", 0.3,
     0.45, 0.45, 0.6, 40, 90},
    {WheelFamily::truck, "wheel_truck_highway_22|wheel_truck_offroad_44|wheel_truck_mudtires_48",
     0.35, 0.55, 0.55, 0.75, 100, 220},
    {WheelFamily::heavy, "wheel_heavy_offroad_53|wheel_heavy_mining_63|wheel_heavy_allterrain_56",
     0.6, 0.9, 0.8, 1.2, 300, 700},
    {WheelFamily::tracks, "wheel_tracks_2x|wheel_dozer_tracks|wheel_tracks_heavy", 0.5, 0.9, 0.4,
     0.7, 300, 900},
    {WheelFamily::drum, "wheel_katok_drum|wheel_asphalt_roller_smooth", 1.5, 2.2, 0.6, 0.9, 1500,
     4000},
    {WheelFamily::trailer, "wheel_trailer_22|wheel_trailer_offroad_28", 0.3, 0.45, 0.5, 0.65, 80,
     160},
};

// Every family has a row, so the fallback to the first row is reached only for a value outside the
// enumerators.
const FamilyProfile& family_of(WheelFamily f) {
  for (const FamilyProfile& p : kFamilies) {
    if (p.family == f) return p;
  }
  return kFamilies[0];
}

// prop_truck_wheel after width, radius and mass.
constexpr FieldSpec kWheelRest[] = {
    real("radiusOffset", -0.05, 0.05, 3).opt(0.4),
    real("rearMassMultiplier", 0.8, 1.5).opt(0.4),
    real("substanceFriction", 0.5, 1.5),  // the friction surfaces repeat this name
    real("sidewaysFrictionMultiplier", 0.6, 1.4).opt(0.7),
    real("softForceScale", 0.1, 1).opt(0.5),
    flag("isSoftContactEnableForStaticOnly", 0.3).opt(0.4),
    flag("isSoftContactEnabled", 0.7).opt(0.6),
    flag("activateCriticalCollisionTypeOnInit", 0.2).opt(0.3),
    flag("deformEnable", 0.7).opt(0.6),
};

constexpr FieldSpec kDeform[] = {
    real("additionalDeformDepth", 0.01, 0.15, 3).opt(0.8),
    real("deformDepthHeightCoeff", 0.2, 1).opt(0.7),
    real("deformDepthPerperdicularMaxDumpOffset", 0.01, 0.2, 3).opt(0.5),
};

// presence is the chance passed to coverage.take for writing this surface's block at all.
struct Surface {
  std::string_view name;
  double lo, hi;  // frictionValue
  double presence;
};

// The game's nine surfaces and one that the defaults scan does not record.
constexpr Surface kSurfaces[] = {
    {"default", 0.9, 1.3, 1.0},   {"asphalt", 1.0, 1.4, 0.7}, {"sand", 0.6, 0.9, 0.7},
    {"grass", 0.7, 1.0, 0.7},     {"ground", 0.7, 1.0, 0.7},  {"sub_mud", 0.3, 0.6, 0.6},
    {"mud_grass", 0.4, 0.7, 0.6}, {"gravel", 0.8, 1.1, 0.7},  {"mud_sand", 0.4, 0.7, 0.6},
    {"snow", 0.5, 0.8, 0.15},
};

// Each wheel has one set of fields for all its surfaces: a field missing from
// one surface is missing from the later ones too, so that a path to it never
// runs on into the next surface.
void write_friction(ClsWriter& w, DemoRandom& rng, Coverage& coverage) {
  // Decided once per wheel, before the loop, so every written surface carries the same optional
  // fields.
  const bool substance = coverage.take("friction.substanceFriction", 0.8, rng);
  const bool deformation = coverage.take("friction.terrainDeformationFactor", 0.6, rng);
  w.open("prop_truck_friction_updater").open("frictionMaterialsList");
  for (const Surface& s : kSurfaces) {
    // A surface that is left out writes nothing, not even an empty block.
    if (!coverage.take("friction." + std::string(s.name), s.presence, rng)) continue;
    w.open(s.name).real("frictionValue", rng.rounded(s.lo, s.hi, 2));
    if (substance) w.real("substanceFriction", rng.rounded(0.4, 1.2, 2));
    if (deformation) w.real("terrainDeformationFactor", rng.rounded(0.1, 1.5, 2));
    w.close("FrictionMaterial");
  }
  // The first close ends frictionMaterialsList, and the second ends the updater block with its
  // type.
  w.close().close("TruckFrictionUpdater");
}

}  // namespace

std::string_view pick_wheel_model(WheelFamily family, DemoRandom& rng) {
  return pick_choice(family_of(family).models, rng);
}

std::string wheel_file_text(const WheelType& type, std::string_view name_tpl, DemoRandom& rng,
                            Coverage& coverage, bool crlf) {
  const FamilyProfile& f = family_of(type.family);
  FieldContext ctx{rng, coverage};
  ClsWriter w(kClsSeparator, crlf ? "\r\n" : "\n");
  w.open("properties");
  w.open("geom").quoted("nameTpl", name_tpl).close();

  w.open("prop_truck_wheel");
  // Drawn once and kept, so that geomRadius (95 to 100 percent of it) and rimRadius (55 to 75
  // percent) derive from it. A radius of 0.6 with a factor of 0.65 gives a rimRadius of 0.39.
  const double radius = rng.rounded(f.radius_lo, f.radius_hi, 3);
  w.real("width", rng.rounded(f.width_lo, f.width_hi, 3)).real("radius", radius);
  if (coverage.take("wheel.geomRadius", 0.8, rng)) {
    w.real("geomRadius", round_places(radius * rng.real(0.95, 1.0), 3));
  }
  if (coverage.take("wheel.rimRadius", 0.6, rng)) {
    w.real("rimRadius", round_places(radius * rng.real(0.55, 0.75), 3));
  }
  // Mass is drawn as a real and written rounded to the nearest whole number.
  w.integer("mass", std::llround(rng.real(f.mass_lo, f.mass_hi)));
  write_fields(w, kWheelRest, "wheel", ctx);
  if (coverage.take("wheel.deformProperties", 0.8, rng)) {
    w.open("deformProperties");
    write_fields(w, kDeform, "wheel.deformProperties", ctx);
    // A double-tire wheel always writes isDoubleTire True once the deform block exists, and the
    // short circuit then skips the coverage.take call. Other wheels may write False.
    if (type.double_tire || coverage.take("wheel.deformProperties.isDoubleTire", 0.6, rng)) {
      w.boolean("isDoubleTire", type.double_tire);
    }
    w.close("WheelDeformProperties");
  }
  w.close("TruckWheelDesc");

  write_friction(w, rng, coverage);
  w.close();
  return w.take();
}

}  // namespace haulvane::demo
