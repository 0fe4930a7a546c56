#pragma once
// The fixed catalogue of the game that a save does not list by itself: maps and
// their labels, the trucks the save editor always shows, trucks never offered,
// extra-content trucks and the difficulty options with their value labels.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/json.h"

namespace haulvane::game {

struct MapLabel {
  std::string_view id;
  std::string_view label;
};

enum class OptionType { boolean, integer };

struct DifficultyDef {
  std::string_view key;    // member name in "hardmodeOptions"
  std::string_view label;  // display name
  OptionType type;
  std::span<const std::string_view> opts;  // value labels (false/true, or by index)
  int default_index;                       // 0/1 for a boolean option (false/true)
  std::string_view desc;                   // lines joined by line feeds
};

// The game's maps in the order every per-map loop follows (there is no map 11);
// ALL_LEVELS is the id column of MAP_LABELS.
extern const std::array<std::string_view, 11> ALL_LEVELS;
extern const std::array<MapLabel, 11> MAP_LABELS;

// The building resources of a map's base, stored from position
// kFirstResourcePos of its "resources" array on, which holds kResourceSlots
// numbers: the member name in the view and edit request, the label in the
// change log.
struct ResourceDef {
  std::string_view key;
  std::string_view label;
};
inline constexpr std::array<ResourceDef, 4> kResources = {{
    {"logs", "Logs"},
    {"steelBeams", "Steel Beams"},
    {"concrete", "Concrete"},
    {"steelPipes", "Steel Pipes"},
}};
inline constexpr std::size_t kFirstResourcePos = 4;
inline constexpr std::size_t kResourceSlots = kFirstResourcePos + kResources.size();
// The trucks the save view always lists, in its order.
extern const std::array<std::string_view, 67> ALL_TRUCKS;
extern const std::array<std::string_view, 5> BLOCKED_TRUCKS;
extern const std::array<std::string_view, 13> EXTRA_TRUCKS;
extern const std::array<DifficultyDef, 8> DIFFICULTY_DEFS;

// The label of a map id, or the id itself when the table lacks it.
std::string map_label(std::string_view id);
bool is_blocked_truck(std::string_view id);
bool is_extra_truck(std::string_view id);

// The label of a difficulty value: for a boolean option by its truth value; for
// an integer option by position, null counting as 0, a position past the end
// taking the last label and one below 0 the first. A value that is not a whole
// number counts as 0.
std::string option_label(const DifficultyDef& def, const Json& value);

// The five tables the interface receives from /api/init: "all_levels",
// "map_labels" (id -> label), "all_trucks", "difficulty_defs" (each entry with
// "key", "label", "type" "bool"/"int", "opts", "default", "desc") and
// "extra_trucks".
JsonObject catalogue_json();

}  // namespace haulvane::game
