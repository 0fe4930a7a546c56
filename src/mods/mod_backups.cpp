/*
 * Keeps one backup folder per built-in mod, storing each entry path as a flat file name in which
 * "/" becomes "__". The static helpers take a folder path: they write, clear and read the backup
 * files, the intent marker and the change log. The marker holds the backup map, which read_marker
 * returns and read_listed turns back into entries. enable_changelog builds a fresh log, and
 * add_settings_change appends to one that already exists. list joins each folder with the mod
 * catalogue, its log, its file count and size, and the caller's state to build the listing.
 */
#include "mods/mod_backups.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "core/backup_stamp.h"
#include "core/files.h"
#include "core/json_access.h"
#include "core/json_text.h"
#include "mods/patch_rules.h"

namespace fs = std::filesystem;

namespace haulvane::mods {

namespace {

// Every file in a mod folder except the change log and the marker counts as a backup; read_listed,
// read_all and the file count in list all use this test.
bool is_backup_file_name(std::string_view name) {
  return name != kChangelogFile && name != kEnableMarker;
}

// Python's ==: numbers compare by value whatever their kind (1 == 1.0, and a
// boolean is 0 or 1), everything else by kind and value.
bool same_value(const Json& a, const Json& b) {
  auto number = [](const Json& v) -> std::optional<double> {
    if (v.is_int64()) return static_cast<double>(v.get_int64());
    if (v.is_uint64()) return static_cast<double>(v.get_uint64());
    if (v.is_double()) return v.get_double();
    if (v.is_bool()) return v.get_bool() ? 1.0 : 0.0;
    return std::nullopt;
  };
  // Two int64 values are compared exactly, because converting them to double can merge neighbours
  // above 2^53, for example 2^53 and 2^53+1.
  if (a.is_int64() && b.is_int64()) return a.get_int64() == b.get_int64();
  const std::optional<double> x = number(a);
  const std::optional<double> y = number(b);
  if (x && y) return *x == *y;
  // This is reached when at least one side is not a number, so a string "1" and the number 1
  // differ, and null equals only null.
  return a == b;
}

// Returns the label of the first property with this key whose label is not empty; if there is
// none, the key itself serves as the label.
std::string_view label_of(const ModDef& mod, std::string_view key) {
  for (const PropertyDef& p : mod.properties) {
    if (p.key == key && !p.label.empty()) return p.label;
  }
  return key;
}

// The first `n` code points of UTF-8 text, and what follows them.
std::size_t code_point_offset(std::string_view s, std::size_t n) {
  // Each step passes one lead byte and then any continuation bytes (10xxxxxx); for "é" (0xC3 0xA9)
  // with n = 1 the result is 2. Text with fewer than n code points gives its full size.
  std::size_t i = 0;
  while (i < s.size() && n > 0) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    --n;
  }
  return i;
}

// 2025-01-31_14-05-09 -> 2025-01-31 14:05:09: the first ten characters, a
// blank, then the rest after the eleventh with every "-" as ":".
std::string display_stamp(std::string_view stamp) {
  // The eleventh code point, the separator, is dropped. A stamp of ten or fewer code points gives
  // an empty rest, so the result is the stamp followed by a blank.
  const std::size_t ten = code_point_offset(stamp, 10);
  const std::size_t eleven = code_point_offset(stamp, 11);
  std::string rest(stamp.substr(eleven));
  std::replace(rest.begin(), rest.end(), '-', ':');
  return std::string(stamp.substr(0, ten)) + " " + rest;
}

// Adds the sizes of all regular files at any depth. A missing folder gives 0, an iteration error
// stops the walk with the sum so far, and a file whose size cannot be read adds nothing.
std::uintmax_t tree_size(const fs::path& folder) {
  std::uintmax_t total = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    std::error_code kind;
    if (!it->is_regular_file(kind)) continue;
    std::error_code size_ec;
    const std::uintmax_t size = it->file_size(size_ec);
    if (!size_ec) total += size;
  }
  return total;
}

}  // namespace

// For example, "a/b.json" becomes "a__b.json".
std::string safe_name(std::string_view entry) {
  std::string out;
  for (char c : entry) {
    if (c == '/')
      out += "__";
    else
      out += c;
  }
  return out;
}

