// Editor snapshots: the build (text forms, sound-only entries, wheels,
// vehicles left out, giving way every fourth vehicle), the save with its
// file names and the autosave it writes, the background autosave that admits
// one run at a time, concurrent writers of the autosave file, status, latest
// and list, the apply and its stream (skipped vehicles, sound, centre of
// mass, values never written, refused strings, a failing rewrite), the reset
// of every vehicle to its defaults, and on the demo pak a snapshot save, reset
// and apply that bring every value back.

#include "sharing/snapshots.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cls/cls_edit.h"
#include "cls/cls_parser.h"
#include "core/files.h"
#include "core/json_text.h"
#include "demo/demo_install.h"
#include "pak/zip_reader.h"
#include "sharing/snapshot_service.h"
#include "support/cls_fixture.h"
#include "support/event_fixture.h"
#include "support/game_env.h"
#include "support/http_answer.h"
#include "support/test_env.h"
#include "support/zip_fixture.h"

namespace haulvane::sharing {
namespace {

namespace fs = std::filesystem;
using testing::Answer;
using testing::truck;

// Replaces the first occurrence only. A missing `from` records a failure but returns the text
// unchanged, so the test goes on and the later comparison shows where it differs.
std::string replace_once(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Looks up a dotted path in parsed CLS text; an absent path gives a null Json, which compares
// unequal to any number.
Json value_at(const std::string& text, std::string_view path) {
  const Json parsed = cls::cls_parse(text);
  const Json* v = cls::cls_get(parsed, path);
  return v ? *v : Json();
}

// kTorque is built from kRb, which works because both are defined in this file and are initialized
// in order of definition.
const std::string kRb = "properties.prop_truck_rb.";
const std::string kTorque = kRb + "engine.params.torque";
const std::string kRadius = "properties.prop_truck_wheel.radius";

// A main file with an "EngineSoundPrefix" member in its sound block.
std::string with_sound_member(const std::string& text, std::string_view prefix) {
  // Relies on the exact spacing of the sound block's opening line in the fixture text; if that
  // spacing changes, replace_once records the miss.
  return replace_once(
      text, "prop_truck_sound   =   {\n",
      "prop_truck_sound   =   {\n      EngineSoundPrefix   =   \"" + std::string(prefix) + "\"\n");
}

// ---------------------------------------------------------------- the build

TEST(SnapshotBuild, DifferencesByTextFormWheelsSoundAndLeftOutVehicles) {
  // Vehicle "a" has torque 100.0 and a front wheel of radius 0.7. "s", "same" and "e" differ only
  // in their sound member: "loud" against a default of "quiet", "x" against "x", and an empty
  // value with no default at all.
  const std::string bytes = testing::game_archive_bytes({
      {truck("auto_a/auto_a.cls"), testing::cls_vehicle_text({.torque = "100.0"})},
      {truck("auto_a/auto_wheel_a_front.cls"), testing::cls_wheel_text({.radius = "0.7"})},
      {truck("auto_a/auto_wheel_a_rear.cls"), testing::cls_wheel_text({})},
      {truck("auto_s/auto_s.cls"), with_sound_member(testing::cls_vehicle_text({}), "loud")},
      {truck("auto_same/auto_same.cls"), with_sound_member(testing::cls_vehicle_text({}), "x")},
      {truck("auto_e/auto_e.cls"), with_sound_member(testing::cls_vehicle_text({}), "")},
  });
  const pak::PakSource pak(pak::ZipReader::from_memory(bytes));
  // The defaults also name vehicles the archive lacks ("missing" and the path-like "../a"), a
  // wheel with no file ("ghost") and a wheel that is not an object ("bad"); none of these shows up
  // in the result.
  const JsonObject defaults = json_text::parse(R"({
    "a": {
      "engine": {"properties.prop_truck_rb.engine.params.torque": 100,
                 "properties.prop_truck_rb.engine.params.brakesDelay": 0.5,
                 "properties.prop_truck_rb.engine.params.jerkingPeriod": 0.3,
                 "properties.prop_truck_rb.engine.params.responsiveness": null,
                 "properties.prop_truck_rb.gearbox": 1},
      "steering": {"properties.prop_truck_rb.diffLockType": "DLT_ALWAYS"},
      "wheels": {"front": {"properties.prop_truck_wheel.radius": 0.6,
                           "properties.prop_truck_wheel.mass": 120,
                           "friction": {"mud_sand": {"frictionValue": 0.5}}},
                 "rear": {"properties.prop_truck_wheel.radius": 0.6},
                 "ghost": {"properties.prop_truck_wheel.radius": 0.6},
                 "bad": 3}
    },
    "s": {"engineSoundPrefix": "quiet"},
    "same": {"engineSoundPrefix": "x"},
    "e": {},
    "missing": {"engine": {"properties.prop_truck_rb.engine.params.torque": 1}},
    "../a": {"engine": {"properties.prop_truck_rb.engine.params.torque": 1}}
  })")
                                  .as_object();
  // The front wheel's "friction" default for mud_sand is compared with the file's value and
  // reported under its full prop_truck_friction_updater path. With the front radius and the two
  // engine values, that makes 4 changes.
  const SnapshotVehicles built = _build_snapshot_vehicles(defaults, pak, {});
  // 100.0 against 100 differs, 0.5 does not, a value the file lacks never
  // does, a null default against a value does, a block against a value is
  // no difference; a sound-only entry adds nothing to the total.
  EXPECT_EQ(
      json_text::compact(built.vehicles),
      R"({"a":{"changes":{)"
      R"("properties.prop_truck_rb.engine.params.torque":100.0,)"
      R"("properties.prop_truck_rb.engine.params.responsiveness":0.2},)"
      R"("wheelChanges":{"front":{"properties.prop_truck_wheel.radius":0.7,)"
      R"("properties.prop_truck_friction_updater.frictionMaterialsList.mud_sand.frictionValue":0.6}}},)"
      R"("s":{"soundPrefix":"loud"}})");
  // The build's own count and a recount from its vehicles must agree.
  EXPECT_EQ(built.total_changes, 4u);
  EXPECT_EQ(snapshot_total_changes(built.vehicles), 4u);
}

// With nine vehicles, the callback is asked after every fourth: before the 5th and the 9th, never
// before the first. A callback that returns false makes the build throw std::runtime_error.
TEST(SnapshotBuild, GivesWayBeforeEveryFourthVehicleAndStopsWhenAsked) {
  testing::ArchiveFiles files;
  JsonObject defaults;
  for (int i = 0; i < 9; ++i) {
    const std::string id = "v" + std::to_string(i);
    files.push_back({truck("auto_" + id + "/auto_" + id + ".cls"), testing::cls_vehicle_text({})});
    defaults[id] = JsonObject{};
  }
  const std::string bytes = testing::game_archive_bytes(files);
  const pak::PakSource pak(pak::ZipReader::from_memory(bytes));
  int asked = 0;
  // ++asked > 0 is always true, so the build goes on and only the number of calls matters.
  _build_snapshot_vehicles(defaults, pak, [&] { return ++asked > 0; });
  EXPECT_EQ(asked, 2);  // before the 5th and the 9th
  EXPECT_THROW(_build_snapshot_vehicles(defaults, pak, [] { return false; }), std::runtime_error);
}

// The value found is the first quoted string after the member name and "=", with any whitespace
// between them, newlines included. An unquoted or unclosed value is no match. The setter replaces
// every match and leaves text without a match as it is. In the third case the word x breaks the
// first occurrence, so only the second is found and set.
TEST(SnapshotSound, TheQuotedValueAfterTheMember) {
  struct Case {
    const char* text;
    const char* found;  // nullptr: none
    const char* set;    // the text with "new"
  } cases[] = {
      {"EngineSoundPrefix = \"a\"\nEngineSoundPrefix=\"b\"", "a",
       "EngineSoundPrefix = \"new\"\nEngineSoundPrefix=\"new\""},
      {"EngineSoundPrefix\n=\n\"\" x", "", "EngineSoundPrefix\n=\n\"new\" x"},
      {"EngineSoundPrefix x = \"a\"\nEngineSoundPrefix = \"b\"", "b",
       "EngineSoundPrefix x = \"a\"\nEngineSoundPrefix = \"new\""},
      {"EngineSoundPrefix = a", nullptr, "EngineSoundPrefix = a"},
      {"EngineSoundPrefix = \"open", nullptr, "EngineSoundPrefix = \"open"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(snapshot_sound_prefix(c.text).value_or("<none>"), c.found ? c.found : "<none>")
        << c.text;
    EXPECT_EQ(set_snapshot_sound_prefix(c.text, "new"), c.set) << c.text;
  }
}

// ---------------------------------------------------------------- the service

// Blocks every reading of the time while closed, counting the readings.
class GateClock final : public Clock {
 public:
  // The call is counted and waiters are woken before the gate, so wait_for_calls(1) returns as
  // soon as a caller is blocked here; once let through, the caller gets the fixed test time.
  LocalTime now() const override {
    std::unique_lock lock(mutex_);
    ++calls_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_; });
    return testing::test_time();
  }
  // Converting a given time never blocks: only reading the current time is gated.
  LocalTime local(std::chrono::system_clock::time_point t) const override {
    return FixedClock(testing::test_time()).local(t);
  }
  // Wakes every now() waiting at the gate, which then passes if the gate is open.
  void set_open(bool open) {
    std::lock_guard lock(mutex_);
    open_ = open;
    changed_.notify_all();
  }
  int calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  // Returns once at least n calls to now() have been counted, whether or not they have passed the
  // gate.
  void wait_for_calls(int n) const {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return calls_ >= n; });
  }

 private:
  // mutable because now(), calls() and wait_for_calls() are const yet still lock and count.
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  mutable int calls_ = 0;
  // Starts open, so the clock acts like a fixed one until a test closes it.
  bool open_ = true;
};

