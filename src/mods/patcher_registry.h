#pragma once
// APPLY_FN_MAP: the patcher of each built-in mod, by mod id. A catalogue mod
// without an entry has no patcher in this build, and enabling it is refused.
// Adding a patcher is its function in a patchers_<group> file and one line in
// the table of patcher_registry.cpp.

#include <span>
#include <string_view>

#include "mods/patch_rules.h"

namespace haulvane::mods {

struct PatcherEntry {
  std::string_view id;
  Patcher apply;
};

extern const std::span<const PatcherEntry> APPLY_FN_MAP;

// The patcher of mod `id`, or nullptr when there is none.
Patcher find_patcher(std::string_view id);

}  // namespace haulvane::mods
