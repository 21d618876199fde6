// The story intro's frame pacing, bank 0x3C (0x3C473B and 0x3C489A-0x3C4A5E): the intro frame with
// its skip test, the counted waits (one scrolling the caption background a pixel every fourth
// frame), the field frames the intro presents with the player and the walkers, and the family of
// sixteen-step palette fades. Every intro frame passes through `intro_wait_frame_core`, so Start,
// A or B held in any of them abandons the intro for the title screen's closing sequence.

#include "game/routines/field/field_people/routines.h"
#include "game/routines/field/field_sprites/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/story/intro.h"
#include "game/routines/story/intro_internal.h"
#include "game/runtime/body_helpers.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kSkipKeys = 0x000E;  // Start, A, B
constexpr std::uint16_t kBackgroundScrollPort = 0x10;

// The cartridge's return offsets of the calls inside the intro frame and the waits.
constexpr std::uint16_t kAfterWaitVblank = 0x48A0;
constexpr std::uint16_t kAfterReadKeypad = 0x48A5;
constexpr std::uint16_t kPlainWaitCall = 0x48B3;
constexpr std::uint16_t kScrollingWaitCall = 0x48BC;
constexpr std::uint16_t kFieldFadeWaitCall = 0x48EE;
constexpr std::uint16_t kBrightenFirstFrame = 0x4917;
constexpr std::uint16_t kBrightenSecondFrame = 0x491A;
constexpr std::uint16_t kPresentWaitCall = 0x493F;
constexpr std::uint16_t kFieldWaitCall = 0x4966;

// A far call of a library routine through the fiber, its return offset in the stack slot the
// call used rewritten to the cartridge's, as the cartridge's own CALL FAR leaves it.
void pacing_library_call(Machine& m, std::uint16_t offset, std::uint16_t return_offset) {
  m.call_far(kIntroLibrarySegment, offset);
  const std::uint16_t slot = static_cast<std::uint16_t>(m.regs->sp - 4);
  m.wr8(m.regs->ss, slot, static_cast<std::uint8_t>(return_offset));
  m.wr8(m.regs->ss, static_cast<std::uint16_t>(slot + 1),
        static_cast<std::uint8_t>(return_offset >> 8));
}

// LOOP's count down, no flags; true while CX is not 0.
bool pacing_loop(Machine& m) {
  m.regs->cx = static_cast<std::uint16_t>(m.regs->cx - 1);
  return m.regs->cx != 0;
}

// DEC CX; JNZ: true while CX is not 0.
bool pacing_count_down(Machine& m) {
  m.regs->cx = computed::increment<std::uint16_t>(m, m.regs->cx, true);
  return m.regs->cx != 0;
}

void scroll_background_step(Machine& m) {
  auto& r = *m.regs;
  r.ax = computed::bit_and<std::uint16_t>(m, m.rd16(r.ss, kIntroFrameCounter), 0xFF03);
  computed::test<std::uint8_t>(m, m.al(), 3);
  if ((r.ax & 3) != 0) return;
  m.set_al(m.in8(kBackgroundScrollPort));
  m.set_al(computed::increment<std::uint8_t>(m, m.al(), false));
  m.out8(kBackgroundScrollPort, m.al());
}

void counted_intro_wait(Machine& m, bool scrolling) {
  computed::push(m, m.regs->ax);
  do {
    intro_near_call(m, scrolling ? kScrollingWaitCall : kPlainWaitCall, intro_wait_frame_core);
    if (scrolling) scroll_background_step(m);
  } while (pacing_count_down(m));
  m.regs->ax = computed::pop(m);
}

// Field display on with both screens and sprites, over background colour 0xF1.
void field_display_on(Machine& m) {
  m.regs->ax = 0xF107;
  m.out8(0x00, 0x07);
  m.out8(0x01, 0xF1);
}

// The field frame presented: sprites, the VBlank's field upload for one intro frame.
void present_field_frame(Machine& m, std::uint16_t wait_offset) {
  menu_save(m);
  intro_field_routines(m);
  m.wr8(m.regs->ss, kIntroFieldUpload, 1);
  intro_near_call(m, wait_offset, intro_wait_frame_core);
  m.wr8(m.regs->ss, kIntroFieldUpload, 0);
  menu_restore(m);
}

constexpr IntroFadeRow kFades[] = {
    {0x499B, palette_step_toward_core, 4, true, 0x49B4},
    {0x49C2, palette_step_toward_core, 6, true, 0x49DB},
    {0x49E9, darken_palette_step_core, 8, false, 0x4A02},
    {0x4A10, brighten_palette_step_core, 4, false, 0x4A29},
    {0x4A37, brighten_palette_step_core, 4, true, 0x4A50},
};

void fade_native(Machine& m, std::uint16_t offset) {
  const IntroFadeRow* row = intro_fade_row(offset);
  intro_native(m, [row](Machine& mm) { run_intro_fade(mm, *row); });
}

}  // namespace

void intro_palette_step(Machine& m, void (*step)(Machine&)) {
  m.regs->ax = 0;
  m.regs->cx = 16;
  step(m);
}

void intro_fill_screen(Machine& m, std::uint16_t screen, std::uint16_t cell) {
  auto& r = *m.regs;
  r.ax = screen;
  r.cx = 0x2020;
  r.dx = cell;
  r.bx = 0;
  fill_screen_rect_core(m);
}

