// Vehicle backups: names read by the listing, the listing itself, names that
// climb out or name the wrong kind of item, change-log restores (the undo of an
// undo, the centre-of-mass block, only the vehicle's own wheel file, a failing
// rewrite), file restores, and pak copies with their restore and delete.

#include "vehicle/vehicle_backups.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "cls/cls_edit.h"
#include "cls/cls_parser.h"
#include "core/files.h"
#include "core/json_text.h"
#include "pak/zip_reader.h"
#include "support/cls_fixture.h"
#include "support/file_fixture.h"
#include "support/game_env.h"
#include "support/http_answer.h"
#include "support/zip_fixture.h"
#include "vehicle/config_model.h"
#include "vehicle/wheel_places.h"

namespace haulvane::vehicle {
namespace {

namespace fs = std::filesystem;
using testing::Answer;
using testing::kTestStamp;
using testing::truck;

// Dotted paths into the parsed cls tree, read with cls_get and written with cls_set_value; the
// first two lie in a vehicle's main file, the third in a wheel file. Tests compare the values at
// these paths where a full-text comparison would also catch unrelated formatting.
constexpr const char* kTorque = "properties.prop_truck_rb.engine.params.torque";
constexpr const char* kComY = "properties.prop_truck_rb.centerOfMassOffset.y";
constexpr const char* kRadius = "properties.prop_truck_wheel.radius";

// Parses the whole text on each call and looks up the dotted path. A path that is not there gives
// a default-constructed Json rather than dereferencing the null pointer, so the expectation fails
// with a printed value instead of crashing.
Json value_in(const std::string& text, const char* path) {
  const Json* v = cls::cls_get(cls::cls_parse(text), path);
  return v ? *v : Json();
}

// The cases show the split: a trailing known kind, before it a date and a time joined by
// underscores, and the rest is the vehicle. Without a stamp the whole name is the vehicle and the
// kind is manual, so a bare "auto" is a manual entry for vehicle "auto". "x_y_z_w" shows that the
// last two parts are taken as date and time without checking for digits: "z w".
TEST(EntryNames, KindVehicleAndTimeComeFromTheName) {
  struct Case {
    const char* name;
    const char* vehicle;
    const char* kind;
    const char* ts;  // nullptr: none in the name
  } cases[] = {
      {"tuz_119lynx_scout_res_2025-03-01_14-05-09_auto", "tuz_119lynx_scout_res", "auto",
       "2025-03-01 14:05:09"},
      {"v_2025-03-01_14-05-09_prereset", "v", "prereset", "2025-03-01 14:05:09"},
      {"v_2025-03-01_14-05-09_prerestore", "v", "prerestore", "2025-03-01 14:05:09"},
      {"a_b_2024-12-31_23-59-59_config_apply", "a_b", "config_apply", "2024-12-31 23:59:59"},
      {"oldcopy", "oldcopy", "manual", nullptr},
      {"my_copy", "my_copy", "manual", nullptr},
      {"auto", "auto", "manual", nullptr},
      {"x_y_z_w", "x_y", "manual", "z w"},
  };
  // Each failure message carries the case's name, so one bad case is easy to spot among the eight.
  for (const Case& c : cases) {
    const EntryName n = parse_entry_name(c.name);
    EXPECT_EQ(n.vehicle, c.vehicle) << c.name;
    EXPECT_EQ(n.kind, c.kind) << c.name;
    EXPECT_EQ(n.ts, c.ts ? std::optional<std::string>(c.ts) : std::nullopt) << c.name;
  }
  // The pak form takes its stamp from the two parts before ".pak"; a name without them has no time
  // at all.
  EXPECT_EQ(pak_backup_ts("default_other_2025-03-01_14-05-09.pak"), "2025-03-01 14:05:09");
  EXPECT_EQ(pak_backup_ts("mine.pak"), std::nullopt);
}

// SetUp only prepares the archive contents; each test calls install(files_) when it needs a pak.
// Vehicle v has its main file and the same front wheel text in three places, and vehicle u is a
// second vehicle in the same pak.
class Backups : public testing::ResourcesServerTest {
 protected:
  void SetUp() override {
    main_ = testing::cls_vehicle_text();
    wheel_ = testing::cls_wheel_text();
    // The preview and base copies of v's wheel let tests check that a restore writes only the
    // wheel under auto_v.
    files_ = {{vehicle_main_entry("v"), main_},
              {truck("auto_v/auto_wheel_v_front.cls"), wheel_},
              {truck("preview/auto_wheel_preview_v_front.cls"), wheel_},
              {truck("base/auto_base_v/auto_wheel_base_v_front.cls"), wheel_},
              {vehicle_main_entry("u"), testing::cls_vehicle_text()}};
  }
  Answer post(const std::string& route, const std::string& body = "{}") {
    return testing::http_post(server_, route, body);
  }
  Answer restore(const std::string& name) {
    return post("/api/vehicle/restore_backup", R"({"backup_name": ")" + name + "\"}");
  }
  Json list() { return testing::http_get(server_, "/api/vehicle/list_backups").body; }
  std::string entry(const std::string& name) {
    // Reads straight from the archive on disk, not through the pak service's caches, so it sees
    // exactly what a rewrite wrote. An absent entry reads as "<missing>", so a comparison prints a
    // readable failure.
    return pak::ZipReader::open(pak_path()).read(std::string_view(name)).value_or("<missing>");
  }
  fs::path root() { return editor().paths().get_vehicle_backup_dir(); }
  // Sorted, so before-and-after comparisons do not depend on directory order.
  std::vector<std::string> names() { return testing::sorted_names_in(root()); }
  Json changelog(const std::string& folder) {
    return json_text::parse(read_whole_file(root() / folder / "changelog.json"));
  }
  // The folder of a new entry of `kind` after `done` ran.
  std::string new_entry(const std::vector<std::string>& before, std::string_view kind) {
    for (const std::string& n : names()) {
      if (std::find(before.begin(), before.end(), n) == before.end() && n.ends_with(kind)) return n;
    }
    return "<none>";
  }

