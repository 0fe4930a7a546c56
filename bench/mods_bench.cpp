// The built-in mod menu on the ~1 GiB demo pak: (1) enabling, changing the
// settings of and disabling depot prices, each against one `cp` of the same
// file over an existing copy on the same disk (with and without a sync of the
// copy: the rewrite syncs its file), and (2) the nine economy patchers' own
// work on the demo files, read through the pak opened once, without the
// rewrite. The demo installation is generated once into the work folder and
// reused.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "core/json_text.h"
#include "editor.h"
#include "mods/mod_data_source.h"
#include "mods/patcher_registry.h"
#include "pak/entry_source.h"

namespace fs = std::filesystem;
using namespace haulvane;

namespace {

constexpr int kTrials = 3;
constexpr int kPatcherRuns = 20;
// After each step's sync, time for a disk cache below this machine to drain.
constexpr std::chrono::seconds kSettle{3};

using haulvane::bench::run_or_exit;
using haulvane::bench::seconds_since;
using haulvane::bench::shell_quoted;

double timed(const std::function<void()>& step) {
  auto t0 = std::chrono::steady_clock::now();
  step();
  return seconds_since(t0);
}

void settle() {
  run_or_exit("sync");
  std::this_thread::sleep_for(kSettle);
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path work = bench::work_folder(argc, argv);
  const demo::DemoInstallation demo = bench::shared_demo(work);
  const fs::path pak = work / "mods_bench.pak";
  const fs::path copy = work / "mods_bench_copy.pak";
  fs::copy_file(demo.pak, pak, fs::copy_options::overwrite_existing);
  fs::copy_file(demo.pak, copy, fs::copy_options::overwrite_existing);

  const fs::path app_data = work / "mods_bench_appdata";
  fs::remove_all(app_data);
  Editor editor(bench::bench_environment(app_data, demo::source_resource_root()));
  editor.locator().set_game_pak_path(pak.string());
  mods::ModMenu& menu = editor.mods();

  run_or_exit("cat " + shell_quoted(pak) + " > /dev/null");
  double cp_over = 1e9, cp_over_sync = 1e9, enable = 1e9, change = 1e9, disable = 1e9;
  std::size_t files = 0;
  const std::string cp = "cp " + shell_quoted(pak) + " " + shell_quoted(copy);
  for (int trial = 0; trial < kTrials; ++trial) {
    const std::vector<std::function<void()>> baselines = {
        [&] { cp_over = std::min(cp_over, timed([&] { run_or_exit(cp); })); },
        [&] {
          cp_over_sync = std::min(
              cp_over_sync, timed([&] { run_or_exit(cp + " && sync " + shell_quoted(copy)); }));
        },
    };
    for (std::size_t i = 0; i < baselines.size(); ++i) {
      baselines[(i + trial) % baselines.size()]();
      settle();
    }
    enable = std::min(enable, timed([&] {
                        const JsonObject a =
                            menu.toggle("depot_prices", "install",
                                        json_text::parse(R"({"price_multiplier": 50})"));
                        files = a.at("file_count").to_number<std::size_t>();
                      }));
    settle();
    change = std::min(change, timed([&] {
                        menu.update_props("depot_prices",
                                          json_text::parse(R"({"price_multiplier": 150})"));
                      }));
    settle();
    disable = std::min(disable, timed([&] { menu.toggle("depot_prices", "uninstall", Json()); }));
    settle();
  }
  if (fs::file_size(pak) != fs::file_size(demo.pak)) {
    std::cerr << "the pak did not come back to its size after disabling\n";
    return 1;
  }
  fs::remove(copy);

  // The patchers alone, on the demo files in the big pak.
  const pak::PakSource source(pak);
  const mods::FolderSource no_data(work / "no-mod-data");
  std::vector<std::pair<std::string, double>> patchers;
  for (const mods::PatcherEntry& p : mods::APPLY_FN_MAP) {
    const mods::Properties props;
    double best = 1e9;
    std::size_t entries = 0;
    for (int i = 0; i < kPatcherRuns; ++i) {
      best = std::min(best, timed([&] { entries = p.apply({source, props, no_data}).size(); }));
    }
    if (entries == 0) {
      std::cerr << p.id << " found nothing to patch in the demo pak\n";
      return 1;
    }
    patchers.emplace_back(std::string(p.id), best);
  }

  std::printf(
      "# archive %.0f MiB; best of %d; sync and %llds between steps; depot prices: %zu files\n",
      fs::file_size(pak) / 1048576.0, kTrials, static_cast<long long>(kSettle.count()), files);
  std::printf(
      "# cp over an existing copy %.0f ms, that + sync %.0f ms; enable %.0f ms, settings change "
      "%.0f ms, disable %.0f ms\n",
      cp_over * 1000, cp_over_sync * 1000, enable * 1000, change * 1000, disable * 1000);
  const std::pair<const char*, double> ops[] = {
      {"enable", enable}, {"settings_change", change}, {"disable", disable}};
  for (const auto& [name, t] : ops) {
    std::printf("BENCH name=mods_depot_%s_vs_cp value=%.2f unit=x target=<=1.2\n", name,
                t / cp_over);
    std::printf("BENCH name=mods_depot_%s_vs_cp_sync value=%.2f unit=x target=<=1.2\n", name,
                t / cp_over_sync);
  }
  for (const auto& [id, t] : patchers) {
    std::printf("BENCH name=mods_patcher_%s value=%.2f unit=ms target=<=50\n", id.c_str(),
                t * 1000);
  }
  return 0;
}
