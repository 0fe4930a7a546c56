// Finding the installed game: Steam's library list, the order of the Windows
// install places (through a probe that records what is asked), the remembered
// game pak and its setting, the Proton layouts of Linux and the Steam Deck, the
// save folder report, the set-path route and the once-per-process migration.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/app_paths.h"
#include "core/files.h"
#include "core/json_text.h"
#include "core/settings.h"
#include "discovery/game_locator.h"
#include "discovery/library_folders.h"
#include "discovery/proton_installs.h"
#include "discovery/windows_installs.h"
#include "support/test_env.h"

namespace haulvane::discovery {
namespace {

namespace fs = std::filesystem;

// Answers from a fixed set of files and folders and records every path asked.
class FakeProbe final : public PathProbe {
 public:
  // The paths a test declares as existing files or folders; exists answers true for a path in
  // either set.
  std::set<std::string> files, dirs;

  // Each query is recorded before it is answered, so calls() returns every probe in the order the
  // search made it.
  bool exists(const fs::path& p) const override {
    note(p);
    return files.count(p.string()) + dirs.count(p.string()) > 0;
  }
  bool is_file(const fs::path& p) const override {
    note(p);
    return files.count(p.string()) > 0;
  }
  bool is_dir(const fs::path& p) const override {
    note(p);
    return dirs.count(p.string()) > 0;
  }
  // Returns a copy taken under the lock.
  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  // Clears the record so that a later assertion sees only the queries of the next search.
  void forget() {
    std::lock_guard lock(mutex_);
    calls_.clear();
  }

