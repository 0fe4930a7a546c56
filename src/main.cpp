// haulvane-editor: starts the local service on 127.0.0.1 and shows it in its own
// window (the default web browser where the build or the session has none).
//
//   --no-window      serve only, until SIGINT or SIGTERM
//   --port N         listen on port N (0 or absent: a free port)
//   --resources DIR  the folder with editor/templates/index.html and assets/
//   --demo           run on the generated demo installation (made on first use)
//   --demo-reset     make the demo installation again, then run on it

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "demo/demo_install.h"
#include "editor.h"
#include "platform/process.h"
#include "platform/window.h"

namespace fs = std::filesystem;

namespace {

struct Options {
  bool no_window = false;
  int port = 0;
  std::optional<fs::path> resources;
  bool demo = false;
  bool demo_reset = false;
};

constexpr std::string_view kUsage =
    "usage: haulvane-editor [--no-window] [--port N] [--resources DIR] [--demo | --demo-reset]\n";

[[noreturn]] void usage_error(const std::string& message) {
  std::cerr << "haulvane-editor: " << message << "\n" << kUsage;
  std::exit(2);
}

int parse_port(std::string_view text) {
  if (text.empty() || text.size() > 5) usage_error("--port needs a number from 0 to 65535");
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') usage_error("--port needs a number from 0 to 65535");
    value = value * 10 + (c - '0');
  }
  if (value > 65535) usage_error("--port needs a number from 0 to 65535");
  return value;
}

Options parse_options(int argc, char** argv) {
  Options o;
  std::vector<std::string_view> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view a = args[i];
    auto value = [&](std::string_view flag) -> std::string_view {
      if (i + 1 >= args.size()) usage_error(std::string(flag) + " needs a value");
      return args[++i];
    };
    if (a == "--no-window") {
      o.no_window = true;
    } else if (a == "--port") {
      o.port = parse_port(value(a));
    } else if (a.rfind("--port=", 0) == 0) {
      o.port = parse_port(a.substr(7));
    } else if (a == "--resources") {
      o.resources = fs::path(std::string(value(a)));
    } else if (a.rfind("--resources=", 0) == 0) {
      o.resources = fs::path(std::string(a.substr(12)));
    } else if (a == "--demo") {
      o.demo = true;
    } else if (a == "--demo-reset") {
      o.demo = true;
      o.demo_reset = true;
    } else if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      std::exit(0);
    } else {
      usage_error("unknown option " + std::string(a));
    }
  }
  return o;
}

bool has_page(const fs::path& root) {
  std::error_code ec;
  return fs::is_regular_file(root / "editor" / "templates" / "index.html", ec);
}

// The resource root: the flag, else resources/ beside the program or one level
// up (the build folder inside the source tree), else the installed
// <prefix>/share/haulvane-editor beside <prefix>/bin, else the source tree's own.
fs::path find_resources(const Options& o) {
  if (o.resources) return fs::absolute(*o.resources);
  std::vector<fs::path> candidates;
  if (auto exe = haulvane::platform::executable_path()) {
    fs::path dir = exe->parent_path();
    candidates.push_back(dir / "resources");
    candidates.push_back(dir.parent_path() / "resources");
    candidates.push_back(dir.parent_path() / "share" / "haulvane-editor");
  }
#ifdef HAULVANE_SOURCE_RESOURCES
  candidates.emplace_back(HAULVANE_SOURCE_RESOURCES);
#endif
  for (const auto& c : candidates) {
    if (has_page(c)) return c;
  }
  return candidates.empty() ? fs::absolute("resources") : candidates.back();
}

std::optional<haulvane::demo::DemoInstallation> open_demo(bool reset, const fs::path& resources) {
  const std::optional<fs::path> base = haulvane::demo::demo_base_dir();
  if (!base) {
    std::cerr
        << "haulvane-editor: no place for the demo installation (set XDG_CACHE_HOME or HOME)\n";
    return std::nullopt;
  }
  try {
    auto progress = [&](std::uint64_t written, std::uint64_t) {
      if (written == 0) {
        std::cerr << "haulvane-editor: making the demo installation in " << base->string() << "\n";
      }
    };
    haulvane::demo::DemoOptions options;
    options.shipped_manifest = resources / "assets" / "vehicles" / "manifest.json";
    return haulvane::demo::ensure_demo(*base, reset, options, progress);
  } catch (const std::exception& e) {
    std::cerr << "haulvane-editor: cannot make the demo installation in " << base->string() << ": "
              << e.what() << "\n";
    return std::nullopt;
  }
}

}  // namespace

int main(int argc, char** argv) {
  haulvane::platform::block_termination_signals();
  Options opts = parse_options(argc, argv);
  fs::path resources = find_resources(opts);
  if (!has_page(resources)) {
    std::cerr << "haulvane-editor: warning: no interface files under " << resources.string()
              << " (use --resources DIR)\n";
  }

  haulvane::Environment env = haulvane::Environment::from_process(resources);
  env.desktop = std::make_shared<haulvane::platform::SystemDesktop>();
  std::optional<haulvane::demo::DemoInstallation> demo;
  if (opts.demo) {
    demo = open_demo(opts.demo_reset, resources);
    if (!demo) return 1;
    // The demo's own local app-data: its save storage is found there, and the
    // editor's backups and settings stay inside the demo too.
    env.local_appdata = demo->local_appdata;
  }

  haulvane::Editor editor(std::move(env));
  if (demo) editor.locator().set_game_pak_path(demo->pak.string());
  int port = 0;
  try {
    port = editor.http().bind(opts.port);
  } catch (const std::exception& e) {
    std::cerr << "haulvane-editor: " << e.what() << "\n";
    return 1;
  }
  const std::string address = "http://127.0.0.1:" + std::to_string(port);
  std::cout << "Serving on " << address << std::endl;

  std::thread server([&editor] { editor.http().listen(); });
  auto stop_serving = [&] {
    editor.http().stop();
    server.join();
  };

  if (!opts.no_window) {
    // bind() above already queues the window's first request, so this pause is
    // not needed for correctness; it gives the server thread a head start before
    // the browser engine's start-up takes the machine's cores for a while.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    haulvane::platform::WindowOptions window_options;
    window_options.title = "Haulvane Editor Suite BETA";
    window_options.address = address;
    std::string why_not;
    auto window = haulvane::platform::create_window(window_options, *editor.env().desktop, why_not);
    if (window) {
      // Closing the window, or a signal while it is open, ends the program.
      window->run();
      window.reset();
      stop_serving();
      return 0;
    }
    std::cerr << "haulvane-editor: no window (" << why_not << "); opening " << address
              << " in the default web browser\n";
    try {
      editor.env().desktop->open_url(address);
    } catch (const std::exception& e) {
      std::cerr << "haulvane-editor: cannot open the web browser (" << e.what() << "); open "
                << address << " yourself\n";
    }
  }

  haulvane::platform::wait_for_termination_signal();
  stop_serving();
  return 0;
}
