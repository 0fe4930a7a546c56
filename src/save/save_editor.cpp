/*
 * Keeps the current save folder and a cache of each loaded slot's raw CompleteSave bytes, keyed by
 * the slot folder's path, and carries out the save routes on them. load reads, decodes and caches
 * the bytes. save starts from those cached bytes, so a slot must be loaded before it can be saved,
 * and a restore drops the cache until the next load. Backups copy whole slot folders into stamped
 * folders, and the world resets rewrite per-map SSF1 files. Each multi-step operation runs its
 * steps through Steps, which turns an ordinary exception into a 500 answer that names the step.
 */
#include "save/save_editor.h"

#include <algorithm>
#include <boost/core/demangle.hpp>
#include <span>
#include <stdexcept>
#include <typeinfo>
#include <utility>
#include <vector>

#include "core/api_error.h"
#include "core/files.h"
#include "core/json_text.h"
#include "core/text.h"
#include "save/game_data.h"
#include "save/save_backups.h"
#include "save/save_values.h"
#include "save/save_view.h"
#include "save/save_writer.h"
#include "save/ssf1_codec.h"
#include "save/ssf1_format.h"

namespace haulvane::save {

namespace fs = std::filesystem;

namespace {

// save rewrites CompleteSave and then writes the same new bytes to CompleteSaveBackup;
// changelog.json is kept only in backup folders.
constexpr std::string_view kCompleteSave = "CompleteSave";
constexpr std::string_view kCompleteSaveBackup = "CompleteSaveBackup";
constexpr std::string_view kChangelog = "changelog.json";

// Runs the steps of one operation; a failure in a step becomes the 500 answer
// with the message and a trace that names the operation and the step.
class Steps {
 public:
  explicit Steps(std::string operation) : operation_(std::move(operation)) {}

  // Returns what the step returns. An ApiError passes through untouched so a 400 or 404 raised
  // inside a step keeps its status; only std::exception types become 500, and anything else
  // propagates as is.
  template <class F>
  auto run(std::string_view step, F&& f) -> decltype(f()) {
    try {
      return f();
    } catch (const ApiError&) {
      throw;
    } catch (const std::exception& e) {
      throw ApiError(500, e.what(), JsonObject{{"trace", trace(step, e)}});
    }
  }

 private:
  // For operation "loading SLOT_1", step "reading CompleteSave" and a runtime_error "Cannot read
  // f", the lines read: the Traceback header, "  loading SLOT_1", "    while reading
  // CompleteSave", then the demangled type name, a colon and the message.
  std::string trace(std::string_view step, const std::exception& e) const {
    return "Traceback (most recent step last):\n  " + operation_ + "\n    while " +
           std::string(step) + "\n" + boost::core::demangle(typeid(e).name()) + ": " + e.what();
  }

