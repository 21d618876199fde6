// Story scenes' split-screen transitions, flash battle and picture strips, bank 0x3C
// (0x3C0B3D-0x3C0F97): the window split and the split fade that end a scene by shaking and
// splitting the field and bringing the characters back in a flash of palette 14; the battle in
// which the player steps forward into the dark; and the two 64 x 64 pictures that a script of
// frames, pictures and sounds kept beside the routines steps through.

#include "game/routines/field/field_effects/routines.h"
#include "game/routines/field/field_people/routines.h"
#include "game/routines/field/field_sprites/routines.h"
#include "game/routines/field/field_walk/routines.h"
#include "game/routines/story/scene_battle_steps.h"
#include "game/routines/story/scene_commands.h"
#include "game/routines/story/scene_effect_steps.h"
#include "game/routines/story/scene_effects_internal.h"

namespace tamrok::game {

using namespace scene;

namespace {

constexpr std::uint16_t kFacing = 0xC810;
constexpr std::uint16_t kWalkAnimation = 0xC811;
constexpr std::uint16_t kPlayerColumn = 0xD0DD;
constexpr std::uint16_t kPlayerRow = 0xD0DE;
constexpr std::uint16_t kPlayerPose = 0xD521;
// The high bytes of the first four shadow sprites' tile words: the player's 16 x 16 sprite.
constexpr std::uint16_t kPlayerSpriteHighBytes[] = {0xC001, 0xC005, 0xC009, 0xC00D};
constexpr std::uint8_t kOverScreen2 = 0x20;
constexpr std::uint16_t kCoverTile = 0x1FEF;
constexpr std::uint16_t kCellPictures = 0x1900;  // segment 0x1000, 256 x 4 tile words
constexpr std::uint16_t kCartridgeRam = 0x1000;
constexpr std::uint8_t kFlashPalette = 14;

constexpr std::uint16_t kStripTileWord = 0x1C80;
constexpr std::uint16_t kStripTiles = 0x1220;
constexpr std::uint16_t kStripPalette = 0x1200;
constexpr std::uint16_t kStripTileCount = 112;

struct Strip {
  std::uint16_t script, x, y;
};
constexpr Strip kUpperStrip{0x0E7E, 288, 352};
constexpr Strip kLowerStrip{0x0F4A, 320, 192};

bool scene_sound(Machine& m, std::uint8_t id) {
  m.set_al(id);
  return scene_near(m, play_intro_sound_if_enabled_core);
}

bool scene_music(Machine& m) {
  return scene_near(m, request_intro_music_if_enabled_core);
}

// Shaken, the player's sprite set over screen 2, so that it stays in front while the field
// splits.
bool shake_and_raise_player(Machine& m) {
  if (!scene_far(m, shake_intro_field_core)) return false;
  for (const std::uint16_t at : kPlayerSpriteHighBytes) {
    m.wr8(m.regs->ss, at, static_cast<std::uint8_t>(m.rd8(m.regs->ss, at) | kOverScreen2));
  }
  return true;
}

// All of screen map `screen` (32 x 32 cells from the top left) filled with `tile`.
bool fill_screen(Machine& m, std::uint8_t screen, std::uint16_t tile) {
  m.regs->bx = 0;
  // tamrok: the cartridge passes the rectangle only to the first fill; the fill leaves CH at 0,
  // which the second takes as 256 rows, writing screen 1's tile over RAM from 0x2000 (tiles,
  // the stack) to 0x57FF. Each fill names its whole rectangle again.
  m.regs->cx = 0x2020;
  m.set_al(screen);
  m.regs->dx = tile;
  return library(m, fill_screen_rect_core);
}

bool palette_14_step(Machine& m, void (*step)(Machine&)) {
  m.regs->ax = kFlashPalette;
  m.regs->cx = 1;
  return library(m, step);
}

bool show_palettes_at_vblank(Machine& m) {
  return scene::wait_vblank(m) && library(m, dma_palettes_core);
}

// The facing and pose by the player's cell: down at (19, 21), up elsewhere in column 19, right
// in column 16 and left anywhere else.
void face_by_cell(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t column = m.rd8(ss, kPlayerColumn);
  const std::uint8_t row = m.rd8(ss, kPlayerRow);
  std::uint8_t facing = 2;
  std::uint8_t pose = 4;
  if (column == 19) {
    facing = row == 21 ? 0 : 1;
    pose = row == 21 ? 0 : 2;
  } else if (column == 16) {
    facing = 3;
    pose = 6;
  }
  m.set_al(facing);
  m.wr8(ss, kFacing, m.al());
  m.set_al(pose);
  m.wr8(ss, kPlayerPose, m.al());
}

// The picture script at CS:`strip.script`: each record's picture added in each of its frames.
bool play_strip_script(Machine& m, const Strip& strip) {
  if (!load_graphics(m, kStripTiles, 0x80, kStripTileCount, kStripPalette, kFlashPalette)) {
    return false;
  }
  m.regs->bp = strip.script;
  const std::uint16_t cs = m.regs->cs;
  for (;;) {
    m.regs->cx = m.rd16(cs, m.regs->bp);
    m.regs->si = m.rd16(cs, static_cast<std::uint16_t>(m.regs->bp + 2));
    m.regs->ax = m.rd16(cs, static_cast<std::uint16_t>(m.regs->bp + 4));
    m.regs->bp = static_cast<std::uint16_t>(m.regs->bp + 6);
    if (m.regs->cx == 0) return true;
    if (m.regs->ax != 0) {
      if (!sound_effect(m, m.al()) || !rebuild_npcs(m)) return false;
    }
    do {
      computed::push(m, m.regs->cx);
      computed::push(m, m.regs->si);
      computed::push(m, m.regs->bp);
      m.set_bl(on_screen(m, strip.x, kViewX));
      m.set_bh(on_screen(m, strip.y, kViewY));
      m.regs->cx = 0x0808;
      m.regs->dx = kStripTileWord;
      if (!scene_far(m, append_intro_sprite_grid_offset_core)) return false;
      if (!field_frame(m)) return false;
      m.regs->bp = computed::pop(m);
      m.regs->si = computed::pop(m);
      m.regs->cx = computed::pop(m);
    } while (--m.regs->cx != 0);  // LOOP: no flags
  }
}

}  // namespace

void animate_intro_window_split_transition_core(Machine& m) {
  face_by_cell(m);
  if (!field_frame(m) || !scene_sound(m, 99) || !shake_and_raise_player(m)) return;
  m.regs->ax = 0;
  if (!scene_music(m) || !scene_sound(m, 5)) return;
  if (!field(m, [](Machine& f) { (void)animate_field_split_wipe_core(f); })) return;
  if (!fill_screen(m, 0, kCoverTile) || !fill_screen(m, 1, 0x01FF)) return;
  // Every cell picture of the map shows the cover tile: a redraw of the field keeps it blank.
  computed::push(m, m.regs->es);
  m.regs->ax = kCartridgeRam;
  m.regs->es = m.regs->ax;
  m.regs->di = kCellPictures;
  m.regs->ax = kCoverTile;
  m.regs->cx = 256;
  do {
    for (std::uint16_t word = 0; word < 8; word += 2) {
      m.wr16(m.regs->es, static_cast<std::uint16_t>(m.regs->di + word), m.regs->ax);
    }
    m.regs->di = static_cast<std::uint16_t>(m.regs->di + 8);
  } while (--m.regs->cx != 0);  // LOOP: no flags
  m.regs->es = computed::pop(m);
  m.set_al(0x8F);
  if (!scene_music(m) || !rebuild_npcs(m)) return;
  // The characters come back in the flash: the player's sprites before the NPCs' while it
  // brightens, after them while it settles.
  if (!pushed_loop(m, 16, [&m] {
        return palette_14_step(m, brighten_palette_step_core) &&
               field(m, draw_player_sprite_core) && field(m, advance_and_draw_npcs_core) &&
               field(m, advance_player_animation_timers_core) && show_palettes_at_vblank(m);
      })) {
    return;
  }
  (void)pushed_loop(m, 16, [&m] {
    return palette_14_step(m, palette_step_toward_core) && field(m, advance_and_draw_npcs_core) &&
           field(m, draw_player_sprite_core) && field(m, advance_player_animation_timers_core) &&
           show_palettes_at_vblank(m) && wait_frames(m, 3);
  });
}

void animate_intro_window_split_transition(Machine& m) {
  animate_intro_window_split_transition_core(m);
  near_return_in_scene_bank(m);
}

void animate_intro_split_fade_transition_core(Machine& m) {
  m.wr8(m.regs->ss, kMapEffectPause, 1);
  if (!shake_and_raise_player(m)) return;
  if (!field(m, [](Machine& f) { (void)animate_field_split_fade_core(f); })) return;
  if (!fill_screen(m, 0, kCoverTile) || !rebuild_npcs(m)) return;
  if (!pushed_loop(m, 16, [&m] {
        return palette_14_step(m, brighten_palette_step_core) && field_frame(m);
      })) {
    return;
  }
  (void)pushed_loop(m, 16, [&m] {
    return palette_14_step(m, palette_step_toward_core) && field_frame(m) && wait_frames(m, 3);
  });
}

void animate_intro_split_fade_transition(Machine& m) {
  animate_intro_split_fade_transition_core(m);
  near_return_in_scene_bank(m);
}

void run_intro_white_flash_battle_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.wr8(ss, kMapEffectPause, 1);
  if (!fill_palettes(m, 0, 4, 0x0000, kWorkingPalettes)) return;
  m.wr8(ss, kWalkAnimation, 1);
  // Facing up or right (odd) takes two steps forward, down or left one.
  m.set_al(m.rd8(ss, kFacing));
  const bool two_steps = (m.al() & 1) != 0;
  if (two_steps && !field(m, force_player_step_core)) return;
  if (!field(m, force_player_step_core)) return;
  m.wr8(ss, kWalkAnimation, 0);
  if (!sound_effect(m, 5)) return;
  if (!pushed_loop(m, 16, [&m] {
        return palette_step(m, darken_palette_step_core, 0, 16) && show_palettes_at_vblank(m);
      })) {
    return;
  }
  request_battle(m, m.regs->ds, 2, 39);
  if (!scene_battle(m)) return;
  if (!field(m, initialize_field_display_core)) return;
  m.wr8(m.regs->ss, kMapEffectPause, 1);
  (void)pushed_loop(m, 16, [&m] {
    return palette_step(m, palette_step_toward_core, 8, 1) &&
           palette_step(m, palette_step_toward_core, 14, 2) && show_palettes_at_vblank(m);
  });
}

