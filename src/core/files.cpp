/*
 * Writes and copies files so that the target entry is either the old one or a complete new one.
 * New bytes or copies go to a uniquely named temp entry beside the target, are synced, and are
 * then renamed over it; after that the folder itself is synced. Tree copies recurse through
 * copy_tree, which continues past failures and reports the first. Also reads whole files, lists
 * folders and checks plain names.
 */
#include "core/files.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

#include "platform/durable_file.h"
#include "platform/file_io.h"
#include "platform/process.h"

namespace haulvane {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& what, const fs::path& p, std::error_code ec) {
  throw fs::filesystem_error(what, p, ec);
}

// Names differ per process, per call and per random draw, so writers racing on
// one target never share a temp file; O_EXCL settles any remaining clash. The
// target's name is shortened (at a UTF-8 boundary) so that the temp name stays
// within the file system's name limit.
std::string temp_name(const fs::path& target) {
  static std::atomic<unsigned> counter{0};
  thread_local std::mt19937 rng{std::random_device{}()};
  std::string stem = target.filename().string();
  // A 150-byte name is cut to 100 bytes, or fewer when byte 100 is a UTF-8 continuation byte, so
  // no character is split.
  if (stem.size() > 100) {
    std::size_t cut = 100;
    while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
    stem.resize(cut);
  }
  return "." + stem + "." + std::to_string(platform::process_id()) + "." +
         std::to_string(counter.fetch_add(1)) + "." + std::to_string(rng() & 0xFFFFFF) + ".tmp";
}

// A copy of one file that is on disk, content and times, when it returns: the
// synced copy's file step.
void copy_file_durably(const fs::path& src, const fs::path& dst) {
  platform::InputFile in(src);
  {
    platform::OutputFile out = platform::OutputFile::create_new(dst);
    out.copy_from(in, 0, in.size());
    out.close();
  }
  // Permissions and times are set after the output is closed, since any later write would move the
  // modification time again.
  fs::permissions(dst, fs::status(src).permissions());
  fs::last_write_time(dst, fs::last_write_time(src));
  // After the times, so that they are as durable as the bytes.
  platform::sync_file(dst);
}

enum class Durability { plain, synced };

void copy_tree(const fs::path& src, const fs::path& dst, Durability durability,
               std::optional<fs::filesystem_error>& first_failure) {
  // Only the first failure is kept; the walk goes on so that as much as possible is copied.
  auto note = [&](const fs::filesystem_error& e) {
    if (!first_failure) first_failure = e;
  };
  try {
    fs::file_status st = fs::status(src);
    if (!fs::is_directory(st)) {
      if (durability == Durability::synced) {
        copy_file_durably(src, dst);
      } else {
        copy_file_keep_times(src, dst);
      }
      return;
    }
    // create_directory returns false when dst already exists, which is treated as a failure
    // instead of merging into it.
    if (!fs::create_directory(dst)) {
      fail("cannot copy folder", dst, std::make_error_code(std::errc::file_exists));
    }
    std::error_code ec;
    fs::directory_iterator it(src, ec);
    if (ec) note(fs::filesystem_error("cannot list folder", src, ec));
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
      copy_tree(it->path(), dst / it->path().filename(), durability, first_failure);
    }
    if (ec) note(fs::filesystem_error("cannot list folder", src, ec));
    // Folder times last: creating the children has just changed them.
    fs::permissions(dst, st.permissions());
    fs::last_write_time(dst, fs::last_write_time(src));
    // Its entries, now all made, and its times.
    if (durability == Durability::synced) platform::sync_folder(dst);
  } catch (const fs::filesystem_error& e) {
    // Catching here lets the siblings of a failed entry still be copied.
    note(e);
  }
}

void copy_tree_checked(const fs::path& src, const fs::path& dst, Durability durability) {
  // Only the parents are created; dst itself must not exist yet.
  if (dst.has_parent_path()) fs::create_directories(dst.parent_path());
  std::optional<fs::filesystem_error> first_failure;
  copy_tree(src, dst, durability, first_failure);
  if (first_failure) throw *first_failure;
}

}  // namespace

