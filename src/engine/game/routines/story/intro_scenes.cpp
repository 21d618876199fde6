// The story intro's scenes, bank 0x3C (0x3C3E6E-0x3C440D and 0x3C474A): five scenes opened by
// captions over the scrolling background, four of them going on in the game's own field (the
// view scrolling north, the player stepping with walkers about, the view scrolling east, a still
// view), the three painted panels the view climbs through, and the closing caption over black
// with the music fading. `intro_call` stands for the cartridge's near calls between the intro's
// routines, by their offsets.

#include "game/routines/field/field_loading/routines.h"
#include "game/routines/field/field_map/routines.h"
#include "game/routines/field/field_people/routines.h"
#include "game/routines/field/field_walk/routines.h"
#include "game/routines/field/story_state/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/story/intro.h"
#include "game/routines/story/intro_internal.h"
#include "game/routines/story/sound_driver.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kMapId = 0xD0DC;
constexpr std::uint16_t kPlayerX = 0xD0DD;
constexpr std::uint16_t kPlayerY = 0xD0DE;
constexpr std::uint16_t kFacing = 0xC810;
constexpr std::uint16_t kFirstMemberType = 0xD005;
constexpr std::uint16_t kVehicle = 0xD0D6;
constexpr std::uint16_t kScreen1ScrollX = 0xD511;
constexpr std::uint16_t kScreen1ScrollY = 0xD512;
constexpr std::uint16_t kScreen2ScrollX = 0xD513;
constexpr std::uint16_t kScreen2ScrollY = 0xD514;
constexpr std::uint16_t kViewX = 0xD59D;
constexpr std::uint16_t kViewY = 0xD59F;
constexpr std::uint16_t kPlayerPose = 0xD521;
constexpr std::uint16_t kPlayerSpriteX = 0xD522;
constexpr std::uint16_t kPlayerSpriteY = 0xD524;
constexpr std::uint16_t kWalkRate = 0xD528;
constexpr std::uint8_t kWalkersCounter = 0x0E;  // progress counter 14
constexpr std::uint16_t kBlankCell = 0x3FFF;    // tile 0x3FF, all colour 0

void scene_event(Machine& m, int phase) {
  hooks::emit(hooks::Event::intro_scene, m, {phase, 0, 0});
}

void add_byte(Machine& m, std::uint16_t address, int delta) {
  m.wr8(m.regs->ss, address, static_cast<std::uint8_t>(m.rd8(m.regs->ss, address) + delta));
}

void add_word(Machine& m, std::uint16_t address, int delta) {
  m.wr16(m.regs->ss, address, static_cast<std::uint16_t>(m.rd16(m.regs->ss, address) + delta));
}

// A field routine with CS = 0x5000; none of those the intro calls restarts the game (a restart
// inside a frame wait cancels the intro's fiber instead).
template <class Body>
void field_call(Machine& m, Body&& body) {
  (void)bank_call(m, kIntroFieldSegment, body);
}

// Tiles 512-639 cleared, ES given back.
void clear_caption_tiles(Machine& m) {
  auto& r = *m.regs;
  computed::push(m, r.es);
  r.es = 0;
  r.di = 0x8000;
  r.ax = computed::bit_xor<std::uint16_t>(m, r.ax, r.ax);
  r.cx = 0x800;
  computed::repeat_store_string<std::uint16_t>(m);
  r.es = computed::pop(m);
}

void scrolling_wait(Machine& m, std::uint16_t frames, std::uint16_t return_offset) {
  m.regs->cx = frames;
  intro_near_call(m, return_offset, wait_scrolling_intro_frames_core);
}

void caption(Machine& m, std::uint16_t record, std::uint16_t position, std::uint16_t delay,
             std::uint16_t return_offset) {
  m.regs->bp = record;
  m.regs->bx = position;
  intro_near_call(m, return_offset,
                  [delay](Machine& mm) { reveal_intro_scene_strip_with_delay(mm, delay); });
}

// The common opening of scenes 2-5: screen 2 and the caption tiles clear, the background faded
// in from white, 30 frames of it scrolling.
void start_intro_caption(Machine& m) {
  auto& r = *m.regs;
  scene_event(m, 1);
  intro_fill_screen(m, 1, kBlankCell);
  clear_caption_tiles(m);
  r.ax = 0;
  r.cx = 16;
  r.dx = 0x0FFF;
  r.di = 0xC400;
  fill_palette_core(m);  // white
  intro_display_on(m);
  load_intro_background_core(m);
  intro_call(m, 0x499B, kIntroNoReturnOffset);
  scrolling_wait(m, 30, kIntroNoReturnOffset);
}

