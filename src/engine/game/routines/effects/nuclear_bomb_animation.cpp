// Bank 0x37: the nuclear bomb, the group ordnance's animation for item 72 and the longest of the
// bank (808 frames). It fades the battle out, shows a scene of its own in the top 80 lines (a
// glowing core that converging particles feed), shakes the upper picture through the line
// interrupt while its colours cycle, covers it with popping clouds, turns the screen white, and
// puts the enemy picture back to let it ripple out through a second line interrupt. Beside it:
// the particle and cloud set-ups, the clouds' frame and the two palette rotations. The particle
// records lie in RAM past the sprite table and are read and written through the bus, as the
// line-interrupt handlers read the bytes the animation feeds them.

#include <cstdint>
#include <initializer_list>

#include "game/routines/battle_screens/routines.h"
#include "game/routines/effects/effects_internal.h"
#include "game/routines/effects/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/menu_display/routines.h"
#include "game/routines/menus/menu_gfx/routines.h"
#include "game/routines/menus/menu_services/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

namespace nuclear_bomb {

constexpr int kAddress = 0x377A6E;
constexpr std::uint8_t kBank = 0xDD;
constexpr std::uint16_t kBattleScreensSegment = 0x6000;

// The records: 50 converging particles, of which the blast reuses the first 32 as clouds.
constexpr std::uint16_t kRecords = 0xC200;
constexpr std::uint16_t kRecordSize = 10;
constexpr int kParticles = 50;
constexpr int kClouds = 32;
constexpr std::uint16_t kX = 0;
constexpr std::uint16_t kY = 2;
constexpr std::uint16_t kVelocityX = 4;
constexpr std::uint16_t kVelocityY = 6;
constexpr std::uint16_t kLife = 8;

// What the line-interrupt handlers read.
constexpr std::uint16_t kRipplePhase = 0xD6B5;
constexpr std::uint16_t kRippleAmplitude = 0xD6B6;
constexpr std::uint16_t kShakeOffsets = 0xD6B7;  // X, then Y
constexpr std::uint16_t kLineVector = 0x0090;    // vector 0x24 with the game's base 0x20
constexpr std::uint16_t kFlashHandler = 0x7EFA;  // irq_nuclear_flash
constexpr std::uint16_t kWaveHandler = 0x7F50;   // irq_nuclear_wave
constexpr std::uint8_t kLineCompareEnable = 0x10;

// Graphics of bank 0xDD (offsets in the ROM window).
constexpr std::uint16_t kCoreFrames = 0x3B60;  // 15 frames of 4 x 4 tile words
constexpr std::uint16_t kCoreColours = 0x2F42;
constexpr std::uint16_t kCoreColourSlot = 0xC5A2;  // palette 13, colours 1-15
constexpr std::uint16_t kCloudFrames = 0x4360;     // 4 frames of 4 x 4 tile words
constexpr std::uint16_t kCoreTiles = 0x2A44;
constexpr std::uint16_t kParticleTiles = 0x2834;
constexpr std::uint16_t kCloudTiles = 0x2CA1;
constexpr std::uint16_t kCorePosition = 0x1462;  // Y 0x14, X 0x62

// The library's wave table (bank 0x34): sine of angle a is word a.
constexpr std::uint16_t kWaveSegment = 0x4000;
constexpr std::uint16_t kWaveTable = 0x0CD7;

// Converging particles are drawn from sprite 16 on, while the sprite count stays below 124.
constexpr std::uint16_t kFirstParticleSprite = 16;
constexpr std::uint16_t kParticleSpriteEnd = 124;
constexpr std::uint8_t kParticleBottom = 58;
// Clouds are drawn while fewer than 120 sprites are taken.
constexpr std::uint16_t kCloudSpriteLimit = 120;

constexpr std::uint16_t record(int n) {
  return static_cast<std::uint16_t>(kRecords + kRecordSize * n);
}
constexpr std::uint16_t field(std::uint16_t at, std::uint16_t offset) {
  return static_cast<std::uint16_t>(at + offset);
}

// 255 x (w >> 1), the starting offset of a particle from a wave word, and its velocity: minus
// that over 64. IMUL CX with CX = 255 sets the multiplier's latch.
std::uint16_t offset_from_wave(Machine& m, std::uint16_t wave, std::uint16_t at,
                               std::uint16_t offset, std::uint16_t velocity) {
  const std::uint16_t half = computed::shift_right<std::uint16_t>(m, wave, 1, true);
  m.regs->cx = 255;
  const std::uint32_t product = computed::multiply_signed<std::uint16_t>(m, half, 255);
  m.regs->dx = static_cast<std::uint16_t>(product >> 16);
  const auto position = static_cast<std::uint16_t>(product);
  const std::uint16_t ss = m.regs->ss;
  m.wr16(ss, field(at, offset), position);
  const std::uint16_t toward = computed::shift_right<std::uint16_t>(
      m, computed::negate<std::uint16_t>(m, position), 6, true);
  m.wr16(ss, field(at, velocity), toward);
  return toward;
}

// Ports from `first` on, each through AL.
void write_ports(Machine& m, std::uint8_t first, std::initializer_list<std::uint8_t> values) {
  for (const std::uint8_t value : values) {
    m.set_al(value);
    m.out8(first++, value);
  }
}

// One frame shown: event 32, the frame wait, the palettes sent. False on a transfer.
bool show_frame(Machine& m) {
  present_effect_frame(m);
  return library_call(m, dma_palettes_core);
}

// The line-compare interrupt on `handler` of this bank, switched with interrupts disabled and the
// compare armed for line 0.
void install_line_handler(Machine& m, std::uint16_t handler) {
  m.regs->flags = static_cast<std::uint16_t>(m.regs->flags & ~emu::V30MZ::kIF);
  m.set_al(0);
  m.out8(0x03, 0);
  m.wr16(0, kLineVector, handler);
  m.wr16(0, static_cast<std::uint16_t>(kLineVector + 2), kEffectSegment);
  const std::uint8_t enabled = m.in8(0xB2) | kLineCompareEnable;
  m.set_al(enabled);
  m.out8(0xB2, enabled);
  m.regs->flags = static_cast<std::uint16_t>(m.regs->flags | emu::V30MZ::kIF);
}

// The graphics copies of the scene: port 0xC2 on bank 0xDD, DS on its window.
bool copy_tiles_from(Machine& m, std::uint16_t source, std::uint16_t first, std::uint16_t count) {
  m.regs->si = source;
  m.regs->ax = first;
  m.regs->cx = count;
  return library_call(m, copy_tiles_core);
}
bool copy_palettes_from(Machine& m, std::uint16_t source, std::uint16_t slot,
                        std::uint16_t count) {
  m.regs->si = source;
  m.regs->di = kWorkingPalettes;
  m.regs->ax = slot;
  m.regs->cx = count;
  return library_call(m, copy_palettes_core);
}
// A 28 x 10 map on screen 0 from row 0, column 1.
bool draw_scene_map(Machine& m, std::uint16_t source) {
  m.regs->ax = 0;
  m.regs->bx = 0x0001;
  m.regs->cx = 0x0A1C;
  m.regs->si = source;
  return library_call(m, draw_tilemap_core);
}

bool load_first_scene(Machine& m) {
  m.set_al(kBank);
  m.out8(0xC2, kBank);
  m.regs->ax = kRomWindow;
  m.regs->ds = kRomWindow;
  return copy_tiles_from(m, 0x4480, 0x00, 52) && copy_palettes_from(m, 0x4400, 0, 4) &&
         copy_tiles_from(m, 0x2D40, 0x34, 16) && copy_palettes_from(m, 0x2D20, 12, 1) &&
         copy_tiles_from(m, 0x2FC0, 0x44, 93) && copy_palettes_from(m, 0x2F40, 13, 1) &&
         copy_tiles_from(m, 0x3DA0, 0xA1, 46) && copy_palettes_from(m, 0x3D40, 14, 1) &&
         draw_scene_map(m, 0x4B00);
}

// The core's picture in frame n of the converging phase: 0 for the first 60 frames, then one
// more every 8 frames up to 12, then 13 and 14 alternating every 4 frames.
constexpr int core_picture(int n) {
  if (n < 60) return 0;
  const int g = (n - 60) >> 3;
  return g < 13 ? g : 13 + ((n >> 2) & 1);
}

// The converging particles of one frame, from sprite 16: renewed when their life runs out,
// unseen while it is 63 or more, then moving toward the centre. Stops at once when 27 are drawn,
// leaving the later records as they are. Leaves DX at the sprite count.
void draw_converging_particles(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.regs->si = kRecords;
  m.regs->cx = kParticles;
  m.regs->dx = kFirstParticleSprite;
  do {
    const std::uint16_t at = m.regs->si;
    if (m.rd16(ss, field(at, kLife)) == 0) initialize_nuclear_particle_field_core(m);
    const auto life = static_cast<std::uint16_t>(m.rd16(ss, field(at, kLife)) - 1);
    m.wr16(ss, field(at, kLife), life);
    if (life < 63) {
      const auto x = static_cast<std::uint16_t>(m.rd16(ss, field(at, kX)) +
                                                m.rd16(ss, field(at, kVelocityX)));
      const auto y = static_cast<std::uint16_t>(m.rd16(ss, field(at, kY)) +
                                                m.rd16(ss, field(at, kVelocityY)));
      m.wr16(ss, field(at, kX), x);
      m.wr16(ss, field(at, kY), y);
      const auto screen_x = static_cast<std::uint8_t>((x >> 8) + 0x68);
      const auto screen_y = static_cast<std::uint8_t>((y >> 8) + 0x1C);
      if (screen_y < kParticleBottom) {
        const std::uint16_t sprite = m.regs->dx;
        m.regs->ax = sprite;
        m.regs->bx = static_cast<std::uint16_t>(screen_y << 8 | screen_x);
        m.regs->dx = static_cast<std::uint16_t>(kParticleTiles + ((life >> 2) & 0x0C));
        if (!library_call(m, set_sprite_16x16_core)) return;
        m.regs->dx = static_cast<std::uint16_t>(sprite + 4);
        m.regs->si = at;
        if (m.regs->dx == kParticleSpriteEnd) return;
      }
    }
    m.regs->si = static_cast<std::uint16_t>(at + kRecordSize);
    m.regs->cx = static_cast<std::uint16_t>(m.regs->cx - 1);
  } while (m.regs->cx != 0);
}

// One frame of the converging phase: the core's picture and colours, the particles, the sprites
// sent. False on a transfer.
bool converging_frame(Machine& m, int n) {
  const std::uint16_t ss = m.regs->ss;
  m.regs->ax = 0;
  m.regs->cx = 0x0404;
  m.regs->bx = kCorePosition;
  m.regs->dx = kCoreTiles;
  m.regs->ds = kRomWindow;
  m.regs->si = static_cast<std::uint16_t>(kCoreFrames + 32 * core_picture(n));
  if (!library_call(m, draw_sprite_tile_grid_offset_core)) return false;
  // The core's colours through a window moving along the strip: REP MOVSW of 15 words.
  m.regs->es = ss;
  m.regs->flags = static_cast<std::uint16_t>(m.regs->flags & ~emu::V30MZ::kDF);
  m.regs->si = static_cast<std::uint16_t>(kCoreColours + (n & 0x5E));
  m.regs->di = kCoreColourSlot;
  m.regs->cx = 15;
  computed::copy_words(m);
  draw_converging_particles(m);
  if (m.regs->cs != kEffectSegment) return false;
  show_effect_sprites(m, static_cast<std::uint8_t>(m.regs->dx));
  return library_call(m, dma_sprite_table_core) && show_frame(m);
}

// The body's phases after the opening, each false when a callee transferred control.
bool fade_out(Machine& m) {
  for (int k = 0; k < 16; ++k) {
    m.regs->ax = 0;
    m.regs->cx = 4;
    if (!library_call(m, darken_palette_step_core) || !show_frame(m)) return false;
  }
  return true;
}

bool converge(Machine& m) {
  m.regs->si = kRecords;
  for (int n = 0; n < kParticles; ++n) {
    if (!effect_call(m, initialize_nuclear_particle_field_core)) return false;
    m.regs->si = static_cast<std::uint16_t>(m.regs->si + kRecordSize);
  }
  if (!effect_sound(m, 0x25)) return false;
  for (int n = 0; n < 200; ++n) {
    if (!converging_frame(m, n)) return false;
  }
  return true;
}

bool flash(Machine& m) {
  show_effect_sprites(m, 0);
  m.wr16(m.regs->ss, kShakeOffsets, 0);
  present_effect_frame(m);
  install_line_handler(m, kFlashHandler);
  for (int k = 0; k < 32; ++k) {
    if (!effect_call(m, update_nuclear_flash_palette_core) || !show_frame(m)) return false;
  }
  return true;
}

bool blast(Machine& m) {
  m.regs->si = kRecords;
  for (int n = 0; n < kClouds; ++n) {
    if (!effect_call(m, initialize_nuclear_particle_core)) return false;
    m.regs->si = static_cast<std::uint16_t>(m.regs->si + kRecordSize);
  }
  m.regs->ax = kRomWindow;
  m.regs->ds = kRomWindow;
  if (!copy_tiles_from(m, 0x4DB0, 0x200, 136) || !copy_palettes_from(m, 0x4D30, 0, 4) ||
      !draw_scene_map(m, 0x5EB0)) {
    return false;
  }
  for (int k = 0; k < 150; ++k) {
    if (!effect_call(m, update_nuclear_particles_core) ||
        !library_call(m, dma_sprite_table_core) ||
        !effect_call(m, rotate_nuclear_blast_palette_core) || !show_frame(m)) {
      return false;
    }
  }
  show_effect_sprites(m, 0);
  return true;
}

bool white_out(Machine& m) {
  for (int k = 0; k < 16; ++k) {
    if (!effect_call(m, rotate_nuclear_blast_palette_core)) return false;
    m.regs->ax = 0;
    m.regs->cx = 7;
    if (!library_call(m, brighten_palette_step_core)) return false;
    present_effect_frame(m);
    if (!show_frame(m)) return false;
  }
  return true;
}

bool enemies_back(Machine& m) {
  m.set_al(0);
  if (!bank_call(m, kBattleScreensSegment, load_formation_set_core)) return false;
  for (const std::uint8_t group : {2, 1, 0}) {
    m.set_al(group);
    if (!bank_call(m, kBattleScreensSegment, load_formation_layer_target_palette_core)) {
      return false;
    }
  }
  m.regs->cx = 60;
  return library_call(m, wait_frames_core);
}

bool ripple(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.wr16(ss, kShakeOffsets, 0);
  m.wr8(ss, kRipplePhase, 0);
  m.wr8(ss, kRippleAmplitude, 0xFF);
  install_line_handler(m, kWaveHandler);
  for (int c = 256; c >= 1; --c) {
    m.wr8(ss, kRippleAmplitude, static_cast<std::uint8_t>(c));
    const auto phase = static_cast<std::uint8_t>(m.rd8(ss, kRipplePhase) + 4);
    m.wr8(ss, kRipplePhase, phase);
    if ((phase & 0x3F) == 0) {
      m.regs->ax = 0;
      m.regs->cx = 7;
      if (!library_call(m, step_selected_palettes_down_to_target_core)) return false;
    }
    if (!show_frame(m)) return false;
  }
  return true;
}

}  // namespace nuclear_bomb

