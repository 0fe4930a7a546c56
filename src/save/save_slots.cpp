/*
 * Serves the save-slot routes. init and the slot listings read the effective save folder from
 * SaveSession. load reads and decodes a slot's CompleteSave, keeps its bytes in the session and
 * builds the view. save re-decodes those kept bytes under the slot lock, applies the edit and
 * writes the result back, with an optional SaveBackups copy whose change log is written here. A
 * slot must be loaded before it can be saved, since save refuses a slot with no kept bytes; each
 * step of load and save runs through OperationSteps, which names the step that failed.
 */
#include "save/save_slots.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/api_error.h"
#include "core/backup_stamp.h"
#include "core/files.h"
#include "core/json_access.h"
#include "core/json_text.h"
#include "core/text.h"
#include "game/game_data.h"
#include "game/vehicle_manifest.h"
#include "save/operation_steps.h"
#include "save/save_values.h"
#include "save/save_view.h"
#include "save/save_writer.h"
#include "save/slot_files.h"
#include "save/ssf1_codec.h"
#include "save/world_resets.h"

namespace haulvane::save {

namespace fs = std::filesystem;

SaveSlots::SaveSlots(const Environment& env, const AppPaths& paths, Settings& settings,
                     discovery::GameLocator& locator, SaveSession& session, SaveBackups& backups)
    : env_(env),
      paths_(paths),
      settings_(settings),
      locator_(locator),
      session_(session),
      backups_(backups) {}

// ---------------------------------------------------------------- folder and slots

JsonObject SaveSlots::init() {
  locator_.run_backup_migration_once();
  Json save_dir = nullptr;
  JsonObject settings = settings_.load_settings();
  std::error_code ec;
  // The remembered folder is used only when it is a non-empty text naming an existing directory;
  // an is_directory error counts as not a directory, and then the install search is tried, else
  // save_dir stays null.
  if (std::optional<std::string_view> last = json_access::string_member(settings, "last_save_dir");
      last && !last->empty() && fs::is_directory(fs::path(std::string(*last)), ec)) {
    save_dir = *last;
  } else if (std::optional<fs::path> found = locator_.find_save_dir()) {
    save_dir = found->string();
  }
  JsonObject out = game::catalogue_json();
  out["save_dir"] = std::move(save_dir);
  out["app_data_dir"] = paths_.get_app_data_dir().string();
  return out;
}

JsonObject SaveSlots::manifest() const {
  return game::shipped_vehicle_manifest(paths_);
}

JsonArray SaveSlots::list_slots(const fs::path& folder) {
  std::optional<std::vector<FolderEntry>> entries = list_folder(folder);
  // The exists check only picks the wording of the message; either way the listing failed.
  if (!entries) {
    std::error_code ec;
    bool exists = fs::exists(folder, ec);
    throw std::runtime_error((exists ? "Cannot list the folder " : "No such folder: ") +
                             folder.string());
  }
  JsonArray slots;
  for (const FolderEntry& e : *entries) {
    std::string lower = ascii_lower(e.name);
    // The test is on the lowercased name, so "SLOT_1" and "slot_1" both count and "SLOT_TEMP" in
    // any case is left out; plain files are skipped, and the names keep their listed case.
    if (e.is_dir && lower.starts_with("slot_") && lower != "slot_temp") slots.emplace_back(e.name);
  }
  return slots;
}

JsonArray SaveSlots::set_dir(const std::string& dir) {
  // The session folder and the remembered setting change before the listing is tried, so a folder
  // that cannot be listed still becomes current.
  session_.set_current_dir(dir);
  if (!dir.empty()) settings_._update_setting("last_save_dir", Json(dir));
  try {
    // Thrown into the catch below, so an empty folder comes back as ApiError 400 "No folder
    // given", like a listing failure.
    if (dir.empty()) throw std::runtime_error("No folder given");
    return list_slots(dir);
  } catch (const std::exception& e) {
    throw ApiError(400, e.what());
  }
}

JsonObject SaveSlots::slots() {
  std::optional<fs::path> dir = session_.effective_save_dir();
  // Having no save folder is not an error here; the answer is an empty list.
  if (!dir) return JsonObject{{"slots", JsonArray{}}, {"save_dir", nullptr}};
  try {
    return JsonObject{{"slots", list_slots(*dir)}, {"save_dir", dir->string()}};
  } catch (const std::exception& e) {
    throw ApiError(400, e.what());
  }
}

JsonObject SaveSlots::slot_summaries() const {
  std::optional<fs::path> dir = session_.effective_save_dir();
  JsonArray cards;
  if (dir) {
    JsonArray names;
    try {
      names = list_slots(*dir);
    } catch (const std::exception& e) {
      throw ApiError(400, e.what());
    }
    for (const Json& name : names) {
      const std::string slot(name.get_string());
      const fs::path file = *dir / slot / kCompleteSave;
      Json summary = nullptr;
      Json modified = nullptr;
      std::error_code ec;
      // The summary is tried only after the file's time was read, so a slot without a readable
      // CompleteSave gets null for both "modified" and "summary".
      const auto time = fs::last_write_time(file, ec);
      if (!ec) {
        // The file clock's time goes to system time and then through the environment clock to
        // local display text.
        modified = env_.clock
                       ->local(std::chrono::time_point_cast<std::chrono::system_clock::duration>(
                           std::chrono::file_clock::to_sys(time)))
                       .display();
        try {
          summary = slot_card_summary(decode_completesave(read_whole_file(file)));
        } catch (const std::exception&) {
          // The card says the save cannot be read; opening the slot says why.
        }
      }
      cards.push_back(JsonObject{{"name", slot}, {"summary", summary}, {"modified", modified}});
    }
  }
  return JsonObject{{"slots", std::move(cards)}, {"save_dir", dir ? Json(dir->string()) : Json()}};
}

// ---------------------------------------------------------------- load and save

JsonObject SaveSlots::load(const std::string& slot) {
  fs::path dir = session_.require_save_dir();
  fs::path slot_dir = dir / slot;
  std::error_code ec;
  // A name that is not plain gets the same 404 as a missing file, before anything is read; an
  // error from exists also counts as missing.
  if (!is_plain_name(slot) || !fs::exists(slot_dir / kCompleteSave, ec)) {
    throw ApiError(404, "No CompleteSave in " + slot);
  }
  OperationSteps steps("loading " + slot);
  // Held by shared_ptr to const, so the session cache and later saves share one unchanging copy.
  auto bytes = steps.run("reading CompleteSave", [&] {
    return std::make_shared<const std::string>(read_whole_file(slot_dir / kCompleteSave));
  });
  Json document = steps.run("decoding CompleteSave", [&] { return decode_completesave(*bytes); });
  // The bytes are kept only once they decode, so a CompleteSave that fails to decode leaves the
  // slot's earlier kept bytes in place.
  session_.set_cached(slot_dir, bytes);
  return steps.run("building the save view", [&] {
    // The probe reports which per-map files exist in this slot folder; an error from exists counts
    // as absent.
    JsonObject view = build_save_view(document, [&](std::string_view name) {
      std::error_code probe_ec;
      return fs::exists(slot_dir / std::string(name), probe_ec);
    });
    mark_reset_map_files(view, slot_dir);
    return view;
  });
}

JsonObject SaveSlots::save(const std::string& slot, const JsonObject& request) {
  fs::path dir = session_.require_save_dir();
  fs::path slot_dir = dir / slot;
  // This first check refuses an unloaded slot without waiting for the lock; the one after the lock
  // catches bytes dropped while this save waited.
  if (!is_plain_name(slot) || !session_.cached(slot_dir)) throw ApiError(400, "Slot not loaded");
  // Held until the function returns, covering the backup, both writes and the change log.
  std::unique_lock<std::mutex> slot_guard = session_.lock_slot(slot_dir);
  // Read under the lock, so a save that waited starts from the bytes the one
  // before it wrote.
  std::shared_ptr<const std::string> bytes = session_.cached(slot_dir);
  if (!bytes) throw ApiError(400, "Slot not loaded");

  OperationSteps steps("saving " + slot);
  Json document =
      steps.run("decoding the loaded CompleteSave", [&] { return decode_completesave(*bytes); });
  // A copy taken before the edit mutates document, so the change log can compare before and after.
  const JsonObject old_value =
      steps.run("reading SslValue", [&] { return ssl_value_of(document); });
  const bool do_backup = flag(request, "do_backup");

  // The whole request is applied and encoded before anything is written, so a
  // bad request leaves the slot and the backup folder untouched.
  auto new_bytes = steps.run("applying the edit request", [&] {
    JsonObject& root = document.as_object();
    Json& ssl = root["SslValue"];  // added at the end when the save lacks it
    // An SslValue that is null or of another kind is replaced by an empty object before the edit.
    if (!ssl.is_object()) ssl = JsonObject{};
    apply_save_edit(ssl.get_object(), request);
    return std::make_shared<const std::string>(encode_completesave(*bytes, document));
  });

  std::optional<StampedFolder> backup;
  // The backup copies the slot folder before any write, so it holds the CompleteSave from before
  // this edit.
  if (do_backup) {
    backup = steps.run("backing up the slot folder",
                       [&] { return backups_.copy_slot(slot_dir, slot, "_auto"); });
  }

  steps.run("writing CompleteSave", [&] {
    // CompleteSave is written and cached first, then CompleteSaveBackup; when the second write
    // fails, the first and the cache already hold the new bytes.
    atomic_write(slot_dir / kCompleteSave, *new_bytes);
    session_.set_cached(slot_dir, new_bytes);
    atomic_write(slot_dir / kCompleteSaveBackup, *new_bytes);
  });

  JsonArray changelog = steps.run("comparing the save before and after", [&] {
    // document now holds the edited SslValue, so this compares the old copy with the new state.
    return compute_changelog(old_value, ssl_value_of(document));
  });
  // Without a backup the change log is only returned, not stored.
  if (backup) {
    steps.run("writing the change log", [&] {
      write_changelog(backup->folder, JsonObject{{"version", 1},
                                                 {"slot", slot},
                                                 {"timestamp", backup->stamp},
                                                 {"created", env_.clock->now().iso()},
                                                 {"changes", changelog}});
    });
  }
  // "backup_name" is the backup folder's name, the key append_changelog takes later.
  return JsonObject{{"ok", true},
                    {"backup_name", backup ? Json(backup->folder.filename().string()) : Json()},
                    {"changelog", std::move(changelog)}};
}

void SaveSlots::write_changelog(const fs::path& backup_dir, const Json& log) const {
  atomic_write(backup_dir / kChangelogFile, json_text::file(log, 2, false));
}

void SaveSlots::append_changelog(const JsonObject& request) {
  // Required, although the change log lives in the backup folder.
  (void)session_.require_save_dir();
  std::string name = json_access::string_or(request, "backup_name");
  const JsonArray* changes = json_access::array_member(request, "changes");
  // Examples: no name, no changes, or [] all return quietly; a name with "changes": 5 is a 500,
  // while no name with "changes": 5 returns quietly.
  if (name.empty() || !changes || changes->empty()) {
    if (const Json* c = request.if_contains("changes"); !name.empty() && c && !c->is_array()) {
      throw ApiError(500, "changes is not an array");
    }
    return;
  }
  // One mutex for every backup, so each append's read, merge and write of a log runs alone.
  std::lock_guard lock(changelog_mutex_);
  try {
    fs::path backup_dir = paths_.get_save_backup_dir() / name;
    fs::path file = backup_dir / kChangelogFile;
    std::error_code ec;
    // The name must be plain and name an existing directory under the backup root before its log
    // is touched.
    if (!is_plain_name(name) || !fs::is_directory(backup_dir, ec)) {
      throw std::runtime_error("Backup not found: " + name);
    }
    Json log;
    // When the log cannot be read, an existing file is an error; only a missing file starts a new
    // log, with empty "slot" and "timestamp".
    if (std::optional<std::string> text = read_file_bytes(file)) {
      log = json_text::parse(*text);
      if (!log.is_object())
        throw std::runtime_error(std::string(kChangelogFile) + " is not a JSON object");
    } else if (fs::exists(file, ec)) {
      throw std::runtime_error("Cannot read " + file.string());
    } else {
      log = JsonObject{{"version", 1},
                       {"slot", ""},
                       {"timestamp", ""},
                       {"created", env_.clock->now().iso()},
                       {"changes", JsonArray{}}};
    }
    // A missing or null "changes" becomes an empty array; request entries are added at its end in
    // request order.
    Json& list = log.get_object()["changes"];
    if (list.is_null()) list = JsonArray{};
    if (!list.is_array())
      throw std::runtime_error(std::string(kChangelogFile) + ": changes is not an array");
    for (const Json& entry : *changes) list.get_array().push_back(entry);
    write_changelog(backup_dir, log);
  } catch (const std::exception& e) {
    // Every failure here, including a parse error from the existing log, becomes ApiError 500 with
    // its message.
    throw ApiError(500, e.what());
  }
}

}  // namespace haulvane::save
