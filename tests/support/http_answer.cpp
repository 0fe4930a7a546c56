#include "support/http_answer.h"

#include "core/json_text.h"

namespace haulvane::testing {

Answer answer_of(const httplib::Result& r) {
  if (!r) return Answer{-1, nullptr, "<no answer>", {}};
  Answer a{r->status, nullptr, r->body, r->headers};
  // Every answer but an event stream must be JSON: a body that is not fails the test here.
  if (!r->body.empty() && !r->get_header_value("Content-Type").starts_with("text/event-stream")) {
    a.body = json_text::parse(r->body);
  }
  return a;
}

std::string header(const Answer& a, const std::string& name) {
  auto it = a.headers.find(name);
  return it == a.headers.end() ? "<none>" : it->second;
}

Answer http_get(const TestServer& server, const std::string& path) {
  return answer_of(server.client().Get(path));
}

Answer http_post(const TestServer& server, const std::string& path, const std::string& body) {
  return answer_of(server.client().Post(path, body, "application/json"));
}

}  // namespace haulvane::testing
