#include "vehicle/defaults_store.h"

#include <regex>
#include <stdexcept>

#include "core/files.h"
#include "core/json_text.h"
#include "core/text.h"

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

// Missing or broken files count as an empty object.
JsonObject read_object_or_empty(const fs::path& p) {
  if (!is_file(p)) return {};
  try {
    return read_object(p);
  } catch (const std::exception&) {
    return {};
  }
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
  for (const auto& kv : read_object_or_empty(paths_.get_assets_dir() / "vehicles" / kDefaultsFile)) {
    ids->emplace(kv.key());
  }
  bundled_ = std::move(ids);
  return bundled_;
}

JsonObject DefaultsStore::_load_manifest() const {
  JsonObject merged = read_object_or_empty(paths_.get_assets_dir() / "vehicles" / kManifestFile);
  const fs::path overlay = paths_.get_writable_assets_dir() / kManifestFile;
  for (auto& kv : read_object_or_empty(overlay)) merged[kv.key()] = std::move(kv.value());
  return merged;
}

JsonObject DefaultsStore::entry_of(std::string_view vid) {
  DefaultsMap map = _load_vehicle_defaults();
  if (const Json* e = map->if_contains(vid); e && e->is_object()) return e->as_object();
  return {};
}

std::string display_name_with_label(std::string_view name, std::string_view body_label) {
  static const std::regex kCategoryWord(
      R"(^(road works|cargo|cranes|logging|special equipment|scouts|scout)\s*-\s*)",
      std::regex::icase);
  std::string label(body_label);
  std::smatch m;
  if (std::regex_search(label, m, kCategoryWord)) label = m.suffix().str();
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!label.empty() && blank(label.front())) label.erase(label.begin());
  while (!label.empty() && blank(label.back())) label.pop_back();
  if (label.empty()) return std::string(name);
  return std::string(name) + " \u00b7 " + label;
}

}  // namespace haulvane::vehicle
