// Each splat is a union of simple pieces (a wobbly blob, spikes, ellipses, droplets), each
// giving a signed distance in texels; coverage is that distance through a one-texel ramp,
// which anti-aliases the edge. Every piece stays inside a disc short of the mask's border,
// so a stamp never shows the square it was cut from.
#include "platform/paint/brush_mask.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "platform/services/random.h"

namespace ink {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kHalf = BrushMask::kSize * 0.5f;
// Texels from the centre beyond which a mask is empty.
constexpr float kReach = kHalf - 3.0f;

constexpr std::string_view kNames[] = {"splat0", "splat1", "splat2", "splat3", "round"};

// Signed distance to a shape in texels at a point given relative to the centre in texels:
// positive inside.
using Shape = std::function<float(float x, float y)>;

struct Circle {
  float x, y, radius;
  float Inside(float px, float py) const { return radius - std::hypot(px - x, py - y); }
};

// A disc whose radius wobbles with the angle: r(a) = radius (1 + sum of sines).
struct Blob {
  float radius;
  std::vector<float> amplitude, phase;  // harmonic k + 2 of each entry

  float Inside(float px, float py) const {
    float angle = std::atan2(py, px), r = 1.0f;
    for (size_t k = 0; k < amplitude.size(); ++k) {
      r += amplitude[k] * std::sin(float(k + 2) * angle + phase[k]);
    }
    return radius * r - std::hypot(px, py);
  }
};

// Thin spikes leaving the centre, each with its own length: the arms of a star-like splash.
struct Spikes {
  int count;
  float core, rotation;
  std::vector<float> length;

  float Inside(float px, float py) const {
    float sector = 2.0f * kPi / float(count);
    float a = std::atan2(py, px) - rotation;
    a -= sector * std::floor(a / sector);
    int i = std::min(int(a / sector), count - 1);
    float t = a / sector - float(i) - 0.5f;  // -0.5 .. 0.5 across the arm
    float arm = std::pow(std::max(0.0f, 1.0f - std::fabs(2.0f * t)), 4.0f) * length[size_t(i)];
    return core + arm - std::hypot(px, py);
  }
};

struct Ellipse {
  float x, y, a, b, angle;  // centre, half-axes, angle of the long axis (radians)

