// What stands in for the second picture's own lines: the held picture, slid by the shutter of
// a battle transition (rows below `shutter_row` move up by the frame's offset and white shows
// beneath), and the host's prerendered scene picture.

#include <algorithm>
#include <cstring>

#include "emu/display/display.h"
#include "emu/display/display_pass.h"

namespace tamrok::emu {

namespace {

// White in RGB444, with all three channels at 15. It has the same value as kClear, so a word of
// the scene picture cannot ask for white: in the mapped drawing it leaves what is already on the
// line, and in the plain copy it comes out as white.
constexpr std::uint16_t kWhite = 0xFFF;
constexpr std::uint16_t kClear = 0xFFF;  // a scene-picture word that shows nothing
const LayerPixel kEmptyPixel{};
const LayerPixel kWhitePixel{kWhite, 0, 0, 0, 0, LayerPixel::kNoSprite, LayerPixel::kPresent};

// The shutter offset of frame `frame`: entry (frame - hold_frame) of the offsets, else 0.
bool shutter_offset(const Display& display, std::uint64_t frame, std::int32_t* offset) {
  // Tested before the subtraction because the frame numbers are unsigned: an earlier frame would
  // wrap to a huge index. On false `*offset` is left alone, so callers that go on regardless start
  // it at 0.
  if (frame < display.hold_frame) return false;
  const std::uint64_t n = frame - display.hold_frame;
  if (n >= display.shutter_offsets.size()) return false;
  *offset = display.shutter_offsets[static_cast<std::size_t>(n)];
  return true;
}

}  // namespace

// Returns false with nothing touched when no picture is held. Otherwise the line is complete on
// return: held pixels or white first, then the captured records, then the scene picture over both.
bool Display::draw_held_line(int line, std::uint16_t* picture) {
  if (!held_second) return false;
  const int u = underlay_pass != 0 ? 1 : 0;
  std::int32_t m = 0;
  shutter_offset(*this, machine_frame(), &m);
  const int row = line < shutter_row - m ? line : line + m;
  const bool inside = row >= 0 && row < kScreenHeight;

  std::uint16_t* out = picture + static_cast<std::size_t>(line) * kScreenWidth;
  // The second pass draws the line afresh when the picture is let go.
  forget_drawn_line(PassCaches::held_index(true, u != 0), line);
  if (inside) {
    std::copy_n(held_second->pictures[static_cast<std::size_t>(u)].begin() + row * kScreenWidth,
                kScreenWidth, out);
  } else {
    std::fill_n(out, kScreenWidth, kWhite);
  }

  FrameLayers* slot = layers[static_cast<std::size_t>(kSlotSecond + u)].get();
  const FrameLayers* held = held_second->layers[static_cast<std::size_t>(u)].get();
  if (slot != nullptr) {
    // All six rows of the line are overwritten below, so every plane counts as drawn. The digest
    // goes to 0 because these records don't come from the renderer, which makes `line_digest`
    // compute it from the records.
    slot->drawn_planes[static_cast<std::size_t>(line)] = FrameLayers::kAllPlanes;
    slot->line_digests[static_cast<std::size_t>(line)] = 0;
    for (int plane = 0; plane < kLayerPlanes; ++plane) {
      LayerPixel* to = slot->row(plane, line);
      if (inside && held != nullptr) {
        std::copy_n(held->row(plane, row), kScreenWidth, to);
      } else {
        std::fill_n(to, kScreenWidth,
                    (!inside && plane == kPlaneBackdrop) ? kWhitePixel : kEmptyPixel);
      }
    }
    if (held != nullptr) {
      const auto l = static_cast<std::size_t>(line);
      slot->line_ports[l] = held->line_ports[l];
      slot->line_flags[l] = held->line_flags[l];
    }
  }
  second_scene_line(line, out, slot);
  return true;
}

void Display::move_second_picture(std::vector<std::uint32_t>& picture) const {
  constexpr std::uint32_t kWhiteRgb = 0x00FFFFFF;
  if (picture.size() != static_cast<std::size_t>(kScreenPixels)) return;
  // Also keeps the `- 1` below from going under hold_frame: this picture is moved by the offset of
  // the frame before the current one.
  if (machine_frame() <= hold_frame) return;
  std::int32_t m = 0;
  if (!shutter_offset(*this, machine_frame() - 1, &m)) return;
  // First row that moves. With shutter_row 100, an offset of 10 gives 90, filled from row 100; an
  // offset of -10 gives 110, also filled from row 100, and rows 100-109 stay as they are.
  const int s = shutter_row - m;
  if (s > kScreenHeight - 1) return;

  const auto move_row = [&](int y) {
    std::uint32_t* to = picture.data() + static_cast<std::size_t>(y) * kScreenWidth;
    const int from = y + m;
    if (from > kScreenHeight - 1 || from < shutter_row || from < 0) {
      std::fill_n(to, kScreenWidth, kWhiteRgb);
    } else {
      std::memmove(to, picture.data() + static_cast<std::size_t>(from) * kScreenWidth,
                   kScreenWidth * sizeof(std::uint32_t));
    }
  };
  // In place: rows are read before they are overwritten when a shift up runs downward and a
  // shift down runs upward.
  const int first = std::max(s, 0);
  if (m >= 0) {
    for (int y = first; y < kScreenHeight; ++y) move_row(y);
  } else {
    for (int y = kScreenHeight - 1; y >= first; --y) move_row(y);
  }
}

void Display::second_scene_line(int line, std::uint16_t* out, FrameLayers* line_layers) {
  if (line < 0 || line >= kScreenHeight) return;
  // A line that the scene picture doesn't cover in full is left as it was, so an empty picture
  // turns the scene off.
  if (scene_picture.size() < static_cast<std::size_t>(line + 1) * kScreenWidth) return;
  std::int32_t m = 0;
  // Lines the shutter has slid up keep their pixels; the scene is drawn only above them.
  if (shutter_offset(*this, machine_frame(), &m) && m > 0 && line >= shutter_row - m) return;

  if (scene_picture_mapped == 1) {
    std::fill_n(out, kScreenWidth, kWhite);
    const auto draw = [&](int screen_row, int scroll_x, int scroll_y, bool left_of_split,
                          const auto& shown_at) {
      const int row = (line - screen_row + scroll_y) & 255;
      for (int x = 0; x < kScreenWidth; ++x) {
        if (!shown_at(x)) continue;
        const int c = (scroll_x + x) & 255;
        if (c >= kScreenWidth) continue;
        // The split is a column of the map, not of the display, so it moves with the scroll.
        // Screen 1 supplies the columns left of it and screen 2 the rest; a negative split lets
        // both supply all columns.
        if (scene_split_column >= 0 && (c < scene_split_column) != left_of_split) continue;
        const std::size_t i = static_cast<std::size_t>(row) * kScreenWidth + c;
        if (i < scene_picture.size() && scene_picture[i] != kClear) out[x] = scene_picture[i];
      }
    };
    if (scene_screen1_row >= 0 && (machine_.ports[0x00] & kShowScreen1) != 0) {
      draw(scene_screen1_row, machine_.ports[0x10], machine_.ports[0x11], true,
           [](int) { return true; });
    }
    // Drawn after screen 1, so its pixels win wherever they aren't kClear.
    if (scene_screen2_row >= 0 && (machine_.ports[0x00] & kShowScreen2) != 0) {
      const bool windowed = (machine_.ports[0x00] & kScreen2WindowOn) != 0;
      const bool outside = (machine_.ports[0x00] & kScreen2WindowOutside) != 0;
      const bool rows_inside = machine_.ports[0x09] <= line && line <= machine_.ports[0x0B];
      const auto shown = [&](int x) {
        if (!windowed) return true;
        const bool inside = rows_inside && machine_.ports[0x08] <= x && x <= machine_.ports[0x0A];
        // The window's edges are inclusive. With the outside bit clear a pixel shows inside the
        // window; with it set, only outside.
        return inside != outside;
      };
      draw(scene_screen2_row, machine_.ports[0x12], machine_.ports[0x13], false, shown);
    }
  } else {
    std::copy_n(scene_picture.begin() + static_cast<std::ptrdiff_t>(line) * kScreenWidth,
                kScreenWidth, out);
  }

  if (line_layers == nullptr) return;
  const int cleared = scene_clears_host_sprites == 1 ? kLayerPlanes : kPlaneHostSprites;
  for (int plane = 0; plane < cleared; ++plane) {
    std::fill_n(line_layers->row(plane, line), kScreenWidth, kEmptyPixel);
  }
  // Set so that the digest reads this row and the renderer empties it when the line starts again.
  // The other bits may stay set over emptied rows, since a bit only says that a row may hold
  // something.
  line_layers->drawn_planes[static_cast<std::size_t>(line)] |= 1u << kPlaneScreen1;
  // The finished scene line is recorded as screen 1 before host sprites are merged into `out`, so
  // their pixels stay out of this plane.
  LayerPixel* screen1 = line_layers->row(kPlaneScreen1, line);
  for (int x = 0; x < kScreenWidth; ++x) {
    screen1[x] = LayerPixel{out[x], 0, 0, 0, 0, LayerPixel::kNoSprite, LayerPixel::kPresent};
  }
  if (scene_clears_host_sprites == 0) {
    // The host's sprites stay on top of the scene.
    const LayerPixel* host = line_layers->row(kPlaneHostSprites, line);
    for (int x = 0; x < kScreenWidth; ++x) {
      if ((host[x].flags & LayerPixel::kPresent) != 0) out[x] = host[x].colour;
    }
  }
  line_layers->line_flags[static_cast<std::size_t>(line)] = 1;
}

}  // namespace tamrok::emu