// Scans left to right and skips the second underscore of each pair, so "___" becomes "/_".
std::string entry_of_safe_name(std::string_view safe) {
  std::string out;
  for (std::size_t i = 0; i < safe.size(); ++i) {
    if (safe.compare(i, 2, "__") == 0) {
      out += '/';
      ++i;
    } else {
      out += safe[i];
    }
  }
  return out;
}

// The properties appear twice: flat at the top level, and wrapped as {"value": v} inside the
// single enable change.
JsonObject enable_changelog(const ModDef& mod, std::string_view stamp,
                            const std::vector<std::string>& files, const JsonObject& properties) {
  JsonArray file_list;
  for (const std::string& f : files) file_list.emplace_back(f);
  JsonObject values;
  for (const auto& kv : properties) values[kv.key()] = JsonObject{{"value", kv.value()}};
  JsonObject change{{"type", "enable"},
                    {"description", "Enabled \"" + std::string(mod.name) + "\""},
                    {"properties", std::move(values)}};
  return JsonObject{{"mod_id", mod.id},
                    {"mod_name", mod.name},
                    {"action", "install"},
                    {"timestamp", stamp},
                    {"files", std::move(file_list)},
                    {"properties", properties},
                    {"changes", JsonArray{std::move(change)}}};
}

bool add_settings_change(JsonObject& log, const ModDef& mod, std::string_view stamp,
                         const JsonObject& old_props, const JsonObject& props) {
  // A log without "changes" gets an empty list so the first update can be appended to it.
  if (!log.contains("changes")) log["changes"] = JsonArray();
  JsonArray* changes = json_access::array_member(log, "changes");
  // In this case the log's properties and timestamp are also left as they were.
  if (changes == nullptr) return false;
  JsonObject diff;
  // Only keys present in the new props are compared, so a key that exists only in old_props
  // produces no diff entry.
  for (const auto& kv : props) {
    const Json* old = old_props.if_contains(kv.key());
    const Json before = old != nullptr ? *old : Json();
    if (same_value(before, kv.value())) continue;
    diff[kv.key()] =
        JsonObject{{"old", before}, {"new", kv.value()}, {"label", label_of(mod, kv.key())}};
  }
  // When nothing differs, no update entry is added, but properties and timestamp are still
  // replaced.
  if (!diff.empty()) {
    changes->push_back(JsonObject{{"type", "update"},
                                  {"timestamp", stamp},
                                  {"description", "Updated settings"},
                                  {"diff", std::move(diff)}});
  }
  log["properties"] = props;
  log["timestamp"] = stamp;
  return true;
}

void ModBackups::write_file(const fs::path& folder, std::string_view safe, std::string_view bytes) {
  // This check runs before the name is joined to the folder, so a rejected name writes nothing.
  if (!is_plain_name(safe))
    throw std::runtime_error("Not a backup file name: " + std::string(safe));
  fs::create_directories(folder);
  atomic_write(folder / std::string(safe), bytes);
}

void ModBackups::clear_files(const fs::path& folder) {
  fs::create_directories(folder);
  // Only direct non-directory entries are removed; sub-folders and their contents stay. A
  // filesystem error throws.
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
    if (!e.is_directory()) fs::remove(e.path());
  }
}

pak::EntryMap ModBackups::read_listed(const fs::path& folder, const JsonObject& backup_map) {
  pak::EntryMap out;
  for (const auto& kv : backup_map) {
    // The key is used as the entry path as it stands; it is not decoded from the safe name.
    if (!kv.value().is_string()) continue;
    const std::string_view safe = kv.value().get_string();
    if (!is_plain_name(safe) || !is_backup_file_name(safe)) continue;
    const fs::path file = folder / std::string(safe);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) continue;
    out.set(std::string(kv.key()), read_whole_file(file));
  }
  return out;
}

pak::EntryMap ModBackups::read_all(const fs::path& folder) {
  pak::EntryMap out;
  const std::optional<std::vector<FolderEntry>> entries = list_folder(folder);
  if (!entries) return out;
  for (const FolderEntry& e : *entries) {
    if (e.is_dir || !is_backup_file_name(e.name)) continue;
    out.set(entry_of_safe_name(e.name), read_whole_file(folder / e.name));
  }
  return out;
}

