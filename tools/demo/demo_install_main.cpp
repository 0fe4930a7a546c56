// haulvane-demo-install DIR [--vehicles N] [--pad-mib M] [--seed S]
//
// Writes a generated game installation under DIR: the game pak, a save
// storage with two slots and a manifest overlay. The same arguments give the
// same bytes. See demo_install.h for the layout.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "demo/demo_install.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUsage =
    "usage: haulvane-demo-install DIR [--vehicles N] [--pad-mib M] [--seed S]\n";

// Usage errors exit with 2, unlike the 1 that main returns when the install fails.
[[noreturn]] void usage_error(const std::string& message) {
  std::cerr << "haulvane-demo-install: " << message << "\n" << kUsage;
  std::exit(2);
}

std::uint64_t parse_number(std::string_view flag, std::string_view text) {
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Empty text, a value out of range and trailing characters all fail; for example "12x" stops at
  // the x, and from_chars accepts no sign or blanks for an unsigned value.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
    usage_error(std::string(flag) + " needs a whole number, not \"" + std::string(text) + "\"");
  }
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  std::optional<fs::path> dir;
  haulvane::demo::DemoOptions options;
  // Empty when the build does not know the source tree.
  options.shipped_manifest = haulvane::demo::default_shipped_manifest();
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    // Consumes the next argument by advancing i, so a flag's value is not taken as a folder or an
    // option.
    auto value = [&]() -> std::string_view {
      if (i + 1 >= args.size()) usage_error(std::string(a) + " needs a value");
      return args[++i];
    };
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (a == "--vehicles") {
      const std::uint64_t n = parse_number(a, value());
      // Checked as a 64-bit value before the cast to int, so a huge number such as 4294967297
      // cannot wrap into range.
      if (n < 1 || n > haulvane::demo::MAX_VEHICLES) {
        usage_error("--vehicles must be from 1 to " + std::to_string(haulvane::demo::MAX_VEHICLES));
      }
      options.vehicles = static_cast<int>(n);
    } else if (a == "--pad-mib") {
      options.pad_mib = parse_number(a, value());
      if (options.pad_mib > haulvane::demo::MAX_PAD_MIB) {
        usage_error("--pad-mib must be at most " + std::to_string(haulvane::demo::MAX_PAD_MIB));
      }
    } else if (a == "--seed") {
      options.seed = parse_number(a, value());
    } else if (a.starts_with("-")) {
      usage_error("unknown option " + std::string(a));
    } else if (dir) {
      usage_error("only one folder, please");
    } else {
      dir = fs::path(std::string(a));
    }
  }
  if (!dir) usage_error("the folder to install into is missing");

  try {
    const auto progress = [](std::uint64_t written, std::uint64_t planned) {
      // Below 256 MiB planned, nothing is printed, not even the first call with zero written.
      if (planned < (256u << 20)) return;  // small installs finish before anyone reads it
      std::fprintf(stderr, "haulvane-demo-install: game pak %llu of %llu MiB\n",
                   static_cast<unsigned long long>(written >> 20),
                   static_cast<unsigned long long>(planned >> 20));
    };
    const haulvane::demo::DemoInstallation inst =
        haulvane::demo::install_demo(*dir, options, progress);
    // file_size reads the renamed pak, so the printed size is the final archive size.
    std::cout << "game pak:   " << inst.pak.string() << " (" << fs::file_size(inst.pak)
              << " bytes, " << inst.vehicle_ids.size() << " vehicles)\n"
              << "save folder: " << inst.save_dir.string() << "\n"
              << "app data:   " << inst.local_appdata.string() << "\n";
  } catch (const std::exception& e) {
    // Errors from generating, writing or renaming the pak all end here with exit status 1.
    std::cerr << "haulvane-demo-install: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
