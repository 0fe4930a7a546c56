#include "platform/desktop.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <shellapi.h>
#include <windows.h>
#else
#include <spawn.h>
#include <sys/wait.h>
extern char** environ;
#endif

namespace haulvane::platform {

namespace {

#ifndef _WIN32
// Starts `program` with exactly one argument, without a shell, and reaps it in
// the background so that no zombie is left behind.
void spawn_detached(const char* program, const std::string& arg) {
  std::vector<char*> argv{const_cast<char*>(program), const_cast<char*>(arg.c_str()), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program, nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    throw std::runtime_error(std::string("Cannot start ") + program + ": " + std::strerror(rc));
  }
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}
#endif

}  // namespace

void SystemDesktop::open_folder(const std::filesystem::path& folder) {
#ifdef _WIN32
  auto r = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", L"explorer", folder.wstring().c_str(), nullptr, SW_SHOW));
  if (r <= 32) throw std::runtime_error("Cannot start explorer");
#else
  spawn_detached("xdg-open", folder.string());
#endif
}

void SystemDesktop::open_url(const std::string& url) {
#ifdef _WIN32
  std::wstring w(url.begin(), url.end());
  auto r = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", w.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (r <= 32) throw std::runtime_error("Cannot open the web browser");
#else
  spawn_detached("xdg-open", url);
#endif
}

}  // namespace haulvane::platform
