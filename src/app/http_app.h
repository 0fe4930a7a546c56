#pragma once
// The one HTTP application of the process: a router with path parameters over
// cpp-httplib, bound to 127.0.0.1 only, one thread per connection, and the
// answers every route shares (JSON answers, the error answer, the catch-all).
//
// Patterns are literal segments and parameters: "/api/load/<slot>" binds one
// non-empty segment, "/assets/<path:filename>" binds the non-empty rest of the
// path, slashes included. A handler reads its request through RouteRequest and
// writes the answer with send_json()/send_error() or by throwing: ApiError gives
// its own status, any other exception the 500 error answer.

#include <httplib.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"

namespace haulvane::app {

class RouteRequest {
 public:
  RouteRequest(const httplib::Request& http, std::map<std::string, std::string> params)
      : http_(http), params_(std::move(params)) {}

  const httplib::Request& http() const { return http_; }
  // The value bound to <name>; throws std::out_of_range for a name the pattern lacks.
  const std::string& param(const std::string& name) const { return params_.at(name); }

  // The body parsed as JSON; throws (500 by the catch-all) when it is not JSON.
  const Json& json() const;
  // The body as a JSON object; throws when it is not JSON or not an object.
  const JsonObject& object() const;
  // As object(), but a body of JSON null counts as no members at all.
  const JsonObject& object_or_empty() const;

 private:
  const httplib::Request& http_;
  std::map<std::string, std::string> params_;
  mutable std::unique_ptr<Json> body_;
};

using RouteHandler = std::function<void(const RouteRequest&, httplib::Response&)>;

// Binds a handler written as fn(service, request, response) to its service, so
// that route tables read as one line per route.
template <class Service>
RouteHandler bind_route(Service& service,
                        void (*fn)(Service&, const RouteRequest&, httplib::Response&)) {
  return [&service, fn](const RouteRequest& req, httplib::Response& res) { fn(service, req, res); };
}

// Writes `v` as a JSON answer (compact, sorted members, ASCII escapes, line feed).
void send_json(httplib::Response& res, const Json& v, int status = 200);
// Writes the error answer {"error": message, ...extra}.
void send_error(httplib::Response& res, int status, std::string_view message,
                const JsonObject& extra = {});

class HttpApp {
 public:
  HttpApp();
  ~HttpApp();
  HttpApp(const HttpApp&) = delete;
  HttpApp& operator=(const HttpApp&) = delete;

  void get(const std::string& pattern, RouteHandler handler);
  void post(const std::string& pattern, RouteHandler handler);

  // Binds 127.0.0.1:port (0 picks a free port). Returns the bound port, or
  // throws std::runtime_error when the address cannot be bound. From here on
  // the kernel queues connections, so callers may announce the address.
  int bind(int port);
  // Serves until stop(); returns when every connection has ended.
  void listen();
  void stop();
  int port() const { return port_; }

  // Largest request body accepted; larger bodies get the error answer.
  static constexpr std::size_t kMaxBodyBytes = 64u << 20;

 private:
  struct Route {
    std::string method;
    std::vector<std::string> segments;  // literal, "<name>" or "<path:name>"
    RouteHandler handler;
  };

  void add(const std::string& method, const std::string& pattern, RouteHandler handler);
  void dispatch(const httplib::Request& req, httplib::Response& res) const;
  bool host_allowed(const httplib::Request& req) const;
  static bool match(const Route& route, const std::vector<std::string_view>& parts,
                    std::map<std::string, std::string>& params);

  httplib::Server server_;
  std::vector<Route> routes_;
  std::atomic<int> port_{0};
  std::atomic<bool> listening_{false};
  std::atomic<bool> stop_requested_{false};
};

}  // namespace haulvane::app
