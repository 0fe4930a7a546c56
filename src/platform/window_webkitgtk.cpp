// The window on Linux: a GTK 3 toplevel holding a WebKitGTK view. The bridge object
// is a user script injected at document start into our own page; its calls arrive
// through a script message handler, open GTK's native file choosers over the
// window, and are answered by calling the function that resolves the page's pending
// promise, with the paths handed over as typed arguments (never spliced into script
// text, so no file name can break out of a string).

#include <gtk/gtk.h>
#include <pthread.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "platform/window.h"
#include "platform/window_test_hook.h"

namespace haulvane::platform {

namespace {

constexpr const char* kMessageHandler = "haulvane";

// Runs before any page script. It keeps the message channel and the pending calls
// in its closure, so later page code can neither replace nor read them; the
// answer function is the only way in from outside.
constexpr const char* kBridgeScript = R"JS((() => {
  const handlers = window.webkit && window.webkit.messageHandlers;
  const channel = handlers && handlers.haulvane;
  if (!channel || window.haulvaneBridge) return;
  const pending = new Map();
  let lastId = 0;
  const call = (op, fileTypes) => new Promise((resolve, reject) => {
    const id = ++lastId;
    pending.set(id, resolve);
    try {
      channel.postMessage({ id, op, file_types: fileTypes });
    } catch (e) {
      pending.delete(id);
      reject(e);
    }
  });
  Object.defineProperty(window, '__haulvaneBridgeAnswer', {
    value: (id, result) => {
      const resolve = pending.get(id);
      if (!resolve) return;
      pending.delete(id);
      resolve(result);
    },
  });
  const strings = (list) => (Array.isArray(list) ? list.filter((t) => typeof t === 'string') : []);
  Object.defineProperty(window, 'haulvaneBridge', {
    enumerable: true,
    value: Object.freeze({
      open_folder_dialog: () => call('open_folder_dialog', []),
      open_file_dialog: (fileTypes) => call('open_file_dialog', strings(fileTypes)),
    }),
  });
})();)JS";

struct Filter {
  std::string name;
  std::vector<std::string> patterns;
};

std::string trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

// "Mod files (*.zip;*.pak)": the whole text is the name, the parentheses hold the
// patterns. Nothing when there are no patterns.
std::optional<Filter> parse_filter(std::string_view text) {
  const auto open = text.rfind('(');
  const auto close = text.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
    return std::nullopt;
  }
  Filter f{trim(text), {}};
  std::string_view list = text.substr(open + 1, close - open - 1);
  while (!list.empty()) {
    const auto end = list.find_first_of(";,");
    std::string pattern = trim(list.substr(0, end));
    list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    // The file types come written for Windows, where "*.*" means every file.
    if (pattern == "*.*") pattern = "*";
    if (!pattern.empty()) f.patterns.push_back(std::move(pattern));
  }
  if (f.patterns.empty()) return std::nullopt;
  return f;
}

std::vector<Filter> file_filters(const std::vector<std::string>& requested) {
  std::vector<Filter> filters;
  for (const std::string& item : requested) {
    if (auto f = parse_filter(item)) filters.push_back(std::move(*f));
  }
  if (filters.empty()) {
    filters = {*parse_filter("JSON files (*.json)"), *parse_filter("All files (*.*)")};
  }
  return filters;
}

// Patterns match case-insensitively, as they do where the file types come from:
// "*.json" becomes "*.[jJ][sS][oO][nN]". Patterns with classes of their own stay.
std::string case_insensitive(const std::string& pattern) {
  if (pattern.find('[') != std::string::npos) return pattern;
  std::string out;
  for (char c : pattern) {
    const char lower = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    if (lower >= 'a' && lower <= 'z') {
      out += '[';
      out += lower;
      out += char(lower - 'a' + 'A');
      out += ']';
    } else {
      out += c;
    }
  }
  return out;
}

