#pragma once
// _builtin_state: the record of every enabled built-in mod, by mod id, kept in
// memory and in config/builtin_mods.json (two-blank indent, ASCII escapes,
// reals always with a decimal point, keys in the order the mods were
// enabled). A mod is enabled exactly when its id is a key. Every reader loads
// the file first and every change is saved at once; a change that cannot be
// saved leaves memory as it was. Safe to call from any request thread: the
// state has a mutex of its own, held only while it is read or replaced.
// Mod operations that read a record and then change it hold the pak edit lock
// around both, so no other change comes between.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>

#include "core/json.h"

namespace haulvane::mods {

inline constexpr std::string_view kBuiltinStateFile = "builtin_mods.json";

class BuiltinState {
 public:
  // `file` is where the state lives; its folder is made on the first save.
  explicit BuiltinState(std::filesystem::path file) : file_(std::move(file)) {}
  BuiltinState(const BuiltinState&) = delete;
  BuiltinState& operator=(const BuiltinState&) = delete;

  // _load_builtin_state: the file read into memory when it exists (a file that
  // does not parse, or holds no object, makes the state empty; a missing file
  // leaves memory as it is); returns a copy of the state.
  JsonObject _load_builtin_state();

  // Sets the record of `id` (in its place when there is one, else at the end)
  // and saves. Throws when the file cannot be written; memory is then unchanged.
  void put(std::string_view id, JsonObject record);
  // Removes the record of `id`, keeping the others' order, and saves. No
  // record: nothing happens.
  void erase(std::string_view id);

  const std::filesystem::path& file() const { return file_; }

 private:
  // _save_builtin_state: writes `state` whole, then makes it the memory's.
  void save(JsonObject state);

  std::filesystem::path file_;
  std::mutex mutex_;
  JsonObject state_;
};

}  // namespace haulvane::mods