  std::string main_, wheel_;
  testing::ArchiveFiles files_;
};

TEST_F(Backups, TheListingReadsNamesChangeLogsAndSizes) {
  const fs::path r = root();
  // 3 << 19 is 1,572,864 bytes, exactly 1.5 MiB, which the listing reports as size_mb 1.5.
  testing::put_dated(r / "default_other_2025-03-01_14-05-09.pak", std::string(3 << 19, 'p'), 1);
  testing::put_dated(r / "tuz_119lynx_scout_res_2025-02-02_10-00-00_auto" / "changelog.json",
                     R"({"vehicle": "tuz_119lynx_scout_res", "changes": {}})", 2);
  // An unparsable changelog does not drop the entry; it is listed with a null changelog.
  testing::put_dated(r / "a_2025-02-03_10-00-00_config_apply" / "changelog.json", "not json", 3);
  // 2048 bytes here plus 1024 in the subfolder make 3072, listed as size_kb 3.0, so sizes are
  // summed through nested folders.
  testing::put_dated(r / "oldcopy" / "auto_v.cls", std::string(2048, 'c'), 4);
  testing::put_dated(r / "oldcopy" / "sub" / "more.bin", std::string(1024, 'b'), 4);
  // Folder times: a folder's own, not its files'.
  fs::last_write_time(r / "tuz_119lynx_scout_res_2025-02-02_10-00-00_auto", testing::past_time(2));
  fs::last_write_time(r / "a_2025-02-03_10-00-00_config_apply", testing::past_time(3));
  fs::last_write_time(r / "oldcopy", testing::past_time(4));
  // A mod_ folder and a loose non-pak file must appear in neither list.
  testing::put_dated(r / "mod_something" / "state.json", "{}", 5);
  testing::put_dated(r / "notes.txt", "x", 6);

  const Json a = list();
  EXPECT_EQ(a.at("backup_dir"), Json(r.string()));
  EXPECT_EQ(a.at("pak_backups"), json_text::parse(R"([{"name":
    "default_other_2025-03-01_14-05-09.pak", "ts": "2025-03-01 14:05:09", "size_mb": 1.5}])"));
  const JsonArray& b = a.at("backups").as_array();
  // oldcopy comes first: it has no stamp in its name, so its ts is its folder time, while the
  // other two carry their names' older stamps.
  ASSERT_EQ(b.size(), 3u);  // newest first; no mod folder, no other file
  EXPECT_EQ(b[0].at("name"), "oldcopy");
  EXPECT_EQ(b[0].at("vehicle"), "oldcopy");
  EXPECT_EQ(b[0].at("kind"), "manual");
  // The expected ts is past_time(4) converted from file_clock to system_clock, then shown through
  // the editor's own clock, matching how the listing formats a folder time.
  EXPECT_EQ(b[0].at("ts"),
            Json(editor()
                     .env()
                     .clock
                     ->local(std::chrono::time_point_cast<std::chrono::system_clock::duration>(
                         std::chrono::file_clock::to_sys(testing::past_time(4))))
                     .display()));
  EXPECT_EQ(b[0].at("has_cls"), true);
  EXPECT_EQ(b[0].at("size_kb"), 3.0);
  EXPECT_EQ(b[0].at("changelog"), nullptr);
  EXPECT_EQ(b[1].at("kind"), "config_apply");
  EXPECT_EQ(b[1].at("vehicle"), "a");
  EXPECT_EQ(b[1].at("changelog"), nullptr);
  EXPECT_EQ(b[2].at("vehicle"), "tuz_119lynx_scout_res");
  EXPECT_EQ(b[2].at("kind"), "auto");
  EXPECT_EQ(b[2].at("ts"), "2025-02-02 10:00:00");
  // This folder holds only changelog.json, so it has no cls file.
  EXPECT_EQ(b[2].at("has_cls"), false);
  EXPECT_EQ(b[2].at("changelog").at("vehicle"), "tuz_119lynx_scout_res");
}

