// The vehicle editor's two passes over the whole game pak, on the ~1 GiB demo
// pak with 150 vehicles: (1) the refresh stream's work, reading every file of
// every vehicle folder into the text cache, and (2) the archive defaults scan,
// extracting every vehicle and writing the defaults file. Each is timed
// in-process (best of 3, page cache warm) against Python's zipfile opening the
// same archive and reading and decoding the same entries in the same run.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "bench_support.h"
#include "core/environment.h"
#include "core/json_text.h"
#include "demo/demo_install.h"
#include "editor.h"
#include "vehicle/pak_scan.h"
#include "vehicle/vehicle_refresh.h"

namespace fs = std::filesystem;
using namespace haulvane;

namespace {

constexpr int kTrials = 3;

using haulvane::bench::seconds_since;

// Runs a stream producer with a sink that keeps only the last event.
Json last_event(const std::function<void(app::EventSink&)>& producer) {
  std::string last;
  app::LineEventSink events([&](std::string_view line) {
    last.assign(line);
    return true;
  });
  producer(events);
  if (!last.starts_with("data: ")) return nullptr;
  return json_text::parse(std::string_view(last).substr(6, last.size() - 8));
}

double best_of(const std::function<void()>& run) {
  double best = 1e9;
  for (int i = 0; i < kTrials; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    run();
    best = std::min(best, seconds_since(t0));
  }
  return best;
}

// Opens the archive, lists the vehicle folders and reads and decodes what the
// given pass reads: "refresh" every file of each folder, "scan" the main file
// and the wheel files. Prints the best time and the number of vehicles read.
constexpr const char* kPythonScript = R"(import sys, time, zipfile
pak, mode = sys.argv[1], sys.argv[2]
PREFIX = "ssl/autogen_designer_wizard/trucks/"

def text(zf, name):
    try:
        return zf.read(name).decode("utf-8")
    except Exception:
        return None

def run():
    with zipfile.ZipFile(pak) as zf:
        vehicles = {}
        for info in zf.infolist():
            name = info.filename
            if not name.startswith(PREFIX):
                continue
            parts = name[len(PREFIX):].split("/")
            if len(parts) >= 2 and parts[0].startswith("auto_"):
                vehicles.setdefault(parts[0][5:], []).append(name)
        count = 0
        for vid in sorted(vehicles):
            folder = "auto_" + vid
            main = PREFIX + folder + "/" + folder + ".cls"
            if text(zf, main) is None:
                continue
            count += 1
            for name in vehicles[vid]:
                last = name.rsplit("/", 1)[-1]
                if mode == "refresh":
                    wanted = name != main and not name.endswith("/")
                else:
                    wanted = "wheel" in last.lower() and last.endswith(".cls")
                if wanted:
                    text(zf, name)
        return count

best, count = 1e9, 0
for _ in range(3):
    t0 = time.perf_counter()
    count = run()
    best = min(best, time.perf_counter() - t0)
print(best, count)
)";

bool python_pass(const fs::path& script, const fs::path& pak, const char* mode, double& seconds,
                 long& vehicles) {
  const std::optional<std::string> out = bench::child_output(
      "python3 " + bench::shell_quoted(script) + " " + bench::shell_quoted(pak) + " " + mode);
  return out && std::sscanf(out->c_str(), "%lf %ld", &seconds, &vehicles) == 2;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path work = fs::absolute(bench::work_folder(argc, argv));
  const demo::DemoInstallation inst = bench::shared_demo(work);

  // The editor's own files go to the work folder, never to the user's.
  Editor editor(
      bench::bench_environment(work / "vehicle_scan_bench_appdata", demo::source_resource_root()));
  editor.locator().set_game_pak_path(inst.pak.string());
  vehicle::VehicleEditor& vehicles = editor.vehicles();

  bench::run_or_exit("cat " + bench::shell_quoted(inst.pak) + " > /dev/null");

  Json refreshed, scanned;
  const double refresh = best_of([&] {
    vehicles._refresh_cancel.clear();
    refreshed = last_event([&](app::EventSink& e) { vehicle::refresh_stream(vehicles, e); });
  });
  const double scan = best_of([&] {
    vehicles._scan_cancel.clear();
    scanned = last_event([&](app::EventSink& e) { vehicle::scan_pak_defaults(vehicles, e); });
  });
  if (!refreshed.is_object() || refreshed.at("type") != "done" || !scanned.is_object() ||
      scanned.at("type") != "done") {
    std::cerr << "a pass did not finish: " << json_text::compact(refreshed) << " "
              << json_text::compact(scanned) << "\n";
    return 1;
  }

  const fs::path script = work / "vehicle_scan_python.py";
  std::ofstream(script) << kPythonScript;
  double py_refresh = 0, py_scan = 0;
  long py_refresh_count = 0, py_scan_count = 0;
  if (!python_pass(script, inst.pak, "refresh", py_refresh, py_refresh_count) ||
      !python_pass(script, inst.pak, "scan", py_scan, py_scan_count)) {
    std::cerr << "python3 baseline failed\n";
    return 1;
  }
  if (py_refresh_count != refreshed.at("ok").to_number<long>() ||
      py_scan_count != scanned.at("total").to_number<long>()) {
    std::cerr << "vehicle counts differ: python " << py_refresh_count << "/" << py_scan_count
              << ", ours " << json_text::compact(refreshed) << " / " << json_text::compact(scanned)
              << "\n";
    return 1;
  }

  std::printf("# pak %.0f MiB, %ld vehicles; best of %d, page cache warm\n",
              fs::file_size(inst.pak) / 1048576.0, py_scan_count, kTrials);
  std::printf("# refresh (every vehicle file into the text cache): ours %.1f ms, python %.1f ms\n",
              refresh * 1000, py_refresh * 1000);
  std::printf("BENCH name=vehicle_refresh_vs_python value=%.2f unit=x target=>=3\n",
              py_refresh / refresh);
  std::printf("# scan (extract every vehicle, write the defaults): ours %.1f ms, python %.1f ms\n",
              scan * 1000, py_scan * 1000);
  std::printf("BENCH name=vehicle_scan_vs_python value=%.2f unit=x target=>=3\n", py_scan / scan);
  return 0;
}
