/*
 * Resolves the editor's data folders under a root made absolute once at construction. Each
 * writable getter goes through ensure, which creates the folder on demand. The assets getter alone
 * joins onto the resource root and touches nothing on disk.
 */
#include "core/app_paths.h"

namespace haulvane {

namespace fs = std::filesystem;

// Both roots are made absolute here, so a later change of the working folder does not move them.
AppPaths::AppPaths(const Environment& env)
    : root_(fs::absolute(env.local_base() / "Kestrune" / "HaulvaneEditor")),
      resource_root_(fs::absolute(env.resource_root)) {}

fs::path AppPaths::ensure(const fs::path& rel) const {
  // An empty relative path stands for the root itself, so get_app_data_dir creates and returns
  // root_.
  fs::path p = rel.empty() ? root_ : root_ / rel;
  fs::create_directories(p);  // throws filesystem_error with the reason
  return p;
}

fs::path AppPaths::get_app_data_dir() const {
  return ensure({});
}
fs::path AppPaths::get_save_backup_dir() const {
  return ensure(fs::path("backups") / "save");
}
fs::path AppPaths::get_vehicle_backup_dir() const {
  return ensure(fs::path("backups") / "vehicle");
}
fs::path AppPaths::get_builtin_backup_dir() const {
  return ensure(fs::path("backups") / "builtin");
}
fs::path AppPaths::get_config_dir() const {
  return ensure("config");
}
fs::path AppPaths::get_config_share_dir() const {
  return ensure("configs");
}
fs::path AppPaths::get_editor_snapshots_dir() const {
  return ensure("editor_snapshots");
}
fs::path AppPaths::get_writable_assets_dir() const {
  return ensure(fs::path("assets") / "vehicles");
}
fs::path AppPaths::get_assets_dir() const {
  return resource_root_ / "assets";
}

}  // namespace haulvane