// A scene's captions end: 75 frames of scrolling, then the fade to white.
void end_captions(Machine& m, std::uint16_t frames) {
  scrolling_wait(m, frames, kIntroNoReturnOffset);
  intro_call(m, 0x4A37, kIntroNoReturnOffset);
}

void place_field(Machine& m, std::uint8_t map, std::uint8_t x, std::uint8_t y, std::uint8_t facing,
                 std::uint8_t member_type) {
  const std::uint16_t ss = m.regs->ss;
  m.wr8(ss, kMapId, map);
  m.wr8(ss, kPlayerX, x);
  m.wr8(ss, kPlayerY, y);
  m.wr8(ss, kFacing, facing);
  m.wr8(ss, kFirstMemberType, member_type);
  m.wr8(ss, kVehicle, 0);
  field_call(m, initialize_field_display_core);
  scene_event(m, 4);
}

void set_intro_field(Machine& m, std::uint8_t map, std::uint8_t x, std::uint8_t y,
                     std::uint8_t member_type) {
  place_field(m, map, x, y, 2, member_type);
}

void set_intro_walker(Machine& m, std::uint8_t npc, std::uint8_t state, std::uint8_t cells,
                      bool leftward) {
  auto& r = *m.regs;
  m.set_al(npc);
  field_call(m, npc_record_pointer_core);
  m.wr8(r.ss, r.si, state);
  m.wr8(r.ss, static_cast<std::uint16_t>(r.si + 14), cells);
  r.ax = leftward ? 0xFFFF : 0;
  m.wr16(r.ss, static_cast<std::uint16_t>(r.si + 10), r.ax);
  r.ax = leftward ? 0 : 1;
  m.wr16(r.ss, static_cast<std::uint16_t>(r.si + 12), r.ax);
}

// Field frames with the player's pose 9 or 11, switching every 2^shift frames of the count.
void animate_intro_walkers(Machine& m, std::uint16_t frames, unsigned shift) {
  auto& r = *m.regs;
  r.cx = frames;
  do {
    computed::push(m, r.cx);
    r.ax = static_cast<std::uint16_t>((r.cx & 0xFF00) | 9 | (((m.cl() >> shift) & 1) * 2));
    m.wr8(r.ss, kPlayerPose, m.al());
    intro_near_call(m, kIntroNoReturnOffset, present_intro_field_frame_core);
    r.cx = computed::pop(m);
  } while (--r.cx != 0);
}

void set_walkers_counter(Machine& m, std::uint8_t value) {
  m.set_al(kWalkersCounter);
  m.set_dl(value);
  field_call(m, write_packed_progress_core);
}

void walkers_appear(Machine& m, std::uint8_t value) {
  set_walkers_counter(m, value);
  field_call(m, initialize_map_npcs_core);
}

// Four steps the way the player faces; the keys the steps' frames read can skip, too.
void forced_steps(Machine& m) {
  auto& r = *m.regs;
  r.cx = 4;
  do {
    computed::push(m, r.cx);
    field_call(m, force_player_step_core);
    r.ax = computed::bit_and<std::uint16_t>(m, m.rd16(r.ss, kIntroHeldKeys), 0x0E);
    if (r.ax != 0) {
      r.cs = kIntroSegment;
      r.ip = kIntroSkipTarget;
      throw IntroAbort{};
    }
    r.cx = computed::pop(m);
  } while (--r.cx != 0);
}

// Scene 5's steps, which the cartridge holds twice (its routine and `intro_call`'s copy).
void fifth_caption_scene(Machine& m) {
  start_intro_caption(m);
  caption(m, 0x46E8, 0x0704, 2, kIntroNoReturnOffset);
  caption(m, 0x46F0, 0x0A08, 2, kIntroNoReturnOffset);
  end_captions(m, 60);
  intro_fill_screen(m, 1, kBlankCell);
}

}  // namespace

void run_intro_field_scene_core(Machine& m) {
  auto& r = *m.regs;
  scene_event(m, 1);
  intro_fill_screen(m, 1, kBlankCell);
  clear_caption_tiles(m);
  intro_display_on(m);
  intro_near_call(m, 0x3EAE, load_intro_background_core);
  intro_call(m, 0x49C2, 0x3EB1);
  scrolling_wait(m, 30, 0x3EB7);
  caption(m, 0x46C0, 0x0802, 2, 0x3EC1);
  scrolling_wait(m, 75, 0x3EC7);
  intro_call(m, 0x4A37, 0x3ECA);
  place_field(m, 0xC9, 0x11, 0x1B, 1, 0xAD);
  m.wr8(r.ss, kWalkRate, 2);
  // The view climbs one pixel a frame for 160 frames, a map row drawn ahead every 16.
  for (r.cx = 0; r.cx < 160; r.cx = static_cast<std::uint16_t>(r.cx + 1)) {
    computed::push(m, r.cx);
    if ((r.cx & 0x0F) == 0) {
      field_call(m, draw_map_top_edge_core);
      add_byte(m, kPlayerY, -1);
    }
    add_byte(m, kScreen1ScrollY, -1);
    add_byte(m, kScreen2ScrollY, -1);
    add_word(m, kViewY, -1);
    r.cx = m.rd16(r.ss, r.sp);
    if (r.cx < 16) {
      intro_palette_step(m, palette_step_toward_core);  // the white fades into the field's colours
    } else if (r.cx >= 0x80 && (r.cx & 1) == 0) {
      intro_palette_step(m, brighten_palette_step_core);  // and back to white at the end
    }
    intro_near_call(m, 0x3F49, present_intro_field_frame_core);
    r.cx = computed::pop(m);
  }
  intro_fill_screen(m, 1, kBlankCell);
}

