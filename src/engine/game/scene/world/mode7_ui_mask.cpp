// The world view's UI mask (see mode7_ui_mask.h).

#include "game/scene/world/mode7_ui_mask.h"

#include "emu/wsc.h"
#include "game/scene/world/field_actors.h"

namespace tamrok::game {
namespace {

using emu::LayerPixel;

constexpr int kMenuTop = 80;      // a menu's rows, whatever they show
// The entry number is a sprite's only position in the menu test, so entry 26 counts as interface
// and entry 27 needs another reason.
constexpr int kMenuEntries = 27;  // sprite entries 0-26 are a menu's cursors and icons

bool present(const LayerPixel& p) {
  return (p.flags & LayerPixel::kPresent) != 0;
}
bool host_drawn(const LayerPixel& p) {
  return (p.flags & LayerPixel::kHostDrawn) != 0;
}
bool ui_palette(const LayerPixel& p) {
  return p.palette == 7 || p.palette == 15;
}

}  // namespace

// Each pixel starts from the host's mark, and later tests can only add to the interface, never
// take a pixel back. No test asks which plane lies on top: one match in any plane is enough.
std::vector<std::uint32_t> mode7_ui_mask(emu::Wsc& wsc, bool menu, bool slot, bool marks_only,
                                         bool all_actors) {
  std::vector<std::uint32_t> mask(emu::kScreenPixels, 0u);
  if (slot) wsc.settle_underlay_capture();
  const emu::FrameLayers* layers = wsc.layers[slot ? emu::kSlotMainUnderlay : emu::kSlotMain].get();
  if (layers == nullptr) {
    // Without a capture the whole picture counts as interface, even with `marks_only`, so nothing
    // is redrawn in perspective.
    std::fill(mask.begin(), mask.end(), kUiPixel);
    return mask;
  }
  const ActorRecords owners = field_actor_records(wsc);
  const std::uint8_t* marks = wsc.host_mask;
  for (int j = 0; j < emu::kScreenPixels; ++j) {
    const int row = j / emu::kScreenWidth;
    const bool marked = marks != nullptr && marks[j] != 0;
    bool ui = marked;
    if (!marks_only) {
      // A row whose flag is 0 is interface throughout, whatever its planes hold.
      if (!marked && layers->line_flags[static_cast<std::size_t>(row)] == 0) ui = true;
      for (const int plane : {emu::kPlaneScreen1, emu::kPlaneSpritesBelow, emu::kPlaneScreen2,
                              emu::kPlaneSpritesAbove}) {
        const LayerPixel& p =
            layers->planes[static_cast<std::size_t>(plane)][static_cast<std::size_t>(j)];
        if (!present(p)) continue;
        if (plane == emu::kPlaneScreen1 || plane == emu::kPlaneScreen2) {
          // The shift picks tiles 256-511: 300 >> 8 is 1, while 512 >> 8 is 2.
          ui = ui || host_drawn(p) || ui_palette(p) || (p.tile >> 8) == 1;
          continue;
        }
        // The signed cast turns 0xFF into -1; both uses below check for negatives, which keeps
        // them from indexing `owners`.
        const int entry = static_cast<std::int8_t>(p.sprite);
        if (menu) {
          ui = ui || host_drawn(p) || ui_palette(p) || (entry >= 0 && entry < kMenuEntries);
          continue;
        }
        // A sprite without an owner becomes interface below, unless `all_actors` vouches for it.
        const bool actor =
            all_actors || (entry >= 0 && owners[static_cast<std::size_t>(entry)] != 0);
        // Palette-15 sprites of tiles 24-151 are scenery the game draws as figures.
        ui = ui || !actor || host_drawn(p) ||
             (ui_palette(p) && !(p.palette == 15 && p.tile >= 24 && p.tile <= 151));
      }
      const LayerPixel& marks_plane =
          layers->planes[emu::kPlaneHostSprites][static_cast<std::size_t>(j)];
      ui = ui || present(marks_plane);
    }
    // Outside the `marks_only` test, so a menu claims these rows in that mode too, from index 80 *
    // 224 = 17920.
    if (menu && row >= kMenuTop) ui = true;
    mask[static_cast<std::size_t>(j)] = ui ? kUiPixel : 0u;
  }
  return mask;
}

// The returned span views `mask`, so the next call invalidates it.
std::span<const std::uint32_t> Mode7UiMask::get(emu::Wsc& wsc, bool menu, bool slot,
                                                bool marks_only, bool all_actors) {
  std::vector<std::uint32_t> computed = mode7_ui_mask(wsc, menu, slot, marks_only, all_actors);
  mask = std::move(computed);
  ++count;
  return mask;
}

}  // namespace tamrok::game
