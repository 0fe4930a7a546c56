#include "demo/demo_save_maps.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

namespace haulvane::demo {

namespace {

// Format versions the game stamps into each kind of grid.
constexpr std::uint32_t kFogVersion = 4;
constexpr std::uint32_t kDeformVersion = 2;
constexpr std::uint32_t kTerraformVersion = 3;
constexpr std::uint32_t kExtrusionVersion = 2;
constexpr std::uint32_t kTileGridVersion = 1;
// Fog cells are 8 m, ground cells 4 m; a tile is 32 by 32 ground cells.
constexpr std::uint32_t kFogCellCm = 800;
constexpr std::uint32_t kGroundCellCm = 400;
constexpr int kTile = 32;

template <class Cell>
struct Grid {
  Grid(int width, int height, Cell fill)
      : w(width), h(height), cells(static_cast<std::size_t>(width) * height, fill) {}
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  Cell& at(int x, int y) { return cells[static_cast<std::size_t>(y) * w + x]; }
  Cell at(int x, int y) const { return cells[static_cast<std::size_t>(y) * w + x]; }
  // Calls f(x, y, squared distance) for each cell of the disc around (cx, cy).
  template <class F>
  void disc(int cx, int cy, int r, F&& f) {
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        const int d2 = dx * dx + dy * dy;
        if (d2 <= r * r && inside(cx + dx, cy + dy)) f(at(cx + dx, cy + dy), d2);
      }
  }