 private:
  void note(const fs::path& p) const {
    std::lock_guard lock(mutex_);
    calls_.push_back(p.string());
  }
  // Declared mutable so the const query methods can record; the mutex guards calls_ in note, calls
  // and forget.
  mutable std::mutex mutex_;
  mutable std::vector<std::string> calls_;
};

// A reader that knows one file, at a Windows path.
ReadFile reader_of(std::string path, std::optional<std::string> text) {
  // Captures both by value; any other path, and also the known path when text is nullopt, reads as
  // absent.
  return [path, text](const fs::path& p) -> std::optional<std::string> {
    if (p.string() == path) return text;
    return std::nullopt;
  };
}

// The pak's place inside a Steam library: for E:\Games\Steam it is
// E:\Games\Steam\steamapps\common\HaulVane\root\paks\client\default\default_other.pak.
std::string pak_in_library(const std::string& library) {
  return library + R"(\steamapps\common\HaulVane\root\paks\client\default\default_other.pak)";
}

// The Windows library list path as a string, the form that the fake probe's sets hold.
const std::string kVdf(kWindowsSteamLibraryList);

void put(const fs::path& p, std::string_view bytes) {
  // Creates the parent folders first, because the write needs them to exist.
  fs::create_directories(p.parent_path());
  atomic_write(p, bytes);
}

// ---------------------------------------------------------------- library list

TEST(LibraryFolders, PathValuesInFileOrder) {
  struct Case {
    const char* what;
    std::string vdf;
    std::vector<std::string> paths;
  } cases[] = {
      {"doubled backslashes made single, order kept",
       "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"C:\\\\Program Files "
       "(x86)\\\\Steam\"\n"
       "\t\t\"label\"\t\t\"\"\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"E:\\\\Games\\\\Steam\"\n\t}\n}"
       "\n",
       {R"(C:\Program Files (x86)\Steam)", R"(E:\Games\Steam)"}},
      {"any white space between key and value, also a line break",
       "\"path\" \n\t \"D:\\\\S\"",
       {R"(D:\S)"}},
      {"Unicode white space counts", "\"path\"\xC2\xA0\"D:\\\\S\"", {R"(D:\S)"}},
      {"no white space, no entry", "\"path\"\"D:\\\\S\"", {}},
      {"unterminated value, no entry", "\"path\"  \"D:\\\\S", {}},
      {"other keys and other cases ignored", "\"Path\" \"A\" \"paths\" \"B\" \"xpath\" \"C\"", {}},
      {"pairs undoubled left to right; a lone backslash stays",
       "\"path\" \"a\\\\\\\\b\" \"path\" \"c\\\\\\d\" \"path\" \"e\\f\"",
       {"a\\\\b", "c\\\\d", "e\\f"}},
      {"undecodable bytes are dropped, even inside the key",
       "\"pa\xFFth\" \"D:\\\\Sp\xC3\xA4\xC3iele\"",
       {"D:\\Sp\xC3\xA4iele"}},
      {"a value may be empty", "\"path\" \"\"", {""}},
      {"the value is taken before a later key is looked for", "\"path\" \"path\" \"x\"", {"path"}},
  };
  // Each case pairs a VDF text with the path values expected from it, in file order.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(library_paths_from_vdf(k.vdf), k.paths);
  }
}

// ---------------------------------------------------------------- Windows order

TEST(WindowsSearch, LibraryListIsTriedBeforeAnyDriveAndUnreadableListIsSkipped) {
  FakeProbe probe;
  // The list exists but its library holds no pak, so the whole search runs and misses.
  probe.files.insert(kVdf);
  const std::string vdf = "\"0\" { \"path\"\t\t\"E:\\\\Games\\\\Steam\" }";
  EXPECT_EQ(find_windows_pak(probe, reader_of(kVdf, vdf)), std::nullopt);
  std::vector<std::string> calls = probe.calls();
  // The list, its library, 18 Steam drive places, 32 Game Pass places.
  ASSERT_EQ(calls.size(), 1u + 1u + 18u + 32u);
  EXPECT_EQ(calls[0], kVdf);
  EXPECT_EQ(calls[1], pak_in_library(R"(E:\Games\Steam)"));
  EXPECT_EQ(calls[2], pak_in_library(R"(C:\SteamLibrary)"));
  EXPECT_EQ(calls[3], pak_in_library(R"(C:\Program Files (x86)\Steam)"));
  EXPECT_EQ(calls[4], pak_in_library(R"(C:\Program Files\Steam)"));
  EXPECT_EQ(calls[19], pak_in_library(R"(H:\Program Files\Steam)"));
  EXPECT_EQ(calls[20], R"(C:\Games\HaulVane\Content\paks\client\default\default_other.pak)");
  EXPECT_EQ(calls.back(), R"(J:\XboxGames\HaulVane\root\paks\client\default\default_other.pak)");

  // Found in the listed library: no drive is looked at.
  probe.files.insert(pak_in_library(R"(E:\Games\Steam)"));
  // Once the pak is in the listed library, only the list and that one path are probed.
  probe.forget();
  EXPECT_EQ(find_windows_pak(probe, reader_of(kVdf, vdf)),
            fs::path(pak_in_library(R"(E:\Games\Steam)")));
  EXPECT_EQ(probe.calls().size(), 2u);

  // A list that cannot be read gives nothing; the drives come right after it.
  probe.forget();
  EXPECT_EQ(find_windows_pak(probe, reader_of(kVdf, std::nullopt)), std::nullopt);
  calls = probe.calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], kVdf);
  EXPECT_EQ(calls[1], pak_in_library(R"(C:\SteamLibrary)"));
  probe.forget();
  // A reader that throws is treated like an unreadable list: find_windows_pak still returns and
  // goes on to the drives.
  ReadFile throwing = [](const fs::path&) -> std::optional<std::string> {
    throw std::runtime_error("locked");
  };
  EXPECT_EQ(find_windows_pak(probe, throwing), std::nullopt);
  EXPECT_EQ(probe.calls().at(1), pak_in_library(R"(C:\SteamLibrary)"));
}

TEST(WindowsSearch, GamePassFolderComesAfterEverySteamPlaceAndDrivesCToE) {
  FakeProbe probe;
  const std::string game_pass =
      R"(F:\XboxGames\HaulVane\Content\paks\client\default\default_other.pak)";
  probe.files.insert(game_pass);
  // Only the F: Game Pass pak exists and the list file is absent, so the reader is never asked.
  EXPECT_EQ(find_windows_pak(probe, reader_of(kVdf, std::nullopt)), fs::path(game_pass));

  std::vector<std::string> calls = probe.calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), kVdf);  // not there, so not read
  EXPECT_EQ(calls.back(), game_pass);
  // Indexes 1 to 18 are the Steam places, all distinct and all under
  // steamapps\common\HaulVane\root.
  std::vector<std::string> steam(calls.begin() + 1, calls.begin() + 19);
  for (const std::string& c : steam) {
    EXPECT_NE(c.find(R"(\steamapps\common\HaulVane\root\)"), std::string::npos) << c;
  }
  EXPECT_EQ(std::set<std::string>(steam.begin(), steam.end()).size(), 18u);
  // The search stops at the hit, so the Game Pass part ends with F:\XboxGames\HaulVane\Content:
  // for each drive, Games comes before XboxGames, and Content before root.
  std::vector<std::string> game_pass_order(calls.begin() + 19, calls.end());
  const std::string tail = R"(\paks\client\default\default_other.pak)";
  std::vector<std::string> expected;
  for (const char* place : {R"(C:\Games\HaulVane\Content)", R"(C:\Games\HaulVane\root)",
                            R"(C:\XboxGames\HaulVane\Content)", R"(C:\XboxGames\HaulVane\root)",
                            R"(D:\Games\HaulVane\Content)", R"(D:\Games\HaulVane\root)",
                            R"(D:\XboxGames\HaulVane\Content)", R"(D:\XboxGames\HaulVane\root)",
                            R"(E:\Games\HaulVane\Content)", R"(E:\Games\HaulVane\root)",
                            R"(E:\XboxGames\HaulVane\Content)", R"(E:\XboxGames\HaulVane\root)",
                            R"(F:\Games\HaulVane\Content)", R"(F:\Games\HaulVane\root)",
                            R"(F:\XboxGames\HaulVane\Content)"}) {
    expected.push_back(place + tail);
  }
  EXPECT_EQ(game_pass_order, expected);
}

