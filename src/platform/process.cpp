/*
 * Gives the program access to the operating system's process facilities on both POSIX and Windows:
 * its own executable path, its process id, and a wait for a request to stop. On POSIX,
 * block_termination_signals must run before other threads start so they inherit the mask and only
 * the sigwait in wait_for_termination_signal takes SIGINT or SIGTERM. On Windows, a console
 * control handler sets a manual-reset event that the wait blocks on.
 */
#include "platform/process.h"

#include <csignal>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <pthread.h>
#include <unistd.h>
#endif

namespace haulvane::platform {

std::optional<std::filesystem::path> executable_path() {
#ifdef _WIN32
  wchar_t buf[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  // A result equal to MAX_PATH means the name was cut short, so it counts as a failure.
  if (n == 0 || n == MAX_PATH) return std::nullopt;
  return std::filesystem::path(std::wstring(buf, n));
#else
  std::error_code ec;
  auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::nullopt;
  return p;
#endif
}

long process_id() {
#ifdef _WIN32
  return static_cast<long>(::_getpid());
#else
  return static_cast<long>(::getpid());
#endif
}

#ifndef _WIN32
namespace {
sigset_t termination_set() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}
}  // namespace

void block_termination_signals() {
  sigset_t set = termination_set();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  // A client that goes away mid-answer must not kill the process.
  std::signal(SIGPIPE, SIG_IGN);
}

int wait_for_termination_signal() {
  sigset_t set = termination_set();
  int sig = 0;
  // sigwait returns nonzero on error, so the loop retries until a signal from the set is taken.
  while (sigwait(&set, &sig) != 0) {
  }
  return sig;
}
#else
namespace {
HANDLE stop_event() {
  // Created once, on first use, as manual-reset and unsignalled, so once it is set it stays set.
  static HANDLE h = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return h;
}
BOOL WINAPI on_console_event(DWORD) {
  SetEvent(stop_event());
  return TRUE;
}
}  // namespace

void block_termination_signals() {
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

int wait_for_termination_signal() {
  WaitForSingleObject(stop_event(), INFINITE);
  // Every console control event ends the wait in the same way and is reported as SIGINT.
  return SIGINT;
}
#endif

}  // namespace haulvane::platform
