// Story scenes' larger pictures of 8 x 8 sprites, bank 0x3C (0x3C1B60-0x3C1CC5 and
// 0x3C1EC3-0x3C2228): the two table-driven 48 x 80 grids that stream 60 tiles a frame from the
// tables at 0x3C1F68 and 0x3C2044, the large overlay's 150 frames with a 3 x 3 grid around the
// player, and the two 3 x 3 overlays that the pre-sprite and post-sprite handlers draw between
// two white flashes.

#include "game/routines/field/field_sprites/routines.h"
#include "game/routines/menus/menu_display/routines.h"
#include "game/routines/story/scene_commands.h"
#include "game/routines/story/scene_effect_steps.h"
#include "game/routines/story/scene_internal.h"

namespace tamrok::game {

using namespace scene;

namespace {

constexpr std::uint16_t kGridTiles = 0xB724;  // 60 words, 6 columns x 10 rows
constexpr std::uint16_t kGridPicture = 0x1C80;
constexpr std::uint8_t kGridSound = 39;
constexpr std::uint16_t kProgressTable = 0x1F68;
constexpr std::uint16_t kAlternateTable = 0x2044;

constexpr std::uint16_t kOverlayFrame = kWorkArea;  // the 3 x 3 grid's frame, 0-5
constexpr std::uint16_t kOverlayPasses = 150;
constexpr std::uint16_t kSecondHalf = 75;
constexpr std::uint16_t kFirstOverlayHandler = 0x2147;
constexpr std::uint16_t kSecondOverlayHandler = 0x2187;

// The frame counter's bits from `shift` on, 0-3, in AX.
void counter_quarter(Machine& m, int shift) {
  m.regs->ax = static_cast<std::uint16_t>((m.rd16(m.regs->ss, kVblankCounter) >> shift) & 3);
}

enum class Member { progress, alternate };

// One frame of a table record, CX, SI and BP kept on the stack over it: the record's 60 tiles
// streamed to tiles 0x80-0xBB and the grid drawn, then a field frame.
bool show_grid_frame(Machine& m, Member member) {
  auto& r = *m.regs;
  computed::push(m, r.cx);
  computed::push(m, r.si);
  computed::push(m, r.bp);
  if (member == Member::progress && !field(m, draw_player_sprite_core)) return false;
  r.bp = computed::pop(m);
  r.si = computed::pop(m);
  computed::push(m, r.si);
  computed::push(m, r.bp);
  map_graphics(m);
  r.ax = 0x80;
  r.cx = 0x3C;
  if (!library(m, copy_tiles_core)) return false;
  if (member == Member::progress) {
    m.set_bl(on_screen(m, 0xC8, kViewX));
    m.set_bh(0);
  } else {
    m.set_bl(on_screen(m, 0x188, kViewX));
    m.set_bh(on_screen(m, 0x100, kViewY));
  }
  if (!grid_with_offset(m, 6, 10, kGridTiles, kGridPicture) || !field_frame(m)) return false;
  r.bp = computed::pop(m);
  r.si = computed::pop(m);
  r.cx = computed::pop(m);
  return true;
}

// The table-driven grid: records {field frames, tiles, flag} from `table` until a count of 0.
void play_grid_table(Machine& m, Member member, std::uint16_t table) {
  auto& r = *m.regs;
  if (!load_graphics(m, 0x6774, 0x80, 0x0E, 0x6574, 0x0E)) return;
  m.set_al(kGridSound);
  if (member == Member::progress) {
    // Silent while the window display is on.
    if (!scene_near(m, play_intro_sound_if_enabled_core)) return;
  } else if (!sound_effect(m, kGridSound)) {
    return;
  }
  const std::uint16_t cs = r.cs;
  r.bp = table;
  for (;;) {
    r.cx = m.rd16(cs, r.bp);
    r.si = m.rd16(cs, static_cast<std::uint16_t>(r.bp + 2));
    r.ax = m.rd16(cs, static_cast<std::uint16_t>(r.bp + 4));
    r.bp = static_cast<std::uint16_t>(r.bp + 6);
    if (r.cx == 0) return;
    if (r.ax != 0) {
      if (member == Member::progress) {
        menu_save(m);
        if (!write_progress(m, 6, 10) || !rebuild_npcs(m)) return;
        menu_restore(m);
      } else if (!rebuild_npcs(m)) {
        return;
      }
    }
    do {
      if (!show_grid_frame(m, member)) return;
    } while (--r.cx != 0);  // LOOP: no flags
  }
}

// The 3 x 3 grid centred on the player's sprite, in the second half of the passes.
bool draw_player_overlay(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.regs->ax = static_cast<std::uint16_t>(m.rd16(ss, kPlayerSpriteX) - 4);
  m.set_bl(m.al());
  m.regs->ax = static_cast<std::uint16_t>(m.rd16(ss, kPlayerSpriteY) - 4);
  m.set_bh(m.al());
  map_graphics(m);
  m.regs->ax = m.rd8(ss, kOverlayFrame);
  frame_tiles(m, 0x4A10, 18);
  return grid_with_offset(m, 3, 3, m.regs->si, 0x1A80);
}

// One of the 150 passes, c on the stack: the player, the overlays on odd counter values, the
// NPCs and timers, the frame advance, then the VBlank and the palettes.
bool overlay_pass(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  auto& r = *m.regs;
  computed::push(m, r.cx);
  if (!field(m, draw_player_sprite_core)) return false;
  if ((m.rd16(ss, kVblankCounter) & 1) != 0) {
    r.cx = computed::pop(m);
    computed::push(m, r.cx);
    if (r.cx < kSecondHalf && !draw_player_overlay(m)) return false;
    m.set_bl(on_screen(m, 0xA0, kViewX));
    m.set_bh(on_screen(m, 0xB0, kViewY));
    map_graphics(m);
    counter_quarter(m, 2);
    frame_tiles(m, 0x4C1C, 8);
    if (!grid_with_offset(m, 2, 2, r.si, 0x1CA4)) return false;
  }
  if (!field(m, advance_and_draw_npcs_core)) return false;
  if (!field(m, advance_player_animation_timers_core)) return false;
  // tamrok: when the 3 x 3 grid advances is this program's choice (a frame a counter value
  // whose low two bits are 0, wrapping from 6 to 0), not read from the cartridge.
  if ((m.rd16(ss, kVblankCounter) & 3) == 0) {
    const auto next = static_cast<std::uint8_t>(m.rd8(ss, kOverlayFrame) + 1);
    m.wr8(ss, kOverlayFrame, next == 6 ? 0 : next);
  }
  if (!scene::wait_vblank(m) || !library(m, dma_palettes_core)) return false;
  r.cx = computed::pop(m);
  return true;
}

// The first overlay over map pixel (0x11C, 0xD0), or the second over (0x11C, 0xDC); DX = the
// overlay's tile word.
bool draw_overlay(Machine& m, std::uint16_t y, std::uint16_t offset) {
  m.set_bl(on_screen(m, 0x11C, kViewX));
  m.set_bh(on_screen(m, y, kViewY));
  return grid_with_offset(m, 3, 3, m.regs->si, offset);
}

}  // namespace

// --- The table-driven grids ---

void animate_intro_progress_sprite_grid_core(Machine& m) {
  play_grid_table(m, Member::progress, kProgressTable);
}

void animate_intro_progress_sprite_grid(Machine& m) {
  animate_intro_progress_sprite_grid_core(m);
  near_return_in_scene_bank(m);
}

void animate_intro_alternate_sprite_grid_core(Machine& m) {
  play_grid_table(m, Member::alternate, kAlternateTable);
}

void animate_intro_alternate_sprite_grid(Machine& m) {
  animate_intro_alternate_sprite_grid_core(m);
  near_return_in_scene_bank(m);
}

// --- The large overlay ---

// The 150 passes are no field frames: no scene handler, map effect or Event 32 runs in them.
void animate_intro_large_sprite_overlay_core(Machine& m) {
  if (!scene_near(m, darken_intro_effect_palette_core)) return;
  if (!load_graphics(m, 0x4590, 0x80, 0x24, 0x4570, 0x0D)) return;
  if (!load_graphics(m, 0x4A9C, 0xA4, 0x0C, 0x4A7C, 0x0E)) return;
  m.wr8(m.regs->ss, kOverlayFrame, 0);
  if (!sound_effect(m, 114)) return;
  m.regs->cx = kOverlayPasses;
  do {
    if (!overlay_pass(m)) return;
  } while (--m.regs->cx != 0);  // LOOP: no flags
  if (!sound_effect(m, 0) || !sound_effect(m, 1) || !field_frame(m)) return;
  (void)palette_steps(m, palette_step_up_toward_core, 0, 4, 8, Beat::vblank_keys, 4);
}

void animate_intro_large_sprite_overlay(Machine& m) {
  animate_intro_large_sprite_overlay_core(m);
  near_return_in_scene_bank(m);
}

// --- The two overlays between white flashes ---

void animate_intro_particles_with_dual_overlays_core(Machine& m) {
  m.set_al(1);
  if (!scene_near(m, animate_intro_particle_sequence_core)) return;
  if (!wait_frames(m, 30) || !sound_effect(m, 103)) return;
  if (!palette_steps(m, brighten_palette_step_core, 0, 15, 16, Beat::vblank, 3)) return;
  if (!load_graphics(m, 0xBC14, 0x80, 0x10, 0xBBF4, 0x09, kTargetPalettes)) return;
  if (!load_graphics(m, 0x4590, 0x90, 0x24, 0x4570, 0x0A, kTargetPalettes)) return;
  const std::uint16_t ss = m.regs->ss;
  m.wr16(ss, kPreSpriteHandler, kFirstOverlayHandler);
  m.wr16(ss, kPostSpriteHandler, kSecondOverlayHandler);
  if (!wait_frames(m, 50)) return;
  (void)palette_steps(m, step_selected_palettes_down_to_target_core, 0, 15, 16, Beat::field, 7);
}

void animate_intro_particles_with_dual_overlays(Machine& m) {
  animate_intro_particles_with_dual_overlays_core(m);
  near_return_in_scene_bank(m);
}

// A new frame every 8 counter values, four frames.
void draw_intro_first_overlay_grid_core(Machine& m) {
  map_graphics(m);
  counter_quarter(m, 3);
  frame_tiles(m, 0xBE14, 18);
  (void)draw_overlay(m, 0xD0, 0x1280);
}

void draw_intro_first_overlay_grid(Machine& m) {
  draw_intro_first_overlay_grid_core(m);
  near_return_in_scene_bank(m);
}

// Drawn on odd counter values only, a new frame every 16.
void draw_intro_second_overlay_grid_core(Machine& m) {
  map_graphics(m);
  if ((m.rd16(m.regs->ss, kVblankCounter) & 1) == 0) return;
  counter_quarter(m, 4);
  frame_tiles(m, 0x4A10, 18);
  (void)draw_overlay(m, 0xDC, 0x1490);
}

void draw_intro_second_overlay_grid(Machine& m) {
  draw_intro_second_overlay_grid_core(m);
  near_return_in_scene_bank(m);
}

// Every scene frame handler ends here, whoever installed it.
void finish_intro_dual_overlay_scene_core(Machine& m) {
  if (!palette_steps(m, brighten_palette_step_core, 0, 15, 16, Beat::field, 3)) return;
  const std::uint16_t ss = m.regs->ss;
  for (const std::uint16_t handler : {kPreSpriteHandler, kPostSpriteHandler, kNpcHandler}) {
    m.wr16(ss, handler, 0);
  }
  if (!write_progress(m, 6, 12) || !rebuild_npcs(m)) return;
  (void)palette_steps(m, step_selected_palettes_down_to_target_core, 0, 15, 16, Beat::field, 3);
}

void finish_intro_dual_overlay_scene(Machine& m) {
  finish_intro_dual_overlay_scene_core(m);
  near_return_in_scene_bank(m);
}

}  // namespace tamrok::game