// ---------------------------------------------------------------- remembered pak

class PakMemoryTest : public ::testing::Test {
 protected:
  testing::TempDir tmp;
  std::shared_ptr<FakeProbe> probe = std::make_shared<FakeProbe>();
  // The fake probe goes into the environment, so every existence check the locator makes lands in
  // it.
  Environment env = [&] {
    Environment e = testing::make_test_environment(tmp.path());
    e.probe = probe;
    return e;
  }();
  AppPaths paths{env};
  Settings settings{paths};
  // Windows places are on (the first field, which the PakSearchScope test turns off) and the
  // library list is unreadable, so searches go straight to the drive places.
  GameLocator locator{env, paths, settings,
                      SearchScope{true, false, reader_of(kVdf, std::nullopt)}};

  // Gives a null Json when the key is not stored.
  Json stored(const char* key) const {
    JsonObject s = settings.load_settings();
    auto it = s.find(key);
    return it == s.end() ? Json() : it->value();
  }
};

TEST_F(PakMemoryTest, StoredPathWhoseFileExistsIsUsedWithoutSearching) {
  const std::string pak = R"(G:\Mine\default_other.pak)";
  probe->files.insert(pak);
  settings._update_setting("last_pak_path", Json(pak));
  EXPECT_EQ(locator._find_game_pak(), fs::path(pak));
  // One probe call, the stored path itself, and no search.
  EXPECT_EQ(probe->calls(), std::vector<std::string>{pak});
  // From now on the remembered path answers, even when the setting changes.
  settings._update_setting("last_pak_path", Json(R"(H:\Other\default_other.pak)"));
  probe->forget();
  // The locator keeps the found path in memory and asks only about it, ignoring the changed
  // setting.
  EXPECT_EQ(locator._find_game_pak(), fs::path(pak));
  EXPECT_EQ(probe->calls(), std::vector<std::string>{pak});
}

TEST_F(PakMemoryTest, StoredPathWhoseFileIsGoneIsPassedOverAndReplaced) {
  const std::string gone = R"(C:\Old\default_other.pak)";
  settings._update_setting("last_save_dir", Json("C:\\Saves"));
  settings._update_setting("last_pak_path", Json(gone));
  const std::string found = pak_in_library(R"(D:\SteamLibrary)");
  probe->files.insert(found);
  EXPECT_EQ(
      found,
      R"(D:\SteamLibrary\steamapps\common\HaulVane\root\paks\client\default\default_other.pak)");

  // The gone path is probed first; then the search runs, and its hit replaces the setting while
  // other settings stay.
  EXPECT_EQ(locator._find_game_pak(), fs::path(found));
  EXPECT_EQ(stored("last_pak_path"), Json(found));
  EXPECT_EQ(stored("last_save_dir"), Json("C:\\Saves"));
  std::vector<std::string> calls = probe->calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], gone);
  EXPECT_EQ(calls.back(), found);

  // When the remembered file goes too, the search runs again.
  probe->files.erase(found);
  const std::string moved = pak_in_library(R"(E:\SteamLibrary)");
  probe->files.insert(moved);
  EXPECT_EQ(locator._find_game_pak(), fs::path(moved));
  EXPECT_EQ(stored("last_pak_path"), Json(moved));
}

