// The window of a build without an embedded browser: there is none, so the
// launcher opens the default web browser instead.

#include "platform/window.h"

namespace haulvane::platform {

std::unique_ptr<Window> create_window(const WindowOptions&, Desktop&, std::string& why_not) {
  why_not = "this build has no embedded browser window";
  return nullptr;
}

}  // namespace haulvane::platform
