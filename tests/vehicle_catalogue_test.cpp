// The vehicle catalogue and cache refresh over a small game pak and a temp
// resource tree: derived categories, the list records and init facts, the
// cache reset, the timed touches with their answers and log lines, and the
// refresh stream (events, what it leaves in the caches, cancelling).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/files.h"
#include "core/json_text.h"
#include "pak/pak_service.h"
#include "support/cls_fixture.h"
#include "support/event_fixture.h"
#include "support/game_env.h"
#include "support/http_answer.h"
#include "support/test_env.h"
#include "support/zip_fixture.h"
#include "vehicle/config_model.h"
#include "vehicle/vehicle_catalogue.h"
#include "vehicle/vehicle_refresh.h"

namespace haulvane::vehicle {
namespace {

namespace fs = std::filesystem;
using testing::Answer;
using testing::ArchiveFiles;
using testing::header;
using testing::parse_events;
using testing::run_stream;
using testing::type_of;

using haulvane::testing::truck;
// The fixture vehicle with only its sound prefix changed, so different vehicles in one pak have
// different texts.
std::string vehicle_text(const std::string& sound) {
  testing::ClsVehicleOptions o;
  o.sound_prefix = sound;
  return testing::cls_vehicle_text(o);
}

// The HTTP helpers go through the test server; pak() reaches the editor's pak service directly, so
// tests can look into its caches.
class Catalogue : public testing::ResourcesServerTest {
 protected:
  pak::PakService& pak() { return editor().pak(); }

  Answer get(const std::string& path) { return testing::http_get(server_, path); }
  Answer post(const std::string& path, const std::string& body = "") {
    return testing::http_post(server_, path, body);
  }
  // Splits an event-stream body into its JSON events, in order.
  std::vector<Json> stream(const std::string& path) { return parse_events(get(path).text); }

