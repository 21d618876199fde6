// The per-map animations, the area exit and the dialogue window, bank 0x35 (0x3500AB, 0x358391,
// 0x35957E, 0x35A686). The palette cycle steps working palettes 2 and 3 through the tileset's
// palettes 4-9 and 10-15 every six frames; the tile strip sends one of four frames of 28 tiles
// from bank 0xED every 28 frames; the area exit moves the party to the exit's map and cell; the
// dialogue window splits the screen at line 102 with the line interrupt.

#include "game/routines/field/field_effects/animation_steps.h"
#include "game/routines/field/field_effects/routines.h"
#include "game/routines/field/field_frame/routines.h"
#include "game/routines/field/field_loading/routines.h"
#include "game/routines/field/field_state/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kFieldSegment = 0x5000;
constexpr std::uint16_t kLibrarySegment = 0x4000;
constexpr std::uint16_t kPalettePhaseA = 0xD51A;
constexpr std::uint16_t kPaletteCountdown = 0xD51B;
constexpr std::uint16_t kPalettePhaseB = 0xD51C;
constexpr std::uint16_t kStripFrame = 0xD51E;
constexpr std::uint16_t kStripCountdown = 0xD51F;
constexpr std::uint16_t kTilesetPalettes = 0xD538;
constexpr std::uint16_t kExitFirst = 0x910D;    // ROM 0x35910D: first exit of each map
constexpr std::uint16_t kExitRecords = 0x8945;  // ROM 0x358945: {map, x, y, facing}
constexpr std::uint16_t kEventArgument = 0xC827;
constexpr std::uint16_t kPreviousMap = 0xD0D7;
constexpr std::uint16_t kMap = 0xD0DC;
constexpr std::uint16_t kFacing = 0xC810;

}  // namespace

void animate_map_palette_cycle_core(Machine& m) {
  if (!map_animation::count_down(m, kPaletteCountdown, 6)) return;
  // Phases 0-5: the tileset's palettes 4-9 and 10-15.
  const std::uint8_t a = map_animation::step_frame_counter(m, kPalettePhaseA, 6);
  const std::uint8_t b = map_animation::step_frame_counter(m, kPalettePhaseB, 6);
  m.out8(0xC2, 0xCF);
  m.regs->ds = map_animation::kBankWindow;
  m.regs->es = m.regs->ss;
  const std::uint16_t palettes = m.rd16(m.regs->ss, kTilesetPalettes);
  const std::pair<std::uint16_t, std::uint16_t> copies[] = {{a + 4, 0xC440}, {b + 10, 0xC460}};
  for (const auto& [palette, to] : copies) {
    map_animation::copy_palette(m, static_cast<std::uint16_t>(palettes + 32 * palette), to);
  }
}

void animate_map_palette_cycle(Machine& m) {
  animate_map_palette_cycle_core(m);
  computed::near_return(m);
}

void animate_map_tile_strip_core(Machine& m) {
  if (!map_animation::count_down(m, kStripCountdown, 0x1C)) return;
  const std::uint16_t ss = m.regs->ss;
  const auto frame = static_cast<std::uint8_t>(m.rd8(ss, kStripFrame) + 1);
  m.wr8(ss, kStripFrame, frame);
  m.out8(0xC2, 0xED);
  m.regs->ds = map_animation::kBankWindow;
  m.regs->ax = ss;
  m.regs->es = ss;
  m.regs->di = 0x8000;
  m.regs->si = static_cast<std::uint16_t>(0x700 + ((frame & 3) << 7));
  // Seven general DMAs of four tiles each, from the bank at linear 0x20000.
  for (m.regs->cx = 7; m.regs->cx != 0; --m.regs->cx) {
    map_animation::send_tile_block(m);
    m.regs->si = static_cast<std::uint16_t>(m.regs->si + 0x200);
    m.regs->di = static_cast<std::uint16_t>(m.regs->di + map_animation::kBlockBytes);
  }
}

void animate_map_tile_strip(Machine& m) {
  animate_map_tile_strip_core(m);
  computed::near_return(m);
}

void travel_area_exit_core(Machine& m) {
  const KeptRegisters kept = KeptRegisters::of(m);
  const std::uint16_t ss = m.regs->ss;
  clear_field_overlay_core(m);
  fade_palettes_16_core(m);
  const std::uint8_t map = m.rd8(ss, kMap);
  const std::uint16_t first =
      m.rd16(kFieldSegment, static_cast<std::uint16_t>(kExitFirst + 2 * map));
  m.regs->bx = static_cast<std::uint16_t>((first + m.rd8(ss, kEventArgument)) * 4);
  for (std::uint16_t k = 0; k < 3; ++k) {
    m.wr8(ss, static_cast<std::uint16_t>(kPreviousMap + k),
          m.rd8(ss, static_cast<std::uint16_t>(kMap + k)));
  }
  const auto exit = static_cast<std::uint16_t>(kExitRecords + m.regs->bx);
  for (std::uint16_t k = 0; k < 3; ++k) {
    m.wr8(ss, static_cast<std::uint16_t>(kMap + k),
          m.rd8(kFieldSegment, static_cast<std::uint16_t>(exit + k)));
  }
  m.wr8(ss, kFacing, m.rd8(kFieldSegment, static_cast<std::uint16_t>(exit + 3)));
  initialize_field_display_core(m);
  fade_field_to_target_core(m);
  kept.restore(m);
}

void travel_area_exit(Machine& m) {
  travel_area_exit_core(m);
  computed::near_return(m);
}

bool initialize_field_dialogue_overlay_core(Machine& m) {
  hooks::emit(hooks::Event::field_dialogue, m, {1, 0, 0});
  computed::save_registers(m);
  computed::push(m, m.regs->ds);
  computed::push(m, m.regs->es);
  computed::push(m, m.regs->ss);
  const std::uint16_t ss = m.regs->ss;
  m.regs->ax = computed::bit_xor<std::uint16_t>(m, m.regs->ax, m.regs->ax);
  m.wr16(ss, 0xD515, 0);
  m.wr8(ss, 0xD528, 1);
  m.set_al(2);
  m.regs->cx = 0x2020;
  m.regs->dx = 0x01FF;
  m.regs->bx = 0;
  if (!bank_call(m, kLibrarySegment, fill_screen_rect_core)) return false;
  m.set_al(2);
  m.regs->cx = 0x051C;
  m.regs->bx = 0x0D00;
  if (!bank_call(m, kLibrarySegment, draw_window_core)) return false;
  m.wr8(ss, 0xD52B, 1);
  m.wr16(ss, 0xDD28, 0x0386);  // the text cursor: row 14, column 3
  m.wr8(ss, 0xC82B, 0);
  m.out8(0x03, 0x66);
  m.regs->ax = 0;
  m.regs->ds = 0;
  m.wr16(0, 0x0090, 0x0122);  // vector 0x24: irq_field_dialogue_split
  m.wr16(0, 0x0092, kFieldSegment);
  m.out8(0xB2, computed::bit_or<std::uint8_t>(m, m.in8(0xB2), 0x10));
  m.regs->ss = computed::pop(m);
  m.regs->es = computed::pop(m);
  m.regs->ds = computed::pop(m);
  computed::restore_registers(m);
  return true;
}

void initialize_field_dialogue_overlay(Machine& m) {
  initialize_field_dialogue_overlay_core(m);
  if (m.regs->cs == kFieldSegment) computed::far_return(m);
}

}  // namespace tamrok::game
