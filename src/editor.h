#pragma once
// The Editor owns every feature service of the process and the HTTP application
// their routes are registered on. Each feature's state (caches, locks, cancel
// flags) is member data of its service, so a fresh Editor on a temp Environment
// shares nothing with another.

#include <memory>

#include "app/app_routes.h"
#include "app/http_app.h"
#include "app/page_assets.h"
#include "app/pak_touch_log.h"
#include "core/app_paths.h"
#include "core/environment.h"
#include "core/settings.h"
#include "discovery/game_locator.h"
#include "mods/mod_menu.h"
#include "pak/pak_service.h"
#include "save/save_backups.h"
#include "save/save_session.h"
#include "save/save_slots.h"
#include "save/world_resets.h"
#include "sharing/config_sharing.h"
#include "sharing/snapshot_service.h"
#include "vehicle/vehicle_editor.h"

namespace haulvane {

class Editor {
 public:
  // Sets up the pak-touch log and registers every route.
  explicit Editor(Environment env);
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  const Environment& env() const { return env_; }
  app::HttpApp& http() { return http_; }
  const AppPaths& paths() const { return paths_; }
  Settings& settings() { return settings_; }
  // The game install search: save folder, game pak (_find_game_pak), migration.
  discovery::GameLocator& locator() { return locator_; }
  app::PakTouchLog& pak_touch_log() { return pak_touch_log_; }
  app::PageCache& page() { return page_; }
  // The game pak: entry reads, text caches, the rewrite.
  pak::PakService& pak() { return pak_; }
  // Save slots: the folder choice, loading and saving with change logs.
  save::SaveSlots& save_slots() { return save_slots_; }
  // Save backups: copies of slot folders, their list and restore.
  save::SaveBackups& save_backups() { return save_backups_; }
  // Fog and terrain resets of a slot's per-map files.
  save::WorldResets& world_resets() { return world_resets_; }
  // Vehicles: defaults, catalogue, scan, load and save.
  vehicle::VehicleEditor& vehicles() { return vehicles_; }
  // The built-in mod menu: catalogue, state, backups.
  mods::ModMenu& mods() { return mods_; }
  // Vehicle configuration files: export, list, read in, preview and apply.
  sharing::ConfigSharing& configs() { return configs_; }
  // Editor snapshots and the background autosave.
  sharing::SnapshotService& snapshots() { return snapshots_; }

 private:
  Environment env_;
  AppPaths paths_;
  Settings settings_;
  discovery::GameLocator locator_;
  app::PakTouchLog pak_touch_log_;
  app::PageCache page_;
  pak::PakService pak_;
  // The current save folder, loaded bytes and slot locks the three below share.
  save::SaveSession save_session_;
  save::SaveBackups save_backups_;
  save::SaveSlots save_slots_;
  save::WorldResets world_resets_;
  vehicle::VehicleEditor vehicles_;
  mods::ModMenu mods_;
  sharing::ConfigSharing configs_;
  // After the services it reads, so its autosave thread ends before they do.
  sharing::SnapshotService snapshots_;
  app::AppShell shell_;
  app::HttpApp http_;
};

}  // namespace haulvane