  // An empty string when the log does not exist, so a find for an expected line fails instead of
  // throwing.
  std::string log_text() {
    return read_file_bytes(app::PakTouchLog::file_under(*editor().env().local_appdata))
        .value_or("");
  }
};

// ------------------------------------------------------------ categories

struct CategoryCase {
  std::string_view id;
  std::string_view truck_type;  // "" leaves the water group out
  std::string_view category;
};

// One test per CategoryCase, so a failing rule names its own id.
class DerivedCategory : public ::testing::TestWithParam<CategoryCase> {};

// Id rules go in order: scout_dozer is Scouts, not Road Works, and the upper-case TUZ id still
// matches. A truck type containing "scout" makes any id Scouts, even a crane, while "heavy" leaves
// the id rule.
TEST_P(DerivedCategory, FirstMatchingRuleThenTruckType) {
  JsonObject entry;
  // An empty truck type leaves the entry without a water group, so only the id decides.
  if (!GetParam().truck_type.empty()) {
    entry["water"] = JsonObject{{"properties.prop_truck_view.truckType", GetParam().truck_type}};
  }
  EXPECT_EQ(derived_category(GetParam().id, entry), GetParam().category);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, DerivedCategory,
    ::testing::Values(CategoryCase{"greenway_740cross_forwarder_new", "", "Cargo"},
                      CategoryCase{"mtk_md76_harvester_res", "", "Logging"},
                      CategoryCase{"TUZ_119LYNX_RES", "", "Scouts"},
                      CategoryCase{"scout_dozer", "", "Scouts"},
                      CategoryCase{"kronenwerk_l34_dozer_old", "", "Road Works"},
                      CategoryCase{"epec_lt200_crane_cargo_new", "", "Cranes"},
                      CategoryCase{"vostok_etv89", "", "Cranes"},
                      CategoryCase{"wayfarer_gas", "", "Cargo"},
                      CategoryCase{"zikz_605e_mobile_scalper_res", "", "Special"},
                      CategoryCase{"vostok_tk53krot_cable_layer_old", "", "Special"},
                      CategoryCase{"mule_t1_trailblazer", "", "Other"},
                      CategoryCase{"baikal_5916_crane_old", "light_scout", "Scouts"},
                      CategoryCase{"mule_t1_trailblazer", "scout", "Scouts"},
                      CategoryCase{"baikal_5916_crane_old", "heavy", "Cranes"}));

// The manifest's category beats the one derived from the water type, and the name joins
// display_name with the part of body_label after " - ": "Mule T1" and "Cargo - Restored" give
// "Mule T1 · Restored". The last flag sets known, and isNew is its opposite.
TEST(ListRecord, ManifestBeatsDerivedValuesAndMissingPartsHaveDefaults) {
  const JsonObject defaults{
      {"propBlocks", JsonArray{"prop_truck_rb"}},
      {"engineSoundPrefix", "mule"},
      {"water", JsonObject{{"properties.prop_truck_view.truckType", "scout"}}}};
  const JsonObject manifest{{"display_name", "Mule T1"},
                            {"body_label", "Cargo - Restored"},
                            {"category", "Cargo"},
                            {"icon", "mule.png"}};
  EXPECT_EQ(json_text::compact(vehicle_list_record("mule_t1_cargo_res", defaults, manifest, true)),
            R"({"id":"mule_t1_cargo_res","name":"Mule T1 · Restored","category":"Cargo",)"
            R"("icon":"mule.png","propBlocks":["prop_truck_rb"],"engineSoundPrefix":"mule",)"
            R"("known":true,"isNew":false})");
  // With no manifest the id is title-cased word by word, "odd_crane_x" to "Odd Crane X", and the
  // category is derived, Cranes.
  EXPECT_EQ(json_text::compact(vehicle_list_record("odd_crane_x", {}, {}, false)),
            R"({"id":"odd_crane_x","name":"Odd Crane X","category":"Cranes","icon":"",)"
            R"("propBlocks":[],"engineSoundPrefix":"","known":false,"isNew":true})");
  // An empty display name stands; only a missing one is made from the id.
  EXPECT_EQ(vehicle_list_record("x", {}, JsonObject{{"display_name", ""}}, true).at("name"), "");
}

// ------------------------------------------------------------ list and init

TEST_F(Catalogue, ListHoldsTheDefaultsVehiclesNotThePaks) {
  // The shipped defaults decide only known: mule is in them, so it is known and not new. The
  // writable file decides which vehicles are listed.
  atomic_write(assets("vehicle_defaults.json"), R"({"mule_t1_cargo_res": {}})");
  atomic_write(writable("vehicle_defaults.json"), R"({
    "zz_new_truck": {"water": {"properties.prop_truck_view.truckType": "scout"}},
    "mule_t1_cargo_res": {"propBlocks": ["prop_truck_rb", "prop_fuel_tank"],
                          "engineSoundPrefix": "mule"},
    "aa_only_in_defaults": 7
  })");
  atomic_write(assets("manifest.json"), R"({
    "mule_t1_cargo_res": {"display_name": "Mule T1", "body_label": "Cargo - Restored",
                          "category": "Cargo", "icon": "m.png"},
    "zz_new_truck": {"display_name": "Shipped", "body_label": "Hidden"}
  })");
  // The writable manifest entry replaces the shipped one whole: zz_new_truck is named "Fresh" with
  // no body label part, so the shipped "Hidden" label is gone.
  atomic_write(writable("manifest.json"), R"({"zz_new_truck": {"display_name": "Fresh"}})");
  install({{vehicle_main_entry("mule_t1_cargo_res"), vehicle_text("mule")},
           {vehicle_main_entry("pak_only_truck"), vehicle_text("pak")}});

  // pak_only_truck is missing because the list comes from the defaults, not the pak.
  // aa_only_in_defaults, whose value is 7 and not an object, is still listed with empty fields.
  // Ids are sorted.
  const Answer a = get("/api/vehicle/list");
  ASSERT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(a.body, json_text::parse(R"({"vehicles": [
    {"id": "aa_only_in_defaults", "name": "Aa Only In Defaults", "category": "Other", "icon": "",
     "propBlocks": [], "engineSoundPrefix": "", "known": false, "isNew": true},
    {"id": "mule_t1_cargo_res", "name": "Mule T1 \u00b7 Restored", "category": "Cargo",
     "icon": "m.png", "propBlocks": ["prop_truck_rb", "prop_fuel_tank"],
     "engineSoundPrefix": "mule", "known": true, "isNew": false},
    {"id": "zz_new_truck", "name": "Fresh", "category": "Scouts", "icon": "",
     "propBlocks": [], "engineSoundPrefix": "", "known": false, "isNew": true}]})"));
}

