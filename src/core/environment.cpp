/*
 * Implements the real file probe with the error-code forms of std::filesystem, so a path that
 * cannot be examined answers false instead of throwing. Also builds an Environment from process
 * variables.
 */
#include "core/environment.h"

#include <cstdlib>
#include <system_error>

namespace haulvane {

namespace fs = std::filesystem;

bool RealPathProbe::exists(const fs::path& p) const {
  std::error_code ec;
  return fs::exists(p, ec);
}
bool RealPathProbe::is_file(const fs::path& p) const {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}
bool RealPathProbe::is_dir(const fs::path& p) const {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

fs::path Environment::local_base() const {
  if (local_appdata) return *local_appdata;
  return home / "AppData" / "Local";
}

fs::path Environment::local_or_home() const {
  return local_appdata ? *local_appdata : home;
}

namespace {
std::optional<std::string> getenv_nonempty(const char* name) {
  const char* v = std::getenv(name);
  // An empty variable counts as unset, so an empty LOCALAPPDATA falls back to the home folder.
  if (v == nullptr || *v == '\0') return std::nullopt;
  return std::string(v);
}
}  // namespace

Environment Environment::from_process(fs::path resource_root) {
  Environment env;
  if (auto v = getenv_nonempty("LOCALAPPDATA")) env.local_appdata = fs::path(*v);
#ifdef _WIN32
  auto home = getenv_nonempty("USERPROFILE");
#else
  auto home = getenv_nonempty("HOME");
#endif
  std::error_code ec;
  // With no home variable the working folder stands in; if even that cannot be read, ec is set and
  // home is an empty path.
  env.home = home ? fs::path(*home) : fs::current_path(ec);
  env.resource_root = std::move(resource_root);
  env.clock = std::make_shared<SystemClock>();
  env.probe = std::make_shared<RealPathProbe>();
  return env;
}

}  // namespace haulvane
