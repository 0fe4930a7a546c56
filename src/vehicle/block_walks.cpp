/*
 * Turns the lists and blocks of a parsed vehicle file into Block visits, each carrying the
 * dot-path prefix its fields sit under. Array walks (gears, axles, wheel slots) share
 * walk_elements. Object walks (suspension sides, friction surfaces) go through visit_member, one
 * named member at a time.
 */
#include "vehicle/block_walks.h"

#include "cls/cls_parser.h"

namespace haulvane::vehicle {

namespace {

void walk_elements(const JsonArray* list, std::string_view path, const BlockVisit& visit) {
  if (list == nullptr) return;
  for (std::size_t i = 0; i < list->size(); ++i) {
    if (const JsonObject* block = (*list)[i].if_object()) {
      // i is the position in the whole array, so an element that is not an object still uses up
      // its index: for [obj, 5, obj] the blocks get 0 and 2.
      visit(Block{i, {}, *block, element_prefix(path, i)});
    }
  }
}

// Visits `member` as the block `name` of the block at `path`, when it is one.
void visit_member(const Json* member, std::size_t index, std::string_view name,
                  std::string_view path, const BlockVisit& visit) {
  if (member == nullptr || !member->is_object()) return;
  std::string prefix(path);
  prefix += '.';
  prefix += name;
  prefix += '.';
  // e.g. SUSPENSION_SET_PATH + ".front.", ending in "." so callers append a field name directly.
  visit(Block{index, name, member->get_object(), std::move(prefix)});
}

}  // namespace

std::string element_prefix(std::string_view array_path, std::size_t i) {
  std::string p(array_path);
  p += ".[";
  p += std::to_string(i);
  p += "].";
  return p;
}

void walk_gears(const JsonArray* gears, const BlockVisit& visit) {
  walk_elements(gears, GEARS_PATH, visit);
}

void walk_axles(const JsonArray* axles, const BlockVisit& visit) {
  walk_elements(axles, AXLES_PATH, visit);
}

void walk_wheel_slots(const JsonArray* slots, const BlockVisit& visit) {
  walk_elements(slots, WHEEL_SLOTS_PATH, visit);
}

void walk_suspension_sides(const JsonObject* set, const BlockVisit& visit) {
  if (set == nullptr) return;
  visit_member(set->if_contains("front"), 0, "front", SUSPENSION_SET_PATH, visit);
  visit_member(set->if_contains("rear"), 1, "rear", SUSPENSION_SET_PATH, visit);
}

void walk_friction_surfaces(const JsonObject* list, const BlockVisit& visit,
                            std::span<const std::string_view> only) {
  if (list == nullptr) return;
  // With `only`, the index is the position in `only`, and a surface the list lacks or that is not
  // an object is skipped but still uses up its index.
  if (!only.empty()) {
    for (std::size_t i = 0; i < only.size(); ++i) {
      visit_member(list->if_contains(only[i]), i, only[i], FRICTION_BASE_PATH, visit);
    }
    return;
  }
  std::size_t i = 0;
  for (const auto& surface : *list) {
    // Without `only`, every member advances the index, blocks or not.
    visit_member(&surface.value(), i++, surface.key(), FRICTION_BASE_PATH, visit);
  }
}

JsonObject members_present(const JsonObject& from, std::span<const std::string_view> keys) {
  JsonObject out;
  for (std::string_view k : keys) {
    // Absent keys are left out, not filled with null.
    if (const Json* v = from.if_contains(k)) out[k] = *v;
  }
  return out;
}

const JsonObject* cls_object_at(const Json& doc, std::string_view path) {
  const Json* v = cls::cls_get(doc, path);
  // A missing path and a value of another kind both give nullptr, which the walks treat as an
  // empty list.
  return v != nullptr ? v->if_object() : nullptr;
}

const JsonArray* cls_array_at(const Json& doc, std::string_view path) {
  const Json* v = cls::cls_get(doc, path);
  return v != nullptr ? v->if_array() : nullptr;
}

}  // namespace haulvane::vehicle
