/*
 * Folds every value found in the defaults into one Seen record per path pattern, then turns the
 * records into the ranges and choices answer. value_ranges walks each vehicle's main pairs and
 * then the pairs of each of its wheels. note files each value under path_pattern of its path, so
 * one record gathers every array position of every vehicle. Numbers widen the record's min and
 * max, and texts join its set only while every text seen there passes is_code_text.
 */
#include "vehicle/value_ranges.h"

#include <map>
#include <set>

#include "vehicle/config_model.h"

namespace haulvane::vehicle {

namespace {

// Running totals of one pattern; min, max and their values mean something only once any_number is
// set.
struct Seen {
  bool any_number = false;
  double min = 0;
  double max = 0;
  Json min_value;  // kept as read, so a whole number stays whole
  Json max_value;
  std::size_t vehicles = 0;
  std::string last_vid;  // the vehicle the count took last
  std::set<std::string, std::less<>> texts;
  bool only_codes = true;
};

void note(std::map<std::string, Seen, std::less<>>& seen, std::string_view vid,
          const std::string& path, const Json& value) {
  if (value.is_null() || value.is_bool()) return;
  Seen& s = seen[path_pattern(path)];
  if (value.is_string()) {
    const std::string_view text = value.get_string();
    s.only_codes = s.only_codes && is_code_text(text);
    // The set stops at kMaxChoiceCodes + 1 members, which is enough for value_ranges to see that
    // it has grown too large.
    if (s.only_codes && s.texts.size() <= kMaxChoiceCodes) s.texts.emplace(text);
    return;
  }
  if (!value.is_number()) return;
  const double n = value.to_number<double>();
  // The first number sets both ends, whatever the zeros held.
  if (!s.any_number || n < s.min) s.min = n, s.min_value = value;
  if (!s.any_number || n > s.max) s.max = n, s.max_value = value;
  s.any_number = true;
  // All calls for one vehicle come together in value_ranges' loop, so counting a change of vid
  // counts each vehicle once: one vehicle with six gear ratios at "gears.[*].ratio" adds 1.
  if (s.last_vid != vid) {
    ++s.vehicles;
    s.last_vid = vid;
  }
}

bool is_upper_or_digit(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool is_word_char(char c) {
  return is_upper_or_digit(c) || (c >= 'a' && c <= 'z') || c == '_';
}

}  // namespace

std::string path_pattern(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '[') {
      const std::size_t close = path.find(']', i);
      if (close != std::string_view::npos) {
        out += "[*]";
        i = close;
        continue;
      }
    }
    out += path[i];
  }
  return out;
}

bool is_code_text(std::string_view text) {
  if (text.empty() || text.size() > 64 || !(text[0] >= 'A' && text[0] <= 'Z')) return false;
  for (char c : text) {
    if (!is_word_char(c)) return false;
  }
  const std::size_t underscore = text.find('_');
  const std::string_view head = text.substr(0, underscore);
  bool capitals = true;
  // "AWD_ON" checks its head "AWD" and passes; "Full" has no underscore, so it is checked whole
  // and fails at 'u'.
  for (char c : (underscore == std::string_view::npos ? text : head)) {
    capitals = capitals && is_upper_or_digit(c);
  }
  return capitals;
}

JsonObject value_ranges(const JsonObject& defaults) {
  std::map<std::string, Seen, std::less<>> seen;
  for (const auto& [vid, entry] : defaults) {
    for (const PathValue& p : _vehicle_default_main_paths(entry)) note(seen, vid, p.path, p.value);
    if (!entry.is_object()) continue;
    const Json* wheels = entry.get_object().if_contains("wheels");
    if (wheels == nullptr || !wheels->is_object()) continue;
    for (const auto& wheel : wheels->get_object()) {
      for (const PathValue& p : _vehicle_wheel_pairs_from_defaults_wheel(wheel.value())) {
        note(seen, vid, p.path, p.value);
      }
    }
  }
  JsonObject ranges, choices;
  for (const auto& [pattern, s] : seen) {
    if (s.any_number) {
      ranges[pattern] = JsonObject{{"min", s.min_value},
                                   {"max", s.max_value},
                                   {"vehicles", static_cast<std::int64_t>(s.vehicles)}};
    }
    if (!s.texts.empty() && s.only_codes && s.texts.size() <= kMaxChoiceCodes) {
      JsonArray codes;
      for (const std::string& t : s.texts) codes.emplace_back(t);
      choices[pattern] = std::move(codes);
    }
  }
  return JsonObject{{"ranges", std::move(ranges)}, {"choices", std::move(choices)}};
}

}  // namespace haulvane::vehicle
