/*
 * Implements the checked accessors and message helpers for save values. Kind checks all go through
 * wrong_kind, which builds the "<what> is not <expected> (found <kind>)" message. Whole-number
 * conversion defers to whole_number and quotes the bad value through value_brief. The *_slot
 * functions add missing members, while the find_* functions only read.
 */
#include "save/save_values.h"

#include <optional>
#include <stdexcept>
#include <string>

#include "core/helpers.h"
#include "core/json_text.h"

namespace haulvane::save {

namespace {

constexpr std::size_t kBriefBytes = 60;

// Turns a value's kind into the word used in messages; the return after the switch covers any kind
// the switch does not name.
std::string_view kind_name(const Json& v) {
  switch (v.kind()) {
    case boost::json::kind::null:
      return "null";
    case boost::json::kind::bool_:
      return "a boolean";
    case boost::json::kind::int64:
    case boost::json::kind::uint64:
    case boost::json::kind::double_:
      return "a number";
    case boost::json::kind::string:
      return "a text";
    case boost::json::kind::array:
      return "an array";
    case boost::json::kind::object:
      return "an object";
  }
  return "a value";
}

[[noreturn]] void wrong_kind(std::string_view what, std::string_view expected, const Json& v) {
  throw std::runtime_error(std::string(what) + " is not " + std::string(expected) + " (found " +
                           std::string(kind_name(v)) + ")");
}

}  // namespace

std::string value_brief(const Json& v) {
  std::string text = json_text::compact(v);
  if (text.size() <= kBriefBytes) return text;
  // Cut on a character boundary so the message stays valid UTF-8.
  std::size_t cut = kBriefBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
  return text + "...";
}

std::string member_path(std::string_view a, std::string_view b) {
  std::string out(a);
  out += '.';
  out += b;
  return out;
}

std::string item_path(std::string_view a, std::size_t i) {
  return std::string(a) + "[" + std::to_string(i) + "]";
}

bool flag(const JsonObject& obj, std::string_view key) {
  const Json* v = obj.if_contains(key);
  // Present but false (by truth_value) is false, as absent is.
  return v && truth_value(*v);
}

std::int64_t to_whole(const Json& v, std::string_view what) {
  std::optional<std::int64_t> n = whole_number(v);
  if (!n) throw std::runtime_error(std::string(what) + ": not a whole number: " + value_brief(v));
  return *n;
}

const JsonObject& expect_object(const Json& v, std::string_view what) {
  if (!v.is_object()) wrong_kind(what, "an object", v);
  return v.get_object();
}

const JsonArray& expect_array(const Json& v, std::string_view what) {
  if (!v.is_array()) wrong_kind(what, "an array", v);
  return v.get_array();
}

const JsonObject* find_object(const JsonObject& obj, std::string_view key, std::string_view what) {
  const Json* v = obj.if_contains(key);
  return v ? &expect_object(*v, what) : nullptr;
}

const JsonArray* find_array(const JsonObject& obj, std::string_view key, std::string_view what) {
  const Json* v = obj.if_contains(key);
  return v ? &expect_array(*v, what) : nullptr;
}

JsonObject& object_slot(JsonObject& obj, std::string_view key, std::string_view what) {
  Json* v = obj.if_contains(key);
  // obj[key] adds a null member, and emplace_object turns it into an empty object and returns a
  // reference to it.
  if (!v) return obj[key].emplace_object();
  if (!v->is_object()) wrong_kind(what, "an object", *v);
  return v->get_object();
}

JsonArray& array_slot(JsonObject& obj, std::string_view key, std::string_view what) {
  Json* v = obj.if_contains(key);
  if (!v) return obj[key].emplace_array();
  if (!v->is_array()) wrong_kind(what, "an array", *v);
  return v->get_array();
}

std::int64_t whole_or(const JsonObject& obj, std::string_view key, std::int64_t fallback,
                      std::string_view what) {
  const Json* v = obj.if_contains(key);
  // Only absence takes the fallback; a member present with any value, null included, goes to
  // to_whole.
  return v ? to_whole(*v, what) : fallback;
}

bool contains_text(const JsonArray& arr, std::string_view s) {
  for (const Json& e : arr)
    if (e.is_string() && e.get_string() == s) return true;
  return false;
}

}  // namespace haulvane::save
