// The host picture following the game's own screen effects underneath it: palette fades dim the
// picture and its records, the per-line warp table shifts them, and in battle the live scenery
// is copied into the retained picture wherever it shows through the host screen.

#include <algorithm>
#include <array>
#include <vector>

#include "emu/wsc/wsc.h"
#include "game/ui/compositor/host_picture.h"

namespace tamrok::game {
namespace {

using emu::kScreenHeight;
using emu::kScreenPixels;
using emu::kScreenWidth;
using emu::Wsc;

constexpr std::uint16_t kWarpTable = 0xDCFE;  // one signed byte per line

int warp_of_line(const Wsc& wsc, int line) {
  line = std::clamp(line, 0, kScreenHeight - 1);
  return static_cast<std::int8_t>(wsc.ram[kWarpTable + line]);
}

// Each of the three colour bytes × brightness ÷ reference (truncated); the top byte stays. A
// fade touches a quarter of a million colours a frame, mostly runs of one colour (an empty
// record, a window's ground): the quotients come from a table and the last answer is kept.
class Dim {
 public:
  Dim(std::uint32_t brightness, std::uint32_t reference) {
    for (std::uint32_t v = 0; v < 256; ++v) {
      table_[v] = static_cast<std::uint8_t>(v * brightness / reference);
    }
  }
  std::uint32_t operator()(std::uint32_t colour) {
    if (colour == last_in_) return last_out_;
    last_in_ = colour;
    last_out_ = (colour & 0xFF000000u) | std::uint32_t{table_[colour & 0xFF]} |
                std::uint32_t{table_[(colour >> 8) & 0xFF]} << 8 |
                std::uint32_t{table_[(colour >> 16) & 0xFF]} << 16;
    return last_out_;
  }
  void operator()(std::uint32_t* colour) { *colour = (*this)(*colour); }

