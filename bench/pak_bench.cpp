// The game pak layer on a ~1 GiB archive of ~50 000 game-style entries:
// (1) the rewrite replacing 3 entries against `cp` of the same file on the same
//     disk, (2) the rewrite's peak memory, (3) opening and listing against
//     Python's zipfile.ZipFile(path).infolist(), all measured in the same run.
// The archive is generated once into the work folder and reused.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include "bench_support.h"
#include "pak/entry_map.h"
#include "pak/zip_reader.h"
#include "pak/zip_rewrite.h"
#include "pak/zip_writer.h"
#include "platform/process.h"

namespace fs = std::filesystem;
using namespace haulvane;

namespace {

constexpr int kTrucks = 2500;
constexpr int kFilesPerTruck = 20;  // 50 000 entries
constexpr int kTrials = 5;

using haulvane::bench::seconds_since;

std::string entry_name(int truck, int file) {
  char buf[128];
  std::snprintf(buf, sizeof buf,
                "ssl/autogen_designer_wizard/trucks/auto_truck_%04d/%s%04d_%02d.cls", truck,
                file == 0 ? "auto_truck_" : "auto_wheel_truck_", truck, file);
  return buf;
}

// About 1 GiB: entries of 8-35 KiB of CLS-like text, every 25th one deflated.
void generate(const fs::path& pak) {
  std::mt19937_64 rng(2024);
  std::string pool;
  while (pool.size() < (1 << 17)) {
    pool +=
        "param_" + std::to_string(rng() % 1000) + " = " + std::to_string(rng() % 100000) + ";\n";
  }
  fs::path part = pak;
  part += ".part";
  pak::ZipWriter w = pak::ZipWriter::to_file(part);
  int n = 0;
  for (int t = 0; t < kTrucks; ++t) {
    for (int f = 0; f < kFilesPerTruck; ++f, ++n) {
      std::size_t size = 8192 + rng() % (27 * 1024);
      std::size_t at = rng() % (pool.size() - size);
      std::string content = "// " + entry_name(t, f) + "\n" + pool.substr(at, size);
      w.add(entry_name(t, f), content,
            n % 25 == 0 ? pak::EntryOptions::deflated() : pak::EntryOptions{});
    }
  }
  w.finish();
  fs::rename(part, pak);
  std::ofstream(pak.string() + ".ok") << fs::file_size(pak);
}

bool generated(const fs::path& pak) {
  std::ifstream in(pak.string() + ".ok");
  std::uintmax_t size = 0;
  std::error_code ec;
  return in >> size && fs::exists(pak, ec) && fs::file_size(pak, ec) == size;
}

pak::EntryMap three_edits(const fs::path& pak) {
  pak::ZipReader r = pak::ZipReader::open(pak);
  pak::EntryMap map;
  for (int truck : {1, kTrucks / 2, kTrucks - 2}) {
    std::string name = entry_name(truck, 0);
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
  struct rusage ru {};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("%f %ld\n", t, ru.ru_maxrss);
  return 0;
}

int run(const std::string& command) {
  int rc = std::system(command.c_str());
  if (rc != 0) {
    std::cerr << "failed (" << rc << "): " << command << "\n";
    std::exit(1);
  }
  return rc;
}

double timed(const std::string& command) {
  auto t0 = std::chrono::steady_clock::now();
  run(command);
  return seconds_since(t0);
}

std::string q(const fs::path& p) {
  return "'" + p.string() + "'";
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string(argv[i]) == "--rewrite-child") return rewrite_child(argv[i + 1]);
  }
  const fs::path work = haulvane::bench::work_folder(argc, argv);
  const fs::path source = work / "pak_bench_1g.pak";
  const fs::path copy = work / "pak_bench_copy.pak";
  if (!generated(source)) {
    std::cerr << "generating " << source << " ...\n";
    generate(source);
  }
  const fs::path self = haulvane::platform::executable_path().value_or(argv[0]);

  // Every side reads a file that is in the page cache and writes 1 GiB on the
  // same disk; dirty pages are flushed between steps so that no step pays for
  // another's writeback. The rewrite always replaces an existing file (the old
  // pak's pages are freed at the rename) and syncs its file, so cp is timed
  // writing a new file, writing over an existing copy (the like-for-like
  // case), and over an existing copy followed by a sync of it.
  run("cat " + q(source) + " > /dev/null");
  double cp_new = 1e9, cp_over = 1e9, cp_over_sync = 1e9, rewrite = 1e9;
  long maxrss_kib = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    fs::remove(copy);
    run("sync");
    cp_new = std::min(cp_new, timed("cp " + q(source) + " " + q(copy)));
    run("sync");
    cp_over = std::min(cp_over, timed("cp " + q(source) + " " + q(copy)));
    run("sync");
    cp_over_sync =
        std::min(cp_over_sync, timed("cp " + q(source) + " " + q(copy) + " && sync " + q(copy)));
    run("sync");
    FILE* p = popen((q(self) + " --rewrite-child " + q(copy)).c_str(), "r");
    double t = 0;
    long rss = 0;
    if (p == nullptr || std::fscanf(p, "%lf %ld", &t, &rss) != 2 || pclose(p) != 0) {
      std::cerr << "rewrite child failed\n";
      return 1;
    }
    rewrite = std::min(rewrite, t);
    maxrss_kib = std::max(maxrss_kib, rss);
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
  FILE* p = popen(("python3 " + q(script) + " " + q(source)).c_str(), "r");
  double python = 0;
  std::size_t python_entries = 0;
  if (p == nullptr || std::fscanf(p, "%lf %zu", &python, &python_entries) != 2) {
    std::cerr << "python3 baseline failed\n";
    return 1;
  }
  pclose(p);
  if (python_entries != entries) {
    std::cerr << "entry counts differ: ours " << entries << ", python " << python_entries << "\n";
    return 1;
  }

  std::printf("# archive %.0f MiB, %zu entries; best of %d; page cache warm, sync between steps\n",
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
  std::printf("BENCH name=pak_rewrite_peak_memory value=%.1f unit=MiB target=<=64\n",
              maxrss_kib / 1024.0);
  std::printf("# open + list: ours %.1f ms, python infolist %.1f ms\n", ours * 1000, python * 1000);
  std::printf("BENCH name=pak_list_vs_python value=%.1f unit=x target=>=5\n", python / ours);
  return 0;
}
