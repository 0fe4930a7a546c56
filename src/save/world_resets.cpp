/*
 * Resets a save slot's per-map files by decoding each SSF1 container, zeroing its payload after
 * the first 16 bytes and encoding it again with the file's own magic, and reports whether such
 * files already read as reset. Both request handlers take the save dir from the session and hold
 * the slot lock for their whole loop. clear_fog runs each write as a named OperationSteps step and
 * catches nothing in its loop, while reset_map_files records a failing file as skipped and goes
 * on. mark_reset_map_files fills a view's maps with three flags from map_files_reset.
 */
#include "save/world_resets.h"

#include <algorithm>
#include <array>
#include <span>
#include <stdexcept>
#include <vector>

#include "core/api_error.h"
#include "core/files.h"
#include "core/json_access.h"
#include "save/operation_steps.h"
#include "save/save_values.h"
#include "save/slot_files.h"
#include "save/ssf1_codec.h"
#include "save/ssf1_format.h"

namespace haulvane::save {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kKeptPayloadBytes = 16;

// Writes an SSF1 map file's payload back with everything after its first 16
// bytes zeroed, keeping the container's magic.
void reset_map_file(const fs::path& file, const std::string& bytes) {
  // decode_ssf1_raw throws on a truncated or non-inflating container and reset_map_payload on a
  // payload under 16 bytes, so nothing is written then; handing the original bytes to the encoder
  // keeps their first four bytes as the magic.
  std::string payload = reset_map_payload(decode_ssf1_raw(bytes));
  atomic_write(file, encode_ssf1_raw(bytes, payload));
}

// A null pointer and an empty array both count as missing, so a request with "levels": [] is
// refused with 400 like one without levels.
bool missing_or_empty(const JsonArray* a) {
  return a == nullptr || a->empty();
}

}  // namespace

std::string reset_map_payload(std::string payload) {
  // A 10-byte payload throws "shorter than 16 bytes (10)"; a payload of exactly 16 bytes comes
  // back unchanged, since the fill range is then empty.
  if (payload.size() < kKeptPayloadBytes) {
    throw std::runtime_error("The map file's content is shorter than " +
                             std::to_string(kKeptPayloadBytes) + " bytes (" +
                             std::to_string(payload.size()) + ")");
  }
  std::fill(payload.begin() + kKeptPayloadBytes, payload.end(), '\0');
  return payload;
}

bool map_files_reset(const fs::path& slot_dir, std::string_view map,
                     std::span<const std::string_view> suffixes) {
  // Stays false when no suffix names an existing regular file, so a map with none of these files
  // reads as not reset rather than vacuously reset.
  bool any = false;
  for (std::string_view suffix : suffixes) {
    const fs::path file = slot_dir / (std::string(map) + std::string(suffix));
    std::error_code ec;
    // The error_code overload turns a stat failure into "absent" instead of an exception.
    if (!fs::is_regular_file(file, ec)) continue;
    try {
      // The magic is not tested here, so any file that decodes as SSF1 is judged by its payload
      // alone.
      const std::string payload = decode_ssf1_raw(read_whole_file(file));
      if (payload.size() < kKeptPayloadBytes ||
          std::any_of(payload.begin() + kKeptPayloadBytes, payload.end(),
                      [](char c) { return c != '\0'; })) {
        // The first file that is not reset decides the answer; later suffixes are not read.
        return false;
      }
    } catch (const std::exception&) {
      return false;
    }
    any = true;
  }
  return any;
}

void mark_reset_map_files(JsonObject& view, const fs::path& slot_dir) {
  // The single fog suffix is put in an array so it passes as the same span type as the terrain and
  // extrusion lists.
  static constexpr std::array<std::string_view, 1> kFog = {kFogOfWarSuffix};
  JsonArray* maps = json_access::array_member(view, "maps");
  if (maps == nullptr) return;
  for (Json& entry : *maps) {
    if (!entry.is_object()) continue;
    JsonObject& m = entry.get_object();
    const std::string id = json_access::string_or(m, "id");
    // Entries whose id is not a plain name get none of the three flags.
    if (!is_plain_name(id)) continue;
    m["fogReset"] = map_files_reset(slot_dir, id, kFog);
    m["terrainReset"] = map_files_reset(slot_dir, id, kTerrainSuffixes);
    m["extrusionReset"] = map_files_reset(slot_dir, id, kExtrusionSuffixes);
  }
}