void atomic_write(const fs::path& path, std::string_view bytes) {
  fs::path folder = path.parent_path();
  if (folder.empty()) folder = ".";
  fs::path tmp;
  try {
    for (int attempt = 0;; ++attempt) {
      tmp = folder / temp_name(path);
      try {
        platform::write_new_file_synced(tmp, bytes);
        break;
      } catch (const fs::filesystem_error& e) {
        // A name clash draws a new temp name, for up to 101 tries. Any other error, or the 101st
        // clash, propagates.
        if (e.code() != std::errc::file_exists || attempt >= 100) throw;
        tmp.clear();  // someone else's file: not ours to remove
      }
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) throw fs::filesystem_error("cannot replace file", tmp, path, ec);
  } catch (...) {
    std::error_code ignored;
    if (!tmp.empty()) fs::remove(tmp, ignored);
    throw;
  }
  // The folder sync makes the rename durable; it runs only after success.
  platform::sync_folder(folder);
}

std::optional<std::string> read_file_bytes(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string out;
  char buf[1 << 16];
  // The final short read sets fail but still has gcount bytes, so the loop takes them too.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    out.append(buf, static_cast<std::size_t>(in.gcount()));
  }
  // bad() marks a real read error; eof and fail alone only end the loop at the end of the file.
  if (in.bad()) return std::nullopt;
  return out;
}

std::string read_whole_file(const fs::path& path) {
  std::optional<std::string> bytes = read_file_bytes(path);
  if (!bytes) throw std::runtime_error("Cannot read " + path.string());
  return std::move(*bytes);
}

void copy_file_keep_times(const fs::path& src, const fs::path& dst) {
  // copy_options::none throws when dst already exists.
  fs::copy_file(src, dst, fs::copy_options::none);
  fs::last_write_time(dst, fs::last_write_time(src));
}

void copy_tree_keep_times(const fs::path& src, const fs::path& dst) {
  copy_tree_checked(src, dst, Durability::plain);
}

void replace_with_copy(const fs::path& src, const fs::path& dst) {
  fs::path folder = dst.parent_path();
  if (folder.empty()) folder = ".";
  fs::path tmp;
  fs::path old;
  try {
    tmp = folder / temp_name(dst);
    // Every copied file and folder is synced before the rename makes it the entry.
    if (fs::is_directory(src)) {
      copy_tree_checked(src, tmp, Durability::synced);
      std::error_code ec;
      // symlink_status makes a dangling link at dst still count as present, so it is moved aside.
      if (fs::exists(fs::symlink_status(dst))) {
        old = folder / temp_name(dst);
        // The old folder is moved aside, not deleted, so it can be put back if the final rename
        // fails.
        fs::rename(dst, old);
      }
      fs::rename(tmp, dst, ec);
      if (ec) {
        if (!old.empty()) fs::rename(old, dst);  // put the old one back
        old.clear();
        throw fs::filesystem_error("cannot replace folder", tmp, dst, ec);
      }
      tmp.clear();
      if (!old.empty()) fs::remove_all(old, ec);  // the copy is in place; leftovers are harmless
    } else {
      copy_file_durably(src, tmp);
      std::error_code ec;
      fs::rename(tmp, dst, ec);
      if (ec) throw fs::filesystem_error("cannot replace file", tmp, dst, ec);
      tmp.clear();
    }
  } catch (...) {
    std::error_code ignored;
    // remove_all, because tmp may be a partly copied folder. tmp is cleared once renamed, so an
    // entry in place is never removed.
    if (!tmp.empty()) fs::remove_all(tmp, ignored);
    throw;
  }
  platform::sync_folder(folder);
}

bool is_plain_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The four-character view includes the NUL byte, where a plain string literal would end.
  return name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

std::optional<std::vector<FolderEntry>> list_folder(const fs::path& folder) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return std::nullopt;
  std::vector<FolderEntry> out;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    FolderEntry e;
    e.name = it->path().filename().string();
    std::error_code st_ec;
    fs::file_status st = fs::status(it->path(), st_ec);
    // status follows links. An entry whose status cannot be read is still listed, not as a folder,
    // with size and mtime left at their defaults.
    e.is_dir = !st_ec && fs::is_directory(st);
    if (!st_ec && fs::is_regular_file(st)) {
      auto size = fs::file_size(it->path(), st_ec);
      if (!st_ec) e.size = size;
    }
    auto t = fs::last_write_time(it->path(), st_ec);
    if (!st_ec) {
      // file_clock points are turned into system_clock points, the type Clock::local takes.
      e.mtime = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
          std::chrono::file_clock::to_sys(t));
    }
    out.push_back(std::move(e));
  }
  // A failure part-way through the listing discards the whole list instead of returning part of
  // it.
  if (ec) return std::nullopt;
  // Sorting by the names' byte order makes the result independent of the directory's own order.
  std::sort(out.begin(), out.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return out;
}

}  // namespace haulvane
