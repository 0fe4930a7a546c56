// The game pak layer on the ~1 GiB demo pak (tens of thousands of entries):
// (1) the rewrite replacing 3 entries against `cp` of the same file on the same
//     disk, (2) the rewrite's peak memory, (3) opening and listing against
//     Python's zipfile.ZipFile(path).infolist(), all measured in the same run.
// The demo installation is generated once into the work folder and reused.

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
#include "demo/demo_vehicles.h"
#include "pak/entry_map.h"
#include "pak/zip_reader.h"
#include "pak/zip_rewrite.h"
#include "pak/zip_writer.h"
#include "vehicle/config_model.h"

namespace fs = std::filesystem;
using namespace haulvane;

namespace {

constexpr int kTrials = 5;
// After each step's sync, time for a disk cache below this machine to drain.
constexpr std::chrono::seconds kSettle{3};

using haulvane::bench::run_or_exit;
using haulvane::bench::seconds_since;
using haulvane::bench::shell_quoted;

// Three vehicles' main files, from the start, the middle and the end of the list.
pak::EntryMap three_edits(const fs::path& pak) {
  const std::vector<std::string> ids = demo::demo_vehicle_ids(bench::SHARED_DEMO_VEHICLES);
  pak::ZipReader r = pak::ZipReader::open(pak);
  pak::EntryMap map;
  for (std::size_t i : {std::size_t{1}, ids.size() / 2, ids.size() - 2}) {
    std::string name = vehicle::vehicle_main_entry(ids[i]);
    map.set(name, r.read(name).value() + "\n// edited\n");
  }
  return map;
}

// The child: one rewrite, then its time and peak resident memory.
int rewrite_child(const fs::path& pak) {
  pak::EntryMap map = three_edits(pak);
  auto t0 = std::chrono::steady_clock::now();
  pak::rewrite_archive(pak, map);
  double t = seconds_since(t0);
  std::printf("%f %f\n", t, bench::peak_rss_mib());
  return 0;
}

double timed(const std::string& command) {
  auto t0 = std::chrono::steady_clock::now();
  run_or_exit(command);
  return seconds_since(t0);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--rewrite-child") return rewrite_child(argv[i + 1]);
  }
  const fs::path work = bench::work_folder(argc, argv);
  const fs::path source = bench::shared_demo(work).pak;
  const fs::path copy = work / "pak_bench_copy.pak";
  const fs::path self = bench::self_program(argv);

  // Every side reads a file that is in the page cache and writes 1 GiB on the
  // same disk; dirty pages are flushed between steps so that no step pays for
  // another's writeback. The rewrite always replaces an existing file (the old
  // pak's pages are freed at the rename) and syncs its file, so cp is timed
  // writing a new file, writing over an existing copy (the like-for-like
  // case), and over an existing copy followed by a sync of it.
  //
  // The disk under this machine may be virtual, with a write cache of its own
  // that fills over a trial; so each trial runs the four steps in another order
  // (rotated), and no step always comes after the other three's writes.
  run_or_exit("cat " + shell_quoted(source) + " > /dev/null");
  double cp_new = 1e9, cp_over = 1e9, cp_over_sync = 1e9, rewrite = 1e9;
  double maxrss_mib = 0;
  bool child_failed = false;
  const std::vector<std::function<void()>> steps = {
      [&] {
        fs::remove(copy);
        run_or_exit("sync");
        cp_new = std::min(cp_new, timed("cp " + shell_quoted(source) + " " + shell_quoted(copy)));
      },
      [&] {
        cp_over = std::min(cp_over, timed("cp " + shell_quoted(source) + " " + shell_quoted(copy)));
      },
      [&] {
        cp_over_sync =
            std::min(cp_over_sync, timed("cp " + shell_quoted(source) + " " + shell_quoted(copy) +
                                         " && sync " + shell_quoted(copy)));
      },
      [&] {
        const std::optional<std::string> out =
            bench::child_output(shell_quoted(self) + " --rewrite-child " + shell_quoted(copy));
        double t = 0, rss = 0;
        if (!out || std::sscanf(out->c_str(), "%lf %lf", &t, &rss) != 2) {
          child_failed = true;
          return;
        }
        rewrite = std::min(rewrite, t);
        maxrss_mib = std::max(maxrss_mib, rss);
      },
  };
  for (int trial = 0; trial < kTrials && !child_failed; ++trial) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      steps[(i + trial) % steps.size()]();
      run_or_exit("sync");
      std::this_thread::sleep_for(kSettle);
    }
  }
  if (child_failed) {
    std::cerr << "rewrite child failed\n";
    return 1;
  }
  fs::remove(copy);

  // Opening and listing: best of five, both warm.
  std::size_t entries = 0;
  double ours = 1e9;
  for (int i = 0; i < 5; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    pak::ZipReader r = pak::ZipReader::open(source);
    std::size_t names = 0;
    for (const pak::CentralEntry& e : r.entries()) names += e.name.size();
    ours = std::min(ours, seconds_since(t0));
    entries = r.entries().size() + (names == 0 ? 1 : 0);
  }
  const fs::path script = work / "pak_infolist.py";
  std::ofstream(script) << "import sys, time, zipfile\n"
                           "best = 1e9\n"
                           "for _ in range(5):\n"
                           "    t0 = time.perf_counter()\n"
                           "    n = len(zipfile.ZipFile(sys.argv[1]).infolist())\n"
                           "    best = min(best, time.perf_counter() - t0)\n"
                           "print(best, n)\n";
  const std::optional<std::string> out =
      bench::child_output("python3 " + shell_quoted(script) + " " + shell_quoted(source));
  double python = 0;
  std::size_t python_entries = 0;
  if (!out || std::sscanf(out->c_str(), "%lf %zu", &python, &python_entries) != 2) {
    std::cerr << "python3 baseline failed\n";
    return 1;
  }
  if (python_entries != entries) {
    std::cerr << "entry counts differ: ours " << entries << ", python " << python_entries << "\n";
    return 1;
  }

  std::printf(
      "# archive %.0f MiB, %zu entries; best of %d, steps rotated per trial; page cache warm, sync "
      "between steps\n",
      fs::file_size(source) / 1048576.0, entries, kTrials);
  std::printf(
      "# cp to a new file %.0f ms, over an existing copy %.0f ms, that + sync %.0f ms;"
      " rewrite of 3 entries (synced, replacing the file) %.0f ms\n",
      cp_new * 1000, cp_over * 1000, cp_over_sync * 1000, rewrite * 1000);
  std::printf("BENCH name=pak_rewrite_vs_cp value=%.2f unit=x target=<=1.2\n", rewrite / cp_over);
  std::printf("BENCH name=pak_rewrite_vs_cp_sync value=%.2f unit=x target=<=1.2\n",
              rewrite / cp_over_sync);
  std::printf("BENCH name=pak_rewrite_vs_cp_new_file value=%.2f unit=x target=<=1.2\n",
              rewrite / cp_new);
  std::printf("BENCH name=pak_rewrite_peak_memory value=%.1f unit=MiB target=<=64\n", maxrss_mib);
  std::printf("# open + list: ours %.1f ms, python infolist %.1f ms\n", ours * 1000, python * 1000);
  std::printf("BENCH name=pak_list_vs_python value=%.1f unit=x target=>=5\n", python / ours);
  return 0;
}
