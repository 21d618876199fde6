// Bank 0x37: the wave cannon, the group elimination's animation, in six phases: a charge drawn
// with a 14 x 6 grid, the battle background faded to black, the cannon's own background loaded
// and faded in, a flash drawn with an 8 x 8 grid while background palette 0 changes at every
// step, the background faded to black again, and the enemy formation reloaded and faded in.

#include <cstdint>
#include <optional>

#include "game/routines/battle_screens/routines.h"
#include "game/routines/effects/effects_internal.h"
#include "game/routines/effects/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace {

constexpr int kWaveCannonAddress = 0x372300;
constexpr std::uint8_t kCannonBank = 0xD9;
constexpr std::uint16_t kCannonFixedRom = 0x8000;
constexpr std::uint16_t kChargeRecords = 0x3AB0;  // {top Y, left X, frame}
constexpr std::uint16_t kFlashRecords = 0x3B73;   // {top Y, left X}
constexpr std::uint16_t kFlashPalettes = 0x8AB0;  // the background's four, then one a flash step
constexpr std::uint8_t kChargeLastStep = 64;
constexpr std::uint8_t kFlashLastStep = 15;

struct CannonGrid {
  std::uint16_t table;  // the frames' tile words in the ROM window
  std::uint8_t sprites;
  std::uint8_t columns;
  // The charge's routine loads CX = 0x0606 for its 14 columns: the layout reads only CH, and CX
  // comes back, so CL is never seen.
  std::uint8_t rows;
};
constexpr CannonGrid kCharge{.table = 0x7C40, .sprites = 84, .columns = 14, .rows = 6};
constexpr CannonGrid kFlash{.table = 0xACE0, .sprites = 64, .columns = 8, .rows = 8};

// The object sprites shape with AX cleared rather than scaled: always from slot 0.
void cannon_sprites(Machine& m, const CannonGrid& grid) {
  m.set_al(0);
  object_sprites_core(m, {.table = grid.table, .sprites = grid.sprites});
}

// The grid from slot 0 at the record at DS:SI.
void cannon_grid(Machine& m, const CannonGrid& grid) {
  m.set_al(0);
  m.wr8(m.regs->ss, kGridFirstSlot, 0);
  const GridPoint point = table_point(m);
  place_grid_from_slot(m, {point.top, point.left, grid.columns, grid.rows});
}

// The counters after a wait: the wait counter cleared, then the step number advanced unless it
// is `last`. `sound` plays when the step number becomes 1.
enum class StepEnd { next, last, transferred };
StepEnd advance_cannon_step(Machine& m, std::uint8_t last, std::uint16_t sound) {
  const std::optional<std::uint8_t> next = end_step(m, last, m.regs->ss);
  if (!next) return StepEnd::last;
  if (*next == 1 && !effect_sound(m, sound)) return StepEnd::transferred;
  return StepEnd::next;
}

// 16 frames of one palette step over working palettes 0-3; the palettes changed in a frame are
// sent after its wait.
bool cannon_fade(Machine& m, void (*step)(Machine&)) {
  m.regs->cx = 16;
  do {
    computed::push(m, m.regs->cx);
    m.regs->ax = 0;
    m.regs->cx = 4;
    if (!library_call(m, step) || !library_call(m, dma_sprite_table_core)) return false;
    present_effect_frame(m);
    if (!library_call(m, dma_palettes_core)) return false;
    m.regs->cx = static_cast<std::uint16_t>(computed::pop(m) - 1);
  } while (m.regs->cx != 0);
  return true;
}

}  // namespace

void prepare_wave_cannon_charge_sprites_core(Machine& m) {
  cannon_sprites(m, kCharge);
}
void position_wave_cannon_charge_sprites_core(Machine& m) {
  cannon_grid(m, kCharge);
}
void prepare_wave_cannon_flash_sprites_core(Machine& m) {
  cannon_sprites(m, kFlash);
}
void position_wave_cannon_flash_sprites_core(Machine& m) {
  cannon_grid(m, kFlash);
}

void animate_wave_cannon_charge_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.wr8(ss, kWaitCounter, 0);
  m.wr8(ss, kStepNumber, 0);
  if (!load_effect_graphics(m, kCannonBank, 117, 0x6DA0, 0x6D80, 1)) return;
  for (;;) {
    const std::uint8_t step = m.rd8(ss, kStepNumber);
    m.regs->bx = static_cast<std::uint16_t>(3 * step);
    m.regs->ax = kCannonFixedRom;
    m.regs->ds = kCannonFixedRom;
    m.regs->si = static_cast<std::uint16_t>(kChargeRecords + 3 * step);
    m.set_al(0);
    m.set_ah(m.rd8(kCannonFixedRom, static_cast<std::uint16_t>(m.regs->si + 2)));
    if (!effect_call(m, prepare_wave_cannon_charge_sprites_core)) return;
    m.set_al(0);
    m.set_ah(step);
    if (!effect_call(m, position_wave_cannon_charge_sprites_core)) return;
    if (!send_effect_tables(m, 0x54)) return;
    sequence_wait(m, 2, false);
    const StepEnd end = advance_cannon_step(m, kChargeLastStep, 53);
    if (end == StepEnd::transferred) return;
    if (end == StepEnd::last) break;
  }
  if (!send_effect_tables(m, 0)) return;
  present_effect_frame(m);
  // Once more with the AX the sending left (frame 2): unseen, as no sprite is shown, and the
  // flash later covers slots 0-63.
  effect_call(m, prepare_wave_cannon_charge_sprites_core);
}

