#pragma once
// The whole-number conversion every save route applies to values of the save
// and of edit requests (the truth value is core/helpers' truth_value), and
// checked access to members of an expected kind. Every
// failure is a std::runtime_error whose message names the member (`what`, a
// dotted path such as "SslValue.storedTrucks" or "trucks[2].count"), because
// the message is what the player sees.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/json.h"

namespace haulvane::save {

// A number truncated toward zero, true/false as 1/0, a text holding a whole
// decimal number. Anything else throws std::runtime_error naming `what` and
// the value ("money: not a whole number: \"abc\"").
std::int64_t to_whole(const Json& v, std::string_view what);

// A short text of `v` for messages: its compact JSON, cut after about 60 bytes.
std::string value_brief(const Json& v);

// The names of members and items in messages: "a.b" and "a[i]".
std::string member_path(std::string_view a, std::string_view b);
std::string item_path(std::string_view a, std::size_t i);

// Whether member `key` is present with a true value; absent is false.
bool flag(const JsonObject& obj, std::string_view key);

// The member `key` of `obj`: nullptr when absent; throws naming `what` when it
// is present with another kind.
const JsonObject* find_object(const JsonObject& obj, std::string_view key, std::string_view what);
const JsonArray* find_array(const JsonObject& obj, std::string_view key, std::string_view what);

// The member `key` of `obj`, added at the end as an empty object or array when
// absent; throws naming `what` when it is present with another kind.
JsonObject& object_slot(JsonObject& obj, std::string_view key, std::string_view what);
JsonArray& array_slot(JsonObject& obj, std::string_view key, std::string_view what);

// `v` itself when it is an object or array; throws naming `what` otherwise.
const JsonObject& expect_object(const Json& v, std::string_view what);
const JsonArray& expect_array(const Json& v, std::string_view what);

// The whole number of member `key`, `fallback` when the member is absent.
std::int64_t whole_or(const JsonObject& obj, std::string_view key, std::int64_t fallback,
                      std::string_view what);

// Whether `arr` holds the text `s`.
bool contains_text(const JsonArray& arr, std::string_view s);

}  // namespace haulvane::save
