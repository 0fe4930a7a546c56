#pragma once
// The files of a save slot folder that the save editor reads and writes: the
// save itself, the game's copy of it, and the per-map files of the world resets
// (each named by map id and one of the suffixes below).

#include <array>
#include <string_view>

namespace haulvane::save {

inline constexpr std::string_view kCompleteSave = "CompleteSave";
inline constexpr std::string_view kCompleteSaveBackup = "CompleteSaveBackup";

inline constexpr std::string_view kFogOfWarSuffix = "_fog_of_war";
inline constexpr std::string_view kTerraformingSuffix = "_terraforming";
inline constexpr std::string_view kTerrainDeformSuffix = "_terrain_deform";
inline constexpr std::string_view kExtrusionSuffix = "_extrusion";

// The files of each kind a reset goes through, in its order.
inline constexpr std::array<std::string_view, 3> kTerrainSuffixes = {
    kTerraformingSuffix, kTerrainDeformSuffix, "_terraforming_tile_grid"};
inline constexpr std::array<std::string_view, 2> kExtrusionSuffixes = {kExtrusionSuffix,
                                                                       "_extrusion_tile_grid"};

}  // namespace haulvane::save