TEST_F(PakMemoryTest, NothingFoundLeavesSettingAndSearchesAgainNextTime) {
  const std::string gone = R"(C:\Old\default_other.pak)";
  settings._update_setting("last_pak_path", Json(gone));
  // A failed search keeps the stored path, so that path is tried first again next time.
  EXPECT_EQ(locator._find_game_pak(), std::nullopt);
  EXPECT_EQ(stored("last_pak_path"), Json(gone));

  const std::string later = R"(J:\Games\HaulVane\root\paks\client\default\default_other.pak)";
  probe->files.insert(later);
  EXPECT_EQ(locator._find_game_pak(), fs::path(later));
  EXPECT_EQ(stored("last_pak_path"), Json(later));
}

TEST_F(PakMemoryTest, SettingsFreeSearchNeitherReadsNorWritesTheSetting) {
  const std::string mine = R"(G:\Mine\default_other.pak)";
  const std::string disk = pak_in_library(R"(C:\SteamLibrary)");
  probe->files.insert(mine);
  probe->files.insert(disk);
  settings._update_setting("last_pak_path", Json(mine));
  // The setting's path exists but is not consulted; the drive search returns the pak under
  // C:\SteamLibrary and nothing is written.
  EXPECT_EQ(locator._find_game_pak_no_settings(), fs::path(disk));
  EXPECT_EQ(stored("last_pak_path"), Json(mine));
  // Nor does it fill the remembered path: the setting still answers first.
  EXPECT_EQ(locator._find_game_pak(), fs::path(mine));
}

TEST(PakSearchScope, WindowsPlacesAreNotProbedWhenSwitchedOff) {
  testing::TempDir tmp;
  auto probe = std::make_shared<FakeProbe>();
  Environment env = testing::make_test_environment(tmp.path());
  env.probe = probe;
  AppPaths paths{env};
  Settings settings{paths};
  // Windows places are switched off; with no other source, the search makes no probe at all.
  GameLocator locator{env, paths, settings, SearchScope{false, false, {}}};
  EXPECT_EQ(locator._find_game_pak_no_settings(), std::nullopt);
  EXPECT_TRUE(probe->calls().empty());
}

// ---------------------------------------------------------------- Proton layout

// A Steam install in a temp home: its root `steam_below_home` (by default
// ~/.local/share/Steam, with ~/.steam/steam linking to it as native Steam
// does), a second library (an SD card) listed in libraryfolders.vdf, the game
// in the second library and its Proton prefix with the saves in the first.
struct ProtonLayout {
  // home and steam locate the install; card is the second library; prefix_base is the folder that
  // holds per-user save folders; save is one user's save folder; pak is the game pak on the card.
  fs::path home, steam, card, prefix_base, save, pak;

  explicit ProtonLayout(const fs::path& root, bool native_link = true,
                        const fs::path& steam_below_home = ".local/share/Steam") {
    home = root / "home";
    steam = home / steam_below_home;
    card = root / "media" / "card";
    // A compatdata prefix under another number, so the search must pick the game's own prefix
    // folder.
    fs::create_directories(steam / "steamapps" / "compatdata" / "228980" / "pfx");  // other game
    if (native_link) {
      fs::create_directories(home / ".steam");
      // ~/.steam/steam is a symlink to the root, as native Steam has it.
      fs::create_symlink(steam, home / ".steam" / "steam");
    }
    // The list names both libraries by absolute path: the root itself and the card.
    put(steam / "steamapps" / "libraryfolders.vdf",
        "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + steam.string() +
            "\"\n\t}\n\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" + card.string() + "\"\n\t}\n}\n");
    prefix_base = steam / "steamapps" / "compatdata" / "1465360" / "pfx" / "drive_c" / "users" /
                  "steamuser" / "AppData" / "Local" / "Mirewood" / "HaulVaneGame" / "storage" /
                  "steam" / "user";
    save = prefix_base / "76561198000000001" / "Main" / "save";
    fs::create_directories(save / "slot_1");
    pak = card / "steamapps" / "common" / "HaulVane" / "root" / "paks" / "client" / "default" /
          "default_other.pak";
    // Starts with the zip signature bytes, as a real pak does.
    put(pak, "PK\x03\x04");
  }
};

