// Display forms (truck names, play times), calendar steps of local times and
// the test clock's zone, the free-name makers for config files, snapshots and
// backup folders, and the UTF-8 check.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/app_paths.h"
#include "core/backup_stamp.h"
#include "core/clock.h"
#include "core/files.h"
#include "core/helpers.h"
#include "core/name_makers.h"
#include "core/text.h"
#include "support/test_env.h"

namespace haulvane {
namespace {

namespace fs = std::filesystem;

std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(LocalTime, PlusSecondsFollowsTheCalendar) {
  struct Case {
    LocalTime start;
    long long seconds;
    const char* stamp;
  } cases[] = {
      {{2025, 3, 1, 14, 5, 9}, 1, "2025-03-01_14-05-10"},
      {{2024, 12, 31, 23, 59, 59}, 1, "2025-01-01_00-00-00"},
      {{2024, 2, 28, 23, 59, 30}, 45, "2024-02-29_00-00-15"},
      {{2025, 3, 1, 0, 0, 0}, -1, "2025-02-28_23-59-59"},
      {{2025, 3, 1, 10, 0, 0}, 3600 * 24 * 365, "2026-03-01_10-00-00"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.start.plus_seconds(c.seconds).stamp(), c.stamp);
}

// The test clock converts file times in a zone of its own, so what a test sees
// never depends on the machine's zone.
TEST(FixedClock, ConvertsPointsInTimeInItsOwnZone) {
  using namespace std::chrono;
  const sys_time<microseconds> evening = sys_days{2025y / 3 / 1} + 23h + 30min + 5s + 250ms;
  struct Case {
    system_clock::time_point t;
    seconds utc_offset;
    const char* display;
    int microsecond;
  } cases[] = {
      {evening, 0s, "2025-03-01 23:30:05", 250000},
      {evening, 1h, "2025-03-02 00:30:05", 250000},
      {evening, -(5h + 30min), "2025-03-01 18:00:05", 250000},
      {system_clock::time_point{} - 500ms, 0s, "1969-12-31 23:59:59", 500000},
  };
  for (const Case& c : cases) {
    const LocalTime lt = FixedClock(testing::test_time(), c.utc_offset).local(c.t);
    EXPECT_EQ(lt.display(), c.display);
    EXPECT_EQ(lt.microsecond, c.microsecond) << c.display;
  }
}

TEST(BackupFolder, TakesTheFirstSecondClaimedAndGivesUpAfterAnHour) {
  const fs::path root = "/backups";
  const LocalTime now{2025, 3, 1, 14, 5, 9};
  std::vector<std::string> offered;
  StampedFolder got =
      next_free_backup_folder(root, "SLOT_1_", "_auto", now, [&](const fs::path& f) {
        offered.push_back(f.filename().string());
        return offered.size() == 3;
      });
  EXPECT_EQ(offered, (std::vector<std::string>{"SLOT_1_2025-03-01_14-05-09_auto",
                                               "SLOT_1_2025-03-01_14-05-10_auto",
                                               "SLOT_1_2025-03-01_14-05-11_auto"}));
  EXPECT_EQ(got.folder, root / "SLOT_1_2025-03-01_14-05-11_auto");
  EXPECT_EQ(got.stamp, "2025-03-01_14-05-11");

  // Now and 3600 later seconds are offered; the message names the last one.
  int calls = 0;
  try {
    next_free_backup_folder(root, "v_", "_reset", now, [&](const fs::path&) {
      ++calls;
      return false;
    });
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "A backup named v_2025-03-01_15-05-09_reset already exists");
  }
  EXPECT_EQ(calls, 3601);

  // A claim that fails ends the search with its own error.
  calls = 0;
  EXPECT_THROW(next_free_backup_folder(root, "v_", "", now,
                                       [&](const fs::path&) -> bool {
                                         ++calls;
                                         throw std::logic_error("cannot create");
                                       }),
               std::logic_error);
  EXPECT_EQ(calls, 1);
}

// Runs of ASCII are passed a word at a time, so faults sit before, across and
// after 8-byte boundaries, and after long ASCII runs.
TEST(ValidUtf8, Table) {
  const std::string ascii7(7, 'a'), ascii8(8, 'a'), ascii16(16, 'a');
  struct Case {
    std::string text;
    bool valid;
  } cases[] = {
      {"", true},
      {ascii16, true},
      {ascii7 + "\xC3\xA9" + ascii8, true},            // two bytes across a boundary
      {ascii8 + "\xF0\x9F\x98\x80" + ascii7, true},    // four bytes after one
      {"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", true},  // no ASCII at all
      {ascii16 + "\xF4\x8F\xBF\xBF", true},            // U+10FFFF at the end
      {ascii16 + "\xFF", false},
      {ascii8 + "\x80" + ascii8, false},      // a stray continuation byte
      {ascii7 + "\xC3" + ascii8, false},      // cut by an ASCII byte
      {ascii16 + "\xE2\x82", false},          // cut by the end
      {ascii8 + "\xC0\xAF" + ascii8, false},  // overlong "/"
      {ascii8 + "\xED\xA0\x80", false},       // a surrogate
      {ascii8 + "\xF4\x90\x80\x80", false},   // above U+10FFFF
      {"\xC3\xA9" + ascii16 + "\xC3", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_valid_utf8(c.text), c.valid) << python_str_repr(c.text);
  }
}

TEST(PrettifyTruck, Table) {
  struct Case {
    const char* name;
    const char* shown;
  } cases[] = {
      {"don_72malamute_scout_new", "Don 72Malamute Scout (New)"},
      {"base_hollander_m7_trench_digger_res", "Hollander M7 Trench Digger (Restored)"},
      {"mule_t1_trailblazer", "Mule T1 Trailblazer"},
      {"kronenwerk_l34_dozer_old", "Kronenwerk L34 Dozer (Rusty)"},
      {"tuz_119lynx_scout_trailer_res", "Tuz 119Lynx Scout Trailer (Restored)"},
      {"scout_resx", "Scout Resx"},      // only an exact ending is cut
      {"base_base_rig", "Base Rig"},     // one "base_" only
      {"rig_old_new", "Rig Old (New)"},  // one suffix only
      {"MIXED_caSe", "Mixed Case"},      // letters inside a word go lower
      {"a1b'cd", "A1B'Cd"},              // any non-letter starts a word
      {"old", "Old"},                    // no underscore, no suffix
      {"_old", " (Rusty)"},
      {"", ""},
      {"straße_lkw", "Straße Lkw"},  // ß is a letter: "e" stays lower
      {"émile_x", "émile X"},        // other scripts keep their case
      {"日本truck", "日本truck"},    // and count as letters
      {"\377abc", "\377Abc"},        // a bad byte is kept and is not a letter
  };
  for (const Case& c : cases) EXPECT_EQ(prettify_truck(c.name), c.shown) << c.name;
}

TEST(FmtTime, Table) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  struct Case {
    Json seconds;
    const char* shown;
  } cases[] = {
      {3725, "1h 02m"},
      {0, "0h 00m"},
      {59, "0h 00m"},
      {360000, "100h 00m"},
      {3725.9, "1h 02m"},
      {-1, "-1h 59m"},  // hours round down, the remainder is non-negative
      {-3600, "-1h 00m"},
      {-3601, "-2h 59m"},
      {-59.9, "-1h 59m"},  // truncated to -59 first
      {-0.5, "0h 00m"},
      {true, "0h 00m"},
      {false, "0h 00m"},
      {"3725", "1h 02m"},
      {" 7200 ", "2h 00m"},
      {"+60", "0h 01m"},
      {"-60", "-1h 59m"},
      {"\u00a042\u3000", "0h 00m"},  // Unicode white space around it
      {kMax, "2562047788015215h 30m"},
      {kMin, "-2562047788015216h 29m"},
      {"-9223372036854775808", "-2562047788015216h 29m"},
      {"9223372036854775808", "?"},
      {std::uint64_t{1} << 63, "?"},
      {9223372036854775808.0, "?"},
      {1e300, "?"},
      {std::nan(""), "?"},
      {std::numeric_limits<double>::infinity(), "?"},
      {"12.5", "?"},
      {"abc", "?"},
      {"", "?"},
      {" ", "?"},
      {"-", "?"},
      {"1 2", "?"},
      {nullptr, "?"},
      {JsonArray{1}, "?"},
      {JsonObject{{"s", 1}}, "?"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fmt_time(c.seconds), c.shown) << boost::json::serialize(c.seconds);
  }
}

TEST(CleanNamePart, Table) {
  struct Case {
    std::string text;
    std::size_t max;
    std::string cleaned;
  } cases[] = {
      {"Tuz 119Lynx Scout (Restored)", 40, "Tuz_119Lynx_Scout_Restored"},
      {"  big   tune  ", 40, "big_tune"},
      {"Mud-Run  2", 40, "Mud-Run_2"},
      {"!!!", 40, ""},
      // Python's white space: control separators and NEL are blanks too.
      {"a\tb\nc\u001Fd\u0085e", 40, "a_b_c_d_e"},
      // Letters and digits of any script stay; symbols go; NBSP and U+3000 are blanks.
      {"Ölfass € Лось\u00a0日本\u3000①  x²", 40, "Ölfass_Лось_日本_①_x²"},
      // Cut after cleaning, in characters rather than bytes; a cut may end on "_".
      {repeat("x!", 20), 15, repeat("x", 15)},
      {repeat("é", 35), 30, repeat("é", 30)},
      {"Long name Long name Long name Long name Long name", 40,
       "Long_name_Long_name_Long_name_Long_name_"},
      {"bad\377byte", 40, "badbyte"},
  };
  for (const Case& c : cases) EXPECT_EQ(clean_name_part(c.text, c.max), c.cleaned) << c.text;
}

class NameMakersTest : public ::testing::Test {
 protected:
  testing::TempDir tmp;
  Environment env = testing::make_test_environment(tmp.path());  // 2025-03-01
  AppPaths paths{env};
  const Clock& clock = *env.clock;

