// The settings file and the file helpers it rests on: exact bytes on disk,
// tolerance of damaged files, members carried over, concurrent updates, an
// atomic writer that never leaves a half-written target or a stray temp file,
// and the synced copy of a file or folder that keeps the old entry on a fault.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/app_paths.h"
#include "core/files.h"
#include "core/json_text.h"
#include "core/settings.h"
#include "platform/durable_file.h"
#include "support/file_fixture.h"
#include "support/test_env.h"

namespace haulvane {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> out;
  std::vector<FolderEntry> entries = list_folder(folder).value();
  for (const FolderEntry& e : entries) out.push_back(e.name);
  return out;
}

// Members are initialized in declaration order, and each one is built from the one before it: the
// environment from the temp folder, the paths from the environment, then the settings and the file
// path from the paths. Reordering them would hand an uninitialized member to a constructor.
class SettingsTest : public ::testing::Test {
 protected:
  testing::TempDir tmp;
  Environment env = testing::make_test_environment(tmp.path());
  AppPaths paths{env};
  Settings settings{paths};
  fs::path file = paths.root() / "config" / "settings.json";

  // Creates the config folder first because atomic_write does not create missing parents (see
  // MissingFolderFailsWithoutCreatingAnything), then stores the bytes unchanged, so a test can
  // plant any content, valid or not.
  void write_raw(std::string_view bytes) {
    fs::create_directories(file.parent_path());
    atomic_write(file, bytes);
  }
  // read_file_bytes gives std::nullopt for a missing file, and value() then throws
  // std::bad_optional_access, so a test that expects a file fails loudly instead of comparing
  // against empty text.
  std::string on_disk() const { return read_file_bytes(file).value(); }
};

// Checks the exact bytes save_settings writes: two-space indent, members in input order, an empty
// object and array kept as {} and [], characters outside ASCII written as UTF-8 while the quote,
// backslash, newline, tab and control character stay escaped, and no final line feed. Loading the
// file must then give back the same value.
TEST_F(SettingsTest, FileBytesMatchTwoBlankIndentWithNonAsciiAsIs) {
  // The same object as escaped input; the file must hold the characters themselves.
  Json v = json_text::parse(
      R"({"last_save_dir": "C:\\Users\\J\u00f6rg\\Saves", "last_pak_path": )"
      R"("/games/\u00d1and\u00fa/default_other.pak", "ai_consent_accepted": true, )"
      R"("notes": {"list": [1, 2.5, null, "\u65e5\u672c \ud83d\ude9a"], "empty": {}, )"
      R"("none": [], "quote": "a\"b\\c\n\t\u0001"}})");
  // Reference from json.dumps(obj, indent=2, ensure_ascii=False); no final line feed.
  const std::string expected = R"({
  "last_save_dir": "C:\\Users\\Jörg\\Saves",
  "last_pak_path": "/games/Ñandú/default_other.pak",
  "ai_consent_accepted": true,
  "notes": {
    "list": [
      1,
      2.5,
      null,
      "日本 🚚"
    ],
    "empty": {},
    "none": [],
    "quote": "a\"b\\c\n\t\u0001"
  }
})";
  settings.save_settings(v.as_object());
  EXPECT_EQ(on_disk(), expected);
  EXPECT_EQ(Json(settings.load_settings()), v);
  // Only the target may remain; a temp file left by the save would show up here as a second name.
  EXPECT_EQ(names_in(file.parent_path()), std::vector<std::string>{"settings.json"});
}

// load_settings must not fail on what it finds: each text below is either not JSON or JSON whose
// top level is not an object, and every one reads as an empty object.
TEST_F(SettingsTest, MissingOrDamagedFileReadsAsEmpty) {
  EXPECT_TRUE(settings.load_settings().empty());  // no file yet

  const char* damaged[] = {"", "{", "{\"a\": 1,}", "[1, 2]", "\"text\"", "null", "\xff\xfe{}"};
  for (const char* text : damaged) {
    // Each write_raw replaces the previous content, so every case is checked on its own.
    write_raw(text);
    EXPECT_TRUE(settings.load_settings().empty()) << "content: " << text;
  }

  // A damaged file is replaced by one that holds only the updated key.
  settings._update_setting("last_pak_path", "D:/game/default_other.pak");
  // Same format as a full save: two-space indent and no final line feed.
  EXPECT_EQ(on_disk(), "{\n  \"last_pak_path\": \"D:/game/default_other.pak\"\n}");
}

