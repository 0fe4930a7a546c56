// Entry sources: the game pak opened once, and pending entries laid over
// another source (over an archive built in memory, and over each other).

#include "pak/entry_source.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/test_env.h"
#include "support/zip_fixture.h"

namespace haulvane::pak {
namespace {

using Names = std::vector<std::string>;

// The archive holds "dir/b" twice and "bad" with a byte that is not valid UTF-8, so the tests can
// check duplicate handling and text decoding; it is built once and shared by every test.
const std::string kBase = testing::game_archive_bytes({
    {"a", "A"},
    {"dir/b", "B"},
    {"dir/c", "C"},
    {"bad", "\xff"},
    {"dir/b", "B again"},
});

PakSource base_source() {
  // Each call returns a new source over the same in-memory bytes, so no test shares a reader with
  // another.
  return PakSource(ZipReader::from_memory(kBase));
}

TEST(PakSource, ReadsAndListsInArchiveOrder) {
  const PakSource pak = base_source();
  EXPECT_EQ(pak.read("a"), "A");
  // The listings below keep both copies of "dir/b" in archive order, while read gives only the
  // last one.
  EXPECT_EQ(pak.read("dir/b"), "B again") << "a name held twice reads as its last copy";
  // "dir" is only a prefix of stored names, not an entry, so reading it finds nothing.
  EXPECT_EQ(pak.read("dir"), std::nullopt);
  EXPECT_EQ(pak.list(""), (Names{"a", "dir/b", "dir/c", "bad", "dir/b"}));
  EXPECT_EQ(pak.list("dir/"), (Names{"dir/b", "dir/c", "dir/b"}));
  // This overload applies the rule to whole names; of all five entries only "a" is one character
  // long.
  EXPECT_EQ(pak.list([](std::string_view n) { return n.size() == 1; }), (Names{"a"}));
  EXPECT_EQ(read_text(pak, "dir/c"), "C");
  EXPECT_EQ(read_text(pak, "bad"), std::nullopt) << "not UTF-8";
  EXPECT_EQ(read_text(pak, "none"), std::nullopt);
}

TEST(PakSource, OpensAFileOnceAndKeepsReadingItAfterItIsReplaced) {
  testing::TempDir dir;
  const std::filesystem::path path = dir.path() / "default_other.pak";
  testing::write_game_archive(path, {{"x", "old"}});
  // The source opens the file here, before the replacement below is written.
  const PakSource pak(path);
  testing::write_game_archive(path.string() + ".new", {{"x", "new"}});
  // The new archive is written under a side name and renamed over the path, so the source above
  // still reads "old" only if it keeps what it opened rather than reopening the path on each read.
  std::filesystem::rename(path.string() + ".new", path);
  EXPECT_EQ(pak.read("x"), "old");
  EXPECT_EQ(PakSource(path).read("x"), "new");
  // A missing file fails when the source is constructed, not on the first read.
  EXPECT_THROW(PakSource(dir.path() / "missing.pak"), std::exception);
}

TEST(OverlaySource, PendingEntriesComeFirstAndPendingOnlyNamesFollowTheBase) {
  const PakSource pak = base_source();
  // Pending entries replace "dir/c" and "bad" (the latter now valid text) and add "new/x" and
  // "dir/z", which the base lacks.
  const EntryMap pending{{"dir/c", "C pending"}, {"new/x", "X"}, {"bad", "fixed"}, {"dir/z", "Z"}};
  const OverlaySource overlay(pak, pending);
  // A later change of the same action sees the earlier one's entries too.
  const EntryMap later{{"a", "A later"}, {"dir/z", "Z later"}, {"q", "Q"}};
  // The stacked overlay takes the first overlay as its base, so it sees the base archive, the
  // first pending set and its own entries, with its own winning.
  const OverlaySource stacked(overlay, later);

  struct Read {
    const EntrySource* source;
    const char* name;
    std::optional<std::string> bytes, text;
  } const reads[] = {
      {&overlay, "a", "A", "A"},
      {&overlay, "dir/b", "B again", "B again"},
      {&overlay, "dir/c", "C pending", "C pending"},
      {&overlay, "new/x", "X", "X"},
      {&overlay, "bad", "fixed", "fixed"},
      {&overlay, "q", std::nullopt, std::nullopt},
      {&stacked, "a", "A later", "A later"},
      {&stacked, "dir/c", "C pending", "C pending"},
      {&stacked, "dir/z", "Z later", "Z later"},
      {&stacked, "q", "Q", "Q"},
      {&stacked, "none", std::nullopt, std::nullopt},
  };
  for (const Read& r : reads) {
    // Each failure is labelled with the source and name being checked.
    SCOPED_TRACE(std::string(r.source == &overlay ? "overlay " : "stacked ") + r.name);
    EXPECT_EQ(r.source->read(r.name), r.bytes);
    // For every row the text read must match the bytes read, and an absent name gives nothing
    // either way.
    EXPECT_EQ(read_text(*r.source, r.name), r.text);
  }

  struct Listing {
    const EntrySource* source;
    const char* prefix;
    Names names;
  } const listings[] = {
      {&overlay, "", {"a", "dir/b", "dir/c", "bad", "dir/b", "new/x", "dir/z"}},
      {&overlay, "dir/", {"dir/b", "dir/c", "dir/b", "dir/z"}},
      {&overlay, "new/", {"new/x"}},
      {&overlay, "zzz", {}},
      {&stacked, "", {"a", "dir/b", "dir/c", "bad", "dir/b", "new/x", "dir/z", "q"}},
      {&stacked, "dir/z", {"dir/z"}},
  };
  for (const Listing& l : listings) {
    SCOPED_TRACE(std::string(l.source == &overlay ? "overlay " : "stacked ") + l.prefix);
    EXPECT_EQ(l.source->list(l.prefix), l.names);
  }
  // A rule sees pending names as well; a pending name it refuses stays out.
  EXPECT_EQ(overlay.list([](std::string_view n) { return n.ends_with("x") || n == "dir/c"; }),
            (Names{"dir/c", "new/x"}));
}

}  // namespace
}  // namespace haulvane::pak