using namespace nuclear_bomb;

void initialize_nuclear_particle_field_core(Machine& m) {
  const std::uint16_t at = m.regs->si;
  computed::push(m, m.regs->cx);
  computed::push(m, m.regs->dx);
  if (!library_call(m, random_byte_call_core)) return;
  const std::uint8_t angle = m.al();
  computed::push(m, m.regs->ax);
  if (!library_call(m, play_alternate_music_core)) return;  // AX = cosine
  offset_from_wave(m, m.regs->ax, at, kX, kVelocityX);
  m.regs->bx = computed::pop(m);
  m.regs->bx = computed::shift_left<std::uint16_t>(m, m.regs->bx, 1);
  const std::uint16_t sine = m.rd16(kWaveSegment, static_cast<std::uint16_t>(kWaveTable + 2 * angle));
  offset_from_wave(m, sine, at, kY, kVelocityY);
  if (!library_call(m, random_byte_call_core)) return;
  m.regs->ax = computed::shift_right<std::uint16_t>(m, m.regs->ax, 1, false);
  m.regs->ax = computed::add<std::uint16_t>(m, m.regs->ax, 64, 0);
  m.wr16(m.regs->ss, field(at, kLife), m.regs->ax);
  m.regs->dx = computed::pop(m);
  m.regs->cx = computed::pop(m);
}

