// Scripted dialogs and page scripts for the window's tests; see the header.

#include "platform/window_test_hook.h"

#include <jsc/jsc.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace haulvane::platform::test_hook {

namespace {

// An empty variable counts as unset, so HAULVANE_TEST_DIALOG= with no value leaves dialogs
// unscripted.
std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

// Owns one JavaScriptCore reference.
struct Ref {
  // A null value is allowed and skipped on destruction, and copying is deleted so each reference
  // is released once.
  JSCValue* v;
  explicit Ref(JSCValue* value) : v(value) {}
  ~Ref() {
    if (v) g_object_unref(v);
  }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
};

// A missing or non-numeric length counts as zero, so a malformed array yields no items instead of
// failing.
int length_of(JSCValue* array) {
  Ref length(jsc_value_object_get_property(array, "length"));
  return jsc_value_is_number(length.v) ? jsc_value_to_int32(length.v) : 0;
}

std::string text_of(JSCValue* value) {
  // The throw is caught in load_answers, which then discards every answer.
  if (!jsc_value_is_string(value)) throw std::runtime_error("a path is not a string");
  char* s = jsc_value_to_string(value);
  std::string out = s ? s : "";
  g_free(s);
  return out;
}

// Consumes the caller's reference to value, so a freshly created value can be passed inline, as
// answer_dialog does.
void set(JSCValue* object, const char* name, JSCValue* value) {
  jsc_value_object_set_property(object, name, value);
  g_object_unref(value);
}

JSCValue* string_value(JSCContext* ctx, const std::string& s) {
  // JavaScript strings hold text: bytes that are not UTF-8 become U+FFFD.
  gchar* valid = g_utf8_make_valid(s.c_str(), static_cast<gssize>(s.size()));
  JSCValue* v = jsc_value_new_string(ctx, valid);
  g_free(valid);
  return v;
}

// The caller owns the returned array; passing it to set() releases it.
JSCValue* string_array(JSCContext* ctx, const std::vector<std::string>& items) {
  JSCValue* array = jsc_value_new_array(ctx, G_TYPE_NONE);
  for (std::size_t i = 0; i < items.size(); ++i) {
    Ref item(string_value(ctx, items[i]));
    jsc_value_object_set_property_at_index(array, static_cast<guint>(i), item.v);
  }
  return array;
}

}  // namespace

TestHook::TestHook()
    : dialog_file_(variable("HAULVANE_TEST_DIALOG")), script_(variable("HAULVANE_TEST_SCRIPT")) {}

void TestHook::load_answers() {
  // Marked as loaded before anything can fail, so a bad file is reported once and is not read
  // again for every dialog.
  answers_loaded_ = true;
  std::ifstream in(*dialog_file_, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  JSCContext* ctx = jsc_context_new();
  try {
    // Checked after the read, so a missing file and a read error both end in the catch below.
    if (!in) throw std::runtime_error("cannot read the file");
    Ref doc(jsc_value_new_from_json(ctx, text.str().c_str()));
    if (!doc.v || !jsc_value_is_array(doc.v)) throw std::runtime_error("not a JSON array");
    const int n = length_of(doc.v);
    for (int i = 0; i < n; ++i) {
      Ref item(jsc_value_object_get_property_at_index(doc.v, static_cast<guint>(i)));
      // A null entry scripts a cancel.
      if (jsc_value_is_null(item.v)) {
        answers_.emplace_back(std::nullopt);
        continue;
      }
      if (!jsc_value_is_array(item.v)) throw std::runtime_error("an answer is not an array");
      std::vector<std::string> paths;
      const int m = length_of(item.v);
      for (int j = 0; j < m; ++j) {
        Ref p(jsc_value_object_get_property_at_index(item.v, static_cast<guint>(j)));
        paths.push_back(text_of(p.v));
      }
      answers_.emplace_back(std::move(paths));
    }
  } catch (const std::exception& e) {
    // Any error drops what was already parsed, so every dialog is then cancelled. For example,
    // [["a"], 5] keeps no answers, not one.
    answers_.clear();
    std::cerr << "haulvane-editor: HAULVANE_TEST_DIALOG " << *dialog_file_ << ": " << e.what()
              << "\n";
  }
  g_object_unref(ctx);
}

std::optional<std::vector<std::string>> TestHook::answer_dialog(const DialogOffer& offer) {
  JSCContext* ctx = jsc_context_new();
  Ref record(jsc_value_new_object(ctx, nullptr, nullptr));
  set(record.v, "kind", string_value(ctx, offer.kind));
  set(record.v, "title", string_value(ctx, offer.title));
  Ref filters(jsc_value_new_array(ctx, G_TYPE_NONE));
  for (std::size_t i = 0; i < offer.filters.size(); ++i) {
    Ref f(jsc_value_new_object(ctx, nullptr, nullptr));
    set(f.v, "name", string_value(ctx, offer.filters[i].name));
    set(f.v, "patterns", string_array(ctx, offer.filters[i].patterns));
    // This call does not go through set(), so f's Ref still holds its reference and drops it at
    // the end of each pass.
    jsc_value_object_set_property_at_index(filters.v, static_cast<guint>(i), f.v);
  }
  jsc_value_object_set_property(record.v, "filters", filters.v);
  set(record.v, "current_filter", string_value(ctx, offer.current_filter));
  set(record.v, "modal", jsc_value_new_boolean(ctx, offer.modal));
  set(record.v, "transient_for_window", jsc_value_new_boolean(ctx, offer.transient_for_window));
  set(record.v, "select_multiple", jsc_value_new_boolean(ctx, offer.select_multiple));
  // A flag of zero means no indentation, which keeps the offer on one TEST-DIALOG line.
  char* text = jsc_value_to_json(record.v, 0);
  print_line("TEST-DIALOG", text ? text : "null");
  g_free(text);
  g_object_unref(ctx);

  // The answers are read only on the first dialog, after its offer has been printed.
  if (!answers_loaded_) load_answers();
  // Once past the end, next_answer_ stops advancing; with two answers, the third and every later
  // dialog get nullopt.
  if (next_answer_ >= answers_.size()) return std::nullopt;
  // Returns a copy, and the entry stays in answers_.
  return answers_[next_answer_++];
}

void TestHook::report_script_result(std::string_view json) {
  print_line("TEST-RESULT", json);
}

void TestHook::report_script_failure(std::string_view message) {
  // One line, whatever the message holds.
  std::string line(message);
  // With CR and LF replaced by spaces, "a\nb" prints as "TEST-ERROR a b".
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  print_line("TEST-ERROR", line);
}

void TestHook::print_line(std::string_view tag, std::string_view text) {
  // The lock keeps lines from different threads whole, and std::endl flushes so a reader of the
  // output sees each line at once.
  std::lock_guard lock(out_);
  std::cout << tag << ' ' << text << std::endl;
}

}  // namespace haulvane::platform::test_hook