// Puts the gate clock into the resources environment; the fixture keeps its own shared_ptr to open
// and close the gate.
Environment gated_environment(const fs::path& root, std::shared_ptr<GateClock> clock) {
  Environment env = testing::make_resources_environment(root);
  env.clock = std::move(clock);
  return env;
}

// Vehicles "a" (edited: torque 250, wheel radius 0.7, centre of mass) and
// "b" (as by default, with a wheel in its own and its preview place), and
// defaults for both and for "gone", which has no files.
class Snapshots : public ::testing::Test {
 protected:
  // tmp_ and clock_ are declared before server_, so both exist by the time server_ is built from
  // them.
  Snapshots()
      : clock_(std::make_shared<GateClock>()), server_(gated_environment(tmp_.path(), clock_)) {}

  void SetUp() override {
    // Written where the build reads defaults; SaveWritesTheSnapshotAndTheAutosave later overwrites
    // it with broken text to make a save fail.
    atomic_write(editor().paths().get_assets_dir() / "vehicles" / "vehicle_defaults.json", R"({
      "a": {"engine": {"properties.prop_truck_rb.engine.params.torque": 100},
            "center_of_mass": {"properties.prop_truck_rb.centerOfMassOffset.y": null},
            "engineSoundPrefix": "fixture",
            "wheels": {"front": {"properties.prop_truck_wheel.radius": 0.6}}},
      "b": {"engine": {"properties.prop_truck_rb.engine.params.torque": 100},
            "engineSoundPrefix": "fixture",
            "wheels": {"front": {"properties.prop_truck_wheel.radius": 0.6}}},
      "gone": {"engine": {"properties.prop_truck_rb.engine.params.torque": 100}}
    })");
    a_main_ = testing::cls_vehicle_text(
        {.sound_prefix = "edited", .torque = "250", .center_of_mass = true});
    b_main_ = testing::cls_vehicle_text({});
    wheel_ = testing::cls_wheel_text({});
    // Tests reach a's main file and front wheel as files_[0] and files_[1], so this order matters.
    files_ = {{truck("auto_a/auto_a.cls"), a_main_},
              {truck("auto_a/auto_wheel_a_front.cls"), testing::cls_wheel_text({.radius = "0.7"})},
              {truck("auto_b/auto_b.cls"), b_main_},
              {truck("auto_b/auto_wheel_b_front.cls"), wheel_},
              {truck("preview/auto_wheel_preview_b_front.cls"), wheel_}};
  }

  Editor& editor() { return server_.editor(); }
  SnapshotService& snapshots() { return editor().snapshots(); }
  fs::path pak_path() const { return testing::game_pak_under(tmp_.path()); }
  void install() { testing::install_game_pak(editor(), pak_path(), files_); }
  fs::path folder() { return editor().paths().get_editor_snapshots_dir(); }
  Answer post(const std::string& path, const std::string& body) {
    return testing::http_post(server_, path, body);
  }
  Answer get(const std::string& path) { return testing::http_get(server_, path); }
  // Reads from the pak on disk, so it sees what an apply has written; an absent entry reads as
  // "<missing>", which no fixture text equals.
  std::string entry(const std::string& name) {
    return pak::ZipReader::open(pak_path()).read(std::string_view(name)).value_or("<missing>");
  }
  std::string pak_bytes() { return read_file_bytes(pak_path()).value_or("<missing>"); }
  // Wraps the vehicles in a snapshot that carries the format tag.
  static std::string apply_body(const std::string& vehicles) {
    return R"({"snapshot": {"format": "haulvane_editor_snapshot", "vehicles": )" + vehicles + "}}";
  }

  testing::TempDir tmp_;
  std::shared_ptr<GateClock> clock_;
  testing::TestServer server_;
  std::string a_main_, b_main_, wheel_;
  testing::ArchiveFiles files_;
};