  std::string config(std::string_view vid, std::string_view display, std::string_view note) {
    return _config_share_filename(paths, clock, vid, display, note);
  }
  static void take(const fs::path& folder, const std::string& name) {
    atomic_write(folder / name, "{}");
  }
};

TEST_F(NameMakersTest, ConfigNamesCountUpWhileTaken) {
  fs::path folder = paths.root() / "configs";
  std::string first = config("vid", "My Truck!!", "");
  EXPECT_EQ(first, "My_Truck_2025-03-01.json");
  EXPECT_TRUE(fs::is_directory(folder));
  take(folder, first);
  std::string second = config("vid", "My Truck!!", "");
  EXPECT_EQ(second, "My_Truck_2025-03-01_v2.json");
  take(folder, second);
  EXPECT_EQ(config("vid", "My Truck!!", ""), "My_Truck_2025-03-01_v3.json");
  // Another name on the same day is still free.
  EXPECT_EQ(config("vid", "Other", ""), "Other_2025-03-01.json");
}

TEST_F(NameMakersTest, ConfigNameParts) {
  struct Case {
    std::string vid, display, note, name;
  } cases[] = {
      {"tuz_119lynx", "Tuz 119Lynx Scout (Restored)", "mud run",
       "Tuz_119Lynx_Scout_Restored_2025-03-01_mud_run.json"},
      {"tuz_119lynx_res", "", "", "tuz_119lynx_res_2025-03-01.json"},  // falls back to the id
      {"vid", "(!!)", "", "_2025-03-01.json"},                         // cleans to nothing
      {"vid", "Rig", "?!", "Rig_2025-03-01.json"},                     // empty note, no suffix
      {"vid", "Rig", repeat("x!", 45), "Rig_2025-03-01_" + repeat("x", 30) + ".json"},  // cut at 30
      {"vid", "Long name Long name Long name Long name Long name", "",
       "Long_name_Long_name_Long_name_Long_name__2025-03-01.json"},  // name cut at 40
      {"vid", "Грузовик Ölfass", "für Schlamm", "Грузовик_Ölfass_2025-03-01_für_Schlamm.json"},
  };
  for (const Case& c : cases) EXPECT_EQ(config(c.vid, c.display, c.note), c.name) << c.display;
}

TEST_F(NameMakersTest, SnapshotNames) {
  struct Case {
    std::string note, name;
  } cases[] = {
      {"  big   tune  ", "EditorSnapshot_2025-03-01_big_tune.json"},
      {"", "EditorSnapshot_2025-03-01.json"},
      {"!?.", "EditorSnapshot_2025-03-01.json"},
      {repeat("x!", 45), "EditorSnapshot_2025-03-01_" + repeat("x", 40) + ".json"},  // cut at 40
      {"Прогон №2", "EditorSnapshot_2025-03-01_Прогон_2.json"},
  };
  for (const Case& c : cases) EXPECT_EQ(_snapshot_filename(paths, clock, c.note), c.name) << c.note;

  fs::path folder = paths.root() / "editor_snapshots";
  take(folder, "EditorSnapshot_2025-03-01_big_tune.json");
  EXPECT_EQ(_snapshot_filename(paths, clock, "big tune"),
            "EditorSnapshot_2025-03-01_big_tune_v2.json");
}

}  // namespace
}  // namespace haulvane