TEST(ProtonSearch, LibrariesAreTheRootsAndTheListedOnesEachOnce) {
  testing::TempDir tmp;
  ProtonLayout layout(tmp.path());
  RealPathProbe probe;
  ReadFile read = [](const fs::path& p) { return read_file_bytes(p); };
  std::vector<fs::path> libraries = linux_steam_libraries(layout.home, probe, read);
  // ~/.steam/steam and ~/.local/share/Steam (also listed) are one library.
  ASSERT_EQ(libraries.size(), 2u);
  EXPECT_EQ(libraries[0], layout.home / ".steam" / "steam");
  EXPECT_EQ(libraries[1], layout.card);
  EXPECT_EQ(find_proton_pak(libraries, probe), layout.pak);
  EXPECT_EQ(proton_save_bases(libraries, probe),
            std::vector<fs::path>{layout.home / ".steam" / "steam" /
                                  layout.prefix_base.lexically_relative(layout.steam)});

  testing::TempDir empty;
  // A home with no Steam root gives no library.
  EXPECT_TRUE(linux_steam_libraries(empty.path(), probe, read).empty());
}

// The native roots, then the Flatpak's and the Snap's.
const char* const kSteamRoots[] = {
    ".steam/steam",
    ".local/share/Steam",
    ".var/app/com.valvesoftware.Steam/.local/share/Steam",
    ".var/app/com.valvesoftware.Steam/data/Steam",
    "snap/steam/common/.local/share/Steam",
    "snap/steam/common/.steam/steam",
};

TEST(ProtonSearch, EachSteamRootAloneGivesItsLibrariesGamePakAndSaves) {
  RealPathProbe probe;
  ReadFile read = [](const fs::path& p) { return read_file_bytes(p); };
  for (const char* below : kSteamRoots) {
    SCOPED_TRACE(below);
    testing::TempDir tmp;
    // No symlink, so each root stands alone, and the card from its list follows it.
    ProtonLayout layout(tmp.path(), false, below);
    const std::vector<fs::path> libraries = linux_steam_libraries(layout.home, probe, read);
    EXPECT_EQ(libraries, (std::vector<fs::path>{layout.steam, layout.card}));
    EXPECT_EQ(find_proton_pak(libraries, probe), layout.pak);
    EXPECT_EQ(proton_save_bases(libraries, probe), std::vector<fs::path>{layout.prefix_base});
  }
}

TEST(ProtonSearch, AllSteamRootsAreTriedNativeFirst) {
  testing::TempDir tmp;
  const fs::path home = tmp.path() / "home";
  std::vector<fs::path> expected;
  for (const char* below : kSteamRoots) {
    // Each root needs only a steamapps folder to count; with no list, none adds a card, and the
    // result keeps kSteamRoots' order.
    fs::create_directories(home / below / "steamapps");
    expected.push_back(home / below);
  }
  RealPathProbe probe;
  ReadFile read = [](const fs::path& p) { return read_file_bytes(p); };
  EXPECT_EQ(linux_steam_libraries(home, probe, read), expected);
}

class ProtonServerTest : public ::testing::Test {
 protected:
  testing::TempDir tmp;
  ProtonLayout layout{tmp.path()};

  // The machine of a Linux player: no LOCALAPPDATA, the real file system.
  Environment linux_env() {
    Environment env = testing::make_test_environment(tmp.path());
    // No LOCALAPPDATA, so the save search has only the Proton prefixes to use.
    env.local_appdata.reset();
    env.home = layout.home;
    return env;
  }
  // Gives a null Json when there is no response; otherwise it parses the body, and the status is
  // expected to be 200.
  static Json get(testing::TestServer& server, const char* route) {
    auto r = server.client().Get(route);
    EXPECT_TRUE(r);
    if (!r) return nullptr;
    EXPECT_EQ(r->status, 200) << r->body;
    return json_text::parse(r->body);
  }
};

TEST_F(ProtonServerTest, BothSearchesFindTheProtonInstallAndTheReportNamesIt) {
  testing::TestServer server(linux_env());
  GameLocator& locator = server.editor().locator();
  // canonical is applied on both sides because the found path may go through the ~/.steam/steam
  // symlink.
  EXPECT_EQ(fs::canonical(locator.find_save_dir().value()), fs::canonical(layout.save));
  EXPECT_EQ(locator._find_game_pak(), layout.pak);
  // The search that reads settings stored what it found.
  EXPECT_EQ(server.editor().settings().load_settings().at("last_pak_path"),
            Json(layout.pak.string()));

  Json info = get(server, "/api/save_path_info");
  EXPECT_EQ(info.at("base_source"), Json("proton"));
  EXPECT_EQ(fs::canonical(std::string(info.at("base").as_string())),
            fs::canonical(layout.prefix_base));
  EXPECT_EQ(info.at("base_exists"), Json(true));
  // The user folder's name is reported as steam_id.
  EXPECT_EQ(info.at("steam_id"), Json("76561198000000001"));
  EXPECT_EQ(fs::canonical(std::string(info.at("resolved").as_string())),
            fs::canonical(layout.save));
  EXPECT_EQ(info.at("resolved_exists"), Json(true));

  Json pak = get(server, "/api/vehicle/pak_path_info");
  EXPECT_EQ(pak, json_text::parse(R"({"found": true, "path": ")" + layout.pak.string() + "\"}"));
}