TEST_F(Snapshots, SaveWritesTheSnapshotAndTheAutosave) {
  install();
  // The note is trimmed for the stored author_note ("big   tune"), and its inner run of spaces
  // becomes a single underscore in the file name. Only "a" differs from its defaults, with 3
  // changes: torque, centre-of-mass y and front radius.
  const Answer a = post("/api/editor-snapshot/save", R"({"author_note": "  big   tune  "})");
  ASSERT_EQ(a.status, 200) << a.text;
  const std::string name = "EditorSnapshot_2025-03-01_big_tune.json";
  EXPECT_EQ(a.body,
            json_text::parse(R"({"ok": true, "filename": ")" + name + R"(", "path": ")" +
                             (folder() / name).string() + R"(", "folder": ")" + folder().string() +
                             R"(", "vehicle_count": 1, "total_changes": 3})"));
  const std::string vehicles = R"({
    "a": {
      "changes": {
        "properties.prop_truck_rb.engine.params.torque": 250,
        "properties.prop_truck_rb.centerOfMassOffset.y": 0.5
      },
      "wheelChanges": {
        "front": {
          "properties.prop_truck_wheel.radius": 0.7
        }
      }
    }
  })";
  const auto file = [&](const char* note) {
    return std::string(R"({
  "format": "haulvane_editor_snapshot",
  "version": 1,
  "created": "2025-03-01T14:05:09",
  "author_note": ")") +
           note + R"(",
  "vehicles": )" +
           vehicles + "\n}";
  };
  EXPECT_EQ(read_file_bytes(folder() / name).value_or(""), file("big   tune"));
  // The autosave holds the same snapshot, with "__autosave__" as its note.
  EXPECT_EQ(read_file_bytes(folder() / AUTOSAVE_FILE).value_or(""), file("__autosave__"));

  // The same day without a note, twice; a null body and a null note.
  EXPECT_EQ(post("/api/editor-snapshot/save", "").body.at("filename"),
            Json("EditorSnapshot_2025-03-01.json"));
  EXPECT_EQ(post("/api/editor-snapshot/save", R"({"author_note": null})").body.at("filename"),
            Json("EditorSnapshot_2025-03-01_v2.json"));
  // "!!" leaves nothing for the file name, so it takes the same base name as no note and the next
  // free suffix, _v3.
  EXPECT_EQ(post("/api/editor-snapshot/save", R"({"author_note": "!!"})").body.at("filename"),
            Json("EditorSnapshot_2025-03-01_v3.json"));
  // A note that is not a string fails the save with status 500 and a message naming the field.
  const Answer bad = post("/api/editor-snapshot/save", R"({"author_note": 5})");
  EXPECT_EQ(bad.status, 500);
  EXPECT_EQ(bad.body.at("error"), Json("Snapshot save failed: \"author_note\" must be a string"));
  // Broken defaults also end in 500; only the message prefix is fixed.
  atomic_write(editor().paths().get_assets_dir() / "vehicles" / "vehicle_defaults.json", "{broken");
  const Answer broken = post("/api/editor-snapshot/save", "{}");
  EXPECT_EQ(broken.status, 500);
  EXPECT_TRUE(broken.body.at("error").as_string().starts_with("Snapshot save failed: "))
      << broken.text;
}

