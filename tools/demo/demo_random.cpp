/*
 * Implements the seeded generator that the rest of the demo draws from. next() advances a counter
 * by a fixed step and scrambles it with mix(), and every other draw (between, real, rounded,
 * chance, fill) is built on next(), so each call uses a known number of outputs. fork() hashes a
 * stream name together with the construction seed, so a child stream depends only on that seed and
 * the name.
 */
#include "demo_random.h"

#include <cmath>
#include <cstring>

namespace haulvane::demo {

namespace {

std::uint64_t mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

std::uint64_t DemoRandom::seed_for(std::string_view stream) const {
  // FNV-1a of the name, mixed with the origin seed.
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : stream) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  return mix(origin_ ^ mix(h));
}

DemoRandom DemoRandom::fork(std::string_view stream) const {
  return DemoRandom(seed_for(stream));
}

std::uint64_t DemoRandom::next() {
  state_ += 0x9e3779b97f4a7c15ULL;
  return mix(state_);
}

long long DemoRandom::between(long long lo, long long hi) {
  // An empty or inverted range returns lo without calling next(), so it uses up no output.
  if (hi <= lo) return lo;
  const std::uint64_t span = static_cast<std::uint64_t>(hi - lo) + 1;
  return lo + static_cast<long long>(next() % span);
}

double DemoRandom::real(double lo, double hi) {
  // Keeps the top 53 bits of one draw and scales them into [0, 1).
  const double unit = static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);
  return lo + (hi - lo) * unit;
}

double DemoRandom::rounded(double lo, double hi, int decimals) {
  return round_places(real(lo, hi), decimals);
}

bool DemoRandom::chance(double probability) {
  return real(0.0, 1.0) < probability;
}

double round_places(double v, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(v * scale) / scale;
}

void DemoRandom::fill(char* out, std::size_t n) {
  while (n >= 8) {
    const std::uint64_t v = next();
    std::memcpy(out, &v, 8);
    out += 8;
    n -= 8;
  }
  // The final partial chunk copies the first n bytes in memory of one more draw, and the rest of
  // that draw is dropped.
  if (n > 0) {
    const std::uint64_t v = next();
    std::memcpy(out, &v, n);
  }
}

}  // namespace haulvane::demo
