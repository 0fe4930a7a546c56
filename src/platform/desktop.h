#pragma once
// Hands folders and web addresses to the desktop: the system's file browser and
// the default web browser. Both start a program and do not wait for it.

#include <filesystem>
#include <string>

namespace haulvane::platform {

class Desktop {
 public:
  virtual ~Desktop() = default;
  // Throws std::runtime_error with the system's reason when the program cannot start.
  virtual void open_folder(const std::filesystem::path& folder) = 0;
  virtual void open_url(const std::string& url) = 0;
};

// The real desktop of this machine (xdg-open on Linux, explorer/the shell on Windows).
class SystemDesktop final : public Desktop {
 public:
  void open_folder(const std::filesystem::path& folder) override;
  void open_url(const std::string& url) override;
};

}  // namespace haulvane::platform