// The closed gate stops the first autosave at its reading of the time. A second request made while
// it is blocked is still answered as queued, but it never runs.
TEST_F(Snapshots, AnAutosaveThatFindsOneRunningIsDropped) {
  install();
  clock_->set_open(false);
  EXPECT_EQ(post("/api/editor-snapshot/autosave", "").body,
            json_text::parse(R"({"ok": true, "queued": true})"));
  clock_->wait_for_calls(1);  // the first run is past its build, waiting to write
  EXPECT_EQ(post("/api/editor-snapshot/autosave", "{}").body,
            json_text::parse(R"({"ok": true, "queued": true})"));
  // The pause gives a second run, had one started, time to reach the clock and raise the count.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(clock_->calls(), 1);
  // Nothing is written while the first run waits at the gate.
  EXPECT_FALSE(fs::exists(folder() / AUTOSAVE_FILE));
  clock_->set_open(true);
  snapshots().wait_for_autosave();
  // Still one call after the first run has ended: the dropped request was not kept for later.
  EXPECT_EQ(clock_->calls(), 1);
  EXPECT_EQ(get("/api/editor-snapshot/autosave-status").body,
            json_text::parse(R"({"exists": true, "created": "2025-03-01T14:05:09",
                                 "vehicle_count": 1, "total_changes": 3})"));
  // Once it has ended the next one runs.
  snapshots().autosave();
  snapshots().wait_for_autosave();
  EXPECT_EQ(clock_->calls(), 2);
}

