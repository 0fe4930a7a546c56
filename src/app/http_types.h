#pragma once
// The request and the answer as routes and services see them: the app's own
// types, whatever HTTP engine carries them, so the engine can differ per system
// without a feature noticing. A handler reads its Request and fills its
// Response with send_json()/send_error(), a page or file body, or an event
// stream; or it throws: ApiError gives its own status, any other exception the
// 500 error answer.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/event_stream.h"
#include "core/json.h"

namespace haulvane::app {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

class Request {
 public:
  // `body` must outlive the request (the engine's buffer: it is not copied).
  Request(std::string method, std::string path, std::map<std::string, std::string> params,
          HeaderList headers, std::string_view body)
      : method_(std::move(method)),
        path_(std::move(path)),
        params_(std::move(params)),
        headers_(std::move(headers)),
        body_(body) {}

  const std::string& method() const { return method_; }
  const std::string& path() const { return path_; }
  // The value bound to <name>; throws std::out_of_range for a name the pattern lacks.
  const std::string& param(const std::string& name) const { return params_.at(name); }
  // The first header of that name (compared without regard to case), or nullopt.
  std::optional<std::string> header(std::string_view name) const;
  // The body as it arrived.
  std::string_view body() const { return body_; }

  // The body parsed as JSON; throws (500 by the catch-all) when it is not JSON.
  const Json& json() const;
  // The body as a JSON object; throws when it is not JSON or not an object.
  const JsonObject& object() const;
  // As object(), but a body of JSON null counts as no members at all.
  const JsonObject& object_or_empty() const;

 private:
  std::string method_;
  std::string path_;
  std::map<std::string, std::string> params_;
  HeaderList headers_;
  std::string_view body_;
  mutable std::unique_ptr<Json> parsed_;
};

class Response {
 public:
  int status = 200;

  void set_content(std::string body, std::string content_type) {
    body_ = std::move(body);
    content_type_ = std::move(content_type);
  }
  // Adds a header; a second one of the same name replaces the first.
  void set_header(std::string name, std::string value);
  // Makes the answer an event stream written by `producer` (start_event_stream
  // sets the status and headers that go with it).
  void set_event_stream(EventProducer producer) { stream_ = std::move(producer); }

  const std::string& body() const { return body_; }
  const std::string& content_type() const { return content_type_; }
  const HeaderList& headers() const { return headers_; }
  // The stream's producer, or nullptr for an ordinary answer.
  const EventProducer* event_stream() const { return stream_ ? &stream_ : nullptr; }

 private:
  std::string body_;
  std::string content_type_;
  HeaderList headers_;
  EventProducer stream_;
};

using RouteHandler = std::function<void(const Request&, Response&)>;

// Binds a handler written as fn(service, request, response) to its service, so
// that route tables read as one line per route.
template <class Service>
RouteHandler bind_route(Service& service, void (*fn)(Service&, const Request&, Response&)) {
  return [&service, fn](const Request& req, Response& res) { fn(service, req, res); };
}

// Writes `v` as a JSON answer (compact, sorted members, ASCII escapes, line feed).
void send_json(Response& res, const Json& v, int status = 200);
// Writes the error answer {"error": message, ...extra}.
void send_error(Response& res, int status, std::string_view message, const JsonObject& extra = {});

}  // namespace haulvane::app
