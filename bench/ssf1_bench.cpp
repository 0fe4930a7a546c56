// The SSF1 codec on a CompleteSave-sized save (about 30 MB of JSON text):
// decode (file bytes -> document) and encode (document -> file bytes) against
// Python's zlib + json doing the same in the same run, best of three each, and
// the peak memory of a process that loads such a save and writes it again.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "bench_support.h"
#include "core/files.h"
#include "core/json_text.h"
#include "save/ssf1_codec.h"

namespace fs = std::filesystem;
using haulvane::Json;
using haulvane::JsonArray;
using haulvane::JsonObject;
using haulvane::bench::peak_rss_mib;
using haulvane::bench::seconds_since;
using haulvane::bench::shell_quoted;

namespace {

constexpr std::size_t kTargetTextBytes = 30u * 1000 * 1000;
constexpr int kTrials = 3;

class SaveMaker {
 public:
  // A document shaped like the game's CompleteSave: "CompleteSave" > "SslValue"
  // holding many maps keyed by ids, arrays of objects, and mixed scalars.
  Json make() {
    JsonObject value;
    value["saveId"] = 3;
    value["gameTime"] = 1234.5625;
    value["isFirstLaunch"] = false;
    JsonObject profile;
    profile["companyName"] = "Transportes Peñalara";
    profile["money"] = 1250000;
    profile["experience"] = 98765;
    profile["rank"] = 17;
    value["persistentProfileData"] = std::move(profile);

    std::size_t level = 0;
    JsonObject levels;
    while (size_ < kTargetTextBytes) {
      const std::string map = "level_rb_map_" + std::to_string(++level);
      levels[map] = map_state(map);
    }
    value["levelStates"] = std::move(levels);
    value["finishedObjs"] = JsonArray{"obj_a", "obj_b", "obj_ü"};
    JsonObject root;
    root["CompleteSave"] = JsonObject{{"SslType", "CompleteSave"}, {"SslValue", std::move(value)}};
    return root;
  }

 private:
  Json map_state(const std::string& map) {
    JsonObject m;
    JsonObject trucks;
    for (int t = 0; t < 400; ++t) trucks["truck_" + map + "_" + std::to_string(t)] = truck();
    m["trucks"] = std::move(trucks);
    JsonObject watch;
    for (int w = 0; w < 300; ++w) {
      watch["watchpoint_" + std::to_string(w)] =
          JsonObject{{"discovered", rng_() % 2 == 0}, {"time", real(0, 5000)}};
    }
    m["watchPointsData"] = std::move(watch);
    JsonArray objectives;
    for (int o = 0; o < 300; ++o) {
      objectives.push_back(JsonObject{{"id", "contract_" + std::to_string(o)},
                                      {"stage", integer(0, 6)},
                                      {"reward", integer(1000, 90000)},
                                      {"note", "Entrega en el almacén " + std::to_string(o)}});
    }
    m["objectiveStates"] = std::move(objectives);
    // Its text in place: every line four levels deeper, plus the member name.
    const std::string text = haulvane::json_text::ssf1(m);
    size_ += text.size() +
             12 * static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) +
             map.size() + 24;
    return m;
  }

  Json truck() {
    JsonObject t;
    t["uid"] = static_cast<std::int64_t>(rng_() >> 12);
    t["damage"] = integer(0, 1000);
    t["fuel"] = real(0, 400);
    t["repairs"] = real(0, 1);
    t["isLocked"] = rng_() % 5 == 0;
    t["position"] =
        JsonObject{{"x", real(-2048, 2048)}, {"y", real(0, 300)}, {"z", real(-2048, 2048)}};
    JsonArray addons;
    for (int a = 0; a < 3; ++a) addons.emplace_back("addon_" + std::to_string(integer(0, 60)));
    t["addons"] = std::move(addons);
    t["cargo"] = JsonArray{};
    t["tags"] = JsonObject{};
    t["label"] = rng_() % 7 == 0 ? Json(nullptr) : Json("Camión " + std::to_string(integer(1, 99)));
    return t;
  }

  std::int64_t integer(int lo, int hi) {
    return lo + static_cast<std::int64_t>(rng_() % (hi - lo + 1));
  }
  double real(double lo, double hi) {
    return lo + (hi - lo) * static_cast<double>(rng_() % 1000000) / 1000000.0;
  }

  std::mt19937_64 rng_{20240601};
  std::size_t size_ = 0;  // estimated text bytes so far
};

