#include "vehicle/defaults_store.h"

#include <stdexcept>

#include "core/files.h"
#include "core/helpers.h"
#include "core/json_access.h"
#include "core/json_text.h"
#include "core/text.h"
#include "core/unicode_tables.h"
#include "game/vehicle_manifest.h"

namespace fs = std::filesystem;

namespace haulvane::vehicle {

namespace {

constexpr std::string_view kDefaultsFile = "vehicle_defaults.json";
constexpr std::string_view kFactoryFile = "vehicle_factory_defaults.json";
constexpr std::string_view kManifestFile = "manifest.json";

std::optional<fs::file_time_type> modification_time(const fs::path& p) {
  std::error_code ec;
  fs::file_time_type t = fs::last_write_time(p, ec);
  if (ec) return std::nullopt;
  return t;
}

bool is_file(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// The file as a JSON object; throws when it cannot be read or is not one.
JsonObject read_object(const fs::path& p) {
  std::optional<std::string> text = read_file_bytes(p);
  if (!text) throw std::runtime_error("cannot read " + p.string());
  Json v = json_text::parse(*text);
  if (!v.is_object()) throw std::runtime_error(p.string() + " does not hold a JSON object");
  return std::move(v.as_object());
}

// Category words a body label may start with ("Cargo - Heavy" reads "Heavy"
// beside a name). "scouts" comes before "scout" so the longer word is taken.
constexpr std::string_view kLabelCategoryWords[] = {
    "road works", "cargo", "cranes", "logging", "special equipment", "scouts", "scout"};

// Past the white space (any script's) that starts at s[i].
std::size_t skip_spaces(std::string_view s, std::size_t i) {
  while (i < s.size()) {
    std::size_t next = i;
    if (!unicode::is_space_char(unicode::next_code_point(s, next))) break;
    i = next;
  }
  return i;
}

std::string_view trim_spaces(std::string_view s) {
  s.remove_prefix(skip_spaces(s, 0));
  std::size_t end = 0;  // just past the last character that is not white space
  for (std::size_t i = 0; i < s.size();) {
    const bool space = unicode::is_space_char(unicode::next_code_point(s, i));
    if (!space) end = i;
  }
  return s.substr(0, end);
}

}  // namespace

DefaultsStore::DefaultsStore(const AppPaths& paths) : paths_(paths) {}

fs::path DefaultsStore::_defaults_json_path() const {
  fs::path writable = paths_.get_writable_assets_dir() / kDefaultsFile;
  if (is_file(writable)) return writable;
  return paths_.get_assets_dir() / "vehicles" / kDefaultsFile;
}

DefaultsMap DefaultsStore::_load_vehicle_defaults() {
  const fs::path path = _defaults_json_path();
  const std::optional<fs::file_time_type> time = modification_time(path);
  {
    std::lock_guard lock(mutex_);
    if (active_loaded_ && active_time_ == time) return active_;
  }
  // Parsed outside the lock; a failure leaves the cache as it was.
  auto map = std::make_shared<const JsonObject>(is_file(path) ? read_object(path) : JsonObject{});
  std::lock_guard lock(mutex_);
  active_ = map;
  active_time_ = time;
  active_loaded_ = true;
  return map;
}

void DefaultsStore::_reset_vehicle_defaults_cache() {
  std::lock_guard lock(mutex_);
  active_.reset();
  active_time_.reset();
  active_loaded_ = false;
}

DefaultsMap DefaultsStore::_load_factory_defaults() {
  std::lock_guard lock(mutex_);
  if (factory_) return factory_;
  const fs::path path = paths_.get_assets_dir() / "vehicles" / kFactoryFile;
  // A broken file fails every call; a missing one is an empty map for good.
  factory_ = std::make_shared<const JsonObject>(is_file(path) ? read_object(path) : JsonObject{});
  return factory_;
}

VehicleIdSet DefaultsStore::_get_bundled_vehicle_ids() {
  std::lock_guard lock(mutex_);
  if (bundled_) return bundled_;
  auto ids = std::make_shared<std::set<std::string, std::less<>>>();
  for (const auto& kv :
       json_text::read_json_object_or_empty(paths_.get_assets_dir() / "vehicles" / kDefaultsFile)) {
    ids->emplace(kv.key());
  }
  bundled_ = std::move(ids);
  return bundled_;
}

JsonObject DefaultsStore::assets_manifest() const {
  return game::shipped_vehicle_manifest(paths_);
}

JsonObject DefaultsStore::_load_manifest() const {
  JsonObject merged = assets_manifest();
  const fs::path overlay = paths_.get_writable_assets_dir() / kManifestFile;
  for (auto& kv : json_text::read_json_object_or_empty(overlay))
    merged[kv.key()] = std::move(kv.value());
  return merged;
}

JsonObject DefaultsStore::entry_of(std::string_view vid) {
  DefaultsMap map = _load_vehicle_defaults();
  return json_access::object_or_empty(*map, vid);
}

void DefaultsStore::write_scan_output(const Json& defaults, const JsonArray& new_ids) {
  const auto output_text = [](const Json& v) { return json_text::file(v, 1, false); };
  const fs::path dir = paths_.get_writable_assets_dir();
  atomic_write(dir / kDefaultsFile, output_text(defaults));
  if (new_ids.empty()) return;

  const fs::path overlay_file = dir / kManifestFile;
  JsonObject overlay = json_text::read_json_object_or_empty(overlay_file);
  // An overlay entry replaces the shipped entry whole, so one made up from the
  // id would hide the shipped name, label, category and icon.
  const JsonObject shipped = assets_manifest();
  bool added = false;
  for (const Json& id : new_ids) {
    const std::string_view vid = id.get_string();
    if (overlay.contains(vid) || shipped.contains(vid)) continue;
    overlay[vid] = manifest_overlay_entry(vid);
    added = true;
  }
  if (added) atomic_write(overlay_file, output_text(Json(std::move(overlay))));
}

JsonObject manifest_overlay_entry(std::string_view vid) {
  return JsonObject{{"display_name", prettify_truck(vid)}, {"icon", ""}, {"icon_path", ""}};
}

std::string display_name_with_label(std::string_view name, std::string_view body_label) {
  std::string_view label = body_label;
  for (std::string_view word : kLabelCategoryWords) {
    if (label.size() < word.size() || ascii_lower(label.substr(0, word.size())) != word) continue;
    std::size_t i = skip_spaces(label, word.size());
    if (i == label.size() || label[i] != '-') continue;
    label = label.substr(skip_spaces(label, i + 1));
    break;
  }
  label = trim_spaces(label);
  if (label.empty()) return std::string(name);
  return std::string(name) + " \u00b7 " + std::string(label);
}

}  // namespace haulvane::vehicle
