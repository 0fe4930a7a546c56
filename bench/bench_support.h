#pragma once
// What every benchmark program shares: its work folder and a stopwatch.

#include <chrono>
#include <filesystem>
#include <string_view>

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

}  // namespace haulvane::bench
