#pragma once
// Test environments: a temp folder that is removed at the end, an Environment
// over it with a fixed clock and a desktop that records instead of opening
// programs, and an in-process Editor serving on an ephemeral port.

#include <httplib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/environment.h"
#include "editor.h"

namespace haulvane::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Remembers what would have been opened.
class RecordingDesktop final : public platform::Desktop {
 public:
  void open_folder(const std::filesystem::path& folder) override;
  void open_url(const std::string& url) override;
  std::vector<std::string> opened() const;
  bool fail = false;  // when set, both operations throw

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> opened_;
};

// The fixed time tests run at: 2025-03-01 14:05:09.123456.
LocalTime test_time();
// test_time() as the stamp of backup folder names and change logs.
inline constexpr const char* kTestStamp = "2025-03-01_14-05-09";

// The names of the entries of `folder`, sorted.
std::vector<std::string> sorted_names_in(const std::filesystem::path& folder);

// local_appdata = root/LocalAppData, home = root/home, resources = the source tree's.
Environment make_test_environment(const std::filesystem::path& root);

// The source tree's resources/ folder.
std::filesystem::path source_resources();

// An Editor serving on 127.0.0.1 at a free port, stopped at destruction.
class TestServer {
 public:
  // `before_start` may register extra routes (test-only ones) before serving.
  explicit TestServer(Environment env, const std::function<void(Editor&)>& before_start = {});
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  Editor& editor() { return *editor_; }
  int port() const { return port_; }
  // A client that sends the Host header the guard expects.
  httplib::Client client() const;

 private:
  std::unique_ptr<Editor> editor_;
  int port_ = 0;
  std::thread thread_;
};

// The desktop recorder of an environment made by make_test_environment.
RecordingDesktop& recording_desktop(const Environment& env);

}  // namespace haulvane::testing
