// What the Saves screen reads besides the save view: the card of each slot
// before it is opened, which per-map files of a loaded slot read as reset, and
// the backup made before a world reset, named for it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/files.h"
#include "core/json_text.h"
#include "save/ssf1_codec.h"
#include "support/http_answer.h"
#include "support/save_fixture.h"
#include "support/test_env.h"

namespace haulvane::save {
namespace {

namespace fs = std::filesystem;
using testing::Answer;

// The one map whose per-map files the reset test writes and whose entry map_of picks out of a load
// answer.
constexpr const char* kMap = "rb_map_01_storm_preparation";

// An SSF1 map file whose payload is `head` 16 bytes, then `rest`.
std::string map_file(const std::string& rest) {
  // Every map file the tests write shares these 16 leading bytes, so only `rest` tells a file that
  // reads as reset from one that does not.
  return encode_ssf1_raw("SSF1", std::string(16, '\x07') + rest);
}

// Each test gets its own temporary folder and server, with three slots: a readable save, a file
// that fails to parse, and an empty folder.
class SaveScreenRoutes : public ::testing::Test {
 protected:
  // tmp_ is declared before server_, so it is constructed first and its path already exists when
  // the test environment is built from it.
  SaveScreenRoutes() : server_(testing::make_test_environment(tmp_.path())) {
    saves_ = tmp_.path() / "saves";
    testing::write_save(saves_ / "SLOT_1" / "CompleteSave", json_text::parse(R"({"SslValue": {
      "companyName": "Dune Haulers", "money": 2500000, "xp": 1234,
      "saveTimeSerializable": {"year": 2025, "month": 3, "day": 1, "hours": 9, "minutes": 5}}})"));
    fs::create_directories(saves_ / "SLOT_2");
    atomic_write(saves_ / "SLOT_2" / "CompleteSave", "not a save");
    fs::create_directories(saves_ / "SLOT_3");  // started, never saved
    // The server must be pointed at the saves folder before any other route can find the slots.
    EXPECT_EQ(post("/api/set_dir", json_text::compact(JsonObject{{"dir", saves_.string()}})).status,
              200);
  }

  Answer get(const std::string& path) { return testing::http_get(server_, path); }
  Answer post(const std::string& path, const std::string& body) {
    return testing::http_post(server_, path, body);
  }
  // Throws rather than returning a fallback, so a load answer that lacks kMap fails the test
  // instead of checking the wrong entry.
  const JsonObject& map_of(const Answer& view) {
    for (const Json& m : view.body.at("maps").as_array()) {
      if (m.at("id") == kMap) return m.as_object();
    }
    throw std::runtime_error("map missing");
  }