// 30 extra vehicles, x0 to x29 with torques 0 to 29, enlarge the autosave file.
TEST_F(Snapshots, ConcurrentWritersLeaveTheAutosaveWhole) {
  for (int i = 0; i < 30; ++i) {
    const std::string id = "x" + std::to_string(i);
    files_.push_back({truck("auto_" + id + "/auto_" + id + ".cls"),
                      testing::cls_vehicle_text({.torque = std::to_string(i)})});
  }
  install();
  // The clock and the pak stay the same from here on, so every later save and autosave writes
  // exactly these bytes; any read that differs saw a torn or mixed file.
  snapshots().save("");
  const std::string want = read_file_bytes(folder() / AUTOSAVE_FILE).value_or("<missing>");
  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  std::vector<std::string> bad;
  // Polls the autosave until the writers finish; no other thread touches bad until this one is
  // joined.
  std::thread reader([&] {
    while (!done) {
      if (auto text = read_file_bytes(folder() / AUTOSAVE_FILE)) {
        if (*text != want) bad.push_back(*text);
        ++reads;
      }
    }
  });
  // Two threads run 15 autosaves each and wait for each one to end, while a third makes 15 saves,
  // each of which also writes the autosave.
  std::vector<std::thread> writers;
  for (int w = 0; w < 2; ++w) {
    writers.emplace_back([&] {
      for (int i = 0; i < 15; ++i) {
        snapshots().autosave();
        snapshots().wait_for_autosave();
      }
    });
  }
  writers.emplace_back([&] {
    for (int i = 0; i < 15; ++i) snapshots().save("");
  });
  for (std::thread& t : writers) t.join();
  done = true;
  reader.join();
  // The reader must have seen the file at least once, or the check below would prove nothing.
  EXPECT_GT(reads.load(), 0);
  // gtest builds the message only on failure, so bad.front() is read only when bad is not empty.
  EXPECT_TRUE(bad.empty()) << bad.size() << " reads saw another text, the first: " << bad.front();
  // save("") wrote the autosave too, so the reference bytes carry the autosave note.
  EXPECT_EQ(json_text::parse(want).at("author_note"), Json("__autosave__"));
}

TEST_F(Snapshots, StatusLatestListAndOpenFolder) {
  // Before any autosave exists, status reports it absent and latest answers 404.
  EXPECT_EQ(get("/api/editor-snapshot/autosave-status").body,
            json_text::parse(R"({"exists": false})"));
  const Answer none = get("/api/editor-snapshot/latest");
  EXPECT_EQ(none.status, 404);
  EXPECT_EQ(none.body.at("error"), Json("No autosave exists yet"));

  // Writes a file and sets its time the given number of hours back, so the list order can be
  // checked.
  const auto put = [&](const std::string& name, const std::string& text, int hours_ago) {
    atomic_write(folder() / name, text);
    fs::last_write_time(folder() / name,
                        fs::file_time_type::clock::now() - std::chrono::hours(hours_ago));
  };
  // An autosave that does not parse counts as absent for status, but makes latest fail with 500.
  put(std::string(AUTOSAVE_FILE), "{broken", 5);
  EXPECT_EQ(get("/api/editor-snapshot/autosave-status").body,
            json_text::parse(R"({"exists": false})"));
  EXPECT_EQ(get("/api/editor-snapshot/latest").status, 500);

  // "created" is missing, so status shows "". Counts: 2 vehicles ("b" has only a sound prefix) and
  // 3 changes, x and y plus z in wheel "f"; the non-object wheel "g" and the sound prefixes add
  // nothing.
  put(std::string(AUTOSAVE_FILE), R"({"format": "haulvane_editor_snapshot",
      "author_note": "__autosave__", "vehicles": {"a": {"changes": {"x": 1, "y": 2},
      "wheelChanges": {"f": {"z": 3}, "g": 4}, "soundPrefix": "s"}, "b": {"soundPrefix": "t"}}})",
      1);
  put("EditorSnapshot_old.json", R"({"format": "haulvane_editor_snapshot", "created": "c",
      "author_note": "n", "vehicles": {}})",
      3);
  // A JSON file of another format, one that does not parse, and one not ending in .json are all
  // left out of the list.
  put("config.json", R"({"format": "haulvane_vehicle_config", "vehicle_id": "a"})", 0);
  put("broken.json", "[", 0);
  put("notes.txt", "{}", 0);
  EXPECT_EQ(get("/api/editor-snapshot/autosave-status").body,
            json_text::parse(
                R"({"exists": true, "created": "", "vehicle_count": 2, "total_changes": 3})"));
  EXPECT_EQ(get("/api/editor-snapshot/latest").body.at("vehicles").as_object().size(), 2u);

  const Answer list = get("/api/editor-snapshot/list");
  ASSERT_EQ(list.status, 200) << list.text;
  // The autosave, written 1 hour ago, comes before the snapshot written 3 hours ago.
  EXPECT_EQ(list.body,
            json_text::parse(R"({"folder": ")" + folder().string() + R"(", "snapshots": [
      {"filename": "_autosave.json", "created": "", "author_note": "__autosave__",
       "vehicle_count": 2, "total_changes": 3, "path": ")" +
                             (folder() / "_autosave.json").string() + R"("},
      {"filename": "EditorSnapshot_old.json", "created": "c", "author_note": "n",
       "vehicle_count": 0, "total_changes": 0, "path": ")" +
                             (folder() / "EditorSnapshot_old.json").string() + R"("}]})"));

  EXPECT_EQ(post("/api/editor-snapshot/open_folder", "").body.at("folder"),
            Json(folder().string()));
  // The recording desktop logs each folder it is asked to open; setting fail makes the next open
  // fail and the route answer 500.
  auto& desktop = testing::recording_desktop(editor().env());
  EXPECT_EQ(desktop.opened(), std::vector<std::string>{"folder:" + folder().string()});
  desktop.fail = true;
  EXPECT_EQ(post("/api/editor-snapshot/open_folder", "").status, 500);
}

