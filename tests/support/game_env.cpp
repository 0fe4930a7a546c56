/*
 * Builds test setups around a game pak: an environment whose resource root is a fresh, nearly
 * empty folder under the test root, and a game archive written under that root that the editor's
 * locator is then pointed at.
 */
#include "support/game_env.h"

namespace haulvane::testing {

namespace fs = std::filesystem;

Environment make_resources_environment(const fs::path& root) {
  Environment env = make_test_environment(root);
  env.resource_root = root / "resources";
  fs::create_directories(env.resource_root / "assets" / "vehicles");
  return env;
}

fs::path game_pak_under(const fs::path& root) {
  return root / "game" / "default_other.pak";
}

void install_game_pak(Editor& editor, const fs::path& pak, const ArchiveFiles& files) {
  fs::create_directories(pak.parent_path());
  write_game_archive(pak, files);
  editor.locator().set_game_pak_path(pak.string());
}

}  // namespace haulvane::testing
