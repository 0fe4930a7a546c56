// The game pak service: vehicle list and text caches, single-entry reads, the
// timed read and serialised rewrites, over small archives in a temp folder.

#include "pak/pak_service.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "core/files.h"
#include "editor.h"
#include "pak/zip_reader.h"
#include "pak/zip_writer.h"
#include "support/game_env.h"
#include "support/test_env.h"
#include "support/zip_fixture.h"

namespace fs = std::filesystem;
using haulvane::Editor;
using haulvane::pak::EntryMap;
using haulvane::pak::PakService;
using haulvane::pak::TRUCKS_ZIP_PREFIX;
using haulvane::pak::ZipReader;
using haulvane::testing::ArchiveFiles;
using haulvane::testing::TempDir;

namespace {

using haulvane::testing::truck;

class PakServiceTest : public ::testing::Test {
 protected:
  // dir_ is declared before editor_, so it is constructed first and its path already exists when
  // this initialiser list builds the test environment on it.
  PakServiceTest() : editor_(haulvane::testing::make_test_environment(dir_.path())) {
    // The paks folder is made up front because mkfifo for stuck.pak needs its parent folder to
    // exist.
    fs::create_directories(game_dir());
  }

  fs::path game_dir() const { return dir_.path() / "game" / "paks"; }
  fs::path pak_path() const { return game_dir() / "default_other.pak"; }

  // Writes the game pak and points the editor at it.
  void install(const ArchiveFiles& files) {
    haulvane::testing::install_game_pak(editor_, pak_path(), files);
  }
  // Replaces the archive behind the service's back.
  void replace_behind_back(const ArchiveFiles& files) {
    // Unlike install, this leaves the editor and the service untouched, so a test can tell answers
    // kept in the caches from answers read fresh from the archive.
    haulvane::testing::write_game_archive(pak_path(), files);
  }

  PakService& pak() { return editor_.pak(); }

  // Reads the pak touch log under the environment's local app-data folder. A missing log reads as
  // empty text, so an expected "" means nothing was logged.
  std::string log_text() const {
    auto bytes = haulvane::read_file_bytes(
        haulvane::app::PakTouchLog::file_under(*editor_.env().local_appdata));
    return bytes ? *bytes : std::string();
  }