TEST_F(Snapshots, ApplyStreamReportsSkippedVehiclesAndWritesOnce) {
  install();
  // Vehicles are handled in the snapshot's member order. "nothere" has no files and "../b" is
  // path-like; both are reported as skipped, yet still count toward total and current. A single
  // writing event covers all 4 entries.
  const Answer a = post("/api/editor-snapshot/apply_stream", apply_body(R"({
    "nothere": {"changes": {"properties.prop_truck_rb.engine.params.torque": 1}},
    "b": {"changes": {"properties.prop_truck_rb.engine.params.torque": 333,
                      "properties.prop_truck_rb.centerOfMassOffset.y": 0.25},
          "wheelChanges": {"front": {"properties.prop_truck_wheel.radius": 0.9}}},
    "../b": {"changes": {"properties.prop_truck_rb.engine.params.torque": 2}},
    "a": {"soundPrefix": "loud"}
  })"));
  ASSERT_EQ(a.status, 200) << a.text;
  std::string events;
  for (const Json& e : testing::parse_events(a.text))
    events += json_text::event(e.as_object()) + "\n";
  EXPECT_EQ(events, R"({"type": "start", "total": 4, "action": "snapshot"}
{"type": "progress", "current": 1, "total": 4, "vid": "nothere", "skipped": true}
{"type": "progress", "current": 2, "total": 4, "vid": "b"}
{"type": "progress", "current": 3, "total": 4, "vid": "../b", "skipped": true}
{"type": "progress", "current": 4, "total": 4, "vid": "a"}
{"type": "writing", "entries": 4}
{"type": "done", "vehicles_modified": 2, "message": "Editor snapshot applied: 2 vehicle(s) updated."}
)");
  // The expected b: a centre-of-mass block added as cls_ensure_center_of_mass_block adds it, with
  // y raised from 0 to 0.25, and torque 333.
  std::string b = cls::cls_ensure_center_of_mass_block(b_main_);
  b = replace_once(b, "y   =   0\n", "y   =   0.25\n");
  b = replace_once(b, "torque   =   100\n", "torque   =   333\n");
  EXPECT_EQ(entry(truck("auto_b/auto_b.cls")), b);
  // b's front wheel exists in its own folder and under preview, and both copies get radius 0.9.
  const std::string wheel = replace_once(wheel_, "radius   =   0.6", "radius   =   0.9");
  EXPECT_EQ(entry(truck("auto_b/auto_wheel_b_front.cls")), wheel);
  EXPECT_EQ(entry(truck("preview/auto_wheel_preview_b_front.cls")), wheel);
  // Only changes, it has none, yet it counts: its file has no sound member.
  EXPECT_EQ(entry(truck("auto_a/auto_a.cls")), a_main_);
}