// What the page's bridge sends: {id, op, file_types}.
struct BridgeMessage {
  std::int64_t id = 0;
  std::string op;
  std::vector<std::string> file_types;  // the text items of the list, others left out
};

// Reads the message from the page's value; nullopt when it lacks a numeric id or
// a text op.
std::optional<BridgeMessage> read_message(JSCValue* value) {
  if (!jsc_value_is_object(value)) return std::nullopt;
  BridgeMessage m;
  JSCValue* id = jsc_value_object_get_property(value, "id");
  JSCValue* op = jsc_value_object_get_property(value, "op");
  JSCValue* types = jsc_value_object_get_property(value, "file_types");
  const bool ok = jsc_value_is_number(id) && jsc_value_is_string(op);
  if (ok) {
    m.id = static_cast<std::int64_t>(jsc_value_to_double(id));
    char* text = jsc_value_to_string(op);
    m.op = text ? text : "";
    g_free(text);
    if (jsc_value_is_array(types)) {
      JSCValue* length = jsc_value_object_get_property(types, "length");
      const int n = jsc_value_is_number(length) ? jsc_value_to_int32(length) : 0;
      g_object_unref(length);
      for (int i = 0; i < n; ++i) {
        JSCValue* item = jsc_value_object_get_property_at_index(types, static_cast<guint>(i));
        if (jsc_value_is_string(item)) {
          char* t = jsc_value_to_string(item);
          m.file_types.emplace_back(t ? t : "");
          g_free(t);
        }
        g_object_unref(item);
      }
    }
  }
  g_object_unref(id);
  g_object_unref(op);
  g_object_unref(types);
  if (!ok) return std::nullopt;
  return m;
}

test_hook::DialogOffer describe(GtkFileChooserNative* chooser, GtkWindow* owner) {
  auto* dialog = GTK_NATIVE_DIALOG(chooser);
  auto* files = GTK_FILE_CHOOSER(chooser);
  test_hook::DialogOffer offer;
  offer.kind = gtk_file_chooser_get_action(files) == GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                   ? "folder"
                   : "file";
  if (const char* title = gtk_native_dialog_get_title(dialog)) offer.title = title;
  offer.modal = gtk_native_dialog_get_modal(dialog);
  offer.transient_for_window = gtk_native_dialog_get_transient_for(dialog) == owner;
  offer.select_multiple = gtk_file_chooser_get_select_multiple(files);
  GSList* list = gtk_file_chooser_list_filters(files);
  for (GSList* l = list; l; l = l->next) {
    GVariant* v = g_variant_ref_sink(gtk_file_filter_to_gvariant(GTK_FILE_FILTER(l->data)));
    const char* name = nullptr;
    GVariantIter* rules = nullptr;
    g_variant_get(v, "(&sa(us))", &name, &rules);
    test_hook::DialogFilter f{name ? name : "", {}};
    guint32 kind = 0;
    const char* rule = nullptr;
    while (g_variant_iter_next(rules, "(u&s)", &kind, &rule)) f.patterns.emplace_back(rule);
    g_variant_iter_free(rules);
    g_variant_unref(v);
    offer.filters.push_back(std::move(f));
  }
  g_slist_free(list);
  if (GtkFileFilter* current = gtk_file_chooser_get_filter(files)) {
    if (const char* name = gtk_file_filter_get_name(current)) offer.current_filter = name;
  }
  return offer;
}

// JavaScriptCore starts a thread when its library loads, before main() can block
// SIGINT and SIGTERM, so that thread would take them with their default action and
// kill the process. A handler, installed before main() runs, passes such a signal
// on to the thread that takes it with sigwait: the main thread, or the window's
// watcher while the window is open. There it waits, pending, for that sigwait.
std::atomic<pthread_t> signal_taker{};

void forward_signal(int sig) {
  const pthread_t taker = signal_taker.load();
  if (pthread_equal(taker, pthread_self())) {
    // The taker does not block the signal yet: what would have happened anyway.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return;
  }
  pthread_kill(taker, sig);
}