void initialize_nuclear_particle_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t at = m.regs->si;
  if (!library_call(m, random_byte_call_core)) return;
  m.wr16(ss, field(at, kX), m.regs->ax);
  m.regs->ax = 0x4000;  // from 0 to 64
  if (!library_call(m, random_range_core)) return;
  m.wr16(ss, field(at, kY), m.regs->ax);
  if (!library_call(m, random_byte_call_core)) return;
  m.regs->ax = computed::bit_and<std::uint16_t>(m, m.regs->ax, 0x3F);
  m.regs->ax = computed::increment<std::uint16_t>(m, m.regs->ax, false);
  m.wr16(ss, field(at, kLife), m.regs->ax);
}

void update_nuclear_particles_core(Machine& m) {
  menu_save(m);
  const std::uint16_t ss = m.regs->ss;
  m.regs->ax = kRomWindow;
  m.regs->ds = kRomWindow;
  m.regs->si = kRecords;
  m.regs->cx = kClouds;
  m.regs->dx = 0;
  do {
    computed::compare<std::uint16_t>(m, m.regs->dx, kCloudSpriteLimit);
    if (m.regs->dx >= kCloudSpriteLimit) break;
    const std::uint16_t at = m.regs->si;
    const auto aged = computed::increment<std::uint16_t>(m, m.rd16(ss, field(at, kLife)), true);
    m.wr16(ss, field(at, kLife), aged);
    if (aged == 0 && !effect_call(m, initialize_nuclear_particle_core)) return;
    const std::uint16_t life = m.rd16(ss, field(at, kLife));
    computed::compare<std::uint16_t>(m, life, 8);
    if (life < 8) {
      const std::uint16_t cx = m.regs->cx;
      const std::uint16_t sprite = m.regs->dx;
      m.regs->ax = computed::shift_left<std::uint16_t>(
          m, computed::bit_and<std::uint16_t>(
                 m, computed::shift_right<std::uint16_t>(m, life, 1, false), 3),
          5);
      m.set_bl(m.rd8(ss, field(at, kX)));
      m.set_bh(m.rd8(ss, field(at, kY)));
      m.regs->si = computed::add<std::uint16_t>(m, kCloudFrames, m.regs->ax, 0);
      m.regs->ax = sprite;
      m.regs->dx = kCloudTiles;
      m.regs->cx = 0x0404;
      if (!library_call(m, draw_sprite_tile_grid_offset_core)) return;
      m.regs->dx = computed::add<std::uint16_t>(m, sprite, 16, 0);
      m.regs->si = at;
      m.regs->cx = cx;
    }
    m.regs->si = computed::add<std::uint16_t>(m, at, kRecordSize, 0);
    m.regs->cx = static_cast<std::uint16_t>(m.regs->cx - 1);  // LOOP keeps FLAGS
  } while (m.regs->cx != 0);
  show_effect_sprites(m, static_cast<std::uint8_t>(m.regs->dx));
  menu_restore(m);
}

