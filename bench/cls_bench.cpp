// The .cls reader and the in-place setter on generated vehicle texts:
//  - cls_parse against boost::json::parse of the same trees written as JSON,
//    time per byte, in the same run;
//  - a reset-like sequence of 113 cls_set_value calls on one ~60 KB text, each on
//    the text the previous call returned, per call and against one cls_parse of
//    that text.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "cls/cls_edit.h"
#include "cls/cls_parser.h"
#include "core/json_text.h"

namespace fs = std::filesystem;
using haulvane::Json;

namespace {

// A vehicle file in the game's layout that remembers the dot path of every
// scalar it writes, in text order.
class VehicleWriter {
 public:
  explicit VehicleWriter(unsigned seed) : rng_(seed) {}

  // Writes a fixed truck body (engine, gearbox with 8 gears, 8 wheel slots, 4 axles), then pads it
  // with property blocks. The size check runs only before each block, so the text ends past
  // target_bytes by up to one block plus the closing brace.
  std::string build(std::size_t target_bytes) {
    open("properties");
    open("prop_truck_rb");
    open("engine");
    open("params");
    for (const char* k : {"torque", "brakesDelay", "maxDeltaAngVel", "responsiveness",
                          "jerkingScale", "jerkingPeriod", "rpmDropTime", "gasPedalMaxRpmBoost"}) {
      scalar(k);
    }
    // The first close ends params and the second ends engine. Each __type line is written before
    // its block's brace, at the members' indentation, because path_ has not been popped yet.
    type("EngineParams").close().type("EngineDesc").close();
    open("gearbox");
    open("params");
    for (const char* k : {"clutchSwitchTime", "defaultGearSwitchDelay", "downGearSwitchDelay"}) {
      real(k);
    }
    open_list("gears");
    for (int g = 0; g < 8; ++g) {
      open_element(g);
      real("angularVelocity").real("gearRatio");
      open("targetSpeedRangeKmh").real("x").real("y").type("Vector2d").close();
      // The comma goes after every element but the last: gears 0 to 6 end in "}," and gear 7 in
      // "}".
      type("GearDesc").close(g < 7);
    }
    close_list();
    for (const char* k : {"reverseGear", "highGear", "lowRangeGear"}) {
      open(k).real("angularVelocity").real("gearRatio").type("GearDesc").close();
    }
    type("GearboxParams").close().close();
    for (const char* k : {"maxSteerSpeed", "backSteerSpeed", "pedalsResponsiveness"}) real(k);
    word("diffLockType");
    open_list("wheelSlotWithDescs");
    for (int s = 0; s < 8; ++s) {
      open_element(s);
      real("steeringAngle").real("handbrakeStrength").flag("isRear").flag("isRightSided");
      quoted("torqueType").quoted("geomName").type("WheelSlotDesc").close(s < 7);
    }
    close_list();
    open_list("suspensionAxleCollection");
    for (int a = 0; a < 4; ++a) {
      open_element(a);
      real("min").real("max").real("height").real("strength").real("damping");
      type("SuspensionDesc").close(a < 3);
    }
    close_list();
    // Closes prop_truck_rb and leaves properties open, so the padding blocks land beside it.
    type("TruckRigidBodyDesc").close();
    // Property blocks until the file reaches its size.
    for (int i = 0; out_.size() < target_bytes; ++i) {
      open("prop_part_" + std::to_string(i));
      for (int k = 0; k < 10; ++k) scalar("value" + std::to_string(k));
      open("settings");
      for (int k = 0; k < 6; ++k) scalar("setting" + std::to_string(k));
      open("size").real("x").real("y").real("z").type("Vector3d").close();
      type("PartSettings").close();
      quoted("modelName");
      type("PartDesc").close();
    }
    // Closes properties, which empties path_ again.
    close();
    return out_;
  }

  // (path, value written) of every scalar, in text order.
  const std::vector<std::pair<std::string, Json>>& leaves() const { return leaves_; }