std::optional<JsonObject> ModBackups::read_marker(const fs::path& folder) {
  // A marker that fails to parse, is not an object, or lacks an object "backup_map" reads the same
  // as no marker.
  const std::optional<std::string> text = read_file_bytes(folder / std::string(kEnableMarker));
  if (!text) return std::nullopt;
  try {
    const Json v = json_text::parse(*text);
    if (const JsonObject* o = v.if_object()) {
      if (const JsonObject* map = json_access::object_member(*o, "backup_map")) return *map;
    }
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

void ModBackups::write_marker(const fs::path& folder, const JsonObject& backup_map) {
  fs::create_directories(folder);
  atomic_write(folder / std::string(kEnableMarker),
               json_text::file(JsonObject{{"backup_map", backup_map}}, 2, true));
}

void ModBackups::remove_marker(const fs::path& folder) {
  std::error_code ec;
  // A missing marker or a failed removal is ignored.
  fs::remove(folder / std::string(kEnableMarker), ec);
}

std::optional<Json> ModBackups::read_changelog(const fs::path& folder) {
  const std::optional<std::string> text = read_file_bytes(folder / std::string(kChangelogFile));
  if (!text) return std::nullopt;
  try {
    // The result may be any JSON value, not only an object; list checks is_object before reading
    // the timestamp.
    return json_text::parse(*text);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void ModBackups::write_changelog(const fs::path& folder, const JsonObject& log) {
  fs::create_directories(folder);
  atomic_write(folder / std::string(kChangelogFile), json_text::file(log, 2, true));
}

JsonArray ModBackups::list(const JsonObject& state) const {
  // Only directories directly under the root are listed; loose files are passed over.
  const fs::path dir = root();
  std::vector<FolderEntry> folders;
  if (std::optional<std::vector<FolderEntry>> entries = list_folder(dir)) {
    for (FolderEntry& e : *entries) {
      if (e.is_dir) folders.push_back(std::move(e));
    }
  }
  // Newest first; folders of the same time by name, so the order is the same each time.
  std::stable_sort(folders.begin(), folders.end(),
                   [](const FolderEntry& a, const FolderEntry& b) { return a.mtime > b.mtime; });

  JsonArray out;
  for (const FolderEntry& f : folders) {
    const fs::path folder = dir / f.name;
    const ModDef* mod = find_builtin_mod(f.name);
    const std::optional<Json> log = read_changelog(folder);

    std::string ts;
    if (log && log->is_object()) {
      if (std::optional<std::string_view> stamp =
              json_access::string_member(log->get_object(), "timestamp");
          stamp && !stamp->empty()) {
        ts = display_stamp(*stamp);
      }
    }
    // The folder's modification time, shown in local time, is used when the log is missing, is not
    // an object, or has no non-empty string timestamp.
    if (ts.empty()) ts = clock_.local(f.mtime).display();

    std::int64_t file_count = 0;
    if (std::optional<std::vector<FolderEntry>> files = list_folder(folder)) {
      for (const FolderEntry& e : *files) {
        if (!e.is_dir && is_backup_file_name(e.name)) ++file_count;
      }
    }
    // Size in KiB rounded to one place, for example 1536 bytes gives 1.5.
    const double size_kb = rounded_places(static_cast<double>(tree_size(folder)) / 1024.0, 1);

    // A folder that matches no built-in mod is still listed, with its own name as mod_name, icon
    // "settings" and an empty category; is_active is true when the state has the folder name as a
    // key.
    out.push_back(JsonObject{
        {"name", f.name},
        {"mod_name", mod ? Json(mod->name) : Json(f.name)},
        {"icon", mod ? mod->icon : std::string_view("settings")},
        {"category", mod ? mod->category : std::string_view()},
        {"ts", ts},
        {"file_count", file_count},
        {"size_kb", size_kb},
        {"is_active", state.contains(f.name)},
        {"changelog", log ? *log : Json()},
    });
  }
  return out;
}

}  // namespace haulvane::mods
