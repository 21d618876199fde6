// The event commands that flash, shake and darken the field, bank 0x35 (0x35870D-0x3587F1 and
// 0x358832-0x35886B): the backdrop flash, the earthquake with the map border a shake reveals,
// the removal of the first two people, the message speed, the endless field frames, and the
// darkening of the working palettes step by step.

#include "game/routines/field/field_frame/routines.h"
#include "game/routines/field/field_map/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/scripts/event_commands/event_internal.h"
#include "game/routines/scripts/event_commands/routines.h"
#include "game/routines/story/scene_commands.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

using namespace event_commands;

namespace {

constexpr std::uint16_t kPlayerX = 0xD0DD;
constexpr std::uint16_t kPlayerY = 0xD0DE;
constexpr std::uint16_t kMessageSpeed = 0xD0E6;
constexpr std::uint16_t kScreen1Scroll = 0xD511;
constexpr std::uint8_t kDisplayControl = 0x00;
constexpr std::uint8_t kBackdrop = 0x01;
constexpr std::uint8_t kFlashBackdrop = 0xF2;  // palette 15, colour 2

bool wait_frames_of(Machine& m, std::uint16_t frames) {
  m.regs->cx = frames;
  return bank_call(m, kLibrarySegment, wait_frames_core);
}

// AL to the display control, AH to the backdrop.
void show(Machine& m) {
  m.out8(kDisplayControl, m.al());
  m.out8(kBackdrop, m.ah());
}

void flash(Machine& m) {
  hooks::emit(hooks::Event::frame_wait, m, {2, 0, 0});
  menu_save(m);
  m.regs->ax = static_cast<std::uint16_t>(m.in8(kBackdrop) << 8 | m.in8(kDisplayControl));
  computed::push(m, m.regs->ax);
  m.set_ah(kFlashBackdrop);
  show(m);
  m.regs->cx = 4;
  do {
    computed::push(m, m.regs->cx);
    computed::push(m, m.regs->ax);
    if (!wait_frames_of(m, 4)) return;
    m.set_al(0);  // every layer off: the backdrop alone shows
    show(m);
    if (!wait_frames_of(m, 4)) return;
    m.regs->ax = computed::pop(m);
    show(m);
    m.regs->cx = computed::pop(m);
  } while (--m.regs->cx != 0);  // LOOP: no flags
  m.regs->ax = computed::pop(m);
  show(m);
  menu_restore(m);
}

// Map cell (x, y), each wrapped to 8 bits.
std::uint16_t cell(int x, int y) {
  return static_cast<std::uint16_t>((y & 0xFF) << 8 | (x & 0xFF));
}

// The rows above and below and the columns left and right of the screen, which a shake of up to
// 8 pixels brings into view.
void draw_quake_border(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const int x = m.rd8(ss, kPlayerX);
  const int y = m.rd8(ss, kPlayerY);
  const std::uint16_t s = m.rd16(ss, kScreen1Scroll);
  const auto columns = [s](std::uint16_t bias) {
    return static_cast<std::uint16_t>((static_cast<std::uint16_t>(s + bias) >> 2) & 0x003C);
  };
  const auto rows = [s](std::uint16_t bias) {
    return static_cast<std::uint16_t>((static_cast<std::uint16_t>(s - bias) >> 5) & 0x0780);
  };
  constexpr std::uint16_t kRow = 0x0110;     // 1 row of 16 cells
  constexpr std::uint16_t kColumn = 0x0B01;  // 11 rows of 1 cell
  draw_map_rectangle_core(m, cell(x - 7, y - 5), rows(0x1000) | columns(0xF8), kRow);
  draw_map_rectangle_core(m, cell(x - 7, y + 5), rows(0x7000) | columns(0xF8), kRow);
  draw_map_rectangle_core(m, cell(x - 8, y - 4), rows(0) | columns(0xE8), kColumn);
  draw_map_rectangle_core(m, cell(x + 8, y - 4), rows(0) | columns(0xE8), kColumn);
}

void earthquake(Machine& m) {
  hooks::emit(hooks::Event::frame_wait, m, {2, 0, 0});
  menu_save(m);
  draw_quake_border(m);
  if (!shake_both_screens(m)) return;
  menu_restore(m);
}

void empty_first_two_npcs(Machine& m) {
  menu_save(m);
  m.set_al(kEmptyRecord);
  m.regs->si = kNpcRecords;
  m.wr8(m.regs->ss, m.regs->si, m.al());
  m.regs->si = computed::add<std::uint16_t>(m, m.regs->si, kNpcRecordSize, 0);
  m.wr8(m.regs->ss, m.regs->si, m.al());
  menu_restore(m);
}

// Field frames until the game is reset: each one waits for its VBlank, so the host runs on.
void field_frames_forever(Machine& m) {
  for (;;) {
    update_field_frame_core(m);
    if (m.regs->cs != kFieldSegment) return;
  }
}

}  // namespace

void event_apply_screen_effect_core(Machine& m) {
  m.set_al(m.rd8(m.regs->ss, kEventArgument));
  computed::test<std::uint8_t>(m, m.al(), m.al());
  if (m.al() == 0) return flash(m);
  // The kinds are told apart by counting AL down, which leaves AL as the kinds that do nothing
  // return it.
  const auto next = [&m] {
    m.set_al(computed::increment<std::uint8_t>(m, m.al(), true));
    return m.al() == 0;
  };
  if (next()) return earthquake(m);
  if (next()) return;
  if (next()) return empty_first_two_npcs(m);
  if (next()) return;
  if (next()) {
    m.set_al(10);
    m.wr8(m.regs->ss, kMessageSpeed, m.al());
    return;
  }
  if (next()) return field_frames_forever(m);
}

void event_apply_screen_effect(Machine& m) {
  event_apply_screen_effect_core(m);
  return_to_field(m);
}

void event_freeze_and_darken_field_core(Machine& m) {
  m.regs->ax = 0;
  m.wr16(m.regs->ss, kPendingStep, m.regs->ax);
  m.set_al(1);
  m.wr8(m.regs->ss, kWalkRate, m.al());
  event_darken_field_palettes_core(m);
}

void event_freeze_and_darken_field(Machine& m) {
  event_freeze_and_darken_field_core(m);
  return_to_field(m);
}

void event_darken_field_palettes_core(Machine& m) {
  const std::uint8_t argument = m.al();
  m.regs->dx = computed::bit_and<std::uint16_t>(m, static_cast<std::uint16_t>(argument >> 4), 0x0F);
  m.set_cl(computed::bit_and<std::uint8_t>(m, argument, 0x0F));
  do {
    computed::push(m, m.regs->cx);
    m.regs->ax = 0;
    m.regs->cx = 15;  // palette 15 keeps its colours
    if (!bank_call(m, kLibrarySegment, darken_palette_step_core)) return;
    update_field_frame_core(m);
    if (m.regs->cs != kFieldSegment) return;
    m.regs->cx = m.regs->dx;
    if (m.regs->dx != 0 && !wait_frames_of(m, m.regs->dx)) return;
    m.regs->cx = computed::pop(m);
    m.set_cl(computed::increment<std::uint8_t>(m, m.cl(), true));
  } while (m.cl() != 0);
}

void event_darken_field_palettes(Machine& m) {
  event_darken_field_palettes_core(m);
  return_to_field(m);
}

}  // namespace tamrok::game
