/*
 * Builds vehicle member text from FieldSpec tables. write_fields walks a table, asks the shared
 * Coverage whether each member's dot path is written, and then draws the member's value from the
 * context's stream. write_block does the same for a nested block and recurses into write_fields.
 * Every draw comes from one stream in table order, so reordering a table or changing a presence
 * shifts every value written after it.
 */
#include "demo/demo_vehicle_fields.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace haulvane::demo {

// A first sighting is written without a draw, and a presence of 1 also skips the draw. The stream
// therefore advances only for a repeated optional member, so the first vehicle to meet a table
// draws fewer numbers than later ones.
bool Coverage::take(std::string_view key, double presence, DemoRandom& rng) {
  auto it = seen_.find(key);
  if (it == seen_.end()) {
    seen_.emplace(key);
    return true;
  }
  return presence >= 1.0 || rng.chance(presence);
}

// Empty pieces are kept: "a||b" gives three items with an empty middle one, and an empty string
// gives one empty item.
std::string_view pick_choice(std::string_view choices, DemoRandom& rng) {
  std::vector<std::string_view> items;
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = choices.find('|', start);
    items.push_back(choices.substr(start, bar == std::string_view::npos ? bar : bar - start));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return rng.pick(items);
}

namespace {

std::string child_path(std::string_view parent, std::string_view key) {
  std::string p(parent);
  if (!p.empty()) p += '.';
  p += key;
  return p;
}

// Writes a number rounded to `decimals` places: an integer token when no
// places are kept, else a real.
double write_number(ClsWriter& w, std::string_view key, double value, int decimals) {
  const double rounded = round_places(value, decimals);
  if (decimals <= 0) {
    w.integer(key, std::llround(rounded));
  } else {
    w.real(key, rounded);
  }
  return rounded;
}

}  // namespace

void write_block(ClsWriter& w, const FieldSpec& spec, std::string_view parent_path,
                 FieldContext& ctx) {
  const std::string path = child_path(parent_path, spec.key);
  // When the block is left out, none of its children is drawn or recorded in the coverage.
  if (!ctx.coverage.take(path, spec.presence, ctx.rng)) return;
  w.open(spec.key);
  write_fields(w, spec.children, path, ctx);
  w.close(spec.type);
}

void write_fields(ClsWriter& w, std::span<const FieldSpec> fields, std::string_view path,
                  FieldContext& ctx) {
  // This is reset on every call. A share at the start of a table, or one after only flags and
  // words, multiplies 0, and a number skipped by coverage leaves the previous value in place.
  double before = 0;  // the last number written, for shares
  for (const FieldSpec& f : fields) {
    if (f.gen == FieldGen::block) {
      write_block(w, f, path, ctx);
      continue;
    }
    if (!ctx.coverage.take(child_path(path, f.key), f.presence, ctx.rng)) continue;
    const double scale = f.scaled ? ctx.size : 1.0;
    switch (f.gen) {
      case FieldGen::real:
      case FieldGen::whole: {
        // A whole never keeps places: positive decimals clamp to 0, and negative ones stay,
        // rounding to tens and above.
        const int places = f.gen == FieldGen::whole ? std::min(f.decimals, 0) : f.decimals;
        before = write_number(w, f.key, ctx.rng.real(f.lo, f.hi) * scale, places);
        break;
      }
      case FieldGen::share:
        // A share is not scaled by size itself; it inherits the scale of the number before it. For
        // example, maxFuelTankVolume 300 at size 1.2 gives 360, and a draw of 0.5 then makes
        // startFuelTankVolume 180.
        before = write_number(w, f.key, before * ctx.rng.real(f.lo, f.hi), f.decimals);
        break;
      case FieldGen::flag:
        w.boolean(f.key, ctx.rng.chance(f.lo));
        break;
      case FieldGen::word:
        w.token(f.key, pick_choice(f.choices, ctx.rng));
        break;
      case FieldGen::text:
        w.quoted(f.key, pick_choice(f.choices, ctx.rng));
        break;
      // Blocks are handled before the switch; this case is listed only to cover every enum value.
      case FieldGen::block:
        break;
    }
  }
}

}  // namespace haulvane::demo
