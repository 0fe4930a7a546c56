// Wheel models and the tire catalogue: the text search of a wheel file, the
// list over an archive with its cache, model keys, track names, the catalogue
// answer, and that every picture the table names is in the assets folder and
// served.

#include "vehicle/wheel_models.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/files.h"
#include "core/json_text.h"
#include "support/game_env.h"
#include "support/http_answer.h"
#include "support/test_env.h"
#include "support/zip_fixture.h"

namespace haulvane::vehicle {
namespace {

namespace fs = std::filesystem;
using testing::truck;

// The cases fix how a wheel file's text is searched. The name is the first quoted nameTpl, so a
// later one is taken when an earlier one is not quoted. Width, radius and mass come from the first
// prop_truck_wheel block only up to its first closing brace. A negative value is skipped for a
// later one, and a key that merely ends in the field name also counts. An empty name or a
// malformed number makes the whole text yield no model.
TEST(WheelModelText, TheNameAndTheFirstValuesOfTheWheelBlock) {
  struct Case {
    const char* what;
    const char* text;
    // std::nullopt means the text yields no model at all; inside a WheelModel, {} marks a field
    // the text does not give.
    std::optional<WheelModel> want;
  } cases[] = {
      {"plain",
       "nameTpl = \"w_a\"\nprop_truck_wheel = {\n width = 0.5\n radius = 1.25\n mass = 80\n}",
       WheelModel{"w_a", 0.5, 1.25, 80.0}},
      {"no spaces, later nameTpl after a broken one",
       "nameTpl = 5\nnameTpl=\"w_b\" prop_truck_wheel={radius=2}", WheelModel{"w_b", {}, 2.0, {}}},
      {"an empty name is no name", "nameTpl = \"\" width", std::nullopt},
      {"values after the first } are not the block's",
       "nameTpl = \"w_c\" prop_truck_wheel = { x = { } width = 3 }", WheelModel{"w_c", {}, {}, {}}},
      {"a negative value is passed over for a later one; a key ending in the name matches",
       "nameTpl = \"w_d\" prop_truck_wheel = { width = -1 maxwidth = 4 }",
       WheelModel{"w_d", 4.0, {}, {}}},
      {"a run that is no number spoils the file",
       "nameTpl = \"w_e\" prop_truck_wheel = { mass = 1.2.3 }", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<WheelModel> got = wheel_model_of_text(c.text);
    // Asserting first means the dereferences below never touch an empty optional; when both are
    // empty there is nothing more to compare.
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.what;
    if (!got) continue;
    EXPECT_EQ(got->name, c.want->name) << c.what;
    EXPECT_EQ(got->width, c.want->width) << c.what;
    EXPECT_EQ(got->radius, c.want->radius) << c.what;
    EXPECT_EQ(got->mass, c.want->mass) << c.what;
  }
}

// A single leading "base_" is removed, so "base_base_x" keeps one. Then at most one listed ending
// is removed: "kronenwerk_l34_cargo_dozer_res" loses "_dozer_res" but keeps "_cargo", and
// "mule_t1_trailblazer" matches no ending and stays whole.
TEST(ModelKeys, OneLeadingBaseAndTheFirstMatchingEndingGo) {
  struct Case {
    const char* vid;
    const char* key;
  } cases[] = {
      {"tuz_119lynx", "tuz_119lynx"},
      {"tuz_119lynx_scout_new", "tuz_119lynx"},
      {"base_tuz_119lynx_scout_new", "tuz_119lynx"},
      {"base_base_x", "base_x"},
      {"voron_3327_cargo_res", "voron_3327"},
      {"mule_t1_crane_cargo_res", "mule_t1"},
      {"kronenwerk_l34_cargo_dozer_res", "kronenwerk_l34_cargo"},
      {"epec_tc305_heavy_crane_res", "epec_tc305_heavy"},
      {"wayfarer_st7050_cargo_main", "wayfarer_st7050"},
      {"step_pike_new_res", "step_pike_new"},
      {"mule_t1_trailblazer", "mule_t1_trailblazer"},
  };
  for (const Case& c : cases) EXPECT_EQ(_vid_to_model_key(c.vid), c.key) << c.vid;
  // Pins the ending list at 52 entries, so adding or dropping one must be matched here.
  EXPECT_EQ(vid_strip_suffixes().size(), 52u);
}

// Display names split on underscores, drop every "wheel" word and recase the rest, as
// "wheel_ASPHALT_roller_wheel_big" becoming "Asphalt Roller Big" shows.
TEST(Tracks, NamesAndDisplayTexts) {
  EXPECT_EQ(track_display_name("wheel_tracks_2x"), "Tracks 2X");
  EXPECT_EQ(track_display_name("wheel_ASPHALT_roller_wheel_big"), "Asphalt Roller Big");
  // Track detection ignores case ("DOZER_TRACK") and also accepts katok, asphalt and roller names;
  // an ordinary mud wheel is not a track.
  for (const char* name :
       {"wheel_tracks_2x", "DOZER_TRACK", "wheel_katok_drum", "asphalt_a", "the_roller"}) {
    EXPECT_TRUE(is_track_model(name)) << name;
  }
  EXPECT_FALSE(is_track_model("wheel_mud_big"));
}

TEST(TireCatalogue, EveryPictureOnceWithTheKeyItWasFirstMetUnder) {
  const std::vector<WheelModel> models = {{"wheel_mud", 0.5, 1.0, 90.0},
                                          {"wheel_tracks_2x", 0.8, std::nullopt, 400.0}};
  const JsonObject a = tire_catalog("step_39331pike_light_transporter_res", models);
  const JsonArray& tires = a.at("tires").as_array();
  // The table holds 44 entries but only 40 distinct pictures, so four entries repeat a picture;
  // each picture is listed once, under the key it first appears with.
  EXPECT_EQ(tires.size(), 40u);
  std::set<std::string> files;
  for (const Json& t : tires) {
    const std::string file(t.at("file").as_string());
    files.insert(file);
    EXPECT_EQ(t.at("url"), Json("/assets/tires/tires_new/" + file));
    // StepPike pictures keep "step_pike" as their key even though the asked vehicle's key is
    // "step_39331pike".
    if (file.find("StepPike") != std::string::npos) {
      EXPECT_EQ(t.at("model_key"), "step_pike");
    }
  }
  EXPECT_EQ(files.size(), 40u);
  // An entry without a position carries "pos": null rather than leaving the field out.
  EXPECT_EQ(tires[0], json_text::parse(R"({"file": "tires_0000_Tuz119Lynx.png",
    "url": "/assets/tires/tires_new/tires_0000_Tuz119Lynx.png", "display": "Tuz 119 Lynx",
    "pos": null, "model_key": "tuz_119lynx"})"));
  EXPECT_EQ(a.at("model_key"), "step_39331pike");
  EXPECT_EQ(a.at("vehicle_defaults"), json_text::parse(R"({"tires_0012_StepPike_Fronttire.png":
    "front", "tires_0013_StepPike_Backtire.png": "back"})"));
  // Only track models reach "tracks", so wheel_mud is left out; a missing radius is written as
  // null.
  EXPECT_EQ(a.at("tracks"), json_text::parse(R"([{"nameTpl": "wheel_tracks_2x",
    "display": "Tracks 2X", "width": 0.8, "radius": null, "mass": 400.0}])"));
  // A vehicle with no table entry still gets a "vehicle_defaults" object, but an empty one.
  EXPECT_EQ(tire_catalog("nobody_new", {}).at("vehicle_defaults"), JsonObject{});
  // The table: 30 keys, 44 entries.
  std::size_t entries = 0;
  // Sums the entry lists over all keys, for the 30-key, 44-entry count below.
  for (const TireModel& m : tire_image_map()) entries += m.entries.size();
  EXPECT_EQ(tire_image_map().size(), 30u);
  EXPECT_EQ(entries, 44u);
}

// Every catalogue URL must answer 200 with a PNG type and body. The folder's file set must equal
// the table's, so a picture on disk with no table entry, or the reverse, fails.
TEST(TirePictures, TheTableNamesExactlyThePicturesTheAssetsHoldAndEachIsServed) {
  testing::TempDir tmp;
  testing::TestServer server(testing::make_test_environment(tmp.path()));
  const fs::path folder = testing::source_resources() / "assets" / "tires" / "tires_new";
  std::set<std::string> table;
  const JsonObject catalogue = tire_catalog("x", {});
  for (const Json& t : catalogue.at("tires").as_array()) {
    table.insert(std::string(t.at("file").as_string()));
    const std::string url(t.at("url").as_string());
    const httplib::Result r = server.client().Get(url);
    ASSERT_TRUE(r) << url;
    EXPECT_EQ(r->status, 200) << url;
    EXPECT_EQ(r->get_header_value("Content-Type"), "image/png") << url;
    // The body must begin with the eight-byte PNG file signature.
    EXPECT_TRUE(r->body.starts_with("\x89PNG\r\n\x1a\n")) << url;
  }
  const std::vector<std::string> held = testing::sorted_names_in(folder);
  EXPECT_EQ(std::set<std::string>(held.begin(), held.end()), table);
}

// models() fetches the wheel list from the running server; wheel() builds a wheel file with the
// given name and radius, and a fixed width of 0.5 and mass of 70.
class WheelModels : public testing::ResourcesServerTest {
 protected:
  Json models() { return testing::http_get(server_, "/api/wheel_models").body; }
  static std::string wheel(const std::string& name, const std::string& radius) {
    return "properties = { geom = { nameTpl = \"" + name +
           "\" } prop_truck_wheel = { width = 0.5 radius = " + radius + " mass = 70 } }";
  }
};

TEST_F(WheelModels, ReadOnceFromTheWheelFilesAndForgottenByTheCacheResets) {
  // The empty answer for a missing pak must not be cached, or the install below would go unseen.
  EXPECT_EQ(models(), JsonArray{});  // no pak: empty, and not cached
  install({{truck("auto_a/auto_wheel_a_front.cls"), wheel("w_zeta", "1")},
           {truck("auto_a/auto_wheel_a_rear.cls"), wheel("w_alpha", "2")},
           {truck("auto_b/auto_wheel_b_x.cls"), wheel("w_alpha", "9")},
           {truck("preview/auto_wheel_preview_a_front.cls"), wheel("w_preview", "3")},
           {truck("base/auto_base_a/auto_wheel_base_a_front.cls"), wheel("w_base", "3")},
           {truck("auto_a/wheel_other.cls"), wheel("w_other", "3")},
           {"ssl/trailers/auto_t/auto_wheel_t_main.cls", wheel("w_trailer", "0.75")},
           {truck("auto_a/auto_wheel_a_bad.cls"), "nameTpl = \"w_bad\" \xff\xfe"}});
  // Only auto_wheel_* files are read, under truck folders outside preview and base, and under
  // trailers. The bad-bytes file and the file not named auto_wheel_* are dropped. The list is
  // sorted by name, and "w_alpha" appears once with radius 2 from the first listed file, not 9.
  const Json want = json_text::parse(R"([
    {"name": "w_alpha", "width": 0.5, "radius": 2.0, "mass": 70.0},
    {"name": "w_trailer", "width": 0.5, "radius": 0.75, "mass": 70.0},
    {"name": "w_zeta", "width": 0.5, "radius": 1.0, "mass": 70.0}])");
  EXPECT_EQ(models(), want);

  // Replacing the archive without a refresh must leave the cached list unchanged; only the refresh
  // call lets the single new wheel through.
  testing::write_game_archive(pak_path(),
                              {{truck("auto_c/auto_wheel_c_x.cls"), wheel("w_new", "1")}});
  EXPECT_EQ(models(), want);
  EXPECT_EQ(testing::http_get(server_, "/api/tire_catalog/c").body.at("tracks"), JsonArray{});
  ASSERT_EQ(testing::http_post(server_, "/api/vehicle/refresh_caches").status, 200);
  EXPECT_EQ(models().as_array().size(), 1u);
}

}  // namespace
}  // namespace haulvane::vehicle
