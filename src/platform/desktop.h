#pragma once
// Hands folders and web addresses to the desktop: the system's file browser and
// the default web browser. Opening a folder waits a moment for the opener's
// exit status, so that one that fails at once ("no method available") is
// reported instead of taken for success; an opener still running after the
// wait has done its part and is left to run. Opening a web address does not
// wait: the window calls it on its own event loop.

#include <chrono>
#include <filesystem>
#include <string>

namespace haulvane::platform {

class Desktop {
 public:
  virtual ~Desktop() = default;
  // Throws std::runtime_error with the system's reason when the file browser
  // cannot start, or ends within the wait with a failure status.
  virtual void open_folder(const std::filesystem::path& folder) = 0;
  // Throws std::runtime_error with the system's reason when the browser cannot start.
  virtual void open_url(const std::string& url) = 0;
};

// The real desktop of this machine (xdg-open on Linux, explorer/the shell on Windows).
class SystemDesktop final : public Desktop {
 public:
  static constexpr std::chrono::milliseconds kDefaultWait{2000};

  // `opener` is the program that opens both kinds (found on PATH when it has no
  // folder); `wait` how long a folder opener's exit status is awaited. Tests
  // pass a script.
  explicit SystemDesktop(std::string opener = "xdg-open",
                         std::chrono::milliseconds wait = kDefaultWait);

  void open_folder(const std::filesystem::path& folder) override;
  void open_url(const std::string& url) override;

 private:
  std::string opener_;
  std::chrono::milliseconds wait_;
};

}  // namespace haulvane::platform
