// The second picture: the scene drawn again from a shadow copy of RAM, into which the host
// writes the Game Boy edition's tiles, maps and palettes without the game ever reading them.
// Game writes reach the shadow wherever the host does not own the byte (`display_ram_written`).
// The picture is drawn with every line (`second_live`) or on demand from the state the last
// finished frame was drawn with (`refresh_second`), and can be frozen while a battle
// transition slides it (`hold_second_picture`; the shutter is in second_scene.cpp).

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/cpu_scope.h"
#include "emu/display/display.h"
#include "emu/display/display_pass.h"

namespace tamrok::emu {

namespace {

std::uint16_t* second_words(Display& display) {
  return reinterpret_cast<std::uint16_t*>(&display.second_ram[Display::kSecondPicture]);
}

void copy_line(const std::uint16_t* from, std::uint16_t* to, int line) {
  const std::size_t start = static_cast<std::size_t>(line) * kScreenWidth;
  std::copy_n(from + start, kScreenWidth, to + start);
}

}  // namespace

void Display::set_second(bool on) {
  swap_inputs_.valid = false;
  forget_drawn_lines();
  if (!on) {
    held_second.reset();
    shutter_offsets.clear();
    scene_picture.clear();
    scene_clears_host_sprites = 0;
    scene_picture_mapped = 0;
    second_ram.reset();
    return;
  }
  if (second_ram != nullptr) return;
  for (int slot : {kSlotSecond, kSlotSecondUnderlay}) {
    if (layers[static_cast<std::size_t>(slot)]) {
      layers[static_cast<std::size_t>(slot)]->line_flags.fill(0);
    }
  }
  second_ram = std::make_unique<std::uint8_t[]>(kSecondSize);  // zero-filled
  std::copy(machine_.ram, machine_.ram + 0x10000, &second_ram[kSecondShadow]);
  std::memcpy(&second_ram[kSecondPicture], framebuffer.data(),
              kScreenPixels * sizeof(std::uint16_t));
  std::copy(sprite_snapshot.begin(), sprite_snapshot.end(), &second_ram[kSecondSprites]);
}

void Display::shadow_write8(std::uint16_t address, std::uint8_t value) {
  if (second_ram == nullptr) return;
  second_ram[kSecondShadow + address] = value;
  second_ram[kSecondOwner + address] = 1;
}

void Display::shadow_release(std::uint16_t address, std::uint64_t count) {
  if (second_ram == nullptr) return;
  // Past 65,536 bytes every address has been released once; more turns change nothing.
  count = std::min<std::uint64_t>(count, std::size_t{0x10000});
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::size_t b = (address + i) & 0xFFFF;
    second_ram[kSecondOwner + b] = 0;
    second_ram[kSecondShadow + b] = machine_.ram[b];
  }
}

void Display::render_second_line(int line) {
  if (second_ram == nullptr || line < 0 || line >= kScreenHeight) return;
  const std::uint8_t* shadow = &second_ram[kSecondShadow];
  const std::uint8_t* sprites = &second_ram[kSecondSprites];
  std::uint16_t* picture = second_words(*this);
  render_pass(line, shadow, picture, sprites, true);
  if (underlay_active()) {
    underlay_pass = 1;
    render_pass(line, shadow, underlay_picture[1].data(), sprites, true);
    underlay_pass = 0;
  } else {
    copy_line(picture, underlay_picture[1].data(), line);
    forget_drawn_line(PassCaches::held_index(true, true), line);
  }
  palette_ram = machine_.ram;
  second_pass = 0;
}

void Display::second_line_end(int line) {
  if (second_live != 0) {
    if (line == 0) second_stale = 0;
    render_second_line(line);
    return;
  }
  // Drawn on demand: only the swap assignment follows the game's palettes line by line.
  if (!held_second && !palette_swaps.empty() && machine_colour_mode()) {
    refresh_swaps_if_changed(&second_ram[kSecondShadow]);
  }
  second_stale = 1;
}

