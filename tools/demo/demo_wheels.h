#pragma once
// Wheel files of the demo vehicles: the wheel model (geom.nameTpl), the
// prop_truck_wheel values and the friction table per surface. Width, radius and
// mass open the prop_truck_wheel block, before any nested block, as the wheel
// model list reads them from the text.

#include <string>
#include <string_view>

#include "demo/demo_random.h"
#include "demo/demo_vehicle_fields.h"
#include "demo/demo_vehicle_shape.h"

namespace haulvane::demo {

// A wheel model of the family, as wheel files name it in nameTpl. Tracks,
// rollers and drums have names that mark them as track-like.
std::string_view pick_wheel_model(WheelFamily family, DemoRandom& rng);

// The text of one wheel file for `type` with model `name_tpl`.
std::string wheel_file_text(const WheelType& type, std::string_view name_tpl, DemoRandom& rng,
                            Coverage& coverage, bool crlf = false);

}  // namespace haulvane::demo
