/*
 * Makes, lists and restores whole-slot backups under the save backup folder. New backup folders
 * are made by copy_slot, which both backup and restore_backup call. restore_backup holds the
 * slot's lock from the session while it makes a "_prerestore" backup and then copies the chosen
 * backup's entries over the slot. list_backups only reads: each folder becomes an entry with its
 * parsed name, a decoded summary and its change log.
 */
#include "save/save_backups.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/api_error.h"
#include "core/files.h"
#include "core/json_access.h"
#include "core/json_text.h"
#include "save/backup_names.h"
#include "save/operation_steps.h"
#include "save/save_view.h"
#include "save/slot_files.h"
#include "save/ssf1_codec.h"

namespace haulvane::save {

namespace fs = std::filesystem;

SaveBackups::SaveBackups(const Environment& env, const AppPaths& paths, SaveSession& session)
    : env_(env), paths_(paths), session_(session) {}

StampedFolder SaveBackups::copy_slot(const fs::path& slot_dir, const std::string& slot,
                                     const std::string& suffix) {
  std::error_code ec;
  // A missing slot folder and a path that is not a folder both give the same "not found" message.
  if (!fs::is_directory(slot_dir, ec))
    throw std::runtime_error("Slot folder " + slot + " not found");
  fs::path root = paths_.get_save_backup_dir();
  // The name is taken by the copy below; the mutex keeps it free until then.
  std::lock_guard lock(names_mutex_);
  // A candidate counts as free only when nothing at all is at that path; symlink_status also sees
  // a dangling link as taken.
  StampedFolder backup = next_free_backup_folder(
      root, slot + "_", suffix, env_.clock->now(),
      [&](const fs::path& folder) { return !fs::exists(fs::symlink_status(folder, ec)); });
  try {
    copy_tree_keep_times(slot_dir, backup.folder);
    // A change log in the slot came there with a restore and belongs to the
    // backup it was restored from; this backup starts without one.
    if (fs::remove(backup.folder / kChangelogFile)) {
      // Removing the file updates the folder's own modification time. Setting it back to the
      // slot's time keeps the newest-first order and the fallback "ts" in list_backups true to the
      // slot.
      fs::last_write_time(backup.folder, fs::last_write_time(slot_dir));
    }
  } catch (...) {
    // Removes a partly copied folder so the list never shows it, and the original error is then
    // thrown on.
    remove_half_made_backup(backup.folder);
    throw;
  }
  return backup;
}

fs::path SaveBackups::backup(const std::string& slot, const JsonObject& request) {
  // Called outside the try, so an ApiError from require_save_dir reaches the caller unchanged
  // rather than as a 500.
  fs::path dir = session_.require_save_dir();
  // A backup the editor makes before a world reset says so in its name.
  const std::string suffix =
      json_access::string_or(request, "before") == "world_reset" ? "_prereset" : "";
  try {
    // A slot name that is not plain is reported like a missing folder, before it is joined to the
    // save folder.
    if (!is_plain_name(slot)) throw std::runtime_error("Slot folder " + slot + " not found");
    return copy_slot(dir / slot, slot, suffix).folder;
  } catch (const std::exception& e) {
    // Every std::exception from the check or the copy becomes a 500 carrying only its message.
    throw ApiError(500, e.what());
  }
}

namespace {

// Null when the complete save is absent, or when reading, decoding or summarising it throws.
Json summary_of(const fs::path& folder) {
  try {
    if (std::optional<std::string> bytes = read_file_bytes(folder / kCompleteSave)) {
      return save_summary(decode_completesave(*bytes));
    }
  } catch (const std::exception&) {
  }
  return nullptr;
}

// Null when the file is absent or its text does not parse as JSON.
Json changelog_of(const fs::path& folder) {
  if (std::optional<std::string> text = read_file_bytes(folder / kChangelogFile)) {
    try {
      return json_text::parse(*text);
    } catch (const std::exception&) {
    }
  }
  return nullptr;
}

}  // namespace

JsonObject SaveBackups::list_backups() const {
  fs::path root = paths_.get_save_backup_dir();
  // A backup folder that cannot be listed gives an empty list, not an error.
  std::vector<FolderEntry> entries = list_folder(root).value_or(std::vector<FolderEntry>{});
  std::erase_if(entries, [](const FolderEntry& e) { return !e.is_dir; });
  // stable_sort keeps list_folder's order among folders with equal times.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const FolderEntry& a, const FolderEntry& b) { return a.mtime > b.mtime; });
  JsonArray list;
  for (const FolderEntry& e : entries) {
    BackupName parts = parse_backup_name(e.name);
    fs::path folder = root / e.name;
    list.push_back(JsonObject{
        {"name", e.name},
        {"slot", parts.slot},
        {"kind", parts.kind},
        {"ts", parts.ts ? *parts.ts : env_.clock->local(e.mtime).display()},
        {"summary", summary_of(folder)},
        {"changelog", changelog_of(folder)},
    });
  }
  return JsonObject{{"backups", std::move(list)}, {"backup_dir", root.string()}};
}

// The checks run in order, so a missing backup is a 404 before a name without an underscore is a
// 400.
JsonObject SaveBackups::restore_backup(const JsonObject& request) {
  fs::path dir = session_.require_save_dir();
  std::string name = json_access::string_or(request, "backup_name");
  if (name.empty()) throw ApiError(400, "No backup_name");
  fs::path backup_dir = paths_.get_save_backup_dir() / name;
  std::error_code ec;
  if (!is_plain_name(name) || !fs::is_directory(backup_dir, ec)) {
    throw ApiError(404, "Backup not found");
  }
  std::optional<std::string> slot = slot_of_backup(name);
  if (!slot) throw ApiError(400, "Cannot determine slot from backup name");
  fs::path slot_dir = dir / *slot;
  if (!is_plain_name(*slot) || !fs::is_directory(slot_dir, ec)) {
    throw ApiError(404, "Slot folder " + *slot + " not found");
  }

  // The lock lasts until return, so no other slot operation holding the same lock runs between the
  // pre-backup and the copy.
  std::unique_lock<std::mutex> slot_guard = session_.lock_slot(slot_dir);
  OperationSteps steps("restoring " + name);
  // The pre-backup comes first, so if the copy then fails the slot's earlier state is still kept
  // in a "_prerestore" folder.
  fs::path pre = steps.run("backing up the slot before restoring",
                           [&] { return copy_slot(slot_dir, *slot, "_prerestore").folder; });
  // Each entry is copied beside its place and renamed over it, so a failure
  // leaves every file either as it was or fully restored.
  steps.run("copying the backup into the slot folder", [&] {
    std::optional<std::vector<FolderEntry>> entries = list_folder(backup_dir);
    if (!entries) throw std::runtime_error("Cannot list the backup folder " + backup_dir.string());
    // Only names present in the backup are replaced. Entries that exist only in the slot folder
    // are left as they are.
    for (const FolderEntry& e : *entries) replace_with_copy(backup_dir / e.name, slot_dir / e.name);
  });
  // Drops the session's cached copy so the next load reads the restored files.
  session_.drop_cached(slot_dir);
  return JsonObject{{"ok", true}, {"slot", *slot}, {"pre_backup", pre.string()}};
}

}  // namespace haulvane::save
