#pragma once
// The one HTTP application of the process: a router with path parameters,
// bound to 127.0.0.1 only, one thread per connection, the host and origin
// guard, and the catch-all that turns every failure into the error answer.
// The HTTP engine behind it stays in its .cpp: routes see only Request and
// Response (app/http_types.h).
//
// Patterns are literal segments and parameters: "/api/load/<slot>" binds one
// non-empty segment, "/assets/<path:filename>" binds the non-empty rest of the
// path, slashes included.

#include <cstddef>
#include <memory>
#include <string>

#include "app/http_types.h"

namespace haulvane::app {

class HttpApp {
 public:
  HttpApp();
  ~HttpApp();
  HttpApp(const HttpApp&) = delete;
  HttpApp& operator=(const HttpApp&) = delete;

  // Routes are registered before the first request is served.
  void get(const std::string& pattern, RouteHandler handler);
  void post(const std::string& pattern, RouteHandler handler);

  // Binds 127.0.0.1:port (0 picks a free port). Returns the bound port, or
  // throws std::runtime_error when the address cannot be bound. From here on
  // the kernel queues connections, so callers may announce the address.
  int bind(int port);
  // Serves until stop(); returns when every connection has ended.
  void listen();
  void stop();
  int port() const;

  // Largest request body accepted; larger bodies get the error answer.
  static constexpr std::size_t kMaxBodyBytes = 64u << 20;

 private:
  struct Engine;
  std::unique_ptr<Engine> engine_;
};

}  // namespace haulvane::app
