#include "app/http_types.h"

#include <stdexcept>

#include "core/json_text.h"
#include "core/text.h"

namespace haulvane::app {

std::optional<std::string> Request::header(std::string_view name) const {
  const std::string wanted = ascii_lower(name);
  for (const auto& [key, value] : headers_) {
    if (ascii_lower(key) == wanted) return value;
  }
  return std::nullopt;
}

const Json& Request::json() const {
  // The body is parsed on the first call and kept in parsed_; a failed parse leaves parsed_ empty,
  // so every later call parses again and throws again.
  if (!parsed_) {
    try {
      parsed_ = std::make_unique<Json>(json_text::parse(body_));
    } catch (const std::exception& e) {
      throw std::runtime_error(std::string("Request body is not valid JSON: ") + e.what());
    }
  }
  return *parsed_;
}

const JsonObject& Request::object() const {
  const Json& v = json();
  if (!v.is_object()) throw std::runtime_error("Request body must be a JSON object");
  return v.get_object();
}

const JsonObject& Request::object_or_empty() const {
  static const JsonObject kEmpty;
  // A body that parses to JSON null yields the shared empty object; any other non-object body
  // still throws through object().
  return json().is_null() ? kEmpty : object();
}

void Response::set_header(std::string name, std::string value) {
  // Names are compared case-insensitively: a later set of "content-type" overwrites an earlier
  // "Content-Type" value and keeps the first spelling.
  const std::string lower = ascii_lower(name);
  for (auto& [key, v] : headers_) {
    if (ascii_lower(key) == lower) {
      v = std::move(value);
      return;
    }
  }
  headers_.emplace_back(std::move(name), std::move(value));
}

void send_json(Response& res, const Json& v, int status) {
  res.status = status;
  res.set_content(json_text::answer(v), "application/json");
}

void send_error(Response& res, int status, std::string_view message, const JsonObject& extra) {
  // The extra members are copied first, so an "error" member in extra is overwritten by the
  // message.
  JsonObject body = extra;
  body["error"] = boost::json::string_view(message.data(), message.size());
  send_json(res, body, status);
}

}  // namespace haulvane::app
