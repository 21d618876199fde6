// Story scenes' overlays, bank 0x3C (0x3C2475-0x3C26B1, 0x3C2701-0x3C27C4 and
// 0x3C2C81-0x3C2CFF): the flashing grid on the person of record 1, the tile overlay of screen
// map 1 that moves the story on (progress counter 14), the small overlay that a pre-sprite
// handler keeps over a fixed map point, the command that ends every scene handler, and the
// two-stage sprite effect at fixed map points. Their graphics lie in bank 0x3B (segment 0xB000)
// and in bank 0xF1.

#include "game/routines/field/field_people/routines.h"
#include "game/routines/field/field_sprites/routines.h"
#include "game/routines/field/story_state/routines.h"
#include "game/routines/story/scene_effects.h"
#include "game/routines/story/scene_effects_internal.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

using namespace scene;

namespace {

constexpr std::uint16_t kBank3B = 0xB000;
constexpr std::uint16_t kPostSpriteHandler = 0xD503;
constexpr std::uint16_t kNpcHandler = 0xD505;
constexpr std::uint16_t kPlayerCellX = 0xD0DD;
constexpr std::uint16_t kPlayerCellY = 0xD0DE;
constexpr std::uint16_t kLayer2Scroll = 0xD513;
// NPC record 1's x and y in half pixels.
constexpr std::uint16_t kSecondNpcX = 0xD5C8;
constexpr std::uint16_t kSecondNpcY = 0xD5CA;
constexpr std::uint8_t kProgressCounter = 14;
constexpr std::uint16_t kUpperLeftHandler = 0x2CB1;
// Palette 13 and tile 0x80 on every word of the flash grid and the overlay.
constexpr std::uint16_t kPalette13Tiles = 0x1A80;
constexpr std::uint16_t kWhite = 0x0FFF;
constexpr std::uint16_t kOverlayFrames = 0xCC2C;
constexpr std::uint16_t kOverlayFrameBytes = 504;

// Palettes 0-3 back on their targets (64 words from the target set).
void palettes_to_targets(Machine& m) {
  m.regs->ds = m.regs->ss;
  m.regs->es = m.regs->ss;
  m.regs->si = kTargetPalettes;
  m.regs->di = kWorkingPalettes;
  m.regs->cx = 64;
  computed::copy_words(m);
}

// The background blinks with bit 2 of the frame counter: on its targets while the bit is set,
// `colour` while it is clear.
bool blink_background(Machine& m, std::uint16_t colour) {
  m.regs->ax = colour;
  if ((m.rd8(m.regs->ss, kVblankCounter) & 4) != 0) {
    palettes_to_targets(m);
    return true;
  }
  return fill_palettes(m, 0, 4, colour, 0x0400);
}

// A map position less the view's, halved first when the position is counted in half pixels.
std::uint8_t half_pixels_on_screen(Machine& m, std::uint16_t position, std::uint16_t view) {
  const std::uint16_t ss = m.regs->ss;
  m.regs->ax = computed::shift_right<std::uint16_t>(m, m.rd16(ss, position), 1, false);
  m.regs->ax = computed::subtract<std::uint16_t>(m, m.regs->ax, 4, 0);
  m.regs->ax = computed::subtract<std::uint16_t>(m, m.regs->ax, m.rd16(ss, view), 0);
  return m.al();
}

bool flash_frame(Machine& m) {
  if (!blink_background(m, kWhite)) return false;
  if (!field(m, draw_player_sprite_core) || !field(m, advance_and_draw_npcs_core)) return false;
  const bool second = (m.rd8(m.regs->ss, kVblankCounter) & 8) != 0;
  const std::uint8_t x = half_pixels_on_screen(m, kSecondNpcX, kViewX);
  const std::uint8_t y = half_pixels_on_screen(m, kSecondNpcY, kViewY);
  if (!sprite_grid(m, kBank3B, second ? 0xBD7A : 0xBD68, 3, 3, x, y, kPalette13Tiles)) {
    return false;
  }
  return field(m, advance_player_animation_timers_core) && scene::wait_vblank(m) &&
         library(m, dma_palettes_core);
}

// Fourteen frames of four field frames each, then the last two in turn.
std::uint16_t overlay_frame(std::uint16_t n) {
  return n < 56 ? n >> 2 : 12 + ((n >> 2) & 1);
}

bool overlay_pass(Machine& m, std::uint16_t n) {
  if (!blink_background(m, 0)) return false;
  m.regs->ds = kBank3B;
  m.regs->si = static_cast<std::uint16_t>(kOverlayFrames + overlay_frame(n) * kOverlayFrameBytes);
  m.regs->ax = 1;
  m.regs->bx = 0;
  m.regs->cx = 0x091C;
  m.regs->dx = kPalette13Tiles;
  return library(m, draw_tilemap_offset_core) && field_frame(m);
}

void scroll_layer_2(Machine& m, std::uint16_t scroll) {
  m.wr16(m.regs->ss, kLayer2Scroll, scroll);
  m.out8(0x12, static_cast<std::uint8_t>(scroll));
  m.out8(0x13, static_cast<std::uint8_t>(scroll >> 8));
}

// Progress counter 14 one up, in its four bits.
bool advance_progress(Machine& m) {
  m.regs->ax = kProgressCounter;
  if (!field(m, read_packed_progress_core)) return false;
  m.set_al(computed::increment<std::uint8_t>(m, m.al(), false));
  m.regs->dx = m.regs->ax;
  m.set_al(kProgressCounter);
  return field(m, write_packed_progress_core);
}

bool overlay_progress(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  if (!load_from(m, kBank3B, 0xBF8C, 0x80, 101, 0xBD8C, 13)) return false;
  if (!scene::wait_vblank(m)) return false;
  // Layer 2 lined up with the player's cell, three rows above it.
  m.set_al(static_cast<std::uint8_t>((m.rd8(ss, kPlayerCellX) & 0x0F) << 4));
  m.set_ah(static_cast<std::uint8_t>((m.rd8(ss, kPlayerCellY) << 4) - 0x30));
  scroll_layer_2(m, m.regs->ax);
  if (!fill_screen_map(m, 1, 0x01FF) || !sound_effect(m, 75)) return false;
  if (!counted_up(m, 75, [&](std::uint16_t n) { return overlay_pass(m, n); })) return false;
  if (!fill_palettes(m, 0, 15, kWhite, 0x0400) || !field_frame(m) || !scene::wait_vblank(m)) {
    return false;
  }
  m.regs->ax = 0;
  scroll_layer_2(m, 0);
  if (!fill_screen_map(m, 1, 0x01FF) || !advance_progress(m)) return false;
  if (!field(m, initialize_map_npcs_core) || !field_frame(m)) return false;
  return counted(m, 16, [&](std::uint16_t) {
    return palette_step(m, step_selected_palettes_down_to_target_core, 0, 15) && field_frame(m) &&
           wait_frames(m, 7);
  });
}

}  // namespace

