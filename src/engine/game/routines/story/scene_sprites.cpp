// Story scenes' sprites, bank 0x3C (0x3C028C-0x3C0381 and 0x3C0580-0x3C06BD): the grids of 8 x 8
// sprites that most scene pictures are drawn with, the three-picture sparkle on the player or a
// person, and the particle shower of 32 particles whose pre-sprite handler moves them for 299
// field frames.

#include "game/routines/story/scene_commands.h"
#include "game/routines/story/scene_internal.h"

namespace tamrok::game {

using namespace scene;

namespace {

constexpr std::uint16_t kPlayerSpriteX = 0xD522;
constexpr std::uint16_t kPlayerSpriteY = 0xD524;
constexpr std::uint16_t kNpcRecords = 0xD5AE;
constexpr std::uint16_t kNpcRecordSize = 20;
constexpr std::uint8_t kPlayer = 0xFF;
constexpr std::uint16_t kShowerFrames = kWorkArea;
constexpr std::uint16_t kParticles = 0xD700;
constexpr std::uint16_t kParticleSize = 11;
constexpr std::uint16_t kParticleCount = 32;
constexpr std::uint16_t kShowerHandler = 0x061F;
constexpr std::uint16_t kShowerLifetime = 300;
constexpr std::uint16_t kShowerSoundFrame = 25;
constexpr std::uint8_t kShowerSound = 95;

// Particle fields: map X and Y in 1/16 pixel, their steps, the frames before it moves, the
// visible frames until its tile changes, and the tile phase.
constexpr std::uint16_t kX = 0;
constexpr std::uint16_t kY = 2;
constexpr std::uint16_t kStepX = 4;
constexpr std::uint16_t kStepY = 6;
constexpr std::uint16_t kDelay = 8;
constexpr std::uint16_t kTileTimer = 9;
constexpr std::uint16_t kTilePhase = 10;

void append_grid(Machine& m, void (*grid)(Machine&)) {
  m.regs->ax = m.rd8(m.regs->ss, kSpriteCount);
  computed::push(m, m.regs->cx);
  if (!library(m, grid)) return;
  m.regs->cx = computed::pop(m);
  m.regs->ax = computed::multiply<std::uint8_t>(m, m.cl(), m.ch());
  m.wr8(m.regs->ss, kSpriteCount,
        computed::add<std::uint8_t>(m, m.rd8(m.regs->ss, kSpriteCount), m.al(), 0));
}

// A person's sprite position, half its map position in the record, made a screen position and
// moved 4 pixels in.
std::uint8_t npc_on_screen(Machine& m, std::uint16_t record, std::uint16_t field,
                           std::uint16_t view) {
  const std::uint16_t half = m.rd16(m.regs->ss, static_cast<std::uint16_t>(record + field)) >> 1;
  return static_cast<std::uint8_t>(on_screen(m, half, view) + 4);
}

// AX = a random value from AL to AH.
bool draw_random(Machine& m, std::uint16_t range) {
  m.regs->ax = range;
  return library(m, random_range_core);
}

bool set_up_particle(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const auto at = [&m](std::uint16_t field) {
    return static_cast<std::uint16_t>(m.regs->bp + field);
  };
  for (const std::uint16_t field : {kX, kY}) {
    if (!draw_random(m, 0x4000)) return false;
    m.wr16(ss, at(field), static_cast<std::uint16_t>((m.regs->ax + 336) << 4));
  }
  if (!draw_random(m, 0x1800)) return false;
  m.wr8(ss, at(kDelay), static_cast<std::uint8_t>(m.al() << 2));
  if (!draw_random(m, 0x1001)) return false;
  m.wr8(ss, at(kTileTimer), m.al());
  if (!draw_random(m, 0x1810)) return false;
  m.wr16(ss, at(kStepX), m.regs->ax);
  m.wr16(ss, at(kStepY), m.regs->ax);
  return true;
}

// A particle's screen position on one axis: its map position less the view, or nothing when it
// lies outside the window of `size` pixels.
bool particle_on_screen(Machine& m, std::uint16_t field, std::uint16_t view, std::uint16_t size,
                        std::uint8_t& at) {
  const auto position = static_cast<std::uint16_t>(computed::shift_right<std::uint16_t>(
      m, m.rd16(m.regs->ss, static_cast<std::uint16_t>(m.regs->bp + field)), 4, true));
  m.regs->ax = computed::subtract<std::uint16_t>(m, position, m.rd16(m.regs->ss, view), 0);
  computed::compare<std::uint16_t>(m, m.regs->ax, size);
  if (m.regs->ax >= size) return false;
  m.set_al(computed::subtract<std::uint8_t>(m, m.al(), 16, 0));
  at = m.al();
  return true;
}

// One particle of a shower frame: it waits, or moves, and is drawn when on screen.
bool step_particle(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const auto at = [&m](std::uint16_t field) {
    return static_cast<std::uint16_t>(m.regs->bp + field);
  };
  const std::uint8_t delay = m.rd8(ss, at(kDelay));
  computed::compare<std::uint8_t>(m, delay, 0);
  if (delay != 0) {
    m.wr8(ss, at(kDelay), computed::increment<std::uint8_t>(m, delay, true));
    return true;
  }
  for (const std::uint16_t position : {kX, kY}) {
    const auto step = static_cast<std::uint16_t>(position + kStepX);
    m.wr16(ss, at(position),
           computed::subtract<std::uint16_t>(m, m.rd16(ss, at(position)), m.rd16(ss, at(step)), 0));
  }
  std::uint8_t x = 0;
  std::uint8_t y = 0;
  if (!particle_on_screen(m, kX, kViewX, 240, x)) return true;
  m.set_bl(x);
  if (!particle_on_screen(m, kY, kViewY, 160, y)) return true;
  m.set_bh(y);
  const std::uint8_t timer = computed::increment<std::uint8_t>(m, m.rd8(ss, at(kTileTimer)), true);
  m.wr8(ss, at(kTileTimer), timer);
  if (timer == 0) {
    m.wr8(ss, at(kTileTimer), 8);
    m.wr8(ss, at(kTilePhase),
          computed::increment<std::uint8_t>(m, m.rd8(ss, at(kTilePhase)), false));
  }
  return sprite_8x8(m, static_cast<std::uint16_t>(0x0C80 + (m.rd8(ss, at(kTilePhase)) & 1)));
}

}  // namespace

void append_intro_sprite_grid_core(Machine& m) {
  append_grid(m, draw_sprite_tile_grid_core);
}

void append_intro_sprite_grid(Machine& m) {
  append_intro_sprite_grid_core(m);
  far_return_in_scene_bank(m);
}

void append_intro_sprite_grid_offset_core(Machine& m) {
  append_grid(m, draw_sprite_tile_grid_offset_core);
}

void append_intro_sprite_grid_offset(Machine& m) {
  append_intro_sprite_grid_offset_core(m);
  far_return_in_scene_bank(m);
}

void animate_intro_particle_sequence_core(Machine& m) {
  menu_save(m);
  computed::push(m, m.regs->ax);
  if (!load_graphics(m, 0x64EC, 0x80, 4, 0x62EC, 14)) return;
  m.regs->ax = computed::pop(m);
  const std::uint16_t ss = m.regs->ss;
  if (m.al() == kPlayer) {
    m.set_bl(m.rd8(ss, kPlayerSpriteX));
    m.set_bh(m.rd8(ss, kPlayerSpriteY));
  } else {
    const auto record = static_cast<std::uint16_t>(kNpcRecords + kNpcRecordSize * m.al());
    m.set_bl(npc_on_screen(m, record, 6, kViewX));
    m.set_bh(npc_on_screen(m, record, 8, kViewY));
  }
  if (!sound_effect(m, 1)) return;
  for (const std::uint16_t tile : {0x2C80, 0x2C81, 0x2C82}) {
    computed::push(m, m.regs->bx);
    if (!sprite_8x8(m, tile)) return;
    if (!field_frame(m)) return;
    if (!wait_frames(m, 4)) return;
    m.regs->bx = computed::pop(m);
  }
  menu_restore(m);
}

void animate_intro_particle_sequence(Machine& m) {
  animate_intro_particle_sequence_core(m);
  near_return_in_scene_bank(m);
}

void animate_intro_falling_particles_core(Machine& m) {
  m.set_al(kPlayer);
  animate_intro_particle_sequence_core(m);
}

void animate_intro_falling_particles(Machine& m) {
  animate_intro_falling_particles_core(m);
  near_return_in_scene_bank(m);
}

void animate_intro_stationary_particles_core(Machine& m) {
  m.set_al(0);
  animate_intro_particle_sequence_core(m);
}

void animate_intro_stationary_particles(Machine& m) {
  animate_intro_stationary_particles_core(m);
  near_return_in_scene_bank(m);
}

void animate_intro_return_particles_core(Machine& m) {
  m.set_al(0);
  animate_intro_particle_sequence_core(m);
}

void animate_intro_return_particles(Machine& m) {
  animate_intro_return_particles_core(m);
  near_return_in_scene_bank(m);
}

// A shower already falling, or any other pre-sprite handler, keeps its place: nothing is set up.
void initialize_intro_falling_particles_core(Machine& m) {
  m.regs->ax = m.rd16(m.regs->ss, kPreSpriteHandler);
  computed::test<std::uint16_t>(m, m.regs->ax, m.regs->ax);
  if (m.regs->ax != 0) return;
  if (!load_graphics(m, 0x08C0, 0x80, 2, 0x08A0, 14)) return;
  m.wr16(m.regs->ss, kShowerFrames, 0);
  m.regs->bp = kParticles;
  m.regs->cx = kParticleCount;
  do {
    computed::push(m, m.regs->cx);
    if (!set_up_particle(m)) return;
    m.regs->bp = computed::add<std::uint16_t>(m, m.regs->bp, kParticleSize, 0);
    m.regs->cx = computed::pop(m);
  } while (--m.regs->cx != 0);  // LOOP: no flags
  m.wr16(m.regs->ss, kPreSpriteHandler, kShowerHandler);
}

void initialize_intro_falling_particles(Machine& m) {
  initialize_intro_falling_particles_core(m);
  near_return_in_scene_bank(m);
}

// The tile phase byte is never set up: a particle starts on whichever tile RAM left it.
void update_intro_falling_particles_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.regs->ax = computed::increment<std::uint16_t>(m, m.rd16(ss, kShowerFrames), false);
  computed::compare<std::uint16_t>(m, m.regs->ax, kShowerLifetime);
  if (m.regs->ax >= kShowerLifetime) {
    m.wr16(ss, kPreSpriteHandler, 0);
    return;
  }
  m.wr16(ss, kShowerFrames, m.regs->ax);
  if (m.regs->ax == kShowerSoundFrame && !sound_effect(m, kShowerSound)) return;
  m.regs->bp = kParticles;
  m.regs->cx = kParticleCount;
  do {
    computed::push(m, m.regs->cx);
    if (!step_particle(m)) return;
    m.regs->bp = computed::add<std::uint16_t>(m, m.regs->bp, kParticleSize, 0);
    m.regs->cx = computed::pop(m);
  } while (--m.regs->cx != 0);  // LOOP: no flags
}

void update_intro_falling_particles(Machine& m) {
  update_intro_falling_particles_core(m);
  near_return_in_scene_bank(m);
}

}  // namespace tamrok::game
