// Bank 0x37: the ordnance animations. The missile projectile flies sixteen small missiles along
// two paths kept in the fixed ROM area, the explosive blast is a 12 x 10 grid in the common
// frame, the missile trails draw four 4 x 4 trails from a step table, and the self destruct
// blinks a 3 x 3 object over the acting member's panel. Missiles, trails and the self destruct
// object are members of the object shapes (sprite_grids.cpp); each has an adjusting routine
// that moves its anchor sideways, or hides.

#include <cstdint>
#include <optional>

#include "game/routines/effects/effects_internal.h"
#include "game/routines/effects/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kFixedRom = 0x8000;  // segment of the fixed ROM area (bank 0x38)
constexpr std::uint8_t kOrdnanceBank = 0xD7;

// Missile projectile.
constexpr int kMissileAddress = 0x370DC0;
constexpr std::uint16_t kMissilePathA = 0x39CE;
constexpr std::uint16_t kMissilePathB = 0x3A1E;
constexpr std::uint8_t kMissileWaitingPoint = 29;
constexpr std::uint8_t kMissileLastStep = 28;
constexpr std::uint16_t kLeadPoint = 0xDCFC;
constexpr ObjectSprites kMissileSprites{.table = 0x9190, .sprites = 4};

// Missile trails.
constexpr int kTrailsAddress = 0x371270;
constexpr std::uint16_t kTrailPlaces = 0x3A70;
constexpr std::uint16_t kTrailSteps = 0x3A7A;
constexpr std::uint8_t kTrailsLastStep = 10;
constexpr ObjectSprites kTrailSprites{.table = 0xAF70, .sprites = 16};

// Self destruct.
constexpr int kSelfDestructAddress = 0x374B10;
constexpr ObjectSprites kSelfDestructSprites{.table = 0xEE40, .sprites = 9};

// The counters and the 36 work bytes from 0xDCEC cleared, as BX counts 0-19.
void clear_ordnance_work(Machine& m) {
  clear_counters_and_work_area(m);
  m.regs->bx = 20;
}

// The missiles still to place this step: missile 7 leads, each next one a point further back.
bool place_missiles(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.set_cl(m.rd8(ss, kStepNumber));
  m.regs->dx = 0x0800;
  for (;;) {
    if (m.dh() != 0) {
      m.set_dh(static_cast<std::uint8_t>(m.dh() - 1));
      const std::uint8_t missile = m.dh();
      const std::uint8_t behind = m.dl();
      const std::uint8_t frame = behind == 0 ? 0 : behind == 1 ? 1 : 2;
      m.set_al(missile);
      m.set_ah(frame);
      if (!effect_call(m, prepare_missile_projectile_sprites_core)) return false;
      m.set_al(static_cast<std::uint8_t>(missile + 8));
      m.set_ah(frame);
      if (!effect_call(m, prepare_missile_projectile_sprites_core)) return false;
      const std::uint8_t lead = m.rd8(ss, kLeadPoint);
      m.regs->ds = kFixedRom;
      m.regs->si = kMissilePathA;
      m.set_al(missile);
      m.set_ah(static_cast<std::uint8_t>(lead - behind));
      if (!effect_call(m, position_missile_projectile_sprite_grid_core)) return false;
      if (lead != behind) {
        m.set_ah(static_cast<std::uint8_t>(lead - behind - 1));
        m.regs->si = kMissilePathB;
        m.set_al(static_cast<std::uint8_t>(missile + 8));
        if (!effect_call(m, position_missile_projectile_sprite_grid_core)) return false;
      }
    }
    if (m.cl() == 0) return true;
    m.set_cl(static_cast<std::uint8_t>(m.cl() - 1));
    m.set_dl(static_cast<std::uint8_t>(m.dl() + 1));
  }
}

