#pragma once
// Long operations answer with an event stream: status 200, text/event-stream,
// "Cache-Control: no-cache", "X-Accel-Buffering: no", then events of the form
// "data: " + one JSON object (", " and ": " separators, ASCII escapes, member
// order kept) + two line feeds, and nothing else.
//
// A long operation that can be stopped owns a CancelFlag: its stream route
// clears it when the request arrives, the operation tests it between items, and
// a companion route sets it.

#include <httplib.h>

#include <atomic>
#include <functional>

#include "core/json.h"

namespace haulvane::app {

class CancelFlag {
 public:
  void clear() { flag_.store(false); }
  void set() { flag_.store(true); }
  bool is_set() const { return flag_.load(); }

 private:
  std::atomic<bool> flag_{false};
};

// Where a producer writes its events.
class EventSink {
 public:
  explicit EventSink(httplib::DataSink& sink) : sink_(sink) {}
  // Sends one event. Returns false once the client has gone away; the producer
  // may stop early then, but nothing breaks if it goes on.
  bool send(const JsonObject& event);
  bool connected() const { return connected_; }

 private:
  httplib::DataSink& sink_;
  bool connected_ = true;
};

using EventProducer = std::function<void(EventSink&)>;

// Makes `res` an event stream whose events `producer` writes. The producer runs
// on the request's thread once the handler returns. A failure that escapes it
// ends the stream with {"type": "error", "msg": text}.
void start_event_stream(httplib::Response& res, EventProducer producer);

}  // namespace haulvane::app
