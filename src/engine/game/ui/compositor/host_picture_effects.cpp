// The host picture following the game's own screen effects underneath it: palette fades dim the
// picture and its records, the per-line warp table shifts them, and in battle the live scenery
// is copied into the retained picture wherever it shows through the host screen.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// fade touches a quarter of a million colours a frame, so the division is a multiplication, four
// colours at a time: with M = ⌈brightness × 2¹⁶ ÷ reference⌉ (below 2¹⁶, the brightness being
// below the reference), v × M ÷ 2¹⁶ exceeds v × brightness ÷ reference by less than 256 ÷ 2¹⁶ for
// a byte v, while that quotient's fraction is at most 1 − 1/reference: with a reference of at
// most 256 (it is a palette nibble) the truncations agree.
class Dim {
 public:
  Dim(std::uint32_t brightness, std::uint32_t reference)
      : factor_(static_cast<std::uint16_t>(((brightness << 16) + reference - 1) / reference)) {}

  std::uint32_t operator()(std::uint32_t colour) const {
    return (colour & 0xFF000000u) | channel(colour) | channel(colour >> 8) << 8 |
           channel(colour >> 16) << 16;
  }
  void operator()(std::uint32_t* colour) const { *colour = (*this)(*colour); }

  // `count` records copied from `from` to `to` (which may be `from`) with those of their 32-bit
  // words whose place in a record is set in `kFields` (bit i = the record's word i) dimmed.
  template <std::uint32_t kFields, typename T>
  void records(const T* from, T* to, std::size_t count) const {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % 4 == 0);
    constexpr std::size_t kWords = sizeof(T) / 4;
    const auto* in_bytes = reinterpret_cast<const unsigned char*>(from);
    auto* out_bytes = reinterpret_cast<unsigned char*>(to);
    std::size_t done = 0;
#if defined(__SSE2__)
    // Four records are a whole number of vectors: vector j's lane l is word 4j + l of them.
    constexpr auto lane = [](std::size_t word) {
      return (kFields >> (word % kWords) & 1) ? -1 : 0;
    };
    const __m128i factor = _mm_set1_epi16(static_cast<short>(factor_));
    const __m128i blue_red = _mm_set1_epi32(0x00FF00FF);  // each in a 16-bit lane of its own
    const __m128i green = _mm_set1_epi32(0xFF);
    const __m128i top = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; done + 4 <= count; done += 4, in_bytes += 4 * sizeof(T), out_bytes += 4 * sizeof(T)) {
      for (std::size_t j = 0; j < kWords; ++j) {
        const __m128i fields =
            _mm_set_epi32(lane(4 * j + 3), lane(4 * j + 2), lane(4 * j + 1), lane(4 * j));
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in_bytes + 16 * j));
        const __m128i br = _mm_mulhi_epu16(_mm_and_si128(in, blue_red), factor);
        const __m128i g = _mm_mulhi_epu16(_mm_and_si128(_mm_srli_epi32(in, 8), green), factor);
        const __m128i out =
            _mm_or_si128(_mm_or_si128(_mm_and_si128(in, top), br), _mm_slli_epi32(g, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out_bytes + 16 * j),
                         _mm_or_si128(_mm_and_si128(fields, out), _mm_andnot_si128(fields, in)));
      }
    }
#endif
    for (; done < count; ++done, in_bytes += sizeof(T), out_bytes += sizeof(T)) {
      if (in_bytes != out_bytes) std::memcpy(out_bytes, in_bytes, sizeof(T));
      for (std::size_t w = 0; w < kWords; ++w) {
        if ((kFields >> w & 1) == 0) continue;
        std::uint32_t word = 0;
        std::memcpy(&word, out_bytes + 4 * w, 4);
        word = (*this)(word);
        std::memcpy(out_bytes + 4 * w, &word, 4);
      }
    }
  }
  template <std::uint32_t kFields, typename T>
  void records(T* at, std::size_t count) const {
    records<kFields>(at, at, count);
  }

 private:
  std::uint32_t channel(std::uint32_t v) const {
    return (v & 0xFF) * factor_ >> 16;
  }

  std::uint32_t factor_;
};

// The colour words of the records, bit i = word i: colour, under, shadow_colour; colour, under.
constexpr std::uint32_t kTextColours = 0b0111;
constexpr std::uint32_t kBarColours = 0b0110;
static_assert(offsetof(emu::UiText::Pixel, colour) == 0 &&
              offsetof(emu::UiText::Pixel, under) == 4 &&
              offsetof(emu::UiText::Pixel, shadow_colour) == 8 && sizeof(emu::UiText::Pixel) == 20);
static_assert(offsetof(emu::UiBars::Pixel, colour) == 4 &&
              offsetof(emu::UiBars::Pixel, under) == 8 && sizeof(emu::UiBars::Pixel) == 16);

// Most rows of the text record hold no text: those are all the empty record, whose shadow colour
// dims as well, and take a row of it dimmed once.
void dim_text(const Dim& dim, const emu::UiText::Pixel* from, emu::UiText::Pixel* to,
              std::size_t count) {
  constexpr auto kWidth = static_cast<std::size_t>(kScreenWidth);
  std::array<emu::UiText::Pixel, kWidth> empty{};
  dim.records<kTextColours>(empty.data(), kWidth);
  for (; count >= kWidth; count -= kWidth, from += kWidth, to += kWidth) {
    if (emu::records_empty(from, kWidth)) {
      std::memcpy(to, empty.data(), sizeof(empty));
    } else {
      dim.records<kTextColours>(from, to, kWidth);
    }
  }
  dim.records<kTextColours>(from, to, count);
}

