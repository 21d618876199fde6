// Bank 0x37: the flare. Eight particles fall down the battle screen, each from its own step;
// each bursts where it lands (the 6 x 3 large grid) and later stands as a 2 x 10 column (the
// small grid) that shakes the screen. The battle background is tinted at the start and faded
// back at the end. The flare keeps the animation scope, the saved registers and the frame pieces
// of the common frame but runs its own loop over the particles.

#include <cstdint>

#include "game/routines/battle_screens/routines.h"
#include "game/routines/effects/effects_internal.h"
#include "game/routines/effects/routines.h"
#include "game/routines/menus/library/routines.h"

namespace tamrok::game {

// File-local names in their own namespace: the folder is compiled in unity batches.
namespace flare {
namespace {

constexpr int kFlareAddress = 0x373B50;
constexpr std::uint8_t kFlareBank = 0xDD;

// Particle RAM, byte i of each belongs to particle i.
constexpr std::uint16_t kParticleX = 0xDD00;
constexpr std::uint16_t kParticleY = 0xDD08;
constexpr std::uint16_t kParticleState = 0xDD10;
constexpr std::uint16_t kParticleCounter = 0xDD18;
constexpr std::uint16_t kParticleGrid = 0xDD20;
constexpr std::uint16_t kNextLargeGrid = 0xDD28;
constexpr std::uint16_t kNextSmallGrid = 0xDD29;

// ROM tables at 0x8000.
constexpr std::uint16_t kStartSteps = 0x3C20;
constexpr std::uint16_t kColumnSteps = 0x3C28;
constexpr std::uint16_t kStartPoints = 0x3C30;  // {Y, X} per particle
constexpr std::uint16_t kLandingY = 0x3C40;
constexpr std::uint16_t kTintPalettes = 0x3C48;

constexpr std::uint8_t kLastStep = 74;

enum ParticleState : std::uint8_t {
  kWaiting = 0,
  kFalling = 1,
  kBursting = 2,
  kWaitingForColumn = 3,
  kColumn = 4,
  kFinished = 0xFF,
};

// One of the flare's three grids: where its frames' words lie, how its first slot follows from
// AL, what it adds to each word, and its shape.
struct FlareGrid {
  std::uint16_t words;
  std::uint8_t frame_bytes;
  std::uint8_t sprites;  // per grid: columns x rows
  std::uint8_t columns;
  std::uint8_t rows;
  std::uint8_t slot_offset;  // added to sprites x AL
  std::uint16_t add;
  void (*prepare)(Machine&);
  void (*position)(Machine&);
};

constexpr FlareGrid kSmall{0x0CC0,
                           40,
                           20,
                           2,
                           10,
                           0,
                           0x0800,
                           prepare_flare_small_sprites_core,
                           position_flare_small_sprite_grid_core};
constexpr FlareGrid kLarge{0x1860,
                           36,
                           18,
                           6,
                           3,
                           32,
                           0x0880,
                           prepare_flare_large_sprites_core,
                           position_flare_large_sprite_grid_core};
constexpr FlareGrid kFlash{0x19D8,
                           8,
                           4,
                           2,
                           2,
                           0,
                           0x08F0,
                           prepare_flare_flash_sprites_core,
                           position_flare_flash_sprite_grid_core};

std::uint16_t grid_product(Machine& m, const FlareGrid& grid) {
  return static_cast<std::uint16_t>(m.al() * grid.sprites);
}

std::uint8_t first_slot(Machine& m, const FlareGrid& grid) {
  return static_cast<std::uint8_t>(grid_product(m, grid) + grid.slot_offset);
}

// AL = grid (or particle), AH = frame: the grid's tile words, (word + add) | 0x2000. Leaves AX
// the grid's sprites x AL and ES the ROM window.
void prepare_flare_grid(Machine& m, const FlareGrid& grid) {
  const std::uint16_t ss = m.regs->ss;
  m.regs->es = kRomWindow;
  std::uint16_t si = static_cast<std::uint16_t>(grid.words + m.ah() * grid.frame_bytes);
  auto di = static_cast<std::uint16_t>(kSpriteTable + 4 * first_slot(m, grid));
  for (std::uint8_t k = 0; k < grid.sprites; ++k) {
    m.wr16(ss, di,
           static_cast<std::uint16_t>((m.rd16(kRomWindow, si) + grid.add) | kSpritePriority));
    di = static_cast<std::uint16_t>(di + 4);
    si = static_cast<std::uint16_t>(si + 2);
  }
  m.regs->ax = grid_product(m, grid);
}

// AL = grid (or particle), BH = Y, BL = X: the grid laid out from its first slot. AX is kept
// here; the small and large grids' routines leave it as their slot arithmetic does.
void position_flare_grid(Machine& m, const FlareGrid& grid) {
  m.wr8(m.regs->ss, kGridFirstSlot, first_slot(m, grid));
  place_grid_from_slot(m, {m.bh(), m.bl(), grid.columns, grid.rows});
}

// Working palettes 0-3 one level toward the target palettes a frame; the flare clears AL only.
bool palette_frames(Machine& m, int count) {
  return palette_fade_frames(m, count, {.palettes = 4, .clears_ax = false});
}

// Shows one grid's frame at (Y, X).
bool show_grid(Machine& m, const FlareGrid& grid, std::uint8_t index, std::uint8_t frame,
               std::uint8_t y, std::uint8_t x) {
  m.set_al(index);
  m.set_ah(frame);
  if (!effect_call(m, grid.prepare)) return false;
  m.set_al(index);
  m.regs->bx = static_cast<std::uint16_t>(y << 8 | x);
  return effect_call(m, grid.position);
}

// Takes the next index of a four- or five-grid ring.
std::uint8_t take_grid(Machine& m, std::uint16_t next, std::uint8_t ring) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t n = m.rd8(ss, next);
  m.wr8(ss, next, static_cast<std::uint8_t>((n + 1) % ring));
  return n;
}

// One step of particle i at step s. False when a callee transferred control.
bool particle_step(Machine& m, std::uint8_t i, std::uint8_t s) {
  const std::uint16_t ss = m.regs->ss;
  const auto at = [i](std::uint16_t base) { return static_cast<std::uint16_t>(base + i); };
  const std::uint8_t state = m.rd8(ss, at(kParticleState));
  const std::uint8_t counter = m.rd8(ss, at(kParticleCounter));
  std::uint8_t x = m.rd8(ss, at(kParticleX));
  std::uint8_t y = m.rd8(ss, at(kParticleY));
  const auto table = [&m, &at](std::uint16_t base) { return m.rd8(kEffectTables, at(base)); };
  switch (state) {
    case kWaiting:
      if (table(kStartSteps) == s) m.wr8(ss, at(kParticleState), kFalling);
      return true;
    case kFalling:
      if (y == table(kLandingY)) {
        m.wr8(ss, at(kParticleState), kBursting);
        m.wr8(ss, at(kParticleCounter), 0);
        return true;
      }
      y = static_cast<std::uint8_t>(y + 8);
      m.wr8(ss, at(kParticleY), y);
      return show_grid(m, kFlash, i, 0, y, x);
    case kBursting:
      if (counter == 5) {
        m.wr8(ss, at(kParticleState), kWaitingForColumn);
        m.wr8(ss, at(kParticleCounter), 0);
        return true;
      }
      if (counter == 0) {
        if (!effect_sound(m, 0x4D)) return false;
        m.wr8(ss, at(kParticleGrid), take_grid(m, kNextLargeGrid, 4));
        x = static_cast<std::uint8_t>(x - 16);
        y = static_cast<std::uint8_t>(y - 8);
        m.wr8(ss, at(kParticleX), x);
        m.wr8(ss, at(kParticleY), y);
      }
      if (!show_grid(m, kLarge, m.rd8(ss, at(kParticleGrid)), counter, y, x)) return false;
      m.wr8(ss, at(kParticleCounter), static_cast<std::uint8_t>(counter + 1));
      return true;
    case kWaitingForColumn:
      if (table(kColumnSteps) == s) m.wr8(ss, at(kParticleState), kColumn);
      return true;
    case kColumn:
      if (counter == 8) {
        m.set_al(m.rd8(ss, at(kParticleGrid)));
        m.regs->bx = 0x9000;
        if (!effect_call(m, position_flare_small_sprite_grid_core)) return false;
        m.wr8(ss, at(kParticleState), kFinished);
        return true;
      }
      if (counter == 0) {
        if (!effect_sound(m, 0x4A)) return false;
        m.wr8(ss, at(kParticleGrid), take_grid(m, kNextSmallGrid, 5));
        x = static_cast<std::uint8_t>(x + 16);
        y = static_cast<std::uint8_t>(y - 48);
        m.wr8(ss, at(kParticleX), x);
        m.wr8(ss, at(kParticleY), y);
      }
      if (!battle_screens_call(m, shake_battle_screen_once_diagonally_core)) return false;
      if (!show_grid(m, kSmall, m.rd8(ss, at(kParticleGrid)), counter, y, x)) return false;
      m.wr8(ss, at(kParticleCounter), static_cast<std::uint8_t>(counter + 1));
      return true;
    default:
      return true;
  }
}

// Loads the graphics and tints the background: false on a transfer.
bool open_flare(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  if (!effect_call(m, hide_flare_sprite_grids_core)) return false;
  m.set_al(kFlareBank);
  m.out8(0xC2, kFlareBank);
  m.regs->ds = kRomWindow;
  struct Tiles {
    std::uint16_t first, count, source;
  };
  for (const Tiles& t : {Tiles{0, 101, 0x0020}, Tiles{128, 82, 0x0E20}, Tiles{240, 4, 0x1958}}) {
    m.regs->ax = t.first;
    m.regs->cx = t.count;
    m.regs->si = t.source;
    if (!library_call(m, copy_tiles_core)) return false;
  }
  m.regs->si = 0x0000;
  m.regs->di = kWorkingPalettes;
  m.regs->ax = 12;
  m.regs->cx = 1;
  if (!library_call(m, copy_palettes_core)) return false;
  m.wr8(ss, kWaitCounter, 0);
  m.wr8(ss, kStepNumber, 0);
  m.wr8(ss, kNextLargeGrid, 0);
  m.wr8(ss, kNextSmallGrid, 0);
  m.regs->ds = kEffectTables;
  m.regs->si = kTintPalettes;
  m.regs->di = kTargetPalettes;
  m.regs->ax = 0;
  m.regs->cx = 4;
  if (!library_call(m, copy_palettes_core) || !palette_frames(m, 4)) return false;

  m.regs->ds = kEffectTables;
  for (std::uint8_t i = 0; i < 8; ++i) {
    const auto point = static_cast<std::uint16_t>(kStartPoints + 2 * i);
    m.wr8(ss, static_cast<std::uint16_t>(kParticleY + i), m.rd8(kEffectTables, point));
    m.wr8(ss, static_cast<std::uint16_t>(kParticleX + i),
          m.rd8(kEffectTables, static_cast<std::uint16_t>(point + 1)));
    m.wr8(ss, static_cast<std::uint16_t>(kParticleState + i), kWaiting);
    m.wr8(ss, static_cast<std::uint16_t>(kParticleCounter + i), 0);
  }
  m.regs->si = static_cast<std::uint16_t>(kStartPoints + 16);
  return true;
}

bool run_flare_steps(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  for (;;) {
    const std::uint8_t s = m.rd8(ss, kStepNumber);
    if (!effect_call(m, hide_flare_sprite_grids_core)) return false;
    for (std::uint8_t i = 0; i < 8; ++i) {
      m.regs->bx = i;
      if (!particle_step(m, i, s)) return false;
    }
    if (!send_effect_tables(m, 128)) return false;
    // A step lasts one frame while particle 0's counter is 4, two at every other time.
    sequence_wait(m, m.rd8(ss, kParticleCounter) == 4 ? 0 : 1, false);
    m.wr8(ss, kWaitCounter, 0);
    if (s == kLastStep) return true;
    m.wr8(ss, kStepNumber, static_cast<std::uint8_t>(s + 1));
  }
}

bool close_flare(Machine& m) {
  if (!effect_call(m, hide_flare_sprite_grids_core) || !send_effect_tables(m, 0)) return false;
  present_effect_frame(m);
  return battle_screens_call(m, load_battle_palette_display_core) && palette_frames(m, 16);
}

}  // namespace
}  // namespace flare