void Display::refresh_second() {
  const CpuScope scope("Wsc::refresh_second", machine_frame());
  if (second_ram == nullptr || second_stale == 0) return;
  // Draw from what the last finished frame was drawn with, then put the live state back.
  const bool saved = second_ram[kSecondSavedValid] == 1;
  const auto exchange = [&] {
    std::swap_ranges(&second_ram[kSecondShadow], &second_ram[kSecondShadow + 0x10000],
                     &second_ram[kSecondSavedShadow]);
    std::swap_ranges(machine_.ports, machine_.ports + 256, &second_ram[kSecondSavedPorts]);
    std::swap_ranges(&second_ram[kSecondSprites], &second_ram[kSecondSprites + 512],
                     &second_ram[kSecondSavedSprites]);
  };
  if (saved) exchange();
  for (int line = 0; line < kScreenHeight; ++line) render_second_line(line);
  if (saved) exchange();
  second_stale = 0;
}

void Display::set_second_live(bool live) {
  const std::uint8_t value = live ? 1 : 0;
  if (second_live == value) return;
  second_live = value;
  if (second_ram == nullptr) return;
  // Saved copies of an earlier on-demand stretch are no longer the last frame's.
  second_ram[kSecondSavedValid] = 0;
  // Going live mid-frame, the lines already passed were only marked: a refresh before the next
  // line 0 draws the picture whole.
  if (live) second_stale = 1;
}

void Display::display_vblank_save() {
  if (second_ram == nullptr || second_live != 0) return;
  std::copy_n(&second_ram[kSecondShadow], 0x10000, &second_ram[kSecondSavedShadow]);
  std::copy(machine_.ports, machine_.ports + 256, &second_ram[kSecondSavedPorts]);
  std::copy_n(&second_ram[kSecondSprites], 512, &second_ram[kSecondSavedSprites]);
  second_ram[kSecondSavedValid] = 1;
}

void Display::second_reset() {
  scene_picture_mapped = 0;
  held_second.reset();
}

void Display::hold_second_picture(bool on) {
  if (!on) {
    held_second.reset();
    return;
  }
  if (held_second) return;
  refresh_second();
  if (second_ram == nullptr) return;
  auto held = std::make_unique<HeldSecond>();
  std::copy_n(second_picture(), kScreenPixels, held->pictures[0].begin());
  held->pictures[1] = underlay_picture[1];
  for (int u = 0; u < 2; ++u) {
    const auto& slot = layers[static_cast<std::size_t>(kSlotSecond + u)];
    if (slot) held->layers[static_cast<std::size_t>(u)] = std::make_unique<FrameLayers>(*slot);
  }
  held_second = std::move(held);
}

const std::uint16_t* Display::second_picture() const {
  if (second_ram == nullptr) return nullptr;
  return reinterpret_cast<const std::uint16_t*>(&second_ram[kSecondPicture]);
}

Display::SecondLook Display::second_look(int line) const {
  SecondLook look;
  look.grey_high = (grey_high_palettes & 1) != 0;
  look.floor_palette = floor_palette;
  if (screen1_swap < 0 || palette_swaps.empty() ||
      screen1_picture.size() != static_cast<std::size_t>(kScreenPixels) || line < 0 ||
      line >= kScreenHeight) {
    return look;
  }
  for (int p = 0; p < 16; ++p) {
    if (swap_of_palette[static_cast<std::size_t>(p)] != screen1_swap) continue;
    look.replaced_palette = p;
    look.replacement_line = screen1_picture.data() + static_cast<std::size_t>(line) * kScreenWidth;
    look.replacement_fade = palette_fades[static_cast<std::size_t>(p)];
    look.screen2_hidden = screen2_hidden_palettes;
    break;
  }
  return look;
}

bool Display::swapped_colour(int palette, int colour, bool sprite, std::uint16_t* out) const {
  if (palette_swaps.empty()) return false;
  const int swap = swap_of_palette[static_cast<std::size_t>(palette & 15)];
  // The host may have shortened the list since the assignment: a stale number shows the game's.
  if (swap < 0 || static_cast<std::size_t>(swap) >= palette_swaps.size()) return false;
  const PaletteSwap& s = palette_swaps[static_cast<std::size_t>(swap)];
  if (sprite && s.sprites != 1) return false;
  *out = faded(s.to[static_cast<std::size_t>(colour & 15)],
               palette_fades[static_cast<std::size_t>(palette & 15)]);
  return true;
}

}  // namespace tamrok::emu
