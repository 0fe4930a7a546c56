/*
 * Turns event-stream output into parsed JSON events for tests. parse_events takes "data: " lines,
 * each ended by a blank line. run_stream hands the producer a LineEventSink whose callback parses
 * every chunk it receives, collects the events in order and passes each one to on_event. The
 * callback's result tells the sink whether the client is still there.
 */
#include "support/event_fixture.h"

#include <gtest/gtest.h>

#include "core/json_text.h"

namespace haulvane::testing {

std::vector<Json> parse_events(std::string_view body) {
  std::vector<Json> events;
  while (!body.empty()) {
    const std::size_t end = body.find("\n\n");
    // A missing blank line records a failure and stops, returning the events parsed so far.
    EXPECT_NE(end, std::string_view::npos) << "unterminated event: " << body;
    if (end == std::string_view::npos) break;
    std::string_view event = body.substr(0, end);
    EXPECT_TRUE(event.starts_with("data: ")) << event;
    EXPECT_EQ(event.find('\n'), std::string_view::npos) << event;
    // Skips the six characters of "data: ".
    events.push_back(json_text::parse(event.substr(6)));
    body.remove_prefix(end + 2);
  }
  return events;
}

std::vector<Json> run_stream(const std::function<void(app::EventSink&)>& producer,
                             const std::function<bool(const Json&)>& on_event) {
  std::vector<Json> events;
  app::LineEventSink out([&](std::string_view line) {
    bool keep = true;
    for (Json& e : parse_events(line)) {
      // on_event is called before the && so it sees every event even after an earlier one returned
      // false; any false makes keep false.
      if (on_event) keep = on_event(e) && keep;
      events.push_back(std::move(e));
    }
    return keep;
  });
  producer(out);
  return events;
}

std::string type_of(const Json& event) {
  return std::string(event.at("type").as_string());
}

}  // namespace haulvane::testing