 private:
  // The key line is written before the push, so the brace sits at the parent's indentation and the
  // members sit one level deeper.
  VehicleWriter& open(const std::string& key) {
    line(key + "   =   {");
    path_.push_back(key);
    return *this;
  }
  VehicleWriter& open_list(const std::string& key) {
    line(key + "   =   [");
    path_.push_back(key);
    return *this;
  }
  VehicleWriter& open_element(int index) {
    line("{");
    path_.push_back("[" + std::to_string(index) + "]");
    return *this;
  }
  // The pop comes before the line, so the closing brace lines up with its opening line.
  VehicleWriter& close(bool comma = false) {
    path_.pop_back();
    line(comma ? "}," : "}");
    return *this;
  }
  VehicleWriter& close_list() {
    path_.pop_back();
    line("]");
    return *this;
  }
  // The recorded path is path_ joined with dots plus the key. For gear 2's ratio this is
  // "properties.prop_truck_rb.gearbox.params.gears.[2].gearRatio".
  VehicleWriter& member(const std::string& key, const std::string& token, Json value) {
    line(key + "   =   " + token);
    std::string p;
    for (const std::string& part : path_) p += part + ".";
    leaves_.emplace_back(p + key, std::move(value));
    return *this;
  }
  VehicleWriter& real(const std::string& key) {
    // Values are multiples of 1/64 below 1562.5, so binary holds them exactly. For example, a draw
    // of 100 gives 1.5625.
    double v = static_cast<double>(rng_() % 100000) / 64.0;
    return member(key, haulvane::json_text::cls_real(v), v);
  }
  VehicleWriter& integer(const std::string& key) {
    std::int64_t v = static_cast<std::int64_t>(rng_() % 5000);
    return member(key, std::to_string(v), v);
  }
  VehicleWriter& flag(const std::string& key) {
    bool v = rng_() % 2 == 0;
    return member(key, v ? "True" : "False", v);
  }
  // The same bare token is written and recorded, as a string.
  VehicleWriter& word(const std::string& key) { return member(key, "DLT_ALWAYS", "DLT_ALWAYS"); }
  VehicleWriter& quoted(const std::string& key) {
    std::string v = "part_" + std::to_string(rng_() % 1000) + "_model";
    return member(key, "\"" + v + "\"", Json(v));
  }
  VehicleWriter& scalar(const std::string& key) {
    // Draws 0 to 2 give an integer, a flag or a quoted string; 3 and 4 both give a real, so reals
    // make up about two fifths of the scalars.
    switch (rng_() % 5) {
      case 0:
        return integer(key);
      case 1:
        return flag(key);
      case 2:
        return quoted(key);
      default:
        return real(key);
    }
  }
  // __type lines are not recorded in leaves_, so the set benchmark never targets them.
  VehicleWriter& type(const char* name) {
    line(std::string("__type   =   \"") + name + "\"");
    return *this;
  }
  void line(const std::string& s) {
    // Indentation is three spaces per open level on path_.
    out_.append(path_.size() * 3, ' ');
    out_ += s;
    out_ += '\n';
  }

