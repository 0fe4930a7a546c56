#pragma once
// The world resets of a slot's per-map files: clearing the fog of war of chosen
// maps, and resetting their terrain deformation and extrusion files. Both keep
// each file's SSF1 container and the first 16 bytes of its payload and zero the
// rest; neither touches CompleteSave, the raw cache or any backup. Each holds
// the slot's write lock while it writes.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "core/json.h"
#include "save/save_session.h"

namespace haulvane::save {

// The payload with its first 16 bytes kept and every later byte set to zero.
// Throws std::runtime_error when the payload is shorter than 16 bytes.
std::string reset_map_payload(std::string payload);

// True when `slot_dir` holds at least one of map `map`'s files with these
// suffixes and each one it holds reads as reset: an SSF1 container whose
// payload is zero after its first 16 bytes. A file that cannot be read or
// decoded counts as not reset.
bool map_files_reset(const std::filesystem::path& slot_dir, std::string_view map,
                     std::span<const std::string_view> suffixes);

// The view's maps (the "maps" array of a save view) with, for each kind of
// per-map file, whether the files the slot holds read as reset: "fogReset",
// "terrainReset", "extrusionReset".
void mark_reset_map_files(JsonObject& view, const std::filesystem::path& slot_dir);

class WorldResets {
 public:
  explicit WorldResets(SaveSession& session);
  WorldResets(const WorldResets&) = delete;
  WorldResets& operator=(const WorldResets&) = delete;

  // {"ok": true, "cleared", "skipped"}: each map id of request's "levels", in
  // order, cleared when its fog file exists, else skipped. ApiError 400 "No save
  // dir", 400 "Missing slot or levels"; 500 with a trace when a file cannot be
  // read, decoded or written (maps cleared before it stay cleared).
  JsonObject clear_fog(const JsonObject& request);

  // {"ok": true, "reset", "skipped"}: file names of request's "levels" and
  // "types" ("terrain", "extrusion") reset, or skipped when resetting failed;
  // missing files and files that are no SSF1 container are passed over. ApiError
  // 400 "No save dir", 400 "Missing slot, levels, or types".
  JsonObject reset_map_files(const JsonObject& request);

 private:
  SaveSession& session_;
};

}  // namespace haulvane::save
