/*
 * Sets up what tests run in: a uniquely named temp folder removed with its contents, an
 * Environment over it with a fixed clock and a recording desktop, and a TestServer that binds an
 * Editor to a free local port and serves it on its own thread. The desktop recorder takes a lock
 * because the server thread calls it while the test reads it.
 */
#include "support/test_env.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <stdexcept>

namespace haulvane::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
  static std::atomic<unsigned> counter{0};
  std::random_device rd;
  fs::path base = fs::temp_directory_path();
  // Names join a random_device value with a process-wide counter. create_directory returns false
  // for a name that already exists, so a clash just tries the next name, up to 100 times.
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path p = base / ("haulvane-test-" + std::to_string(rd()) + "-" + std::to_string(++counter));
    if (fs::create_directory(p)) {
      path_ = p;
      return;
    }
  }
  throw std::runtime_error("cannot create a temp folder");
}

TempDir::~TempDir() {
  std::error_code ec;
  // Tests may leave read-only folders behind; make them writable first.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    // Errors go to ec so that a failure does not throw from the destructor. Adding owner rights
    // lets remove_all delete entries inside folders that a test made read-only.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path_, ec);
}

void RecordingDesktop::open_folder(const fs::path& folder) {
  if (fail) throw std::runtime_error("Cannot start the file browser");
  std::lock_guard lock(mutex_);
  opened_.push_back("folder:" + folder.string());
}

void RecordingDesktop::open_url(const std::string& url) {
  if (fail) throw std::runtime_error("Cannot start the web browser");
  std::lock_guard lock(mutex_);
  opened_.push_back("url:" + url);
}

std::vector<std::string> RecordingDesktop::opened() const {
  std::lock_guard lock(mutex_);
  return opened_;
}

LocalTime test_time() {
  LocalTime t;
  t.year = 2025, t.month = 3, t.day = 1;
  t.hour = 14, t.minute = 5, t.second = 9;
  t.microsecond = 123456;
  return t;
}

std::vector<std::string> sorted_names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  // directory_iterator gives no set order, so the names are sorted to compare reliably.
  std::sort(names.begin(), names.end());
  return names;
}

fs::path source_resources() {
  return fs::path(HAULVANE_SOURCE_DIR) / "resources";
}

Environment make_test_environment(const fs::path& root) {
  Environment env;
  env.local_appdata = root / "LocalAppData";
  env.home = root / "home";
  fs::create_directories(*env.local_appdata);
  fs::create_directories(env.home);
  env.resource_root = source_resources();
  env.clock = std::make_shared<FixedClock>(test_time());
  env.probe = std::make_shared<RealPathProbe>();
  env.desktop = std::make_shared<RecordingDesktop>();
  return env;
}

RecordingDesktop& recording_desktop(const Environment& env) {
  auto* d = dynamic_cast<RecordingDesktop*>(env.desktop.get());
  // Only an environment whose desktop is a RecordingDesktop passes; any other desktop throws
  // logic_error.
  if (d == nullptr) throw std::logic_error("not a test environment");
  return *d;
}

TestServer::TestServer(Environment env, const std::function<void(Editor&)>& before_start)
    : editor_(std::make_unique<Editor>(std::move(env))) {
  // before_start runs before bind and listen, so any routes it adds are in place before a request
  // can arrive.
  if (before_start) before_start(*editor_);
  // Port 0 lets the system pick a free port. The result is the port that client() connects to.
  port_ = editor_->http().bind(0);
  thread_ = std::thread([this] { editor_->http().listen(); });
}

TestServer::~TestServer() {
  // stop() ends listen() on the server thread, so the join below can return.
  editor_->http().stop();
  thread_.join();
}

httplib::Client TestServer::client() const {
  httplib::Client c("127.0.0.1", port_);
  c.set_connection_timeout(std::chrono::seconds(5));
  c.set_read_timeout(std::chrono::seconds(30));
  return c;
}

}  // namespace haulvane::testing
