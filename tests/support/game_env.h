#pragma once
// Test environments around a game pak: an environment whose resource tree is
// an empty temp folder (so each test writes the shipped files it needs), the
// writing of a small game archive the editor then uses, and a server fixture
// that has both.

#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

#include "core/environment.h"
#include "editor.h"
#include "support/test_env.h"
#include "support/zip_fixture.h"

namespace haulvane::testing {

// make_test_environment(root) with the resource root root/resources, which
// holds only an empty assets/vehicles folder.
Environment make_resources_environment(const std::filesystem::path& root);

// The game pak a test installs under `root`: root/game/default_other.pak.
std::filesystem::path game_pak_under(const std::filesystem::path& root);

// Writes `files` as the game archive at `pak` (making its folder) and points
// the editor's locator at it.
void install_game_pak(Editor& editor, const std::filesystem::path& pak, const ArchiveFiles& files);

// An in-process server over make_resources_environment, with the vehicle
// files' places and the game pak at game_pak_under(tmp_).
class ResourcesServerTest : public ::testing::Test {
 protected:
  ResourcesServerTest() : server_(make_resources_environment(tmp_.path())) {}

  Editor& editor() { return server_.editor(); }
  vehicle::VehicleEditor& vehicles() { return editor().vehicles(); }
  // A file of the shipped vehicle assets, and of their writable copy.
  std::filesystem::path assets(std::string_view f) {
    return editor().paths().get_assets_dir() / "vehicles" / f;
  }
  std::filesystem::path writable(std::string_view f) {
    return editor().paths().get_writable_assets_dir() / f;
  }
  std::filesystem::path pak_path() const { return game_pak_under(tmp_.path()); }
  void install(const ArchiveFiles& files) { install_game_pak(editor(), pak_path(), files); }

  TempDir tmp_;
  TestServer server_;
};

}  // namespace haulvane::testing