[[maybe_unused]] const bool forwarding_installed = [] {
  signal_taker = pthread_self();
  struct sigaction action {};
  action.sa_handler = forward_signal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  return true;
}();

// Takes a termination signal already waiting for the calling thread, if any.
bool take_pending_termination_signal() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  const timespec now{};
  return sigtimedwait(&set, nullptr, &now) > 0;
}

class WebKitWindow final : public Window {
 public:
  WebKitWindow(const WindowOptions& options, Desktop& desktop);
  ~WebKitWindow() override;
  WebKitWindow(const WebKitWindow&) = delete;
  WebKitWindow& operator=(const WebKitWindow&) = delete;

  WindowEnd run() override;

 private:
  struct DialogCall {
    WebKitWindow* window;
    std::int64_t id;
  };

  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_signal(gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* message,
                                gpointer self);
  static void on_dialog_response(GtkNativeDialog* dialog, gint response, gpointer call);
  static void on_test_script_done(GObject* view, GAsyncResult* result, gpointer self);

  bool own_origin(std::string_view uri) const;
  void handle_message(const BridgeMessage& message);
  void open_dialog(std::int64_t id, bool folder, const std::vector<std::string>& file_types);
  void answer(std::int64_t id, const std::optional<std::vector<std::string>>& paths);
  void run_test_script();

  WindowOptions options_;
  Desktop& desktop_;
  test_hook::TestHook hook_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  bool dialog_open_ = false;
  bool loaded_once_ = false;
  WindowEnd end_ = WindowEnd::closed;
};

WebKitWindow::WebKitWindow(const WindowOptions& options, Desktop& desktop)
    : options_(options), desktop_(desktop) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  auto* window = GTK_WINDOW(window_);
  gtk_window_set_title(window, options_.title.c_str());
  gtk_window_set_default_size(window, options_.width, options_.height);
  GdkGeometry hints{};
  hints.min_width = options_.min_width;
  hints.min_height = options_.min_height;
  gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  const std::string signal = std::string("script-message-received::") + kMessageHandler;
  g_signal_connect(content, signal.c_str(), G_CALLBACK(on_script_message), this);
  webkit_user_content_manager_register_script_message_handler(content, kMessageHandler);
  // Patterns match hosts without ports; the navigation policy keeps the view on
  // our own port.
  const std::string own_pages = "http://127.0.0.1/*";
  const char* allow[] = {own_pages.c_str(), nullptr};
  WebKitUserScript* bridge =
      webkit_user_script_new(kBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content, bridge);
  webkit_user_script_unref(bridge);

  view_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(content));
  g_object_unref(content);
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
}

WebKitWindow::~WebKitWindow() {
  if (window_) {
    g_signal_handlers_disconnect_by_data(window_, this);
    if (view_) g_signal_handlers_disconnect_by_data(view_, this);
    gtk_widget_destroy(window_);
  }
}

WindowEnd WebKitWindow::run() {
  // SIGINT and SIGTERM are blocked in our threads; this one takes them and asks the
  // loop to end. A signal of our own wakes it when the window closed first.
  std::atomic<bool> loop_ended{false};
  std::thread watcher([this, &loop_ended] {
    wait_for_termination_signal();
    if (!loop_ended) g_idle_add(on_signal, this);
  });
  const pthread_t main_thread = pthread_self();
  signal_taker = watcher.native_handle();
  // One that arrived before the window opened was passed on to this thread.
  if (take_pending_termination_signal()) {
    end_ = WindowEnd::signalled;
  } else {
    webkit_web_view_load_uri(view_, options_.address.c_str());
    gtk_widget_show_all(window_);
    gtk_widget_grab_focus(GTK_WIDGET(view_));
    gtk_main();
  }
  loop_ended = true;
  signal_taker = main_thread;
  pthread_kill(watcher.native_handle(), SIGTERM);
  watcher.join();
  return end_;
}

