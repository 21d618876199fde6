#pragma once

// Per-pixel capture of one 224×144 frame, layer by layer, filled by the line renderer while
// layer capture is on (`Wsc::capture_layers`). The presentation's scene model reads it to redraw
// the game's layers separately. The layout is fixed (the raster hash walks it byte by byte):
// six planes of 14-byte records, then 144 copies of ports 0x00-0x17, then 144 line flags (and
// the renderer's own notes of the planes each line drew and of their digests, which the hash
// leaves out).

#include <array>
#include <cstdint>
#include <type_traits>

#include "emu/display/display_types.h"

namespace tamrok::emu {

struct LayerPixel {
  // Bits of `flags`.
  static constexpr std::uint8_t kPresent = 0x01;
  static constexpr std::uint8_t kHostDrawn = 0x02;  // cell pixels and host sprites
  static constexpr std::uint8_t kHFlip = 0x04;
  static constexpr std::uint8_t kVFlip = 0x08;
  static constexpr std::uint8_t kWindowed = 0x10;  // the layer's window was on
  static constexpr std::uint8_t kNoSprite = 0xFF;

  std::uint16_t colour = 0;   // RGB444 as drawn
  std::uint16_t tile = 0;     // with the bank
  std::uint16_t address = 0;  // map-entry address (screen planes), else 0
  std::uint8_t palette = 0;   // 0-15
  std::uint8_t pixel = 0;     // value within the palette
  std::uint8_t sprite = kNoSprite;
  std::uint8_t flags = 0;
  std::int16_t x = 0;  // sprite position (above 247 taken as negative), else 0
  std::int16_t y = 0;

  bool operator==(const LayerPixel&) const = default;
};
static_assert(sizeof(LayerPixel) == 14 && std::is_trivially_copyable_v<LayerPixel>);

enum LayerPlane : int {
  kPlaneBackdrop = 0,
  kPlaneScreen1 = 1,
  kPlaneSpritesBelow = 2,  // sprites under screen 2
  kPlaneScreen2 = 3,
  kPlaneSpritesAbove = 4,  // sprites over screen 2
  kPlaneHostSprites = 5,
  kLayerPlanes = 6,
};

// Capture slots of `Wsc::layers`.
enum LayerSlot : int {
  kSlotMain = 0,
  kSlotMainUnderlay = 1,
  kSlotSecond = 2,
  kSlotSecondUnderlay = 3,
  kLayerSlots = 4,
};

struct FrameLayers {
  static constexpr int kLinePortCount = 0x18;  // ports 0x00-0x17

  using Plane = std::array<LayerPixel, kScreenPixels>;
  std::array<Plane, kLayerPlanes> planes;
  std::array<std::array<std::uint8_t, kLinePortCount>, kScreenHeight> line_ports{};
  std::array<std::uint8_t, kScreenHeight> line_flags{};  // 1 = the line was captured
  // Per line, the planes (bit 1 << plane) whose row may hold anything but empty records: the
  // renderer empties only those when it starts the line again. Derived from the planes, so the
  // raster hash leaves it out; all set at first, whatever the planes were made with.
  std::array<std::uint8_t, kScreenHeight> drawn_planes = all_planes_drawn();
  // Per line, the digest of its drawn rows (`captured_line_digest`) as the renderer left them,
  // noted while the line is still in the cache so that the scene's description need not read
  // the planes again to learn whether they changed; 0 where nothing was noted (made by hand, or
  // drawn by a pass that notes nothing). Whoever writes a line's records other than the renderer
  // sets the line's digest to 0. Derived, so the raster hash leaves it out.
  std::array<std::uint64_t, kScreenHeight> line_digests{};

  static constexpr std::uint8_t kAllPlanes = (1u << kLayerPlanes) - 1;
  static constexpr std::array<std::uint8_t, kScreenHeight> all_planes_drawn() {
    std::array<std::uint8_t, kScreenHeight> drawn{};
    drawn.fill(kAllPlanes);
    return drawn;
  }

  LayerPixel* row(int plane, int line) { return &planes[plane][line * kScreenWidth]; }
  const LayerPixel* row(int plane, int line) const { return &planes[plane][line * kScreenWidth]; }
};

}  // namespace tamrok::emu