void put(const fs::path& p, std::string_view bytes) {
  std::ofstream(p, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// What a save edit costs in memory: read the file, decode it, encode it again.
int measure_child(const fs::path& file) {
  const std::string bytes = haulvane::read_file_bytes(file).value();
  const double base = peak_rss_mib();
  const Json document = haulvane::save::decode_completesave(bytes);
  const double decoded = peak_rss_mib();
  const std::string again = haulvane::save::encode_completesave(bytes, document);
  if (again != bytes) {
    std::cerr << "re-encoding changed the file\n";
    return 1;
  }
  std::printf("%.1f %.1f %.1f\n", base, decoded, peak_rss_mib());
  return 0;
}

// argv: the SSF1 file, the folder of the shared Python reference encoder.
const char* kPythonScript = R"(
import json, struct, sys, time, zlib
sys.path.insert(0, sys.argv[2])
from ssf1_reference import encode
data = open(sys.argv[1], 'rb').read()

def decode(data):
    mv = memoryview(data)
    off, parts = 53, []
    while off < len(data):
        rest = struct.unpack_from('<I', data, off + 4)[0]
        parts.append(zlib.decompress(mv[off + 10:off + 8 + rest], -15))
        off += 8 + rest
    return json.loads(b''.join(parts).decode('utf-8'))

best_decode = best_encode = 1e9
for _ in range(3):
    t0 = time.perf_counter()
    d = decode(data)
    best_decode = min(best_decode, time.perf_counter() - t0)
    doc = d  # the last round's document is freed untimed
for _ in range(3):
    t0 = time.perf_counter()
    out = encode(data, doc)
    best_encode = min(best_encode, time.perf_counter() - t0)
print(best_decode, best_encode, int(out == data))
)";

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::string_view(argv[i]) == "--peak-of") return measure_child(argv[i + 1]);
  }
  const fs::path work = haulvane::bench::work_folder(argc, argv);
  const fs::path file = work / "ssf1_CompleteSave";

  std::string bytes;
  std::size_t text_size = 0;
  {
    const Json document = SaveMaker().make();
    text_size = haulvane::json_text::ssf1(document).size();
    bytes = haulvane::save::encode_completesave("SSF1", document);
  }
  put(file, bytes);
  std::printf("input: %.1f MB of JSON text, %.1f MB SSF1 file\n", text_size / 1e6,
              bytes.size() / 1e6);

  double decode = 1e9, encode = 1e9;
  Json document;
  for (int r = 0; r < kTrials; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    Json decoded = haulvane::save::decode_completesave(bytes);
    decode = std::min(decode, seconds_since(t0));
    document = std::move(decoded);  // the last round's document is freed untimed
  }
  bool same = true;
  for (int r = 0; r < kTrials; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    const std::string out = haulvane::save::encode_completesave(bytes, document);
    encode = std::min(encode, seconds_since(t0));
    same = same && out == bytes;
  }
  if (!same) {
    std::cerr << "encoding the decoded document did not give the same file\n";
    return 1;
  }
  document = Json();

  const fs::path script = work / "ssf1_bench.py";
  put(script, kPythonScript);
  const std::optional<std::string> py = haulvane::bench::child_output(
      "python3 " + shell_quoted(script) + " " + shell_quoted(file) + " " +
      shell_quoted(haulvane::demo::source_resource_root().parent_path() / "tools"));
  double py_decode = 0, py_encode = 0;
  int py_same = 0;
  if (!py || std::sscanf(py->c_str(), "%lf %lf %d", &py_decode, &py_encode, &py_same) != 3) {
    std::cerr << "python3 baseline failed\n";
    return 1;
  }

  double base = 0, decoded = 0, peak = 0;
  const std::optional<std::string> child = haulvane::bench::child_output(
      shell_quoted(haulvane::bench::self_program(argv)) + " --peak-of " + shell_quoted(file));
  if (!child || std::sscanf(child->c_str(), "%lf %lf %lf", &base, &decoded, &peak) != 3) {
    std::cerr << "peak memory child failed\n";
    return 1;
  }

  std::printf("decode: ours %.3f s, python %.3f s\n", decode, py_decode);
  std::printf("encode: ours %.3f s, python %.3f s (python's file %s ours)\n", encode, py_encode,
              py_same ? "equals" : "differs from");
  std::printf(
      "peak memory: %.1f MiB with the file read, %.1f MiB after decode, %.1f MiB after encode\n",
      base, decoded, peak);
  std::printf("BENCH name=ssf1_decode_vs_python value=%.2f unit=x target=>=3\n",
              py_decode / decode);
  std::printf("BENCH name=ssf1_encode_vs_python value=%.2f unit=x target=>=3\n",
              py_encode / encode);
  // Loading and saving must hold the document (about 1.6 times its text here),
  // one text (the payload while parsing, the new text while compressing) with
  // the writer's growth slack of up to one more, and the file twice: about 4.2
  // times the text. 5 times leaves room for the runtime but not for another
  // whole copy of the payload.
  const double text_mib = static_cast<double>(text_size) / (1024 * 1024);
  std::printf("BENCH name=ssf1_peak_rss value=%.1f unit=MiB target=<=%.0f\n", peak,
              std::ceil(5 * text_mib));
  return 0;
}