// Record 1's position is used whatever the record holds: the grid flashes there even when
// nobody stands in it.
void animate_intro_npc_grid_flash_core(Machine& m) {
  hooks::emit(hooks::Event::frame_wait, m, {2, 0, 0});
  if (!load_from(m, kBank3B, 0xBB48, 0x80, 17, 0xBB28, 13) || !sound_effect(m, 32)) return;
  if (!counted(m, 40, [&](std::uint16_t) { return flash_frame(m); })) return;
  palettes_to_targets(m);
}

void animate_intro_npc_grid_flash(Machine& m) {
  animate_intro_npc_grid_flash_core(m);
  near_return_in_scene_bank(m);
}

// A restart inside leaves the closing event unsent, as the cartridge's course ends there; the
// event's subscribers keep their state by session.
void animate_intro_screen_overlay_progress_core(Machine& m) {
  hooks::emit(hooks::Event::intro_overlay_progress, m, {1, 0, 0});
  if (!overlay_progress(m)) return;
  hooks::emit(hooks::Event::intro_overlay_progress, m, {0, 0, 0});
}

void animate_intro_screen_overlay_progress(Machine& m) {
  animate_intro_screen_overlay_progress_core(m);
  near_return_in_scene_bank(m);
}

// Stage 1 shows in every other frame from the second on; stage 2 plays its eight frames of
// eight field frames each.
void animate_intro_two_stage_sprite_effect_core(Machine& m) {
  if (!load_from(m, kBank3B, 0xE7DC, 0x80, 9, 0xE7BC, 11) || !sound_effect(m, 65)) return;
  if (!counted(m, 30, [&](std::uint16_t left) {
        if ((left & 1) != 0) {
          const std::uint8_t x = on_screen(m, 32, kViewX);
          const std::uint8_t y = on_screen(m, 104, kViewY);
          if (!sprite_grid(m, kBank3B, 0xE8FC, 2, 6, x, y, 0x1680)) return false;
        }
        return field_frame(m);
      })) {
    return;
  }
  if (!field_frame(m) || !sound_effect(m, 65)) return;
  if (!load_from(m, kBank3B, 0xE934, 0x80, 31, 0xE914, 11)) return;
  if (!counted_up(m, 64, [&](std::uint16_t n) {
        const std::uint8_t x = on_screen(m, 0, kViewX);
        const std::uint8_t y = on_screen(m, 112, kViewY);
        const auto words = static_cast<std::uint16_t>(0xED14 + ((n >> 3) & 7) * 48);
        return sprite_grid(m, kBank3B, words, 6, 4, x, y, 0x1680) && field_frame(m);
      })) {
    return;
  }
  (void)field_frame(m);
}

