#pragma once
// Archive fixtures shared by the tests: small archives in the game's style and
// the outside checks every archive the program writes must pass (Python's
// zipfile testzip() and `unzip -t`).

#include <filesystem>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "pak/entry_map.h"

namespace haulvane::testing {

using ArchiveFiles = std::vector<std::pair<std::string, std::string>>;  // name, content

// An entry name under the trucks folder of the game pak (TRUCKS_ZIP_PREFIX + rest).
std::string truck(const std::string& rest);

// Writes `files` in order as a game-style archive (stored, zero time and date,
// made by 63, version needed 10) to `path`.
void write_game_archive(const std::filesystem::path& path, const ArchiveFiles& files);
std::string game_archive_bytes(const ArchiveFiles& files);

// Runs `script` with python3, the arguments passed as sys.argv[1:]; returns
// its standard output. Throws when Python cannot be started or exits non-zero.
std::string run_python(const std::string& script, const std::vector<std::string>& args = {});

// Opens each archive with Python's zipfile and runs testzip(); one result per
// archive, in order: empty when it passed, otherwise what went wrong. One
// Python process serves them all.
std::vector<std::string> python_zip_check(const std::vector<std::filesystem::path>& archives);
std::string python_zip_check(const std::filesystem::path& archive);

// `unzip -t` of the archive: empty when it passed, otherwise its output.
std::string unzip_check(const std::filesystem::path& archive);

// Both checks; empty when both passed.
std::string outside_zip_check(const std::filesystem::path& archive);

// Checks, with gtest expectations, the archive `out` that rewrite_archive made
// from `src` with `map`: every copied local record byte-identical at its new
// offset, replaced and added entries with the values the rewrite promises
// (stored, zero time and date, replaced ones in place, added ones at the end),
// the central directory, the end record and every entry's content.
void expect_rewrite_of(const std::string& src, const std::string& out, const pak::EntryMap& map);

// Random archives in many shapes (stored and deflated entries, folders,
// duplicate and UTF-8 names, extra fields, comments, odd header values) and
// random entry maps over them (replacing, adding, setting a name twice), the
// same for the same seed. All of them pass the outside checks.
class RandomArchive {
 public:
  explicit RandomArchive(unsigned seed) : rng_(seed) {}

  void write(const std::filesystem::path& path);
  // A map over the names of the last written archive and a few new ones.
  pak::EntryMap map();

 private:
  bool chance(double p);
  int between(int lo, int hi);
  template <class T>
  T pick(std::initializer_list<T> values) {
    return values.begin()[between(0, static_cast<int>(values.size()) - 1)];
  }
  std::string text(int n);
  std::string bytes(int n);
  std::string fresh_name();
  std::string extra();

  std::mt19937 rng_;
  std::vector<std::string> names_;
  int counter_ = 0;
};

}  // namespace haulvane::testing
