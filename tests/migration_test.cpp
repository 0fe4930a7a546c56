// The one-time move of old backup folders into the app-data tree, and the
// copy and listing helpers it is built on.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/app_paths.h"
#include "core/files.h"
#include "core/migration.h"
#include "support/file_fixture.h"
#include "support/test_env.h"

namespace haulvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testing::past_time;
using testing::put_dated;

// A file that cannot be read compares as "<missing>", so a check on an absent file fails with a
// readable value instead of needing its own existence test.
std::string text_of(const fs::path& p) {
  return read_file_bytes(p).value_or("<missing>");
}

// A missing folder or a path that is not a folder yields an empty list, because list_folder then
// returns nullopt; otherwise names come in list_folder's order, which the ListFolder test shows is
// sorted by name.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> out;
  std::vector<FolderEntry> entries = list_folder(folder).value_or(std::vector<FolderEntry>{});
  for (const FolderEntry& e : entries) out.push_back(e.name);
  return out;
}

TEST(CopyTree, KeepsContentAndTimesOfFilesAndFolders) {
  testing::TempDir tmp;
  fs::path src = tmp.path() / "src";
  put_dated(src / "a.txt", "alpha", 1);
  put_dated(src / "sub" / "deep" / "b.bin", std::string("b\0b", 3), 2);
  // Folder times are set only after everything inside them exists, and deepest first, because
  // creating an entry updates its parent's modification time and would overwrite an earlier
  // setting.
  fs::last_write_time(src / "sub" / "deep", past_time(3));
  fs::last_write_time(src / "sub", past_time(4));
  fs::last_write_time(src, past_time(5));

  fs::path dst = tmp.path() / "out" / "copy";  // parents are made
  copy_tree_keep_times(src, dst);
  EXPECT_EQ(text_of(dst / "a.txt"), "alpha");
  EXPECT_EQ(text_of(dst / "sub" / "deep" / "b.bin"), std::string("b\0b", 3));
  // The empty relative path checks the copied root folder itself.
  for (const char* rel : {"", "a.txt", "sub", "sub/deep", "sub/deep/b.bin"}) {
    EXPECT_EQ(fs::last_write_time(dst / rel), fs::last_write_time(src / rel)) << rel;
  }

  // A file source is copied as a single file, with its time kept.
  copy_tree_keep_times(src / "a.txt", tmp.path() / "single.txt");
  EXPECT_EQ(text_of(tmp.path() / "single.txt"), "alpha");
  EXPECT_EQ(fs::last_write_time(tmp.path() / "single.txt"), past_time(1));
}

TEST(CopyTree, RefusesExistingTargetAndReportsFailuresAfterCopyingTheRest) {
  testing::TempDir tmp;
  fs::path src = tmp.path() / "src";
  put_dated(src / "a.txt", "alpha", 1);
  put_dated(src / "z.txt", "zulu", 1);
  // The dangling link makes the copy of src throw, yet both regular files are still checked to
  // have arrived, so the error is reported only after the other entries are copied.
  fs::create_symlink(tmp.path() / "nowhere", src / "m_dangling");

  fs::path taken = tmp.path() / "taken";
  put_dated(taken / "a.txt", "mine", 1);
  // An existing target, folder or file, is refused, and the file already there keeps its content.
  EXPECT_THROW(copy_tree_keep_times(src, taken), fs::filesystem_error);
  EXPECT_THROW(copy_tree_keep_times(src / "a.txt", taken / "a.txt"), fs::filesystem_error);
  EXPECT_EQ(text_of(taken / "a.txt"), "mine");

  fs::path dst = tmp.path() / "dst";
  EXPECT_THROW(copy_tree_keep_times(src, dst), fs::filesystem_error);
  EXPECT_EQ(text_of(dst / "a.txt"), "alpha");
  EXPECT_EQ(text_of(dst / "z.txt"), "zulu");
}