void intro_scroll_reset(Machine& m) {
  m.regs->ax = 0;
  for (std::uint16_t port = 0x10; port <= 0x13; ++port) m.out8(port, 0);
}

void intro_display_on(Machine& m) {
  m.regs->ax = 0xF103;
  m.out8(0x00, 0x03);
  m.out8(0x01, 0xF1);
  intro_scroll_reset(m);
}

void intro_wait_frame_core(Machine& m) {
  auto& r = *m.regs;
  computed::push(m, r.ax);
  pacing_library_call(m, 0x0009, kAfterWaitVblank);  // wait_vblank
  pacing_library_call(m, 0x005C, kAfterReadKeypad);  // read_keypad
  r.ax = computed::bit_and<std::uint16_t>(m, r.ax, kSkipKeys);
  if (r.ax != 0) {
    r.cs = kIntroSegment;
    r.ip = kIntroSkipTarget;
    throw IntroAbort{};
  }
  r.ax = computed::pop(m);
}

void wait_intro_frame(Machine& m) {
  intro_native(m, intro_wait_frame_core);
}

void wait_intro_frames_core(Machine& m) {
  counted_intro_wait(m, false);
}

void wait_intro_frames(Machine& m) {
  intro_native(m, wait_intro_frames_core);
}

void wait_scrolling_intro_frames_core(Machine& m) {
  counted_intro_wait(m, true);
}

void wait_scrolling_intro_frames(Machine& m) {
  intro_native(m, wait_scrolling_intro_frames_core);
}

void advance_intro_background_scroll_core(Machine& m) {
  scroll_background_step(m);
}

void advance_intro_background_scroll(Machine& m) {
  advance_intro_background_scroll_core(m);
  if (m.regs->cs == kIntroSegment) computed::near_return(m);
}

void intro_field_routines(Machine& m) {
  // None of the three waits or restarts the game, so CS always comes back.
  (void)bank_call(m, kIntroFieldSegment, draw_player_sprite_core);
  (void)bank_call(m, kIntroFieldSegment, advance_and_draw_npcs_core);
  (void)bank_call(m, kIntroFieldSegment, advance_player_animation_timers_core);
}

void present_intro_field_frame_core(Machine& m) {
  present_field_frame(m, kPresentWaitCall);
}

void present_intro_field_frame(Machine& m) {
  intro_native(m, present_intro_field_frame_core);
}

void wait_intro_field_frames_core(Machine& m) {
  do {
    present_field_frame(m, kFieldWaitCall);
  } while (pacing_loop(m));
}

void wait_intro_field_frames(Machine& m) {
  intro_native(m, wait_intro_field_frames_core);
}

void fade_intro_field_to_target_core(Machine& m) {
  menu_save(m);
  field_display_on(m);
  m.regs->cx = 16;
  do {
    computed::push(m, m.regs->cx);
    intro_palette_step(m, palette_step_toward_core);
    intro_field_routines(m);
    intro_near_call(m, kFieldFadeWaitCall, intro_wait_frame_core);
    dma_palettes_core(m);
    m.regs->cx = computed::pop(m);
  } while (pacing_loop(m));
  menu_restore(m);
}

void fade_intro_field_to_target(Machine& m) {
  intro_native(m, fade_intro_field_to_target_core);
}

void brighten_intro_field_core(Machine& m) {
  menu_save(m);
  field_display_on(m);
  m.regs->cx = 16;
  do {
    computed::push(m, m.regs->cx);
    intro_palette_step(m, brighten_palette_step_core);
    // The VBlank's field upload carries the palettes: no upload of its own.
    intro_near_call(m, kBrightenFirstFrame, present_intro_field_frame_core);
    intro_near_call(m, kBrightenSecondFrame, present_intro_field_frame_core);
    m.regs->cx = computed::pop(m);
  } while (pacing_loop(m));
  menu_restore(m);
}

void brighten_intro_field(Machine& m) {
  intro_native(m, brighten_intro_field_core);
}

void intro_fade(Machine& m, void (*step)(Machine&), std::uint16_t frames, bool scrolling,
                std::uint16_t return_offset) {
  menu_save(m);
  m.regs->cx = 16;
  do {
    computed::push(m, m.regs->cx);
    intro_palette_step(m, step);
    m.regs->cx = frames;
    intro_near_call(m, return_offset,
                    scrolling ? wait_scrolling_intro_frames_core : wait_intro_frames_core);
    dma_palettes_core(m);
    m.regs->cx = computed::pop(m);
  } while (pacing_loop(m));
  menu_restore(m);
}

const IntroFadeRow* intro_fade_row(std::uint16_t offset) {
  for (const IntroFadeRow& row : kFades) {
    if (row.offset == offset) return &row;
  }
  return nullptr;
}

void run_intro_fade(Machine& m, const IntroFadeRow& row) {
  intro_fade(m, row.step, row.frames, row.scrolling, row.return_offset);
}

void fade_scrolling_intro_in(Machine& m) {
  fade_native(m, 0x499B);
}

void fade_scrolling_intro_to_target(Machine& m) {
  fade_native(m, 0x49C2);
}

void darken_intro_scene(Machine& m) {
  fade_native(m, 0x49E9);
}

void brighten_intro_scene(Machine& m) {
  fade_native(m, 0x4A10);
}

void brighten_scrolling_intro_scene(Machine& m) {
  fade_native(m, 0x4A37);
}

}  // namespace tamrok::game
