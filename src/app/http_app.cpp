#include "app/http_app.h"

#include <httplib.h>

#include <atomic>
#include <map>
#include <vector>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "core/api_error.h"
#include "core/json_text.h"
#include "platform/socket_options.h"

namespace haulvane::app {

namespace {

// Serves each connection on a thread of its own, so a long request (an archive
// rewrite, an event stream) never holds up another. shutdown() waits for them.
class ThreadPerConnection final : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> fn) override {
    {
      std::lock_guard lock(mutex_);
      ++active_;
    }
    try {
      std::thread([this, fn = std::move(fn)] {
        fn();
        finished();
      }).detach();
    } catch (const std::system_error&) {
      // No thread to be had: serve on the accepting thread rather than drop it.
      fn();
      finished();
    }
  }

  void shutdown() override {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return active_ == 0; });
  }

 private:
  void finished() {
    std::lock_guard lock(mutex_);
    if (--active_ == 0) idle_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable idle_;
  int active_ = 0;
};

std::vector<std::string_view> split_path(std::string_view path) {
  std::vector<std::string_view> parts;
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (path.empty()) return parts;
  std::size_t start = 0;
  while (true) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) {
      parts.push_back(path.substr(start));
      break;
    }
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

bool is_param(std::string_view seg) {
  return seg.size() > 2 && seg.front() == '<' && seg.back() == '>';
}

bool is_path_param(std::string_view seg) {
  return is_param(seg) && seg.substr(1, 5) == "path:";
}

std::string param_name(std::string_view seg) {
  seg = seg.substr(1, seg.size() - 2);
  if (seg.starts_with("path:")) seg.remove_prefix(5);
  return std::string(seg);
}

// A message for the statuses that the HTTP layer produces on its own.
std::string layer_message(int status) {
  switch (status) {
    case 400:
      return "Bad request";
    case 404:
      return "Not found";
    case 405:
      return "Method not allowed";
    case 413:
      return "Request body too large";
    case 414:
      return "Request address too long";
    case 416:
      return "Requested range not satisfiable";
    default:
      return "HTTP error " + std::to_string(status);
  }
}

// Answers a request with the error answer directly on the engine's response.
void engine_error(httplib::Response& res, int status, std::string_view message) {
  Response ours;
  send_error(ours, status, message);
  res.status = ours.status;
  res.set_content(ours.body(), ours.content_type());
}

HeaderList headers_of(const httplib::Request& req) {
  HeaderList out;
  out.reserve(req.headers.size());
  for (const auto& [name, value] : req.headers) out.emplace_back(name, value);
  return out;
}

// Hands our answer to the engine; a stream becomes a chunked provider that
// runs the producer on the request's thread.
void deliver(Response&& ours, httplib::Response& res) {
  res.status = ours.status;
  for (const auto& [name, value] : ours.headers()) res.set_header(name, value);
  if (const EventProducer* producer = ours.event_stream()) {
    auto shared = std::make_shared<EventProducer>(*producer);
    // Exactly "text/event-stream" (UTF-8 by definition): the HTTP layer leaves
    // only that type uncompressed, and a gzipped stream would reach the page in
    // one piece at its end, with no progress and no chance to cancel.
    res.set_chunked_content_provider(
        "text/event-stream", [shared](std::size_t, httplib::DataSink& sink) {
          LineEventSink events(
              [&sink](std::string_view line) { return sink.write(line.data(), line.size()); });
          run_event_producer(*shared, events);
          sink.done();
          return true;
        });
    return;
  }
  if (!ours.content_type().empty() || !ours.body().empty()) {
    res.set_content(ours.body(), ours.content_type());
  }
}

struct Route {
  std::string method;
  std::vector<std::string> segments;  // literal, "<name>" or "<path:name>"
  RouteHandler handler;
};

bool match(const Route& route, const std::vector<std::string_view>& parts,
           std::map<std::string, std::string>& params) {
  params.clear();
  const auto& segs = route.segments;
  for (std::size_t i = 0; i < segs.size(); ++i) {
    if (is_path_param(segs[i])) {
      if (i >= parts.size()) return false;
      // The rest of the path, slashes included, as it stood in the request.
      std::string rest(parts[i]);
      for (std::size_t j = i + 1; j < parts.size(); ++j) {
        rest += '/';
        rest += parts[j];
      }
      if (rest.empty()) return false;
      params[param_name(segs[i])] = std::move(rest);
      return true;
    }
    if (i >= parts.size()) return false;
    if (is_param(segs[i])) {
      if (parts[i].empty()) return false;
      params[param_name(segs[i])] = std::string(parts[i]);
    } else if (segs[i] != parts[i]) {
      return false;
    }
  }
  return parts.size() == segs.size();
}

}  // namespace

struct HttpApp::Engine {
  httplib::Server server;
  std::vector<Route> routes;
  std::atomic<int> port{0};
  std::atomic<bool> listening{false};
  std::atomic<bool> stop_requested{false};

  Engine();
  void add(const std::string& method, const std::string& pattern, RouteHandler handler);
  void dispatch(const httplib::Request& req, httplib::Response& res) const;
  bool host_allowed(const httplib::Request& req) const;
};