  float Inside(float px, float py) const {
    float c = std::cos(angle), s = std::sin(angle);
    float u = (px - x) * c + (py - y) * s, v = -(px - x) * s + (py - y) * c;
    float k = std::hypot(u / a, v / b);
    return (1.0f - k) * std::min(a, b);  // near enough to a distance at the edge
  }
};

// Drops scattered around the centre between `from` and `to` texels away.
void AddDroplets(std::vector<Shape>& shapes, Random& random, int count, float from, float to,
                 float minRadius, float maxRadius) {
  for (int i = 0; i < count; ++i) {
    float angle = random.Range(0.0f, 2.0f * kPi), distance = random.Range(from, to);
    Circle drop{std::cos(angle) * distance, std::sin(angle) * distance,
                random.Range(minRadius, maxRadius)};
    shapes.push_back([drop](float x, float y) { return drop.Inside(x, y); });
  }
}

Blob WobblyBlob(Random& random, float radius, int harmonics, float wobble) {
  Blob blob{radius, {}, {}};
  for (int k = 0; k < harmonics; ++k) {
    blob.amplitude.push_back(random.Range(0.3f, 1.0f) * wobble / float(k + 1));
    blob.phase.push_back(random.Range(0.0f, 2.0f * kPi));
  }
  return blob;
}

std::vector<Shape> BlobWithDroplets(Random& random) {
  std::vector<Shape> shapes;
  Blob body = WobblyBlob(random, 34.0f, 5, 0.16f);
  shapes.push_back([body](float x, float y) { return body.Inside(x, y); });
  AddDroplets(shapes, random, 9, 44.0f, 56.0f, 1.5f, 4.0f);
  return shapes;
}

std::vector<Shape> StarSplash(Random& random) {
  std::vector<Shape> shapes;
  Spikes star{11, 24.0f, random.Range(0.0f, 2.0f * kPi), {}};
  for (int i = 0; i < star.count; ++i) star.length.push_back(random.Range(10.0f, 34.0f));
  shapes.push_back([star](float x, float y) { return star.Inside(x, y); });
  AddDroplets(shapes, random, 6, 50.0f, 57.0f, 1.5f, 3.0f);
  return shapes;
}

// A splat thrown sideways: a long body, a head and a trail of shrinking drops behind it.
std::vector<Shape> ThrownStreak(Random& random) {
  std::vector<Shape> shapes;
  float angle = random.Range(0.0f, 2.0f * kPi);
  float c = std::cos(angle), s = std::sin(angle);
  Ellipse body{-10.0f * c, -10.0f * s, 38.0f, 16.0f, angle};
  Blob head = WobblyBlob(random, 22.0f, 4, 0.12f);
  shapes.push_back([body](float x, float y) { return body.Inside(x, y); });
  shapes.push_back([head, c, s](float x, float y) { return head.Inside(x - 16 * c, y - 16 * s); });
  float along = 38.0f, radius = 5.0f;
  for (int i = 0; i < 4; ++i) {
    along += radius + 5.0f;
    float side = random.Range(-3.0f, 3.0f);
    Circle drop{c * along - s * side, s * along + c * side, radius};
    shapes.push_back([drop](float x, float y) { return drop.Inside(x, y); });
    radius *= 0.7f;
  }
  return shapes;
}

std::vector<Shape> DropCluster(Random& random) {
  std::vector<Shape> shapes;
  for (int i = 0; i < 6; ++i) {
    float angle = random.Range(0.0f, 2.0f * kPi),
          distance = i == 0 ? 0.0f : float(random.Range(14, 28));
    Circle drop{std::cos(angle) * distance, std::sin(angle) * distance,
                i == 0 ? 26.0f : random.Range(10.0f, 20.0f)};
    shapes.push_back([drop](float x, float y) { return drop.Inside(x, y); });
  }
  AddDroplets(shapes, random, 7, 42.0f, 54.0f, 1.5f, 3.5f);
  return shapes;
}

std::vector<Shape> SoftDisc(Random&) {
  return {[](float x, float y) { return (kReach - 2.0f - std::hypot(x, y)) * 0.25f; }};
}

BrushMaskLevel EmptyLevel(int size) {
  BrushMaskLevel level{size, size + 2, {}};
  level.padded.assign(size_t(level.stride) * size_t(level.stride), 0);
  return level;
}

// Each texel's distance (a diagonal step counting as one, at most 255) to the nearest texel
// of the padded grid that `is`, by two chamfer passes, forward then back, each taking the
// best of the neighbours already done.
template <typename Predicate>
std::vector<uint8_t> DistanceTo(const BrushMaskLevel& level, Predicate is) {
  int n = level.stride;
  std::vector<uint8_t> distance(size_t(n) * size_t(n), 255);
  auto at = [&](int x, int y) -> uint8_t& { return distance[size_t(y) * n + size_t(x)]; };
  auto pass = [&](int from, int to, int step) {
    for (int y = from; y != to; y += step) {
      for (int x = from; x != to; x += step) {
        int d = is(level.padded[size_t(y) * n + size_t(x)]) ? 0 : at(x, y);
        if (x - step >= 0 && x - step < n) d = std::min(d, at(x - step, y) + 1);
        for (int dx = -1; dx <= 1 && y - step >= 0 && y - step < n; ++dx) {
          if (x + dx >= 0 && x + dx < n) d = std::min(d, at(x + dx, y - step) + 1);
        }
        at(x, y) = uint8_t(d);
      }
    }
  };
  pass(0, n, 1);
  pass(n - 1, -1, -1);
  return distance;
}

void ComputeDistances(BrushMaskLevel& level) {
  level.clearance = DistanceTo(level, [](uint8_t alpha) { return alpha != 0; });
  level.depth = DistanceTo(level, [](uint8_t alpha) { return alpha != 255; });
}

// Each texel the rounded mean of the four it covers in the level above.
BrushMaskLevel HalfOf(const BrushMaskLevel& above) {
  BrushMaskLevel level = EmptyLevel(above.size / 2);
  for (int y = 0; y < level.size; ++y) {
    for (int x = 0; x < level.size; ++x) {
      int sum = above.At(2 * x, 2 * y) + above.At(2 * x + 1, 2 * y) + above.At(2 * x, 2 * y + 1) +
                above.At(2 * x + 1, 2 * y + 1);
      level.padded[size_t(y + 1) * level.stride + size_t(x + 1)] = uint8_t((sum + 2) / 4);
    }
  }
  return level;
}

BrushMask Draw(std::vector<Shape> (*make)(Random&), uint64_t seed) {
  Random random(seed);
  std::vector<Shape> shapes = make(random);
  BrushMask mask;
  BrushMaskLevel& top = mask.levels[0] = EmptyLevel(BrushMask::kSize);
  for (int y = 0; y < BrushMask::kSize; ++y) {
    for (int x = 0; x < BrushMask::kSize; ++x) {
      float px = float(x) + 0.5f - kHalf, py = float(y) + 0.5f - kHalf;
      float inside = -1e9f;
      for (const Shape& shape : shapes) inside = std::max(inside, shape(px, py));
      inside = std::min(inside, kReach - std::hypot(px, py));
      float coverage = std::clamp(inside + 0.5f, 0.0f, 1.0f);
      top.padded[size_t(y + 1) * top.stride + size_t(x + 1)] =
          uint8_t(std::lround(coverage * 255.0f));
    }
  }
  for (int i = 1; i < BrushMask::kLevels; ++i) mask.levels[i] = HalfOf(mask.levels[i - 1]);
  for (BrushMaskLevel& level : mask.levels) ComputeDistances(level);
  return mask;
}

const std::array<BrushMask, std::size(kNames)>& Masks() {
  static const std::array<BrushMask, std::size(kNames)> masks = {
      Draw(BlobWithDroplets, 11), Draw(StarSplash, 23), Draw(ThrownStreak, 37),
      Draw(DropCluster, 41),      Draw(SoftDisc, 0),
  };
  return masks;
}

}  // namespace

const BrushMaskLevel& BrushMask::LevelFor(float size) const {
  int i = 0;
  while (i + 1 < kLevels && float(levels[i].size) > 2.0f * size) ++i;
  return levels[i];
}

std::span<const std::string_view> BrushTextureNames() {
  return kNames;
}

std::string ExpectedBrushTexture() {
  std::string expected = "a brush texture (";
  for (std::string_view name : kNames) {
    if (name != kNames[0]) expected += ", ";
    expected += name;
  }
  return expected + ")";
}

const BrushMask* FindBrushMask(std::string_view name) {
  if (name.empty()) name = "round";
  for (size_t i = 0; i < std::size(kNames); ++i) {
    if (kNames[i] == name) return &Masks()[i];
  }
  return nullptr;
}

}  // namespace ink
