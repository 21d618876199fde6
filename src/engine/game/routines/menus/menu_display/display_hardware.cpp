// The system library's display hardware, bank 0x34 (0x340200-0x340696, 0x341E5F-0x341EB0,
// 0x3491A8): hardware palette RAM written directly, the colour display mode, one fade step of the
// working palettes, the general-DMA restores of the field menu's saved display, and the field
// menu's display set-up. The DMA copies complete at once on the handheld model.

#include <array>
#include <utility>

#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/menu_display/routines.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace {

using emu::V30MZ;

constexpr std::uint16_t kBank34Segment = 0x4000;
// Hardware palette RAM as the segment the cartridge addresses it through: 0x0FE0:0 is linear
// 0xFE00, and offsets past 0x1FF run on into the battery RAM's window at linear 0x10000.
constexpr std::uint16_t kPaletteSegment = 0x0FE0;
constexpr std::uint16_t kPaletteWords = 0x100;  // 16 palettes of 16 colour words
constexpr std::uint16_t kWorkingPalettes = 0xC400;
constexpr std::uint16_t kTargetPalettes = 0xC600;
constexpr std::uint16_t kKeyRepeat = 0xC808;
constexpr std::uint16_t kSavedSpriteCount = 0xD851;
constexpr std::uint8_t kSystemControl = 0xA0;
constexpr std::uint8_t kDisplayMode = 0x60;
constexpr std::uint8_t kSpriteCountPort = 0x06;

void clear_direction(Machine& m) {
  m.regs->flags = static_cast<std::uint16_t>(m.regs->flags & ~V30MZ::kDF);
}

// OUT port, AX: the low byte to `port`, the high byte to the next one.
void out_word(Machine& m, std::uint8_t port, std::uint16_t value) {
  m.regs->ax = value;
  m.out8(port, static_cast<std::uint8_t>(value));
  m.out8(static_cast<std::uint8_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
}

// A general-DMA copy within segment 0 as the restores load it: the source's bank bytes (0x42,
// 0x43) first, then source, destination and length, and the start bit last. AX keeps the start
// byte over the length's high byte, as the last loads leave it; FLAGS are untouched (MOV, OUT).
void restore_by_dma(Machine& m, std::uint16_t source, std::uint16_t destination,
                    std::uint16_t length) {
  out_word(m, 0x42, 0);
  out_word(m, 0x40, source);
  out_word(m, 0x44, destination);
  out_word(m, 0x46, length);
  m.set_al(0x80);
  m.out8(0x48, 0x80);
}

// One level of each differing component of the colour word `w` toward the target `t`.
std::uint16_t step_colour_down(std::uint16_t w, std::uint16_t t) {
  auto low = static_cast<std::uint8_t>(w);
  const auto target_low = static_cast<std::uint8_t>(t);
  // Blue: an 8-bit decrement, so a blue of 0 borrows from green.
  if (((low ^ target_low) & 0x0F) != 0) low = static_cast<std::uint8_t>(low - 1);
  // Green: compared after the blue step; lowered within the byte.
  if (((low ^ target_low) & 0xF0) != 0) low = static_cast<std::uint8_t>(low - 0x10);
  auto red = static_cast<std::uint8_t>((w >> 8) & 0x0F);
  if (red != ((t >> 8) & 0x0F)) red = static_cast<std::uint8_t>((red - 1) & 0x0F);
  return static_cast<std::uint16_t>((red << 8) | low);
}

}  // namespace

void set_color_hardware_mode(Machine& m) {
  const std::uint16_t saved = m.regs->ax;
  const std::uint8_t mode = m.al();
  const std::uint8_t control = m.in8(kSystemControl);
  computed::test<std::uint8_t>(m, control, 0x02);
  if ((control & 0x02) != 0) {
    m.out8(kSystemControl, 7);
    const std::uint8_t kept = computed::bit_and<std::uint8_t>(m, m.in8(kDisplayMode), 0x05);
    m.out8(kDisplayMode, computed::bit_or<std::uint8_t>(m, kept, mode));
  }
  m.regs->ax = saved;
  computed::far_return(m);
}

void clear_hardware_palettes(Machine& m) {
  clear_direction(m);
  computed::bit_xor<std::uint16_t>(m, 0, 0);  // XOR AX, AX for the fill word
  for (std::uint16_t i = 0; i < kPaletteWords; ++i) {
    m.wr16(kPaletteSegment, static_cast<std::uint16_t>(2 * i), 0);
  }
  computed::far_return(m);
}

