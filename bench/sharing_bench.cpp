// Editor snapshots on the ~1 GiB demo pak with 150 vehicles: (1) the snapshot
// build over every vehicle (reading, parsing and comparing each main file and
// each wheel's own file with the defaults) against Python's zipfile merely
// reading the same entries, and (2) applying a snapshot that changes all 150
// vehicles, main files and wheels in one rewrite, against one `cp` of the pak
// over an existing copy. Both are measured in the same run, page cache warm.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "core/json_access.h"
#include "core/json_text.h"
#include "editor.h"
#include "pak/entry_source.h"
#include "sharing/snapshot_service.h"
#include "sharing/snapshots.h"
#include "vehicle/config_model.h"
#include "vehicle/pak_scan.h"
#include "vehicle/wheel_places.h"

namespace fs = std::filesystem;
using namespace haulvane;

namespace {

constexpr int kTrials = 3;
// After each step's sync, time for a disk cache below this machine to drain.
constexpr std::chrono::seconds kSettle{2};

using bench::run_or_exit;
using bench::seconds_since;
using bench::shell_quoted;

constexpr std::string_view kTorque = "properties.prop_truck_rb.engine.params.torque";
constexpr std::string_view kRadius = "properties.prop_truck_wheel.radius";

// Opens the archive and reads each named entry that it holds, nothing more.
constexpr const char* kPythonScript = R"(import sys, time, zipfile
pak, names = sys.argv[1], open(sys.argv[2], encoding="utf-8").read().split("\n")

def run():
    read = 0
    with zipfile.ZipFile(pak) as zf:
        present = set(zf.namelist())
        for name in names:
            if name in present:
                zf.read(name)
                read += 1
    return read

best, read = 1e9, 0
for _ in range(3):
    t0 = time.perf_counter()
    read = run()
    best = min(best, time.perf_counter() - t0)
print(best, read)
)";

double best_of(const std::function<void()>& run) {
  double best = 1e9;
  for (int i = 0; i < kTrials; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    run();
    best = std::min(best, seconds_since(t0));
  }
  return best;
}

