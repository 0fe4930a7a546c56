#include "sharing/config_apply.h"

#include <exception>
#include <mutex>

#include "cls/cls_edit.h"
#include "cls/cls_parser.h"
#include "core/api_error.h"
#include "core/json_access.h"
#include "sharing/config_sharing.h"
#include "sharing/written_values.h"
#include "vehicle/config_model.h"
#include "vehicle/vehicle_save.h"
#include "vehicle/wheel_places.h"

namespace haulvane::sharing {

namespace {

// {path: {"old", "new"}} for each change, the old value read from `parsed`
// (null when it lacks the path or when there is no file).
JsonObject old_and_new(const std::optional<Json>& parsed, const JsonObject& changes) {
  JsonObject out;
  for (const auto& kv : changes) {
    const Json* old = parsed ? cls::cls_get(*parsed, kv.key()) : nullptr;
    out[kv.key()] = JsonObject{{"old", old ? *old : Json()}, {"new", kv.value()}};
  }
  return out;
}

// The vehicle's own wheel file, parsed; nothing when it cannot be read as text.
std::optional<Json> own_wheel_file(const pak::EntrySource& pak, std::string_view vid,
                                   std::string_view wheel) {
  try {
    const std::optional<std::string> text =
        pak::read_text(pak, vehicle::wheel_file_places(vid, wheel)[0]);
    if (text) return cls::cls_parse(*text);
  } catch (const std::exception&) {
    // Recorded with old values of null, like a wheel without a file.
  }
  return std::nullopt;
}

}  // namespace

std::optional<ConfigApplyPlan> _config_apply_plan(const pak::EntrySource& pak, std::string_view vid,
                                                  const ConfigValues& config) {
  const std::optional<std::string> main = pak::read_text(pak, vehicle::vehicle_main_entry(vid));
  if (!main) return std::nullopt;

  const JsonObject changes = applicable_values(config.changes);
  JsonObject wheels;
  for (const auto& wheel : config.wheel_changes) {
    if (!wheel.value().is_object()) continue;
    JsonObject kept = applicable_values(wheel.value().get_object());
    if (!kept.empty()) wheels[wheel.key()] = std::move(kept);
  }

  ConfigApplyPlan plan;
  plan.backup["source_config"] = config.display_name;
  plan.backup["changes"] = old_and_new(cls::cls_parse(*main), changes);
  if (!wheels.empty()) {
    JsonObject logged;
    for (const auto& wheel : wheels) {
      logged[wheel.key()] =
          old_and_new(own_wheel_file(pak, vid, wheel.key()), wheel.value().get_object());
    }
    plan.backup["wheelChanges"] = std::move(logged);
  }
  if (!config.sound_prefix.empty()) {
    const std::optional<std::string> old = cls::cls_detect_sound_prefix(*main);
    if (old && *old != config.sound_prefix) {
      plan.backup["soundChange"] = JsonObject{{"old", *old}, {"new", config.sound_prefix}};
    }
  }

  // Nulls stay in the change log only: the centre-of-mass block, too, is made
  // sure of for a value that is written.
  plan.entries.set(
      vehicle::vehicle_main_entry(vid),
      vehicle::_vehicle_edit_main_text(*main, written_values(changes), config.sound_prefix));
  for (const auto& wheel : wheels) {
    const JsonObject values = written_values(wheel.value().get_object());
    for (vehicle::WheelPlaceText& place :
         vehicle::read_wheel_places(pak, vid, wheel.key(), vehicle::BadWheelPlace::kSkip)) {
      plan.entries.set(std::move(place.entry),
                       vehicle::_vehicle_edit_wheel_text(place.text, values));
    }
  }
  return plan;
}

std::optional<std::string> config_unsafe_value(const ConfigValues& config) {
  if (auto path = first_unsafe_path(config.changes)) {
    return unsafe_string_message("The configuration's value for \"" + *path + "\"");
  }
  for (const auto& wheel : config.wheel_changes) {
    if (!wheel.value().is_object()) continue;
    if (auto path = first_unsafe_path(wheel.value().get_object())) {
      return unsafe_string_message("The configuration's value for \"" + *path + "\" of wheel \"" +
                                   std::string(wheel.key()) + "\"");
    }
  }
  if (!cls::cls_is_safe_string(config.sound_prefix)) {
    return unsafe_string_message("The configuration's sound prefix");
  }
  return std::nullopt;
}

std::string ConfigSharing::apply(const JsonObject& body) {
  const JsonObject& config = json_access::object_or_empty(body, "config");
  const std::string target = config_target(body, config);
  if (target.empty()) throw ApiError(400, "No vehicle_id");
  ConfigValues values;
  try {
    values = read_config_values(config);
  } catch (const std::exception& e) {
    throw ApiError(400, e.what());
  }
  if (auto unsafe = config_unsafe_value(values)) throw ApiError(400, *unsafe);
  const ApiError not_found(404, "Vehicle not found in pak");
  if (!vehicle::is_vehicle_id(target)) throw not_found;

  // Both held from the read to the end of the rewrite, as the vehicle save
  // does: the backup entry holds what the pak had just before this write.
  std::unique_lock<std::mutex> edit = vehicles_.pak().edit_lock();
  std::unique_lock<std::mutex> guard = vehicles_.locks().lock(target);
  std::optional<ConfigApplyPlan> plan;
  {
    // Straight from the archive, not the text cache, and closed before the
    // rewrite replaces it.
    const std::optional<pak::PakSource> source = vehicles_.pak().open_game_pak();
    if (source) plan = _config_apply_plan(*source, target, values);
  }
  if (!plan) throw not_found;

  vehicle::write_vehicle_backup_entry(paths_, *env_.clock, target, CONFIG_APPLY_KIND, plan->backup);
  bool written = false;
  try {
    written = vehicles_.pak()._pak_write_cls(plan->entries);
  } catch (const std::exception& e) {
    throw ApiError(500, e.what());
  }
  if (!written) throw ApiError(500, "Game pak not found; nothing was applied");
  vehicles_.pak()._pak_cache_invalidate(target);
  return "Config applied to " + target + " (" + std::to_string(plan->entries.size()) + " files)";
}

}  // namespace haulvane::sharing