  testing::TempDir tmp_;
  testing::TestServer server_;
  fs::path saves_;
};

TEST_F(SaveScreenRoutes, SlotCardsSummariseEachSaveWithoutOpeningIt) {
  Answer a = get("/api/slot_summaries");
  ASSERT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(a.body.at("save_dir"), Json(saves_.string()));
  const JsonArray& cards = a.body.at("slots").as_array();
  // One card per slot folder, in name order, which the index checks below rely on.
  ASSERT_EQ(cards.size(), 3u);
  // saveTime joins the saveTimeSerializable parts as year-month-day, two spaces, then
  // hours:minutes, with month, day, hours and minutes padded to two digits.
  EXPECT_EQ(cards[0].at("summary"), json_text::parse(R"({"companyName": "Dune Haulers",
    "money": 2500000, "xp": 1234, "saveTime": "2025-03-01  09:05"})"));
  EXPECT_TRUE(cards[0].at("modified").is_string());
  EXPECT_EQ(cards[1].at("name"), "SLOT_2");
  EXPECT_TRUE(cards[1].at("summary").is_null()) << "an unreadable save has no summary";
  EXPECT_TRUE(cards[1].at("modified").is_string());
  // A folder with no CompleteSave gives null for modified as well, unlike SLOT_2, whose file
  // exists but does not parse.
  EXPECT_EQ(cards[2], json_text::parse(R"({"name": "SLOT_3", "summary": null, "modified": null})"));
  // Reading the cards is no load: the slot cannot be saved yet.
  EXPECT_EQ(post("/api/save/SLOT_1", "{}").body.at("error"), Json("Slot not loaded"));
}

TEST_F(SaveScreenRoutes, LoadedMapsSayWhichOfTheirFilesReadAsReset) {
  const fs::path slot = saves_ / "SLOT_1";
  const std::string map(kMap);
  struct Case {
    const char* what;
    std::string fog;      // "" for no file
    std::string terrain;  // the _terraforming file
    std::string deform;   // the _terrain_deform file
    bool fog_reset, terrain_reset;
  };
  // A map reads as reset only when its files hold all-zero rests: one nonzero terrain file keeps
  // terrain unset, and a missing or unparseable fog file is not a reset.
  const Case cases[] = {
      {"explored, deformed", map_file("\x01\x02"), map_file("\x03"), "", false, false},
      {"reset by the editor", map_file(std::string(40, '\0')), map_file(std::string(8, '\0')),
       map_file(std::string(3, '\0')), true, true},
      {"one of two terrain files reset", "", map_file(std::string(8, '\0')), map_file("x"), false,
       false},
      {"an unreadable file", "not a container", "", "", false, false},
  };
  // Clearing all three files first keeps one case's files from leaking into the next; fs::remove
  // on a missing file returns false instead of throwing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* suffix : {"_fog_of_war", "_terraforming", "_terrain_deform"}) {
      fs::remove(slot / (map + suffix));
    }
    if (!c.fog.empty()) atomic_write(slot / (map + "_fog_of_war"), c.fog);
    if (!c.terrain.empty()) atomic_write(slot / (map + "_terraforming"), c.terrain);
    if (!c.deform.empty()) atomic_write(slot / (map + "_terrain_deform"), c.deform);
    Answer view = get("/api/load/SLOT_1");
    ASSERT_EQ(view.status, 200) << view.text;
    const JsonObject& m = map_of(view);
    EXPECT_EQ(m.at("fogReset"), c.fog_reset);
    EXPECT_EQ(m.at("terrainReset"), c.terrain_reset);
    // No _extrusion file is ever written, so extrusionReset stays false in every case.
    EXPECT_EQ(m.at("extrusionReset"), false) << "no extrusion files";
  }

  // What a fog reset leaves behind reads as reset.
  atomic_write(slot / (map + "_fog_of_war"), map_file("explored"));
  // After the fog is cleared for the listed level, its fog file is rewritten, and the next load
  // reads it as reset.
  ASSERT_EQ(post("/api/clear_fog",
                 json_text::compact(JsonObject{{"slot", "SLOT_1"}, {"levels", JsonArray{kMap}}}))
                .status,
            200);
  EXPECT_EQ(map_of(get("/api/load/SLOT_1")).at("fogReset"), true);
}

TEST_F(SaveScreenRoutes, ABackupBeforeAWorldResetIsNamedForIt) {
  Answer a = post("/api/backup/SLOT_1", R"({"before": "world_reset"})");
  ASSERT_EQ(a.status, 200) << a.text;
  // Only the file name is compared; the folder part depends on the test environment.
  const std::string name = fs::path(std::string(a.body.at("path").as_string())).filename();
  // kTestStamp is the environment's fixed time stamp, so the name is predictable; "world_reset"
  // adds the _prereset suffix.
  EXPECT_EQ(name, std::string("SLOT_1_") + testing::kTestStamp + "_prereset");
  // Any other "before" value gives the plain name, without a suffix.
  Answer plain = post("/api/backup/SLOT_1", R"({"before": "something else"})");
  EXPECT_EQ(fs::path(std::string(plain.body.at("path").as_string())).filename(),
            std::string("SLOT_1_") + testing::kTestStamp);

  const Answer list = get("/api/list_backups");
  const JsonArray& backups = list.body.at("backups").as_array();
  // Both backups share a slot and a stamp, yet both are listed, since the suffix keeps their names
  // apart.
  ASSERT_EQ(backups.size(), 2u);
  for (const Json& b : backups) {
    EXPECT_EQ(b.at("slot"), "SLOT_1");
    EXPECT_EQ(b.at("kind"), "manual") << "the list's kinds stay as they were";
  }
}

}  // namespace
}  // namespace haulvane::save
