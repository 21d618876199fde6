// The prologue, bank 0x3C (0x3C440E): the two-layer picture of bank 0xE8 a new game opens with.
// The back layer fades in, the front layer (the prologue's text) is uncovered line by line by
// growing the screen-2 window downward, held, and faded out. A new press of A cuts the uncovering
// and the hold short, leaving their loop counter on the stack; the save frame's SP, kept in word
// 0xC818, takes it back at the end.

#include "game/routines/menus/library/routines.h"
#include "game/routines/story/title.h"
#include "game/routines/story/title_internal.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

// The file's steps live beside the shared ones, whose names they see before the natives'.
namespace title_steps {
namespace {

constexpr std::uint8_t kPrologueBank = 0xE8;
constexpr std::uint16_t kSavedStack = 0xC818;

// The picture's tiles, palettes and maps, port 0xC2 written again before each group.
void load_prologue_picture(Machine& m) {
  constexpr PictureLayer kLayers[] = {{0, 0x01F8, 0x84C0, 0, 4, 0x8440, 0, 0xC3C0},
                                      {0x0200, 0x58, 0xC830, 4, 4, 0xC7B0, 1, 0xD330}};
  for (const PictureLayer& layer : kLayers) {
    map_bank(m, kPrologueBank);
    load_layer_graphics(m, layer);
    map_bank(m, kPrologueBank);
    draw_layer_map(m, layer);
  }
}

// The uncovering: every four frames the window's bottom line one lower.
KeyWait uncover_prologue(Machine& m) {
  auto& r = *m.regs;
  r.cx = 144;
  do {
    computed::push(m, r.cx);
    if (!library_wait_frames(m, 4)) return KeyWait::restarted;
    m.set_al(static_cast<std::uint8_t>(m.in8(0x0B) + 1));
    m.out8(0x0B, m.al());
    if (const KeyWait seen = read_keys_for_a(m); seen != KeyWait::ran) {
      return seen;  // a cut leaves the counter on the stack
    }
    r.cx = computed::pop(m);
  } while (--r.cx != 0);
  return KeyWait::ran;
}

// The prologue up to its save frame's release; false when the game was restarted.
bool play_prologue(Machine& m) {
  auto& r = *m.regs;
  r.ax = 0;
  r.cx = 16;
  r.dx = 0;
  r.di = kWorkingPalettes;
  fill_palette_core(m);
  r.ax = 1;
  r.cx = 0x2020;
  r.dx = 0x2800;
  r.bx = 0;
  fill_screen_rect_core(m);
  if (!library_wait_vblank(m)) return false;
  dma_palettes_core(m);
  r.ax = 0xF023;
  m.out8(0x00, 0x23);
  m.out8(0x01, 0xF0);
  r.ax = 0;
  for (const std::uint16_t port : {0x10, 0x11, 0x12, 0x13, 0x08, 0x09}) m.out8(port, 0);
  r.ax = 0x00DF;
  m.out8(0x0A, 0xDF);
  m.out8(0x0B, 0x00);  // the window one line high
  load_prologue_picture(m);
  if (!reported_fade(m, palette_step_up_toward_core, 8, true, Report::after_upload)) return false;
  hooks::emit(hooks::Event::intro_scene, m, {7, 0, 0});
  if (uncover_prologue(m) == KeyWait::restarted) return false;
  r.ax = 0xF003;
  m.out8(0x00, 0x03);  // the window off: both layers whole
  m.out8(0x01, 0xF0);
  hooks::emit(hooks::Event::intro_scene, m, {8, 0, 0});
  if (wait_frames_reading_a(m, 300, true) == KeyWait::restarted) return false;
  hooks::emit(hooks::Event::intro_scene, m, {9, 0, 0});
  if (!reported_fade(m, darken_palette_step_core, 16, false, Report::before_wait)) return false;
  return library_wait_frames(m, 30);
}

}  // namespace
}  // namespace title_steps

void prologue(Machine& m) {
  auto scope = hooks::EventScope::open(m, hooks::Event::intro_scene, {6, 0, 0}, {0, 0, 0});
  menu_save(m);
  m.wr16(m.regs->ss, title_steps::kSavedStack, m.regs->sp);
  if (!title_steps::play_prologue(m)) return;
  m.regs->sp = m.rd16(m.regs->ss, title_steps::kSavedStack);
  menu_restore(m);
  computed::far_return(m);
  scope.dismiss();
  hooks::emit(hooks::Event::intro_scene, m, {0, 0, 0});
}

}  // namespace tamrok::game