// outside.pak sits in the backup folder's parent, reachable only by a name that climbs out. The
// pak routes use "name" and answer a missing one with "Invalid backup name", while the folder
// routes use "backup_name" and answer "No backup_name". mod_x exists yet is 404, file_item is
// refused by the pak routes, and folder.pak is a folder, so it is refused too.
TEST_F(Backups, NamesThatClimbOutOrNameTheWrongItemTouchNothing) {
  install(files_);
  const fs::path r = root();
  testing::put_dated(r / "mod_x" / "state.json", "{}", 1);
  testing::put_dated(r / "v_2025-01-01_00-00-00_auto" / "changelog.json",
                     R"({"vehicle": "v", "changes": {}})", 1);
  testing::put_dated(r / "file_item", "x", 1);
  testing::put_dated(r / "folder.pak" / "inside", "x", 1);
  testing::put_dated(r.parent_path() / "outside.pak", "x", 1);
  // Snapshots that the assertions at the end compare against: the pak bytes and the backup
  // folder's names.
  const std::string pak_before = read_whole_file(pak_path());
  const std::vector<std::string> before = names();

  struct Case {
    const char* route;
    const char* body;
    int status;
    const char* error;
  } cases[] = {
      {"restore_backup", "{}", 400, "No backup_name"},
      {"delete_backup", R"({"backup_name": ""})", 400, "No backup_name"},
      {"restore_backup", R"({"backup_name": ".."})", 400, "Invalid backup name"},
      {"delete_backup", R"({"backup_name": "../vehicle"})", 400, "Invalid backup name"},
      {"restore_backup", R"({"backup_name": "/etc"})", 400, "Invalid backup name"},
      {"delete_backup", R"({"backup_name": "a\\b"})", 400, "Invalid backup name"},
      {"delete_backup", R"({"backup_name": "C:x"})", 400, "Invalid backup name"},
      {"restore_backup", R"({"backup_name": "mod_x"})", 404, "Backup not found"},
      {"delete_backup", R"({"backup_name": "mod_x"})", 404, "Backup not found"},
      {"delete_backup", R"({"backup_name": "nothing"})", 404, "Backup not found"},
      {"restore_pak_backup", "{}", 400, "Invalid backup name"},
      {"restore_pak_backup", R"({"name": "../outside.pak"})", 400, "Invalid backup name"},
      {"delete_pak_backup", R"({"name": "/tmp/x.pak"})", 400, "Invalid backup name"},
      {"restore_pak_backup", R"({"name": "file_item"})", 404, "Backup file not found"},
      {"delete_pak_backup", R"({"name": "folder.pak"})", 404, "Backup file not found"},
      {"delete_pak_backup", R"({"name": "v_2025-01-01_00-00-00_auto"})", 404,
       "Backup file not found"},
      {"restore_backup", R"({"backup_name": "file_item"})", 500, nullptr},
      {"delete_backup", R"({"backup_name": "file_item"})", 500, nullptr},
  };
  // A case with a null error expects only the status; a plain file given as a backup folder gives
  // 500 with no fixed message.
  for (const Case& c : cases) {
    const Answer a = post(std::string("/api/vehicle/") + c.route, c.body);
    EXPECT_EQ(a.status, c.status) << c.route << " " << c.body;
    if (c.error) {
      EXPECT_EQ(a.body.at("error"), c.error) << c.route << " " << c.body;
    }
  }
  // No case created, removed or rewrote anything, inside the backup folder or outside it.
  EXPECT_EQ(names(), before);
  EXPECT_TRUE(fs::exists(r.parent_path() / "outside.pak"));
  EXPECT_EQ(read_whole_file(pak_path()), pak_before);
}