TEST_F(ProtonServerTest, LocalAppDataIsTriedFirstAndProtonWhenItHoldsNoSave) {
  Environment env = linux_env();
  const fs::path local = tmp.path() / "LocalAppData";
  env.local_appdata = local;
  const fs::path base = local / "Mirewood" / "HaulVaneGame" / "storage" / "steam" / "user";
  // The LocalAppData base exists, but its one user has no Main/save, so the Proton save is chosen.
  fs::create_directories(base / "111" / "Main");  // a user without saves
  testing::TestServer server(std::move(env));

  EXPECT_EQ(fs::canonical(server.editor().locator().find_save_dir().value()),
            fs::canonical(layout.save));
  EXPECT_EQ(get(server, "/api/save_path_info").at("base_source"), Json("proton"));

  // Once a LocalAppData user has a save, the next call chooses it: the choice is made again on
  // each call rather than kept.
  fs::create_directories(base / "222" / "Main" / "save");
  EXPECT_EQ(server.editor().locator().find_save_dir(), base / "222" / "Main" / "save");
  Json info = get(server, "/api/save_path_info");
  EXPECT_EQ(info.at("base_source"), Json("localappdata"));
  EXPECT_EQ(info.at("base"), Json(base.string()));
  EXPECT_EQ(info.at("steam_id"), Json("222"));
}

// ---------------------------------------------------------------- save folder report

TEST(SavePathInfo, ReportsTheChosenUserFolderOrNothing) {
  struct Case {
    const char* what;
    // Folders made below the base; the empty string makes just the base itself, with no user.
    std::vector<std::string> folders;  // below the base; "" makes the base alone
    bool base_exists;
    std::optional<std::string> steam_id;
    bool resolved_exists;
  } cases[] = {
      {"no base", {}, false, std::nullopt, false},
      {"base without users", {""}, true, std::nullopt, false},
      {"a user without Main/save", {"765/Main"}, true, "765", false},
      {"the first user with Main/save wins over earlier ones without",
       {"100/Other", "200/Main/save", "300/Main/save"},
       true,
       "200",
       true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    testing::TempDir tmp;
    Environment env = testing::make_test_environment(tmp.path());
    const fs::path base =
        *env.local_appdata / "Mirewood" / "HaulVaneGame" / "storage" / "steam" / "user";
    for (const std::string& f : k.folders) fs::create_directories(base / f);
    // A plain file beside the user folders; the expected reports are those of the folders alone.
    if (!k.folders.empty()) put(base / "a_file_sorts_first", "");
    testing::TestServer server(std::move(env));
    auto r = server.client().Get("/api/save_path_info");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200);
    Json info = json_text::parse(r->body);
    const JsonObject& o = info.as_object();
    // The report always has six members; steam_id and resolved are null when no user folder is
    // found.
    EXPECT_EQ(o.size(), 6u) << r->body;
    EXPECT_EQ(o.at("base"), Json(base.string()));
    EXPECT_EQ(o.at("base_source"), Json("localappdata"));
    EXPECT_EQ(o.at("base_exists"), Json(k.base_exists));
    EXPECT_EQ(o.at("resolved_exists"), Json(k.resolved_exists));
    // A user folder without a save is still named, and a user holding Main/save wins over earlier
    // ones without: folders 100, 200 and 300 give 200.
    if (k.steam_id) {
      EXPECT_EQ(o.at("steam_id"), Json(*k.steam_id));
      EXPECT_EQ(o.at("resolved"), Json((base / *k.steam_id / "Main" / "save").string()));
    } else {
      EXPECT_TRUE(o.at("steam_id").is_null());
      EXPECT_TRUE(o.at("resolved").is_null());
    }
    // find_save_dir returns a value only when the resolved folder exists.
    EXPECT_EQ(server.editor().locator().find_save_dir().has_value(), k.resolved_exists);
  }
}