WorldResets::WorldResets(SaveSession& session) : session_(session) {}

JsonObject WorldResets::clear_fog(const JsonObject& request) {
  fs::path dir = session_.require_save_dir();
  std::string slot = json_access::string_or(request, "slot");
  const JsonArray* levels = json_access::array_member(request, "levels");
  if (slot.empty() || missing_or_empty(levels)) throw ApiError(400, "Missing slot or levels");

  // The lock is keyed by dir / slot before the slot name is checked and is held until the function
  // returns.
  std::unique_lock<std::mutex> slot_guard = session_.lock_slot(dir / slot);
  OperationSteps steps("clearing fog in " + slot);
  JsonArray cleared, skipped;
  for (const Json& level : *levels) {
    // A non-string level becomes an empty id, which then fails is_plain_name; the skipped list
    // echoes the request's own value, not the id.
    std::string id = level.is_string() ? std::string(level.get_string()) : std::string();
    fs::path file = dir / slot / (id + std::string(kFogOfWarSuffix));
    std::error_code ec;
    if (!is_plain_name(slot) || !is_plain_name(id) || !fs::is_regular_file(file, ec)) {
      skipped.push_back(level);
      continue;
    }
    // An exception from reading, decoding or writing leaves this loop; levels cleared before it
    // stay cleared.
    steps.run("clearing " + file.filename().string(),
              [&] { reset_map_file(file, read_whole_file(file)); });
    cleared.push_back(level);
  }
  return JsonObject{{"ok", true}, {"cleared", std::move(cleared)}, {"skipped", std::move(skipped)}};
}

JsonObject WorldResets::reset_map_files(const JsonObject& request) {
  struct Kind {
    std::string_view type;
    std::span<const std::string_view> suffixes;
  };
  static constexpr Kind kKinds[] = {{"terrain", kTerrainSuffixes},
                                    {"extrusion", kExtrusionSuffixes}};

  fs::path dir = session_.require_save_dir();
  std::string slot = json_access::string_or(request, "slot");
  const JsonArray* levels = json_access::array_member(request, "levels");
  const JsonArray* types = json_access::array_member(request, "types");
  if (slot.empty() || missing_or_empty(levels) || missing_or_empty(types))
    throw ApiError(400, "Missing slot, levels, or types");

  std::unique_lock<std::mutex> slot_guard = session_.lock_slot(dir / slot);
  JsonArray reset, skipped;
  // A slot that is not a plain name is answered as success with both lists empty.
  if (!is_plain_name(slot)) return JsonObject{{"ok", true}, {"reset", reset}, {"skipped", skipped}};
  // The files of every wanted kind, in the order of the kinds.
  std::vector<std::string_view> suffixes;
  for (const Kind& kind : kKinds) {
    // Suffixes follow the order of kKinds, not of the request: types ["extrusion", "terrain"]
    // gives the terrain suffixes first.
    if (contains_text(*types, kind.type))
      suffixes.insert(suffixes.end(), kind.suffixes.begin(), kind.suffixes.end());
  }
  for (const Json& level : *levels) {
    if (!level.is_string() || !is_plain_name(level.get_string())) continue;
    std::string id(level.get_string());
    for (std::string_view suffix : suffixes) {
      std::string name = id + std::string(suffix);
      fs::path file = dir / slot / name;
      std::error_code ec;
      if (!fs::is_regular_file(file, ec)) continue;
      try {
        std::string bytes = read_whole_file(file);
        // Such files are left out of both lists.
        if (!bytes.starts_with(ssf1::kMagic)) continue;  // not a container of ours to touch
        reset_map_file(file, bytes);
        reset.emplace_back(name);
      } catch (const std::exception&) {
        // Any read, decode, short-payload or write failure lands here, and the loop goes on with
        // the next file.
        skipped.emplace_back(name);
      }
    }
  }
  return JsonObject{{"ok", true}, {"reset", std::move(reset)}, {"skipped", std::move(skipped)}};
}

}  // namespace haulvane::save
