// The opening and the title screen, bank 0x3C (0x3C3CC0-0x3C3E6D): the still picture of bank 0xE7
// that fades in and out before every pass of the title loop and cannot be skipped, and the title
// screen that plays the story intro with its music. A skip of the intro (Start, A or B) and its
// normal end meet in the same closing sequence, which fades to black and takes SP back from word
// 0xC818, since a skip leaves everything pushed until then on the stack.

#include "game/routines/field/field_loading/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/story/intro.h"
#include "game/routines/story/intro_internal.h"
#include "game/routines/story/sound_driver.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kWantedMusic = 0xC820;
constexpr std::uint16_t kPlayingMusic = 0xC822;
constexpr std::uint8_t kIntroMusic = 0x92;
constexpr std::uint8_t kOpeningBank = 0xE7;

// The intro's steps, by their offsets in bank 0x3C, in the order the title screen plays them.
constexpr std::uint16_t kIntroSteps[] = {0x3E6E, 0x3F63, 0x418F, 0x4279, 0x4331, 0x474A, 0x43AE};

void title_wait_vblank(Machine& m) {
  m.call_far(kIntroLibrarySegment, 0x0009);
}

void title_wait_frames(Machine& m, std::uint16_t frames) {
  m.regs->cx = frames;
  (void)bank_call(m, kIntroLibrarySegment, wait_frames_core);
}

void black_working_palettes(Machine& m) {
  auto& r = *m.regs;
  r.ax = 0;
  r.cx = 16;
  r.dx = 0;
  r.di = 0xC400;
  fill_palette_core(m);
}

// Sixteen steps of the opening's fade, each `frames` frames long; the keys are read and left.
void opening_fade(Machine& m, void (*step)(Machine&), std::uint16_t frames) {
  auto& r = *m.regs;
  r.cx = 16;
  do {
    computed::push(m, r.cx);
    intro_palette_step(m, step);
    m.call_far(kIntroLibrarySegment, 0x005C);  // read_keypad
    title_wait_frames(m, frames);
    dma_palettes_core(m);
    r.cx = computed::pop(m);
  } while (--r.cx != 0);
}

// REP STOSW of AX at ES:DI, CX words, stepping by DF.
void store_words(Machine& m, std::uint16_t di, std::uint16_t value) {
  auto& r = *m.regs;
  r.di = di;
  r.ax = value;
  r.cx = 16;
  computed::repeat_store_string<std::uint16_t>(m);
}

// The code of 0x3C3D51: the music fades unless the panels were cut short, sixteen frames to
// black, and the save frame of the title screen taken off.
void closing_sequence(Machine& m) {
  auto& r = *m.regs;
  r.cs = kIntroSegment;
  m.wr8(r.ss, kIntroFieldUpload, 0);
  r.ax = m.rd16(r.ss, kIntroSceneIndex);
  r.ax = computed::bit_or<std::uint16_t>(m, r.ax, r.ax);
  if (r.ax == 0) {
    r.ax = 2;
    r.cx = 0x0101;
    (void)bank_call(m, kIntroSoundSegment, sound_channel_reset_entry_core);
  }
  r.cx = 16;
  do {
    computed::push(m, r.cx);
    intro_palette_step(m, darken_palette_step_core);
    title_wait_vblank(m);
    dma_palettes_core(m);
    r.cx = computed::pop(m);
    r.cx = computed::increment<std::uint16_t>(m, r.cx, true);
  } while (r.cx != 0);
  r.sp = m.rd16(r.ss, kIntroTitleStack);
  menu_restore(m);
}

}  // namespace

void opening(Machine& m) {
  auto& r = *m.regs;
  auto scope = hooks::EventScope::open(m, hooks::Event::intro_scene, {2, 0, 0}, {0, 0, 0});
  r.ax = 0;
  (void)bank_call(m, kIntroSoundSegment, sound_request_core);  // the music stops
  m.wr8(r.ss, kWantedMusic, 0);
  m.wr8(r.ss, kPlayingMusic, 0);
  black_working_palettes(m);
  title_wait_vblank(m);
  dma_palettes_core(m);
  r.ax = 0xF000;
  m.out8(0x00, 0x00);  // display off
  m.out8(0x01, 0xF0);
  intro_scroll_reset(m);
  m.set_al(kOpeningBank);
  m.out8(0xC2, kOpeningBank);
  r.ds = 0x2000;
  r.ax = 0;
  r.cx = 25;
  r.si = 0x0020;
  copy_tiles_core(m);
  r.ax = 0;
  r.cx = 4;
  r.si = 0;
  r.di = 0xC600;
  copy_palettes_core(m);
  r.si = 0x0340;
  r.ax = 0;
  r.cx = 0x121C;
  r.bx = 0;
  draw_tilemap_core(m);
  title_wait_vblank(m);
  r.ax = 0xF001;
  m.out8(0x00, 0x01);  // screen 1 on
  m.out8(0x01, 0xF0);
  opening_fade(m, palette_step_toward_core, 4);
  title_wait_frames(m, 75);
  opening_fade(m, darken_palette_step_core, 5);
  title_wait_frames(m, 30);
  computed::far_return(m);
  scope.dismiss();
  hooks::emit(hooks::Event::intro_scene, m, {0, 0, 0});
}

void title_screen(Machine& m) {
  auto& r = *m.regs;
  auto scope = hooks::EventScope::open(m, hooks::Event::intro_scene, {1, 0, 0}, {0, 0, 0});
  menu_save(m);
  (void)bank_call(m, kIntroFieldSegment, initialize_field_controls_core);
  m.wr16(r.ss, kIntroTitleStack, r.sp);
  // Tile 0x3FE solid colour 1, tile 0x3FF blank.
  r.es = 0;
  store_words(m, 0xBFC0, 0x1111);
  store_words(m, 0xBFE0, 0);
  intro_fill_screen(m, 0, 0x3FFE);
  intro_fill_screen(m, 1, 0x3FFF);
  black_working_palettes(m);
  intro_display_on(m);
  m.set_al(kIntroMusic);
  m.wr8(r.ss, kWantedMusic, kIntroMusic);  // the next frame wait starts it
  try {
    for (const std::uint16_t step : kIntroSteps) intro_call(m, step, kIntroNoReturnOffset);
  } catch (const IntroAbort&) {
    // The steps left are dropped; the closing sequence takes the stack back.
  }
  closing_sequence(m);
  computed::far_return(m);
  scope.dismiss();
  hooks::emit(hooks::Event::intro_scene, m, {0, 0, 0});
}

}  // namespace tamrok::game