TEST_F(Catalogue, ListFailsWithTheDefaultsFile) {
  // A defaults file that cannot be parsed fails the whole list rather than giving an empty one.
  atomic_write(writable("vehicle_defaults.json"), "{broken");
  const Answer a = get("/api/vehicle/list");
  EXPECT_EQ(a.status, 500);
  EXPECT_TRUE(a.body.as_object().contains("error")) << a.text;
}

TEST_F(Catalogue, InitGivesPakDefaultsAndManifestFacts) {
  atomic_write(writable("vehicle_defaults.json"), R"({
    "a": {"engineSoundPrefix": "v8"}, "b": {"engineSoundPrefix": ""},
    "c": {"engineSoundPrefix": "diesel"}, "d": {"engineSoundPrefix": "v8"},
    "e": {}, "f": {"engineSoundPrefix": 5}
  })");
  atomic_write(assets("manifest.json"), R"({"a": {"display_name": "A"}, "b": {"icon": "b"}})");
  atomic_write(writable("manifest.json"), R"({"b": {"display_name": "B"}})");

  Answer a = get("/api/vehicle/init");
  ASSERT_EQ(a.status, 200) << a.text;
  // All six defaults count. sound_prefixes keeps only distinct non-empty strings, sorted, so ""
  // (b), a missing prefix (e) and the number 5 (f) are left out. The writable b replaces the
  // shipped b, dropping its icon.
  EXPECT_EQ(a.body, json_text::parse(R"({"pak_found": false, "pak_path": null,
    "vehicle_count": 6, "sound_prefixes": ["diesel", "v8"],
    "manifest": {"a": {"display_name": "A"}, "b": {"display_name": "B"}}, "bundled_count": 0})"));

  install({{vehicle_main_entry("a"), vehicle_text("v8")}});
  a = get("/api/vehicle/init");
  EXPECT_EQ(a.body.at("pak_found"), true);
  EXPECT_EQ(a.body.at("pak_path"), Json(pak_path().string()));
}

TEST_F(Catalogue, RefreshCachesForgetsDefaultsAndPakTexts) {
  const fs::path file = writable("vehicle_defaults.json");
  atomic_write(file, R"({"before": {}})");
  // The file is backdated, and after the rewrite below it gets the same time back, so its
  // modification time gives no sign of the change.
  const auto time = fs::last_write_time(file) - std::chrono::seconds(30);
  fs::last_write_time(file, time);
  install({{vehicle_main_entry("a"), "old text"}});
  ASSERT_EQ(get("/api/vehicle/list").body.at("vehicles").as_array().size(), 1u);
  ASSERT_EQ(pak()._pak_read_cls("a"), "old text");

  // Changed behind the caches' back, the defaults file keeping its time.
  atomic_write(file, R"({"after_1": {}, "after_2": {}})");
  fs::last_write_time(file, time);
  // The archive is rewritten without telling the pak service, so the cached text stays until the
  // refresh.
  testing::write_game_archive(pak_path(), {{vehicle_main_entry("a"), "new text"}});
  ASSERT_EQ(get("/api/vehicle/list").body.at("vehicles").as_array().size(), 1u);
  ASSERT_EQ(pak()._pak_read_cls("a"), "old text");

  const Answer a = post("/api/vehicle/refresh_caches");
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body, json_text::parse(R"({"ok": true})"));
  EXPECT_EQ(get("/api/vehicle/list").body.at("vehicles").as_array().size(), 2u);
  // After the refresh both the defaults and the main file are read again.
  EXPECT_EQ(pak()._pak_read_cls("a"), "new text");
}

// ------------------------------------------------------------ touch

