// The HTTP application: routing, the catch-all, the host guard, event streams,
// the page, asset and desktop routes, and the pak-touch log.

#include <gtest/gtest.h>

#include <string>

#include "app/event_stream.h"
#include "app/page_assets.h"
#include "app/pak_touch_log.h"
#include "core/api_error.h"
#include "core/files.h"
#include "core/json_text.h"
#include "support/test_env.h"

namespace haulvane::testing {
namespace {

namespace fs = std::filesystem;

// Parses the response body as JSON. It dereferences the result, so callers must first assert that
// the request got an answer.
Json body_json(const httplib::Result& r) {
  return json_text::parse(r->body);
}

// Reads the "error" member of an error answer. The body must be a JSON object whose "error" is a
// string.
std::string error_of(const httplib::Result& r) {
  Json v = body_json(r);
  return std::string(v.at("error").as_string());
}

// Creates any missing parent folders before the atomic write, so fixtures can be placed at any
// depth under the temporary folder.
void write_file(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  atomic_write(p, text);
}

// Each test gets a fresh temporary folder. The server exists only once start is called, which lets
// a test register extra routes before it runs.
class AppRoutesTest : public ::testing::Test {
 protected:
  TempDir tmp;
  std::unique_ptr<TestServer> server;

  // The callback receives the Editor, so a test can add routes to its http() router. The
  // environment is rebuilt from the temporary folder on each call.
  void start(const std::function<void(Editor&)>& before_start = {}) {
    Environment env = make_test_environment(tmp.path());
    server = std::make_unique<TestServer>(std::move(env), before_start);
  }
  void SetUp() override {}
};

TEST_F(AppRoutesTest, FailuresOfTheHttpLayerAreJsonErrorsWithStatus500) {
  start();
  auto c = server->client();
  struct Case {
    const char* what;
    httplib::Result result;
  };
  // Every request runs, in order, while the array is built, before any check is made. Missing
  // routes, wrong methods, bad bodies, bad UTF-8 and asset paths that leave the folder all end in
  // the same 500 JSON answer, never a 404 or 405.
  Case cases[] = {
      {"no route", c.Get("/api/no_such_route")},
      {"trailing slash", c.Get("/api/app_paths/")},
      {"wrong method", c.Delete("/api/app_paths")},
      {"GET on a POST route", c.Get("/api/open_url")},
      {"body not JSON", c.Post("/api/open_url", "{nope", "application/json")},
      {"empty body", c.Post("/api/open_url", "", "application/json")},
      {"body JSON but not an object", c.Post("/api/open_url", "[1,2]", "application/json")},
      {"invalid UTF-8 in the body",
       c.Post("/api/open_url", "{\"url\": \"\xff\xfe\"}", "application/json")},
      {"invalid UTF-8 in the path", c.Get("/api/%ff%fe")},
      {"asset missing", c.Get("/assets/no/such/file.css")},
      {"asset leaves the folder", c.Get("/assets/..%2f..%2fCMakeLists.txt")},
      {"asset absolute", c.Get("/assets/%2fetc%2fpasswd")},
      {"asset backslash", c.Get("/assets/..%5c..%5cCMakeLists.txt")},
  };
  for (auto& k : cases) {
    SCOPED_TRACE(k.what);
    ASSERT_TRUE(k.result);
    EXPECT_EQ(k.result->status, 500);
    EXPECT_EQ(k.result->get_header_value("Content-Type"), "application/json");
    Json v = body_json(k.result);
    ASSERT_TRUE(v.is_object());
    EXPECT_TRUE(v.at("error").is_string());
    EXPECT_FALSE(v.at("error").as_string().empty());
    // Every JSON answer, error or not, ends with a line feed.
    EXPECT_EQ(k.result->body.back(), '\n');
  }
}

TEST_F(AppRoutesTest, OversizedBodyGetsJsonErrorAndServiceStaysUp) {
  start();
  auto c = server->client();
  // The body is one byte over the limit, the smallest size that must be refused.
  std::string huge(app::HttpApp::kMaxBodyBytes + 1, 'x');
  auto r = c.Post("/api/open_url", huge, "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500);
  EXPECT_EQ(error_of(r), "Request body too large");
  // A new client after the refusal proves the server still answers normally.
  auto again = server->client().Get("/api/app_paths");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->status, 200);
}

TEST_F(AppRoutesTest, HostAndOriginGuard) {
  start();
  const std::string port = std::to_string(server->port());
  struct Case {
    std::string host, origin;
    int status;
  };
  const Case cases[] = {
      {"127.0.0.1:" + port, "", 200},
      {"localhost:" + port, "", 200},
      {"127.0.0.1:" + port, "http://127.0.0.1:" + port, 200},
      {"127.0.0.1:" + port, "http://localhost:" + port, 200},
      {"evil.example:" + port, "", 403},
      {"127.0.0.1", "", 403},
      {"127.0.0.1:1", "", 403},
      {"localhost:" + port + ".evil.example", "", 403},
      {"127.0.0.1:" + port, "http://evil.example", 403},
      {"127.0.0.1:" + port, "null", 403},
      {"127.0.0.1:" + port, "https://127.0.0.1:" + port, 403},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.host + " / " + k.origin);
    httplib::Headers h{{"Host", k.host}};
    // An empty origin in the table means no Origin header at all, not an empty header.
    if (!k.origin.empty()) h.emplace("Origin", k.origin);
    auto r = server->client().Get("/api/app_paths", h);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, k.status);
    if (k.status == 403) {
      EXPECT_EQ(r->body, "{\"error\":\"Forbidden\"}\n");
    }
  }
  // A refused POST never reaches the route.
  httplib::Headers h{{"Host", "evil.example:" + port}};
  auto r = server->client().Post("/api/open_url", h, "{\"url\":\"https://x.example\"}",
                                 "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 403);
  // The recording desktop stays empty, so the refused POST never reached the open_url handler.
  EXPECT_TRUE(recording_desktop(server->editor().env()).opened().empty());
}

// <a> binds one path segment, percent-decoded. <path:rest> binds all remaining segments, slashes
// included. req.param throws std::out_of_range for a name the route did not bind, so echo reports
// only the bound names.
TEST_F(AppRoutesTest, RouterBindsSegmentAndPathParameters) {
  start([](Editor& e) {
    auto echo = [](const app::Request& req, app::Response& res) {
      JsonObject o;
      for (const char* name : {"a", "b", "rest"}) {
        try {
          o[name] = req.param(name);
        } catch (const std::out_of_range&) {
        }
      }
      app::send_json(res, o);
    };
    e.http().get("/t/one/<a>", echo);
    e.http().get("/t/two/<a>/<b>", echo);
    e.http().get("/t/rest/<a>/<path:rest>", echo);
  });
  struct Case {
    const char* path;
    int status;
    const char* body;
  };
  // "/t/one/x%20y" gives a = "x y". "/t/one/" (empty segment) and "/t/one/x/y" (extra segment)
  // match no route and fall to the 500 catch-all. "/t/rest/x" lacks a rest segment, while
  // "/t/rest/x/y" binds rest = "y".
  const Case cases[] = {
      {"/t/one/x", 200, R"({"a":"x"})"},
      {"/t/one/x%20y", 200, R"({"a":"x y"})"},
      {"/t/one/", 500, nullptr},
      {"/t/one/x/y", 500, nullptr},
      {"/t/two/x/y", 200, R"({"a":"x","b":"y"})"},
      {"/t/rest/x/y/z/w.txt", 200, R"({"a":"x","rest":"y/z/w.txt"})"},
      {"/t/rest/x/y", 200, R"({"a":"x","rest":"y"})"},
      {"/t/rest/x", 500, nullptr},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.path);
    auto r = server->client().Get(k.path);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, k.status);
    if (k.body) {
      // The comparison is byte for byte: compact JSON, keys in insertion order, one trailing line
      // feed.
      EXPECT_EQ(r->body, std::string(k.body) + "\n");
    }
  }
}