// A read failure rather than a parse failure: the path exists but cannot be read as a file, and
// load_settings still returns an empty object instead of throwing.
TEST_F(SettingsTest, UnreadableFileReadsAsEmpty) {
  fs::create_directories(file);  // a folder where the file should be
  EXPECT_TRUE(settings.load_settings().empty());
}

// An updated key keeps its position (last_pak_path stays second), a new key goes last, and members
// unknown to the settings code, nested ones included, come through untouched.
TEST_F(SettingsTest, UpdateKeepsOtherMembersAndTheirOrder) {
  write_raw(R"({"zeta": 1, "last_pak_path": "old", "custom": {"x": [true]}})");
  settings._update_setting("last_pak_path", "new");
  settings._update_setting("ai_consent_accepted", true);
  EXPECT_EQ(on_disk(), R"({
  "zeta": 1,
  "last_pak_path": "new",
  "custom": {
    "x": [
      true
    ]
  },
  "ai_consent_accepted": true
})");
}

// 8 threads each write 25 distinct keys, 200 in all. Each _update_setting rewrites the whole file
// from what it loaded, so if two updates interleaved, the later write would drop the earlier key
// and the count below would fall short.
TEST_F(SettingsTest, ConcurrentUpdatesLoseNoKey) {
  constexpr int kThreads = 8, kKeysEach = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t] {
      for (int k = 0; k < kKeysEach; ++k) {
        settings._update_setting("k" + std::to_string(t) + "_" + std::to_string(k), k);
      }
    });
  }
  for (auto& th : threads) th.join();

  JsonObject got = settings.load_settings();
  EXPECT_EQ(got.size(), std::size_t{kThreads * kKeysEach});
  for (int t = 0; t < kThreads; ++t) {
    for (int k = 0; k < kKeysEach; ++k) {
      const Json* v = got.if_contains("k" + std::to_string(t) + "_" + std::to_string(k));
      ASSERT_NE(v, nullptr) << "thread " << t << " key " << k;
      // Every value must be the index k its key was written with, so no key carries another
      // thread's value.
      EXPECT_EQ(*v, Json(k));
    }
  }
  // Even after 200 overlapping writes, no temp file may be left behind.
  EXPECT_EQ(names_in(file.parent_path()), std::vector<std::string>{"settings.json"});
}

// dir is the temp folder itself, so names_in(dir) sees every entry atomic_write leaves, any temp
// file included.
class AtomicWriteTest : public ::testing::Test {
 protected:
  testing::TempDir tmp;
  fs::path dir = tmp.path();
};

// The second content is shorter, so any leftover tail of the first would show. The length 12 keeps
// the embedded NUL (5 + 1 + 6 bytes), which construction from a const char* alone would cut off
// after "short".
TEST_F(AtomicWriteTest, ReplacesWholeContentAndLeavesNoTempFile) {
  fs::path target = dir / "state.json";
  atomic_write(target, "a much longer first content");
  atomic_write(target, std::string("short\0binary", 12));
  EXPECT_EQ(read_file_bytes(target), std::string("short\0binary", 12));
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"state.json"});
}

// 250 + 5 gives a 255-character name, the common per-name limit, so the target itself just fits;
// only one entry may remain afterwards.
TEST_F(AtomicWriteTest, WritesTargetsWithLongNames) {
  // The temp name is longer than the target's; it must still fit the file system.
  fs::path target = dir / (std::string(250, 'n') + ".json");
  atomic_write(target, "{}");
  EXPECT_EQ(read_file_bytes(target), "{}");
  EXPECT_EQ(names_in(dir).size(), 1u);
}

// A non-empty folder at the target path makes the final replace fail after the temp file has been
// written. The error must come out as std::filesystem::filesystem_error, the folder and its
// content must survive, and the temp file must be gone.
TEST_F(AtomicWriteTest, FailedRenameKeepsTargetAndRemovesTemp) {
  fs::path target = dir / "taken";
  fs::create_directories(target / "inner");  // a folder cannot be replaced by a file
  EXPECT_THROW(atomic_write(target, "new"), fs::filesystem_error);
  EXPECT_TRUE(fs::is_directory(target / "inner"));
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"taken"});
}