void run_intro_field_scene(Machine& m) {
  intro_native(m, run_intro_field_scene_core);
}

void run_intro_second_field_scene_core(Machine& m) {
  start_intro_caption(m);
  caption(m, 0x46C8, 0x0802, 2, kIntroNoReturnOffset);
  end_captions(m, 75);
  set_intro_field(m, 0xCA, 0x15, 0x27, 0x96);
  intro_near_call(m, 0x3FF0, fade_intro_field_to_target_core);
  forced_steps(m);
  m.regs->cx = 30;
  intro_near_call(m, 0x400F, wait_intro_frames_core);
  walkers_appear(m, 1);
  set_intro_walker(m, 0, 0xC0, 3, false);
  set_intro_walker(m, 1, 0xC0, 3, false);
  animate_intro_walkers(m, 32, 5);
  walkers_appear(m, 2);
  set_intro_walker(m, 0, 0xC0, 2, false);
  set_intro_walker(m, 1, 0xC0, 2, false);
  set_intro_walker(m, 2, 0xC4, 2, true);
  animate_intro_walkers(m, 96, 4);
  set_intro_walker(m, 0, 0xC0, 1, false);
  set_intro_walker(m, 1, 0xC0, 1, false);
  set_intro_walker(m, 2, 0xC4, 1, true);
  animate_intro_walkers(m, 32, 5);
  intro_near_call(m, 0x4174, brighten_intro_field_core);
  set_walkers_counter(m, 0);
  intro_fill_screen(m, 1, kBlankCell);
}

void run_intro_second_field_scene(Machine& m) {
  intro_native(m, run_intro_second_field_scene_core);
}

void run_intro_third_field_scene_core(Machine& m) {
  auto& r = *m.regs;
  start_intro_caption(m);
  caption(m, 0x46D0, 0x0803, 2, kIntroNoReturnOffset);
  end_captions(m, 75);
  set_intro_field(m, 0xCB, 0x11, 0x14, 0xAF);
  m.wr16(r.ss, kPlayerSpriteX, 0x00E0);
  m.wr16(r.ss, kPlayerSpriteY, 0x00A0);
  intro_near_call(m, 0x422A, fade_intro_field_to_target_core);
  // The view moves east one pixel every fourth count, a map column drawn ahead every 64.
  for (r.cx = 0; r.cx < 0x200; r.cx = static_cast<std::uint16_t>(r.cx + 1)) {
    computed::push(m, r.cx);
    if ((r.cx & 3) == 0) {
      r.cx &= 0x3C;
      if (r.cx == 0) {
        field_call(m, draw_map_right_edge_core);
        add_byte(m, kPlayerX, 1);
      }
      add_byte(m, kScreen1ScrollX, 1);
      add_byte(m, kScreen2ScrollX, 1);
      add_word(m, kViewX, 1);
      present_intro_field_frame_core(m);
    }
    r.cx = computed::pop(m);
  }
  r.cx = 107;
  wait_intro_field_frames_core(m);
  intro_near_call(m, 0x4267, brighten_intro_field_core);
  intro_fill_screen(m, 1, kBlankCell);
}

void run_intro_third_field_scene(Machine& m) {
  intro_native(m, run_intro_third_field_scene_core);
}

void run_intro_fourth_field_scene_core(Machine& m) {
  start_intro_caption(m);
  caption(m, 0x46D8, 0x0707, 2, kIntroNoReturnOffset);
  caption(m, 0x46E0, 0x0A01, 2, kIntroNoReturnOffset);
  end_captions(m, 75);
  set_intro_field(m, 0xCC, 0x13, 0x10, 0xAD);
  m.wr8(m.regs->ss, kPlayerPose, 0x11);
  intro_near_call(m, 0x4316, fade_intro_field_to_target_core);
  m.regs->cx = 150;
  intro_near_call(m, 0x431C, wait_intro_frames_core);
  intro_near_call(m, 0x431F, brighten_intro_field_core);
  intro_fill_screen(m, 1, kBlankCell);
}

