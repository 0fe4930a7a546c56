#pragma once
// Everything the service takes from the machine it runs on, gathered once in
// main() from the process environment and flags. Tests build one over a temp
// folder with a fixed clock and a fake desktop.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/clock.h"
#include "platform/desktop.h"

namespace haulvane {

// File existence checks, so that searches over install locations can be tested
// on any machine.
class PathProbe {
 public:
  virtual ~PathProbe() = default;
  virtual bool exists(const std::filesystem::path& p) const = 0;
  virtual bool is_file(const std::filesystem::path& p) const = 0;
  virtual bool is_dir(const std::filesystem::path& p) const = 0;
};

class RealPathProbe final : public PathProbe {
 public:
  bool exists(const std::filesystem::path& p) const override;
  bool is_file(const std::filesystem::path& p) const override;
  bool is_dir(const std::filesystem::path& p) const override;
};

struct Environment {
  // The LOCALAPPDATA variable when it is set and not empty.
  std::optional<std::filesystem::path> local_appdata;
  std::filesystem::path home;
  // What ships with the program: editor/templates/index.html, assets/, mods/.
  std::filesystem::path resource_root;

  std::shared_ptr<const Clock> clock;
  std::shared_ptr<const PathProbe> probe;
  std::shared_ptr<platform::Desktop> desktop;

  // LOCALAPPDATA, else AppData/Local in the home folder.
  std::filesystem::path local_base() const;
  // LOCALAPPDATA, else the home folder itself (where the pak-touch log lives).
  std::filesystem::path local_or_home() const;

  // Reads LOCALAPPDATA and HOME (USERPROFILE on Windows) from the process, with
  // the system clock and the real file probe. The desktop is left for the caller
  // (the program hands in the system's, tests a recording one).
  static Environment from_process(std::filesystem::path resource_root);
};

}  // namespace haulvane
