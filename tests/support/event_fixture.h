#pragma once
// Reading event streams in tests: a streamed body split into its events, and
// a stream's producer run in-process with a sink the test controls.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/event_stream.h"
#include "core/json.h"

namespace haulvane::testing {

// Splits an event-stream body into its events; every event must be
// "data: " + one line of JSON + a blank line (a test failure otherwise).
std::vector<Json> parse_events(std::string_view body);

// Runs a stream's producer in-process and gives back its events. `on_event`
// sees each event as it is sent; returning false from it makes the sink report
// a client that has gone.
std::vector<Json> run_stream(const std::function<void(app::EventSink&)>& producer,
                             const std::function<bool(const Json&)>& on_event = {});

// The "type" member of an event.
std::string type_of(const Json& event);

}  // namespace haulvane::testing