void run_intro_fourth_field_scene(Machine& m) {
  intro_native(m, run_intro_fourth_field_scene_core);
}

void run_intro_fifth_caption_scene_core(Machine& m) {
  fifth_caption_scene(m);
}

void run_intro_fifth_caption_scene(Machine& m) {
  intro_native(m, run_intro_fifth_caption_scene_core);
}

void run_intro_scroll_panels_core(Machine& m) {
  auto& r = *m.regs;
  scene_event(m, 5);
  intro_scroll_reset(m);
  m.set_al(0xE7);
  m.out8(0xC2, 0xE7);
  r.ds = 0x2000;
  r.ax = 0;
  r.cx = 4;
  r.si = 0x0730;
  r.di = 0xC600;
  copy_palettes_core(m);
  // The last panel shown whole; the view then climbs through the other two and back to it.
  r.cx = 3;
  m.wr16(r.ss, kIntroSceneIndex, 3);
  load_intro_scene_tiles_core(m);
  draw_intro_scene_tilemap_core(m);
  r.cx = 2;
  while (true) {
    m.wr16(r.ss, kIntroSceneIndex, r.cx);
    computed::push(m, r.cx);
    load_intro_scene_tiles_core(m);
    r.cx = 18;
    do {
      m.wr16(r.ss, kIntroSceneRow, r.cx);
      computed::push(m, r.cx);
      draw_intro_scene_strip_core(m);
      r.ax = 0;
      r.cx = 4;
      palette_step_toward_core(m);
      r.cx = 16;
      do {
        computed::push(m, r.cx);
        intro_near_call(m, 0x47A0, intro_wait_frame_core);
        dma_palettes_core(m);
        r.cx = m.rd16(r.ss, r.sp);
        if ((r.cx & 1) != 0) {  // the port moves through AL, which the closing fade keeps
          m.set_al(static_cast<std::uint8_t>(m.in8(0x11) - 1));
          m.out8(0x11, m.al());
        }
        r.cx = computed::pop(m);
      } while (--r.cx != 0);
      r.cx = computed::pop(m);
    } while (--r.cx != 0);
    r.cx = computed::pop(m);
    if (r.cx == 0) break;
    r.cx = static_cast<std::uint16_t>(r.cx - 1);
  }
  intro_fade(m, brighten_palette_step_core, 4, false, 0x4A29);
}

void run_intro_scroll_panels(Machine& m) {
  intro_native(m, run_intro_scroll_panels_core);
}

void show_intro_closing_scene_core(Machine& m) {
  auto& r = *m.regs;
  scene_event(m, 1);
  intro_scroll_reset(m);
  r.ax = 2;
  r.cx = 0x0201;
  (void)bank_call(m, kIntroSoundSegment, sound_channel_reset_entry_core);  // the music fades
  auto fade = hooks::EventScope::open(m, hooks::Event::intro_closing_scene, {1, 0, 0}, {0, 0, 0});
  intro_call(m, 0x49E9, 0x43C7);
  intro_fill_screen(m, 0, kBlankCell);
  clear_caption_tiles(m);
  caption(m, 0x46F8, 0x0804, 4, 0x43F3);  // its colours show on the black screen
  r.cx = 75;
  intro_near_call(m, 0x43F9, wait_intro_frames_core);
  intro_call(m, 0x49E9, 0x43FC);
  intro_fill_screen(m, 1, kBlankCell);
  fade.dismiss();
  hooks::emit(hooks::Event::intro_closing_scene, m, {0, 0, 0});
}

void show_intro_closing_scene(Machine& m) {
  intro_native(m, show_intro_closing_scene_core);
}

void intro_call(Machine& m, std::uint16_t target, std::uint16_t return_offset) {
  void (*body)(Machine&) = nullptr;
  switch (target) {
    case 0x3E6E:
      body = run_intro_field_scene_core;
      break;
    case 0x3F63:
      body = run_intro_second_field_scene_core;
      break;
    case 0x418F:
      body = run_intro_third_field_scene_core;
      break;
    case 0x4279:
      body = run_intro_fourth_field_scene_core;
      break;
    case 0x4331:
      body = fifth_caption_scene;
      break;
    case 0x43AE:
      body = show_intro_closing_scene_core;
      break;
    case 0x474A:
      body = run_intro_scroll_panels_core;
      break;
    default:
      break;
  }
  const IntroFadeRow* fade = intro_fade_row(target);
  intro_near_call(m, return_offset, [&](Machine& mm) {
    if (body != nullptr) body(mm);
    if (fade != nullptr) run_intro_fade(mm, *fade);
  });
}

}  // namespace tamrok::game
