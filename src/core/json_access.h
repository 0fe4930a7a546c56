#pragma once
// Typed look-ups of a JSON object's members, written once for every reader of
// requests, state files, defaults and saves. A member that is missing, or of
// another kind than asked for, counts as absent: nullptr, nullopt or the
// fallback. Nothing here throws; readers that must tell "missing" from "wrong
// kind" (the save writer, for one) keep their own checks.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace haulvane::json_access {

// The member `key`, or nullptr when it is absent or JSON null.
inline const Json* non_null(const JsonObject& o, std::string_view key) {
  const Json* v = o.if_contains(key);
  return v != nullptr && !v->is_null() ? v : nullptr;
}

// The member as an object, or nullptr.
inline const JsonObject* object_member(const JsonObject& o, std::string_view key) {
  const Json* v = o.if_contains(key);
  return v != nullptr && v->is_object() ? &v->get_object() : nullptr;
}
inline JsonObject* object_member(JsonObject& o, std::string_view key) {
  Json* v = o.if_contains(key);
  return v != nullptr && v->is_object() ? &v->get_object() : nullptr;
}

// The member as an object, or one shared empty object.
inline const JsonObject& object_or_empty(const JsonObject& o, std::string_view key) {
  static const JsonObject empty;
  const JsonObject* found = object_member(o, key);
  return found != nullptr ? *found : empty;
}

// The member as an array, or nullptr.
inline const JsonArray* array_member(const JsonObject& o, std::string_view key) {
  const Json* v = o.if_contains(key);
  return v != nullptr && v->is_array() ? &v->get_array() : nullptr;
}
inline JsonArray* array_member(JsonObject& o, std::string_view key) {
  Json* v = o.if_contains(key);
  return v != nullptr && v->is_array() ? &v->get_array() : nullptr;
}

// The member as an array, or one shared empty array.
inline const JsonArray& array_or_empty(const JsonObject& o, std::string_view key) {
  static const JsonArray empty;
  const JsonArray* found = array_member(o, key);
  return found != nullptr ? *found : empty;
}

// The member as a text (a view into `o`), or nullopt.
inline std::optional<std::string_view> string_member(const JsonObject& o, std::string_view key) {
  const Json* v = o.if_contains(key);
  if (v == nullptr || !v->is_string()) return std::nullopt;
  return std::string_view(v->get_string());
}

// The member as a text, or `fallback`.
inline std::string string_or(const JsonObject& o, std::string_view key,
                             std::string_view fallback = {}) {
  return std::string(string_member(o, key).value_or(fallback));
}

// The member as a boolean (a JSON true or false only), or nullopt.
inline std::optional<bool> bool_member(const JsonObject& o, std::string_view key) {
  const Json* v = o.if_contains(key);
  if (v == nullptr || !v->is_bool()) return std::nullopt;
  return v->get_bool();
}

// The member as a whole number that fits std::int64_t (a JSON integer only,
// not a real), or nullopt.
inline std::optional<std::int64_t> int_member(const JsonObject& o, std::string_view key) {
  const Json* v = o.if_contains(key);
  if (v == nullptr) return std::nullopt;
  if (v->is_int64()) return v->get_int64();
  if (v->is_uint64() && v->get_uint64() <= static_cast<std::uint64_t>(INT64_MAX))
    return static_cast<std::int64_t>(v->get_uint64());
  return std::nullopt;
}

// The member as a number (integer or real), or nullopt.
inline std::optional<double> number_member(const JsonObject& o, std::string_view key) {
  const Json* v = o.if_contains(key);
  if (v == nullptr) return std::nullopt;
  if (v->is_double()) return v->get_double();
  if (v->is_int64()) return static_cast<double>(v->get_int64());
  if (v->is_uint64()) return static_cast<double>(v->get_uint64());
  return std::nullopt;
}

}  // namespace haulvane::json_access