TEST(ListFolder, SortedEntriesWithKindSizeAndTime) {
  testing::TempDir tmp;
  put_dated(tmp.path() / "b.txt", "12345", 9);
  fs::create_directory(tmp.path() / "a_dir");
  auto entries = list_folder(tmp.path());
  ASSERT_TRUE(entries.has_value());
  ASSERT_EQ(entries->size(), 2u);
  EXPECT_EQ((*entries)[0].name, "a_dir");
  EXPECT_TRUE((*entries)[0].is_dir);
  EXPECT_EQ((*entries)[1].name, "b.txt");
  EXPECT_FALSE((*entries)[1].is_dir);
  EXPECT_EQ((*entries)[1].size, 5u);
  // mtime is a system-clock time, so it is converted to the file clock before being compared with
  // past_time.
  EXPECT_EQ(std::chrono::file_clock::from_sys((*entries)[1].mtime), past_time(9));

  // Both a missing path and a regular file give nullopt rather than an empty list.
  EXPECT_EQ(list_folder(tmp.path() / "missing"), std::nullopt);
  EXPECT_EQ(list_folder(tmp.path() / "b.txt"), std::nullopt);
}

// Each finder lambda reports one fixed location: save_dir for saves and pak for the game package;
// the old vehicle backups sit in VEHICLE_BACKUPS beside the package. The counters record how often
// each finder runs.
class MigrationTest : public ::testing::Test {
 protected:
  testing::TempDir tmp;
  Environment env = testing::make_test_environment(tmp.path());
  AppPaths paths{env};
  fs::path root = paths.root();
  fs::path save_dir = tmp.path() / "game_saves" / "remote";
  fs::path pak = tmp.path() / "game" / "preload" / "default_other.pak";
  fs::path old_vehicle = pak.parent_path() / "VEHICLE_BACKUPS";
  int save_searches = 0, pak_searches = 0;

  // Each seeded entry gets a different age, 1 to 5, so a copied time can be traced back to its
  // source.
  void SetUp() override {
    put_dated(save_dir / "BACKUP" / "slot1_2024-01-01" / "CompleteSave", "save bytes", 1);
    put_dated(save_dir / "BACKUP" / "notes.txt", "notes", 2);
    put_dated(old_vehicle / "tuz_2024-02-02_save" / "changelog.json", "{\"changes\": []}", 3);
    put_dated(old_vehicle / "installed_mods.json", "{\"mods\": {}}", 4);
    put_dated(pak, "PK", 5);
  }

  void migrate() {
    _migrate_old_backups(
        paths, *env.clock,
        [this]() -> std::optional<fs::path> {
          ++save_searches;
          return save_dir;
        },
        [this]() -> std::optional<fs::path> {
          ++pak_searches;
          return pak;
        });
  }
};

// Everything under the save folder's BACKUP goes to backups/save and everything in VEHICLE_BACKUPS
// to backups/vehicle; installed_mods.json is also copied to config, with its time.
TEST_F(MigrationTest, CopiesBothOldFoldersAndWritesMarker) {
  migrate();
  fs::path saves = root / "backups" / "save";
  fs::path vehicles = root / "backups" / "vehicle";
  EXPECT_EQ(names_in(saves), (std::vector<std::string>{"notes.txt", "slot1_2024-01-01"}));
  EXPECT_EQ(text_of(saves / "slot1_2024-01-01" / "CompleteSave"), "save bytes");
  EXPECT_EQ(fs::last_write_time(saves / "notes.txt"), past_time(2));
  EXPECT_EQ(names_in(vehicles),
            (std::vector<std::string>{"installed_mods.json", "tuz_2024-02-02_save"}));
  EXPECT_EQ(text_of(vehicles / "tuz_2024-02-02_save" / "changelog.json"), "{\"changes\": []}");

  fs::path mods = root / "config" / "installed_mods.json";
  EXPECT_EQ(text_of(mods), "{\"mods\": {}}");
  EXPECT_EQ(fs::last_write_time(mods), past_time(4));

  // The marker holds the test clock's local time to the microsecond.
  EXPECT_EQ(text_of(root / ".migrated"), "2025-03-01T14:05:09.123456");
  // The old folders are left exactly as they were.
  EXPECT_EQ(names_in(save_dir / "BACKUP"),
            (std::vector<std::string>{"notes.txt", "slot1_2024-01-01"}));
  EXPECT_EQ(fs::last_write_time(old_vehicle / "installed_mods.json"), past_time(4));
}

