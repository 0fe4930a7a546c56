#pragma once
// Long operations answer with an event stream: status 200, text/event-stream,
// "Cache-Control: no-cache", "X-Accel-Buffering: no", then events of the form
// "data: " + one JSON object (", " and ": " separators, ASCII escapes, member
// order kept) + two line feeds, and nothing else.
//
// A long operation that can be stopped owns a CancelFlag: its stream route
// clears it when the request arrives, the operation tests it between items, and
// a companion route sets it.

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

#include "core/json.h"

namespace haulvane::app {

class Response;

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
  virtual ~EventSink() = default;
  // Sends one event. Returns false once the client has gone away; the producer
  // may stop early then, but nothing breaks if it goes on.
  virtual bool send(const JsonObject& event) = 0;
  virtual bool connected() const = 0;
};

// The text of one event on the wire: "data: " + JSON + "\n\n".
std::string event_line(const JsonObject& event);

// An EventSink that hands each event's wire text to `write`, which returns false
// once nobody reads any more; from then on send() writes nothing.
class LineEventSink final : public EventSink {
 public:
  explicit LineEventSink(std::function<bool(std::string_view)> write) : write_(std::move(write)) {}
  bool send(const JsonObject& event) override;
  bool connected() const override { return connected_; }

 private:
  std::function<bool(std::string_view)> write_;
  bool connected_ = true;
};

using EventProducer = std::function<void(EventSink&)>;

// Makes `res` an event stream whose events `producer` writes. The producer runs
// on the request's thread once the handler returns. A failure that escapes it
// ends the stream with {"type": "error", "msg": text}.
void start_event_stream(Response& res, EventProducer producer);

// Runs `producer` into `sink` the way a stream does: a failure that escapes it
// becomes the closing {"type": "error", "msg": text} event.
void run_event_producer(const EventProducer& producer, EventSink& sink);

}  // namespace haulvane::app