TEST_F(Backups, RestoringASaveAndThenItsPrerestoreEntryGoesBackAndForth) {
  install(files_);
  // The save sets the torque to 321, adds the centre-of-mass y of 0.25 (the fixture has no such
  // block), sets the front radius to 0.95 and the sound prefix to v8. It writes one auto entry
  // logging each old and new value.
  ASSERT_EQ(post("/api/vehicle/save/v", std::string(R"({"changes": {")") + kTorque + R"(": 321,
      ")" + kComY + R"(": 0.25}, "wheelChanges": {"front": {")" +
                                            kRadius + R"(": 0.95}}, "soundPrefix": "v8"})")
                .status,
            200);
  const std::string saved_main = entry(vehicle_main_entry("v"));
  // Index 0 is the vehicle's own wheel file, index 1 the preview copy.
  const std::string own = wheel_file_places("v", "front")[0];
  const std::string preview = wheel_file_places("v", "front")[1];
  const std::string saved_preview = entry(preview);
  // The backup folder was empty before the save, so its single entry is the auto entry it wrote.
  const std::string autos = names().at(0);

  std::vector<std::string> before = names();
  Answer a = restore(autos);
  ASSERT_EQ(a.status, 200) << a.text;
  // A restore writes each field's old value back; restored_fields counts the two entries under
  // "changes".
  EXPECT_EQ(a.body, json_text::parse(R"({"ok": true, "vehicle": "v", "restored_fields": 2})"));
  // Before rewriting, the restore logs its own reversal as a prerestore entry: old is the value in
  // the pak now, new is the value being put back.
  const std::string pre = new_entry(before, "_prerestore");
  const Json log = changelog(pre);
  EXPECT_EQ(log.at("changes"),
            json_text::parse(std::string(R"({")") + kTorque + R"(": {"old": 321, "new": 100}, ")" +
                             kComY + R"(": {"old": 0.25, "new": null}})"));
  EXPECT_EQ(log.at("soundChange"), json_text::parse(R"({"old": "v8", "new": "fixture"})"));
  EXPECT_EQ(log.at("wheelChanges"), json_text::parse(std::string(R"({"front": {")") + kRadius +
                                                     R"(": {"old": 0.95, "new": 0.6}}})"));

  std::string main = entry(vehicle_main_entry("v"));
  EXPECT_EQ(value_in(main, kTorque), Json(100));
  // The save added the block (its old value is null): it stays, with the saved value.
  EXPECT_EQ(value_in(main, kComY), Json(0.25));
  EXPECT_EQ(cls::cls_detect_sound_prefix(main), "fixture");
  // Back to 0.6, the fixture's radius that the save's log recorded as old.
  EXPECT_EQ(value_in(entry(own), kRadius), Json(0.6));
  // Only the vehicle's own wheel file is restored.
  EXPECT_EQ(entry(preview), saved_preview);

  before = names();
  // Restoring the prerestore entry applies its old values (321, 0.25, v8, 0.95), so the main file
  // comes back byte for byte as the save left it.
  a = restore(pre);
  ASSERT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(entry(vehicle_main_entry("v")), saved_main);
  EXPECT_EQ(value_in(entry(own), kRadius), Json(0.95));
  // Two prerestore entries in the same second of the test clock: both kept.
  EXPECT_NE(new_entry(before, "_prerestore"), "<none>");
  // Three entries: the save's auto entry and the two prerestore entries.
  EXPECT_EQ(names().size(), 3u);
}

TEST_F(Backups, ACentreOfMassValueGoesBackIntoAFileWithoutTheBlockOnlyWhenItWasThere) {
  install(files_);
  // Two change logs for the same field: one whose old value is 0.75, one whose old value is null
  // because that change added the block.
  const std::string with_block = std::string(R"({"vehicle": "v", "changes": {")") + kComY +
                                 R"(": {"old": 0.75, "new": 0.1}}})";
  const std::string added = std::string(R"({"vehicle": "v", "changes": {")") + kComY +
                            R"(": {"old": null, "new": 0.1}}})";
  testing::put_dated(root() / "v_2025-01-01_00-00-00_auto" / "changelog.json", with_block, 1);
  testing::put_dated(root() / "v_2025-01-01_00-00-01_auto" / "changelog.json", added, 1);

  // A null old value leaves the field as it is, so the fixture text, which has no block, stays
  // byte-identical.
  ASSERT_EQ(restore("v_2025-01-01_00-00-01_auto").status, 200);
  EXPECT_EQ(entry(vehicle_main_entry("v")), main_);
  ASSERT_EQ(restore("v_2025-01-01_00-00-00_auto").status, 200);
  const std::string main = entry(vehicle_main_entry("v"));
  EXPECT_EQ(value_in(main, kComY), Json(0.75));
  // A non-null old value into a file without the block gives exactly the text of ensuring the
  // block and then setting the value.
  EXPECT_EQ(main, cls::cls_set_value(cls::cls_ensure_center_of_mass_block(main_), kComY, 0.75));
}