TEST_F(Catalogue, TouchWithoutPak) {
  const Answer a = get("/api/vehicle/touch/mule");
  EXPECT_EQ(a.status, 404);
  EXPECT_EQ(a.body, json_text::parse(R"({"ok": false, "reason": "no_pak"})"));
  // The warning line carries the id even though no pak is configured.
  EXPECT_NE(log_text().find("WARNING vehicle touch: no PAK configured (vehicle_id='mule')"),
            std::string::npos)
      << log_text();
}

TEST_F(Catalogue, TouchReadsTheMainFileWithoutCachingIt) {
  install({{vehicle_main_entry("a"), "text of a"},
           {vehicle_main_entry("a..b"), "dots"},
           {vehicle_main_entry("a\\b"), "backslash"},
           {truck("auto_c/auto_wheel_c_front.cls"), "wheel only"}});

  Answer a = get("/api/vehicle/touch/a");
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body, json_text::parse(R"({"ok": true})"));
  // The touch read the entry yet left nothing in the cache.
  EXPECT_FALSE(pak()._pak_cache_lookup("a", "auto_a.cls"));

  // Missing, and ids that are not plain names even where the archive has them.
  for (const char* id : {"ghost", "c", "a..b", "a%5Cb", ".."}) {
    SCOPED_TRACE(id);
    a = get(std::string("/api/vehicle/touch/") + id);
    EXPECT_EQ(a.status, 404);
    EXPECT_EQ(a.body, json_text::parse(R"({"ok": false, "reason": "not_in_pak"})"));
  }
  EXPECT_NE(log_text().find("INFO vehicle touch: not in PAK (vehicle_id='ghost')"),
            std::string::npos)
      << log_text();
}

TEST_F(Catalogue, TouchBatchReadsEveryTextIdInOrder) {
  install({{vehicle_main_entry("a"), "A"},
           {vehicle_main_entry("b"), "B"},
           {vehicle_main_entry("x..y"), "X"}});
  // Non-string ids (5 and null) are dropped from the results. A duplicate is answered again in
  // order, and "x..y" is refused although the archive has it.
  const Answer a =
      post("/api/vehicle/touch_batch", R"({"ids": ["a", 5, "b", null, "ghost", "x..y", "b"]})");
  ASSERT_EQ(a.status, 200) << a.text;
  EXPECT_EQ(a.body, json_text::parse(R"({"results": [
    {"id": "a", "ok": true}, {"id": "b", "ok": true},
    {"id": "ghost", "ok": false, "reason": "not_in_pak"},
    {"id": "x..y", "ok": false, "reason": "not_in_pak"}, {"id": "b", "ok": true}]})"));
}

TEST_F(Catalogue, TouchBatchRefusesBadBodiesThenAMissingPak) {
  // The body is checked before the pak: an empty or non-JSON body, a top-level array, a null ids
  // and an object ids all get the same 400.
  for (const char* body : {R"({"ids": "a"})", "{}", "", "not json", "[1]", R"({"ids": null})",
                           R"({"ids": {"0": "a"}})"}) {
    SCOPED_TRACE(body);
    const Answer a = post("/api/vehicle/touch_batch", body);
    EXPECT_EQ(a.status, 400);
    EXPECT_EQ(a.body, json_text::parse(R"({"error": "ids must be an array"})"));
  }
  const Answer a = post("/api/vehicle/touch_batch", R"({"ids": ["a"]})");
  EXPECT_EQ(a.status, 400);
  // A valid body without a pak is also a 400, with its own message.
  EXPECT_EQ(a.body, json_text::parse(R"({"error": "no pak"})"));
}

// ------------------------------------------------------------ refresh stream

TEST_F(Catalogue, RefreshWithoutPakSendsOneErrorEvent) {
  // Even the error comes as a 200 event stream with one event. Cache-Control no-cache and
  // X-Accel-Buffering no keep clients and proxies from holding the stream back.
  const Answer a = get("/api/vehicle/refresh_stream");
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.text, "data: {\"type\": \"error\", \"msg\": \"No PAK file found\"}\n\n");
  EXPECT_TRUE(header(a, "Content-Type").starts_with("text/event-stream"))
      << header(a, "Content-Type");
  EXPECT_EQ(header(a, "Cache-Control"), "no-cache");
  EXPECT_EQ(header(a, "X-Accel-Buffering"), "no");
}

