// Scripted dialogs and page scripts for the window's tests; see the header.

#include "platform/window_test_hook.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>

#include "core/json.h"
#include "core/json_text.h"

namespace haulvane::platform::test_hook {

namespace {

const char* variable(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// The scripted answers, read on first use and taken from the front.
struct Answers {
  std::vector<std::optional<std::vector<std::string>>> items;
  std::size_t next = 0;
};

Answers load_answers(const char* file) {
  Answers answers;
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  try {
    if (!in) throw std::runtime_error("cannot read the file");
    Json doc = json_text::parse(text.str());
    for (const Json& item : doc.as_array()) {
      if (item.is_null()) {
        answers.items.emplace_back(std::nullopt);
        continue;
      }
      std::vector<std::string> paths;
      for (const Json& p : item.as_array()) paths.emplace_back(p.as_string());
      answers.items.emplace_back(std::move(paths));
    }
  } catch (const std::exception& e) {
    std::cerr << "haulvane-editor: HAULVANE_TEST_DIALOG " << file << ": " << e.what() << "\n";
  }
  return answers;
}

void print_line(std::string_view tag, std::string_view text) {
  static std::mutex out;
  std::lock_guard lock(out);
  std::cout << tag << ' ' << text << std::endl;
}

}  // namespace

bool dialogs_scripted() {
  return variable("HAULVANE_TEST_DIALOG") != nullptr;
}

std::optional<std::vector<std::string>> answer_dialog(const DialogOffer& offer) {
  JsonArray filters;
  for (const auto& f : offer.filters) {
    JsonArray patterns;
    for (const auto& p : f.patterns) patterns.emplace_back(p.c_str());
    filters.emplace_back(JsonObject{{"name", f.name.c_str()}, {"patterns", std::move(patterns)}});
  }
  JsonObject record{{"kind", offer.kind.c_str()},
                    {"title", offer.title.c_str()},
                    {"filters", std::move(filters)},
                    {"current_filter", offer.current_filter.c_str()},
                    {"modal", offer.modal},
                    {"transient_for_window", offer.transient_for_window},
                    {"select_multiple", offer.select_multiple}};
  std::string text = json_text::answer(record);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  print_line("TEST-DIALOG", text);

  static Answers answers = load_answers(variable("HAULVANE_TEST_DIALOG"));
  if (answers.next >= answers.items.size()) return std::nullopt;
  return answers.items[answers.next++];
}

std::optional<std::string> page_script() {
  const char* script = variable("HAULVANE_TEST_SCRIPT");
  if (!script) return std::nullopt;
  return std::string(script);
}

void report_script_result(std::string_view json) {
  print_line("TEST-RESULT", json);
}

void report_script_failure(std::string_view message) {
  // One line, whatever the message holds.
  std::string line(message);
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  print_line("TEST-ERROR", line);
}

}  // namespace haulvane::platform::test_hook
