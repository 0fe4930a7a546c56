#pragma once
// The readable label of a dot path that the configuration preview shows: a
// table of 70 paths, then friction values, wheel slot values and, for any
// other path, its last two components.

#include <string>
#include <string_view>

namespace haulvane::sharing {

// "Engine / Torque", "Wheel friction / mud / friction Value",
// "Wheel Slot 3 / Is Connected To Handbrake", "Front / Min"; a path without a
// period is its own label.
std::string _config_label_for_path(std::string_view path);

// Every maximal run of ASCII letters begins upper case and goes on lower case:
// "suspensionSet" -> "Suspensionset", "is Rear" -> "Is Rear", "[0]" stays.
std::string title_case(std::string_view s);

}  // namespace haulvane::sharing
