/*
 * Builds the names of the up to three archive copies of one wheel file and reads the ones that
 * exist. wheel_file_places gives the vehicle's own entry through vehicle_entry_name, then preview
 * and base entries under TRUCKS_ZIP_PREFIX. read_wheel_places keeps each place that yields text,
 * either passing over ones it cannot take or repairing their bytes with utf8_replacing_invalid.
 */
#include "vehicle/wheel_places.h"

#include <exception>
#include <optional>

#include "core/text.h"
#include "core/unicode_tables.h"
#include "pak/vehicle_layout.h"

namespace haulvane::vehicle {

std::array<std::string, 3> wheel_file_places(std::string_view vid, std::string_view short_name) {
  const std::string prefix(pak::TRUCKS_ZIP_PREFIX);
  // Example: vid "t1" and short name "front" give "t1_front.cls",
  // "preview/auto_wheel_preview_t1_front.cls" and "base/auto_base_t1/auto_wheel_base_t1_front.cls"
  // after the prefix.
  const std::string tail = std::string(vid) + "_" + std::string(short_name) + ".cls";
  return {pak::vehicle_entry_name(vid, "auto_wheel_" + tail),
          prefix + "preview/auto_wheel_preview_" + tail,
          prefix + "base/auto_base_" + std::string(vid) + "/auto_wheel_base_" + tail};
}

std::vector<WheelPlaceText> read_wheel_places(const pak::EntrySource& source, std::string_view vid,
                                              std::string_view short_name, BadWheelPlace bad) {
  std::vector<WheelPlaceText> out;
  for (std::string& place : wheel_file_places(vid, short_name)) {
    std::optional<std::string> text;
    // A failing read throws to the caller here; only an absent entry is skipped.
    if (bad == BadWheelPlace::kReplace) {
      if (std::optional<std::string> bytes = source.read(place)) {
        text = utf8_replacing_invalid(*bytes);
      }
    } else {
      try {
        text = pak::read_text(source, place);
      } catch (const std::exception&) {
        // Passed over like a place that does not exist.
      }
    }
    if (text) out.push_back({std::move(place), std::move(*text)});
  }
  return out;
}

std::string utf8_replacing_invalid(std::string_view bytes) {
  // Valid text is returned unchanged; otherwise each sequence next_code_point rejects becomes the
  // three bytes of U+FFFD.
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 16);
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t start = i;
    const char32_t cp = unicode::next_code_point(bytes, i);
    if (cp == unicode::kInvalid) {
      out += "\xEF\xBF\xBD";
    } else {
      out.append(bytes.substr(start, i - start));
    }
  }
  return out;
}

}  // namespace haulvane::vehicle
