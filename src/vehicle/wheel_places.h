#pragma once
// The three archive entries that can hold one wheel of a vehicle, and their
// reading, for every writer of wheel values (the vehicle save, resets,
// configuration and snapshot applies): each writes a wheel's values into each
// of the places that exists.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "pak/entry_source.h"

namespace haulvane::vehicle {

// The places of wheel `short_name` of vehicle `vid`, in order: the vehicle's
// own folder, the preview folder, the base folder.
std::array<std::string, 3> wheel_file_places(std::string_view vid, std::string_view short_name);

// What a reader of the places does with one it cannot take as text.
enum class BadWheelPlace {
  kSkip,     // left out: unreadable, or its bytes are not UTF-8 (the vehicle save)
  kReplace,  // invalid bytes become U+FFFD; a read failure is thrown (default merges)
};

struct WheelPlaceText {
  std::string entry;  // the place's entry name
  std::string text;
};

// The places of the wheel that `source` holds, in place order, with their text.
std::vector<WheelPlaceText> read_wheel_places(const pak::EntrySource& source, std::string_view vid,
                                              std::string_view short_name, BadWheelPlace bad);

// UTF-8 text with every byte that starts no valid sequence replaced by U+FFFD.
std::string utf8_replacing_invalid(std::string_view bytes);

}  // namespace haulvane::vehicle