HttpApp::Engine::Engine() {
  server.new_task_queue = [] { return new ThreadPerConnection(); };
  server.set_payload_max_length(kMaxBodyBytes);
  server.set_socket_options([](socket_t sock) { platform::set_listen_socket_options(sock); });
  // Ordinary request handling logs nothing.
  server.set_logger([](const httplib::Request&, const httplib::Response&) {});

  server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (host_allowed(req)) return httplib::Server::HandlerResponse::Unhandled;
    engine_error(res, 403, "Forbidden");
    return httplib::Server::HandlerResponse::Handled;
  });

  // Statuses the HTTP layer sets by itself (unknown method, body too large,
  // malformed request) become the 500 error answer; answers a route already
  // wrote are left alone.
  server.set_error_handler(
      httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        engine_error(res, 500, layer_message(res.status));
        return httplib::Server::HandlerResponse::Handled;
      }));

  // The last line of defence: the handling of a failure failed itself.
  server.set_exception_handler(
      [](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
        std::string text = "unknown failure";
        try {
          if (ep) std::rethrow_exception(ep);
        } catch (const std::exception& e) {
          text = e.what();
        } catch (...) {
        }
        res.status = 500;
        res.set_content(json_text::answer(JsonObject{{"error", "Internal server error: " + text}}),
                        "application/json");
      });

  auto entry = [this](const httplib::Request& req, httplib::Response& res) { dispatch(req, res); };
  server.Get(".*", entry);
  server.Post(".*", entry);
  server.Put(".*", entry);
  server.Patch(".*", entry);
  server.Delete(".*", entry);
  server.Options(".*", entry);
}

void HttpApp::Engine::add(const std::string& method, const std::string& pattern,
                          RouteHandler handler) {
  Route r{method, {}, std::move(handler)};
  for (auto seg : split_path(pattern)) r.segments.emplace_back(seg);
  for (std::size_t i = 0; i < r.segments.size(); ++i) {
    if (is_path_param(r.segments[i]) && i + 1 != r.segments.size()) {
      throw std::logic_error("A <path:...> parameter must end the pattern: " + pattern);
    }
  }
  routes.push_back(std::move(r));
}

void HttpApp::Engine::dispatch(const httplib::Request& req, httplib::Response& res) const {
  // httplib answers HEAD through the GET handlers.
  const std::string method = req.method == "HEAD" ? "GET" : req.method;
  Response ours;
  try {
    auto parts = split_path(req.path);
    std::map<std::string, std::string> params;
    bool path_known = false;
    bool handled = false;
    for (const auto& route : routes) {
      if (!match(route, parts, params)) continue;
      path_known = true;
      if (route.method != method) continue;
      route.handler(Request(req.method, req.path, std::move(params), headers_of(req), req.body),
                    ours);
      handled = true;
      break;
    }
    if (!handled) {
      send_error(
          ours, 500,
          (path_known ? "Method not allowed: " : "Not found: ") + req.method + " " + req.path);
    }
  } catch (const ApiError& e) {
    ours.set_event_stream({});
    send_error(ours, e.status(), e.what(), e.extra());
  } catch (const std::exception& e) {
    ours.set_event_stream({});
    send_error(ours, 500, e.what());
  }
  deliver(std::move(ours), res);
}

bool HttpApp::Engine::host_allowed(const httplib::Request& req) const {
  const std::string p = std::to_string(port.load());
  const std::string host = req.get_header_value("Host");
  if (host != "127.0.0.1:" + p && host != "localhost:" + p) return false;
  if (req.has_header("Origin")) {
    const std::string origin = req.get_header_value("Origin");
    if (origin != "http://127.0.0.1:" + p && origin != "http://localhost:" + p) return false;
  }
  return true;
}

HttpApp::HttpApp() : engine_(std::make_unique<Engine>()) {}

HttpApp::~HttpApp() {
  stop();
}

void HttpApp::get(const std::string& pattern, RouteHandler handler) {
  engine_->add("GET", pattern, std::move(handler));
}

void HttpApp::post(const std::string& pattern, RouteHandler handler) {
  engine_->add("POST", pattern, std::move(handler));
}

int HttpApp::port() const {
  return engine_->port.load();
}

int HttpApp::bind(int port) {
  if (port < 0 || port > 65535) throw std::runtime_error("Port out of range");
  int bound = port;
  if (port == 0) {
    bound = engine_->server.bind_to_any_port("127.0.0.1");
    if (bound <= 0) throw std::runtime_error("Cannot bind a free port on 127.0.0.1");
  } else if (!engine_->server.bind_to_port("127.0.0.1", port)) {
    throw std::runtime_error("Cannot listen on 127.0.0.1:" + std::to_string(port) +
                             " (is the port already in use?)");
  }
  engine_->port = bound;
  return bound;
}

void HttpApp::listen() {
  engine_->listening = true;
  if (!engine_->stop_requested) engine_->server.listen_after_bind();
  engine_->listening = false;
}

void HttpApp::stop() {
  engine_->stop_requested = true;
  // listen() may be between its start and the server's accept loop: wait for
  // the loop so that the stop is not lost.
  while (engine_->listening && !engine_->server.is_running()) std::this_thread::yield();
  if (engine_->server.is_running()) engine_->server.stop();
}

}  // namespace haulvane::app
