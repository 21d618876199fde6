#pragma once

// Measures the motion that really reached the screen: the presented picture is read back, a
// ground patch and the party leader's sprite are followed from frame to frame by template
// matching, and the results go to the frame-timing log. Diagnostic only; it never changes what
// is drawn. Runs on the main thread after the frame is drawn.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <vector>

#include "present/motion_history.h"

namespace tamrok::app {

// A block of a picture, with an optional mask (one byte a pixel; empty: every pixel counts).
struct PixelPatch {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint32_t> pixels;  // row-major
  std::vector<std::uint8_t> mask;

  bool empty() const { return pixels.empty(); }
};

// The w x h block at (x, y) of a width x height picture; empty when the block leaves the
// picture or the picture is not width x height.
PixelPatch pixel_patch(std::span<const std::uint32_t> picture, int width, int height, int x, int y,
                       int w, int h);

struct PixelMatch {
  std::array<int, 2> displacement{};
  float score = 255;  // mean absolute difference per colour channel, 0..255
  bool found = false;
};

// Where `patch` moved in `picture`: every displacement within `radius` of (dx, dy) is scored on
// every second pixel of every second row. Found only for a patch with contrast (some channel
// ranges over more than 24), a close match (below 12), a clear winner (the best match at least
// 2 pixels away scores more than 0.1 worse) strictly inside the window.
PixelMatch match_pixels(const PixelPatch& patch, std::span<const std::uint32_t> picture, int width,
                        int height, int dx, int dy, int radius);

// The presented picture's hash: 64-bit FNV-1a over the low 24 bits of each pixel, from the
// basis 1469598103934665603 (the usual basis with its last digit lost, kept so that logs stay
// comparable), so the alpha bytes never count.
std::uint64_t picture_hash(std::span<const std::uint32_t> picture);

// Game-space points (224x144) beside the party on the ground line, in order of preference, for
// the ground patch to follow. Water shimmers and matches nowhere, so the first point that is not
// on water is taken; when all four are, the first.
inline constexpr std::array<Point2, 4> kGroundProbes = {{{50, 79}, {174, 79}, {32, 79}, {192, 79}}};
Point2 choose_ground_probe(const std::function<bool(Point2)>& on_water);

// One frame's measurement.
struct MotionMeasurement {
  Point2 ground_anchor{};
  Point2 party{};  // measured party position
  Point2 ground_motion{};
  float ground_score = 255;  // 255: unmeasured
  bool ground_valid = false;
  Point2 party_motion{};
  float party_score = 255;
  bool party_valid = false;
  std::int32_t ground_x = 0;  // where the ground patch was cut
  std::int32_t ground_y = 0;
  std::uint64_t reanchors = 0;
};

class PictureMotion {
 public:
  static constexpr int kGroundPatch = 48;
  static constexpr int kSearchRadius = 8;
  static constexpr std::size_t kMaxTemplates = 64;

  // A sprite's template and the screen position where it was cut.
  struct Template {
    PixelPatch patch;
    Point2 position{};
  };

  // Measures one presented frame: the ground around (ground_x, ground_y), expected to have
  // moved by `expected`, and the sprite `key` drawn at `sprite` at `scale` from its 16x16
  // ARGB `sprite_pixels`.
  MotionMeasurement measure(std::span<const std::uint32_t> picture, int width, int height,
                            float ground_x, float ground_y, Point2 expected, std::uint64_t key,
                            Point2 sprite, int scale, std::span<const std::uint32_t> sprite_pixels);
  void clear() { *this = PictureMotion{}; }

  PixelPatch ground;
  Point2 anchor{};
  std::uint64_t reanchors = 0;
  std::map<std::uint64_t, Template> templates;
};

}  // namespace tamrok::app