// Entries already in the new tree are kept as they are, while the missing ones beside them are
// still copied.
TEST_F(MigrationTest, KeepsEntriesAlreadyPresent) {
  put_dated(root / "backups" / "save" / "notes.txt", "newer notes", 8);
  put_dated(root / "config" / "installed_mods.json", "{\"mods\": {\"kept\": 1}}", 8);
  migrate();
  EXPECT_EQ(text_of(root / "backups" / "save" / "notes.txt"), "newer notes");
  EXPECT_EQ(text_of(root / "backups" / "save" / "slot1_2024-01-01" / "CompleteSave"), "save bytes");
  EXPECT_EQ(text_of(root / "config" / "installed_mods.json"), "{\"mods\": {\"kept\": 1}}");
}

// The first run writes the marker; after it neither finder is called again, so a file added to the
// old folder and one deleted from the new tree both stay as they are.
TEST_F(MigrationTest, SecondRunCopiesNothing) {
  migrate();
  put_dated(save_dir / "BACKUP" / "later.txt", "later", 6);
  fs::remove_all(root / "backups" / "vehicle" / "tuz_2024-02-02_save");
  migrate();
  EXPECT_EQ(save_searches, 1);
  EXPECT_EQ(pak_searches, 1);
  EXPECT_FALSE(fs::exists(root / "backups" / "save" / "later.txt"));
  EXPECT_FALSE(fs::exists(root / "backups" / "vehicle" / "tuz_2024-02-02_save"));
}

// An empty or missing old folder creates no target folder and no config copy, yet the marker is
// still written.
TEST_F(MigrationTest, MissingOrEmptyOldFoldersCreateNothing) {
  fs::remove_all(save_dir / "BACKUP");
  fs::create_directories(save_dir / "BACKUP");  // empty
  fs::remove_all(old_vehicle);                  // missing
  migrate();
  EXPECT_FALSE(fs::exists(root / "backups" / "save"));
  EXPECT_FALSE(fs::exists(root / "backups" / "vehicle"));
  EXPECT_FALSE(fs::exists(root / "config" / "installed_mods.json"));
  EXPECT_TRUE(fs::exists(root / ".migrated"));

  // Nothing found at all: still done once.
  testing::TempDir other;
  Environment env2 = testing::make_test_environment(other.path());
  AppPaths paths2{env2};
  auto none = []() -> std::optional<fs::path> { return std::nullopt; };
  // With both finders returning nothing, the new root ends up holding only the marker.
  _migrate_old_backups(paths2, *env2.clock, none, none);
  EXPECT_EQ(names_in(paths2.root()), std::vector<std::string>{".migrated"});
}

TEST_F(MigrationTest, BrokenEntryDoesNotStopTheOthers) {
  // A dangling link among the old entries is passed over, while the other entries are copied and
  // the marker is written.
  fs::create_symlink(tmp.path() / "nowhere", save_dir / "BACKUP" / "m_broken");
  migrate();
  EXPECT_EQ(names_in(root / "backups" / "save"),
            (std::vector<std::string>{"notes.txt", "slot1_2024-01-01"}));
  EXPECT_TRUE(fs::exists(root / ".migrated"));
}

TEST_F(MigrationTest, PakSideFailureIsIgnored) {
  // An exception from the package finder is absorbed: the save side is still copied and the marker
  // is written.
  auto failing = []() -> std::optional<fs::path> { throw std::runtime_error("no Steam"); };
  _migrate_old_backups(
      paths, *env.clock, [this]() -> std::optional<fs::path> { return save_dir; }, failing);
  EXPECT_TRUE(fs::exists(root / "backups" / "save" / "notes.txt"));
  EXPECT_FALSE(fs::exists(root / "backups" / "vehicle"));
  EXPECT_TRUE(fs::exists(root / ".migrated"));
}

TEST_F(MigrationTest, SaveSideFailureLeavesNoMarkerSoItRunsAgain) {
  // An exception from the save finder escapes before any marker is written, so the next call runs
  // the whole migration.
  auto failing = []() -> std::optional<fs::path> { throw std::runtime_error("search failed"); };
  EXPECT_THROW(_migrate_old_backups(paths, *env.clock, failing,
                                    [this]() -> std::optional<fs::path> { return pak; }),
               std::runtime_error);
  EXPECT_FALSE(fs::exists(root / ".migrated"));
  migrate();
  EXPECT_TRUE(fs::exists(root / "backups" / "save" / "notes.txt"));
  EXPECT_TRUE(fs::exists(root / ".migrated"));
}

}  // namespace
}  // namespace haulvane
