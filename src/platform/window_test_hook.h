#pragma once
// Lets tests drive the window without a person at the screen. Inert unless its
// variables are set:
//   HAULVANE_TEST_DIALOG=FILE  FILE holds a JSON array with one answer per dialog, in
//     order: an array of paths (chosen) or null (cancelled). Each dialog is built as
//     usual but not shown; what it would have offered is printed as one line
//     "TEST-DIALOG {json}" and the scripted answer goes back to the page.
//   HAULVANE_TEST_SCRIPT=JS    the body of an async function run in the page once it
//     has loaded; its result is printed as one line "TEST-RESULT {json}", a failure
//     as "TEST-ERROR message".
// JSON is read and written with the browser engine's own JavaScript engine.

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace haulvane::platform::test_hook {

struct DialogFilter {
  std::string name;
  std::vector<std::string> patterns;
};

// What a dialog offers, read back from the dialog object itself.
struct DialogOffer {
  std::string kind;  // "folder" or "file"
  std::string title;
  std::vector<DialogFilter> filters;  // in the order offered
  std::string current_filter;         // the one selected when the dialog opens
  bool modal = false;
  bool transient_for_window = false;  // owned by the editor's window
  bool select_multiple = false;
};

// The hook of one window: the variables are read when it is made.
class TestHook {
 public:
  TestHook();
  TestHook(const TestHook&) = delete;
  TestHook& operator=(const TestHook&) = delete;

  // True when dialogs are answered from HAULVANE_TEST_DIALOG instead of being shown.
  bool dialogs_scripted() const { return dialog_file_.has_value(); }

  // Prints `offer` and returns the next scripted answer: the paths, or nullopt for a
  // cancel (also once the answers have run out, or when the file cannot be read).
  std::optional<std::vector<std::string>> answer_dialog(const DialogOffer& offer);

  // The page script from HAULVANE_TEST_SCRIPT, when it is set.
  const std::optional<std::string>& page_script() const { return script_; }

  // Print a page script's outcome: its result as JSON text, or why it failed.
  void report_script_result(std::string_view json);
  void report_script_failure(std::string_view message);

 private:
  void load_answers();
  void print_line(std::string_view tag, std::string_view text);

  std::optional<std::string> dialog_file_;
  std::optional<std::string> script_;
  // The scripted answers, read on first use and taken from the front.
  bool answers_loaded_ = false;
  std::vector<std::optional<std::vector<std::string>>> answers_;
  std::size_t next_answer_ = 0;
  std::mutex out_;
};

}  // namespace haulvane::platform::test_hook
