#pragma once
// The application-data folder tree, Kestrune/HaulvaneEditor under the local
// application-data base. Every getter creates its folder (and missing parents)
// on each call and returns its absolute path; it throws when it cannot.

#include <filesystem>

#include "core/environment.h"

namespace haulvane {

class AppPaths {
 public:
  explicit AppPaths(const Environment& env);

  std::filesystem::path get_app_data_dir() const;
  std::filesystem::path get_save_backup_dir() const;     // backups/save
  std::filesystem::path get_vehicle_backup_dir() const;  // backups/vehicle
  std::filesystem::path get_builtin_backup_dir() const;  // backups/builtin
  std::filesystem::path get_config_dir() const;          // config
  std::filesystem::path get_config_share_dir() const;    // configs
  std::filesystem::path get_editor_snapshots_dir() const;
  std::filesystem::path get_writable_assets_dir() const;  // assets/vehicles
  // assets/ under the resource root; read-only, never created.
  std::filesystem::path get_assets_dir() const;

  // The root without creating it (for tests and messages).
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path ensure(const std::filesystem::path& rel) const;

  std::filesystem::path root_;
  std::filesystem::path resource_root_;
};

}  // namespace haulvane