void rotate_nuclear_blast_palette_core(Machine& m) {
  const emu::V30MZRegisters kept = *m.regs;
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t last = m.rd16(ss, 0xC41E);
  m.regs->ds = ss;
  m.regs->es = ss;
  m.regs->flags = static_cast<std::uint16_t>(m.regs->flags | emu::V30MZ::kDF);
  m.regs->si = 0xC41C;
  m.regs->di = 0xC41E;
  m.regs->cx = 14;
  computed::copy_words(m);
  m.wr16(ss, 0xC402, last);
  const std::uint16_t flags = m.regs->flags;
  *m.regs = kept;
  m.regs->flags = flags;
}

void update_nuclear_flash_palette_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.regs->ax = ss;
  m.regs->ds = ss;
  m.regs->es = ss;
  m.regs->dx = m.rd16(ss, 0xC47E);
  m.regs->flags = static_cast<std::uint16_t>(m.regs->flags | emu::V30MZ::kDF);
  m.regs->si = 0xC47C;
  m.regs->di = 0xC47E;
  m.regs->cx = 62;
  computed::copy_words(m);
  m.wr16(ss, 0xC402, m.regs->dx);
}

void play_nuclear_bomb_animation_core(Machine& m) {
  AnimationScope scope(m, kAddress);
  menu_save(m);
  show_effect_sprites(m, 0);
  // The display control and background colour, kept for the end; the sprite window on over
  // columns 0-223 and lines 0-79, the scene's part of the screen.
  const std::uint8_t control = m.in8(0x00);
  const std::uint8_t backdrop = m.in8(0x01);
  m.regs->ax = static_cast<std::uint16_t>(backdrop << 8 | control);
  computed::push(m, m.regs->ax);
  m.set_al(control | 0x08);
  m.out8(0x00, m.al());
  m.out8(0x01, backdrop);
  write_ports(m, 0x0C, {0x00, 0x00, 0xDF, 0x4F});
  if (!fade_out(m) || !load_first_scene(m) || !converge(m) || !flash(m) || !blast(m) ||
      !white_out(m) || !enemies_back(m) || !ripple(m)) {
    return scope.close();
  }
  m.out8(0xB2, static_cast<std::uint8_t>(m.in8(0xB2) & ~kLineCompareEnable));
  present_effect_frame(m);
  write_ports(m, 0x10, {8, 0, 0, 4});  // the scroll at rest
  m.regs->ax = computed::pop(m);
  m.out8(0x00, m.al());
  m.out8(0x01, m.ah());
  m.regs->cx = 60;
  if (!library_call(m, wait_frames_core)) return scope.close();
  menu_restore(m);
  scope.close();
}

TAMROK_EFFECT_FAR_NATIVE(play_nuclear_bomb_animation)
TAMROK_EFFECT_NEAR_NATIVE(initialize_nuclear_particle)
TAMROK_EFFECT_NEAR_NATIVE(update_nuclear_particles)
TAMROK_EFFECT_NEAR_NATIVE(initialize_nuclear_particle_field)
TAMROK_EFFECT_NEAR_NATIVE(rotate_nuclear_blast_palette)
TAMROK_EFFECT_NEAR_NATIVE(update_nuclear_flash_palette)

}  // namespace tamrok::game
