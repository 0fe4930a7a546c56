// The marks of the vehicle list on the ~1 GiB demo pak (150 vehicles): the
// count of values that differ from the defaults over every vehicle, against a
// plain load of every vehicle (what the count builds on), both served from the
// text cache after a scan and a refresh, best of several trials in the same
// run; and the value ranges of the scanned defaults.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include "bench_support.h"
#include "core/json_text.h"
#include "demo/demo_install.h"
#include "editor.h"
#include "vehicle/pak_scan.h"
#include "vehicle/value_ranges.h"
#include "vehicle/vehicle_differences.h"
#include "vehicle/vehicle_load.h"
#include "vehicle/vehicle_refresh.h"

namespace fs = std::filesystem;
using namespace haulvane;

namespace {

constexpr int kTrials = 5;

double best_of(const std::function<void()>& run) {
  double best = 1e9;
  for (int i = 0; i < kTrials; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    run();
    best = std::min(best, bench::seconds_since(t0));
  }
  return best;
}

// Runs a stream producer to its end, dropping the events.
void drain(const std::function<void(app::EventSink&)>& producer) {
  app::LineEventSink events([](std::string_view) { return true; });
  producer(events);
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path work = fs::absolute(bench::work_folder(argc, argv));
  const demo::DemoInstallation inst = bench::shared_demo(work);
  const fs::path root = work / "vehicle-marks";
  fs::remove_all(root);
  Editor editor(bench::bench_environment(root / "LocalAppData", root / "resources"));
  editor.locator().set_game_pak_path(inst.pak.string());
  vehicle::VehicleEditor& vehicles = editor.vehicles();

  // The scan writes the defaults the counts compare with; the refresh fills the text cache.
  drain([&](app::EventSink& e) { vehicle::scan_pak_defaults(vehicles, e); });
  drain([&](app::EventSink& e) { vehicle::refresh_stream(vehicles, e); });
  const vehicle::DefaultsMap defaults = vehicles.defaults()._load_vehicle_defaults();

  JsonObject edited;
  const double loads = best_of([&] {
    for (const auto& kv : *defaults) vehicle::vehicle_load(vehicles, kv.key());
  });
  const double marks = best_of([&] { edited = vehicle::edited_vehicles(vehicles); });
  JsonObject ranges;
  const double range_time = best_of([&] { ranges = vehicle::value_ranges(*defaults); });

  // Right after a scan every vehicle holds its defaults.
  if (defaults->size() < 100 || !edited.at("vehicles").as_object().empty() ||
      ranges.at("ranges").as_object().empty()) {
    std::cerr << "unexpected: " << defaults->size() << " vehicles, edited "
              << json_text::compact(edited) << "\n";
    return 1;
  }
  std::fprintf(stderr,
               "vehicle marks: %zu vehicles, loads %.1f ms, edited counts %.1f ms, "
               "value ranges %.1f ms\n",
               defaults->size(), loads * 1e3, marks * 1e3, range_time * 1e3);
  std::printf("BENCH name=vehicle_edited_marks_vs_loads value=%.2f unit=x target=<=1.5\n",
              marks / loads);
  std::printf("BENCH name=vehicle_edited_marks_all value=%.1f unit=ms target=<=2000\n",
              marks * 1e3);
  std::printf("BENCH name=vehicle_value_ranges_all value=%.1f unit=ms target=<=200\n",
              range_time * 1e3);
  fs::remove_all(root);
  return 0;
}