TEST_F(Catalogue, RefreshOfAnUnreadablePakSendsOneErrorEvent) {
  fs::create_directories(pak_path().parent_path());
  // The bytes start like a zip local header and have nothing after it. The path is set directly,
  // since install would write a valid archive.
  atomic_write(pak_path(), "PK\x03\x04 but no archive after all");
  editor().locator().set_game_pak_path(pak_path().string());
  const std::vector<Json> events = stream("/api/vehicle/refresh_stream");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(type_of(events[0]), "error");
  EXPECT_TRUE(std::string(events[0].at("msg").as_string()).starts_with("Cannot open PAK: "))
      << events[0];
}

TEST_F(Catalogue, RefreshReadsEveryVehicleIntoTheTextCache) {
  // Four vehicles come out of this: a and b with main files, badutf with invalid UTF-8, and nomain
  // with only a folder holding a wheel. The preview folder is not a vehicle.
  install({{truck("auto_b/"), ""},
           {vehicle_main_entry("b"), "main of b"},
           {truck("auto_b/auto_wheel_b_front.cls"), "wheel of b"},
           {truck("auto_b/sub/extra.cls"), "nested file"},
           // Named like the main and the wheel file, in subfolders.
           {truck("auto_b/base/auto_b.cls"), "base mesh of b"},
           {truck("auto_b/old/auto_wheel_b_front.cls"), "old wheel of b"},
           {truck("auto_b/preview.dds"), "DDS \xff\xfe"},
           {truck("auto_nomain/auto_wheel_nomain_x.cls"), "only a wheel"},
           {vehicle_main_entry("badutf"), "bad \xc3\x28 bytes"},
           {vehicle_main_entry("a"), "main of a"},
           {truck("preview/auto_wheel_preview_a_front.cls"), "not a vehicle"}});
  // A cache entry for a vehicle not in the pak, which the refresh must drop.
  pak()._pak_cache_store("stale", "auto_stale.cls", "left from before");

  const std::vector<Json> events = stream("/api/vehicle/refresh_stream");
  ASSERT_EQ(events.size(), 6u);
  // Events come in sorted id order: one start with the total, one progress per vehicle, then done
  // with counts and failures.
  EXPECT_EQ(json_text::event(events[0]), R"({"type": "start", "total": 4})");
  const char* order[] = {"a", "b", "badutf", "nomain"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(json_text::event(events[i + 1]),
              "{\"type\": \"progress\", \"current\": " + std::to_string(i + 1) +
                  ", \"total\": 4, \"vid\": \"" + order[i] + "\"}");
  }
  const Json& done = events[5];
  EXPECT_EQ(type_of(done), "done");
  EXPECT_EQ(done.at("ok"), 2);
  EXPECT_EQ(done.at("failed"), 2);
  const JsonArray& failures = done.at("failures").as_array();
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0].at("id"), "badutf");
  EXPECT_EQ(failures[1].at("id"), "nomain");
  // nomain's reason is not fixed by the test, only required to be non-empty.
  EXPECT_FALSE(failures[1].at("reason").as_string().empty());

  EXPECT_EQ(pak()._pak_cache_lookup("a", "auto_a.cls"), "main of a");
  EXPECT_EQ(pak()._pak_cache_lookup("b", "auto_b.cls"), "main of b");
  EXPECT_EQ(pak()._pak_cache_lookup("b", "auto_wheel_b_front.cls"), "wheel of b");
  // Each file under its own path: the subfolder files never stand in for
  // the main or the wheel file, which a later load or save would then read.
  EXPECT_EQ(pak()._pak_cache_lookup("b", "sub/extra.cls"), "nested file");
  EXPECT_FALSE(pak()._pak_cache_lookup("b", "extra.cls"));
  EXPECT_EQ(pak()._pak_cache_lookup("b", "base/auto_b.cls"), "base mesh of b");
  EXPECT_EQ(pak()._pak_cache_lookup("b", "old/auto_wheel_b_front.cls"), "old wheel of b");
  EXPECT_EQ(pak()._pak_read_cls("b"), "main of b");
  EXPECT_EQ(pak()._pak_read_cls("b", "auto_wheel_b_front.cls"), "wheel of b");
  // The non-cls file is not cached, and nothing of the failed nomain is stored.
  EXPECT_FALSE(pak()._pak_cache_lookup("b", "preview.dds"));
  EXPECT_FALSE(pak()._pak_cache_lookup("nomain", "auto_wheel_nomain_x.cls"));
  EXPECT_FALSE(pak()._pak_cache_lookup("stale", "auto_stale.cls"));

  // The refresh stored the vehicle list it built: another archive behind its
  // back does not change what the pak service lists.
  testing::write_game_archive(pak_path(), {{vehicle_main_entry("other"), "x"}});
  EXPECT_EQ(pak()._pak_list_vehicles()->size(), 4u);
}

