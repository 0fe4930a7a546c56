#pragma once
// One HTTP answer of the in-process server as the tests look at it, and the
// GET and POST that fetch one.

#include <httplib.h>

#include <string>

#include "core/json.h"
#include "support/test_env.h"

namespace haulvane::testing {

struct Answer {
  int status = 0;  // -1 when no answer came
  Json body;       // parsed unless empty or an event stream, else null
  std::string text;
  httplib::Headers headers;
};

// The answer of a request; a body that is not JSON throws.
Answer answer_of(const httplib::Result& r);

// A header of the answer, or "<none>".
std::string header(const Answer& a, const std::string& name);

Answer http_get(const TestServer& server, const std::string& path);
// Sent as application/json.
Answer http_post(const TestServer& server, const std::string& path, const std::string& body = "");

}  // namespace haulvane::testing