TEST(SavePathInfo, WithoutLocalAppDataTheBaseIsRelativeAndNoSaveIsFound) {
  testing::TempDir tmp;
  Environment env = testing::make_test_environment(tmp.path());
  // Without LOCALAPPDATA the base is the bare relative path, and its source is reported as
  // relative.
  env.local_appdata.reset();
  testing::TestServer server(std::move(env));
  EXPECT_EQ(server.editor().locator().find_save_dir(), std::nullopt);
  auto r = server.client().Get("/api/save_path_info");
  ASSERT_TRUE(r);
  Json info = json_text::parse(r->body);
  EXPECT_EQ(info.at("base"),
            Json((fs::path("Mirewood") / "HaulVaneGame" / "storage" / "steam" / "user").string()));
  EXPECT_EQ(info.at("base_source"), Json("relative"));
}

// ---------------------------------------------------------------- set-path route

class SetPakPathTest : public ::testing::Test {
 protected:
  testing::TempDir tmp;
  testing::TestServer server{testing::make_test_environment(tmp.path())};
  fs::path dir = tmp.path() / "files";

  httplib::Result post(const std::string& body) {
    return server.client().Post("/api/vehicle/set_pak_path", body, "application/json");
  }
  // Request body {"path": ...} for the given path.
  static std::string body_for(const fs::path& p) {
    return json_text::answer(JsonObject{{"path", p.string()}});
  }
  Json setting() {
    JsonObject s = server.editor().settings().load_settings();
    auto it = s.find("last_pak_path");
    return it == s.end() ? Json() : it->value();
  }
};

TEST_F(SetPakPathTest, EveryRefusalAnswersExactlyAndChangesNothing) {
  const fs::path good = dir / "good" / "default_other.pak";
  // Eight bytes that start with the zip signature: the accepted pak, which every refusal must
  // leave in place.
  put(good, std::string("PK\x03\x04rest", 8));
  put(dir / "text.pak", "not an archive");
  // One byte, zero bytes and plain text are all refused as not a pak, while the two bytes "PK" are
  // accepted in the next test.
  put(dir / "one.pak", "P");
  put(dir / "empty.pak", "");
  put(dir / "pk.PAK", "PK\x03\x04");
  fs::create_directories(dir / "folder.pak");
  put(dir / "locked.pak", "PK\x03\x04");
  // No permissions, so opening the file fails for a non-root user.
  fs::permissions(dir / "locked.pak", fs::perms::none);

  // The good path goes in first, so each refusal can be shown to keep it.
  auto r = post(body_for(good));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200);
  EXPECT_EQ(r->body, json_text::answer(JsonObject{{"ok", true}, {"path", good.string()}}));
  EXPECT_EQ(setting(), Json(good.string()));

  // Answers are compared byte for byte, including the trailing newline.
  const std::string invalid = "{\"error\":\"Invalid path\"}\n";
  const std::string not_found =
      "{\"error\":\"File not found. If using Game Pass, the path may be different.\","
      "\"hint\":\"Try: [YourDrive]:\\\\Games\\\\HaulVane\\\\Content\\\\paks\\\\client\\\\default\"}"
      "\n";
  const std::string not_pak =
      "{\"error\":\"File is not a valid PAK (may be corrupted or encrypted by Game Pass DRM)\"}\n";
  const std::string denied =
      "{\"error\":\"Permission denied. The Game Pass folder may be protected.\",\"hint\":\"Try "
      "pasting the path manually or copying default_other.pak to your Desktop first.\"}\n";
  struct Case {
    const char* what;
    std::string body;
    int status;
    std::string answer;
    // Set for the cases that depend on file permissions.
    bool needs_non_root = false;
  } cases[] = {
      {"no member", "{}", 400, invalid},
      {"JSON null body", "null", 400, invalid},
      {"null path", "{\"path\":null}", 400, invalid},
      {"empty path", "{\"path\":\"\"}", 400, invalid},
      {"not a text", "{\"path\":5}", 400, invalid},
      {"upper-case suffix", body_for(R"(C:\x\default_other.PAK)"), 400, invalid},
      {"upper-case suffix of an existing archive", body_for(dir / "pk.PAK"), 400, invalid},
      {"suffix not at the end", body_for(dir / "x.pak.bak"), 400, invalid},
      {"a NUL that would hide the real name",
       body_for(good.string() + std::string(1, '\0') + ".pak"), 400, invalid},
      {"missing file", body_for(dir / "missing.pak"), 400, not_found},
      {"missing folder", body_for(dir / "nowhere" / "default_other.pak"), 400, not_found},
      {"text file", body_for(dir / "text.pak"), 400, not_pak},
      {"one byte", body_for(dir / "one.pak"), 400, not_pak},
      {"empty file", body_for(dir / "empty.pak"), 400, not_pak},
      {"a folder", body_for(dir / "folder.pak"), 400,
       "{\"error\":\"Cannot access file: Is a directory\"}\n"},
      {"a name too long for the file system", body_for(dir / (std::string(300, 'n') + ".pak")), 400,
       "{\"error\":\"Cannot access file: File name too long\"}\n"},
      {"unreadable file", body_for(dir / "locked.pak"), 403, denied, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Root bypasses permission bits, so the locked file would open and the case would not be
    // refused.
    if (k.needs_non_root && ::geteuid() == 0) continue;  // permissions do not bind root
    auto res = post(k.body);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, k.status);
    EXPECT_EQ(res->body, k.answer);
    // After each refusal, both the setting and the locator's answer are still the good path.
    EXPECT_EQ(setting(), Json(good.string()));
    EXPECT_EQ(server.editor().locator()._find_game_pak(), good);
  }
}