// An ApiError's status becomes the response status, and its extra object members follow "error" in
// the body. Any other exception becomes 500, with the exception's message as the error.
TEST_F(AppRoutesTest, RouteFailuresBecomeErrorAnswers) {
  start([](Editor& e) {
    e.http().get("/t/api_error", [](const app::Request&, app::Response&) {
      throw ApiError(404, "Nothing here", JsonObject{{"hint", "Try again"}});
    });
    e.http().get("/t/throws", [](const app::Request&, app::Response&) {
      throw std::runtime_error("disk on fire");
    });
  });
  auto r = server->client().Get("/t/api_error");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 404);
  EXPECT_EQ(r->body, "{\"error\":\"Nothing here\",\"hint\":\"Try again\"}\n");
  r = server->client().Get("/t/throws");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500);
  EXPECT_EQ(r->body, "{\"error\":\"disk on fire\"}\n");
}

TEST_F(AppRoutesTest, AppPathsCreatesTheFoldersUnderLocalAppData) {
  start();
  const fs::path root = tmp.path() / "LocalAppData" / "Kestrune" / "HaulvaneEditor";
  // The folders must not exist before the request, so the route itself is shown to create them.
  ASSERT_FALSE(fs::exists(root / "backups"));
  auto r = server->client().Get("/api/app_paths");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200);
  Json v = body_json(r);
  const std::pair<const char*, fs::path> expected[] = {
      {"app_data_dir", root},
      {"save_backup_dir", root / "backups" / "save"},
      {"vehicle_backup_dir", root / "backups" / "vehicle"},
      {"config_dir", root / "config"},
  };
  // The answer holds exactly four keys, and each one names a directory that now exists.
  EXPECT_EQ(v.as_object().size(), 4u);
  for (const auto& [key, path] : expected) {
    SCOPED_TRACE(key);
    EXPECT_EQ(v.at(key).as_string(), path.string());
    EXPECT_TRUE(fs::is_directory(path));
  }
}

