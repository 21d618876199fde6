// Bank 0x37: the innate magic's screen-wide animations besides the flare. The earthquake only
// shakes the screen; the whirlpool turns two columns of sprites at the top of the screen and
// then overdraws the battle background with tile maps; the tornado turns two such columns and
// the sandtrap one over the targeted group, shaking the screen after each frame; the acid rain
// drops four columns of droplets and then splashes one wide grid. Each keeps the scope and the
// saved registers of the common frame but runs its own order.

#include <cstdint>
#include <optional>

#include "game/routines/battle_screens/routines.h"
#include "game/routines/effects/effects_internal.h"
#include "game/routines/effects/routines.h"
#include "game/routines/menus/library/routines.h"

namespace tamrok::game {

// File-local names in their own namespace: the folder is compiled in unity batches.
namespace screen_wide {
namespace {

// The work area of the effect animations, and the picture number within it.
constexpr std::uint16_t kWorkArea = 0xDCEC;
constexpr std::uint16_t kPicture = 0xDCFC;

constexpr std::uint8_t kColumnSprites = 60;     // 6 x 10
constexpr std::uint16_t kBelowScreen = 0x9000;  // BX: Y 144, X 0

// Frames until the wait counter reaches `target`, then the counter cleared.
void wait_step(Machine& m, std::uint8_t target) {
  sequence_wait(m, target, false);
  m.wr8(m.regs->ss, kWaitCounter, 0);
}

struct Graphics {
  std::uint8_t bank;
  std::uint16_t tile_count;
  std::uint16_t tile_source;
  std::uint16_t palette_source;
  std::uint16_t palette_count;
};

// The bank mapped, tiles from tile 0 and palettes from palette 12.
bool load_graphics(Machine& m, const Graphics& g) {
  return load_effect_graphics(m, g.bank, g.tile_count, g.tile_source, g.palette_source,
                              g.palette_count);
}

// The step number advanced unless it is `last`; false at the last step.
bool next_step(Machine& m, std::uint8_t last, std::uint8_t& now) {
  const std::optional<std::uint8_t> next = advance_step(m, last, m.regs->ss);
  if (!next) return false;
  now = *next;
  return true;
}

// An animation between the scope's opening and its closing: its registers pushed and popped.
template <bool (*Body)(Machine&)>
void play_saving_registers(Machine& m, int address) {
  AnimationScope scope(m, address);
  menu_save(m);
  if (!Body(m)) return scope.close();
  menu_restore(m);
  scope.close();
}

// --- Earthquake ---

bool earthquake(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.wr8(ss, kWaitCounter, 0);
  m.wr8(ss, kStepNumber, 0);
  for (;;) {
    if (!send_effect_tables(m, 0)) return false;
    wait_step(m, 4);
    const std::uint8_t s = m.rd8(ss, kStepNumber);
    if (s == 11) return true;
    if (s == 10) {
      if (!battle_screens_call(m, animate_battle_raster_wave_fade_core)) return false;
    } else if (!effect_sound(m, 0x50) || !shake_battle_screen(m)) {
      return false;
    }
    m.wr8(ss, kStepNumber, static_cast<std::uint8_t>(s + 1));
  }
}

// --- Turning columns: the whirlpool's sprites, the tornado and the sandtrap ---

// How a column animation goes on after a step's picture has been shown: 1 next step, 0 the
// closing, -1 a callee transferred control.
using ColumnStepEnd = int (*)(Machine&);

struct ColumnAnimation {
  Graphics graphics;
  void (*prepare)(Machine&);
  void (*position)(Machine&);
  std::uint8_t grids;        // shown at each step
  std::uint16_t left_x[2];   // 0x8000 tables of each grid's left X, by picture
  std::uint8_t pictures;     // the picture number wraps after pictures - 1 ...
  std::uint8_t repeat_from;  // ... to this one
  std::uint8_t shown;        // sprites shown at a step
  ColumnStepEnd end_step;
};

bool turn_columns(Machine& m, const ColumnAnimation& a) {
  const std::uint16_t ss = m.regs->ss;
  if (!load_graphics(m, a.graphics)) return false;
  m.wr8(ss, kWaitCounter, 0);
  m.wr8(ss, kStepNumber, 0);
  m.wr8(ss, kPicture, 0);
  m.wr8(ss, kWorkArea, 40);
  m.wr8(ss, static_cast<std::uint16_t>(kWorkArea + 1), 88);
  for (;;) {
    const std::uint8_t p = m.rd8(ss, kPicture);
    for (std::uint8_t g = 0; g < a.grids; ++g) {
      m.set_al(g);
      m.set_ah(p);
      if (!effect_call(m, a.prepare)) return false;
    }
    for (std::uint8_t g = 0; g < a.grids; ++g) {
      m.regs->bx = m.rd8(kEffectTables, static_cast<std::uint16_t>(a.left_x[g] + p));
      m.set_al(g);
      if (!effect_call(m, a.position)) return false;
    }
    const auto next = static_cast<std::uint8_t>(p + 1);
    m.wr8(ss, kPicture, next == a.pictures ? a.repeat_from : next);
    if (!send_effect_tables(m, a.shown)) return false;
    const int end = a.end_step(m);
    if (end < 0) return false;
    if (end == 0) break;
  }
  // Both columns' slots go below the screen, whichever were shown.
  for (std::uint8_t g = 0; g < 2; ++g) {
    m.set_al(g);
    m.regs->bx = kBelowScreen;
    if (!effect_call(m, a.position)) return false;
  }
  if (!send_effect_tables(m, 0)) return false;
  present_effect_frame(m);
  return true;
}

// Six frames a picture; a sound after the first, the screen shaken after steps 7 to 9.
int whirlpool_step_end(Machine& m) {
  wait_step(m, 5);
  std::uint8_t n = 0;
  if (!next_step(m, 10, n)) return 0;
  if (n == 1 && !effect_sound(m, 0x51)) return -1;
  if (n >= 8 && !battle_screens_call(m, shake_battle_screen_repeated_horizontally_core)) return -1;
  return 1;
}

// One frame a picture and a shake after each but the last; a sound after the first shake.
int tornado_step_end(Machine& m) {
  present_effect_frame(m);
  m.wr8(m.regs->ss, kWaitCounter, 0);
  if (m.rd8(m.regs->ss, kStepNumber) == 24) return 0;
  if (!battle_screens_call(m, shake_battle_screen_repeated_horizontally_core)) return -1;
  std::uint8_t n = 0;
  next_step(m, 24, n);
  if (n == 1 && !effect_sound(m, 0x53)) return -1;
  return 1;
}

constexpr Graphics kTornadoGraphics{0xD7, 200, 0xD1A0, 0xD180, 1};

constexpr ColumnAnimation kWhirlpoolSprites{{0xDC, 213, 0x3530, 0x3510, 1},
                                            prepare_whirlpool_sprites_core,
                                            position_whirlpool_sprite_grid_core,
                                            2,
                                            {0x3D4F, 0x3D30},
                                            11,
                                            0,
                                            120,
                                            whirlpool_step_end};
constexpr ColumnAnimation kTornado{kTornadoGraphics,
                                   prepare_tornado_sprites_core,
                                   position_whirlpool_sprite_grid_core,
                                   2,
                                   {0x3E2F, 0x3E10},
                                   5,
                                   2,
                                   120,
                                   tornado_step_end};
constexpr ColumnAnimation kSandtrap{kTornadoGraphics,
                                    prepare_tornado_sprites_core,
                                    position_sandtrap_sprite_grid_core,
                                    1,
                                    {0x3E50, 0},
                                    5,
                                    2,
                                    60,
                                    tornado_step_end};

bool whirlpool_sprites(Machine& m) {
  return turn_columns(m, kWhirlpoolSprites);
}
bool tornado(Machine& m) {
  return turn_columns(m, kTornado);
}
bool sandtrap(Machine& m) {
  return turn_columns(m, kSandtrap);
}

// AL = column, BH = top Y, BL = left X: 10 rows of 6 from slot 60 x AL, the left X moved by
// `adjust` when there is one.
void position_column(Machine& m, void (*adjust)(Machine&)) {
  const auto first = static_cast<std::uint8_t>(m.al() * kColumnSprites);
  m.set_al(first);
  m.wr8(m.regs->ss, kGridFirstSlot, first);
  place_grid_from_slot(m, {m.bh(), m.bl(), 6, 10, adjust});
}

// --- The whirlpool's background ---

constexpr std::uint16_t kBackgroundSequence = 0x3D70;
constexpr std::uint16_t kBackgroundMaps = 0x6100;
constexpr std::uint16_t kMapBytes = 28 * 11 * 2;

bool whirlpool_background(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  if (!load_graphics(m, {0xDC, 95, 0x5520, 0x5500, 3})) return false;
  clear_counters_and_work_area(m);
  for (;;) {
    const std::uint8_t s = m.rd8(ss, kStepNumber);
    const std::uint8_t n =
        m.rd8(kEffectTables, static_cast<std::uint16_t>(kBackgroundSequence + s));
    m.set_al(0xDC);
    m.out8(0xC2, 0xDC);
    m.set_al(1);  // screen 1
    m.regs->bx = 0;
    m.regs->cx = 0x0B1C;  // 11 rows of 28
    m.regs->dx = 0x1800;
    m.regs->ds = kRomWindow;
    m.regs->si = static_cast<std::uint16_t>(kBackgroundMaps + kMapBytes * n);
    if (!library_call(m, draw_tilemap_offset_core) || !send_effect_tables(m, 0)) return false;
    wait_step(m, 2);
    std::uint8_t now = 0;
    if (!next_step(m, 29, now)) break;
    if (now == 1 && !effect_sound(m, 0x52)) return false;
  }
  // The battle screens' background clear (0x36548C): rows 0-11, columns 0-29 of screen 1.
  constexpr auto clear_background = [](Machine& mm) { clear_battle_region_core(mm, 0, 30); };
  if (!battle_screens_call(m, +clear_background) ||
      !battle_screens_call(m, build_formation_layer_records_core)) {
    return false;
  }
  m.set_al(1);
  if (!battle_screens_call(m, draw_enemy_group_portraits_core)) return false;
  if (!library_call(m, dma_sprite_table_core) || !library_call(m, dma_palettes_core)) {
    return false;
  }
  present_effect_frame(m);
  return true;
}

// --- Acid rain ---

constexpr ObjectSprites kDroplets{0x6B60, 32};
constexpr ObjectGrid kDropletGrid{4, 8, nullptr};
constexpr ObjectSprites kSplash{0x8AE0, 112};
constexpr ObjectGrid kSplashGrid{28, 4, nullptr};

constexpr std::uint16_t kDropletSequence = 0x3E70;
constexpr std::uint16_t kDropletArrangements[] = {0x3E82, 0x3E8A, 0x3E92};
constexpr std::uint16_t kSplashSequence = 0x3EA4;
constexpr std::uint16_t kSplashPoints = 0x3EA0;

// Object AL's grid at point AH of the table at DS:SI; AL left the point's X.
void position_from_table(Machine& m, const ObjectGrid& grid) {
  object_grid_core(m, grid);
  if (m.regs->cs != kEffectSegment) return;
  m.set_al(m.rd8(m.regs->ds, static_cast<std::uint16_t>(m.regs->si + 1)));
}

// Grid g at point `point` of the table at 0x8000:`table`.
bool place_from_table(Machine& m, void (*position)(Machine&), std::uint8_t g, std::uint8_t point,
                      std::uint16_t table) {
  m.set_al(g);
  m.set_ah(point);
  m.regs->ds = kEffectTables;
  m.regs->si = table;
  return effect_call(m, position);
}

bool acid_rain_droplets(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  if (!load_graphics(m, {0xDC, 24, 0x6860, 0x6840, 3})) return false;
  clear_counters_and_work_area(m);
  for (;;) {
    const std::uint8_t s = m.rd8(ss, kStepNumber);
    const auto sequence = static_cast<std::uint16_t>(kDropletSequence + s);
    for (std::uint8_t g = 0; g < 4; ++g) {
      m.set_al(g);
      m.set_ah(0);
      if (!effect_call(m, prepare_acid_rain_droplets_sprites_core)) return false;
      const std::uint8_t a = m.rd8(kEffectTables, sequence);
      // Bytes past 2 take the first arrangement.
      const std::uint16_t table = kDropletArrangements[a == 1 || a == 2 ? a : 0];
      if (!place_from_table(m, position_acid_rain_droplets_sprite_grid_core, g, g, table)) {
        return false;
      }
      m.regs->si = sequence;
    }
    if (!send_effect_tables(m, 128)) return false;
    wait_step(m, 4);
    std::uint8_t now = 0;
    if (!next_step(m, 16, now)) break;
    if (!effect_sound(m, 0x55)) return false;
  }
  // Point 4 from the second arrangement is the third arrangement's first point.
  for (std::uint8_t g = 0; g < 4; ++g) {
    if (!place_from_table(m, position_acid_rain_droplets_sprite_grid_core, g, 4,
                          kDropletArrangements[1])) {
      return false;
    }
  }
  if (!send_effect_tables(m, 0)) return false;
  present_effect_frame(m);
  return true;
}

bool acid_rain_splash(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  if (!load_graphics(m, {0xDC, 249, 0x6BC0, 0x6BA0, 3})) return false;
  clear_counters_and_work_area(m);
  for (;;) {
    const std::uint8_t s = m.rd8(ss, kStepNumber);
    m.regs->ds = kEffectTables;
    const std::uint8_t a = m.rd8(kEffectTables, static_cast<std::uint16_t>(kSplashSequence + s));
    std::uint8_t point = 1;  // no picture: the last one's words stay, placed at point 1
    if (a != 0xFF) {
      m.set_al(0);
      m.set_ah(a);
      if (!effect_call(m, prepare_acid_rain_splash_sprites_core)) return false;
      point = 0;
    }
    if (!place_from_table(m, position_acid_rain_splash_sprite_grid_core, 0, point, kSplashPoints) ||
        !send_effect_tables(m, 112)) {
      return false;
    }
    wait_step(m, 3);
    std::uint8_t now = 0;
    if (!next_step(m, 22, now)) break;
    if (now == 1 && !effect_sound(m, 0x59)) return false;
  }
  if (!place_from_table(m, position_acid_rain_splash_sprite_grid_core, 0, 1, kSplashPoints) ||
      !send_effect_tables(m, 0)) {
    return false;
  }
  present_effect_frame(m);
  return true;
}

}  // namespace
}  // namespace screen_wide

void play_earthquake_animation_core(Machine& m) {
  screen_wide::play_saving_registers<screen_wide::earthquake>(m, 0x374040);
}
void play_whirlpool_sprites_animation_core(Machine& m) {
  screen_wide::play_saving_registers<screen_wide::whirlpool_sprites>(m, 0x374140);
}
void play_whirlpool_background_animation_core(Machine& m) {
  screen_wide::play_saving_registers<screen_wide::whirlpool_background>(m, 0x374300);
}
void play_tornado_animation_core(Machine& m) {
  screen_wide::play_saving_registers<screen_wide::tornado>(m, 0x374410);
}
void play_sandtrap_animation_core(Machine& m) {
  screen_wide::play_saving_registers<screen_wide::sandtrap>(m, 0x3745B0);
}
void play_acid_rain_droplets_animation_core(Machine& m) {
  screen_wide::play_saving_registers<screen_wide::acid_rain_droplets>(m, 0x3747D0);
}
void play_acid_rain_splash_animation_core(Machine& m) {
  screen_wide::play_saving_registers<screen_wide::acid_rain_splash>(m, 0x374980);
}

void prepare_whirlpool_sprites_core(Machine& m) {
  object_sprites_core(m, {0x4FD0, screen_wide::kColumnSprites});
}
void prepare_tornado_sprites_core(Machine& m) {
  object_sprites_core(m, {0xEAA0, screen_wide::kColumnSprites});
}
void position_whirlpool_sprite_grid_core(Machine& m) {
  screen_wide::position_column(m, nullptr);
}
void position_sandtrap_sprite_grid_core(Machine& m) {
  screen_wide::position_column(m, position_sandtrap_effect_core);
}

// The column's left X moved over the targeted group: by as much as the standard grid over that
// group lies off the middle of the enemy area, in 8 bits.
void position_sandtrap_effect_core(Machine& m) {
  menu_save(m);
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t groups = m.rd8(ss, kEnemyGroupCount);
  const std::uint8_t target = m.rd8(ss, kTargetGroup);
  const auto shift = static_cast<std::uint8_t>(target_grid_left(groups, target) - 72);
  const auto x = static_cast<std::uint8_t>(m.rd8(ss, kGridLeft) + shift);
  m.wr8(ss, kGridLeft, x);
  m.wr8(ss, kGridRunning, x);
  menu_restore(m);
}

void prepare_acid_rain_droplets_sprites_core(Machine& m) {
  object_sprites_core(m, screen_wide::kDroplets);
}
void position_acid_rain_droplets_sprite_grid_core(Machine& m) {
  screen_wide::position_from_table(m, screen_wide::kDropletGrid);
}
void prepare_acid_rain_splash_sprites_core(Machine& m) {
  object_sprites_core(m, screen_wide::kSplash);
}
void position_acid_rain_splash_sprite_grid_core(Machine& m) {
  screen_wide::position_from_table(m, screen_wide::kSplashGrid);
}

TAMROK_EFFECT_FAR_NATIVE(play_earthquake_animation)
TAMROK_EFFECT_FAR_NATIVE(play_whirlpool_sprites_animation)
TAMROK_EFFECT_FAR_NATIVE(play_whirlpool_background_animation)
TAMROK_EFFECT_FAR_NATIVE(play_tornado_animation)
TAMROK_EFFECT_FAR_NATIVE(play_sandtrap_animation)
TAMROK_EFFECT_FAR_NATIVE(play_acid_rain_droplets_animation)
TAMROK_EFFECT_FAR_NATIVE(play_acid_rain_splash_animation)
TAMROK_EFFECT_NEAR_NATIVE(prepare_whirlpool_sprites)
TAMROK_EFFECT_NEAR_NATIVE(position_whirlpool_sprite_grid)
TAMROK_EFFECT_NEAR_NATIVE(prepare_tornado_sprites)
TAMROK_EFFECT_NEAR_NATIVE(position_sandtrap_sprite_grid)
TAMROK_EFFECT_NEAR_NATIVE(position_sandtrap_effect)
TAMROK_EFFECT_NEAR_NATIVE(prepare_acid_rain_droplets_sprites)
TAMROK_EFFECT_NEAR_NATIVE(position_acid_rain_droplets_sprite_grid)
TAMROK_EFFECT_NEAR_NATIVE(prepare_acid_rain_splash_sprites)
TAMROK_EFFECT_NEAR_NATIVE(position_acid_rain_splash_sprite_grid)

// The second addresses of the shared bodies.
void position_tornado_sprite_grid(Machine& m) {
  effect_near_native<position_whirlpool_sprite_grid_core>(m);
}
void prepare_sandtrap_sprites(Machine& m) {
  effect_near_native<prepare_tornado_sprites_core>(m);
}

}  // namespace tamrok::game