bool missile_steps(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  for (;;) {
    for (std::uint8_t missile = 0; missile < 16; ++missile) {
      m.regs->ds = kFixedRom;
      m.regs->si = kMissilePathA;
      m.set_al(missile);
      m.set_ah(kMissileWaitingPoint);
      if (!effect_call(m, position_missile_projectile_sprite_grid_core)) return false;
    }
    if (!place_missiles(m)) return false;
    m.wr8(ss, kLeadPoint, static_cast<std::uint8_t>(m.rd8(ss, kLeadPoint) + 1));
    if (!send_effect_tables(m, 64)) return false;
    sequence_wait(m, 1, false);
    const std::optional<std::uint8_t> next = end_step(m, kMissileLastStep, ss);
    if (!next) return true;
    if ((*next == 1 || *next == 3) && !effect_sound(m, 87)) return false;
  }
}

// The missile trails' placement byte: the middle (0xFF, 1), fixed shifts (2-5), or the layout's.
int trails_shift(Machine& m) {
  switch (m.rd8(m.regs->ss, kEffectPlacement)) {
    case 0xFF:
    case 1:
      return 0;
    case 2:
      return -64;
    case 3:
      return 64;
    case 4:
      return -40;
    case 5:
      return 40;
    default:
      return layout_shift(m);
  }
}

bool trails_steps(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  for (;;) {
    const std::uint8_t step = m.rd8(ss, kStepNumber);
    for (std::uint8_t trail = 0; trail < 4; ++trail) {
      m.regs->bx = trail;
      m.regs->ax = kFixedRom;
      m.regs->ds = kFixedRom;
      m.regs->si = static_cast<std::uint16_t>(kTrailSteps + 4 * step);
      // A byte of 0xFF is a frame all the same: its words lie 255 frames past the table.
      const std::uint8_t frame = m.rd8(kFixedRom, static_cast<std::uint16_t>(m.regs->si + trail));
      m.set_al(trail);
      m.set_ah(frame);
      if (!effect_call(m, prepare_missile_trails_sprites_core)) return false;
      m.set_al(trail);
      m.set_dl(frame);
      m.set_ah(frame == 0xFF ? 4 : trail);
      m.regs->si = kTrailPlaces;
      if (!effect_call(m, position_missile_trails_sprite_grid_core)) return false;
    }
    if (!send_effect_tables(m, 0x40)) return false;
    sequence_wait(m, 0, false);
    const std::optional<std::uint8_t> next = end_step(m, kTrailsLastStep, ss);
    if (!next) return true;
    const int sounds =
        *next == 2 || *next == 4 ? 2 : *next == 1 || *next == 3 || *next == 5 ? 1 : 0;
    for (int k = 0; k < sounds; ++k) {
      if (!effect_sound(m, 49)) return false;
    }
  }
}

// The missiles and their trails play alike: three palettes and the tiles from bank 0xD7, the
// work area cleared, the steps, then the closing's hide and one frame of 64 sprites.
struct OrdnanceRun {
  int address;
  std::uint16_t tile_count;
  std::uint16_t tiles;
  std::uint16_t palettes;
  bool (*steps)(Machine&);
  void (*position)(Machine&);  // the grid placement, which hides with BL = 0xFF
};

void play_ordnance(Machine& m, const OrdnanceRun& run) {
  AnimationScope scope(m, run.address);
  menu_save(m);
  if (!load_effect_graphics(m, kOrdnanceBank, run.tile_count, run.tiles, run.palettes, 3)) {
    return scope.close();
  }
  clear_ordnance_work(m);
  if (!run.steps(m)) return scope.close();
  m.regs->bx = 0x00FF;
  if (!effect_call(m, run.position)) return scope.close();
  if (!send_effect_tables(m, 64)) return scope.close();
  present_effect_frame(m);
  menu_restore(m);
  scope.close();
}