void prepare_flare_small_sprites_core(Machine& m) {
  flare::prepare_flare_grid(m, flare::kSmall);
}
void prepare_flare_large_sprites_core(Machine& m) {
  flare::prepare_flare_grid(m, flare::kLarge);
}
void prepare_flare_flash_sprites_core(Machine& m) {
  flare::prepare_flare_grid(m, flare::kFlash);
}
void position_flare_small_sprite_grid_core(Machine& m) {
  flare::position_flare_grid(m, flare::kSmall);
  m.regs->ax = flare::grid_product(m, flare::kSmall);
}
void position_flare_large_sprite_grid_core(Machine& m) {
  flare::position_flare_grid(m, flare::kLarge);
  m.regs->ax = static_cast<std::uint16_t>((flare::grid_product(m, flare::kLarge) & 0x1F00) |
                                          flare::first_slot(m, flare::kLarge));
}
void position_flare_flash_sprite_grid_core(Machine& m) {
  flare::position_flare_grid(m, flare::kFlash);
}

// Two rows of 64 below the screen from slot 0. The routine sets CH alone, keeping the caller's
// CL: the layout reads only CH and CX comes back, so CL is never seen.
void hide_flare_sprite_grids_core(Machine& m) {
  m.wr8(m.regs->ss, kGridFirstSlot, 0);
  place_grid_from_slot(m, {144, 0, 64, 2});
}

void play_flare_animation_core(Machine& m) {
  AnimationScope scope(m, flare::kFlareAddress);
  menu_save(m);
  if (!flare::open_flare(m) || !flare::run_flare_steps(m) || !flare::close_flare(m))
    return scope.close();
  menu_restore(m);
  scope.close();
}

TAMROK_EFFECT_FAR_NATIVE(play_flare_animation)
TAMROK_EFFECT_NEAR_NATIVE(prepare_flare_small_sprites)
TAMROK_EFFECT_NEAR_NATIVE(prepare_flare_large_sprites)
TAMROK_EFFECT_NEAR_NATIVE(prepare_flare_flash_sprites)
TAMROK_EFFECT_NEAR_NATIVE(position_flare_small_sprite_grid)
TAMROK_EFFECT_NEAR_NATIVE(position_flare_large_sprite_grid)
TAMROK_EFFECT_NEAR_NATIVE(position_flare_flash_sprite_grid)
TAMROK_EFFECT_NEAR_NATIVE(hide_flare_sprite_grids)

}  // namespace tamrok::game
