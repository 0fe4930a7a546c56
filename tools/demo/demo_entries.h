#pragma once
// The archive entries that a part of the demo installation contributes, in
// the order they go into the game pak. Names are unique across all parts.

#include <string>
#include <vector>

namespace haulvane::demo {

struct DemoEntry {
  std::string name;     // full entry name inside the pak, "/" separated
  std::string content;  // the entry's bytes
};

using DemoEntries = std::vector<DemoEntry>;

}  // namespace haulvane::demo
