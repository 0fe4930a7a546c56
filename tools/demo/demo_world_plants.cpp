// Plants: the plant rigid body, the bush physics, the harvester cut zone, the
// bush entity files and the static big trees. The bush folder holds every form
// the bush rewrite tells apart: all three break values, some of them, a value
// that is no number, none at all, and a file that is no .sso.

#include <span>
#include <string>
#include <string_view>

#include "demo/demo_world_parts.h"
#include "demo/demo_world_text.h"

namespace haulvane::demo::world {
namespace {

constexpr Member kPlantRb[] = {
    block("prop_phys_plant_rb"),
    num("termDelayAfterBrokenRootSec", 6),
    real_in("breakImpulse", 800.0, 1400.0, 0),
    real_in("fallDamping", 0.3, 0.5, 2),
    word("isWinchable", "False"),
    // Palms lie longer before they go.
    block("palm"),
    num("termDelayAfterBrokenRootSec", 10),
    real_in("fallDamping", 0.5, 0.7, 2),
    end(),
    quoted("__type", "PhysPlantRbDesc"),
    end(),
};

// The dissolve timings are flat keys with periods in them.
constexpr Member kPhysBush[] = {
    block("phys_bush"),
    real_in("mass", 20.0, 40.0, 1),
    real_in("stiffness", 0.4, 0.7, 2),
    block("dissolve"),
    real("Delay_1.duration.def", 1.0),
    real("Delay_1.duration.min", 0.5),
    real("Delay_1.duration.max", 2.0),
    real("Fade_1.duration.def", 2.5),
    end(),
    quoted("__type", "PhysBushDesc"),
    end(),
};

constexpr Member kCutZone[] = {
    block("prop_cut_zone_controller"),
    real("scale", 1.8),
    real_in("zoneHeight", 2.5, 3.5, 1),
    // Ends in "scale" and is rewritten with it.
    real("visual_scale", 1.0),
    // A vector, no number after "=": passed over.
    block("marker"),
    block("scale"),
    real("x", 1.0),
    real("y", 0.2),
    real("z", 1.0),
    quoted("__type", "Vector3d"),
    end(),
    end(),
    quoted("__type", "CutZoneControllerDesc"),
    end(),
};

// How a bush file holds one of the three break values.
enum class Has { No, Number, Range };

struct Bush {
  std::string_view entry;
  Has offset, angle, mass;
};

constexpr std::string_view kBushPrefix = "ssl/plants/ecs/bushes/";

constexpr Bush kBushes[] = {
    {"bush_hazel_01_ecs.sso", Has::Number, Has::Number, Has::Number},
    {"bush_juniper_02_ecs.sso", Has::No, Has::Number, Has::Number},
    {"bush_dry_03_ecs.sso", Has::Number, Has::No, Has::No},
    {"bush_willow_04_ecs.sso", Has::No, Has::Range, Has::No},
    {"bush_fern_05_ecs.sso", Has::No, Has::No, Has::No},
    {"tundra/bush_tundra_01_ecs.sso", Has::Number, Has::Number, Has::Number},
    {"bush_breakable_common.cls", Has::Number, Has::Number, Has::Number},
};

void break_value(ClsWriter& w, std::string_view key, Has has, double lo, double hi, int places,
                 DemoRandom& rng) {
  if (has == Has::Number) {
    if (places == 0) {
      w.integer(key, rng.between(static_cast<long long>(lo), static_cast<long long>(hi)));
    } else {
      w.real_shortest(key, rng.rounded(lo, hi, places));
    }
  } else if (has == Has::Range) {
    w.open(key)
        .integer("min", static_cast<long long>(lo))
        .integer("max", static_cast<long long>(hi));
    w.quoted("__type", "RangeInt").close();
  }
}

// The object's name: the file name without its folder, ".sso" and "_ecs".
std::string file_stem(std::string_view entry) {
  std::string name(entry.substr(entry.rfind('/') + 1));
  name = name.substr(0, name.find('.'));
  if (name.ends_with("_ecs")) name.resize(name.size() - 4);
  return name;
}

std::string bush_file(const Bush& b, DemoRandom rng) {
  const std::string name = file_stem(b.entry);
  ClsWriter w;
  w.open("entity").quoted("name", name).open_list("components");
  w.element().quoted("mesh", "plants/bushes/" + name + ".mesh");
  w.integer("lodDistance", rng.between(40, 90)).quoted("__type", "EcsStaticMeshComponent").close();
  if (b.offset != Has::No || b.angle != Has::No || b.mass != Has::No) {
    w.element();
    break_value(w, "breakOffset", b.offset, 0.15, 0.4, 2, rng);
    break_value(w, "breakAngle", b.angle, 30, 60, 0, rng);
    break_value(w, "brokenMass", b.mass, 40, 150, 0, rng);
    w.quoted("__type", "EcsBreakableBushComponent").close();
  } else {
    w.element().token("isWalkThrough", "True").quoted("__type", "EcsGroundCoverComponent").close();
  }
  w.close().quoted("__type", "EcsEntityDesc").close();
  return w.take();
}

constexpr std::string_view kTreePrefix = "ssl/plants/ecs/static_big_trees/";

// The nine the interactive trees mod replaces, then two it leaves.
constexpr std::string_view kTrees[] = {
    "conifer_01_nobase_ecs.sso",
    "conifer_04_nobase_ecs.sso",
    "conifer_06_nobase_ecs.sso",
    "conifer_dry_2_ecs.sso",
    "palm_phoenix_stump_01_storm_ecs.sso",
    "pine_01_rus_ecs.sso",
    "pine_02_rus_ecs.sso",
    "pine_04_rus_ecs.sso",
    "tree_conifer_stump_01_storm_ecs.sso",
    "birch_01_ecs.sso",
    "oak_02_ecs.sso",
};

std::string tree_file(std::string_view file, DemoRandom rng) {
  const std::string name = file_stem(file);
  ClsWriter w;
  w.open("entity").quoted("name", name).open_list("components");
  w.element().quoted("mesh", "plants/trees/" + name + ".mesh");
  const long long lod = rng.between(60, 120);
  w.token("lodDistances", "[ " + std::to_string(lod) + ", " + std::to_string(lod * 3) + ", " +
                              std::to_string(lod * 8) + " ]");
  w.quoted("__type", "EcsStaticMeshComponent").close();
  w.element().quoted("shape", "capsule").real_shortest("radius", rng.rounded(0.3, 0.8, 2));
  w.real_shortest("height", rng.rounded(12, 28, 1))
      .quoted("__type", "EcsStaticCollisionComponent")
      .close();
  w.close().quoted("__type", "EcsEntityDesc").close();
  return w.take();
}

}  // namespace

DemoEntries plant_entries(DemoRandom rng) {
  DemoEntries out = {
      {"ssl/plants/prop_phys_plant_rb.prop",
       table_text(kPlantRb, rng.fork("plant_rb"), " = ", "\r\n")},
      {"ssl/plants/phys_bush.cls", table_text(kPhysBush, rng.fork("phys_bush"))},
      {"ssl/plants/prop_cut_zone_controller.prop",
       table_text(kCutZone, rng.fork("cut_zone"), " = ", "\r\n")},
  };
  for (const Bush& b : kBushes) {
    out.push_back(
        {std::string(kBushPrefix) + std::string(b.entry), bush_file(b, rng.fork(b.entry))});
  }
  for (std::string_view t : kTrees) {
    out.push_back({std::string(kTreePrefix) + std::string(t), tree_file(t, rng.fork(t))});
  }
  return out;
}

}  // namespace haulvane::demo::world
