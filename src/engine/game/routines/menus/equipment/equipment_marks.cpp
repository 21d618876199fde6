// The equipment and refill screens' marks, bank 0x34 (0x343A93-0x343B32, 0x344A62-0x344A9F): the
// member-switch markers beside the review screen's member, their clearing on the edit screen,
// the edit screen's inventory arrow, and the instruction line of the refill and tower screens.

#include "game/routines/menus/equipment/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/runtime/computed.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kTableSegment = 0x9000;
constexpr std::uint16_t kLeftMarker = 0x3AA9;      // 2x2 map words in the code's own bank
constexpr std::uint16_t kRightMarker = 0x3AC7;     // the same
constexpr std::uint16_t kInventoryArrow = 0x3088;  // 0x9000: 2x2 map words
constexpr std::uint16_t kTwoByTwo = 0x0202;
constexpr std::uint16_t kBlankCell = 0x01FF;
constexpr std::uint16_t kInstructionCell = 0x1002;  // screen 1, row 16, column 2

// The 2x2 map words at segment:offset on screen AL of `ax` at `at`; DS kept.
void draw_block(Machine& m, std::uint16_t segment, std::uint16_t offset, std::uint16_t ax,
                std::uint16_t at) {
  computed::push(m, m.regs->ds);
  m.regs->ds = segment;
  m.regs->si = offset;
  m.regs->ax = ax;
  m.regs->cx = kTwoByTwo;
  m.regs->bx = at;
  draw_tilemap_core(m);
  m.regs->ds = computed::pop(m);
}

// 2x2 blank cells of screen 1 at `at`.
void clear_block(Machine& m, std::uint16_t at) {
  m.regs->ax = 1;
  m.regs->cx = kTwoByTwo;
  m.regs->dx = kBlankCell;
  m.regs->bx = at;
  fill_screen_rect_core(m);
}

void draw_instructions(Machine& m, TextKey key) {
  computed::push(m, m.regs->ds);
  const std::uint32_t t = text(m, key);
  m.regs->ds = pointer_segment(t);
  m.regs->si = pointer_offset(t);
  m.regs->ax = 1;
  m.regs->bx = kInstructionCell;
  draw_text_core(m);
  text_done(m, key);
  m.regs->ds = computed::pop(m);
}

}  // namespace

void draw_equipment_left_marker_core(Machine& m) {
  draw_block(m, m.regs->cs, kLeftMarker, 0, 0x0401);
}

void draw_equipment_left_marker(Machine& m) {
  draw_equipment_left_marker_core(m);
  computed::near_return(m);
}

void draw_equipment_right_marker_core(Machine& m) {
  draw_block(m, m.regs->cs, kRightMarker, 0, 0x041B);
}

void draw_equipment_right_marker(Machine& m) {
  draw_equipment_right_marker_core(m);
  computed::near_return(m);
}

void clear_equipment_left_marker_core(Machine& m) {
  clear_block(m, 0x0301);
}

void clear_equipment_left_marker(Machine& m) {
  clear_equipment_left_marker_core(m);
  computed::near_return(m);
}

void clear_equipment_right_marker_core(Machine& m) {
  clear_block(m, 0x031B);
}

void clear_equipment_right_marker(Machine& m) {
  clear_equipment_right_marker_core(m);
  computed::near_return(m);
}

void draw_equipment_inventory_arrow_core(Machine& m) {
  draw_block(m, kTableSegment, kInventoryArrow, 1, 0x0A1B);
}

void draw_equipment_inventory_arrow(Machine& m) {
  draw_equipment_inventory_arrow_core(m);
  computed::near_return(m);
}

void clear_equipment_inventory_arrow_core(Machine& m) {
  clear_block(m, 0x0A1B);
}

void clear_equipment_inventory_arrow(Machine& m) {
  clear_equipment_inventory_arrow_core(m);
  computed::near_return(m);
}

void draw_refill_instructions_core(Machine& m) {
  draw_instructions(m, text_keys::draw_refill_instructions_1);
}

void draw_refill_instructions(Machine& m) {
  if (!texts_or_decline(m, {text_keys::draw_refill_instructions_1})) return;
  draw_refill_instructions_core(m);
  computed::near_return(m);
}

void draw_tower_instructions_core(Machine& m) {
  draw_instructions(m, text_keys::draw_tower_instructions_1);
}

void draw_tower_instructions(Machine& m) {
  if (!texts_or_decline(m, {text_keys::draw_tower_instructions_1})) return;
  draw_tower_instructions_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
