// Story scenes that move the player and the field view, bank 0x3C (0x3C0109-0x3C028B and
// 0x3C0767-0x3C07D5): the turn through the facing table behind its code, the two scripted walks
// to a cell (rows first or columns first), the shake of both screens, and the pan of the view
// seven rows up and back.

#include "game/routines/field/field_map/routines.h"
#include "game/routines/field/field_walk/routines.h"
#include "game/routines/story/scene_commands.h"
#include "game/routines/story/scene_internal.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

using namespace scene;

namespace {

constexpr std::uint16_t kFacing = 0xC810;
constexpr std::uint16_t kWalking = 0xC811;
constexpr std::uint16_t kPlayerColumn = 0xD0DD;
constexpr std::uint16_t kPlayerRow = 0xD0DE;
constexpr std::uint16_t kScreen1ScrollY = 0xD512;
constexpr std::uint16_t kScreen2ScrollY = 0xD514;
constexpr std::uint16_t kPose = 0xD521;
constexpr std::uint16_t kPlayerSpriteY = 0xD524;
constexpr std::uint16_t kFacingTable = 0x0125;

// One leg of a walk: while the count (DH for rows, DL for columns) is not 0, a step toward it.
// A step counts whether or not the player could move.
bool walk_leg(Machine& m, bool rows) {
  for (;;) {
    const std::uint8_t left = rows ? m.dh() : m.dl();
    computed::test<std::uint8_t>(m, left, left);
    if (left == 0) return true;
    const bool back = (left & 0x80) != 0;
    const std::uint8_t rest = computed::increment<std::uint8_t>(m, left, !back);
    rows ? m.set_dh(rest) : m.set_dl(rest);
    const std::uint16_t direction = rows ? (back ? 1 : 0) : (back ? 2 : 3);
    computed::push(m, m.regs->dx);
    m.regs->bx = direction;
    if (!field(m, attempt_player_step_core)) return false;
    if (!field(m, finish_player_move_core)) return false;
    m.regs->dx = computed::pop(m);
  }
}

void walk_to(Machine& m, bool rows_first) {
  menu_save(m);
  m.set_al(m.rd8(m.regs->ss, kWalking));
  computed::push(m, m.regs->ax);
  m.wr8(m.regs->ss, kWalking, 1);
  m.set_bl(computed::subtract<std::uint8_t>(m, m.bl(), m.rd8(m.regs->ss, kPlayerColumn), 0));
  m.set_bh(computed::subtract<std::uint8_t>(m, m.bh(), m.rd8(m.regs->ss, kPlayerRow), 0));
  m.regs->dx = m.regs->bx;
  if (!walk_leg(m, rows_first)) return;
  if (!walk_leg(m, !rows_first)) return;
  m.regs->ax = computed::pop(m);
  m.wr8(m.regs->ss, kWalking, m.al());
  menu_restore(m);
}

// AL, AH to both screens' scroll ports, screen 1 first.
void scroll_both_screens(Machine& m) {
  m.out8(0x10, m.al());
  m.out8(0x11, m.ah());
  m.out8(0x12, m.al());
  m.out8(0x13, m.ah());
}

// AX = a random value from 0 to 16, less 8.
bool shake_offset(Machine& m) {
  m.regs->ax = 0x1000;
  if (!library(m, random_range_core)) return false;
  m.set_al(computed::subtract<std::uint8_t>(m, m.al(), 8, 0));
  return true;
}

}  // namespace

bool shake_both_screens(Machine& m) {
  m.regs->ax = static_cast<std::uint16_t>(m.in8(0x11) << 8 | m.in8(0x10));
  m.regs->bx = m.regs->ax;
  m.regs->cx = 30;
  do {
    computed::push(m, m.regs->cx);
    if (!shake_offset(m)) return false;
    m.set_dl(m.al());
    if (!shake_offset(m)) return false;
    m.set_dh(m.al());
    if (!wait_frames(m, 2)) return false;
    m.set_al(computed::add<std::uint8_t>(m, m.bl(), m.dl(), 0));
    m.set_ah(computed::add<std::uint8_t>(m, m.bh(), m.dh(), 0));
    scroll_both_screens(m);
    m.regs->cx = computed::pop(m);
  } while (--m.regs->cx != 0);  // LOOP: no flags
  m.regs->ax = m.regs->bx;
  scroll_both_screens(m);
  return true;
}

