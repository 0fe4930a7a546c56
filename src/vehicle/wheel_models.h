#pragma once
// Wheel models and the tire catalogue, the two lists the tire picker shows.
//
// The wheel model list names every wheel model of the game pak (the nameTpl of
// its wheel files) with width, radius and mass, read by a plain text search
// rather than the CLS reader, once per process: the list is cached until the
// vehicle cache resets forget it. The tire catalogue adds the fixed table of
// tire pictures by vehicle model (TIRE_IMAGE_MAP, whose files are in the
// assets folder under "tires/tires_new") and picks the track-like models out
// of the wheel model list.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "pak/entry_source.h"

namespace haulvane::vehicle {

class VehicleEditor;

struct WheelModel {
  std::string name;  // the nameTpl text
  std::optional<double> width, radius, mass;
};

// The wheel models of `source`: its entries whose last component begins with
// "auto_wheel_" and ends in ".cls", outside "/preview/" and "/base/" folders,
// in archive order; the first file naming a model defines it. Files that
// cannot be read, are not UTF-8, name no model or hold a value that is no
// number are passed over. Sorted by name (byte order). Listing failures throw.
std::vector<WheelModel> read_wheel_models(const pak::EntrySource& source);

// One wheel file's model, or nullopt when it names none or a captured value is
// no number. Exposed for the tests of the text search.
std::optional<WheelModel> wheel_model_of_text(std::string_view text);

// {"name", "width", "radius", "mass"} with nulls for missing values.
Json wheel_model_json(const WheelModel& model);

// The cached list. A list read while a forget() happened is not stored, so a
// reader that started before a cache reset never brings back what it forgot.
class WheelModelCache {
 public:
  using List = std::shared_ptr<const std::vector<WheelModel>>;
  WheelModelCache() = default;
  WheelModelCache(const WheelModelCache&) = delete;
  WheelModelCache& operator=(const WheelModelCache&) = delete;

  List get() const;
  std::uint64_t generation() const;
  // Stores `list` unless a forget() came after `generation` was taken.
  void store(List list, std::uint64_t generation);
  void forget();

 private:
  mutable std::mutex mutex_;
  List list_;
  std::uint64_t generation_ = 0;
};

// `_cached_wheel_models`: the cache, else the game pak's list (then cached).
// Empty, and not cached, without a game pak. An archive that cannot be opened
// throws.
std::shared_ptr<const std::vector<WheelModel>> wheel_models(VehicleEditor& vehicles);

// ---------------------------------------------------------------- tires

struct TireEntry {
  std::string_view file;     // picture file name in tires/tires_new
  std::string_view pos;      // "", "front", "back" or "trailer" ("" is anywhere)
  std::string_view display;  // the tire's display name
};

struct TireModel {
  std::string_view key;  // a vehicle model key
  std::span<const TireEntry* const> entries;
};

// TIRE_IMAGE_MAP: model key -> its tire entries, in table order.
std::span<const TireModel> tire_image_map();

// The role and variant endings of vehicle ids, in the order they are tried.
std::span<const std::string_view> vid_strip_suffixes();

// `_vid_to_model_key`: `vid` without one leading "base_" and without the
// first ending of vid_strip_suffixes() that it ends with.
std::string _vid_to_model_key(std::string_view vid);

// A track model's display text: "wheel_" removed everywhere, "_" made blanks,
// then each letter that starts the text or follows a non-letter in upper case
// and every other letter in lower case ("wheel_tracks_2x" -> "Tracks 2X").
std::string track_display_name(std::string_view name);

// True for the names the catalogue lists as tracks: "track", "roller", "katok"
// or "asphalt" in any letter case.
bool is_track_model(std::string_view name);

// The catalogue answer for `vid` from the wheel models `models` (in their
// order): {"tires", "tracks", "model_key", "vehicle_defaults"}.
JsonObject tire_catalog(std::string_view vid, const std::vector<WheelModel>& models);

}  // namespace haulvane::vehicle