void WebKitWindow::on_destroy(GtkWidget*, gpointer self) {
  auto* w = static_cast<WebKitWindow*>(self);
  w->window_ = nullptr;
  w->view_ = nullptr;
  gtk_main_quit();
}

gboolean WebKitWindow::on_signal(gpointer self) {
  static_cast<WebKitWindow*>(self)->end_ = WindowEnd::signalled;
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

bool WebKitWindow::own_origin(std::string_view uri) const {
  const std::string& origin = options_.address;
  if (!uri.starts_with(origin)) return false;
  if (uri.size() == origin.size()) return true;
  const char next = uri[origin.size()];
  return next == '/' || next == '?' || next == '#';
}

// The window shows our own pages only. Links to other web sites open in the default
// web browser; anything else (other schemes, other hosts in frames) is refused.
gboolean WebKitWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                        WebKitPolicyDecisionType type, gpointer self) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  auto* w = static_cast<WebKitWindow*>(self);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* raw = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string uri = raw ? raw : "";
  const bool new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;

  if (!new_window && (w->own_origin(uri) || uri == "about:blank")) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  webkit_policy_decision_ignore(decision);
  const bool web = uri.rfind("http://", 0) == 0 || uri.rfind("https://", 0) == 0;
  const bool asked =
      new_window || webkit_navigation_action_is_user_gesture(action) ||
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  if (web && !w->own_origin(uri) && asked) {
    try {
      w->desktop_.open_url(uri);
    } catch (const std::exception& e) {
      std::cerr << "haulvane-editor: cannot open " << uri << " (" << e.what() << ")\n";
    }
  }
  return TRUE;
}

void WebKitWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* w = static_cast<WebKitWindow*>(self);
  if (event != WEBKIT_LOAD_FINISHED || w->loaded_once_) return;
  w->loaded_once_ = true;
  w->run_test_script();
}

void WebKitWindow::on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* message,
                                     gpointer self) {
  auto* w = static_cast<WebKitWindow*>(self);
  // Only our own page may use the dialogs.
  const char* uri = w->view_ ? webkit_web_view_get_uri(w->view_) : nullptr;
  if (!uri || !w->own_origin(uri)) return;
  auto m = read_message(webkit_javascript_result_get_js_value(message));
  if (!m) {
    std::cerr << "haulvane-editor: bad bridge message (no numeric id or text op)\n";
    return;
  }
  w->handle_message(*m);
}

void WebKitWindow::handle_message(const BridgeMessage& m) {
  if (m.op == "open_folder_dialog") {
    open_dialog(m.id, true, {});
  } else if (m.op == "open_file_dialog") {
    open_dialog(m.id, false, m.file_types);
  } else {
    answer(m.id, std::nullopt);
  }
}

void WebKitWindow::open_dialog(std::int64_t id, bool folder,
                               const std::vector<std::string>& file_types) {
  // One dialog at a time: it is modal to the window.
  if (dialog_open_ || !window_) {
    answer(id, std::nullopt);
    return;
  }
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      folder ? "Select a folder" : "Open a file", GTK_WINDOW(window_),
      folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN,
      folder ? "_Select" : "_Open", "_Cancel");
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  auto* files = GTK_FILE_CHOOSER(chooser);
  gtk_file_chooser_set_local_only(files, TRUE);
  gtk_file_chooser_set_select_multiple(files, FALSE);
  if (!folder) {
    GtkFileFilter* first = nullptr;
    for (const Filter& f : file_filters(file_types)) {
      GtkFileFilter* filter = gtk_file_filter_new();
      gtk_file_filter_set_name(filter, f.name.c_str());
      for (const auto& p : f.patterns)
        gtk_file_filter_add_pattern(filter, case_insensitive(p).c_str());
      gtk_file_chooser_add_filter(files, filter);  // takes the floating reference
      if (!first) first = filter;
    }
    gtk_file_chooser_set_filter(files, first);
  }

  if (hook_.dialogs_scripted()) {
    auto paths = hook_.answer_dialog(describe(chooser, GTK_WINDOW(window_)));
    g_object_unref(chooser);
    answer(id, paths);
    return;
  }
  dialog_open_ = true;
  g_signal_connect(chooser, "response", G_CALLBACK(on_dialog_response), (new DialogCall{this, id}));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

