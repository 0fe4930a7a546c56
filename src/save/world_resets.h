#pragma once
// The world resets of a slot's per-map files: clearing the fog of war of chosen
// maps, and resetting their terrain deformation and extrusion files. Both keep
// each file's SSF1 container and the first 16 bytes of its payload and zero the
// rest; neither touches CompleteSave, the raw cache or any backup. Each holds
// the slot's write lock while it writes.

#include <string>

#include "core/json.h"
#include "save/save_session.h"

namespace haulvane::save {

// The payload with its first 16 bytes kept and every later byte set to zero.
// Throws std::runtime_error when the payload is shorter than 16 bytes.
std::string reset_map_payload(std::string payload);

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
