#pragma once
// The vehicle editor's module state: the defaults store, the per-vehicle
// write locks and the cancel flags of its long operations, with the services
// it works through. Its operations live beside it, one concept per file
// (catalogue and refresh, archive scan, config model, load, save, ...).

#include <mutex>

#include "app/event_stream.h"
#include "app/pak_touch_log.h"
#include "core/app_paths.h"
#include "core/environment.h"
#include "discovery/game_locator.h"
#include "pak/pak_service.h"
#include "vehicle/defaults_store.h"
#include "vehicle/vehicle_locks.h"
#include "vehicle/wheel_models.h"

namespace haulvane::vehicle {

class VehicleEditor {
 public:
  // All of them must outlive the editor.
  VehicleEditor(const Environment& env, const AppPaths& paths, discovery::GameLocator& locator,
                pak::PakService& pak, app::PakTouchLog& log)
      : env_(env), paths_(paths), locator_(locator), pak_(pak), log_(log), defaults_(paths) {}
  VehicleEditor(const VehicleEditor&) = delete;
  VehicleEditor& operator=(const VehicleEditor&) = delete;

  const Environment& env() const { return env_; }
  const AppPaths& paths() const { return paths_; }
  discovery::GameLocator& locator() { return locator_; }
  pak::PakService& pak() { return pak_; }
  app::PakTouchLog& log() { return log_; }
  DefaultsStore& defaults() { return defaults_; }
  VehicleLocks& locks() { return locks_; }
  // `_cached_wheel_models`, forgotten by the cache resets.
  WheelModelCache& wheel_models() { return wheel_models_; }
  // Held for a whole copy of the game pak into the backup folder, so that two
  // copies in one second never take the same name.
  std::mutex& pak_backup_lock() { return pak_backup_lock_; }

  app::CancelFlag _refresh_cancel;
  app::CancelFlag _scan_cancel;
  app::CancelFlag _reset_all_cancel;

 private:
  const Environment& env_;
  const AppPaths& paths_;
  discovery::GameLocator& locator_;
  pak::PakService& pak_;
  app::PakTouchLog& log_;
  DefaultsStore defaults_;
  VehicleLocks locks_;
  WheelModelCache wheel_models_;
  std::mutex pak_backup_lock_;
};

}  // namespace haulvane::vehicle
