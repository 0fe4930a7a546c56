#pragma once
// What every benchmark program shares: its work folder, a stopwatch, the demo
// installation its inputs come from, and running child processes (shell
// commands, Python baselines, the benchmark itself for a clean peak memory).

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "core/environment.h"
#include "demo/demo_install.h"
#include "platform/process.h"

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
  env.desktop = std::make_shared<platform::SystemDesktop>();
  env.local_appdata = app_data;
  env.home = app_data;
  std::filesystem::create_directories(app_data);
  return env;
}

// The demo installation that the pak and vehicle benchmarks share: 150
// vehicles in a pak padded to about 1 GiB with tens of thousands of game-like
// entries.
inline constexpr int SHARED_DEMO_VEHICLES = 150;
inline constexpr std::uint64_t SHARED_DEMO_PAD_MIB = 1024;

// That installation in the work folder, generated on first use and reused by
// later runs while it is complete and from the same generator.
inline demo::DemoInstallation shared_demo(const std::filesystem::path& work) {
  const std::filesystem::path root = work / ("demo-" + std::to_string(SHARED_DEMO_VEHICLES) + "v-" +
                                             std::to_string(SHARED_DEMO_PAD_MIB) + "m");
  demo::DemoOptions options;
  options.vehicles = SHARED_DEMO_VEHICLES;
  options.pad_mib = SHARED_DEMO_PAD_MIB;
  return demo::ensure_demo(root, false, options, [&](std::uint64_t written, std::uint64_t) {
    if (written == 0) std::cerr << "generating the demo installation " << root << " ...\n";
  });
}

// `p` in single quotes for a shell command line.
inline std::string shell_quoted(const std::filesystem::path& p) {
  return "'" + p.string() + "'";
}

// This benchmark's own program, to run again as a child.
inline std::filesystem::path self_program(char** argv) {
  return platform::executable_path().value_or(argv[0]);
}

// Runs a shell command; a failure ends the benchmark.
inline void run_or_exit(const std::string& command) {
  const int rc = std::system(command.c_str());
  if (rc != 0) {
    std::cerr << "failed (" << rc << "): " << command << "\n";
    std::exit(1);
  }
}

// What a shell command printed; nothing when it could not be started or
// ended with a nonzero status.
inline std::optional<std::string> child_output(const std::string& command) {
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return std::nullopt;
  std::string out;
  char buf[4096];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  if (pclose(p) != 0) return std::nullopt;
  return out;
}

// This process's peak resident memory so far, in MiB.
inline double peak_rss_mib() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

}  // namespace haulvane::bench
