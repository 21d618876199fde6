// The orbiting-sprite scene of the story, bank 0x3C (0x3C07D6-0x3C0B3C): a figure at a fixed
// place of the map while three lights circle it, spiral inward and speed up; the screen turns
// white, fades into new colours and the figure changes. The field's people are taken away for it
// and put back afterwards. Most of its frames are its own (figure, lights and player, then the
// sprite transfer and the VBlank wait), which run no scene handler and no people.

#include "game/routines/field/field_people/routines.h"
#include "game/routines/field/field_sprites/routines.h"
#include "game/routines/menus/menu_services/routines.h"
#include "game/routines/story/scene_commands.h"
#include "game/routines/story/scene_internal.h"

namespace tamrok::game {

using namespace scene;

namespace {

constexpr std::uint16_t kOrbits[] = {0xD6FE, 0xD70A, 0xD716};
constexpr std::uint16_t kOrbitAngles[] = {0x0C00, 0x1150, 0x16B0};
constexpr std::uint16_t kStartRadius = 0x06E0;
constexpr std::uint16_t kStartShrink = 53;
constexpr std::uint16_t kStartTurn = 10;
constexpr std::uint16_t kWave = 0x0CD7;  // bank 0x34's wave table, 256 words

// Orbit record fields.
constexpr std::uint16_t kMapX = 0;
constexpr std::uint16_t kMapY = 2;
constexpr std::uint16_t kShrink = 4;
constexpr std::uint16_t kTurn = 6;
constexpr std::uint16_t kRadius = 8;
constexpr std::uint16_t kAngle = 10;

constexpr std::uint16_t kFigureX = 304;
constexpr std::uint16_t kFigureTop = 368;
constexpr std::uint16_t kFigureBottom = 384;
constexpr std::uint16_t kCentreX = 308;
constexpr std::uint16_t kCentreY = 388;
constexpr std::uint16_t kLightTile = 0x0888;

std::uint16_t field_of(Machine& m, std::uint16_t field) {
  return m.rd16(m.regs->ss, static_cast<std::uint16_t>(m.regs->bp + field));
}

void set_field(Machine& m, std::uint16_t field, std::uint16_t value) {
  m.wr16(m.regs->ss, static_cast<std::uint16_t>(m.regs->bp + field), value);
}

// AX = centre plus the high byte, as a signed byte, of AX x CX (DX:AX, the multiply latch set).
std::uint16_t around(Machine& m, std::uint16_t centre) {
  const std::uint32_t product = computed::multiply_signed<std::uint16_t>(m, m.regs->ax, m.regs->cx);
  m.regs->dx = static_cast<std::uint16_t>(product >> 16);
  m.regs->ax = static_cast<std::uint16_t>(product);
  m.set_al(m.ah());
  computed::extend_byte(m);
  m.regs->ax = computed::add<std::uint16_t>(m, m.regs->ax, centre, 0);
  return m.regs->ax;
}

// A light's screen position on one axis, in AL, or false when it lies off the screen's far
// edge (position + 8 from `limit`).
bool light_on_screen(Machine& m, std::uint16_t position, std::uint16_t view, std::uint8_t limit) {
  (void)on_screen(m, position, view);
  m.set_al(computed::add<std::uint8_t>(m, m.al(), 8, 0));
  computed::compare<std::uint8_t>(m, m.al(), limit);
  if (m.al() >= limit) return false;
  m.set_al(computed::subtract<std::uint8_t>(m, m.al(), 8, 0));
  return true;
}

// Every orbit record, `adjust` first, then its step.
template <class Adjust>
void step_orbits(Machine& m, Adjust&& adjust) {
  for (const std::uint16_t record : kOrbits) {
    m.regs->bp = record;
    adjust();
    update_intro_orbiting_sprites_core(m);
  }
}

// The figure and the player's sprite, then the sprite transfer that ends the sprite list.
bool figure_and_player(Machine& m, bool secondary) {
  if (secondary) {
    draw_intro_secondary_orbit_sprites_core(m);
  } else {
    draw_intro_primary_orbit_sprites_core(m);
  }
  if (m.regs->cs != kSceneSegment) return false;
  if (!field(m, draw_player_sprite_core)) return false;
  return field(m, advance_player_animation_timers_core);
}

// One of the scene's own frames: the figure and the player, the VBlank and the palettes.
bool own_frame(Machine& m, bool secondary) {
  if (!figure_and_player(m, secondary)) return false;
  if (!scene::wait_vblank(m)) return false;
  return library(m, dma_palettes_core);
}

// `frames` own frames, each after the orbit steps with `adjust` before each record's step.
template <class Adjust>
bool orbit_frames(Machine& m, int frames, Adjust&& adjust) {
  for (int i = 0; i < frames; ++i) {
    step_orbits(m, adjust);
    if (m.regs->cs != kSceneSegment || !own_frame(m, false)) return false;
  }
  return true;
}

// Effect `id` unless the window display is on.
bool scene_sound(Machine& m, std::uint8_t id) {
  m.set_al(id);
  play_intro_sound_if_enabled_core(m);
  return m.regs->cs == kSceneSegment;
}

bool channel_reset(Machine& m, std::uint16_t mode) {
  m.regs->ax = mode;
  m.regs->cx = 0x0201;
  return bank_call(m, kSoundSegment, sound_channel_reset_core);
}

bool palette_steps(Machine& m, void (*step)(Machine&), std::uint16_t first, std::uint16_t count) {
  m.regs->ax = first;
  m.regs->cx = count;
  return library(m, step);
}

bool window_display_off(Machine& m) {
  return m.rd8(m.regs->ss, kWindowDisplay) == 0;
}

bool darken_around_figure(Machine& m) {
  for (int i = 0; i < 8; ++i) {
    // Palettes 8 (the player's), 14 (the figure's) and 15 keep their colours.
    if (!palette_steps(m, darken_palette_step_core, 0, 8)) return false;
    if (!palette_steps(m, darken_palette_step_core, 9, 5)) return false;
    if (!scene::wait_vblank(m)) return false;
    if (!library(m, dma_palettes_core)) return false;
    if (!wait_frames(m, 4)) return false;
  }
  return true;
}

bool spiral_lights(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  for (std::size_t i = 0; i < 3; ++i) {
    const std::uint16_t record = kOrbits[i];
    m.wr16(ss, static_cast<std::uint16_t>(record + kShrink), kStartShrink);
    m.wr16(ss, static_cast<std::uint16_t>(record + kTurn), kStartTurn);
    m.wr16(ss, static_cast<std::uint16_t>(record + kRadius), kStartRadius);
    m.wr16(ss, static_cast<std::uint16_t>(record + kAngle), kOrbitAngles[i]);
  }
  if (!wait_frames(m, 30) || !scene_sound(m, 0x71) || !wait_frames(m, 30)) return false;
  // Inward, then faster, then round at that speed.
  if (!orbit_frames(m, 50, [&m] {
        set_field(m, kShrink, static_cast<std::uint16_t>(field_of(m, kShrink) - 1));
      })) {
    return false;
  }
  if (!orbit_frames(m, 20, [&m] {
        set_field(m, kTurn, static_cast<std::uint16_t>(field_of(m, kTurn) + 3));
      })) {
    return false;
  }
  if (!scene_sound(m, 0x72)) return false;
  return orbit_frames(m, 100, [] {});
}

bool change_figure(Machine& m) {
  if (!scene_sound(m, 0x29)) return false;
  for (int i = 0; i < 16; ++i) {
    if (!palette_steps(m, brighten_palette_step_core, 0, 15)) return false;
    if (!scene::wait_vblank(m)) return false;
    if (!library(m, dma_palettes_core)) return false;
  }
  if (!wait_frames(m, 75)) return false;
  if (!load_graphics(m, 0xBFDC, 0x80, 8, 0xBFBC, 14, kTargetPalettes)) return false;
  for (int i = 0; i < 16; ++i) {
    if (!palette_steps(m, palette_step_toward_core, 0, 15)) return false;
    if (!own_frame(m, true) || !wait_frames(m, 5)) return false;
  }
  if (window_display_off(m)) {
    if (!scene_sound(m, 0x73)) return false;
    for (int i = 0; i < 32; ++i) {
      draw_intro_secondary_orbit_sprites_core(m);
      if (m.regs->cs != kSceneSegment || !field_frame(m)) return false;
    }
    if (!channel_reset(m, 1)) return false;
  }
  for (int i = 0; i < 12; ++i) {
    if (!figure_and_player(m, true) || !wait_frames(m, 6)) return false;
  }
  return true;
}

}  // namespace

void draw_intro_primary_orbit_sprites_core(Machine& m) {
  m.set_bl(on_screen(m, kFigureX, kViewX));
  m.set_bh(on_screen(m, kFigureTop, kViewY));
  if (!sprite_16x16(m, 0x2C80)) return;
  m.set_bh(on_screen(m, kFigureBottom, kViewY));
  (void)sprite_16x16(m, 0x2C84);
}

void draw_intro_primary_orbit_sprites(Machine& m) {
  draw_intro_primary_orbit_sprites_core(m);
  near_return_in_scene_bank(m);
}

// The picture alternates between tiles 0x80 and 0x84 with the VBlank counter's bit 2.
void draw_intro_secondary_orbit_sprites_core(Machine& m) {
  m.set_bl(on_screen(m, kFigureX, kViewX));
  m.set_bh(on_screen(m, kFigureBottom, kViewY));
  (void)sprite_16x16(m,
                     static_cast<std::uint16_t>(0x2C80 | (m.rd16(m.regs->ss, kVblankCounter) & 4)));
}

void draw_intro_secondary_orbit_sprites(Machine& m) {
  draw_intro_secondary_orbit_sprites_core(m);
  near_return_in_scene_bank(m);
}

// A light off the right or bottom of the screen (X + 8 from 224, Y + 8 from 144) is not drawn;
// one just left of or above the screen (X or Y from 248) is.
void update_intro_orbiting_sprites_core(Machine& m) {
  m.regs->ax = field_of(m, kShrink);
  set_field(m, kRadius, computed::subtract<std::uint16_t>(m, field_of(m, kRadius), m.regs->ax, 0));
  m.regs->ax = field_of(m, kTurn);
  set_field(m, kAngle, computed::add<std::uint16_t>(m, field_of(m, kAngle), m.regs->ax, 0));
  m.regs->ax = computed::shift_right<std::uint16_t>(m, field_of(m, kAngle), 4, true);
  const std::uint16_t angle = m.regs->ax;
  if (!library(m, play_alternate_music_core)) return;
  m.regs->cx = computed::shift_right<std::uint16_t>(m, field_of(m, kRadius), 4, false);
  set_field(m, kMapX, around(m, kCentreX));
  m.regs->bx = static_cast<std::uint16_t>(angle & 0xFF);
  m.regs->bx = computed::shift_left(m, m.regs->bx, 1);
  m.regs->dx = kLibrarySegment;
  m.regs->ax = m.rd16(kLibrarySegment, static_cast<std::uint16_t>(kWave + m.regs->bx));
  set_field(m, kMapY, around(m, kCentreY));
  if (!light_on_screen(m, field_of(m, kMapX), kViewX, 224)) return;
  m.set_bl(m.al());
  if (!light_on_screen(m, field_of(m, kMapY), kViewY, 144)) return;
  m.set_bh(m.al());
  (void)sprite_8x8(m, kLightTile);
}

void update_intro_orbiting_sprites(Machine& m) {
  update_intro_orbiting_sprites_core(m);
  near_return_in_scene_bank(m);
}

// A callee that leaves through another CS ends the scene where it stands: the people and the
// palettes stay as they are then.
void animate_intro_orbiting_sprite_scene_core(Machine& m) {
  if (!load_graphics(m, 0xBE7C, 0x80, 8, 0xBE5C, 14)) return;
  draw_intro_primary_orbit_sprites_core(m);
  if (m.regs->cs != kSceneSegment || !field_frame(m)) return;
  if (window_display_off(m) && !channel_reset(m, 2)) return;
  if (!darken_around_figure(m)) return;
  if (!field(m, backup_field_npcs_core) || !field(m, clear_field_npcs_call_core)) return;
  if (!load_graphics(m, 0xBF9C, 0x88, 1, 0xBF7C, 12)) return;
  if (!spiral_lights(m) || !change_figure(m)) return;
  if (!field(m, initialize_map_npcs_core) || !field(m, restore_field_npcs_core)) return;
  m.regs->ds = m.regs->ss;
  m.regs->es = m.regs->ss;
  m.regs->si = kTargetPalettes;
  m.regs->di = kWorkingPalettes;
  m.regs->cx = 256;
  computed::copy_words(m);
  (void)field_frame(m);
}

void animate_intro_orbiting_sprite_scene(Machine& m) {
  animate_intro_orbiting_sprite_scene_core(m);
  near_return_in_scene_bank(m);
}

}  // namespace tamrok::game
