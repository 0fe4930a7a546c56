// The vehicle load on the ~1 GiB demo pak (150 vehicles, tens of thousands of
// entries), in-process: a load served from the text cache against the same
// load served from the archive, with the caches cleared before each archive
// load. Both are best of several trials over the same vehicles, measured in
// the same run.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/environment.h"
#include "editor.h"
#include "vehicle/vehicle_load.h"

namespace fs = std::filesystem;
using namespace haulvane;

namespace {

constexpr int kTrials = 5;
constexpr std::size_t kLoadsPerTrial = 10;

// Seconds for one load of each vehicle; `cold` clears the caches before each.
double load_all(Editor& editor, const std::vector<std::string>& ids, bool cold) {
  double total = 0;
  for (const std::string& vid : ids) {
    if (cold) editor.pak()._pak_cache_clear();
    const auto t0 = std::chrono::steady_clock::now();
    const JsonObject answer = vehicle::vehicle_load(editor.vehicles(), vid);
    total += bench::seconds_since(t0);
    if (answer.at("wheels").as_object().empty()) {
      std::cerr << "vehicle " << vid << " loaded without wheels\n";
      std::exit(1);
    }
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path work = bench::work_folder(argc, argv);
  const demo::DemoInstallation inst = bench::shared_demo(work);
  const fs::path root = work / "vehicle-load";
  fs::remove_all(root);
  // No shipped defaults under that resource root: the load reads the files only.
  Editor editor(bench::bench_environment(root / "LocalAppData", root / "resources"));
  editor.locator().set_game_pak_path(inst.pak.string());

  // Vehicles spread over the whole archive.
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < kLoadsPerTrial; ++i) {
    ids.push_back(inst.vehicle_ids[i * inst.vehicle_ids.size() / kLoadsPerTrial]);
  }

  double archive = 1e30, cached = 1e30;
  for (int t = 0; t < kTrials; ++t) {
    archive = std::min(archive, load_all(editor, ids, true));
    load_all(editor, ids, false);  // fills the cache
    cached = std::min(cached, load_all(editor, ids, false));
  }
  const double per = static_cast<double>(ids.size());
  std::fprintf(stderr, "vehicle load: archive %.2f ms, text cache %.3f ms per vehicle\n",
               archive / per * 1e3, cached / per * 1e3);
  std::printf("BENCH name=vehicle_load_cached_vs_archive value=%.1f unit=x target=>=50\n",
              archive / cached);
  fs::remove_all(root);
  return 0;
}
