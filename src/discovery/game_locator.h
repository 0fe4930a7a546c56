#pragma once
// GameLocator finds the installed game: the player's save folder and the game
// pak default_other.pak. It remembers the pak's path for the process (and in
// the setting "last_pak_path" across runs) and runs the one-time migration of
// old backups with these searches. Safe to call from any request thread.
//
// Every module that reads or writes the game pak asks for it with
// _find_game_pak() and treats nullopt as "no archive".

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_paths.h"
#include "core/environment.h"
#include "core/settings.h"
#include "discovery/library_folders.h"

namespace haulvane::discovery {

#ifdef _WIN32
inline constexpr bool kWindowsBuild = true;
#else
inline constexpr bool kWindowsBuild = false;
#endif

// Which install layouts the disk searches look at, and how they read Steam's
// library lists. The defaults suit the system the program is built for; tests
// switch layouts on and off to drive them with a fake PathProbe.
struct SearchScope {
  bool windows_installs = kWindowsBuild;  // Steam libraries, Game Pass folders on drives
  bool proton_installs = !kWindowsBuild;  // Steam roots in the home folder, Proton prefixes
  ReadFile read_file;                     // empty: the real file
};

// Where the save storage base reported by save_path_info() came from.
enum class SaveBaseSource { LocalAppData, Proton, Relative };

// The name sent to the page: "localappdata", "proton" or "relative".
std::string_view save_base_source_name(SaveBaseSource source);

struct SavePathInfo {
  std::filesystem::path base;  // the save storage base actually used
  SaveBaseSource source = SaveBaseSource::LocalAppData;
  bool base_exists = false;
  std::optional<std::string> steam_id;
  std::optional<std::filesystem::path> resolved;  // <base>/<steam_id>/Main/save
  bool resolved_exists = false;
};

class GameLocator {
 public:
  // Files are tested through env.probe; settings are read and written through
  // `settings`, which must outlive the locator.
  GameLocator(Environment env, AppPaths paths, Settings& settings, SearchScope scope = {});
  GameLocator(const GameLocator&) = delete;
  GameLocator& operator=(const GameLocator&) = delete;

  // The game pak: the remembered path while its file exists, else the setting
  // "last_pak_path" while its file exists, else the disk search (whose result
  // is remembered and stored in the setting). nullopt when nothing is found;
  // the next call then searches again. Throws only when the settings fail.
  std::optional<std::filesystem::path> _find_game_pak();

  // The disk search alone; reads and writes neither the remembered path nor
  // the settings.
  std::optional<std::filesystem::path> _find_game_pak_no_settings() const;

  // Checks a path the user gives (see check_pak_file: throws ApiError) and, when
  // it passes, stores it in the setting and remembers it. After a failure both
  // are as they were.
  void set_game_pak_path(std::string_view path);

  // The first user save folder (<base>/<steam id>/Main/save) under the
  // LOCALAPPDATA save storage, else under a Proton prefix; nullopt when none.
  std::optional<std::filesystem::path> find_save_dir() const;

  // What the save folder search sees, for the page. Never fails for lack of
  // folders.
  SavePathInfo save_path_info() const;

  // Moves backups from the folders of earlier versions on the first call of the
  // process; later calls return at once, unless the earlier run threw (then
  // they run it again). Rethrows what the run threw.
  void run_backup_migration_once();

 private:
  std::optional<std::filesystem::path> local_appdata_save_base() const;
  std::vector<std::filesystem::path> proton_bases() const;
  std::optional<std::filesystem::path> remembered() const;
  void remember(const std::filesystem::path& pak);

  Environment env_;
  AppPaths paths_;
  Settings& settings_;
  SearchScope scope_;

  // Replaced whole under the lock, so readers see the old or the new path.
  mutable std::mutex pak_mutex_;
  std::filesystem::path pak_path_;

  std::mutex migration_mutex_;
  bool migration_done_ = false;
};

}  // namespace haulvane::discovery
