#pragma once
// Table-driven blocks of a vehicle file: a FieldSpec names a member and how its
// value is drawn (range, places kept, choices), or a nested block of further
// specs. write_fields writes a table's members with values from the vehicle's
// random stream. A member or block whose presence is below 1 is sometimes left
// out, except on the first vehicle that meets it, so that every member occurs
// in an installation that has its block at all.

#include <set>
#include <span>
#include <string>
#include <string_view>

#include "demo/cls_writer.h"
#include "demo/demo_random.h"

namespace haulvane::demo {

enum class FieldGen {
  real,   // a real in [lo, hi), `decimals` places
  whole,  // an integer in [lo, hi), rounded to `decimals` places (negative: tens, ...)
  flag,   // True with chance lo
  word,   // one of `choices` ("|" separated), bare
  text,   // one of `choices`, quoted
  share,  // the member before times [lo, hi), rounded like whole or real by `decimals`
  block,  // a nested block of `children`
};

struct FieldSpec {
  std::string_view key;
  FieldGen gen = FieldGen::real;
  double lo = 0;
  double hi = 0;
  int decimals = 2;
  double presence = 1.0;
  bool scaled = false;  // times the vehicle's size
  std::string_view choices = {};
  std::span<const FieldSpec> children = {};
  std::string_view type = {};  // a block's __type

  // Left out on some vehicles.
  constexpr FieldSpec opt(double chance) const {
    FieldSpec f = *this;
    f.presence = chance;
    return f;
  }
  // Grows with the vehicle (torque, tank volume, masses).
  constexpr FieldSpec by_size() const {
    FieldSpec f = *this;
    f.scaled = true;
    return f;
  }
};

constexpr FieldSpec real(std::string_view key, double lo, double hi, int decimals = 2) {
  return {key, FieldGen::real, lo, hi, decimals};
}
constexpr FieldSpec whole(std::string_view key, double lo, double hi, int decimals = 0) {
  return {key, FieldGen::whole, lo, hi, decimals};
}
constexpr FieldSpec flag(std::string_view key, double chance_true) {
  return {key, FieldGen::flag, chance_true, 0, 0};
}
constexpr FieldSpec word(std::string_view key, std::string_view choices) {
  return {.key = key, .gen = FieldGen::word, .choices = choices};
}
constexpr FieldSpec text(std::string_view key, std::string_view choices) {
  return {.key = key, .gen = FieldGen::text, .choices = choices};
}
constexpr FieldSpec share(std::string_view key, double lo, double hi, int decimals) {
  return {key, FieldGen::share, lo, hi, decimals};
}
constexpr FieldSpec block(std::string_view key, std::span<const FieldSpec> children,
                          std::string_view type = {}) {
  return {.key = key, .gen = FieldGen::block, .children = children, .type = type};
}

// Which optional members and blocks have been written somewhere already.
class Coverage {
 public:
  // True when the member at `key` is to be written: always when it has not
  // been written yet or `presence` is 1, else with chance `presence`.
  bool take(std::string_view key, double presence, DemoRandom& rng);

 private:
  std::set<std::string, std::less<>> seen_;
};

struct FieldContext {
  DemoRandom& rng;
  Coverage& coverage;
  double size = 1.0;
};

// Writes the members of `fields` into the open block; `path` (the block's
// dot path) names them for the coverage.
void write_fields(ClsWriter& w, std::span<const FieldSpec> fields, std::string_view path,
                  FieldContext& ctx);

// Writes one block `spec` (gen block) as a member, if its presence allows.
void write_block(ClsWriter& w, const FieldSpec& spec, std::string_view parent_path,
                 FieldContext& ctx);

// One of the "|" separated `choices`.
std::string_view pick_choice(std::string_view choices, DemoRandom& rng);

}  // namespace haulvane::demo