bool self_destruct_steps(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  for (;;) {
    const std::uint8_t step = m.rd8(ss, kStepNumber);
    m.set_al(step);
    // Shown over the panel at odd steps, below the screen at even ones.
    m.regs->bx = (step & 1) != 0 ? 0x7804 : 0x9000;
    m.set_al(0);
    if (!effect_call(m, position_self_destruct_sprite_grid_core)) return false;
    if (!send_effect_tables(m, 9)) return false;
    sequence_wait(m, 2, false);
    if (!end_step(m, 11, ss)) return true;
  }
}

}  // namespace

bool load_effect_graphics(Machine& m, std::uint8_t bank, std::uint16_t tile_count,
                          std::uint16_t tiles, std::uint16_t palettes,
                          std::uint16_t palette_count) {
  m.set_al(bank);
  m.out8(0xC2, bank);
  m.regs->ds = kRomWindow;
  m.regs->ax = 0;
  m.regs->cx = tile_count;
  m.regs->si = tiles;
  if (!library_call(m, copy_tiles_core)) return false;
  m.regs->si = palettes;
  m.regs->di = kWorkingPalettes;
  m.regs->ax = 0x000C;
  m.regs->cx = palette_count;
  return library_call(m, copy_palettes_core);
}

bool send_effect_tables(Machine& m, std::uint8_t sprites) {
  if (!library_call(m, dma_sprite_table_core) || !library_call(m, dma_palettes_core)) return false;
  show_effect_sprites(m, sprites);
  return true;
}

bool effect_call(Machine& m, void (*body)(Machine&)) {
  body(m);
  return m.regs->cs == kEffectSegment;
}

// --- Missile projectile ---

void prepare_missile_projectile_sprites_core(Machine& m) {
  object_sprites_core(m, kMissileSprites);
}

void position_missile_projectile_effect_core(Machine& m) {
  menu_save(m);
  if (m.bl() == 0xFF) {
    hide_placed_grid(m, 2, 0x0202);
  } else if (m.rd8(m.regs->ss, kEffectPlacement) != 0xFF) {
    shift_anchor(m, layout_shift(m));
  }
  menu_restore(m);
}

void position_missile_projectile_sprite_grid_core(Machine& m) {
  object_grid_core(m, {.columns = 2, .rows = 2, .adjust = position_missile_projectile_effect_core});
}

// The closing hides missile 0's grid through DS, still the fixed ROM segment, so nothing is
// written there; the offset layout from slot 4 x 28 then moves slots 112-115 below the screen.
void play_missile_projectile_animation_core(Machine& m) {
  play_ordnance(m, {kMissileAddress, 4, 0x9110, 0x90B0, missile_steps,
                    position_missile_projectile_sprite_grid_core});
}

// --- Explosive blast ---

void position_explosive_blast_effect_core(Machine& m) {
  if (m.bl() == 0xFF) return hide_placed_grid(m, 12, 0x0A0C);
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t placement = m.rd8(ss, kEffectPlacement);
  m.set_al(placement);
  std::uint8_t left = 64;
  if (placement == 2) {
    left = 0;
  } else if (placement == 3) {
    left = 128;
  } else if (placement != 0xFF && placement != 1) {
    // Over the target group: the 12-column grid reaches 8 pixels further left than the 10.
    left = static_cast<std::uint8_t>(layout_shift(m) + 64);
  }
  set_grid_anchor(m, 0, left, 12);
  m.regs->cx = 0x0A0C;
  grid_position_core(m, false);
}

namespace {
constexpr EffectSound kBlastSounds[] = {{.id = 49, .steps = 1u << 1}};
constexpr EffectFrame kExplosiveBlast = [] {
  EffectFrame f = with_fixed_palette(grid_animation(0x371060, kOrdnanceBank, 141, 0x9210, 0x91B0,
                                                    position_explosive_blast_effect_core, 0xA3B0, 3,
                                                    5, kBlastSounds, 0));
  f.palette_count = 3;
  f.sprite_count = 120;
  return f;
}();
}  // namespace