bool scanned(vehicle::VehicleEditor& vehicles) {
  std::string last;
  app::LineEventSink events([&](std::string_view line) {
    last.assign(line);
    return true;
  });
  vehicle::scan_pak_defaults(vehicles, events);
  return last.find("\"type\": \"done\"") != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path work = fs::absolute(bench::work_folder(argc, argv));
  const demo::DemoInstallation inst = bench::shared_demo(work);
  // Applying rewrites the pak: a copy of the shared demo's takes it.
  const fs::path pak = work / "sharing_bench.pak";
  const fs::path copy = work / "sharing_bench_copy.pak";
  run_or_exit("cp " + shell_quoted(inst.pak) + " " + shell_quoted(pak));
  run_or_exit("cp " + shell_quoted(pak) + " " + shell_quoted(copy));

  Editor editor(
      bench::bench_environment(work / "sharing_bench_appdata", demo::source_resource_root()));
  editor.locator().set_game_pak_path(pak.string());
  if (!scanned(editor.vehicles())) {
    std::cerr << "the defaults scan did not finish\n";
    return 1;
  }
  const vehicle::DefaultsMap defaults = editor.vehicles().defaults()._load_vehicle_defaults();
  run_or_exit("cat " + shell_quoted(pak) + " > /dev/null");

  // (1) The build, the archive opened inside the timing as the service does.
  sharing::SnapshotVehicles built;
  const double build = best_of([&] {
    const pak::PakSource source(pak);
    built = sharing::_build_snapshot_vehicles(*defaults, source, [] {
      std::this_thread::yield();
      return true;
    });
  });
  std::size_t names = 0;
  {
    const fs::path list = work / "sharing_bench_names.txt";
    std::ofstream out(list);
    for (const auto& kv : *defaults) {
      out << vehicle::vehicle_main_entry(kv.key()) << "\n";
      ++names;
      if (const JsonObject* wheels = json_access::object_member(kv.value().as_object(), "wheels")) {
        for (const auto& w : *wheels) {
          out << vehicle::wheel_file_places(kv.key(), w.key())[0] << "\n";
          ++names;
        }
      }
    }
  }
  const fs::path script = work / "sharing_bench_read.py";
  std::ofstream(script) << kPythonScript;
  double python = 0;
  long read = 0;
  const std::optional<std::string> out =
      bench::child_output("python3 " + shell_quoted(script) + " " + shell_quoted(pak) + " " +
                          shell_quoted(work / "sharing_bench_names.txt"));
  if (!out || std::sscanf(out->c_str(), "%lf %ld", &python, &read) != 2) {
    std::cerr << "python3 baseline failed\n";
    return 1;
  }

  // (2) A snapshot that changes every vehicle's torque and each wheel's radius.
  sharing::SnapshotApplyRequest request;
  for (const auto& kv : *defaults) {
    JsonObject entry{{"changes", JsonObject{{kTorque, 4321.5}}}};
    JsonObject wheels;
    if (const JsonObject* w = json_access::object_member(kv.value().as_object(), "wheels")) {
      for (const auto& wheel : *w) wheels[wheel.key()] = JsonObject{{kRadius, 0.777}};
    }
    if (!wheels.empty()) entry["wheelChanges"] = std::move(wheels);
    request.vehicles[kv.key()] = std::move(entry);
  }
  // Its entries alone, to tell the edits from the rewrite.
  std::size_t entry_count = 0;
  const double produce = best_of([&] {
    const pak::PakSource source(pak);
    entry_count = sharing::_snapshot_apply_entries(source, request.vehicles, {}).entries.size();
  });
  // The rewrite syncs the new pak before its rename; cp is timed as the
  // ticket's baseline and, like for like, followed by a sync of its copy.
  double apply = 1e9, cp = 1e9, cp_sync = 1e9;
  std::size_t modified = 0;
  const auto timed = [](const std::string& command) {
    auto t0 = std::chrono::steady_clock::now();
    run_or_exit(command);
    return seconds_since(t0);
  };
  const std::string cp_command = "cp " + shell_quoted(pak) + " " + shell_quoted(copy);
  const std::vector<std::function<void()>> steps = {
      [&] {
        auto t0 = std::chrono::steady_clock::now();
        const JsonObject answer = editor.snapshots().apply(request, nullptr);
        apply = std::min(apply, seconds_since(t0));
        modified = answer.at("vehicles_modified").to_number<std::size_t>();
      },
      [&] { cp = std::min(cp, timed(cp_command)); },
      [&] { cp_sync = std::min(cp_sync, timed(cp_command + " && sync " + shell_quoted(copy))); },
  };
  // Rotated per trial, so that no step always follows another's writes.
  for (int trial = 0; trial < kTrials; ++trial) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      steps[(i + trial) % steps.size()]();
      run_or_exit("sync");
      std::this_thread::sleep_for(kSettle);
    }
  }
  fs::remove(copy);
  fs::remove(pak);
  if (modified != defaults->size()) {
    std::cerr << "the apply modified " << modified << " of " << defaults->size() << " vehicles\n";
    return 1;
  }

  std::printf("# pak %.0f MiB, %zu vehicles, %zu main and wheel entries (python read %ld)\n",
              fs::file_size(inst.pak) / 1048576.0, defaults->size(), names, read);
  std::printf("# snapshot build: ours %.1f ms (%zu vehicles differ), python reading only %.1f ms\n",
              build * 1000, built.vehicles.size(), python * 1000);
  std::printf("BENCH name=snapshot_build_vs_python_read value=%.2f unit=x target=>=1\n",
              python / build);
  std::printf(
      "# apply of %zu vehicles (%zu entries, made in %.1f ms): %.1f ms; cp of the pak over a copy "
      "%.1f ms, that + sync %.1f ms\n",
      modified, entry_count, produce * 1000, apply * 1000, cp * 1000, cp_sync * 1000);
  std::printf("BENCH name=snapshot_apply_vs_cp value=%.2f unit=x target=<=1.3\n", apply / cp);
  std::printf("BENCH name=snapshot_apply_vs_cp_sync value=%.2f unit=x target=<=1.3\n",
              apply / cp_sync);
  return 0;
}
