#pragma once
// The desktop window: an embedded browser on the service's own address, with the
// script bridge `window.haulvaneBridge` (open_folder_dialog, open_file_dialog)
// answered by the system's dialogs. The window shows only its own origin; links to
// other sites go to the default web browser. A build or a session without an
// embedded browser gets no window, and the caller falls back to the browser.

#include <memory>
#include <string>

#include "platform/desktop.h"

namespace haulvane::platform {

struct WindowOptions {
  std::string title;
  // "http://127.0.0.1:{port}": the page shown, and the only origin the window loads.
  std::string address;
  int width = 1200;
  int height = 800;
  int min_width = 960;
  int min_height = 640;
};

enum class WindowEnd {
  closed,    // the user closed the window
  signalled  // SIGINT or SIGTERM arrived while it was open
};

class Window {
 public:
  virtual ~Window() = default;
  // Shows the window and runs its event loop on the calling thread until the window
  // is closed or SIGINT/SIGTERM arrives. The signals must already be blocked
  // (block_termination_signals()); the window waits for them itself. Call once.
  virtual WindowEnd run() = 0;
};

// The window of this build, or nullptr with the reason in `why_not` when the build
// has no embedded browser or the session has no display. Call on the main thread.
// `desktop` receives the addresses of other sites and must outlive the window.
std::unique_ptr<Window> create_window(const WindowOptions& options, Desktop& desktop,
                                      std::string& why_not);

}  // namespace haulvane::platform
