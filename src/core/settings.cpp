/*
 * Keeps settings as one JSON object file that each write replaces whole. mutex_ spans the read and
 * the write of an update, so concurrent updates cannot drop each other's keys.
 */
#include "core/settings.h"

#include "core/files.h"
#include "core/json_text.h"

namespace haulvane {

std::filesystem::path Settings::file() const {
  return paths_.get_config_dir() / "settings.json";
}

JsonObject Settings::load_settings() const {
  // A damaged file counts as empty; the next update rewrites it whole.
  return json_text::read_json_object_or_empty(file());
}

// Callers must hold mutex_; save_settings and _update_setting both take it first.
void Settings::write_unlocked(const JsonObject& settings) const {
  atomic_write(file(), json_text::file(settings, 2, false));
}

void Settings::save_settings(const JsonObject& settings) {
  std::lock_guard lock(mutex_);
  write_unlocked(settings);
}

void Settings::_update_setting(std::string_view key, Json value) {
  std::lock_guard lock(mutex_);
  JsonObject settings = load_settings();
  settings[key] = std::move(value);
  write_unlocked(settings);
}

}  // namespace haulvane
