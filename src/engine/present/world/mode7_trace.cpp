// The world renderer's rows of the presentation trace: what a frame was asked to draw and what
// the renderer holds uploaded, so two runs can be compared input by input.

#include <map>
#include <set>
#include <thread>

#include "game/scene/world/mode7_camera.h"
#include "game/scene/world/mode7_world.h"
#include "game/scene/world/world_sampler.h"
#include "present/diagnostics/presentation_trace.h"
#include "present/world/mode7_trace.h"

namespace tamrok::mode7_trace {
namespace {

using presentation_diagnostics::Hash;
using presentation_diagnostics::hash_range;
using presentation_diagnostics::trace;

// What one renderer has uploaded, as far as the trace follows it. One record per renderer
// and per drawing thread.
struct Resident {
  // These are copies, not views, so they keep what was last sent even after the surface itself has
  // moved on.
  std::vector<std::uint32_t> words;
  std::vector<std::uint32_t> indices;
  std::vector<std::uint32_t> water;
  std::array<std::uint32_t, 256> palettes{};
};

// The first call for a renderer on a thread makes an empty record. References into a std::map stay
// valid when other keys are added, so the caller can hold the result while it updates the record.
Resident& resident_of(const void* renderer) {
  thread_local std::map<const void*, Resident> residents;
  return residents[renderer];
}

}  // namespace

bool recording() {
  return trace().open();
}

void inputs(const game::Mode7World& world, const game::Mode7Camera& camera, bool snap,
            std::span<const std::uint32_t> ui, bool grid, bool shadows, float grid_strength,
            float shadow_strength) {
  const game::Mode7Surface& s = world.surface;
  trace().range("Mode7Surface.words", std::span<const std::uint32_t>(s.words));
  trace().range("Mode7Surface.indices", std::span<const std::uint32_t>(s.indices));
  trace().range("Mode7Surface.water", std::span<const std::uint32_t>(s.water));
  trace().range("Mode7Surface.palettes", std::span<const std::uint32_t>(s.palettes));
  trace().range("work.Mode7Surface.dirty", std::span<const std::uint32_t>(s.dirty));

  // The values go into one hash in this fixed order, so two traces compare only if both add the
  // same fields in the same sequence.
  Hash view;
  for (float v :
       {camera.pitch, camera.fov, camera.blend, camera.distance, camera.flat_zoom, camera.scale_x,
        camera.scale_y, camera.origin_x, camera.origin_y, world.motion[0], world.motion[1]}) {
    view.add(v);
  }
  view.add(static_cast<std::uint8_t>(snap));
  view.add(static_cast<std::uint8_t>(shadows));
  view.add(shadow_strength);
  view.add(static_cast<std::uint8_t>(grid));
  view.add(grid_strength);
  trace().write("Mode7.view", view);
  trace().range("Mode7.ui", ui);

  Hash sprites;
  sprites.add(static_cast<std::uint64_t>(world.sprites.size()));
  for (const game::Mode7Sprite& p : world.sprites) {
    sprites.add(p.id);
    sprites.add(p.x);
    sprites.add(p.y);
    for (int v : {p.width, p.height, p.anchor_row, p.shaft_rows, p.rows_above_shaft})
      sprites.add(v);
    for (bool f : {p.standing, p.over_cover, p.translucent}) {
      sprites.add(static_cast<std::uint8_t>(f));
    }
    // A sprite without pixels adds nothing here; its id, position and shape still count.
    if (p.pixels) sprites.range(*p.pixels);
  }
  trace().write("Mode7.sprites", sprites);
}

void resident(const void* renderer, const game::Mode7Surface& s, bool full, bool words_changed,
              bool indices_changed, bool palettes_changed, std::uint64_t last_words_revision) {
  Resident& r = resident_of(renderer);
  // Water is copied only on a full upload, while indices and palettes below follow their own flags
  // and are not implied by `full`.
  if (full) {
    r.words = s.words;
    r.water = s.water;
  } else if (words_changed && r.words.size() == s.words.size()) {
    // Copies only cells stamped after the last words revision. A world cell is two by two tiles in
    // rows of 160 words: cell 1 has x = 2 and y = 0, so it covers words 2, 3, 162 and 163. The
    // size check above keeps these writes inside the held array.
    for (int cell = 0; cell < game::kWorldCellCount; ++cell) {
      if (s.stamps[static_cast<std::size_t>(cell)] <= last_words_revision) continue;
      const int x = 2 * (cell % game::kWorldCells);
      const int y = 2 * (cell / game::kWorldCells);
      for (int i : {y * 160 + x, y * 160 + x + 1, (y + 1) * 160 + x, (y + 1) * 160 + x + 1}) {
        r.words[static_cast<std::size_t>(i)] = s.words[static_cast<std::size_t>(i)];
      }
    }
  }
  if (indices_changed) r.indices = s.indices;
  if (palettes_changed) r.palettes = s.palettes;

  trace().range("resident.Mode7.words", std::span<const std::uint32_t>(r.words));
  trace().range("work.resident.Mode7.indices", std::span<const std::uint32_t>(r.indices));
  trace().range("resident.Mode7.water", std::span<const std::uint32_t>(r.water));

  // The sets drop repeats and iterate in ascending order, so the two hashes below depend on which
  // tiles and palettes are in use, not on where they lie in the map.
  std::set<int> tiles;
  std::set<int> palettes;
  for (std::uint32_t v : r.words) {
    tiles.insert(game::world_detail::ground_word_tile(v));
    // The palette number is bits 9 to 12 of the word: 0x0600 gives palette 3.
    palettes.insert(static_cast<int>((v >> 9) & 15));
  }
  Hash sampled;
  for (int tile : tiles) {
    sampled.add(static_cast<std::uint16_t>(tile));
    for (int row = 0; row < 8; ++row) {
      // Eight index rows per tile, so row 2 of tile 5 is entry 42. A row past the end of the held
      // indices, as before their first upload, hashes as zero instead of being read.
      const std::size_t at = static_cast<std::size_t>(tile * 8 + row);
      sampled.add(at < r.indices.size() ? r.indices[at] : 0u);
    }
  }
  trace().write("resident.Mode7.sampled_indices", sampled);
  Hash colours;
  for (int p : palettes) {
    colours.add(static_cast<std::uint8_t>(p));
    // Sixteen colours per palette: palette 3 covers entries 48 to 63. The four-bit number keeps
    // the last index at 255.
    for (int c = 0; c < 16; ++c) colours.add(r.palettes[static_cast<std::size_t>(p * 16 + c)]);
  }
  trace().write("resident.Mode7.sampled_palettes", colours);
  trace().range("work.resident.Mode7.palettes", std::span<const std::uint32_t>(r.palettes));
}

}  // namespace tamrok::mode7_trace
