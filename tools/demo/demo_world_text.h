#pragma once
// The world files' .sso/.cls/.prop text, mostly written from a table of
// members, whose numbers are either fixed or drawn from the file's random
// stream, so a table reads like the file it makes.

#include <span>
#include <string>
#include <string_view>

#include "demo/cls_writer.h"
#include "demo/demo_random.h"

namespace haulvane::demo::world {

enum class Kind { Block, List, Element, End, Word, Quoted, Int, Real };

// One line of a table. Int and Real are fixed when lo == hi and drawn from
// [lo, hi] otherwise (Real rounded to `places`); Word writes `text` as it stands.
struct Member {
  Kind kind;
  std::string_view key = {};
  std::string_view text = {};
  double lo = 0;
  double hi = 0;
  int places = 0;
};

constexpr Member block(std::string_view key) {
  return {Kind::Block, key};
}
constexpr Member list(std::string_view key) {
  return {Kind::List, key};
}
constexpr Member element() {
  return {Kind::Element};
}
constexpr Member end() {
  return {Kind::End};
}
constexpr Member word(std::string_view key, std::string_view token) {
  return {Kind::Word, key, token};
}
constexpr Member quoted(std::string_view key, std::string_view text) {
  return {Kind::Quoted, key, text};
}
constexpr Member num(std::string_view key, long long v) {
  return {Kind::Int, key, {}, static_cast<double>(v), static_cast<double>(v)};
}
constexpr Member num_in(std::string_view key, long long lo, long long hi) {
  return {Kind::Int, key, {}, static_cast<double>(lo), static_cast<double>(hi)};
}
constexpr Member real(std::string_view key, double v) {
  return {Kind::Real, key, {}, v, v};
}
constexpr Member real_in(std::string_view key, double lo, double hi, int places) {
  return {Kind::Real, key, {}, lo, hi, places};
}

// Writes the table in order, drawing its ranged numbers from `rng`; reals in
// the game tools' shortest form.
void write_members(ClsWriter& w, std::span<const Member> table, DemoRandom& rng);

// A whole file written from one table, drawing from its own stream `rng`.
std::string table_text(std::span<const Member> table, DemoRandom rng,
                       std::string_view separator = kClsSeparator,
                       std::string_view line_end = "\n");

}  // namespace haulvane::demo::world
