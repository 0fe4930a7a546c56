// Effects: the weather presets (rain, the map 09 sandstorm, wind storms, plus
// presets no mod touches), the wheel trail and the game session file with its
// particle limits, spawn probabilities and every particle block.

#include <span>
#include <string_view>

#include "demo/demo_world_parts.h"
#include "demo/demo_world_text.h"

namespace haulvane::demo::world {
namespace {

constexpr Member kRain[] = {
    block("preset"),
    word("enabled", "True"),
    word("near_rain_enabled", "True"),
    word("far_rain_enabled", "True"),
    word("rain_fog_enabled", "True"),
    word("rain_drops_enabled", "True"),
    word("rain_water_ripples_enabled", "True"),
    real_in("intensity", 0.6, 1.0, 2),
    real_in("wetnessMax", 0.7, 1.0, 2),
    real_in("fogDensity", 0.02, 0.06, 3),
    num_in("dropsPerSecond", 1800, 4000),
    quoted("__type__", "rain"),
    end(),
};

constexpr Member kSandstorm[] = {
    block("preset"),
    word("enabled", "True"),
    word("rain_fog_enabled", "True"),
    word("rain_drops_enabled", "True"),
    real_in("wetnessMax", 0.0, 0.1, 2),
    block("fogColor"),
    real("x", 0.76),
    real("y", 0.6),
    real("z", 0.42),
    quoted("__type", "Vector3d"),
    end(),
    quoted("__type__", "rain"),
    end(),
};

constexpr Member kWind[] = {
    block("preset"),
    block("windParams"),
    word("enabled", "True"),
    real_in("speed", 12.0, 24.0, 1),
    real_in("gustiness", 0.4, 0.9, 2),
    real_in("directionDeg", 0.0, 359.0, 0),
    end(),
    quoted("__type__", "wind"),
    end(),
};

struct Preset {
  std::string_view entry;
  std::span<const Member> table;
};

// The first six are the ones the weather mod replaces; the last two stay.
constexpr Preset kPresets[] = {
    {"presets/data/rain_presets/heavy_rain.s3dprs", kRain},
    {"presets/data/rain_presets/medium_rain.s3dprs", kRain},
    {"presets/data/rain_presets/heavy_rain_prestorm.s3dprs", kRain},
    {"presets/data/rb_map_09_dyn/sandstorm/rain.s3dprs", kSandstorm},
    {"presets/data/standart_wind_presets/storm.s3dprs", kWind},
    {"presets/data/standart_wind_presets/storm_fast.s3dprs", kWind},
    {"presets/data/rain_presets/light_rain.s3dprs", kRain},
    {"presets/data/standart_wind_presets/breeze.s3dprs", kWind},
};

constexpr Member kWheelTrail[] = {
    block("wheelTrail"),
    num("timeLifeSeg", 30000),
    num("maxTrailLength", 20000),
    real("maxSegLength", 0.4),
    real("minSegLength", 0.1),
    real("distTranspMax", 25.0),
    real("distTranspMin", 5.0),
    real("parallaxScale", 2.4),
    quoted("material", "wheel_trail_mud"),
    // The height that counts comes before any nested block closes; the fade's
    // and the snow trail's heights are others.
    block("projection"),
    real("height", 0.6),
    real_in("depthBias", 0.005, 0.02, 3),
    block("fade"),
    real_in("height", 0.15, 0.3, 2),
    real("power", 1.5),
    end(),
    quoted("__type", "TrailProjection"),
    end(),
    block("snowTrail"),
    quoted("material", "wheel_trail_snow"),
    block("projection"),
    real_in("height", 0.3, 0.45, 2),
    quoted("__type", "TrailProjection"),
    end(),
    end(),
    quoted("__type", "WheelTrailDesc"),
    end(),
};

// Particle blocks come in text order mud, wheel mud, plant mud, asphalt, raw
// asphalt, sand. Each named block holds the field its rewrite looks for;
// fields of the same name elsewhere (the wheel mud's maxLifetime, the mud's and
// the sand's lifeTimeRange) belong to blocks no rewrite aims at.
constexpr Member kGameSession[] = {
    block("gameSession"),
    num("autosaveIntervalSec", 300),
    num_in("physicsSubsteps", 2, 4),
    real("timeOfDayScale", 1.0),
    block("particles"),
    num("commonLimit", 600),
    num("mudLimit", 600),
    num("plantMudLimit", 500),
    num("wheelMudLimit", 500),
    num("asphaltLimit", 650),
    num("rawAsphaltLimit", 600),
    real("physMudParticlesSpawnProbability", 0.4),
    real("physWheelMudParticlesSpawnProbability", 0.4),
    real("physAsphaltParticlesSpawnProbability", 0.3),
    real("sandFlatteningParticlesSpawnProbability", 0.3),
    block("mudParticleInfo"),
    // A nested block before the lifetime: the field search runs across braces.
    block("color"),
    real("x", 0.32),
    real("y", 0.25),
    real("z", 0.18),
    quoted("__type", "Vector3d"),
    end(),
    num("maxLifetime", 55),
    block("lifeTimeRange"),
    num_in("x", 35, 45),
    num("y", 55),
    quoted("__type", "Vector2d"),
    end(),
    real("substanceDepth", 0.05),
    real_in("mass", 0.8, 1.6, 2),
    quoted("__type", "PhysParticleInfo"),
    end(),
    block("wheelMudParticleInfo"),
    real("maxMovedDistance", 0.15),
    num_in("maxLifetime", 15, 25),
    real("substanceDepth", 0.05),
    real_in("mass", 0.2, 0.5, 2),
    quoted("__type", "PhysParticleInfo"),
    end(),
    block("plantMudParticleInfo"),
    real_in("mass", 0.1, 0.3, 2),
    block("lifeTimeRange"),
    num("x", 50),
    num("y", 55),
    quoted("__type", "Vector2d"),
    end(),
    quoted("__type", "PhysParticleInfo"),
    end(),
    block("asphaltParticleInfo"),
    num("maxLifeTime", 55),
    real_in("mass", 1.0, 2.0, 2),
    quoted("__type", "PhysParticleInfo"),
    end(),
    block("rawAsphaltParticleInfo"),
    block("lifeTimeRange"),
    num("x", 5),
    num("y", 8),
    quoted("__type", "Vector2d"),
    end(),
    real_in("mass", 1.0, 2.0, 2),
    quoted("__type", "PhysParticleInfo"),
    end(),
    block("sandParticleInfo"),
    num_in("maxLifetime", 25, 35),
    block("lifeTimeRange"),
    num("x", 10),
    num("y", 15),
    quoted("__type", "Vector2d"),
    end(),
    quoted("__type", "PhysParticleInfo"),
    end(),
    end(),
    quoted("__type", "GameSessionDesc"),
    end(),
};

}  // namespace

DemoEntries effect_entries(DemoRandom rng) {
  DemoEntries out;
  for (const Preset& p : kPresets) {
    out.push_back({std::string(p.entry), table_text(p.table, rng.fork(p.entry))});
  }
  out.push_back(
      {"ssl/game/truck/wheel/wheel_trail.cls", table_text(kWheelTrail, rng.fork("wheel_trail"))});
  out.push_back({"ssl/main/game_session/game_session.sso",
                 table_text(kGameSession, rng.fork("game_session"))});
  return out;
}

}  // namespace haulvane::demo::world