namespace {

// Sixteen field frames of a one-pixel pan: `up` scrolls the screens up and the view with them,
// the player's sprite down so that the player keeps the map cell.
bool pan_one_row(Machine& m, bool up) {
  const std::uint16_t ss = m.regs->ss;
  m.regs->cx = 16;
  do {
    computed::push(m, m.regs->cx);
    for (const std::uint16_t scroll : {kScreen1ScrollY, kScreen2ScrollY}) {
      m.wr8(ss, scroll, computed::increment<std::uint8_t>(m, m.rd8(ss, scroll), up));
    }
    m.wr16(ss, kViewY, computed::increment<std::uint16_t>(m, m.rd16(ss, kViewY), up));
    m.wr16(ss, kPlayerSpriteY,
           computed::increment<std::uint16_t>(m, m.rd16(ss, kPlayerSpriteY), !up));
    if (!field_frame(m)) return false;
    m.regs->cx = computed::pop(m);
  } while (--m.regs->cx != 0);  // LOOP: no flags
  m.wr8(ss, kPlayerRow, computed::increment<std::uint8_t>(m, m.rd8(ss, kPlayerRow), up));
  return true;
}

bool pan_seven_rows(Machine& m, bool up) {
  m.regs->cx = 7;
  do {
    computed::push(m, m.regs->cx);
    if (!field(m, up ? draw_map_top_edge_core : draw_map_bottom_edge_call_core)) return false;
    if (!pan_one_row(m, up)) return false;
    m.regs->cx = computed::pop(m);
  } while (--m.regs->cx != 0);
  return true;
}

}  // namespace

void turn_intro_player_from_facing_table_core(Machine& m) {
  m.regs->bx = m.rd8(m.regs->ss, kFacing);
  m.regs->bx = computed::shift_left(m, m.regs->bx, 1);
  m.set_al(m.rd8(m.regs->cs, static_cast<std::uint16_t>(kFacingTable + m.regs->bx)));
  m.wr8(m.regs->ss, kFacing, m.al());
  m.set_al(m.rd8(m.regs->cs, static_cast<std::uint16_t>(kFacingTable + 1 + m.regs->bx)));
  m.wr8(m.regs->ss, kPose, m.al());
}

void turn_intro_player_from_facing_table(Machine& m) {
  turn_intro_player_from_facing_table_core(m);
  near_return_in_scene_bank(m);
}

void move_intro_player_vertical_first_core(Machine& m) {
  walk_to(m, true);
}

void move_intro_player_vertical_first(Machine& m) {
  move_intro_player_vertical_first_core(m);
  far_return_in_scene_bank(m);
}

void move_intro_player_horizontal_first_core(Machine& m) {
  walk_to(m, false);
}

void move_intro_player_horizontal_first(Machine& m) {
  move_intro_player_horizontal_first_core(m);
  far_return_in_scene_bank(m);
}

// The scroll ports alone are displaced: the RAM copies the field uploads stay, and both screens
// end on screen 1's scroll.
void shake_intro_field_core(Machine& m) {
  hooks::emit(hooks::Event::frame_wait, m, {2, 0, 0});
  menu_save(m);
  for (const auto edge : {draw_map_top_edge_core, draw_map_bottom_edge_call_core,
                          draw_map_left_edge_call_core, draw_map_right_edge_core}) {
    if (!field(m, edge)) return;
  }
  if (!shake_both_screens(m)) return;
  menu_restore(m);
}

void shake_intro_field(Machine& m) {
  shake_intro_field_core(m);
  far_return_in_scene_bank(m);
}

void scroll_intro_field_up_and_back_core(Machine& m) {
  if (!pan_seven_rows(m, true)) return;
  if (!wait_frames(m, 75)) return;
  (void)pan_seven_rows(m, false);
}

void scroll_intro_field_up_and_back(Machine& m) {
  scroll_intro_field_up_and_back_core(m);
  near_return_in_scene_bank(m);
}

}  // namespace tamrok::game
