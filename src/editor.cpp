/*
 * Builds the Editor. Members are constructed in their declaration order in editor.h, not the order
 * written here, and each is given services declared before it. The body then points the pak-touch
 * log at its file and registers every feature's routes on http_.
 */
#include "editor.h"

#include "app/app_routes.h"
#include "discovery/discovery_routes.h"
#include "mods/mods_routes.h"
#include "save/save_routes.h"
#include "sharing/sharing_routes.h"
#include "vehicle/vehicle_backup_routes.h"
#include "vehicle/vehicle_routes.h"

#include <stdexcept>

namespace haulvane {

namespace {

// Throws invalid_argument when the environment has no desktop. It is first called while configs_
// is built, so an Editor without a desktop fails construction, and the members already built are
// destroyed.
platform::Desktop& required_desktop(const Environment& env) {
  if (!env.desktop) throw std::invalid_argument("The Editor needs a desktop in its Environment");
  return *env.desktop;
}

}  // namespace

Editor::Editor(Environment env)
    : env_(std::move(env)),
      paths_(env_),
      settings_(paths_),
      locator_(env_, paths_, settings_),
      pak_touch_log_(env_.clock),
      page_(env_.resource_root / "editor" / "templates" / "index.html"),
      pak_(pak::PakHooks{
          .find_game_pak = [this] { return locator_._find_game_pak(); },
          .warn = [this](std::string_view line) { pak_touch_log_.warning(line); },
      }),
      save_session_(locator_),
      save_backups_(env_, paths_, save_session_),
      save_slots_(env_, paths_, settings_, locator_, save_session_, save_backups_),
      world_resets_(save_session_),
      vehicles_(env_, paths_, locator_, pak_, pak_touch_log_),
      mods_(env_, paths_, locator_, pak_),
      configs_(env_, paths_, vehicles_, required_desktop(env_)),
      snapshots_(env_, paths_, vehicles_, required_desktop(env_)),
      shell_{page_, paths_, required_desktop(env_)} {
  // The log file is set up before any route is registered, so handlers never see an unconfigured
  // log.
  pak_touch_log_.setup(app::PakTouchLog::file_under(env_.local_or_home()));
  app::register_app_routes(http_, shell_);
  discovery::register_discovery_routes(http_, locator_);
  save::register_save_routes(http_, save_slots_, save_backups_, world_resets_);
  vehicle::register_vehicle_catalogue_routes(http_, vehicles_);
  vehicle::register_vehicle_routes(http_, vehicles_);
  vehicle::register_vehicle_backup_routes(http_, vehicles_);
  mods::register_mods_routes(http_, mods_);
  sharing::register_config_routes(http_, configs_);
  sharing::register_snapshot_routes(http_, snapshots_);
}

}  // namespace haulvane