// The fill planes are 0 outside the windows, and 0 dims to 0: rows without a window stay.
void dim_fill(const Dim& dim, const std::uint32_t* from, std::uint32_t* to, std::size_t count) {
  constexpr auto kWidth = static_cast<std::size_t>(kScreenWidth);
  static constexpr std::array<std::uint32_t, kWidth> kZero{};
  for (; count >= kWidth; count -= kWidth, from += kWidth, to += kWidth) {
    if (std::memcmp(from, kZero.data(), sizeof(kZero)) != 0) {
      dim.records<1>(from, to, kWidth);
    } else if (from != to) {
      std::memcpy(to, kZero.data(), sizeof(kZero));
    }
  }
  dim.records<1>(from, to, count);
}

// `to` takes `from` (which may be `to`) member for member as a copy would, its colours dimmed.
void dim_records(const Dim& dim, const emu::UiFill& from, emu::UiFill& to) {
  to.windows = from.windows;
  for (emu::UiFill::Window& window : to.windows) {
    dim(&window.top_colour);
    dim(&window.bottom_colour);
  }
  to.owner = from.owner;
  to.colour.resize(from.colour.size());
  dim_fill(dim, from.colour.data(), to.colour.data(), from.colour.size());
  to.backing.resize(from.backing.size());
  dim_fill(dim, from.backing.data(), to.backing.data(), from.backing.size());
}

void dim_records(const Dim& dim, const emu::UiText& from, emu::UiText& to) {
  to.pixels.resize(from.pixels.size());
  dim_text(dim, from.pixels.data(), to.pixels.data(), from.pixels.size());
  to.bars = from.bars;
  // While there is no bar every bar pixel holds its default, and 0 dims to 0.
  if (!to.bars.rects.empty()) {
    dim.records<kBarColours>(to.bars.pixels.data(), to.bars.pixels.size());
  }
  to.corners = from.corners;
  for (emu::UiText::Corner& corner : to.corners) {
    dim(&corner.top_colour);
    dim(&corner.bottom_colour);
    dim(&corner.outline_colour);
    dim(&corner.bevel_colour);
    dim(&corner.inner_bevel_colour);
  }
  to.touched = from.touched;
}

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
  const Dim dim(static_cast<std::uint32_t>(brightness),
                static_cast<std::uint32_t>(fade_reference_));
  dim.records<1>(picture.data(), picture.size());
  // Records a row shows in the sinks' stead are dimmed straight into the sinks, not copied there
  // first and dimmed where they land.
  const emu::UiFill* fill_from = wsc.host_fill;
  const emu::UiText* text_from = wsc.host_text;
  if (shown_.row != nullptr && shown_.fill == wsc.host_fill && shown_.text == wsc.host_text) {
    fill_from = &shown_.row->fill;
    text_from = &shown_.row->text;
    sinks_changed();
  } else if (wsc.host_fill != nullptr || wsc.host_text != nullptr) {
    change_sinks();
  }
  if (emu::UiFill* fill = wsc.host_fill; fill != nullptr) dim_records(dim, *fill_from, *fill);
  if (emu::UiText* text = wsc.host_text; text != nullptr) dim_records(dim, *text_from, *text);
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
  if (slot == emu::kSlotMainUnderlay) wsc.settle_underlay_capture();
  const emu::FrameLayers* capture = wsc.layers[static_cast<std::size_t>(slot)].get();
  if (last_owner_ != kBattle || owner() != kBattle) return;
  if (screens_.battle == nullptr || !screens_.battle->live_palette(wsc)) return;
  if (capture == nullptr || row.underlay.size() != row.retained.size()) return;

  // The scenery under the host screen must be the same in structure: only its colours may move.
  const bool sweep = sweep_nesting_ != 0;
  if (!sweep && row.raster.size() != static_cast<std::size_t>(kScreenPixels)) return;
  for (int line = 0; line < kScreenHeight; ++line) {
    const auto l = static_cast<std::size_t>(line);
    const std::uint8_t* mask = row.mask.data() + l * kScreenWidth;
    if (std::all_of(mask, mask + kScreenWidth, [](std::uint8_t m) { return m != 0; })) continue;
    if (capture->line_flags[l] == 0) return;
    if (sweep) continue;
    // tamrok: a line the renderer left as it was when the raster took it holds the same
    // records: it is not compared again.
    if (row.raster_line_stands(*capture, line)) continue;
    for (int x = 0; x < kScreenWidth; ++x) {
      if (mask[x] != 0) continue;
      const int i = line * kScreenWidth + x;
      emu::LayerPixel now = topmost_layer(*capture, i);
      now.colour = row.raster[static_cast<std::size_t>(i)].colour;  // colours may differ
      if (!(now == row.raster[static_cast<std::size_t>(i)])) return;
    }
  }

  // tamrok: the picture is taken with the text sink detached. What it would publish there is
  // replaced by the row's records right after (`retained_picture` copies them into the sinks),
  // so the sinks are neither written nor, when they show a row's records, settled first.
  emu::UiText* const text = wsc.host_text;
  wsc.host_text = nullptr;
  const Picture fresh = wsc.framebuffer_rgb(mode, gb, !sweep, false);
  wsc.host_text = text;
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
