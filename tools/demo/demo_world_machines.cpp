// Machines and building: the winch controller, the construction library, the
// terraforming system and the road plans manager. Vanilla values are the ones
// the mod menu names (30 m winch at speed 3, 1.5 m dig depth, 3.2 m roads with
// 2.3 m lanes, 5 segments, 80 m and 43 m squared draw distances); beside them
// stand the forms a value rewrite has to pass over or treat with care.

#include <span>
#include <string_view>

#include "demo/demo_world_parts.h"
#include "demo/demo_world_text.h"

namespace haulvane::demo::world {
namespace {

constexpr Member kWinch[] = {
    block("prop_truck_winch_controller"),
    num("maxLength", 30),
    real("minLength", 1.5),
    num("winchPullSpeed", 3),
    num("winchReleaseSpeed", 6),
    num_in("ropeBreakForce", 60000, 90000),
    real_in("attachSearchRadius", 2.0, 3.5, 1),
    real_in("ropeStiffness", 0.6, 0.9, 2),
    word("isEngineRequired", "True"),
    quoted("ropeMaterial", "winch_rope_steel"),
    // The scout winch's reach is not whole metres: a digits rewrite takes the 22 only.
    block("scoutWinch"),
    real("maxLength", 22.5),
    num("winchPullSpeed", 2),
    quoted("__type", "WinchParams"),
    end(),
    // A tether has no length limit; -1 is no digits token and stays as it is.
    block("tetherHook"),
    num("maxLength", -1),
    num("winchPullSpeed", 1),
    quoted("__type", "WinchParams"),
    end(),
    quoted("__type", "TruckWinchControllerDesc"),
    end(),
};

struct Material {
  std::string_view resource;
  double lo, hi;
  int places;  // 0: a whole amount, written without a point
};

constexpr Material kWoodSmall[] = {{"wooden_planks", 2, 6, 0}, {"metal_beams", 1, 2, 0}};
constexpr Material kWoodLarge[] = {{"wooden_planks", 6, 12, 0}, {"metal_beams", 2, 4, 0}};
constexpr Material kMetal[] = {
    {"metal_beams", 4, 8, 0}, {"metal_rolls", 1.5, 3.5, 1}, {"bricks", 2, 4, 0}};
constexpr Material kConcrete[] = {
    {"concrete_slabs", 6, 10, 0}, {"cement", 2.5, 4.5, 1}, {"metal_beams", 2, 3, 0}};
constexpr Material kPontoon[] = {{"wooden_planks", 4, 8, 0}, {"barrels", 0.5, 2.5, 1}};
constexpr Material kRamp[] = {{"concrete_slabs", 2, 4, 0}, {"cement", 1, 2, 1}};

struct Construction {
  std::string_view id;
  std::string_view type;
  long long maximum_size;  // -1: a fixed-size construction, never a digits token
  double segment_length;
  std::span<const Material> materials;
};

constexpr Construction kConstructions[] = {
    {"bridge_wood_small", "BridgeConstructionDesc", 20, 4.0, kWoodSmall},
    {"bridge_wood_large", "BridgeConstructionDesc", 50, 4.0, kWoodLarge},
    {"bridge_metal", "BridgeConstructionDesc", 50, 6.0, kMetal},
    {"bridge_concrete", "BridgeConstructionDesc", 80, 8.0, kConcrete},
    {"bridge_pontoon", "BridgeConstructionDesc", 30, 5.0, kPontoon},
    {"ramp_concrete", "RampConstructionDesc", -1, 10.0, kRamp},
};

std::string construction_library(DemoRandom rng) {
  ClsWriter w;
  w.open("constructionLibrary").open_list("constructions");
  for (const Construction& c : kConstructions) {
    w.element().quoted("id", c.id).integer("maximumSize", c.maximum_size);
    w.real_shortest("segmentLength", c.segment_length);
    w.integer("buildTimeSec", rng.between(20, 90));
    w.open_list("materials");
    for (const Material& m : c.materials) {
      w.element().quoted("resource", m.resource);
      if (m.places == 0) {
        w.integer("amountRequired",
                  rng.between(static_cast<long long>(m.lo), static_cast<long long>(m.hi)));
      } else {
        w.real_shortest("amountRequired", rng.rounded(m.lo, m.hi, m.places));
      }
      w.quoted("__type", "ConstructionMaterial").close();
    }
    w.close().quoted("__type", c.type).close();
  }
  w.close().quoted("__type", "ConstructionLibrary").close();
  return w.take();
}

constexpr Member kTerraforming[] = {
    block("terraformingSystem"),
    real("defaultDepth", 1.5),
    real("minDepth", 0.25),
    real("maxDepth", 3.0),
    // Speeds in both number forms: a whole 2 is a decimal token too.
    num("heightChangeSpeedUp", 2),
    real("heightChangeSpeedDown", 2.5),
    real_in("heightChangeSpeed_mud", 1.2, 1.8, 1),
    // A curve, not a number: the speed scaling passes over it.
    block("heightChangeSpeedCurve"),
    real("x", 0.2),
    real("y", 1.0),
    quoted("__type", "Vector2d"),
    end(),
    real_in("brushRadius", 2.5, 4.0, 1),
    real_in("brushFalloff", 0.3, 0.6, 2),
    block("substances"),
    block("mud"),
    real_in("heightChangeSpeedScale", 1.2, 1.6, 1),
    real_in("settleTimeSec", 2.0, 4.0, 1),
    end(),
    block("sand"),
    real_in("heightChangeSpeedScale", 1.0, 1.3, 1),
    real_in("settleTimeSec", 1.0, 2.0, 1),
    end(),
    end(),
    quoted("__type", "TerraformingSystemDesc"),
    end(),
};

constexpr Member kRoadPlans[] = {
    block("roadPlansManager"),
    real("roadWidth", 3.2),
    real("offsetBetweenLanes", 2.3),
    num("maxSegmentsCount", 5),
    num("distToShowPlansSquared", 6400),
    num("distToShowZonesSquared", 1849),
    real_in("minSegmentLength", 3.0, 5.0, 1),
    real_in("maxSegmentLength", 18.0, 24.0, 1),
    num_in("maxSlopeDeg", 20, 30),
    quoted("planMaterial", "road_plan_hologram"),
    quoted("zoneMaterial", "road_zone_hologram"),
    block("planColor"),
    real("x", 0.2),
    real("y", 0.8),
    real("z", 1.0),
    quoted("__type", "Vector3d"),
    end(),
    quoted("__type", "RoadPlansManagerDesc"),
    end(),
};

}  // namespace

DemoEntries machine_entries(DemoRandom rng) {
  return {
      // The .prop files come from another tool of the game: one blank around
      // "=" and CRLF line ends.
      {"ssl/trucks/prop_truck_winch_controller.prop",
       table_text(kWinch, rng.fork("winch"), " = ", "\r\n")},
      {"ssl/autogen_designer_wizard/constructions/auto_construction_library.sso",
       construction_library(rng.fork("constructions"))},
      {"ssl/autogen_designer_wizard/terraforming/auto_terraforming_system.sso",
       table_text(kTerraforming, rng.fork("terraforming"))},
      {"ssl/autogen_designer_wizard/road_planning/auto_road_plans_manager.sso",
       table_text(kRoadPlans, rng.fork("road_plans"))},
  };
}

}  // namespace haulvane::demo::world