  int w, h;
  std::vector<Cell> cells;
};

void put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

template <class Cell>
std::string payload(std::uint32_t version, std::uint32_t cell_size, const Grid<Cell>& g) {
  std::string out;
  out.reserve(16 + g.cells.size() * sizeof(Cell));
  put32(out, version);
  put32(out, static_cast<std::uint32_t>(g.w));
  put32(out, static_cast<std::uint32_t>(g.h));
  put32(out, cell_size);
  for (Cell c : g.cells) {
    const auto u = static_cast<std::make_unsigned_t<Cell>>(c);
    for (std::size_t i = 0; i < sizeof(Cell); ++i)
      out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
  }
  return out;
}

// One byte per tile: 1 where any cell of the tile holds a change.
template <class Cell>
std::string tile_grid(const Grid<Cell>& g) {
  Grid<std::uint8_t> tiles((g.w + kTile - 1) / kTile, (g.h + kTile - 1) / kTile, 0);
  for (int y = 0; y < g.h; ++y)
    for (int x = 0; x < g.w; ++x)
      if (g.at(x, y) != 0) tiles.at(x / kTile, y / kTile) = 1;
  return payload(kTileGridVersion, kTile, tiles);
}

// A truck's route over a grid: mostly straight on, now and then turning by 45
// degrees, turning round at the edge. Whole-number steps only, so the cells
// touched are the same on every machine.
class Route {
 public:
  Route(DemoRandom& rng, int w, int h)
      : rng_(rng),
        w_(w),
        h_(h),
        x_(static_cast<int>(rng.between(w / 10, w - 1 - w / 10))),
        y_(static_cast<int>(rng.between(h / 10, h - 1 - h / 10))),
        dir_(static_cast<int>(rng.between(0, 7))) {}
  int x() const { return x_; }
  int y() const { return y_; }
  void step() {
    static constexpr int kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    static constexpr int kDy[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    const long long turn = rng_.between(0, 9);
    if (turn == 0) dir_ = (dir_ + 7) % 8;
    if (turn == 1) dir_ = (dir_ + 1) % 8;
    const int nx = x_ + kDx[dir_], ny = y_ + kDy[dir_];
    if (nx < 0 || ny < 0 || nx >= w_ || ny >= h_) {
      dir_ = (dir_ + 4) % 8;
      return;
    }
    x_ = nx;
    y_ = ny;
  }

 private:
  DemoRandom& rng_;
  int w_, h_, x_, y_, dir_;
};

// 255 is unexplored; the land seen from the routes driven is 0, with a soft
// edge where the view fades out.
std::string fog_of_war(const DemoMapPlan& m, int w, int h, DemoRandom rng) {
  Grid<std::uint8_t> g(w, h, 255);
  constexpr int kSeen = 6, kEdge = 3;
  const int strokes = m.completed ? 16 : 1 + m.progress / 8;
  for (int s = 0; s < strokes; ++s) {
    Route route(rng, w, h);
    const long long steps = rng.between(w / 3, w);
    for (long long i = 0; i < steps; ++i) {
      route.step();
      if (i % 2) continue;
      g.disc(route.x(), route.y(), kSeen + kEdge, [](std::uint8_t& c, int d2) {
        constexpr int in = kSeen * kSeen, out = (kSeen + kEdge) * (kSeen + kEdge);
        const int v = d2 <= in ? 0 : 255 * (d2 - in) / (out - in);
        c = static_cast<std::uint8_t>(std::min<int>(c, v));
      });
    }
  }
  return payload(kFogVersion, kFogCellCm, g);
}

// Ruts in millimetres below the untouched ground, deepest where trucks pass often.
Grid<std::int16_t> terrain_deform(const DemoMapPlan& m, int w, int h, DemoRandom rng) {
  Grid<std::int16_t> g(w, h, 0);
  const int strokes = 2 + m.progress / 5;
  for (int s = 0; s < strokes; ++s) {
    Route route(rng, w, h);
    const long long steps = rng.between(w, 3 * w);
    for (long long i = 0; i < steps; ++i) {
      route.step();
      g.disc(route.x(), route.y(), 1, [&](std::int16_t& c, int) {
        c = static_cast<std::int16_t>(std::max<int>(-1400, c - rng.between(12, 70)));
      });
    }
  }
  return g;
}

// Mounds and pits the player made, in millimetres, falling off to their rims.
Grid<std::int16_t> terraforming(const DemoMapPlan& m, int w, int h, DemoRandom rng) {
  Grid<std::int16_t> g(w, h, 0);
  const int sites = 2 + m.progress / 10;
  for (int s = 0; s < sites; ++s) {
    const int cx = static_cast<int>(rng.between(0, w - 1));
    const int cy = static_cast<int>(rng.between(0, h - 1));
    const int r = static_cast<int>(rng.between(6, 24));
    // Depth, then sign, each in its own statement: the operands of one
    // expression may be evaluated in either order.
    const long long depth = rng.between(320, 2600);
    const long long delta = rng.chance(0.5) ? depth : -depth;
    g.disc(cx, cy, r, [&](std::int16_t& c, int d2) {
      const long long v = c + delta * (r * r - d2) / (r * r);
      c = static_cast<std::int16_t>(std::clamp<long long>(v, -32000, 32000));
    });
  }
  return g;
}

// Asphalt and sand laid along roads, in centimetres of material.
Grid<std::uint8_t> extrusion(const DemoMapPlan& m, int w, int h, DemoRandom rng) {
  Grid<std::uint8_t> g(w, h, 0);
  const int strokes = 1 + m.progress / 20;
  for (int s = 0; s < strokes; ++s) {
    Route route(rng, w, h);
    const long long thickness = rng.between(35, 180);
    const long long steps = rng.between(w / 2, 2 * w);
    for (long long i = 0; i < steps; ++i) {
      route.step();
      g.disc(route.x(), route.y(), 1, [&](std::uint8_t& c, int) {
        c = static_cast<std::uint8_t>(std::max<long long>(c, thickness - rng.between(0, 6)));
      });
    }
  }
  return g;
}

}  // namespace

std::vector<DemoMapFile> demo_map_files(const DemoCareer& career, DemoRandom world,
                                        DemoRandom rng) {
  std::vector<DemoMapFile> out;
  for (const DemoMapPlan& m : career.maps) {
    const std::string id(m.id);
    DemoRandom size = world.fork(id).fork("grid");
    const int fog_w = kTile * static_cast<int>(size.between(8, 14));
    const int fog_h = kTile * static_cast<int>(size.between(8, 14));
    const int ground_w = 2 * fog_w, ground_h = 2 * fog_h;
    auto stream = [&](std::string_view suffix) { return rng.fork(id + std::string(suffix)); };

    if (m.fog) out.push_back({id + "_fog_of_war", fog_of_war(m, fog_w, fog_h, stream("fog"))});
    if (m.terraforming) {
      const auto g = terraforming(m, ground_w, ground_h, stream("terraforming"));
      out.push_back({id + "_terraforming", payload(kTerraformVersion, kGroundCellCm, g)});
      out.push_back({id + "_terraforming_tile_grid", tile_grid(g)});
    }
    if (m.terrain_deform) {
      const auto g = terrain_deform(m, ground_w, ground_h, stream("deform"));
      out.push_back({id + "_terrain_deform", payload(kDeformVersion, kGroundCellCm, g)});
    }
    if (m.extrusion) {
      const auto g = extrusion(m, ground_w, ground_h, stream("extrusion"));
      out.push_back({id + "_extrusion", payload(kExtrusionVersion, kGroundCellCm, g)});
      out.push_back({id + "_extrusion_tile_grid", tile_grid(g)});
    }
  }
  return out;
}

}  // namespace haulvane::demo