void copy_direct_palettes(Machine& m) {
  clear_direction(m);
  const std::uint16_t first = m.regs->ax;
  const auto words = static_cast<std::uint16_t>((m.regs->cx & 0x0FFF) * 16);
  auto target = static_cast<std::uint16_t>(first * 32);
  m.regs->di = target;
  // tamrok: a request reaching past palette RAM writes nothing. The cartridge adds the offset to
  // the area without wrapping, so a copy from 0xFE00 would run on into linear 0x10000 and beyond,
  // the battery RAM holding the save records.
  computed::compare<std::uint16_t>(m, first, 16);
  bool fits = first <= 16;
  if (fits) {
    computed::compare<std::uint16_t>(m, words, kPaletteWords);
    fits = words <= kPaletteWords;
  }
  if (fits) {
    const auto total = static_cast<std::uint16_t>(first * 16 + words);
    computed::compare<std::uint16_t>(m, total, kPaletteWords);
    fits = total <= kPaletteWords;
  }
  if (fits) {
    for (std::uint16_t i = 0; i < words; ++i) {
      m.wr16(kPaletteSegment, target, m.rd16(m.regs->ds, m.regs->si));
      m.regs->si = static_cast<std::uint16_t>(m.regs->si + 2);
      target = static_cast<std::uint16_t>(target + 2);
    }
    m.regs->di = target;
  }
  m.regs->ax = kPaletteSegment;  // the segment's load
  computed::far_return(m);
}

void step_selected_palettes_down_to_target_core(Machine& m) {
  computed::save_registers(m);
  const auto count = computed::bit_and<std::uint8_t>(m, m.cl(), 0x1F);
  if (count != 0) {
    const auto offset = static_cast<std::uint16_t>((m.al() & 0x0F) * 32);
    const std::uint16_t ss = m.regs->ss;
    auto working = static_cast<std::uint16_t>(kWorkingPalettes + offset);
    auto target = static_cast<std::uint16_t>(kTargetPalettes + offset);
    for (unsigned i = 0; i < count * 16u; ++i) {
      m.wr16(ss, working, step_colour_down(m.rd16(ss, working), m.rd16(ss, target)));
      target = static_cast<std::uint16_t>(target + 2);
      // FLAGS as the loop's end leaves them: CF from the last ADD DI, 2, the rest from DEC CX.
      computed::add<std::uint16_t>(m, working, 2, 0);
      working = static_cast<std::uint16_t>(working + 2);
    }
    computed::increment<std::uint16_t>(m, 1, true);
  }
  // POPA leaves FLAGS as the steps left them.
  computed::restore_registers(m);
}

void step_selected_palettes_down_to_target(Machine& m) {
  step_selected_palettes_down_to_target_core(m);
  if (m.regs->cs == kBank34Segment) computed::far_return(m);
}

void restore_menu_sprites(Machine& m) {
  restore_by_dma(m, 0xC200, 0xC000, 0x200);
  computed::near_return(m);
}

void restore_menu_palettes(Machine& m) {
  restore_by_dma(m, 0xC600, 0xC400, 0x200);
  computed::near_return(m);
}

void restore_menu_screen_one_call_core(Machine& m) {
  restore_by_dma(m, 0x2000, 0x1000, 0x800);
}

void restore_menu_screen_one(Machine& m) {
  restore_menu_screen_one_call_core(m);
  computed::near_return(m);
}

void restore_menu_screen_two_call_core(Machine& m) {
  restore_by_dma(m, 0x2800, 0x1800, 0x800);
}

void restore_menu_screen_two(Machine& m) {
  restore_menu_screen_two_call_core(m);
  computed::near_return(m);
}

void prepare_field_menu_display_core(Machine& m) {
  // Both screens eight pixels left; screen 1 four pixels lower than screen 0.
  out_word(m, 0x10, 0x0008);
  out_word(m, 0x12, 0xFC08);
  // Every cell of screen 1 blank.
  m.regs->ax = 0x0001;
  m.regs->cx = 0x2020;
  m.regs->dx = 0x01FF;
  m.regs->bx = 0;
  fill_screen_rect_core(m);
  // A key held into the menu repeats only after 40 frames.
  m.regs->ax = 0x0028;
  m.wr16(m.regs->ss, kKeyRepeat, 0x0028);
  // Only sprites 0-3 until the menu closes and puts the saved count back.
  m.set_al(m.in8(kSpriteCountPort));
  m.wr8(m.regs->ss, kSavedSpriteCount, m.al());
  m.set_al(4);
  m.out8(kSpriteCountPort, 4);
}

void prepare_field_menu_display(Machine& m) {
  prepare_field_menu_display_core(m);
  computed::near_return(m);
}

void wait_visible_scanline_core(Machine& m) {
  m.call_far(kBank34Segment, 0x0051);
}

}  // namespace tamrok::game