 private:
  std::array<std::uint8_t, 256> table_{};
  std::uint32_t last_in_ = 0;
  std::uint32_t last_out_ = 0;  // 0 dims to 0
};

template <typename T>
void shift_lines(T* plane, const std::array<int, kScreenHeight>& warp, const T& empty) {
  std::vector<T> line(kScreenWidth);
  for (int y = 0; y < kScreenHeight; ++y) {
    const int s = warp[static_cast<std::size_t>(y)];
    if (s == 0) continue;
    T* row = plane + y * kScreenWidth;
    for (int x = 0; x < kScreenWidth; ++x) {
      const int from = x + s;
      line[static_cast<std::size_t>(x)] = from >= 0 && from < kScreenWidth ? row[from] : empty;
    }
    std::copy(line.begin(), line.end(), row);
  }
}


// Shifts one plane's lines by the warp table: new x takes old x + s, pixels from outside become
// `empty`. Nothing unless the plane holds one entry per picture pixel.
template <typename T>
void shift_plane(std::vector<T>& plane, const std::array<int, kScreenHeight>& warp,
                 const T& empty) {
  if (plane.size() != static_cast<std::size_t>(kScreenPixels)) return;
  shift_lines(plane.data(), warp, empty);
}

}  // namespace

HostPicture::Picture HostPicture::fade_picture(Wsc& wsc, Picture picture, bool fade) const {
  if (!fade) return picture;
  if (warp_nesting_ != 0) warp_picture(wsc, picture);
  if (fade_reference_ == 0) return picture;
  const int brightness = palette_brightness(wsc);
  if (brightness >= fade_reference_) return picture;
  Dim dim(static_cast<std::uint32_t>(brightness),
                static_cast<std::uint32_t>(fade_reference_));
  for (std::uint32_t& pixel : picture) dim(&pixel);
  // Each plane and field with its own last answer: within one, runs of a colour are long.
  Dim dim_under = dim;
  Dim dim_shadow = dim;
  if (wsc.host_fill != nullptr || wsc.host_text != nullptr) change_sinks();
  if (emu::UiFill* fill = wsc.host_fill; fill != nullptr) {
    for (emu::UiFill::Window& window : fill->windows) {
      dim(&window.top_colour);
      dim(&window.bottom_colour);
    }
    for (std::uint32_t& colour : fill->colour) dim(&colour);
    for (std::uint32_t& colour : fill->backing) dim_under(&colour);
  }
  if (emu::UiText* text = wsc.host_text; text != nullptr) {
    for (emu::UiText::Pixel& pixel : text->pixels) {
      dim(&pixel.colour);
      dim_under(&pixel.under);
      dim_shadow(&pixel.shadow_colour);
    }
    for (emu::UiBars::Pixel& pixel : text->bars.pixels) {
      dim(&pixel.colour);
      dim_under(&pixel.under);
    }
    for (emu::UiText::Corner& corner : text->corners) {
      dim(&corner.top_colour);
      dim(&corner.bottom_colour);
      dim(&corner.outline_colour);
      dim(&corner.bevel_colour);
      dim(&corner.inner_bevel_colour);
    }
  }
  return picture;
}

void HostPicture::warp_picture(Wsc& wsc, Picture& picture) const {
  if (picture.size() != static_cast<std::size_t>(kScreenPixels)) return;
  std::array<int, kScreenHeight> warp{};
  bool any = false;
  for (int y = 0; y < kScreenHeight; ++y) {
    warp[static_cast<std::size_t>(y)] = warp_of_line(wsc, y);
    any = any || warp[static_cast<std::size_t>(y)] != 0;
  }
  if (!any) return;
  shift_plane(picture, warp, 0u);
  if (wsc.host_mask != nullptr || wsc.host_fill != nullptr || wsc.host_text != nullptr) {
    change_sinks();
  }
  if (wsc.host_mask != nullptr) shift_lines(wsc.host_mask, warp, std::uint8_t{0});
  if (emu::UiFill* fill = wsc.host_fill; fill != nullptr) {
    shift_plane(fill->owner, warp, 0u);
    shift_plane(fill->colour, warp, 0u);
    shift_plane(fill->backing, warp, 0u);
  }
  if (emu::UiText* text = wsc.host_text; text != nullptr) {
    shift_plane(text->pixels, warp, emu::UiText::Pixel{});
    shift_plane(text->bars.pixels, warp, emu::UiBars::Pixel{});
    for (emu::UiBars::Rect& rect : text->bars.rects) rect.x -= warp_of_line(wsc, rect.y);
    for (emu::UiText::Corner& corner : text->corners) corner.x -= warp_of_line(wsc, corner.y);
  }
}

void HostPicture::refresh_battle_scene(Wsc& wsc, emu::ColorMode mode, int r) {
  Row& row = rows_[static_cast<std::size_t>(r)];
  const bool gb = (r & 1) != 0;
  int slot = (gb && wsc.second_ram != nullptr ? 2 : 0) + (sweep_nesting_ == 0 ? 1 : 0);
  if (wsc.layers[static_cast<std::size_t>(slot)] == nullptr && sweep_nesting_ != 0) slot = 0;
  const emu::FrameLayers* capture = wsc.layers[static_cast<std::size_t>(slot)].get();
  if (last_owner_ != kBattle || owner() != kBattle) return;
  if (screens_.battle == nullptr || !screens_.battle->live_palette(wsc)) return;
  if (capture == nullptr || row.underlay.size() != row.retained.size()) return;

  // The scenery under the host screen must be the same in structure: only its colours may move.
  const bool sweep = sweep_nesting_ != 0;
  if (!sweep && row.raster.size() != static_cast<std::size_t>(kScreenPixels)) return;
  for (int i = 0; i < kScreenPixels; ++i) {
    if (row.mask[static_cast<std::size_t>(i)] != 0) continue;
    if (capture->line_flags[static_cast<std::size_t>(i / kScreenWidth)] == 0) return;
    if (sweep) continue;
    emu::LayerPixel now = topmost_layer(*capture, i);
    now.colour = row.raster[static_cast<std::size_t>(i)].colour;  // colours may differ
    if (!(now == row.raster[static_cast<std::size_t>(i)])) return;
  }

  change_sinks();  // the picture taken publishes the game's host text into the sinks
  const Picture fresh = wsc.framebuffer_rgb(mode, gb, !sweep, false);
  if (fresh.size() != row.retained.size()) return;
  bool changed = false;
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    if (row.mask[i] != 0 || row.retained[i] != row.underlay[i] || fresh[i] == row.retained[i]) {
      row.underlay[i] = fresh[i];
      continue;
    }
    row.retained[i] = fresh[i];
    row.underlay[i] = fresh[i];
    changed = true;
  }
  if (changed || sweep) showing_retained_ = false;
}

}  // namespace tamrok::game