TEST_F(Snapshots, ApplySetsTheSoundMemberAndNeverWritesWhatIsNotAValue) {
  // a's main file gets a sound member with the value "edited", which the apply must change.
  files_[0].second = with_sound_member(a_main_, "edited");
  install();
  // None of these changes is written: null, a key ending in __type, an array and an object are not
  // values, and neither are a null wheel radius or a wheel entry that is not an object.
  const Answer a = post("/api/editor-snapshot/apply", apply_body(R"({
    "a": {"changes": {"properties.prop_truck_rb.engine.params.torque": null,
                      "properties.prop_truck_rb.engine.__type": "X",
                      "properties.prop_truck_rb.maxSteerSpeed": [1],
                      "properties.prop_truck_rb.diffLockType": {"a": 1}},
          "wheelChanges": {"front": {"properties.prop_truck_wheel.radius": null}, "rear": 5},
          "soundPrefix": "loud"},
    "b": 7
  })"));
  ASSERT_EQ(a.status, 200) << a.text;
  // b's entry is the number 7, yet it counts toward vehicles_modified 2 while its file stays as it
  // was.
  EXPECT_EQ(a.body, json_text::parse(R"({"ok": true, "vehicles_modified": 2,
                                          "message": "Editor snapshot applied: 2 vehicle(s) updated."})"));
  // Only the sound member changes in a's main file; the front wheel keeps radius 0.7.
  EXPECT_EQ(entry(truck("auto_a/auto_a.cls")), with_sound_member(a_main_, "loud"));
  EXPECT_EQ(entry(truck("auto_a/auto_wheel_a_front.cls")), files_[1].second);
  EXPECT_EQ(entry(truck("auto_b/auto_b.cls")), b_main_);
}

TEST_F(Snapshots, RefusedStringsFailedRewritesAndNoPak) {
  // With no pak installed, applying a vehicle with nothing to change still succeeds with 0
  // modified.
  EXPECT_EQ(post("/api/editor-snapshot/apply", apply_body(R"({"a": {}})")).body,
            json_text::parse(R"({"ok": true, "vehicles_modified": 0,
                                 "message": "Editor snapshot applied: 0 vehicle(s) updated."})"));
  install();
  const std::string before = pak_bytes();
  for (const char* route : {"/api/editor-snapshot/apply", "/api/editor-snapshot/apply_stream"}) {
    // Each snapshot holds a string with a quote, a newline or a backslash. Both routes refuse it
    // with 400 before anything is written, including the third case, whose refused string belongs
    // to "a" after an empty "b".
    for (const char* vehicles :
         {R"({"a": {"changes": {"x.y": "a\"b"}}})", R"({"a": {"soundPrefix": "a\nb"}})",
          R"({"b": {}, "a": {"wheelChanges": {"front": {"properties.geom.nameTpl": "a\\b"}}}})"}) {
      const Answer a = post(route, apply_body(vehicles));
      EXPECT_EQ(a.status, 400) << route << " " << vehicles;
      EXPECT_TRUE(
          a.body.at("error").as_string().starts_with("Snapshot apply failed: The snapshot's"))
          << a.text;
    }
  }
  // Not a byte of the pak has changed.
  EXPECT_EQ(pak_bytes(), before);

  // A non-empty folder at the pak's path plus ".tmp" makes the rewrite fail after the change
  // itself has been accepted.
  const fs::path blocker = pak_path().string() + ".tmp";
  fs::create_directories(blocker);
  atomic_write(blocker / "keep", "x");
  const std::string change =
      apply_body(R"({"a": {"changes": {"properties.prop_truck_rb.maxSteerSpeed": 3}}})");
  const Answer plain = post("/api/editor-snapshot/apply", change);
  EXPECT_EQ(plain.status, 500);
  EXPECT_TRUE(plain.body.at("error").as_string().starts_with("Snapshot apply failed: "))
      << plain.text;
  // The streaming route reports the same failure as a final "error" event with its message under
  // "msg", not as a status code.
  const std::vector<Json> events =
      testing::parse_events(post("/api/editor-snapshot/apply_stream", change).text);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(testing::type_of(events.back()), "error");
  EXPECT_TRUE(events.back().at("msg").as_string().starts_with("Snapshot apply failed: "));
  EXPECT_EQ(pak_bytes(), before);
}

TEST_F(Snapshots, ResetPutsEveryVehicleBackToItsDefaults) {
  install();
  // reset_to_defaults is the number 1, and the snapshot's vehicles are ignored. The total is 3,
  // one per vehicle in the defaults file, and "gone", which has no files, comes last as skipped;
  // six events in all: start, three progress, writing and done.
  const Answer a = post("/api/editor-snapshot/apply_stream",
                        R"({"reset_to_defaults": 1, "snapshot": {"vehicles": {"b": {}}}})");
  const std::vector<Json> events = testing::parse_events(a.text);
  ASSERT_EQ(events.size(), 6u) << a.text;
  EXPECT_EQ(json_text::compact(events[0]), R"({"type":"start","total":3,"action":"reset"})");
  EXPECT_EQ(json_text::compact(events[3]),
            R"({"type":"progress","current":3,"total":3,"vid":"gone","skipped":true})");
  EXPECT_EQ(
      json_text::compact(events[5]),
      R"({"type":"done","vehicles_modified":2,"message":"Editor reset to defaults: 2 vehicle(s) updated."})");
  // Torque back, the added centre-of-mass block gone, the sound set renamed back.
  const std::string a_reset = entry(truck("auto_a/auto_a.cls"));
  // a's main file comes back identical to the fixture text built with no options.
  EXPECT_EQ(a_reset, testing::cls_vehicle_text({}));
  EXPECT_EQ(value_at(entry(truck("auto_a/auto_wheel_a_front.cls")), kRadius), Json(0.6));
  // b was already at its defaults, so its file is unchanged.
  EXPECT_EQ(entry(truck("auto_b/auto_b.cls")), b_main_);
}