void animate_intro_two_stage_sprite_effect(Machine& m) {
  animate_intro_two_stage_sprite_effect_core(m);
  near_return_in_scene_bank(m);
}

void start_intro_upper_left_overlay_core(Machine& m) {
  if (!load_graphics(m, 0xBC14, 0x80, 16, 0xBBD4, 10)) return;
  m.wr16(m.regs->ss, kPreSpriteHandler, kUpperLeftHandler);
}

void start_intro_upper_left_overlay(Machine& m) {
  start_intro_upper_left_overlay_core(m);
  near_return_in_scene_bank(m);
}

// Four frames, each held for eight frames of the frame counter.
void draw_intro_upper_left_overlay_core(Machine& m) {
  m.set_al(kGraphicsBank);
  m.out8(0xC2, kGraphicsBank);
  const auto frame = static_cast<std::uint16_t>((m.rd16(m.regs->ss, kVblankCounter) >> 3) & 3);
  const std::uint8_t x = on_screen(m, 68, kViewX);
  const std::uint8_t y = on_screen(m, 92, kViewY);
  m.regs->ax = 0;
  (void)sprite_grid(m, kGraphicsSegment, static_cast<std::uint16_t>(0xBE14 + frame * 18), 3, 3, x,
                    y, 0x1480);
}

void draw_intro_upper_left_overlay(Machine& m) {
  draw_intro_upper_left_overlay_core(m);
  near_return_in_scene_bank(m);
}

void clear_intro_frame_callbacks_core(Machine& m) {
  m.regs->ax = computed::bit_xor<std::uint16_t>(m, m.regs->ax, m.regs->ax);
  const std::uint16_t ss = m.regs->ss;
  for (const std::uint16_t word : {kPreSpriteHandler, kPostSpriteHandler, kNpcHandler}) {
    m.wr16(ss, word, m.regs->ax);
  }
}

void clear_intro_frame_callbacks(Machine& m) {
  clear_intro_frame_callbacks_core(m);
  near_return_in_scene_bank(m);
}

}  // namespace tamrok::game
