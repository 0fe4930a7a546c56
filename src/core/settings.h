#pragma once
// The settings file config/settings.json: one JSON object, written whole with
// two-blank indentation, non-ASCII as is and no final line feed. There is no
// in-memory copy, so every read sees the latest write.

#include <mutex>
#include <string_view>

#include "core/app_paths.h"
#include "core/json.h"

namespace haulvane {

class Settings {
 public:
  explicit Settings(const AppPaths& paths) : paths_(paths) {}
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  // The settings object; an empty object when the file is missing, unreadable,
  // not JSON or not an object. Throws only when the config folder cannot be made.
  JsonObject load_settings() const;

  // Replaces the whole file with `settings` (atomically); throws on failure.
  void save_settings(const JsonObject& settings);

  // Loads, sets `key` to `value` and saves, keeping every other member. Updates
  // (and saves) are serialised so that none is lost to a concurrent one.
  void _update_setting(std::string_view key, Json value);

 private:
  std::filesystem::path file() const;
  void write_unlocked(const JsonObject& settings) const;

  AppPaths paths_;
  std::mutex mutex_;
};

}  // namespace haulvane