// ---------------------------------------------------------------- the demo pak

TEST(DemoSnapshotRoundTrip, SaveResetApplyBringsEveryVehicleBack) {
  testing::TempDir tmp;
  const demo::DemoInstallation inst = demo::install_demo(tmp.path() / "demo", {});
  testing::TestServer server(testing::make_resources_environment(tmp.path()));
  server.editor().locator().set_game_pak_path(inst.pak.string());
  // parse_events reads the whole streamed answer, so the defaults scan is over before any vehicle
  // is loaded.
  testing::parse_events(testing::http_get(server, "/api/vehicle/scan_pak_defaults").text);

  // Each loadable vehicle's exported main and wheel values, keyed by id; vehicles that fail to
  // load are left out and so cannot differ.
  const auto loads = [&] {
    std::map<std::string, Json> out;
    for (const std::string& id : inst.vehicle_ids) {
      const Answer a = testing::http_get(server, "/api/vehicle/load/" + id);
      if (a.status == 200)
        out[id] = JsonObject{{"main", a.body.at("configExportMain")},
                             {"wheels", a.body.at("configExportWheels")}};
    }
    return out;
  };
  // Every third vehicle edited in its main file and each of its wheels.
  int edited = 0;
  // i steps by 3, so vehicles 0, 3, 6 and so on are edited. Each gets torque 1000 + i and
  // maxSteerSpeed 1.25, and every wheel with a radius gets 0.5 + i / 100, for example 0.56 for i =
  // 6.
  for (std::size_t i = 0; i < inst.vehicle_ids.size(); i += 3) {
    const std::string& id = inst.vehicle_ids[i];
    const Answer load = testing::http_get(server, "/api/vehicle/load/" + id);
    if (load.status != 200) continue;
    JsonObject wheels;
    for (const auto& w : load.body.at("configExportWheels").as_object()) {
      if (w.value().as_object().contains(kRadius))
        wheels[w.key()] = JsonObject{{kRadius, 0.5 + i / 100.0}};
    }
    const Json body = JsonObject{{"changes", JsonObject{{kTorque, 1000 + static_cast<int>(i)},
                                                        {kRb + "maxSteerSpeed", 1.25}}},
                                 {"wheelChanges", wheels}};
    ASSERT_EQ(
        testing::http_post(server, "/api/vehicle/save/" + id, json_text::compact(body)).status,
        200);
    ++edited;
  }
  // At least 4 vehicles must have been edited for the round trip to test anything.
  ASSERT_GE(edited, 4);
  const auto before = loads();

  const Answer saved = testing::http_post(server, "/api/editor-snapshot/save", "{}");
  ASSERT_EQ(saved.status, 200) << saved.text;
  // The snapshot holds exactly the edited vehicles.
  EXPECT_EQ(saved.body.at("vehicle_count"), Json(edited));
  ASSERT_EQ(
      testing::http_post(server, "/api/editor-snapshot/apply", R"({"reset_to_defaults": true})")
          .status,
      200);
  // The reset must change something, or the final equality would hold even without the apply.
  EXPECT_NE(loads(), before);

  // The saved file is read back through the config import route; vehicle_found false shows it is
  // not taken as one vehicle's config, and its config is then applied as the snapshot.
  const Answer read_in =
      testing::http_post(server, "/api/config/import",
                         json_text::compact(JsonObject{{"file_path", saved.body.at("path")}}));
  ASSERT_EQ(read_in.status, 200) << read_in.text;
  EXPECT_EQ(read_in.body.at("vehicle_found"), Json(false));
  const Answer applied =
      testing::http_post(server, "/api/editor-snapshot/apply",
                         json_text::compact(JsonObject{{"snapshot", read_in.body.at("config")}}));
  ASSERT_EQ(applied.status, 200) << applied.text;
  // The apply modifies exactly the edited vehicles, and every loaded value comes back as it was
  // before the reset.
  EXPECT_EQ(applied.body.at("vehicles_modified"), Json(edited));
  EXPECT_EQ(loads(), before);
  EXPECT_EQ(testing::outside_zip_check(inst.pak), "");
}

}  // namespace
}  // namespace haulvane::sharing