  std::mt19937 rng_;
  std::string out_;
  std::vector<std::string> path_;
  std::vector<std::pair<std::string, Json>> leaves_;
};

// Keeps the fastest of `runs` calls, which damps scheduler and cache noise. With zero runs it
// returns 1e9.
double best_seconds(int runs, const std::function<void()>& f) {
  double best = 1e9;
  for (int r = 0; r < runs; ++r) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    best = std::min(best,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

// A value of the same kind that differs from the one written; reals are ones
// that six significant digits hold exactly.
Json changed(const Json& v) {
  if (v.is_bool()) return !v.get_bool();
  if (v.is_int64()) return v.get_int64() + 7;
  // Truncates the value, keeps the integer part modulo 1000 and adds 0.25. For example, 1234.5
  // becomes 234 + 0.25 = 234.25, which stays below 1000.25 and within six significant digits.
  if (v.is_double()) return static_cast<double>(static_cast<int>(v.get_double()) % 1000) + 0.25;
  return Json(std::string(v.get_string()) + "_x");
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path work = haulvane::bench::work_folder(argc, argv);

  // (1) Reading: 40 vehicle texts of ~80 KB.
  std::vector<std::string> cls_texts, json_texts;
  std::size_t cls_bytes = 0, json_bytes = 0;
  for (unsigned v = 0; v < 40; ++v) {
    cls_texts.push_back(VehicleWriter(v).build(80 * 1024));
    // The JSON side is the parsed .cls tree written out again, so both parsers read the same tree.
    json_texts.push_back(
        haulvane::json_text::file(haulvane::cls::cls_parse(cls_texts.back()), 3, false));
    cls_bytes += cls_texts.back().size();
    json_bytes += json_texts.back().size();
  }
  // Every parse result feeds sink, so the timed work has an observable effect; main returns 1 if
  // sink stays 0.
  std::size_t sink = 0;
  double cls_s = best_seconds(7, [&] {
    for (const std::string& t : cls_texts) sink += haulvane::cls::cls_parse(t).as_object().size();
  });
  double json_s = best_seconds(7, [&] {
    for (const std::string& t : json_texts) sink += boost::json::parse(t).as_object().size();
  });
  // Seconds per byte on each side. For example, cls 20 ms on 3.2 MB against JSON 10 ms on 4 MB
  // gives (20/3.2)/(10/4) = 2.5.
  double per_byte_ratio = (cls_s / cls_bytes) / (json_s / json_bytes);
  std::fprintf(stderr, "cls_parse %.1f ms on %zu bytes, boost::json::parse %.1f ms on %zu bytes\n",
               cls_s * 1000, cls_bytes, json_s * 1000, json_bytes);
  std::printf("BENCH name=cls_parse_vs_boost_json value=%.2f unit=x target=<=2\n", per_byte_ratio);

  // (2) Setting: 113 paths spread evenly through one ~60 KB text.
  VehicleWriter writer(1234);
  const std::string text = writer.build(60 * 1024);
  // The input text is also written to the work folder.
  std::ofstream(work / "cls_set_input.cls", std::ios::binary) << text;
  const auto& leaves = writer.leaves();
  std::vector<std::pair<std::string, Json>> edits;
  for (std::size_t i = 0; i < 113; ++i) {
    // The index i*(n-1)/112 spreads 113 picks from the first leaf to the last. With n = 1000: i =
    // 0 gives 0, i = 56 gives 499, and i = 112 gives 999.
    const auto& [path, value] = leaves[i * (leaves.size() - 1) / 112];
    edits.emplace_back(path, changed(value));
  }
  std::string edited;
  double set_s = best_seconds(5, [&] {
    // Each run restarts from the original text, so every run does the same 113 chained edits.
    edited = text;
    for (const auto& [path, value] : edits)
      edited = haulvane::cls::cls_set_value(edited, path, value);
  });
  double parse_s = best_seconds(20, [&] { sink += haulvane::cls::cls_parse(text).is_object(); });
  // Checked after timing: the final text is parsed once, and every edited path must read back the
  // value that was set, or the benchmark fails.
  Json root = haulvane::cls::cls_parse(edited);
  for (const auto& [path, value] : edits) {
    const Json* got = haulvane::cls::cls_get(root, path);
    if (got == nullptr || *got != value) {
      std::fprintf(stderr, "set did not take: %s\n", path.c_str());
      return 1;
    }
  }
  double per_call = set_s / static_cast<double>(edits.size());
  std::fprintf(stderr, "%zu sets on %zu bytes: %.3f ms; one cls_parse %.3f ms\n", edits.size(),
               text.size(), set_s * 1000, parse_s * 1000);
  std::printf("BENCH name=cls_set_value_ms_per_call value=%.4f unit=ms target=<=0.1\n",
              per_call * 1000);
  // Compares one set call with a whole parse of the same text; the target is at most a quarter.
  std::printf("BENCH name=cls_set_value_vs_parse value=%.3f unit=x target=<=0.25\n",
              per_call / parse_s);
  return sink == 0 ? 1 : 0;
}
