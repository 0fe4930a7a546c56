/*
 * Finds the game pak and the save folder across Windows and Proton installs, and runs the backup
 * migration once per locator. The pak is looked up in order: the in-memory path under pak_mutex_,
 * then last_pak_path in settings, then a fresh search, with each hit written back to the earlier
 * layers. Save folders are tried at the LOCALAPPDATA base first, then at each Proton base, and
 * save_path_info ranks the same bases to report one of them. Every file check goes through
 * env_.probe, and scope_ limits which installs are searched.
 */
#include "discovery/game_locator.h"

#include <exception>
#include <utility>
#include <vector>

#include "core/files.h"
#include "core/json_access.h"
#include "core/migration.h"
#include "discovery/pak_file_check.h"
#include "discovery/proton_installs.h"
#include "discovery/save_storage.h"
#include "discovery/windows_installs.h"

namespace haulvane::discovery {

namespace fs = std::filesystem;

std::string_view save_base_source_name(SaveBaseSource source) {
  switch (source) {
    case SaveBaseSource::LocalAppData:
      return "localappdata";
    case SaveBaseSource::Proton:
      return "proton";
    case SaveBaseSource::Relative:
      return "relative";
  }
  // Reached only for a value outside the three enumerators, which is then reported as relative.
  return "relative";
}

GameLocator::GameLocator(Environment env, AppPaths paths, Settings& settings, SearchScope scope)
    : env_(std::move(env)),
      paths_(std::move(paths)),
      settings_(settings),
      scope_(std::move(scope)) {
  // A scope without a reader gets read_file_bytes, so later searches can call scope_.read_file
  // without checking it.
  if (!scope_.read_file) scope_.read_file = [](const fs::path& p) { return read_file_bytes(p); };
}

// ---------------------------------------------------------------- game pak

std::optional<fs::path> GameLocator::remembered() const {
  std::lock_guard lock(pak_mutex_);
  // An empty pak_path_ stands for nothing remembered yet.
  if (pak_path_.empty()) return std::nullopt;
  return pak_path_;
}

void GameLocator::remember(const fs::path& pak) {
  std::lock_guard lock(pak_mutex_);
  pak_path_ = pak;
}

std::optional<fs::path> GameLocator::_find_game_pak() {
  const PathProbe& probe = *env_.probe;
  // The remembered path is reused only while it is still a file; otherwise lookup falls through to
  // settings and then to a search.
  if (std::optional<fs::path> cached = remembered(); cached && probe.is_file(*cached)) {
    return cached;
  }
  JsonObject settings = settings_.load_settings();
  if (std::optional<std::string_view> last =
          json_access::string_member(settings, "last_pak_path")) {
    fs::path stored{std::string(*last)};
    // A stored path that is no longer a file is skipped but stays in settings until a search finds
    // another.
    if (!stored.empty() && probe.is_file(stored)) {
      remember(stored);
      return stored;
    }
  }
  std::optional<fs::path> found = _find_game_pak_no_settings();
  if (found) {
    remember(*found);
    // Only a search result is written to settings; a path read from settings is only remembered.
    settings_._update_setting("last_pak_path", Json(found->string()));
  }
  return found;
}

std::optional<fs::path> GameLocator::_find_game_pak_no_settings() const {
  const PathProbe& probe = *env_.probe;
  if (scope_.windows_installs) {
    // Windows installs are tried before Proton ones, and the first pak found is returned.
    if (auto pak = find_windows_pak(probe, scope_.read_file)) return pak;
  }
  if (scope_.proton_installs) {
    if (auto pak =
            find_proton_pak(linux_steam_libraries(env_.home, probe, scope_.read_file), probe)) {
      return pak;
    }
  }
  return std::nullopt;
}

void GameLocator::set_game_pak_path(std::string_view path) {
  check_pak_file(path);
  // The setting first: when it cannot be written the remembered path stays too.
  settings_._update_setting("last_pak_path", Json(std::string(path)));
  remember(fs::path(std::string(path)));
}

// ---------------------------------------------------------------- save folder

std::optional<fs::path> GameLocator::local_appdata_save_base() const {
  if (!env_.local_appdata) return std::nullopt;
  return *env_.local_appdata / save_storage_below_local_appdata();
}

std::vector<fs::path> GameLocator::proton_bases() const {
  if (!scope_.proton_installs) return {};
  const PathProbe& probe = *env_.probe;
  return proton_save_bases(linux_steam_libraries(env_.home, probe, scope_.read_file), probe);
}

std::optional<fs::path> GameLocator::find_save_dir() const {
  const PathProbe& probe = *env_.probe;
  try {
    if (std::optional<fs::path> base = local_appdata_save_base()) {
      SaveStorage s = inspect_save_base(*base, probe);
      // The first base whose save folder exists wins; a base that exists without one is passed
      // over.
      if (s.resolved_exists) return s.resolved;
    }
    for (const fs::path& base : proton_bases()) {
      SaveStorage s = inspect_save_base(base, probe);
      if (s.resolved_exists) return s.resolved;
    }
  } catch (const std::exception&) {
    // A search that trips over the file system has simply found nothing.
  }
  return std::nullopt;
}

SavePathInfo GameLocator::save_path_info() const {
  struct Candidate {
    fs::path base;
    SaveBaseSource source;
    SaveStorage storage;
  };
  std::vector<Candidate> candidates;
  if (std::optional<fs::path> base = local_appdata_save_base()) {
    candidates.push_back({*base, SaveBaseSource::LocalAppData, {}});
  }
  // proton_bases returns a fresh vector, so its paths can be moved into the candidates.
  for (fs::path& base : proton_bases()) {
    candidates.push_back({std::move(base), SaveBaseSource::Proton, {}});
  }
  // Without LOCALAPPDATA the base is reported relative to the working folder.
  if (!env_.local_appdata) {
    // The relative candidate is added only without LOCALAPPDATA and always last, which the
    // fallback below relies on.
    candidates.push_back({save_storage_below_local_appdata(), SaveBaseSource::Relative, {}});
  }
  for (Candidate& c : candidates) c.storage = inspect_save_base(c.base, *env_.probe);

  // The base with a save folder wins, then one that at least exists, then the
  // base the platform names (LOCALAPPDATA, else the relative one).
  const Candidate* chosen = nullptr;
  for (const Candidate& c : candidates) {
    // Each pass keeps the earliest match, so the order is LOCALAPPDATA, then the Proton bases,
    // then the relative base.
    if (!chosen && c.storage.resolved_exists) chosen = &c;
  }
  for (const Candidate& c : candidates) {
    if (!chosen && c.storage.base_exists) chosen = &c;
  }
  // candidates is never empty here: with LOCALAPPDATA its base is first, and without it the
  // relative base is last; for example, with LOCALAPPDATA set and no base on disk, the
  // LOCALAPPDATA base is reported.
  if (!chosen) chosen = env_.local_appdata ? &candidates.front() : &candidates.back();

  SavePathInfo info;
  info.base = chosen->base;
  info.source = chosen->source;
  info.base_exists = chosen->storage.base_exists;
  info.steam_id = chosen->storage.steam_id;
  info.resolved = chosen->storage.resolved;
  info.resolved_exists = chosen->storage.resolved_exists;
  return info;
}

// ---------------------------------------------------------------- migration

void GameLocator::run_backup_migration_once() {
  // Held for the whole run: a second first call waits instead of copying the
  // same backups beside the first.
  std::lock_guard lock(migration_mutex_);
  // migration_done_ is set only after _migrate_old_backups returns, so a throw leaves it false and
  // the next call tries again; the .migrated marker stops repeats across runs.
  if (migration_done_) return;
  // The migration gets the search that skips settings, so it neither reads nor writes
  // last_pak_path.
  _migrate_old_backups(
      paths_, *env_.clock, [this] { return find_save_dir(); },
      [this] { return _find_game_pak_no_settings(); });
  migration_done_ = true;
}

}  // namespace haulvane::discovery
