#pragma once
// The vehicle editor's module state: the defaults store, the per-vehicle
// write locks and the cancel flags of its long operations, with the services
// it works through. Its operations live beside it, one concept per file
// (catalogue and refresh, archive scan, config model, load, save, ...).

#include "app/event_stream.h"
#include "app/pak_touch_log.h"
#include "core/app_paths.h"
#include "core/environment.h"
#include "discovery/game_locator.h"
#include "pak/pak_service.h"
#include "vehicle/defaults_store.h"
#include "vehicle/vehicle_locks.h"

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
};

}  // namespace haulvane::vehicle