void load_wave_cannon_background_core(Machine& m) {
  m.set_al(kCannonBank);
  m.out8(0xC2, kCannonBank);
  m.regs->ds = kRomWindow;
  m.regs->ax = 0x0200;
  m.regs->cx = 140;
  m.regs->si = 0x8C90;
  if (!library_call(m, copy_tiles_core)) return;
  m.regs->si = kFlashPalettes;
  m.regs->di = kTargetPalettes;
  m.regs->ax = 0;
  m.regs->cx = 4;
  if (!library_call(m, copy_palettes_core)) return;
  m.regs->ax = 0;
  m.regs->cx = 0x0A1C;  // 28 columns, 10 rows
  m.regs->dx = 0;
  m.regs->bx = 0x0001;  // from column 1, row 0
  m.regs->si = 0x9E10;
  if (!library_call(m, draw_tilemap_core)) return;
  m.regs->ax = 0;
  m.regs->cx = 100;
  m.regs->si = 0xA060;
  if (!library_call(m, copy_tiles_core)) return;
  m.regs->si = 0xA040;
  m.regs->di = kWorkingPalettes;
  m.regs->ax = 0x000C;
  m.regs->cx = 1;
  library_call(m, copy_palettes_core);
}

void animate_wave_cannon_flash_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  for (;;) {
    const std::uint8_t step = m.rd8(ss, kStepNumber);
    m.set_al(0);
    m.set_ah(step);
    if (!effect_call(m, prepare_wave_cannon_flash_sprites_core)) return;
    m.regs->ax = step;
    m.regs->bx = static_cast<std::uint16_t>(2 * step);
    m.regs->ds = kCannonFixedRom;
    m.regs->si = static_cast<std::uint16_t>(kFlashRecords + 2 * step);
    m.set_al(0);
    m.set_ah(step);
    if (!effect_call(m, position_wave_cannon_flash_sprites_core)) return;
    // Palette 0 from the table, one a step; step 15's lies in the background's tile data.
    m.set_al(kCannonBank);
    m.out8(0xC2, kCannonBank);
    m.regs->ds = kRomWindow;
    m.regs->si = static_cast<std::uint16_t>(kFlashPalettes + 32 * step);
    m.regs->ax = 0;
    m.regs->cx = 1;
    m.regs->di = kWorkingPalettes;
    if (!library_call(m, copy_palettes_core)) return;
    if (!send_effect_tables(m, 0x40)) return;
    sequence_wait(m, 5, false);
    const StepEnd end = advance_cannon_step(m, kFlashLastStep, 150);
    if (end == StepEnd::transferred) return;
    if (end == StepEnd::last) break;
  }
  if (!send_effect_tables(m, 0)) return;
  present_effect_frame(m);
}

void play_wave_cannon_animation_core(Machine& m) {
  AnimationScope scope(m, kWaveCannonAddress);
  menu_save(m);
  const auto phase = [&m](void (*body)(Machine&)) { return effect_call(m, body); };
  if (!phase(animate_wave_cannon_charge_core) || !cannon_fade(m, darken_palette_step_core) ||
      !phase(load_wave_cannon_background_core) || !cannon_fade(m, palette_step_up_toward_core)) {
    return scope.close();
  }
  m.wr8(m.regs->ss, kWaitCounter, 0);
  m.wr8(m.regs->ss, kStepNumber, 0);
  if (!phase(animate_wave_cannon_flash_core) || !cannon_fade(m, darken_palette_step_core)) {
    return scope.close();
  }
  m.set_al(0);
  if (!battle_screens_call(m, load_formation_set_core) ||
      !cannon_fade(m, palette_step_up_toward_core)) {
    return scope.close();
  }
  menu_restore(m);
  scope.close();
}

TAMROK_EFFECT_FAR_NATIVE(play_wave_cannon_animation)
TAMROK_EFFECT_NEAR_NATIVE(animate_wave_cannon_flash)
TAMROK_EFFECT_NEAR_NATIVE(load_wave_cannon_background)
TAMROK_EFFECT_NEAR_NATIVE(animate_wave_cannon_charge)
TAMROK_EFFECT_NEAR_NATIVE(prepare_wave_cannon_charge_sprites)
TAMROK_EFFECT_NEAR_NATIVE(position_wave_cannon_charge_sprites)
TAMROK_EFFECT_NEAR_NATIVE(prepare_wave_cannon_flash_sprites)
TAMROK_EFFECT_NEAR_NATIVE(position_wave_cannon_flash_sprites)

}  // namespace tamrok::game
