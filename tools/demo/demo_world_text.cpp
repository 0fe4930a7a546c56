/*
 * Renders a member table into file text: write_members maps each kind to one writer call in table
 * order, and table_text runs it on a fresh writer with the given separator and line end.
 */
#include "demo/demo_world_text.h"

#include <cmath>

namespace haulvane::demo::world {

void write_members(ClsWriter& w, std::span<const Member> table, DemoRandom& rng) {
  for (const Member& m : table) {
    switch (m.kind) {
      case Kind::Block:
        w.open(m.key);
        break;
      case Kind::List:
        w.open_list(m.key);
        break;
      case Kind::Element:
        w.element();
        break;
      case Kind::End:
        w.close();
        break;
      case Kind::Word:
        w.token(m.key, m.text);
        break;
      case Kind::Quoted:
        w.quoted(m.key, m.text);
        break;
      case Kind::Int:
        // A fixed member such as num("x", 5) holds 5.0 in both bounds and is written without
        // touching rng, so only ranged members consume draws.
        w.integer(m.key, m.lo == m.hi ? std::llround(m.lo)
                                      : rng.between(std::llround(m.lo), std::llround(m.hi)));
        break;
      case Kind::Real:
        w.real_shortest(m.key, m.lo == m.hi ? m.lo : rng.rounded(m.lo, m.hi, m.places));
        break;
    }
  }
}

std::string table_text(std::span<const Member> table, DemoRandom rng, std::string_view separator,
                       std::string_view line_end) {
  ClsWriter w(separator, line_end);
  write_members(w, table, rng);
  return w.take();
}

}  // namespace haulvane::demo::world
