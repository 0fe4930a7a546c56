/*
 * Filters flat change maps down to what a game file's text can hold. A path test drops noise paths
 * and the config model's scalar test drops objects and arrays. Nulls are dropped only on the
 * written side, so applicable_values keeps them to record while written_values leaves them out.
 * first_unsafe_path then checks only the strings that would be written against the .cls quoting
 * rule, and unsafe_string_message words the refusal.
 */
#include "sharing/written_values.h"

#include "cls/cls_edit.h"
#include "vehicle/config_model.h"

namespace haulvane::sharing {

bool _is_noise_export_path(std::string_view path) {
  return path.empty() || path.find(".__type") != std::string_view::npos || path.ends_with("__type");
}

bool _is_scalar(const Json& v) {
  return vehicle::_vd_is_scalar(v);
}

bool _export_scalar_ok(const Json& v) {
  if (!_is_scalar(v)) return false;
  return !v.is_string() || !vehicle::is_blank_text(v.get_string());
}

bool is_written_value(std::string_view path, const Json& value) {
  return !_is_noise_export_path(path) && !value.is_null() && _is_scalar(value);
}

JsonObject written_values(const JsonObject& changes) {
  JsonObject out;
  for (const auto& kv : changes) {
    if (is_written_value(kv.key(), kv.value())) out[kv.key()] = kv.value();
  }
  return out;
}

JsonObject applicable_values(const JsonObject& changes) {
  JsonObject out;
  for (const auto& kv : changes) {
    if (!_is_noise_export_path(kv.key()) && _is_scalar(kv.value())) out[kv.key()] = kv.value();
  }
  return out;
}

std::optional<std::string> first_unsafe_path(const JsonObject& changes) {
  for (const auto& kv : changes) {
    // Only strings that would actually be written are checked, so an unsafe string at a noise path
    // is ignored rather than refused.
    if (!is_written_value(kv.key(), kv.value()) || !kv.value().is_string()) continue;
    if (!cls::cls_is_safe_string(kv.value().get_string())) return std::string(kv.key());
  }
  return std::nullopt;
}

std::string unsafe_string_message(std::string_view what) {
  return std::string(what) +
         " holds a double quote, a backslash or a line break, which cannot be written into a "
         "game file; nothing was changed";
}

}  // namespace haulvane::sharing
