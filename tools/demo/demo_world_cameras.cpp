// Cameras: the eagle (top-down) camera, the vehicle camera parameters with
// their zoom stops, the two follow camera files, the third-person field-of-view
// slider and the camera shake list. Vanilla is what the mod menu calls vanilla:
// eagle zoom 60 m to 2500 m at speed 200; six follow-camera stops from 9 m to
// 19 m with the field of view going from 67 to 62; a slider up to 80.

#include <string>
#include <string_view>

#include "demo/demo_world_parts.h"
#include "demo/demo_world_text.h"

namespace haulvane::demo::world {
namespace {

struct ZoomLevel {
  long long lo, hi;  // distance in metres
  long long pitch;
};

// The first and the last distance are the zoom limits; those between are stops.
constexpr ZoomLevel kEagleZoom[] = {
    {60, 60, -70}, {250, 400, -62}, {900, 1400, -55}, {2500, 2500, -50}};

std::string eagle_camera(DemoRandom rng) {
  ClsWriter w;
  w.open("eagleCameraController").integer("speedScale", 200);
  w.real_shortest("rotationSpeed", rng.rounded(1.2, 1.8, 1))
      .real_shortest("zoomLerpSpeed", rng.rounded(4, 6, 1));
  // Edge scrolling pans at the same speed.
  w.open("edgeScroll").integer("borderPx", 12).integer("speedScale", 200);
  w.quoted("__type", "EagleEdgeScroll").close();
  w.open_list("zoomLevels");
  for (const ZoomLevel& z : kEagleZoom) {
    w.element().integer("distance", rng.between(z.lo, z.hi)).integer("pitchDeg", z.pitch);
    w.quoted("__type", "EagleCameraZoomLevel").close();
  }
  w.close().quoted("__type", "EagleCameraControllerDesc").close();
  return w.take();
}

// The game's own stops: near 9, far 19, six steps, fov 67 to 62. Written in the
// same layout the third-person camera mod writes its stops in, at the top level.
void scroll_points(ClsWriter& w) {
  constexpr int kSteps = 6;
  constexpr double kNear = 9, kFar = 19, kFovNear = 67, kFovFar = 62;
  w.open("scrollPoints");
  for (int i = 0; i < kSteps; ++i) {
    const double t = static_cast<double>(i) / (kSteps - 1);
    w.open(std::string(1, '"').append(std::to_string(i)).append(1, '"'));
    w.real_shortest("distance", round_places(kNear + (kFar - kNear) * t, 2));
    w.real_shortest("fov", round_places(kFovNear + (kFovFar - kFovNear) * t, 2));
    w.real_shortest("followTerrainOffset", round_places(2.2 + 2.0 * t, 2));
    if (i > 0)
      w.open("offset").real_shortest("y", round_places(t, 2)).quoted("__type", "Vector3d").close();
    w.quoted("__type", "RbVehicleCameraScrollPoint").close();
  }
  w.close();
}

constexpr Member kCameraParamsHead[] = {
    real("followTimeout", 2.5),
    // Whole, as the game writes it; still a decimal token.
    num("minSpeedToFollow", 3),
    real_in("followLerpSpeed", 2.0, 3.0, 1),
    real_in("fovLerpSpeed", 2.5, 3.5, 1),
};

// interestPointLerpSpeed follows the stops directly: the zoom rewrite replaces
// everything from the stops up to it.
constexpr Member kCameraParamsTail[] = {
    real("interestPointLerpSpeed", 4.0),
    block("interestPointOffset"),
    real_in("y", 1.0, 1.5, 2),
    quoted("__type", "Vector3d"),
    end(),
    real_in("collisionRadius", 0.25, 0.4, 2),
    quoted("__type", "RbVehicleCameraParams"),
};

std::string camera_params(DemoRandom rng) {
  ClsWriter w;
  write_members(w, kCameraParamsHead, rng);
  scroll_points(w);
  write_members(w, kCameraParamsTail, rng);
  return w.take();
}

// Members of both follow camera files, inside their outer block.
constexpr Member kFollowCamera[] = {
    // A collision probe distance first: "distance", but not at a word start.
    block("collision"),
    real_in("probe_distance", 0.3, 0.5, 2),
    real("radius", 0.25),
    word("isEnabled", "True"),
    quoted("__type", "CameraCollisionParams"),
    end(),
    real_in("distance", 12.0, 15.0, 1),
    real_in("upDistanceShift", 17.0, 19.0, 1),
    real_in("downDistanceShift", 15.0, 17.0, 1),
    real("minDistance", 9.0),
    real("maxDistance", 19.0),
    num("minConstraintRotationPitch", -15),
    num("maxConstraintRotationPitch", 65),
    real_in("rotationLerpSpeed", 4.0, 6.0, 1),
    // A second, closer view: its distance is not the camera's distance.
    block("closeUp"),
    real_in("distance", 5.0, 7.0, 1),
    real_in("upDistanceShift", 1.0, 2.0, 1),
    real_in("downDistanceShift", 0.5, 1.5, 1),
    quoted("__type", "CameraCloseUpParams"),
    end(),
};

std::string follow_camera(std::string_view type, DemoRandom rng) {
  ClsWriter w;
  w.open("gameCameraVehicle");
  write_members(w, kFollowCamera, rng);
  w.close(type);
  return w.take();
}

constexpr Member kFovSlider[] = {
    block("uiOneSettingSlider"),
    quoted("settingName", "fov_third_person_camera"),
    quoted("label", "UI_SETTINGS_CAMERA_FOV_THIRD_PERSON"),
    num("minValue", 50),
    num("maxValue", 80),
    num("step", 1),
    num("defaultValue", 67),
    // The track is drawn in percent; its maxValue is not the setting's.
    block("track"),
    num("minValue", 0),
    num("maxValue", 100),
    real("height", 6.0),
    quoted("__type", "UiSliderTrack"),
    end(),
    quoted("__type", "UiOneSettingSlider"),
    end(),
};

constexpr Member kShakeList[] = {
    block("shakeList"),
    // A mention of afk_pause that is no block opening.
    word("blendOrder", R"([ "engine_idle", "rough_road", "afk_pause", "landing" ])"),
    block("shakes"),
    block("engine_idle"),
    word("isEnabled", "True"),
    real_in("amplitude", 0.01, 0.03, 3),
    real_in("frequency", 18.0, 26.0, 1),
    quoted("__type", "CameraShakeDesc"),
    end(),
    block("rough_road"),
    word("isEnabled", "True"),
    real_in("amplitude", 0.05, 0.12, 3),
    real_in("frequency", 6.0, 10.0, 1),
    quoted("__type", "CameraShakeDesc"),
    end(),
    // The idle shake, with layers of its own nested inside.
    block("afk_pause"),
    word("isEnabled", "True"),
    real_in("startDelaySec", 20.0, 40.0, 0),
    block("layers"),
    block("breathing"),
    word("isEnabled", "True"),
    real_in("amplitude", 0.004, 0.01, 3),
    real_in("frequency", 0.2, 0.4, 2),
    quoted("__type", "CameraShakeLayer"),
    end(),
    block("sway"),
    word("isEnabled", "True"),
    real_in("amplitude", 0.01, 0.02, 3),
    quoted("__type", "CameraShakeLayer"),
    end(),
    block("blink"),
    word("isEnabled", "False"),
    quoted("__type", "CameraShakeLayer"),
    end(),
    end(),
    quoted("__type", "CameraShakeDesc"),
    end(),
    block("landing"),
    word("isEnabled", "True"),
    real_in("amplitude", 0.2, 0.4, 2),
    quoted("__type", "CameraShakeDesc"),
    end(),
    end(),
    quoted("__type", "CameraShakeList"),
    end(),
};

}  // namespace

DemoEntries camera_entries(DemoRandom rng) {
  return {
      {"ssl/autogen_designer_wizard/camera/auto_eagle_camera_controller.sso",
       eagle_camera(rng.fork("eagle"))},
      {"ssl/camera/rb_vehicle_camera_params.sso", camera_params(rng.fork("camera_params"))},
      {"ssl/camera/game_camera_vehicle_third_person.sso",
       follow_camera("GameCameraVehicleThirdPerson", rng.fork("third_person"))},
      {"ssl/autogen_designer_wizard/camera/auto_game_camera/auto_game_camera_vehicle.sso",
       follow_camera("GameCameraVehicle", rng.fork("game_camera_vehicle"))},
      {"ssl/ui_controllers/screen_settings/camera/"
       "ui_one_setting_slider_fov_third_person_camera.sso",
       table_text(kFovSlider, rng.fork("fov_slider"))},
      {"ssl/autogen_designer_wizard/camera/shakes/auto_shake_list_project.sso",
       table_text(kShakeList, rng.fork("shakes"))},
  };
}

}  // namespace haulvane::demo::world
