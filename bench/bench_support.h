#pragma once
// What every benchmark program shares: its work folder, a stopwatch and the
// demo installations its inputs come from.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "core/environment.h"
#include "demo/demo_install.h"
#include "demo/demo_vehicles.h"

namespace haulvane::bench {

// The folder after "--work" (default build/bench-work), created if missing.
inline std::filesystem::path work_folder(int argc, char** argv) {
  std::filesystem::path work = "build/bench-work";
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string_view(argv[i]) == "--work") work = argv[i + 1];
  }
  std::filesystem::create_directories(work);
  return work;
}

inline double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The environment of an Editor that a benchmark runs in-process: the
// process's clock and desktop, resources from `resources`, and its app data
// (and home) in `app_data`, never the user's.
inline Environment bench_environment(const std::filesystem::path& app_data,
                                     const std::filesystem::path& resources) {
  Environment env = Environment::from_process(resources);
  env.local_appdata = app_data;
  env.home = app_data;
  std::filesystem::create_directories(app_data);
  return env;
}

// A demo installation with `vehicles` vehicles and about `pad_mib` MiB of
// padding in the work folder, generated on first use and reused by later runs
// (a marker beside it records that it was completed).
inline demo::DemoInstallation demo_installation(const std::filesystem::path& work, int vehicles,
                                                std::uint64_t pad_mib) {
  const std::filesystem::path root =
      work / ("demo-" + std::to_string(vehicles) + "v-" + std::to_string(pad_mib) + "m");
  const std::filesystem::path marker = root.string() + ".ok";
  demo::DemoOptions options;
  options.vehicles = vehicles;
  options.pad_mib = pad_mib;
  demo::DemoInstallation inst = demo::demo_layout(std::filesystem::absolute(root));
  std::error_code ec;
  std::uintmax_t size = 0;
  if (std::ifstream(marker) >> size && std::filesystem::file_size(inst.pak, ec) == size) {
    inst.vehicle_ids = demo::demo_vehicle_ids(vehicles);
    return inst;
  }
  std::cerr << "generating the demo installation " << root << " ...\n";
  std::filesystem::remove(marker);
  inst = demo::install_demo(root, options);
  std::ofstream(marker) << std::filesystem::file_size(inst.pak);
  return inst;
}

}  // namespace haulvane::bench
