#include "demo/demo_vehicles.h"

#include <array>
#include <set>
#include <string_view>

#include "demo/cls_writer.h"
#include "demo/demo_vehicle_fields.h"
#include "demo/demo_vehicle_main.h"
#include "demo/demo_vehicle_shape.h"
#include "demo/demo_wheels.h"
#include "game/game_data.h"
#include "pak/vehicle_layout.h"
#include "vehicle/config_model.h"
#include "vehicle/wheel_places.h"

namespace haulvane::demo {
namespace {

const std::string kTrucks(pak::TRUCKS_ZIP_PREFIX);
// Trailers sit outside the trucks folder: the vehicle list never shows them,
// while the wheel model list reads every wheel file of the archive.
constexpr std::string_view kTrailers = "ssl/autogen_designer_wizard/trailers/";

// The catalogue, one truck of each kind in turn, so that the first few dozen
// ids already hold every kind of machine.
std::vector<std::string_view> mixed_catalogue() {
  const std::vector<VehicleKind>& order = vehicle_kind_order();
  std::vector<std::vector<std::string_view>> by_kind(order.size());
  for (std::string_view id : game::ALL_TRUCKS) {
    for (std::size_t k = 0; k < order.size(); ++k) {
      if (order[k] == vehicle_kind(id)) by_kind[k].push_back(id);
    }
  }
  std::vector<std::string_view> mixed;
  for (std::size_t round = 0; mixed.size() < game::ALL_TRUCKS.size(); ++round) {
    for (const std::vector<std::string_view>& ids : by_kind) {
      if (round < ids.size()) mixed.push_back(ids[round]);
    }
  }
  return mixed;
}

DemoEntry file(std::string name, std::string content) {
  return {std::move(name), std::move(content)};
}

// A binary preview picture: a DDS header and noise, not UTF-8 text.
std::string preview_picture(DemoRandom& rng) {
  std::string bytes = "DDS |";
  bytes.resize(128);
  rng.fill(bytes.data() + 5, bytes.size() - 5);
  bytes[6] = static_cast<char>(0xff);  // never valid UTF-8, whatever the noise
  return bytes;
}

std::string base_mesh_text(std::string_view id) {
  ClsWriter w;
  w.open("properties").open("geom");
  w.quoted("nameTpl", "auto_" + std::string(id) + "_base_mesh");
  w.close("GeomDesc").close();
  return w.take();
}

void add_vehicle(std::string_view id, DemoRandom rng, Coverage& coverage, DemoEntries& out,
                 DemoEntries& previews, DemoEntries& bases) {
  const VehicleShape shape = vehicle_shape(id);
  const std::string vid(id);
  const std::string folder = kTrucks + "auto_" + vid + "/";
  if (shape.folder_entries) out.push_back(file(folder, ""));
  out.push_back(file(vehicle::vehicle_main_entry(vid), vehicle_main_text(shape, rng, coverage)));
  for (const WheelType& type : shape.wheels) {
    const std::string_view model = pick_wheel_model(type.family, rng);
    std::string text = wheel_file_text(type, model, rng, coverage, shape.crlf);
    // The vehicle's own folder, the preview folder, the base folder.
    std::array<std::string, 3> places = vehicle::wheel_file_places(vid, type.name);
    if (shape.wheel_places >= 2) previews.push_back(file(std::move(places[1]), text));
    if (shape.wheel_places >= 3) bases.push_back(file(std::move(places[2]), text));
    out.push_back(file(std::move(places[0]), std::move(text)));
  }
  if (shape.subfolders) {
    if (shape.folder_entries) out.push_back(file(folder + "preview/", ""));
    out.push_back(file(folder + "preview/auto_" + vid + "_preview.dds", preview_picture(rng)));
    if (shape.folder_entries) out.push_back(file(folder + "base/", ""));
    out.push_back(file(folder + "base/auto_" + vid + "_base.cls", base_mesh_text(id)));
  }
}

// A file directly in the trucks folder: it begins with "auto_" like a vehicle
// folder but is no vehicle.
DemoEntry shared_sounds() {
  ClsWriter w;
  w.open("properties").open("prop_sound_presets");
  w.quoted("gearShiftSound", "vhc_common_gear_shift");
  w.quoted("airBrakeSound", "vhc_common_air_brake");
  w.quoted("reverseBeepSound", "vhc_common_reverse_beep");
  w.close("SoundPresets").close();
  return file(kTrucks + "auto_shared_sounds.cls", w.take());
}

void add_trailers(DemoRandom rng, Coverage& coverage, DemoEntries& out) {
  struct Trailer {
    std::string_view id;
    std::string_view model;
    int axles;
  };
  constexpr Trailer kList[] = {
      {"trailer_flatbed_2axle", "wheel_trailer_lowboy_19", 2},
      {"trailer_fuel_tank", "wheel_trailer_22", 1},
  };
  const std::string root(kTrailers);
  for (const Trailer& t : kList) {
    const std::string id(t.id);
    ClsWriter w;
    w.open("properties").open("prop_trailer_rb");
    w.integer("mass", rng.between(20, 90) * 100).integer("axleCount", t.axles);
    w.close("TrailerRigidBodyDesc").close();
    out.push_back(file(root + "auto_" + id + "/auto_" + id + ".cls", w.take()));
    const std::string wheel =
        wheel_file_text({"main", WheelFamily::trailer}, t.model, rng, coverage);
    out.push_back(file(root + "auto_" + id + "/auto_wheel_" + id + "_main.cls", wheel));
    out.push_back(file(root + "preview/auto_wheel_preview_" + id + "_main.cls", wheel));
  }
}

}  // namespace

std::vector<std::string> demo_vehicle_ids(int count) {
  std::vector<std::string> ids;
  if (count <= 0) return ids;
  const std::vector<std::string_view> catalogue = mixed_catalogue();
  ids.reserve(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
    const std::size_t n = catalogue.size();
    if (i < n) {
      ids.emplace_back(catalogue[i]);
    } else {
      // Beyond the catalogue: later models of the same trucks.
      ids.push_back(std::string(catalogue[(i - n) % n]) + "_mk" + std::to_string(2 + (i - n) / n));
    }
  }
  return ids;
}

DemoEntries demo_vehicle_entries(const std::vector<std::string>& ids, DemoRandom rng) {
  DemoEntries out, previews, bases;
  Coverage coverage;
  std::set<std::string_view> done;
  out.push_back(shared_sounds());
  for (const std::string& id : ids) {
    if (!done.insert(id).second) continue;  // one folder per vehicle, however often named
    add_vehicle(id, rng.fork("vehicle/" + id), coverage, out, previews, bases);
  }
  for (DemoEntry& e : previews) out.push_back(std::move(e));
  for (DemoEntry& e : bases) out.push_back(std::move(e));
  add_trailers(rng.fork("trailers"), coverage, out);
  return out;
}

}  // namespace haulvane::demo
