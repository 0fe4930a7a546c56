#pragma once
// The built-in mod catalogue CODE_MODS: every mod's id, display texts,
// conflicts and typed properties, in the order the interface lists them. The
// table itself is data in mod_catalogue.cpp; code reads it through these types.
// A property's type follows its default: an integer default makes an integer
// property, a real one (written with a decimal point) a floating-point one, a
// boolean a toggle. min, max and step are hints for the interface only.

#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>

#include "core/json.h"

namespace haulvane::mods {

enum class ValueKind : std::uint8_t { kInteger, kReal, kBoolean };

// A number or boolean of the catalogue, its kind kept (25 and 25.0 differ).
struct CatalogueValue {
  ValueKind kind = ValueKind::kInteger;
  std::int64_t integer = 0;
  double real = 0;
  bool boolean = false;

  Json to_json() const;
};

enum class PropertyType : std::uint8_t { kSlider, kNumber, kToggle, kPresetButtons };

struct PresetValue {
  std::string_view key;
  CatalogueValue value;
};

struct Preset {
  std::string_view name;
  std::span<const PresetValue> values;
};

// A slider or number field has every member but `presets`; a toggle only
// key, label, type and default; the preset buttons only label, type and
// presets (no key, no value of their own).
struct PropertyDef {
  std::string_view key;
  std::string_view label;
  PropertyType type = PropertyType::kSlider;
  CatalogueValue min, max, step, default_value;
  std::string_view unit;
  std::string_view zero_label;  // empty: none
  std::span<const Preset> presets;

  // Whether the property carries a value (every type but the preset buttons).
  bool has_value() const { return type != PropertyType::kPresetButtons; }
};

struct ModDef {
  std::string_view id;
  std::string_view name;
  std::string_view description;
  std::string_view category;  // "Economy", "Gameplay", "Environment" or "Particles"
  std::string_view icon;
  std::span<const std::string_view> conflicts;
  std::span<const PropertyDef> properties;
};

// The 23 mods, in catalogue order.
extern const std::span<const ModDef> CODE_MODS;

// CODE_MODS by id.
const std::unordered_map<std::string_view, const ModDef*>& _builtin_mod_map();
// The mod with that id, or nullptr.
const ModDef* find_builtin_mod(std::string_view id);

// The definition as the mod list shows it: id, name, description, category,
// icon, conflicts and properties, each property with the members its type has
// (zero_label only where one is given), numbers of their own kind.
JsonObject mod_definition_json(const ModDef& mod);

// "slider", "number", "toggle", "preset_buttons".
std::string_view property_type_name(PropertyType type);

}  // namespace haulvane::mods