// Without LocalAppData, the tree falls back to home/AppData/Local/Kestrune/HaulvaneEditor.
// Writable vehicle assets live under that tree, while read-only assets stay under the source
// resources.
TEST(AppPathsTest, WithoutLocalAppDataTheTreeLiesUnderHome) {
  TempDir tmp;
  Environment env = make_test_environment(tmp.path());
  env.local_appdata.reset();
  AppPaths paths(env);
  EXPECT_EQ(paths.get_app_data_dir(),
            tmp.path() / "home" / "AppData" / "Local" / "Kestrune" / "HaulvaneEditor");
  EXPECT_EQ(paths.get_writable_assets_dir(), tmp.path() / "home" / "AppData" / "Local" /
                                                 "Kestrune" / "HaulvaneEditor" / "assets" /
                                                 "vehicles");
  EXPECT_EQ(paths.get_assets_dir(), source_resources() / "assets");
}

TEST_F(AppRoutesTest, OpenFolderAndOpenUrl) {
  start();
  auto& desktop = recording_desktop(server->editor().env());
  const fs::path folder = tmp.path() / "some folder";
  fs::create_directories(folder);
  write_file(tmp.path() / "a_file.txt", "x");
  struct Case {
    const char* route;
    std::string body;
    int status;
    const char* error;  // nullptr: {"ok": true}
  };
  const Case cases[] = {
      {"/api/open_folder", "{}", 404, "Folder not found"},
      {"/api/open_folder", R"({"folder": ""})", 404, "Folder not found"},
      {"/api/open_folder", R"({"folder": null})", 404, "Folder not found"},
      {"/api/open_folder", R"({"folder": "/no/such/folder"})", 404, "Folder not found"},
      {"/api/open_folder", "{\"folder\": \"" + (tmp.path() / "a_file.txt").string() + "\"}", 404,
       "Folder not found"},
      {"/api/open_folder", R"({"folder": 5})", 500, "\"folder\" must be a string"},
      {"/api/open_folder", "{\"folder\": \"" + (folder / ".." / "some folder").string() + "\"}",
       200, nullptr},
      {"/api/open_url", "{}", 400, "No URL"},
      {"/api/open_url", R"({"url": ""})", 400, "No URL"},
      {"/api/open_url", R"({"url": ["x"]})", 500, "\"url\" must be a string"},
      {"/api/open_url", R"({"url": "file:///etc/passwd"})", 400,
       "Only http:// and https:// addresses can be opened"},
      {"/api/open_url", R"({"url": "--help"})", 400,
       "Only http:// and https:// addresses can be opened"},
      {"/api/open_url", R"({"url": "HTTPS://example.com/a b"})", 200, nullptr},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.route) + " " + k.body);
    auto r = server->client().Post(k.route, k.body, "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, k.status);
    if (k.error) {
      EXPECT_EQ(error_of(r), k.error);
    } else {
      EXPECT_EQ(r->body, "{\"ok\":true}\n");
    }
  }
  // The folder goes out resolved, the address as it was given.
  EXPECT_EQ(desktop.opened(), (std::vector<std::string>{"folder:" + fs::canonical(folder).string(),
                                                        "url:HTTPS://example.com/a b"}));

  // With the fake desktop set to fail, a launch failure becomes 500 "Cannot start the web
  // browser".
  desktop.fail = true;
  auto r = server->client().Post("/api/open_url", R"({"url": "https://example.com"})",
                                 "application/json");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500);
  EXPECT_EQ(error_of(r), "Cannot start the web browser");
}

// The page is read on the first successful request and then served from memory. A failed read
// caches nothing, so a later request can still load it.
TEST(PageTest, PageIsServedFromItsCacheUntilRestart) {
  TempDir tmp;
  Environment env = make_test_environment(tmp.path());
  env.resource_root = tmp.path() / "resources";
  const fs::path page = env.resource_root / "editor" / "templates" / "index.html";
  write_file(env.resource_root / "assets" / "css" / "x.css", "body{}");

  TestServer server(env);
  // No page yet: the catch-all answers and nothing is cached.
  auto r = server.client().Get("/");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500);

  // The page bytes go out unchanged, including the non-ASCII UTF-8 pair, with the utf-8 charset in
  // the content type.
  write_file(page, "<html>first \xc3\xa9</html>");
  r = server.client().Get("/");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(r->body, "<html>first \xc3\xa9</html>");

  // Rewriting the file has no effect: the first content keeps being served.
  write_file(page, "<html>second</html>");
  r = server.client().Get("/");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, "<html>first \xc3\xa9</html>");
}