void run_intro_white_flash_battle(Machine& m) {
  run_intro_white_flash_battle_core(m);
  near_return_in_scene_bank(m);
}

void animate_intro_upper_sprite_strip_core(Machine& m) {
  m.wr8(m.regs->ss, kMapEffectPause, 1);
  if (!play_strip_script(m, kUpperStrip) || !field_frame(m)) return;
  m.wr8(m.regs->ss, kMusicWanted, 144);
  if (!wait_frames(m, 40)) return;
  if (!pushed_loop(m, 16, [&m] {
        return palette_step(m, palette_step_toward_core, 0, 16) && show_palettes_at_vblank(m) &&
               wait_frames(m, 3);
      })) {
    return;
  }
  m.regs->ax = 0;
  m.wr8(m.regs->ss, kMapEffectPause, m.al());
}

void animate_intro_upper_sprite_strip(Machine& m) {
  animate_intro_upper_sprite_strip_core(m);
  near_return_in_scene_bank(m);
}

void animate_intro_lower_sprite_strip_core(Machine& m) {
  (void)play_strip_script(m, kLowerStrip);
}

void animate_intro_lower_sprite_strip(Machine& m) {
  animate_intro_lower_sprite_strip_core(m);
  near_return_in_scene_bank(m);
}

}  // namespace tamrok::game