TEST_F(Catalogue, RefreshForgetsTheActiveDefaults) {
  const fs::path file = writable("vehicle_defaults.json");
  atomic_write(file, R"({"before": {}})");
  const auto time = fs::last_write_time(file) - std::chrono::seconds(30);
  fs::last_write_time(file, time);
  install({{vehicle_main_entry("a"), "A"}});
  ASSERT_EQ(get("/api/vehicle/list").body.at("vehicles").as_array().size(), 1u);
  atomic_write(file, R"({"after_1": {}, "after_2": {}})");
  fs::last_write_time(file, time);

  // The stream must reach done; along the way it also forgets the defaults, as refresh_caches
  // does.
  ASSERT_EQ(type_of(stream("/api/vehicle/refresh_stream").back()), "done");
  EXPECT_EQ(get("/api/vehicle/list").body.at("vehicles").as_array().size(), 2u);
}

TEST_F(Catalogue, CancelStopsTheRefreshBetweenVehicles) {
  ArchiveFiles files;
  std::vector<std::string> ids;
  for (int i = 0; i < 150; ++i) {
    char id[16];
    // The three-digit ids sort in numeric order, so ids[9] is the tenth vehicle the refresh reads.
    std::snprintf(id, sizeof id, "truck_%03d", i);
    ids.emplace_back(id);
    files.emplace_back(vehicle_main_entry(id), std::string("main of ") + id);
  }
  install(files);

  int progress = 0;
  const std::vector<Json> events =
      run_stream([&](app::EventSink& out) { refresh_stream(vehicles(), out); },
                 [&](const Json& e) {
                   // The flag is set while the tenth progress event is handled, and the refresh
                   // checks it before reading the next vehicle.
                   if (type_of(e) == "progress" && ++progress == 10)
                     vehicles()._refresh_cancel.set();
                   return true;
                 });
  // Twelve events: start, ten progress events and the cancelled event.
  ASSERT_EQ(events.size(), 12u);
  EXPECT_EQ(json_text::event(events.back()), R"({"type": "cancelled", "done": 10, "total": 150})");
  EXPECT_EQ(pak()._pak_cache_lookup(ids[9], "auto_" + ids[9] + ".cls"), "main of " + ids[9]);
  EXPECT_FALSE(pak()._pak_cache_lookup(ids[10], "auto_" + ids[10] + ".cls"));
  // The cancelled refresh still stored the full list of 150 vehicles.
  EXPECT_EQ(pak()._pak_list_vehicles()->size(), 150u);
}

TEST_F(Catalogue, CancelSentBeforeTheRefreshHasNoEffect) {
  install({{vehicle_main_entry("a"), "A"}, {vehicle_main_entry("b"), "B"}});
  const Answer a = post("/api/vehicle/refresh_cancel");
  EXPECT_EQ(a.body, json_text::parse(R"({"ok": true})"));
  // The flag set before the run has no effect: the refresh starts clear and reads both vehicles,
  // giving start, two progress events and done.
  EXPECT_TRUE(vehicles()._refresh_cancel.is_set());

  const std::vector<Json> events = stream("/api/vehicle/refresh_stream");
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(json_text::event(events.back()),
            R"({"type": "done", "ok": 2, "failed": 0, "failures": []})");
}

}  // namespace
}  // namespace haulvane::vehicle