// resolve_asset returns a path only for a file inside the assets folder. A folder ("js"), a ".."
// climb, an absolute path, a backslash climb or the empty path gives nothing. content_type_for
// ignores extension case ("a.PNG" gives image/png) and falls back to application/octet-stream.
TEST(PageTest, AssetContentTypesAndPathChecks) {
  TempDir tmp;
  const fs::path assets = tmp.path() / "assets";
  write_file(assets / "js" / "main.js", "x");
  write_file(assets / "img" / "a.PNG", "x");
  write_file(tmp.path() / "secret.txt", "x");
  struct Case {
    const char* rel;
    bool found;
    const char* type;
  };
  const Case cases[] = {
      {"js/main.js", true, "text/javascript; charset=utf-8"},
      {"img/a.PNG", true, "image/png"},
      {"js", false, nullptr},
      {"../secret.txt", false, nullptr},
      {"js/../../secret.txt", false, nullptr},
      {"/etc/passwd", false, nullptr},
      {"js\\..\\..\\secret.txt", false, nullptr},
      {"", false, nullptr},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.rel);
    auto file = app::resolve_asset(assets, k.rel);
    EXPECT_EQ(file.has_value(), k.found);
    if (file) {
      EXPECT_EQ(app::content_type_for(*file), k.type);
    }
  }
  EXPECT_EQ(app::content_type_for("x.css"), "text/css; charset=utf-8");
  EXPECT_EQ(app::content_type_for("x.svg"), "image/svg+xml");
  EXPECT_EQ(app::content_type_for("x.bin"), "application/octet-stream");
}

TEST_F(AppRoutesTest, ServesTheShippedPageAndItsAssets) {
  start();
  auto r = server->client().Get("/");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200);
  EXPECT_NE(r->body.find("Haulvane Editor Suite BETA"), std::string::npos);
  // Every asset the page links must be served.
  std::size_t pos = 0;
  int links = 0;
  // Requests each "/assets/" link in the shipped page, so a renamed or missing asset fails here.
  // Counting links keeps the test from passing on a page with none.
  while ((pos = r->body.find("/assets/", pos)) != std::string::npos) {
    // The URL ends at the first quote, apostrophe, space or ")". If none follows, end is npos:
    // substr takes the rest, and the next find from npos ends the loop.
    std::size_t end = r->body.find_first_of("\"' )", pos);
    std::string url = r->body.substr(pos, end - pos);
    pos = end;
    SCOPED_TRACE(url);
    auto a = server->client().Get(url);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->status, 200);
    ++links;
  }
  EXPECT_GT(links, 0);
}