TEST_F(SetPakPathTest, AcceptedPathAnswersEveryLaterSearchAndSurvivesARestart) {
  auto info = [&](testing::TestServer& s) {
    auto r = s.client().Get("/api/vehicle/pak_path_info");
    EXPECT_TRUE(r);
    return r ? json_text::parse(r->body) : Json();
  };
  // Before any path is set, the report says not found, with a null path.
  EXPECT_EQ(info(server), json_text::parse(R"({"found": false, "path": null})"));

  const fs::path pak = dir / "copy" / "default_other.pak";
  // Just the two bytes "PK" pass the archive check.
  put(pak, "PK");
  auto r = post(body_for(pak));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(server.editor().locator()._find_game_pak(), pak);
  EXPECT_EQ(info(server).at("path"), Json(pak.string()));

  // A new process finds it through the setting.
  testing::TestServer next{testing::make_test_environment(tmp.path())};
  // A second server over the same tmp reads the stored setting and reports the path as found.
  EXPECT_EQ(info(next), json_text::parse(R"({"found": true, "path": ")" + pak.string() + "\"}"));
}

// ---------------------------------------------------------------- migration

TEST_F(ProtonServerTest, MigrationRunsOnceWithTheseSearchesAndAgainAfterAFailure) {
  // Earlier versions kept backups in <save dir>/BACKUP and beside the pak.
  put(layout.save / "BACKUP" / "slot_1_old" / "CompleteSave", "old save");
  put(layout.pak.parent_path() / "VEHICLE_BACKUPS" / "scout_2024-01-01_save" / "changelog.json",
      "{}");
  Environment env = linux_env();
  AppPaths paths{env};
  Settings settings{paths};
  // No search scope is given, so the locator's default applies.
  GameLocator locator{env, paths, settings};
  // The app's root folder, where backups/ and the .migrated marker go.
  const fs::path root = paths.root();

  // The save side fails while backups/ cannot be made: no marker, so it runs again.
  put(root / "backups", "a file in the way");
  // A plain file named backups blocks the copy; the call throws, writes no marker and does not
  // count as done for this process.
  EXPECT_THROW(locator.run_backup_migration_once(), std::exception);
  EXPECT_FALSE(fs::exists(root / ".migrated"));
  fs::remove(root / "backups");

  locator.run_backup_migration_once();
  // The save backup is copied to backups/save and the vehicle backup beside the pak to
  // backups/vehicle, and then the marker is written.
  EXPECT_EQ(read_file_bytes(root / "backups" / "save" / "slot_1_old" / "CompleteSave"), "old save");
  EXPECT_TRUE(fs::exists(root / "backups" / "vehicle" / "scout_2024-01-01_save"));
  EXPECT_TRUE(fs::exists(root / ".migrated"));
  // The settings-free search was used: nothing was stored.
  EXPECT_FALSE(settings.load_settings().contains("last_pak_path"));

  // Done for this process: even without the marker nothing more is copied.
  fs::remove(root / ".migrated");
  put(layout.save / "BACKUP" / "later" / "CompleteSave", "later");
  // A second call in the same process copies nothing and writes no marker, even after the marker
  // was removed.
  locator.run_backup_migration_once();
  EXPECT_FALSE(fs::exists(root / "backups" / "save" / "later"));
  EXPECT_FALSE(fs::exists(root / ".migrated"));
}

}  // namespace
}  // namespace haulvane::discovery
