// Route answers of big documents (a save view can be tens of megabytes):
// parse + json_text::answer against Python's json.loads + json.dumps(sort_keys,
// compact) on the same file, in the same run.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "bench_support.h"
#include "core/json_text.h"

namespace fs = std::filesystem;
using haulvane::Json;
using haulvane::JsonArray;
using haulvane::JsonObject;

namespace {

// A save-like document: many small objects with mixed scalars, about `mib` MiB.
Json make_document(std::size_t mib) {
  // The fixed seed makes every run build the same document.
  std::mt19937_64 rng(42);
  JsonObject root;
  JsonArray items;
  std::size_t approx = 0;
  int i = 0;
  // approx counts an assumed 190 bytes per item rather than measuring them. For 30 MiB the loop
  // stops at ceil(31457280/190) = 165565 items.
  while (approx < mib * 1024 * 1024) {
    JsonObject o;
    o["id"] = "truck_" + std::to_string(i);
    o["zeta"] = static_cast<double>(rng() % 100000) / 7.0;
    o["alpha"] = static_cast<std::int64_t>(rng() % 1000000);
    // The non-ASCII name exercises multi-byte UTF-8 in both parsers.
    o["name"] = "Camión número " + std::to_string(i);
    o["flags"] = JsonArray{true, false, nullptr};
    o["pos"] = JsonObject{{"x", 1.5 * i}, {"y", -0.25}, {"z", 1e-7 * i}};
    items.push_back(std::move(o));
    approx += 190;
    ++i;
  }
  root["items"] = std::move(items);
  root["version"] = 3;
  return root;
}

using haulvane::bench::seconds_since;

}  // namespace

int main(int argc, char** argv) {
  const fs::path work = haulvane::bench::work_folder(argc, argv);
  const fs::path input = work / "json_answer_input.json";
  {
    // The inner scope closes the stream, so the file is flushed before it is read back below.
    std::ofstream(input, std::ios::binary)
        << haulvane::json_text::file(make_document(30), -1, false);
  }
  std::ifstream in(input, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});

  // Best of three for both sides.
  double ours = 1e9;
  std::size_t out_size = 0;
  // Parse and answer are timed together as one route answer, and the fastest of three runs is
  // kept.
  for (int r = 0; r < 3; ++r) {
    auto t0 = std::chrono::steady_clock::now();
    Json v = haulvane::json_text::parse(text);
    std::string out = haulvane::json_text::answer(v);
    ours = std::min(ours, seconds_since(t0));
    out_size = out.size();
  }

  // The Python side does the same best-of-three over loads plus sorted compact dumps with a
  // trailing newline, then prints its time and the answer's length.
  const std::string py =
      "import json,sys,time\n"
      "t=open(sys.argv[1],'rb').read().decode('utf-8')\n"
      "best=1e9\n"
      "for _ in range(3):\n"
      "  t0=time.perf_counter(); "
      "s=json.dumps(json.loads(t),sort_keys=True,separators=(',',':'))+'\\n'\n"
      "  best=min(best,time.perf_counter()-t0)\n"
      "print(best, len(s))\n";
  const fs::path script = work / "json_answer.py";
  std::ofstream(script) << py;
  const std::optional<std::string> out =
      haulvane::bench::child_output("python3 " + haulvane::bench::shell_quoted(script) + " " +
                                    haulvane::bench::shell_quoted(input));
  double theirs = 0;
  std::size_t their_size = 0;
  // Both fields must parse; a missing python3 or a script error ends the benchmark.
  if (!out || std::sscanf(out->c_str(), "%lf %zu", &theirs, &their_size) != 2) {
    std::cerr << "python3 baseline failed\n";
    return 1;
  }
  // Equal lengths act as a coarse check that both sides produced the same answer.
  if (their_size != out_size) {
    std::cerr << "answer sizes differ: ours " << out_size << ", python " << their_size << "\n";
    return 1;
  }
  // The target printed is Python's own time in this run.
  std::printf("BENCH name=json_answer_30mb_ms value=%.1f unit=ms target=<=%.1f\n", ours * 1000,
              theirs * 1000);
  // Python's time over ours, so higher is better and 3 is the bar.
  std::printf("BENCH name=json_answer_vs_python value=%.2f unit=x target=>=3\n", theirs / ours);
  return 0;
}
