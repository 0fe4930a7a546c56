#include "app/event_stream.h"

#include <memory>
#include <string>

#include "core/json_text.h"

namespace haulvane::app {

bool EventSink::send(const JsonObject& event) {
  if (!connected_) return false;
  std::string line = "data: ";
  line += json_text::event(event);
  line += "\n\n";
  if (!sink_.write(line.data(), line.size())) connected_ = false;
  return connected_;
}

void start_event_stream(httplib::Response& res, EventProducer producer) {
  res.status = 200;
  res.set_header("Cache-Control", "no-cache");
  res.set_header("X-Accel-Buffering", "no");
  auto shared = std::make_shared<EventProducer>(std::move(producer));
  // Exactly "text/event-stream" (UTF-8 by definition): the HTTP layer leaves
  // only that type uncompressed, and a gzipped stream would reach the page in
  // one piece at its end, with no progress and no chance to cancel.
  res.set_chunked_content_provider(
      "text/event-stream", [shared](std::size_t, httplib::DataSink& sink) {
        EventSink events(sink);
        try {
          (*shared)(events);
        } catch (const std::exception& e) {
          events.send(JsonObject{{"type", "error"}, {"msg", e.what()}});
        } catch (...) {
          events.send(JsonObject{{"type", "error"}, {"msg", "unknown failure"}});
        }
        sink.done();
        return true;
      });
}

}  // namespace haulvane::app
