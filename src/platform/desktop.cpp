#include "platform/desktop.h"

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <shellapi.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace haulvane::platform {

namespace {

#ifndef _WIN32
// The end of a started program, filled in by the thread that reaps it.
struct Reaped {
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  int status = 0;
};

// Closes the stdio file the opener's output goes to.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using OutputFile = std::unique_ptr<std::FILE, FileCloser>;

// The last line the program wrote (at most the first 4 KiB are read), trimmed.
std::string last_line(std::FILE* f) {
  std::rewind(f);
  std::string text(4096, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), f));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.pop_back();
  }
  const std::size_t newline = text.find_last_of('\n');
  return newline == std::string::npos ? text : text.substr(newline + 1);
}

// Starts `program` with exactly one argument, without a shell. Its output goes
// to an unnamed temporary file rather than a pipe: programs it starts in turn
// may keep writing long after it ended, and a file never blocks them. A
// thread reaps it in the background so that no zombie is left behind; with a
// `wait`, that long is waited for its end, and a failure status within it is
// thrown with the last line it wrote.
void spawn(const std::string& program, const std::string& arg, std::chrono::milliseconds wait,
           const char* what) {
  OutputFile output(std::tmpfile());
  // Only the copies made for the program's output reach it.
  if (output) fcntl(fileno(output.get()), F_SETFD, FD_CLOEXEC);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output) {
    posix_spawn_file_actions_adddup2(&actions, fileno(output.get()), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fileno(output.get()), STDERR_FILENO);
  }
  std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(arg.c_str()),
                          nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    throw std::runtime_error(std::string("The ") + what + " could not be started (" + program +
                             ": " + std::strerror(rc) + ")");
  }
  auto reaped = std::make_shared<Reaped>();
  std::thread([pid, reaped] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::lock_guard lock(reaped->mutex);
    reaped->done = true;
    reaped->status = status;
    reaped->ended.notify_all();
  }).detach();
  if (wait.count() <= 0) return;

  std::unique_lock lock(reaped->mutex);
  if (!reaped->ended.wait_for(lock, wait, [&] { return reaped->done; })) return;
  const int status = reaped->status;
  lock.unlock();
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
  std::string reason = output ? last_line(output.get()) : std::string();
  if (reason.empty()) {
    reason = WIFEXITED(status)
                 ? program + " ended with status " + std::to_string(WEXITSTATUS(status))
                 : program + " was stopped by signal " + std::to_string(WTERMSIG(status));
  }
  throw std::runtime_error(std::string("The ") + what + " could not be started (" + reason + ")");
}
#endif

}  // namespace

SystemDesktop::SystemDesktop(std::string opener, std::chrono::milliseconds wait)
    : opener_(std::move(opener)), wait_(wait) {}

void SystemDesktop::open_folder(const std::filesystem::path& folder) {
#ifdef _WIN32
  // explorer's exit status says nothing (it is 1 on success), so there is
  // nothing to wait for.
  auto r = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", L"explorer", folder.wstring().c_str(), nullptr, SW_SHOW));
  if (r <= 32) throw std::runtime_error("The file browser could not be started");
#else
  spawn(opener_, folder.string(), wait_, "file browser");
#endif
}

void SystemDesktop::open_url(const std::string& url) {
#ifdef _WIN32
  std::wstring w(url.begin(), url.end());
  auto r = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", w.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (r <= 32) throw std::runtime_error("The web browser could not be started");
#else
  spawn(opener_, url, std::chrono::milliseconds(0), "web browser");
#endif
}

}  // namespace haulvane::platform
