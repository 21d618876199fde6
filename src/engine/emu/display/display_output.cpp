// The pictures as the host takes them: 32-bit 0x00RRGGBB words, either plain (each 4-bit
// channel repeated into 8 bits) or mixed like the handheld's colour LCD, whose channels bleed
// into each other and never reach full brightness (white is 240, 240, 240).

#include <cstddef>

#include "core/cpu_scope.h"
#include "emu/display/display.h"

namespace tamrok::emu {

namespace {

constexpr int kBlock = 8;  // pixels converted together; the loops vectorise

// Each nibble is moved into the low half of its own byte, then repeated into the high half: the
// multiply by 17 is a shift and an add that never carries between bytes, and the loop vectorises.
std::uint32_t plain(std::uint32_t x) {
  const std::uint32_t spread = (x & 0xF00) << 8 | (x & 0xF0) << 4 | (x & 0xF);
  return spread * 17;
}

std::uint32_t corrected(std::uint32_t x) {
  const std::uint32_t r = (x >> 8) & 15;
  const std::uint32_t g = (x >> 4) & 15;
  const std::uint32_t b = x & 15;
  return (13 * r + 2 * g + b) << 16 | (12 * g + 4 * b) << 8 | (11 * b + 2 * g + 3 * r);
}

template <std::uint32_t (*Convert)(std::uint32_t)>
void convert_picture(const std::uint16_t* in, std::uint32_t* out) {
  static_assert(kScreenPixels % kBlock == 0);
  for (int i = 0; i < kScreenPixels; i += kBlock) {
    for (int k = 0; k < kBlock; ++k) out[i + k] = Convert(in[i + k]);
  }
}

}  // namespace

std::vector<std::uint32_t> Display::framebuffer_rgb(ColorMode mode, bool gb, bool underlay,
                                                    bool without_screen2) const {
  std::vector<std::uint32_t> out;
  framebuffer_rgb(out, mode, gb, underlay, without_screen2);
  return out;
}

void Display::framebuffer_rgb(std::vector<std::uint32_t>& out, ColorMode mode, bool gb,
                              bool underlay, bool without_screen2) const {
  const CpuScope scope(gb ? "framebuffer_rgb GB" : "framebuffer_rgb WSC", machine_frame());

  const bool second = gb && second_ram != nullptr;
  const std::uint16_t* source = nullptr;
  if (underlay) {
    source = underlay_picture[second ? 1 : 0].data();
  } else if (without_screen2) {
    source = no_screen2[second ? 1 : 0].data();
  } else if (second && second_picture() != nullptr) {
    source = second_picture();
  } else {
    source = framebuffer.data();
  }

  // Every word is written below: a picture of the right size is not cleared first.
  if (out.size() != static_cast<std::size_t>(kScreenPixels)) {
    out.clear();
    out.resize(kScreenPixels);
  }
  const auto convert = mode == kColorCorrected ? corrected : plain;
  if (mode == kColorCorrected) {
    convert_picture<corrected>(source, out.data());
  } else {
    convert_picture<plain>(source, out.data());
  }

  // The game's host text goes to the compositor's record while it is still visible in the
  // picture taken (a sprite of another colour may have covered it since).
  if (host_text != nullptr && !host_text->touched && !gb && !without_screen2) {
    // tamrok: records the compositor has just emptied, with nothing written since, are not
    // emptied again.
    if (host_text_emptied != host_text) host_text->clear();
    host_text_emptied = nullptr;
    if (ui_text) {
      const bool masked = underlay && text_mask.size() == static_cast<std::size_t>(kScreenPixels);
      for (std::size_t y = 0; y < static_cast<std::size_t>(kScreenHeight); ++y) {
        if (text_lines_[y] == 0) continue;  // the row holds no records but the default
        const std::size_t end = (y + 1) * kScreenWidth;
        for (std::size_t i = y * kScreenWidth; i < end; ++i) {
          const UiText::Pixel& record = ui_text->pixels[i];
          if (record.kind == UiText::kNone || record.colour != source[i]) continue;
          if (underlay && (!masked || text_mask[i] == 0)) continue;
          UiText::Pixel published = record;
          published.colour = convert(record.colour);
          published.under = convert(record.under);
          host_text->pixels[i] = published;
        }
      }
    }
  }
}

}  // namespace tamrok::emu
