// The system desktop's opener: a folder opener that fails at once is reported
// with what it wrote, one that succeeds or keeps running is not, and the path
// reaches it as one argument. Stand-in openers are shell scripts.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "core/files.h"
#include "platform/desktop.h"
#include "support/test_env.h"

namespace haulvane::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class DesktopTest : public ::testing::Test {
 protected:
  TempDir tmp;

  // An executable script whose body runs with the opened path as $1.
  std::string opener(const std::string& name, const std::string& body) {
    const fs::path file = tmp.path() / name;
    atomic_write(file, "#!/bin/sh\n" + body + "\n");
    fs::permissions(file, fs::perms::owner_all);
    return file.string();
  }

  // What open_folder threw, or "" when it did not.
  static std::string failure_of(platform::SystemDesktop& desktop, const fs::path& folder) {
    try {
      desktop.open_folder(folder);
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "";
  }
};

TEST_F(DesktopTest, FolderOpenerFailuresAreReportedWithWhatTheOpenerSaid) {
  struct Case {
    const char* name;
    const char* body;
    const char* failure;  // "" when the opener counts as started
  };
  const Case cases[] = {
      {"no_method", "echo 'xdg-open: no method available' >&2\nexit 3",
       "The file browser could not be started (xdg-open: no method available)"},
      {"last_line", "echo 'looking' ; echo 'first' >&2 ; echo 'gio: no handler' >&2 ; exit 4",
       "The file browser could not be started (gio: no handler)"},
      {"silent", "exit 2", "ended with status 2"},
      {"killed", "kill -9 $$", "was stopped by signal 9"},
      {"fine", "echo opened\nexit 0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::SystemDesktop desktop(opener(c.name, c.body), 5s);
    const std::string failure = failure_of(desktop, tmp.path());
    if (*c.failure == '\0') {
      EXPECT_EQ(failure, "");
    } else {
      EXPECT_NE(failure.find(c.failure), std::string::npos) << failure;
    }
  }
}

TEST_F(DesktopTest, AnOpenerStillRunningAfterTheWaitCountsAsStarted) {
  // The marker is written only when the opener ends, with a failure status.
  const fs::path ended = tmp.path() / "ended";
  platform::SystemDesktop desktop(opener("slow", "sleep 3\ntouch '" + ended.string() + "'\nexit 1"),
                                  200ms);
  EXPECT_EQ(failure_of(desktop, tmp.path()), "");
  EXPECT_FALSE(fs::exists(ended));
}

TEST_F(DesktopTest, TheFolderReachesTheOpenerAsOneArgument) {
  const fs::path seen = tmp.path() / "seen.txt";
  const fs::path folder = tmp.path() / "a folder; with $(odd) 'parts'";
  fs::create_directories(folder);
  platform::SystemDesktop desktop(
      opener("record", "printf '%s|%s' \"$#\" \"$1\" > '" + seen.string() + "'"), 5s);
  EXPECT_EQ(failure_of(desktop, folder), "");
  std::ifstream in(seen);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "1|" + folder.string());
}

TEST_F(DesktopTest, AMissingOpenerCannotStart) {
  platform::SystemDesktop desktop((tmp.path() / "no-such-opener").string(), 5s);
  const std::string failure = failure_of(desktop, tmp.path());
  EXPECT_EQ(failure.rfind("The file browser could not be started (", 0), 0u) << failure;
  EXPECT_THROW(desktop.open_url("https://example.com"), std::runtime_error);
}

}  // namespace
}  // namespace haulvane::testing