  std::string operation_;
};

// A request member read as text; anything but a text counts as missing.
std::string text_member(const JsonObject& o, std::string_view key) {
  // An absent member and a non-text one both give "", which callers treat as missing.
  const Json* v = o.if_contains(key);
  return v && v->is_string() ? std::string(v->get_string()) : std::string();
}

// A request member that must hold a non-empty array; nullptr otherwise.
const JsonArray* nonempty_array(const JsonObject& o, std::string_view key) {
  const Json* v = o.if_contains(key);
  if (!v || !v->is_array() || v->get_array().empty()) return nullptr;
  // The pointer points into `o`, so it is valid only while the request object lives.
  return &v->get_array();
}

std::string read_whole(const fs::path& file) {
  std::optional<std::string> bytes = read_file_bytes(file);
  // A runtime_error, so inside Steps it becomes a 500 whose trace names the file.
  if (!bytes) throw std::runtime_error("Cannot read " + file.string());
  return std::move(*bytes);
}

// Writes an SSF1 map file's payload back with everything after its first 16
// bytes zeroed, keeping the container's magic.
void reset_map_file(const fs::path& file, const std::string& bytes) {
  // encode_ssf1_raw gets the original bytes as well as the new payload, so the container is
  // rebuilt from the file as read.
  std::string payload = reset_map_payload(decode_ssf1_raw(bytes));
  atomic_write(file, encode_ssf1_raw(bytes, payload));
}

}  // namespace

// Only references are kept; env, paths, settings and locator must outlive the editor.
SaveEditor::SaveEditor(const Environment& env, const AppPaths& paths, Settings& settings,
                       discovery::GameLocator& locator)
    : env_(env), paths_(paths), settings_(settings), locator_(locator) {}

// ---------------------------------------------------------------- folder and slots

JsonObject SaveEditor::init() {
  locator_.run_backup_migration_once();
  Json save_dir = nullptr;
  JsonObject settings = settings_.load_settings();
  std::error_code ec;
  // The remembered folder wins only when it is non-empty text naming an existing directory;
  // otherwise the locator searches, and if both fail save_dir stays null. current_dir_ is not set
  // here, so later routes still go through effective_save_dir.
  if (const Json* last = settings.if_contains("last_save_dir");
      last && last->is_string() && !last->get_string().empty() &&
      fs::is_directory(fs::path(std::string(last->get_string())), ec)) {
    save_dir = *last;
  } else if (std::optional<fs::path> found = locator_.find_save_dir()) {
    save_dir = found->string();
  }
  // save_dir and app_data_dir are assigned after the catalogue, so they replace any keys of the
  // same name.
  JsonObject out = catalogue_json();
  out["save_dir"] = std::move(save_dir);
  out["app_data_dir"] = paths_.get_app_data_dir().string();
  return out;
}

Json SaveEditor::manifest() const {
  std::optional<std::string> text =
      read_file_bytes(paths_.get_assets_dir() / "vehicles" / "manifest.json");
  // A missing file and a parse failure both answer {}, never an error.
  if (!text) return JsonObject{};
  try {
    return json_text::parse(*text);
  } catch (const std::exception&) {
    return JsonObject{};
  }
}

JsonArray SaveEditor::list_slots(const fs::path& folder) {
  std::optional<std::vector<FolderEntry>> entries = list_folder(folder);
  // fs::exists only chooses between the two messages; either way the listing failed.
  if (!entries) {
    std::error_code ec;
    bool exists = fs::exists(folder, ec);
    throw std::runtime_error((exists ? "Cannot list the folder " : "No such folder: ") +
                             folder.string());
  }
  JsonArray slots;
  for (const FolderEntry& e : *entries) {
    // Matching is on the lowercased name, so "Slot_2" and "SLOT_2" both count and "Slot_Temp" is
    // dropped, but the name is returned in its own case and in list_folder's order.
    std::string lower = ascii_lower(e.name);
    if (e.is_dir && lower.starts_with("slot_") && lower != "slot_temp") slots.emplace_back(e.name);
  }
  return slots;
}

JsonArray SaveEditor::set_dir(const std::string& dir) {
  {
    // The folder becomes current before it is listed, so a folder that fails to list is still the
    // current one; "" clears it, and effective_save_dir then falls back to the locator.
    std::lock_guard lock(state_mutex_);
    current_dir_ = dir;
  }
  // Only a non-empty folder is remembered; clearing leaves the old last_save_dir in settings.
  if (!dir.empty()) settings_._update_setting("last_save_dir", Json(dir));
  try {
    // Every failure here, the empty folder included, answers 400 rather than 500.
    if (dir.empty()) throw std::runtime_error("No folder given");
    return list_slots(dir);
  } catch (const std::exception& e) {
    throw ApiError(400, e.what());
  }
}

JsonObject SaveEditor::slots() {
  std::optional<fs::path> dir = effective_save_dir();
  // No folder at all is not an error: an empty slot list with a null save_dir.
  if (!dir) return JsonObject{{"slots", JsonArray{}}, {"save_dir", nullptr}};
  try {
    return JsonObject{{"slots", list_slots(*dir)}, {"save_dir", dir->string()}};
  } catch (const std::exception& e) {
    throw ApiError(400, e.what());
  }
}

std::optional<fs::path> SaveEditor::effective_save_dir() const {
  {
    std::lock_guard lock(state_mutex_);
    // The mutex guards only the read of current_dir_; the locator search runs outside it.
    if (!current_dir_.empty()) return current_dir_;
  }
  return locator_.find_save_dir();
}

fs::path SaveEditor::require_save_dir() const {
  std::optional<fs::path> dir = effective_save_dir();
  if (!dir) throw ApiError(400, "No save dir");
  return *dir;
}

std::string SaveEditor::slot_key(const fs::path& slot_dir) {
  // Purely lexical, so "saves/./SLOT_1" and "saves/SLOT_1" share a key, while a symlinked path to
  // the same folder does not.
  return slot_dir.lexically_normal().string();
}

std::shared_ptr<const std::string> SaveEditor::cached(const fs::path& slot_dir) const {
  std::lock_guard lock(state_mutex_);
  auto it = raw_cache_.find(slot_key(slot_dir));
  // The caller gets its own shared_ptr, so the bytes stay alive even if set_cached replaces the
  // entry meanwhile.
  return it == raw_cache_.end() ? nullptr : it->second;
}

void SaveEditor::set_cached(const fs::path& slot_dir, std::shared_ptr<const std::string> bytes) {
  std::lock_guard lock(state_mutex_);
  raw_cache_[slot_key(slot_dir)] = std::move(bytes);
}

void SaveEditor::drop_cached(const fs::path& slot_dir) {
  std::lock_guard lock(state_mutex_);
  raw_cache_.erase(slot_key(slot_dir));
}

std::unique_lock<std::mutex> SaveEditor::lock_slot(const fs::path& slot_dir) {
  // The lock is held until the returned unique_lock is destroyed, which for the routes is the end
  // of the call.
  return slot_locks_.lock(slot_key(slot_dir));
}

// ---------------------------------------------------------------- load and save

JsonObject SaveEditor::load(const std::string& slot) {
  fs::path dir = require_save_dir();
  fs::path slot_dir = dir / slot;
  std::error_code ec;
  // A non-plain slot name and a missing file both answer 404 before anything is read.
  if (!is_plain_name(slot) || !fs::exists(slot_dir / kCompleteSave, ec)) {
    throw ApiError(404, "No CompleteSave in " + slot);
  }
  Steps steps("loading " + slot);
  auto bytes = steps.run("reading CompleteSave", [&] {
    return std::make_shared<const std::string>(read_whole(slot_dir / kCompleteSave));
  });
  Json document = steps.run("decoding CompleteSave", [&] { return decode_completesave(*bytes); });
  // Cached only after decoding succeeded, so an undecodable file keeps whatever an earlier load
  // cached.
  set_cached(slot_dir, bytes);
  return steps.run("building the save view", [&] {
    // The view gets a probe that tells whether a named file exists in this slot folder.
    return build_save_view(document, [&](std::string_view name) {
      std::error_code probe_ec;
      return fs::exists(slot_dir / std::string(name), probe_ec);
    });
  });
}

JsonObject SaveEditor::save(const std::string& slot, const JsonObject& request) {
  fs::path dir = require_save_dir();
  fs::path slot_dir = dir / slot;
  // The unlocked check rejects an unloaded slot at once. The locked re-read below is still needed:
  // a restore that held the lock drops the cache, so a save that waited on it answers 400 here.
  if (!is_plain_name(slot) || !cached(slot_dir)) throw ApiError(400, "Slot not loaded");
  std::unique_lock<std::mutex> slot_guard = lock_slot(slot_dir);
  // Read under the lock, so a save that waited starts from the bytes the one
  // before it wrote.
  std::shared_ptr<const std::string> bytes = cached(slot_dir);
  if (!bytes) throw ApiError(400, "Slot not loaded");

  Steps steps("saving " + slot);
  Json document =
      steps.run("decoding the loaded CompleteSave", [&] { return decode_completesave(*bytes); });
  const JsonObject old_value =
      steps.run("reading SslValue", [&] { return ssl_value_of(document); });
  // Read before the edit is applied, so the edit cannot change whether a backup is made.
  const bool do_backup = flag(request, "do_backup");

  // The whole request is applied and encoded before anything is written, so a
  // bad request leaves the slot and the backup folder untouched.
  auto new_bytes = steps.run("applying the edit request", [&] {
    JsonObject& root = document.as_object();
    Json& ssl = root["SslValue"];  // added at the end when the save lacks it
    // A non-object SslValue is replaced by an empty object before the edit is applied to it.
    if (!ssl.is_object()) ssl = JsonObject{};
    apply_save_edit(ssl.get_object(), request);
    // The original bytes go in with the edited document, so the encoded file is based on the file
    // as loaded.
    return std::make_shared<const std::string>(encode_completesave(*bytes, document));
  });

  std::optional<Backup> backup;
  // The backup is copied before anything is written, so it holds the slot as it was before this
  // edit.
  if (do_backup) {
    backup = steps.run("backing up the slot folder",
                       [&] { return copy_slot_to_backup(slot_dir, slot, "_auto"); });
  }

  // CompleteSave is written and cached before CompleteSaveBackup, so if that second write fails
  // the cache already matches CompleteSave on disk.
  steps.run("writing CompleteSave", [&] {
    atomic_write(slot_dir / kCompleteSave, *new_bytes);
    set_cached(slot_dir, new_bytes);
    atomic_write(slot_dir / kCompleteSaveBackup, *new_bytes);
  });

  // The document was edited in place, so ssl_value_of now gives the new value to compare with
  // old_value.
  JsonArray changelog = steps.run("comparing the save before and after", [&] {
    return compute_changelog(old_value, ssl_value_of(document));
  });
  // The change log is stored only with the auto backup; without one it is only returned in the
  // answer.
  if (backup) {
    steps.run("writing the change log", [&] {
      write_changelog(backup->folder, JsonObject{{"version", 1},
                                                 {"slot", slot},
                                                 {"timestamp", backup->stamp},
                                                 {"created", env_.clock->now().iso()},
                                                 {"changes", changelog}});
    });
  }
  // backup_name is null when no backup was asked for.
  return JsonObject{{"ok", true},
                    {"backup_name", backup ? Json(backup->folder.filename().string()) : Json()},
                    {"changelog", std::move(changelog)}};
}

void SaveEditor::write_changelog(const fs::path& backup_dir, const Json& log) const {
  // The log goes to changelog.json in the given backup folder, replacing any file there.
  atomic_write(backup_dir / kChangelog, json_text::file(log, 2, false));
}

void SaveEditor::append_changelog(const JsonObject& request) {
  fs::path dir = require_save_dir();
  (void)dir;  // required, although the change log lives in the backup folder
  std::string name = text_member(request, "backup_name");
  const JsonArray* changes = nonempty_array(request, "changes");
  // No name, or missing or empty changes, returns silently as success; only a name with a
  // non-array changes is an error. E.g. {"backup_name":"X","changes":[]} writes nothing.
  if (name.empty() || !changes) {
    if (const Json* c = request.if_contains("changes"); !name.empty() && c && !c->is_array()) {
      throw ApiError(500, "changes is not an array");
    }
    return;
  }
  // Serializes the read-modify-write below, so two appends cannot both read the old list and one
  // of them be lost.
  std::lock_guard lock(changelog_mutex_);
  try {
    fs::path backup_dir = paths_.get_save_backup_dir() / name;
    std::error_code ec;
    if (!is_plain_name(name) || !fs::is_directory(backup_dir, ec)) {
      throw std::runtime_error("Backup not found: " + name);
    }
    Json log;
    // An absent log is started fresh with an empty slot and timestamp; a log that exists but
    // cannot be read is an error.
    if (std::optional<std::string> text = read_file_bytes(backup_dir / kChangelog)) {
      log = json_text::parse(*text);
      if (!log.is_object()) throw std::runtime_error("changelog.json is not a JSON object");
    } else if (fs::exists(backup_dir / kChangelog, ec)) {
      throw std::runtime_error("Cannot read " + (backup_dir / kChangelog).string());
    } else {
      log = JsonObject{{"version", 1},
                       {"slot", ""},
                       {"timestamp", ""},
                       {"created", env_.clock->now().iso()},
                       {"changes", JsonArray{}}};
    }
    Json& list = log.get_object()["changes"];
    // A null changes becomes a list; any other non-array stops the append without writing.
    if (list.is_null()) list = JsonArray{};
    if (!list.is_array()) throw std::runtime_error("changelog.json: changes is not an array");
    // The entries go after the existing ones, in request order.
    for (const Json& entry : *changes) list.get_array().push_back(entry);
    write_changelog(backup_dir, log);
  } catch (const std::exception& e) {
    // These failures answer 500 with the message only, without a trace.
    throw ApiError(500, e.what());
  }
}

// ---------------------------------------------------------------- backups

SaveEditor::Backup SaveEditor::copy_slot_to_backup(const fs::path& slot_dir,
                                                   const std::string& slot,
                                                   const std::string& suffix) {
  std::error_code ec;
  if (!fs::is_directory(slot_dir, ec))
    throw std::runtime_error("Slot folder " + slot + " not found");
  fs::path root = paths_.get_save_backup_dir();
  // The name is taken by the copy below; the mutex keeps it free until then.
  std::lock_guard lock(backup_names_mutex_);
  LocalTime now = env_.clock->now();
  Backup backup = next_free_backup_folder(
      root, slot + "_", suffix, now,
      [&](const fs::path& folder) { return !fs::exists(fs::symlink_status(folder, ec)); });
  try {
    copy_tree_keep_times(slot_dir, backup.folder);
    // A change log in the slot came there with a restore and belongs to the
    // backup it was restored from; this backup starts without one.
    if (fs::remove(backup.folder / kChangelog)) {
      // remove returns true only when a change log existed. Removing it changed the folder's time,
      // so the slot's time is put back, because list_backups sorts by folder time.
      fs::last_write_time(backup.folder, fs::last_write_time(slot_dir));
    }
  } catch (...) {
    // A copy that failed part-way is no backup; leaving it would offer a
    // half slot for restoring later.
    fs::remove_all(backup.folder, ec);
    // The partial folder is gone by now; the original exception goes on to the caller.
    throw;
  }
  return backup;
}

fs::path SaveEditor::backup(const std::string& slot) {
  fs::path dir = require_save_dir();
  try {
    // A non-plain name gets the same "not found" message as a missing folder; every failure here
    // answers 500.
    if (!is_plain_name(slot)) throw std::runtime_error("Slot folder " + slot + " not found");
    return copy_slot_to_backup(dir / slot, slot, "").folder;
  } catch (const std::exception& e) {
    throw ApiError(500, e.what());
  }
}

JsonObject SaveEditor::list_backups() const {
  fs::path root = paths_.get_save_backup_dir();
  // A missing or unlistable backup folder gives an empty list, not an error.
  std::vector<FolderEntry> entries = list_folder(root).value_or(std::vector<FolderEntry>{});
  std::erase_if(entries, [](const FolderEntry& e) { return !e.is_dir; });
  // Newest first by folder time; the stable sort keeps listing order for equal times.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const FolderEntry& a, const FolderEntry& b) { return a.mtime > b.mtime; });
  JsonArray list;
  for (const FolderEntry& e : entries) {
    BackupName parts = parse_backup_name(e.name);
    fs::path folder = root / e.name;
    Json summary = nullptr;
    try {
      // summary is null when the backup has no readable CompleteSave or it fails to decode.
      if (std::optional<std::string> bytes = read_file_bytes(folder / kCompleteSave)) {
        summary = save_summary(decode_completesave(*bytes));
      }
    } catch (const std::exception&) {
      summary = nullptr;
    }
    Json changelog = nullptr;
    // changelog is null when the file is absent or is not valid JSON.
    if (std::optional<std::string> text = read_file_bytes(folder / kChangelog)) {
      try {
        changelog = json_text::parse(*text);
      } catch (const std::exception&) {
        changelog = nullptr;
      }
    }
    list.push_back(JsonObject{
        {"name", e.name},
        {"slot", parts.slot},
        {"kind", parts.kind},
        {"ts", parts.ts ? *parts.ts : SystemClock::to_local(e.mtime).display()},
        {"summary", std::move(summary)},
        {"changelog", std::move(changelog)},
    });
  }
  return JsonObject{{"backups", std::move(list)}, {"backup_dir", root.string()}};
}

JsonObject SaveEditor::restore_backup(const JsonObject& request) {
  fs::path dir = require_save_dir();
  std::string name = text_member(request, "backup_name");
  if (name.empty()) throw ApiError(400, "No backup_name");
  fs::path backup_dir = paths_.get_save_backup_dir() / name;
  std::error_code ec;
  if (!is_plain_name(name) || !fs::is_directory(backup_dir, ec)) {
    throw ApiError(404, "Backup not found");
  }
  // The slot is derived from the backup's name alone, so a renamed backup folder may not resolve.
  std::optional<std::string> slot = slot_of_backup(name);
  if (!slot) throw ApiError(400, "Cannot determine slot from backup name");
  fs::path slot_dir = dir / *slot;
  if (!is_plain_name(*slot) || !fs::is_directory(slot_dir, ec)) {
    throw ApiError(404, "Slot folder " + *slot + " not found");
  }

  // All checks run before the slot lock is taken, so a rejected request never waits on it.
  std::unique_lock<std::mutex> slot_guard = lock_slot(slot_dir);
  Steps steps("restoring " + name);
  // The pre-restore copy comes first; if it fails, nothing in the slot has been touched.
  fs::path pre = steps.run("backing up the slot before restoring", [&] {
    return copy_slot_to_backup(slot_dir, *slot, "_prerestore").folder;
  });
  // Each entry is copied beside its place and renamed over it, so a failure
  // leaves every file either as it was or fully restored.
  steps.run("copying the backup into the slot folder", [&] {
    std::optional<std::vector<FolderEntry>> entries = list_folder(backup_dir);
    if (!entries) throw std::runtime_error("Cannot list the backup folder " + backup_dir.string());
    // Only entries present in the backup are replaced; files that exist only in the slot stay.
    for (const FolderEntry& e : *entries) replace_with_copy(backup_dir / e.name, slot_dir / e.name);
  });
  // The cached bytes no longer match the slot, so a save now answers 400 until the slot is loaded
  // again.
  drop_cached(slot_dir);
  return JsonObject{{"ok", true}, {"slot", *slot}, {"pre_backup", pre.string()}};
}

// ---------------------------------------------------------------- world resets

JsonObject SaveEditor::clear_fog(const JsonObject& request) {
  fs::path dir = require_save_dir();
  std::string slot = text_member(request, "slot");
  const JsonArray* levels = nonempty_array(request, "levels");
  // Checked before locking, so a request without levels never waits on a slot lock.
  if (slot.empty() || !levels) throw ApiError(400, "Missing slot or levels");

  std::unique_lock<std::mutex> slot_guard = lock_slot(dir / slot);
  Steps steps("clearing fog in " + slot);
  JsonArray cleared, skipped;
  for (const Json& level : *levels) {
    std::string id = level.is_string() ? std::string(level.get_string()) : std::string();
    fs::path file = dir / slot / (id + "_fog_of_war");
    std::error_code ec;
    // Skipped levels are echoed exactly as the request gave them.
    if (!is_plain_name(slot) || !is_plain_name(id) || !fs::is_regular_file(file, ec)) {
      skipped.push_back(level);
      continue;
    }
    // A failure throws a 500 and stops the loop; levels cleared before it stay cleared, unlike
    // reset_map_files, which collects failures.
    steps.run("clearing " + file.filename().string(),
              [&] { reset_map_file(file, read_whole(file)); });
    cleared.push_back(level);
  }
  return JsonObject{{"ok", true}, {"cleared", std::move(cleared)}, {"skipped", std::move(skipped)}};
}

JsonObject SaveEditor::reset_map_files(const JsonObject& request) {
  struct Kind {
    std::string_view type;
    std::span<const std::string_view> suffixes;
  };
  // Each kind resets all of its files for a level; e.g. "terrain" on level L1 means
  // L1_terraforming, L1_terrain_deform and L1_terraforming_tile_grid.
  static constexpr std::string_view kTerrain[] = {"_terraforming", "_terrain_deform",
                                                  "_terraforming_tile_grid"};
  static constexpr std::string_view kExtrusion[] = {"_extrusion", "_extrusion_tile_grid"};
  static constexpr Kind kKinds[] = {{"terrain", kTerrain}, {"extrusion", kExtrusion}};

  fs::path dir = require_save_dir();
  std::string slot = text_member(request, "slot");
  const JsonArray* levels = nonempty_array(request, "levels");
  const JsonArray* types = nonempty_array(request, "types");
  if (slot.empty() || !levels || !types) throw ApiError(400, "Missing slot, levels, or types");

  std::unique_lock<std::mutex> slot_guard = lock_slot(dir / slot);
  JsonArray reset, skipped;
  // A non-plain slot answers ok with both lists empty, not an error.
  if (!is_plain_name(slot)) return JsonObject{{"ok", true}, {"reset", reset}, {"skipped", skipped}};
  // The files of every wanted kind, in the order of the kinds.
  std::vector<std::string_view> suffixes;
  for (const Kind& kind : kKinds) {
    // Kinds are taken in kKinds order, not request order, so types ["extrusion","terrain"] still
    // resets terrain files first.
    if (contains_text(*types, kind.type))
      suffixes.insert(suffixes.end(), kind.suffixes.begin(), kind.suffixes.end());
  }
  for (const Json& level : *levels) {
    // Non-text or non-plain levels are dropped without appearing in skipped.
    if (!level.is_string() || !is_plain_name(level.get_string())) continue;
    std::string id(level.get_string());
    for (std::string_view suffix : suffixes) {
      std::string name = id + std::string(suffix);
      fs::path file = dir / slot / name;
      std::error_code ec;
      // Missing files are neither reset nor skipped.
      if (!fs::is_regular_file(file, ec)) continue;
      try {
        std::string bytes = read_whole(file);
        if (!bytes.starts_with(ssf1::kMagic)) continue;  // not a container of ours to touch
        reset_map_file(file, bytes);
        reset.emplace_back(name);
      } catch (const std::exception&) {
        // A failing file is recorded by name and the remaining files are still processed.
        skipped.emplace_back(name);
      }
    }
  }
  return JsonObject{{"ok", true}, {"reset", std::move(reset)}, {"skipped", std::move(skipped)}};
}

}  // namespace haulvane::save