  TempDir dir_;
  Editor editor_;
};

// Archive order is part of the test. ab's wheel comes after abc's main file, and the preview image
// and base.cls lie outside any auto_ folder. The other/ entry lies outside the truck prefix.
// auto_bad holds bytes that are not UTF-8, passed with an explicit length of 6.
const ArchiveFiles kFleet = {
    {"other/auto_z/auto_z.cls", "z"},
    {truck("auto_ab/"), ""},
    {truck("auto_ab/auto_ab.cls"), "ab main"},
    {truck("preview/auto_ab.png"), "png"},
    {truck("base.cls"), "base"},
    {truck("auto_abc/auto_abc.cls"), "abc main"},
    {truck("auto_ab/auto_wheel_ab_big.cls"), "ab wheel"},
    {truck("auto_abc/sub/parts.cls"), "abc parts"},
    {truck("auto_bad/auto_bad.cls"), std::string("\xff\xfe bad", 6)},
};

// Flattens a vehicle list into (id, files) pairs in list order. On the way it checks that each
// record's folder is "auto_" plus its id, e.g. id "ab" with folder "auto_ab".
std::vector<std::pair<std::string, std::vector<std::string>>> listed(
    const haulvane::pak::VehicleList& list) {
  std::vector<std::pair<std::string, std::vector<std::string>>> out;
  for (const auto& v : list) {
    EXPECT_EQ(v.folder, "auto_" + v.id);
    out.emplace_back(v.id, v.files);
  }
  return out;
}

// Vehicles are listed in order of their first entry, and each keeps its files in archive order. So
// ab's wheel file is still third in ab's files, although abc's main file comes between them in the
// archive. The preview and base entries belong to no vehicle and are not listed.
TEST_F(PakServiceTest, ListsVehiclesInArchiveOrderAndKeepsTheListUntilCleared) {
  install(kFleet);
  auto list = pak()._pak_list_vehicles();
  using Files = std::vector<std::string>;
  std::vector<std::pair<std::string, Files>> expected = {
      {"ab", Files{truck("auto_ab/"), truck("auto_ab/auto_ab.cls"),
                   truck("auto_ab/auto_wheel_ab_big.cls")}},
      {"abc", Files{truck("auto_abc/auto_abc.cls"), truck("auto_abc/sub/parts.cls")}},
      {"bad", Files{truck("auto_bad/auto_bad.cls")}},
  };
  EXPECT_EQ(listed(*list), expected);

  // The new archive is not seen until the cache is cleared.
  replace_behind_back({{truck("auto_new/auto_new.cls"), "n"}});
  EXPECT_EQ(listed(*pak()._pak_list_vehicles()), expected);
  pak()._pak_cache_clear();
  EXPECT_EQ(
      listed(*pak()._pak_list_vehicles()),
      (std::vector<std::pair<std::string, Files>>{{"new", Files{truck("auto_new/auto_new.cls")}}}));

  // A list set directly replaces the cached one wholesale, even with file paths the archive does
  // not hold.
  haulvane::pak::VehicleList own;
  own.record("x").files.push_back("somewhere");
  pak()._pak_set_vehicle_list_cache(own);
  EXPECT_EQ(listed(*pak()._pak_list_vehicles()),
            (std::vector<std::pair<std::string, Files>>{{"x", Files{"somewhere"}}}));
}

// Without install the editor has no game pak. Every read answers empty, and the write returns
// false rather than creating an archive.
TEST_F(PakServiceTest, WithoutAGamePakEverythingAnswersNothing) {
  EXPECT_TRUE(pak()._pak_list_vehicles()->empty());
  EXPECT_EQ(pak()._pak_read_cls("ab"), std::nullopt);
  EXPECT_EQ(pak()._pak_read_file("a"), std::nullopt);
  EXPECT_TRUE(pak()._pak_list_matching("").empty());
  EXPECT_FALSE(pak()._pak_write_cls(EntryMap{{"a", "b"}}));
  EXPECT_FALSE(fs::exists(pak_path()));
}

TEST_F(PakServiceTest, AnUnreadableArchiveFailsTheListingButNotTheSingleReads) {
  install(kFleet);
  // Overwrites the installed archive with bytes that are not a zip. The listing throws, while the
  // single reads and the prefix match turn the failure into nothing.
  haulvane::atomic_write(pak_path(), "PK but not an archive");
  EXPECT_THROW(pak()._pak_list_vehicles(), std::exception);
  EXPECT_EQ(pak()._pak_read_cls("ab"), std::nullopt);
  EXPECT_EQ(pak()._pak_read_file(truck("auto_ab/auto_ab.cls")), std::nullopt);
  EXPECT_TRUE(pak()._pak_list_matching(std::string(TRUCKS_ZIP_PREFIX)).empty());
}

TEST_F(PakServiceTest, ReadsVehicleFilesThroughTheTextCache) {
  install(kFleet);
  // With no file name, read_cls reads auto_<id>.cls, as the lookup under "auto_ab.cls" below
  // confirms.
  EXPECT_EQ(pak()._pak_read_cls("ab"), "ab main");
  EXPECT_EQ(pak()._pak_read_cls("ab", "auto_wheel_ab_big.cls"), "ab wheel");
  EXPECT_EQ(pak()._pak_cache_lookup("ab", "auto_ab.cls"), "ab main");

  // Misses, and bytes that are not UTF-8, are not cached: the archive is asked again.
  EXPECT_EQ(pak()._pak_read_cls("ab", "auto_wheel_ab_small.cls"), std::nullopt);
  EXPECT_EQ(pak()._pak_read_cls("bad"), std::nullopt);
  EXPECT_EQ(pak()._pak_cache_lookup("bad", "auto_bad.cls"), std::nullopt);

  replace_behind_back({{truck("auto_ab/auto_ab.cls"), "ab changed"},
                       {truck("auto_ab/auto_wheel_ab_small.cls"), "small"},
                       {truck("auto_bad/auto_bad.cls"), "fixed"}});
  EXPECT_EQ(pak()._pak_read_cls("ab"), "ab main");  // still the cached text
  // The earlier miss was not cached, so this read reaches the archive and finds the entry that has
  // since been added.
  EXPECT_EQ(pak()._pak_read_cls("ab", "auto_wheel_ab_small.cls"), "small");
  EXPECT_EQ(pak()._pak_read_cls("bad"), "fixed");

  // Uncached reads see the archive as it is.
  EXPECT_EQ(pak()._pak_read_file(truck("auto_ab/auto_ab.cls")), "ab changed");
  // The static raw read takes the pak path explicitly and bypasses the cache. A missing entry or a
  // missing pak file gives nullopt.
  EXPECT_EQ(PakService::_pak_read_cls_bytes_raw(pak_path(), "ab"), "ab changed");
  EXPECT_EQ(PakService::_pak_read_cls_bytes_raw(pak_path(), "ab", "none.cls"), std::nullopt);
  EXPECT_EQ(PakService::_pak_read_cls_bytes_raw(dir_.path() / "missing.pak", "ab"), std::nullopt);
}

TEST_F(PakServiceTest, InvalidatingOneVehicleKeepsVehiclesWhoseIdItBegins) {
  install(kFleet);
  // Stores directly, without reading the archive, so the invalidation below is the only thing that
  // can drop these entries.
  pak()._pak_cache_store("ab", "auto_ab.cls", "ab");
  pak()._pak_cache_store("ab", "auto_wheel_ab_big.cls", "w");
  pak()._pak_cache_store("abc", "auto_abc.cls", "abc");
  pak()._pak_cache_store("a", "auto_a.cls", "a");
  // Invalidation matches the id exactly, not as a prefix: "ab" drops both of ab's files but keeps
  // "abc" and "a".
  pak()._pak_cache_invalidate("ab");
  EXPECT_EQ(pak()._pak_cache_lookup("ab", "auto_ab.cls"), std::nullopt);
  EXPECT_EQ(pak()._pak_cache_lookup("ab", "auto_wheel_ab_big.cls"), std::nullopt);
  EXPECT_EQ(pak()._pak_cache_lookup("abc", "auto_abc.cls"), "abc");
  EXPECT_EQ(pak()._pak_cache_lookup("a", "auto_a.cls"), "a");
}

// A reader that opened the archive before a rewrite finishes after it: what it
// read must not land in the cache, or later loads and saves would see the old text.
TEST_F(PakServiceTest, WhatWasReadBeforeAClearOrInvalidationIsNotCachedAfterIt) {
  install(kFleet);
  // Pass 0 clears and pass 1 invalidates "zz", which has nothing cached. Either one moves the
  // generation past `before`, so a store or a list tagged with `before` is refused.
  for (int how = 0; how < 2; ++how) {
    const std::uint64_t before = pak()._pak_cache_generation();
    if (how == 0) {
      pak()._pak_cache_clear();
    } else {
      pak()._pak_cache_invalidate("zz");
    }
    // A refused store returns false and leaves no text behind.
    EXPECT_FALSE(pak()._pak_cache_store("ab", "auto_ab.cls", "old text", before)) << how;
    EXPECT_EQ(pak()._pak_cache_lookup("ab", "auto_ab.cls"), std::nullopt) << how;

    haulvane::pak::VehicleList stale;
    stale.record("stale");
    pak()._pak_set_vehicle_list_cache(stale, before);
    EXPECT_EQ(pak()._pak_list_vehicles()->find("stale"), nullptr) << how;
    // Clearing drops the real listing just built by _pak_list_vehicles, so the next pass starts
    // again from empty caches.
    pak()._pak_cache_clear();
  }
  const std::uint64_t now = pak()._pak_cache_generation();
  // A store tagged with the current generation is accepted.
  EXPECT_TRUE(pak()._pak_cache_store("ab", "auto_ab.cls", "current", now));
  EXPECT_EQ(pak()._pak_cache_lookup("ab", "auto_ab.cls"), "current");
}

TEST_F(PakServiceTest, ListsMatchingEntriesInArchiveOrder) {
  install(kFleet);
  // Matching is a plain string prefix with no folder boundary, so truck("auto_ab") also matches
  // auto_abc's entries, interleaved in archive order. The empty prefix matches all 9 entries,
  // including the folder entry and other/.
  EXPECT_EQ(pak()._pak_list_matching(truck("auto_ab")),
            (std::vector<std::string>{
                truck("auto_ab/"), truck("auto_ab/auto_ab.cls"), truck("auto_abc/auto_abc.cls"),
                truck("auto_ab/auto_wheel_ab_big.cls"), truck("auto_abc/sub/parts.cls")}));
  EXPECT_EQ(pak()._pak_list_matching("other/").size(), 1u);
  EXPECT_EQ(pak()._pak_list_matching("").size(), kFleet.size());
}

TEST_F(PakServiceTest, WriteReplacesAndAddsEntriesAndEmptiesTheCaches) {
  install(kFleet);
  ASSERT_EQ(pak()._pak_read_cls("ab"), "ab main");
  ASSERT_EQ(pak()._pak_list_vehicles()->size(), 3u);
  // Plants a sidecar ".cache" file next to the pak; the write is expected to remove it.
  haulvane::atomic_write(fs::path(pak_path().string() + ".cache"), "stale");

  EntryMap map{{truck("auto_ab/auto_ab.cls"), "ab edited"},
               {truck("auto_new/auto_new.cls"), "new"}};
  // The map replaces one existing entry and adds one new entry. Afterwards both caches must
  // reflect the rewrite.
  ASSERT_TRUE(pak()._pak_write_cls(map));

  EXPECT_EQ(pak()._pak_read_cls("ab"), "ab edited");
  EXPECT_NE(pak()._pak_list_vehicles()->find("new"), nullptr);
  EXPECT_FALSE(fs::exists(pak_path().string() + ".cache"));
  EXPECT_FALSE(fs::exists(pak_path().string() + ".tmp"));
  // An empty answer from outside_zip_check is the pass condition for the rewritten archive.
  EXPECT_EQ(haulvane::testing::outside_zip_check(pak_path()), "");
}

TEST_F(PakServiceTest, AFailedWriteLeavesThePakAndReportsTheFailure) {
  // Entries that the rewrite refuses (a data descriptor) stop it before it writes.
  std::string bytes;
  {
    // Builds a one-entry archive in memory whose entry is flagged to use a data descriptor.
    auto w = haulvane::pak::ZipWriter::in_memory();
    haulvane::pak::EntryOptions descriptor;
    descriptor.data_descriptor = true;
    w.add(truck("auto_ab/auto_ab.cls"), "ab", descriptor);
    w.finish();
    bytes = w.bytes();
  }
  haulvane::atomic_write(pak_path(), bytes);
  // Points the locator at the pak directly, because install would write its own archive over these
  // bytes.
  editor_.locator().set_game_pak_path(pak_path().string());
  EXPECT_THROW(pak()._pak_write_cls(EntryMap{{"x", "y"}}), std::exception);
  // The pak is byte-for-byte unchanged and no temp file is left.
  EXPECT_EQ(haulvane::read_file_bytes(pak_path()), bytes);
  EXPECT_FALSE(fs::exists(pak_path().string() + ".tmp"));
}

TEST_F(PakServiceTest, ConcurrentWritesAreSerialisedSoNoneIsLost) {
  install(kFleet);
  constexpr int kWriters = 6;
  std::vector<std::thread> threads;
  // Counts both false returns and exceptions, so any kind of failed write shows up.
  std::atomic<int> failures{0};
  for (int i = 0; i < kWriters; ++i) {
    threads.emplace_back([&, i] {
      try {
        const std::string name = truck("auto_w" + std::to_string(i) + "/auto_w.cls");
        // Each thread adds its own 200000-byte entry, filled with a different letter per thread.
        if (!pak()._pak_write_cls(EntryMap{{name, std::string(200000, char('a' + i))}})) {
          ++failures;
        }
      } catch (const std::exception&) {
        ++failures;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  ZipReader reader = ZipReader::open(pak_path());
  // 9 original entries plus 6 new ones, i.e. 15. Any rewrite based on a stale copy of the archive
  // would drop another writer's entry and fail this count.
  EXPECT_EQ(reader.entries().size(), kFleet.size() + kWriters);
  for (int i = 0; i < kWriters; ++i) {
    EXPECT_EQ(reader.read(std::string_view(truck("auto_w" + std::to_string(i) + "/auto_w.cls"))),
              std::string(200000, char('a' + i)));
  }
}

TEST_F(PakServiceTest, TimedReadGivesTheBytesOrNothingWithinTheLimit) {
  install(kFleet);
  // Each call gets a 10-second limit, far beyond what these small archives need, so none of them
  // should time out.
  auto found = pak()._pak_read_cls_bytes_timed(pak_path(), "ab", 10.0);
  EXPECT_FALSE(found.timed_out);
  EXPECT_EQ(found.bytes, "ab main");
  auto missing = pak()._pak_read_cls_bytes_timed(pak_path(), "nobody", 10.0);
  EXPECT_FALSE(missing.timed_out);
  EXPECT_EQ(missing.bytes, std::nullopt);
  // A read that fails is an answer of nothing too, not a reader that gave none.
  const fs::path broken = game_dir() / "broken.pak";
  haulvane::atomic_write(broken, "PK but not an archive");
  // A file that is not an archive fails inside the reader. That gives nothing and not a time-out,
  // and writes nothing to the log.
  auto failed = pak()._pak_read_cls_bytes_timed(broken, "ab", 10.0);
  EXPECT_FALSE(failed.timed_out);
  EXPECT_EQ(failed.bytes, std::nullopt);
  EXPECT_EQ(log_text(), "");
}

TEST_F(PakServiceTest, TimedReadThatHangsTimesOutWithOneWarningLine) {
  // Opening a FIFO for reading blocks until a writer comes: a read that hangs.
  const fs::path fifo = game_dir() / "stuck.pak";
  // mkfifo returns 0 on success.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The id contains an apostrophe. The log line shows it kept as is inside double quotes, with the
  // limit written as 0.2s and the pak named by file name only.
  auto result = pak()._pak_read_cls_bytes_timed(fifo, "it's", 0.2);
  EXPECT_TRUE(result.timed_out);
  EXPECT_EQ(result.bytes, std::nullopt);
  EXPECT_EQ(log_text(),
            "2025-03-01 14:05:09,123 WARNING PAK vehicle read timed out after 0.2s "
            "(vehicle_id=\"it's\", pak=stuck.pak)\n");
  // Let the reading thread finish: a writer that closes at once gives it an
  // empty file, which it rejects.
  { std::ofstream unblock(fifo); }
}

}  // namespace
