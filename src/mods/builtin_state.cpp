#include "mods/builtin_state.h"

#include <system_error>

#include "core/files.h"
#include "core/json_text.h"

namespace fs = std::filesystem;

namespace haulvane::mods {

JsonObject BuiltinState::_load_builtin_state() {
  std::lock_guard lock(mutex_);
  std::error_code ec;
  if (fs::exists(file_, ec)) state_ = json_text::read_json_object_or_empty(file_);
  return state_;
}

void BuiltinState::put(std::string_view id, JsonObject record) {
  std::lock_guard lock(mutex_);
  JsonObject next = state_;
  next[id] = std::move(record);
  save(std::move(next));
}

void BuiltinState::erase(std::string_view id) {
  std::lock_guard lock(mutex_);
  if (!state_.contains(id)) return;
  // Rebuilt rather than erased in place: an erase moves the last record into
  // the gap, and the records' order is the order mods were enabled in.
  JsonObject next;
  for (const auto& kv : state_) {
    if (kv.key() != id) next[kv.key()] = kv.value();
  }
  save(std::move(next));
}

void BuiltinState::save(JsonObject state) {
  fs::create_directories(file_.parent_path());
  atomic_write(file_, json_text::file(state, 2, true));
  state_ = std::move(state);
}

}  // namespace haulvane::mods