TEST_F(Backups, ChangeLogRefusalsAndAFailedRewrite) {
  install(files_);
  const fs::path r = root();
  // Each folder triggers one refusal: an unparsable log, a log without a vehicle, a vehicle
  // missing from the pak, neither a log nor a cls file, and only a wheel file, which does not give
  // the vehicle.
  testing::put_dated(r / "broken" / "changelog.json", "{not json", 1);
  testing::put_dated(r / "novehicle" / "changelog.json", R"({"changes": {}})", 1);
  testing::put_dated(r / "ghost" / "changelog.json", R"({"vehicle": "ghost", "changes": {}})", 1);
  testing::put_dated(r / "empty" / "readme.txt", "x", 1);
  testing::put_dated(r / "wheels_only" / "auto_wheel_v_front.cls", "x", 1);
  struct Case {
    const char* name;
    int status;
    std::string error;
  } cases[] = {
      {"broken", 500, "Cannot read changelog: "},
      {"novehicle", 400, "No vehicle in changelog"},
      {"ghost", 404, "Vehicle ghost not found in pak"},
      {"empty", 400, "Backup has no changelog or .cls files"},
      {"wheels_only", 400, "Cannot determine vehicle from backup files"},
  };
  for (const Case& c : cases) {
    const Answer a = restore(c.name);
    EXPECT_EQ(a.status, c.status) << c.name;
    // starts_with, because the message for the unparsable log goes on with the parser's own
    // detail.
    EXPECT_TRUE(a.body.at("error").as_string().starts_with(c.error)) << c.name << ": " << a.text;
  }

  testing::put_dated(
      r / "v_2025-01-01_00-00-00_auto" / "changelog.json",
      std::string(R"({"vehicle": "v", "changes": {")") + kTorque + R"(": {"old": 5, "new": 100}}})",
      1);
  const std::string before = read_whole_file(pak_path());
  // A non-empty folder at the pak path plus ".tmp" is where the rewrite would write its temporary
  // archive, so the rewrite fails.
  fs::create_directories(fs::path(pak_path().string() + ".tmp") / "keep");
  const std::vector<std::string> entries = names();
  const Answer a = restore("v_2025-01-01_00-00-00_auto");
  EXPECT_EQ(a.status, 500);
  // A failed rewrite leaves the pak byte for byte, yet the prerestore entry, written first, stays.
  EXPECT_EQ(read_whole_file(pak_path()), before);
  EXPECT_NE(new_entry(entries, "_prerestore"), "<none>");
}

TEST_F(Backups, AFileRestorePutsEveryClsFileIntoTheVehiclesFolder) {
  install(files_);
  // The wheel file sorts and was written first, the main file after it.
  testing::put_dated(root() / "copy" / "auto_wheel_v_front.cls", "restored wheel", 1);
  testing::put_dated(root() / "copy" / "auto_v.cls", "restored main", 2);
  // Only .cls files are restored, so restored_files is 2 and notes.txt is ignored.
  testing::put_dated(root() / "copy" / "notes.txt", "not a game file", 2);
  const Answer a = restore("copy");
  ASSERT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(a.body, json_text::parse(R"({"ok": true, "vehicle": "v", "restored_files": 2})"));
  EXPECT_EQ(entry(vehicle_main_entry("v")), "restored main");
  // The wheel file lands beside the main file in auto_v; the preview copy keeps the fixture text.
  EXPECT_EQ(entry(truck("auto_v/auto_wheel_v_front.cls")), "restored wheel");
  EXPECT_EQ(entry(wheel_file_places("v", "front")[1]), wheel_);
  EXPECT_EQ(names().size(), 1u);  // no prerestore entry

  // Deleting removes the folder with everything in it.
  ASSERT_EQ(post("/api/vehicle/delete_backup", R"({"backup_name": "copy"})").status, 200);
  EXPECT_TRUE(names().empty());
}

TEST_F(Backups, PakCopiesAreMadeListedRestoredAndDeleted) {
  // With no pak installed the copy is refused before anything is written.
  EXPECT_EQ(post("/api/vehicle/backup_pak").body.at("error"), "PAK not found");
  install(files_);
  const std::string original = read_whole_file(pak_path());
  // The backdated time is checked on the copy, which must keep the pak's modification time.
  fs::last_write_time(pak_path(), testing::past_time(3));
  Answer a = post("/api/vehicle/backup_pak");
  ASSERT_EQ(a.status, 200) << a.text;
  // The copy's name is the pak's stem, then the test clock's stamp, then ".pak".
  const std::string name = std::string("default_other_") + kTestStamp + ".pak";
  EXPECT_EQ(a.body.at("path"), Json((root() / name).string()));
  // The small fixture archive is far under a megabyte and rounds to 0.0.
  EXPECT_EQ(a.body.at("size_mb"), 0.0);
  EXPECT_EQ(read_whole_file(root() / name), original);
  EXPECT_EQ(fs::last_write_time(root() / name), testing::past_time(3));
  // A second copy in the same second takes the next free second.
  ASSERT_EQ(post("/api/vehicle/backup_pak").status, 200);
  EXPECT_EQ(names().size(), 2u);
  // Listed with the time of its name, not of the pak it copies.
  EXPECT_EQ(list().at("pak_backups").as_array().back().at("ts"), "2025-03-01 14:05:09");

  ASSERT_EQ(
      post("/api/vehicle/save/v", std::string(R"({"changes": {")") + kTorque + R"(": 9}})").status,
      200);
  // The save rewrote the pak and filled the service's cls cache, which the restore must empty.
  ASSERT_TRUE(editor().pak()._pak_read_cls("v").has_value());
  a = post("/api/vehicle/restore_pak_backup", R"({"name": ")" + name + "\"}");
  ASSERT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(a.body, json_text::parse(R"({"ok": true, "size_mb": 0.0})"));
  EXPECT_EQ(read_whole_file(pak_path()), original);
  EXPECT_EQ(editor().pak()._pak_read_cls("v"), main_);  // the caches were emptied

  // A restore that cannot replace the pak leaves it byte for byte.
  ASSERT_EQ(
      post("/api/vehicle/save/v", std::string(R"({"changes": {")") + kTorque + R"(": 9}})").status,
      200);
  const std::string edited = read_whole_file(pak_path());
  {
    // Where the platform does not allow making the pak unchangeable, the locked restore is skipped
    // and only the checks after the block run.
    testing::Immutable locked(pak_path());
    if (locked.ok()) {
      a = post("/api/vehicle/restore_pak_backup", R"({"name": ")" + name + "\"}");
      EXPECT_EQ(a.status, 500);
      EXPECT_EQ(a.body.at("error"), "Permission denied — is the game running?");
    }
  }
  // The pak keeps the edited bytes whether or not the locked restore ran.
  EXPECT_EQ(read_whole_file(pak_path()), edited);
  // No temp file stays beside the pak.
  EXPECT_EQ(testing::sorted_names_in(pak_path().parent_path()),
            std::vector<std::string>{"default_other.pak"});

  // After the delete only the first copy is gone; the second copy made above is not checked here.
  ASSERT_EQ(post("/api/vehicle/delete_pak_backup", R"({"name": ")" + name + "\"}").status, 200);
  EXPECT_FALSE(fs::exists(root() / name));
}

TEST_F(Backups, ACopyThatFailsPartWayLeavesNothingTheListingShows) {
  install(files_);
  // Taken through the listing, the same view that must be unchanged afterwards.
  const std::size_t before = list().at("pak_backups").as_array().size();
  Answer a;
  {
    testing::FileSizeLimit full_disk(64);  // every write past 64 bytes fails
    a = post("/api/vehicle/backup_pak");
  }
  // The disk-full failure is a 500 whose message starts with a fixed prefix followed by the
  // underlying error.
  EXPECT_EQ(a.status, 500);
  EXPECT_TRUE(a.body.at("error").as_string().starts_with("Backup failed: ")) << a.text;
  EXPECT_EQ(list().at("pak_backups").as_array().size(), before);
  EXPECT_TRUE(names().empty()) << "no half copy stays under any name";
}

}  // namespace
}  // namespace haulvane::vehicle
