// Resets, pak copies and the wheel model list on the ~1 GiB demo pak (150
// vehicles), each against a baseline measured in the same run: the factory
// reset of every vehicle (one rewrite) and the pak backup against one `cp` of
// the pak, and the first wheel model list against Python's zipfile reading
// the same wheel entries.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "app/event_stream.h"
#include "bench_support.h"
#include "core/files.h"
#include "core/json_text.h"
#include "editor.h"
#include "pak/vehicle_layout.h"
#include "pak/zip_reader.h"
#include "vehicle/pak_scan.h"
#include "vehicle/vehicle_backups.h"
#include "vehicle/vehicle_reset.h"
#include "vehicle/wheel_models.h"

namespace fs = std::filesystem;
using namespace haulvane;

namespace {

constexpr int kTrials = 3;

// One `cp` of the pak to a new file; with `sync`, followed by syncing the
// copy, as every write of the pak here is synced before it is renamed.
double best_cp(const fs::path& pak, const fs::path& dir, bool sync) {
  double best = 1e30;
  for (int t = 0; t < kTrials; ++t) {
    const fs::path out = dir / "cp-copy.pak";
    const auto t0 = std::chrono::steady_clock::now();
    bench::run_or_exit("cp " + bench::shell_quoted(pak) + " " + bench::shell_quoted(out) +
                       (sync ? " && sync " + bench::shell_quoted(out) : ""));
    best = std::min(best, bench::seconds_since(t0));
    fs::remove(out);
  }
  return best;
}

// Every vehicle's defaults as the archive scan reads them, with the torque
// changed, so that the reset writes every main file and its wheel files.
void write_factory_defaults(const fs::path& pak, const fs::path& file) {
  const pak::ZipReader zip = pak::ZipReader::open(pak);
  JsonObject all;
  for (const pak::VehicleRecord& rec : pak::vehicles_of(zip)) {
    if (std::optional<JsonObject> entry = vehicle::_scan_extract_vehicle(zip, rec.id, rec.files)) {
      all[rec.id] = std::move(*entry);
    }
  }
  fs::create_directories(file.parent_path());
  atomic_write(file, json_text::file(all, 1, true));
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path work = bench::work_folder(argc, argv);
  const demo::DemoInstallation inst = bench::shared_demo(work);
  const fs::path root = work / "vehicle-reset";
  fs::remove_all(root);
  const fs::path pak = root / "game" / "default_other.pak";
  fs::create_directories(pak.parent_path());
  fs::copy_file(inst.pak, pak);
  write_factory_defaults(
      pak, root / "resources" / "assets" / "vehicles" / "vehicle_factory_defaults.json");
  Editor editor(bench::bench_environment(root / "LocalAppData", root / "resources"));
  editor.locator().set_game_pak_path(pak.string());
  const double cp = best_cp(pak, root, false);
  const double cp_sync = best_cp(pak, root, true);

  // The factory reset: prepared over the pak, one rewrite.
  double reset = 1e30;
  for (int t = 0; t < kTrials; ++t) {
    std::string last;
    app::LineEventSink sink([&](std::string_view line) {
      last = std::string(line);
      return true;
    });
    editor.vehicles()._reset_all_cancel.clear();
    const auto t0 = std::chrono::steady_clock::now();
    app::run_event_producer(
        [&](app::EventSink& events) { vehicle::reset_all_factory(editor.vehicles(), events); },
        sink);
    reset = std::min(reset, bench::seconds_since(t0));
    if (last.find("\"done\"") == std::string::npos ||
        last.find("\"failed\": 0") == std::string::npos) {
      std::cerr << "the factory reset did not finish cleanly: " << last << "\n";
      return 1;
    }
  }

  // The pak backup: a synced copy under a temp name, renamed.
  double backup = 1e30;
  for (int t = 0; t < kTrials; ++t) {
    const auto t0 = std::chrono::steady_clock::now();
    const JsonObject a = vehicle::backup_pak(editor.vehicles());
    backup = std::min(backup, bench::seconds_since(t0));
    fs::remove(std::string(a.at("path").as_string()));
  }

  // The wheel model list, first call (the cache forgotten before each).
  double models = 1e30;
  std::size_t count = 0;
  for (int t = 0; t < kTrials; ++t) {
    editor.vehicles().wheel_models().forget();
    const auto t0 = std::chrono::steady_clock::now();
    count = vehicle::wheel_models(editor.vehicles())->size();
    models = std::min(models, bench::seconds_since(t0));
  }
  const std::string script =
      "import sys, time, zipfile\n"
      "best = 1e30\n"
      "for _ in range(3):\n"
      "    t0 = time.perf_counter()\n"
      "    z = zipfile.ZipFile(sys.argv[1])\n"
      "    for n in z.namelist():\n"
      "        last = n.rsplit('/', 1)[-1]\n"
      "        if last.startswith('auto_wheel_') and last.endswith('.cls') and '/preview/' not in "
      "n "
      "and '/base/' not in n:\n"
      "            z.read(n).decode('utf-8')\n"
      "    z.close()\n"
      "    best = min(best, time.perf_counter() - t0)\n"
      "print(best)\n";
  const fs::path py = root / "wheels.py";
  atomic_write(py, script);
  const std::optional<std::string> out =
      bench::child_output("python3 " + bench::shell_quoted(py) + " " + bench::shell_quoted(pak));
  if (!out) {
    std::cerr << "the Python baseline failed\n";
    return 1;
  }
  const double python = std::stod(*out);

  std::fprintf(stderr,
               "cp %.2f s, cp + sync %.2f s, factory reset %.2f s, pak backup %.2f s; wheel models "
               "(%zu) %.1f ms, "
               "Python zipfile %.1f ms\n",
               cp, cp_sync, reset, backup, count, models * 1e3, python * 1e3);
  std::printf("BENCH name=factory_reset_vs_cp value=%.2f unit=x target=<=1.5\n", reset / cp);
  std::printf("BENCH name=factory_reset_vs_cp_sync value=%.2f unit=x target=<=1.5\n",
              reset / cp_sync);
  std::printf("BENCH name=pak_backup_vs_cp value=%.2f unit=x target=<=1.1\n", backup / cp);
  std::printf("BENCH name=pak_backup_vs_cp_sync value=%.2f unit=x target=<=1.1\n",
              backup / cp_sync);
  std::printf("BENCH name=wheel_models_vs_python_zipfile value=%.1f unit=x target=>=3\n",
              python / models);
  fs::remove_all(root);
  return 0;
}