void WebKitWindow::on_dialog_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* call = static_cast<DialogCall*>(data);
  std::optional<std::vector<std::string>> paths;
  if (response == GTK_RESPONSE_ACCEPT) {
    std::vector<std::string> chosen;
    GSList* names = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* l = names; l; l = l->next) {
      chosen.emplace_back(static_cast<const char*>(l->data));
      g_free(l->data);
    }
    g_slist_free(names);
    if (!chosen.empty()) paths = std::move(chosen);
  }
  WebKitWindow* w = call->window;
  const std::int64_t id = call->id;
  delete call;
  g_object_unref(dialog);
  w->dialog_open_ = false;
  w->answer(id, paths);
}

// Resolves the page's pending call `id` with the chosen paths, or null. The
// paths go over as typed arguments: valid UTF-8 as it is; other bytes, which the
// page could not send back anyway, become U+FFFD.
void WebKitWindow::answer(std::int64_t id, const std::optional<std::vector<std::string>>& paths) {
  if (!view_) return;
  // The engine takes texts and numbers as arguments, not lists: each path is an
  // argument p0, p1, ... of its own, and only those names enter the script.
  GVariantBuilder args;
  g_variant_builder_init(&args, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&args, "{sv}", "id", g_variant_new_int64(id));
  std::string list = "null";
  if (paths) {
    list = "[";
    for (std::size_t i = 0; i < paths->size(); ++i) {
      std::string name = "p";
      name += std::to_string(i);
      gchar* valid =
          g_utf8_make_valid((*paths)[i].c_str(), static_cast<gssize>((*paths)[i].size()));
      g_variant_builder_add(&args, "{sv}", name.c_str(), g_variant_new_string(valid));
      g_free(valid);
      if (i) list += ", ";
      list += name;
    }
    list += "]";
  }
  const std::string body = "window.__haulvaneBridgeAnswer(id, " + list + ");";
  webkit_web_view_call_async_javascript_function(view_, body.c_str(), -1,
                                                 g_variant_builder_end(&args), nullptr, nullptr,
                                                 nullptr, nullptr, nullptr);
}

void WebKitWindow::run_test_script() {
  const auto& script = hook_.page_script();
  if (!script || !view_) return;
  const std::string body = "const result = await (async () => {\n" + *script +
                           "\n})();\nreturn JSON.stringify(result === undefined ? null : result);";
  webkit_web_view_call_async_javascript_function(view_, body.c_str(), -1, nullptr, nullptr, nullptr,
                                                 nullptr, on_test_script_done, this);
}

void WebKitWindow::on_test_script_done(GObject* view, GAsyncResult* result, gpointer self) {
  auto* w = static_cast<WebKitWindow*>(self);
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (!value) {
    w->hook_.report_script_failure(error ? error->message : "no result");
    if (error) g_error_free(error);
    return;
  }
  char* text = jsc_value_to_string(value);
  w->hook_.report_script_result(text ? text : "null");
  g_free(text);
  g_object_unref(value);
}

}  // namespace

std::unique_ptr<Window> create_window(const WindowOptions& options, Desktop& desktop,
                                      std::string& why_not) {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (!(x11 && *x11) && !(wayland && *wayland)) {
    why_not = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
    return nullptr;
  }
  // The service formats numbers on other threads; it must keep the C locale.
  gtk_disable_setlocale();
  if (!gtk_init_check(nullptr, nullptr)) {
    why_not = std::string("cannot open the display ") + (x11 && *x11 ? x11 : wayland);
    return nullptr;
  }
  return std::make_unique<WebKitWindow>(options, desktop);
}

}  // namespace haulvane::platform