TAMROK_EFFECT_FRAME_ROUTINE(play_explosive_blast_animation, kExplosiveBlast)

// --- Missile trails ---

void prepare_missile_trails_sprites_core(Machine& m) {
  object_sprites_core(m, kTrailSprites);
}

void position_missile_trails_effect_core(Machine& m) {
  menu_save(m);
  if (m.bl() == 0xFF) {
    hide_placed_grid(m, 2, 0x0202);
  } else {
    shift_anchor(m, trails_shift(m));
  }
  menu_restore(m);
}

void position_missile_trails_sprite_grid_core(Machine& m) {
  object_grid_core(m, {.columns = 4, .rows = 4, .adjust = position_missile_trails_effect_core});
}

// The closing's hide writes through the fixed ROM segment still in DS (nothing), and its
// layout from slot 16 x 10 lands past the sprite table, in RAM the DMA never sends.
void play_missile_trails_animation_core(Machine& m) {
  play_ordnance(m, {kTrailsAddress, 46, 0xA9B0, 0xA950, trails_steps,
                    position_missile_trails_sprite_grid_core});
}

// --- Self destruct ---

void prepare_self_destruct_sprites_core(Machine& m) {
  object_sprites_core(m, kSelfDestructSprites);
}

void reset_self_destruct_sprite_offsets_core(Machine& m) {
  menu_save(m);
  const std::uint8_t member = m.rd8(m.regs->ss, kActionTarget);
  shift_anchor(m, member >= 1 && member <= 3 ? 56 * member : 0);
  menu_restore(m);
}

void position_self_destruct_sprite_grid_core(Machine& m) {
  const auto first = static_cast<std::uint8_t>(m.al() * 9);
  m.set_al(first);
  m.wr8(m.regs->ss, kGridFirstSlot, first);
  place_grid_from_slot(m, {m.bh(), m.bl(), 3, 3, reset_self_destruct_sprite_offsets_core});
}

void play_self_destruct_animation_core(Machine& m) {
  AnimationScope scope(m, kSelfDestructAddress);
  menu_save(m);
  if (!load_effect_graphics(m, kOrdnanceBank, 9, 0xED20, 0xED00, 1)) return scope.close();
  m.wr8(m.regs->ss, kWaitCounter, 0);
  m.wr8(m.regs->ss, kStepNumber, 0);
  // The tile words once for the whole animation; only the place changes.
  m.regs->ax = 0;
  if (!effect_call(m, prepare_self_destruct_sprites_core)) return scope.close();
  if (!self_destruct_steps(m)) return scope.close();
  // No closing frame: the object stays shown at the place of the last step.
  menu_restore(m);
  scope.close();
}

TAMROK_EFFECT_FAR_NATIVE(play_missile_projectile_animation)
TAMROK_EFFECT_NEAR_NATIVE(prepare_missile_projectile_sprites)
TAMROK_EFFECT_NEAR_NATIVE(position_missile_projectile_sprite_grid)
TAMROK_EFFECT_NEAR_NATIVE(position_missile_projectile_effect)
TAMROK_EFFECT_NEAR_NATIVE(position_explosive_blast_effect)
TAMROK_EFFECT_FAR_NATIVE(play_missile_trails_animation)
TAMROK_EFFECT_NEAR_NATIVE(prepare_missile_trails_sprites)
TAMROK_EFFECT_NEAR_NATIVE(position_missile_trails_sprite_grid)
TAMROK_EFFECT_NEAR_NATIVE(position_missile_trails_effect)
TAMROK_EFFECT_FAR_NATIVE(play_self_destruct_animation)
TAMROK_EFFECT_NEAR_NATIVE(prepare_self_destruct_sprites)
TAMROK_EFFECT_NEAR_NATIVE(position_self_destruct_sprite_grid)
TAMROK_EFFECT_NEAR_NATIVE(reset_self_destruct_sprite_offsets)

}  // namespace tamrok::game
