#include "app/event_stream.h"

#include "app/http_types.h"
#include "core/json_text.h"

namespace haulvane::app {

std::string event_line(const JsonObject& event) {
  std::string line = "data: ";
  line += json_text::event(event);
  line += "\n\n";
  return line;
}

bool LineEventSink::send(const JsonObject& event) {
  if (!connected_) return false;
  if (!write_(event_line(event))) connected_ = false;
  return connected_;
}

void start_event_stream(Response& res, EventProducer producer) {
  res.status = 200;
  res.set_header("Cache-Control", "no-cache");
  res.set_header("X-Accel-Buffering", "no");
  res.set_event_stream(std::move(producer));
}

void run_event_producer(const EventProducer& producer, EventSink& sink) {
  try {
    producer(sink);
  } catch (const std::exception& e) {
    sink.send(JsonObject{{"type", "error"}, {"msg", e.what()}});
  } catch (...) {
    sink.send(JsonObject{{"type", "error"}, {"msg", "unknown failure"}});
  }
}

}  // namespace haulvane::app