// With the parent folder missing, atomic_write throws and creates neither the parent nor a temp
// file anywhere in dir.
TEST_F(AtomicWriteTest, MissingFolderFailsWithoutCreatingAnything) {
  EXPECT_THROW(atomic_write(dir / "absent" / "f.json", "x"), fs::filesystem_error);
  EXPECT_TRUE(names_in(dir).empty());
}

TEST_F(AtomicWriteTest, ReadOnlyFolderKeepsOldTarget) {
  // Root bypasses permission bits, so the read-only folder would not stop the write and the test
  // could not fail as intended.
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  fs::path target = dir / "state.json";
  atomic_write(target, "old");
  // Read and search only: the old target stays readable, but no new entry can be created in the
  // folder.
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_THROW(atomic_write(target, "new"), fs::filesystem_error);
  // Write permission comes back before the checks, because removing the temp folder's content
  // afterwards needs it.
  fs::permissions(dir, fs::perms::owner_all);
  EXPECT_EQ(read_file_bytes(target), "old");
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"state.json"});
}

// Every entry at and below `p` by relative path, with its bytes (folders: none)
// and its time.
std::map<std::string, std::pair<std::string, fs::file_time_type>> tree(const fs::path& p) {
  std::map<std::string, std::pair<std::string, fs::file_time_type>> out;
  // The root is stored under "."; read_file_bytes gives nothing for a folder, so folders carry ""
  // and only their times are compared.
  out["."] = {read_file_bytes(p).value_or(""), fs::last_write_time(p)};
  if (fs::is_directory(p)) {
    // Keys are paths relative to p, so trees at different places compare equal when their entries,
    // bytes and times match; std::map sorts the keys, so iteration order does not matter.
    for (const auto& e : fs::recursive_directory_iterator(p)) {
      out[fs::relative(e.path(), p).string()] = {read_file_bytes(e.path()).value_or(""),
                                                 e.last_write_time()};
    }
  }
  return out;
}

// The synced copy a restore puts over each entry of a slot: a file, or a folder
// with a nested one, replaces an older entry of the same name.
class ReplaceWithCopyTest : public ::testing::Test {
 protected:
  // Each entry gets its own argument to put_dated or past_time, so a copy that loses or mixes up
  // times fails the tree comparison.
  ReplaceWithCopyTest() {
    // Larger than the file size limit below, so that a copy of either is cut.
    testing::put_dated(src / "file", std::string(300000, 'f'), 1);
    testing::put_dated(src / "folder" / "a", "alpha", 2);
    testing::put_dated(src / "folder" / "deep" / "b", std::string(300000, 'b'), 3);
    // A read-only file inside the copied folder; its permission bits are checked after the copy in
    // PutsTheWholeCopyInPlaceWithItsTimesAndLeavesNoTemp.
    fs::permissions(src / "folder" / "a", fs::perms::owner_read | fs::perms::group_read);
    // Folder times are set only after all their content exists, because creating an entry in a
    // folder updates that folder's time and would overwrite a value set earlier.
    fs::last_write_time(src / "folder" / "deep", testing::past_time(4));
    fs::last_write_time(src / "folder", testing::past_time(5));
    // The slot's older entries differ in bytes and times, and the old folder's "stale" file has no
    // counterpart in the backup, so a copy merged into the old folder instead of taking its place
    // fails the tree comparison.
    testing::put_dated(slot / "file", "old file", 6);
    testing::put_dated(slot / "folder" / "stale", "old folder", 7);
  }

  // The two entry names, in the order names_in should report the slot; names_in(slot) == kinds()
  // means nothing else, no temp, is there.
  std::vector<std::string> kinds() const { return {"file", "folder"}; }

  testing::TempDir tmp;
  fs::path src = tmp.path() / "backup";
  fs::path slot = tmp.path() / "slot";
};

