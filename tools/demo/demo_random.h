#pragma once
// The one source of randomness of the demo installation: a small seeded
// generator (SplitMix64) whose output is the same on every machine and
// compiler, unlike the distributions of <random>. Each part of the
// installation takes its own stream through fork(), so changing what one part
// draws does not change the bytes of another. Draw once per statement: the
// order in which a call's arguments or an operator's operands are evaluated is
// left to the compiler.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace haulvane::demo {

class DemoRandom {
 public:
  explicit DemoRandom(std::uint64_t seed) : state_(seed) {}

  // An independent stream named `stream`, derived from this one's seed (not
  // from how much of this one has been drawn).
  DemoRandom fork(std::string_view stream) const;

  std::uint64_t next();
  // A whole number from lo to hi, both included (lo <= hi).
  long long between(long long lo, long long hi);
  // A real number in [lo, hi).
  double real(double lo, double hi);
  // A real number in [lo, hi) rounded to `decimals` places, as a game file would
  // hold it: round_places(real(lo, hi), decimals).
  double rounded(double lo, double hi, int decimals);
  bool chance(double probability);
  // One element, uniformly (the vector must not be empty).
  template <class T>
  const T& pick(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(between(0, static_cast<long long>(items.size()) - 1))];
  }
  // Fills `out` with `n` pseudo-random bytes.
  void fill(char* out, std::size_t n);

 private:
  std::uint64_t seed_for(std::string_view stream) const;

  std::uint64_t state_;
  std::uint64_t origin_ = state_;
};

// `v` rounded to `decimals` places (negative: to tens, hundreds, ...).
double round_places(double v, int decimals);

}  // namespace haulvane::demo
