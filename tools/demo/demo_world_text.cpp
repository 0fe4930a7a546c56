#include "demo/demo_world_text.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "core/json_text.h"

namespace haulvane::demo::world {

std::string real_text(double v) {
  return json_text::float_repr(v);
}

WorldText::WorldText(std::string_view separator, std::string_view line_end)
    : separator_(separator), line_end_(line_end) {}

void WorldText::line(std::string_view s) {
  out_.append(open_.size() * 3, ' ');
  out_ += s;
  out_ += line_end_;
}

WorldText& WorldText::push(std::string_view head, char closer) {
  line(head);
  open_.push_back({closer, 0});
  return *this;
}

WorldText& WorldText::open(std::string_view key) {
  return push(std::string(key) + separator_ + "{", '}');
}

WorldText& WorldText::open_list(std::string_view key) {
  return push(std::string(key) + separator_ + "[", ']');
}

WorldText& WorldText::element() {
  if (open_.empty() || open_.back().closer != ']') {
    throw std::logic_error("list element outside a list");
  }
  // The comma goes behind the previous element's closing brace.
  if (open_.back().elements++ > 0) out_.insert(out_.size() - line_end_.size(), 1, ',');
  return push("{", '}');
}

WorldText& WorldText::close() {
  if (open_.empty()) throw std::logic_error("close without an open block");
  const char closer = open_.back().closer;
  open_.pop_back();
  line(std::string(1, closer));
  return *this;
}

WorldText& WorldText::word(std::string_view key, std::string_view token) {
  line(std::string(key) + separator_ + std::string(token));
  return *this;
}

WorldText& WorldText::quoted(std::string_view key, std::string_view text) {
  // Appended, not "\"" + text: GCC 12 at -O3 warns falsely (-Wrestrict) on a
  // one-character literal joined to a string.
  std::string q;
  q.reserve(text.size() + 2);
  q.append(1, '"').append(text).append(1, '"');
  return word(key, q);
}

WorldText& WorldText::integer(std::string_view key, long long v) {
  return word(key, std::to_string(v));
}

WorldText& WorldText::real(std::string_view key, double v) {
  return word(key, real_text(v));
}

WorldText& WorldText::members(std::span<const Member> table, DemoRandom& rng) {
  for (const Member& m : table) {
    switch (m.kind) {
      case Kind::Block:
        open(m.key);
        break;
      case Kind::List:
        open_list(m.key);
        break;
      case Kind::Element:
        element();
        break;
      case Kind::End:
        close();
        break;
      case Kind::Word:
        word(m.key, m.text);
        break;
      case Kind::Quoted:
        quoted(m.key, m.text);
        break;
      case Kind::Int:
        integer(m.key, m.lo == m.hi ? std::llround(m.lo)
                                    : rng.between(std::llround(m.lo), std::llround(m.hi)));
        break;
      case Kind::Real:
        real(m.key, m.lo == m.hi ? m.lo : rng.rounded(m.lo, m.hi, m.places));
        break;
    }
  }
  return *this;
}

std::string WorldText::take() {
  if (!open_.empty()) throw std::logic_error("unclosed block in a world file");
  return std::move(out_);
}

std::string table_text(std::span<const Member> table, DemoRandom rng, std::string_view separator,
                       std::string_view line_end) {
  return WorldText(separator, line_end).members(table, rng).take();
}

}  // namespace haulvane::demo::world