// Replaces each entry in turn and compares the whole tree, bytes and times of every entry
// including folders, with the backup.
TEST_F(ReplaceWithCopyTest, PutsTheWholeCopyInPlaceWithItsTimesAndLeavesNoTemp) {
  for (const std::string& kind : kinds()) {
    SCOPED_TRACE(kind);
    replace_with_copy(src / kind, slot / kind);
    EXPECT_EQ(tree(slot / kind), tree(src / kind));
    EXPECT_EQ(names_in(slot), kinds());
  }
  // The read-only permission set in the constructor must have come along with the copy.
  EXPECT_EQ(fs::status(slot / "folder" / "a").permissions(),
            fs::status(src / "folder" / "a").permissions());
}

TEST_F(ReplaceWithCopyTest, AFailedWriteLeavesTheOldEntryAndNoTemp) {
  for (const std::string& kind : kinds()) {
    SCOPED_TRACE(kind);
    const auto before = tree(slot / kind);
    {
      // The limit lives only in this block, so it is lifted before the checks read the slot. While
      // it holds, writing a 300000-byte file fails partway; for "folder" that happens only after
      // "a" has already been copied.
      testing::FileSizeLimit full_disk(100000);
      EXPECT_THROW(replace_with_copy(src / kind, slot / kind), fs::filesystem_error);
    }
    EXPECT_EQ(tree(slot / kind), before);
    EXPECT_EQ(names_in(slot), kinds());
  }
}

TEST_F(ReplaceWithCopyTest, AFailedRenameLeavesTheOldEntryAndNoTemp) {
  for (const std::string& kind : kinds()) {
    SCOPED_TRACE(kind);
    const auto before = tree(slot / kind);
    {
      // The immutable flag lets the copy be written but stops it from taking the old entry's
      // place. Where the flag cannot be set, GTEST_SKIP ends the whole test, not just this pass of
      // the loop.
      testing::Immutable pinned(slot / kind);
      if (!pinned.ok()) GTEST_SKIP() << "chattr +i is not available here";
      EXPECT_THROW(replace_with_copy(src / kind, slot / kind), fs::filesystem_error);
    }
    EXPECT_EQ(tree(slot / kind), before);
    EXPECT_EQ(names_in(slot), kinds());
  }
}

// sync_file must report failure as a filesystem_error that carries the path it was given and the
// no-such-file code.
TEST(SyncFile, FailsWithThePathOfAFileItCannotSync) {
  testing::TempDir tmp;
  atomic_write(tmp.path() / "present", "x");
  EXPECT_NO_THROW(platform::sync_file(tmp.path() / "present"));
  try {
    platform::sync_file(tmp.path() / "missing");
    // Reached only if no exception was thrown.
    ADD_FAILURE() << "no error for a missing file";
  } catch (const fs::filesystem_error& e) {
    EXPECT_EQ(e.path1(), tmp.path() / "missing");
    EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
  }
}

// A missing path and a folder both give std::nullopt rather than an empty string.
TEST(ReadFileBytes, NothingForMissingFilesAndFolders) {
  testing::TempDir tmp;
  EXPECT_EQ(read_file_bytes(tmp.path() / "missing"), std::nullopt);
  EXPECT_EQ(read_file_bytes(tmp.path()), std::nullopt);
  // 200000 bytes with a NUL at 123456 checks that reading continues across buffers and does not
  // stop at a zero byte.
  std::string big(200000, 'z');  // more than one read buffer
  big[123456] = '\0';
  atomic_write(tmp.path() / "big", big);
  EXPECT_EQ(read_file_bytes(tmp.path() / "big"), big);
}

// Only names of exactly one entry pass. ".", "..", any slash or backslash, a drive-like "C:", an
// embedded NUL and the empty string are refused, while "...", spaces, apostrophes and non-ASCII
// letters are accepted.
TEST(IsPlainName, AcceptsOnlySingleEntryNames) {
  struct Case {
    std::string name;
    bool plain;
  } cases[] = {
      {"slot_1", true},      {"EditorSnapshot_2025-03-01.json", true},
      {".hidden", true},     {"...", true},
      {"Jörg's save", true}, {"", false},
      {".", false},          {"..", false},
      {"a/b", false},        {"a\\b", false},
      {"C:", false},         {std::string("a\0b", 3), false},
      {"/", false},          {"../etc", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_plain_name(c.name), c.plain) << c.name;
}

}  // namespace
}  // namespace haulvane