TEST_F(AppRoutesTest, EventStreamWritesExactlyTheEvents) {
  // The flag is shared by reference between the test and the route, so the test can inspect it
  // after the stream ends.
  app::CancelFlag cancel;
  start([&cancel](Editor& e) {
    e.http().get("/t/stream", [&cancel](const app::Request&, app::Response& res) {
      // Cleared at the start of each stream. Set after progress 2, so at i = 3 the loop sends
      // "cancelled" with done = 2 and total = 3, and no third progress event.
      cancel.clear();
      app::start_event_stream(res, [&cancel](app::EventSink& events) {
        events.send(JsonObject{{"type", "start"}, {"total", 3}});
        for (int i = 1; i <= 3; ++i) {
          if (cancel.is_set()) {
            events.send(JsonObject{{"type", "cancelled"}, {"done", i - 1}, {"total", 3}});
            return;
          }
          events.send(JsonObject{
              {"type", "progress"}, {"current", i}, {"total", 3}, {"vid", "caf\xc3\xa9"}});
          if (i == 2) cancel.set();
        }
      });
    });
    e.http().get("/t/stream_fails", [](const app::Request&, app::Response& res) {
      app::start_event_stream(res, [](app::EventSink& events) {
        events.send(JsonObject{{"type", "start"}, {"total", 1}});
        throw std::runtime_error("archive vanished");
      });
    });
  });
  // Browsers always offer gzip; a compressed stream would arrive only at its end.
  auto r =
      server->client().Get("/t/stream", httplib::Headers{{"Accept-Encoding", "gzip, deflate"}});
  // Sent with gzip accepted, to show the stream is still sent uncompressed.
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->get_header_value("Content-Type"), "text/event-stream");
  EXPECT_FALSE(r->has_header("Content-Encoding"));
  EXPECT_EQ(r->get_header_value("Cache-Control"), "no-cache");
  EXPECT_EQ(r->get_header_value("X-Accel-Buffering"), "no");
  EXPECT_EQ(
      r->body,
      "data: {\"type\": \"start\", \"total\": 3}\n\n"
      "data: {\"type\": \"progress\", \"current\": 1, \"total\": 3, \"vid\": \"caf\\u00e9\"}\n\n"
      "data: {\"type\": \"progress\", \"current\": 2, \"total\": 3, \"vid\": \"caf\\u00e9\"}\n\n"
      "data: {\"type\": \"cancelled\", \"done\": 2, \"total\": 3}\n\n");
  // The flag stays set until the next start clears it.
  EXPECT_TRUE(cancel.is_set());

  // The headers are already sent when the producer throws, so the status stays 200. The exception
  // becomes a final event of type "error" carrying its message.
  r = server->client().Get("/t/stream_fails");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body,
            "data: {\"type\": \"start\", \"total\": 1}\n\n"
            "data: {\"type\": \"error\", \"msg\": \"archive vanished\"}\n\n");
}

TEST(PakTouchLogTest, LinesGoToTheFileOnceSetUp) {
  TempDir tmp;
  // A fixed clock gives every line the same timestamp, so the expected text is exact.
  auto clock = std::make_shared<FixedClock>(test_time());
  const fs::path file = app::PakTouchLog::file_under(tmp.path());
  EXPECT_EQ(file, tmp.path() / "HaulvaneEditorSuiteBETA" / "pak_vehicle_scan.log");
  {
    // Lines logged before setup are dropped. Only the first setup takes effect. Each line is "date
    // time,milliseconds LEVEL message".
    app::PakTouchLog log(clock);
    log.info("dropped: no sink yet");
    log.setup(file);
    log.setup(tmp.path() / "other.log");  // set up once only
    log.info("read auto_x/x.cls in 12 ms");
    log.warning("read timed out");
  }
  {
    // A new log on the same file appends after the earlier lines rather than truncating them.
    app::PakTouchLog log(clock);  // a second start appends
    log.setup(file);
    log.info("again");
  }
  EXPECT_EQ(read_file_bytes(file).value_or("<missing>"),
            "2025-03-01 14:05:09,123 INFO read auto_x/x.cls in 12 ms\n"
            "2025-03-01 14:05:09,123 WARNING read timed out\n"
            "2025-03-01 14:05:09,123 INFO again\n");
  // The second setup call created nothing.
  EXPECT_FALSE(fs::exists(tmp.path() / "other.log"));

  // A folder that cannot be made leaves the log without a sink, silently.
  write_file(tmp.path() / "blocker", "x");
  // A regular file sits where a parent folder must go, so setup cannot create the folder. has_sink
  // is false, and info() on that log does not fail the test.
  app::PakTouchLog broken(clock);
  broken.setup(tmp.path() / "blocker" / "sub" / "x.log");
  EXPECT_FALSE(broken.has_sink());
  broken.info("nowhere");
}

// The Editor sets up its log during construction. Without LocalAppData, the
// HaulvaneEditorSuiteBETA folder goes directly under home, not under AppData/Local, and the file
// exists as soon as the Editor is built.
TEST(PakTouchLogTest, EditorPutsTheLogUnderLocalAppDataElseHome) {
  TempDir tmp;
  Environment env = make_test_environment(tmp.path());
  env.local_appdata.reset();
  Editor editor(env);
  EXPECT_TRUE(editor.pak_touch_log().has_sink());
  EXPECT_TRUE(fs::exists(tmp.path() / "home" / "HaulvaneEditorSuiteBETA" / "pak_vehicle_scan.log"));
}

}  // namespace
}  // namespace haulvane::testing
