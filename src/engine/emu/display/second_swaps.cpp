// Palette swaps of the second picture: the host names game palettes (`from`) and the colours to
// show instead (`to`). Each of the 16 palettes is assigned the swap whose `from` it equals, or
// equals in the alternate copy the game keeps of its palettes, or the swap it had; the fade by
// which the palette now differs from that `from` (a brightness step, or a cap or floor on every
// channel, as the game's fades make) is then applied to `to`, so the second picture follows the
// game's fades.

#include <algorithm>
#include <cstring>
#include <optional>

#include "emu/display/display.h"
#include "emu/display/display_pass.h"

namespace tamrok::emu {

namespace {

using Colours = std::array<std::uint16_t, 16>;

// 512 bytes of RAM from `address` on, wrapping at 64 KiB: copied, and compared in place.
std::size_t before_wrap(std::uint16_t address) {
  return std::min<std::size_t>(512, std::size_t{0x10000} - address);
}
void copy_wrapped(const std::uint8_t* video_ram, std::uint16_t address,
                  std::array<std::uint8_t, 512>& out) {
  const std::size_t head = before_wrap(address);
  std::memcpy(out.data(), video_ram + address, head);
  std::memcpy(out.data() + head, video_ram, out.size() - head);
}
bool same_wrapped(const std::uint8_t* video_ram, std::uint16_t address,
                  const std::array<std::uint8_t, 512>& held) {
  const std::size_t head = before_wrap(address);
  return std::memcmp(video_ram + address, held.data(), head) == 0 &&
         std::memcmp(video_ram, held.data() + head, held.size() - head) == 0;
}

Colours palette_at(const std::uint8_t* video_ram, std::uint32_t address) {
  Colours c;
  for (std::size_t k = 0; k < c.size(); ++k) {
    const std::uint8_t low = video_ram[(address + 2 * k) & 0xFFFF];
    const std::uint8_t high = video_ram[(address + 2 * k + 1) & 0xFFFF];
    c[k] = static_cast<std::uint16_t>(low | (high & 15) << 8);
  }
  return c;
}

}  // namespace

// Channel by channel (red, green, blue of colour 1, then colour 2, ..., then the next palette).
std::optional<Fade> Display::fade_between(std::span<const PaletteColours> now,
                                          std::span<const PaletteColours> from) {
  const std::size_t palettes = std::min(now.size(), from.size());
  const auto for_each_pair = [&](auto&& visit) {
    for (std::size_t p = 0; p < palettes; ++p) {
      for (std::size_t c = 1; c < 16; ++c) {
        for (int shift = 8; shift >= 0; shift -= 4) {
          if (!visit((now[p][c] >> shift) & 15, (from[p][c] >> shift) & 15)) return;
        }
      }
    }
  };

  // Additive: now = clamp(from + level), so a channel at 15 bounds the level below and one at 0
  // bounds it above.
  int high = 15;
  int low = -15;
  for_each_pair([&](int u, int v) {
    if (u == 15) {
      low = std::max(low, 15 - v);
    } else if (u == 0) {
      high = std::min(high, -v);
    } else {
      high = std::min(high, u - v);
      low = std::max(low, u - v);
    }
    return high >= low;
  });
  if (high >= low) {
    const int level = low >= 1 ? low : (high < 0 ? high : 0);
    return Fade{0, static_cast<std::int8_t>(level)};
  }

  // Cap (kind 1) and raise (kind 2): every moved channel now sits at one level L, and every
  // unmoved one is already on the right side of it.
  const auto bound = [&](std::uint8_t kind, bool lowered) -> std::optional<Fade> {
    int level = -1;
    bool fits = true;
    for_each_pair([&](int u, int v) {
      if (u == v) return true;
      if ((u < v) != lowered || (level >= 0 && u != level)) {
        fits = false;
        return false;
      }
      level = u;
      return true;
    });
    if (!fits || level < 0) return std::nullopt;
    for_each_pair([&](int u, int v) {
      if (u == v && (lowered ? v > level : v < level)) fits = false;
      return fits;
    });
    if (!fits) return std::nullopt;
    return Fade{kind, static_cast<std::int8_t>(level)};
  };
  if (auto cap = bound(1, true)) return cap;
  return bound(2, false);
}

bool Display::palette_inputs_changed(const std::uint8_t* video_ram) {
  SwapInputs& cache = swap_inputs_;
  bool changed = !cache.valid;
  changed = changed || std::memcmp(video_ram + kPaletteRam, cache.palettes.data(), 512) != 0;
  changed = changed || alt_palette_address != cache.alt_address;
  // Checked on every line of the second picture: compared where they lie, nothing copied.
  if (!changed && alt_palette_address != 0) {
    changed = !same_wrapped(video_ram, alt_palette_address, cache.alternate);
  }
  changed = changed || palette_swaps.size() != cache.from.size();
  for (std::size_t s = 0; !changed && s < palette_swaps.size(); ++s) {
    changed =
        std::memcmp(palette_swaps[s].from.data(), cache.from[s].data(), sizeof cache.from[s]) != 0;
  }
  if (!changed) return false;

  std::memcpy(cache.palettes.data(), video_ram + kPaletteRam, 512);
  cache.alt_address = alt_palette_address;
  if (alt_palette_address != 0) {
    copy_wrapped(video_ram, alt_palette_address, cache.alternate);
  } else {
    cache.alternate.fill(0);
  }
  cache.from.resize(palette_swaps.size());
  for (std::size_t s = 0; s < palette_swaps.size(); ++s) cache.from[s] = palette_swaps[s].from;
  cache.valid = true;
  return true;
}

void Display::update_second_swaps(const std::uint8_t* video_ram) {
  for (int i = 0; i < 16; ++i) {
    const auto index = static_cast<std::size_t>(i);
    const Colours now = palette_at(video_ram, kPaletteRam + 32u * index);
    std::optional<Colours> alternate;
    if (alt_palette_address != 0)
      alternate = palette_at(video_ram, alt_palette_address + 32u * index);

    int chosen = -1;
    for (std::size_t s = 0; s < palette_swaps.size() && chosen < 0; ++s) {
      const Colours& from = palette_swaps[s].from;
      if (from == now || (alternate && from == *alternate)) chosen = static_cast<int>(s);
    }
    // A palette in the middle of a fade matches no `from`: it keeps the swap it had.
    if (chosen < 0 && swap_of_palette[index] >= 0 &&
        static_cast<std::size_t>(swap_of_palette[index]) < palette_swaps.size()) {
      chosen = swap_of_palette[index];
    }
    std::optional<Fade> fade;
    if (chosen >= 0) {
      fade = fade_between(std::span(&now, 1),
                          std::span(&palette_swaps[static_cast<std::size_t>(chosen)].from, 1));
    }
    if (!fade) {
      swap_of_palette[index] = -1;
      palette_fades[index] = Fade{};
      continue;
    }
    swap_of_palette[index] = static_cast<std::int8_t>(chosen);
    palette_fades[index] = *fade;
  }
}

void Display::forget_second_swaps() {
  swap_of_palette.fill(-1);
  swap_inputs_.valid = false;
  palette_fades.fill(Fade{});
}

void Display::refresh_swaps_if_changed(const std::uint8_t* video_ram) {
  if (palette_swaps.empty()) return;
  if (palette_inputs_changed(video_ram)) update_second_swaps(video_ram);
}

}  // namespace tamrok::emu
