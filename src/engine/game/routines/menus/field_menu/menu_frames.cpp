// The frame functions of the field menu's loops, bank 0x34: a menu sound, the cursor move with
// wrap-around every list uses, the frame a list presents, the frames of the crystal chooser and
// of the item and equipment sub-menus, and the wait for a new key press.

#include "game/routines/menus/cursors/routines.h"
#include "game/routines/menus/field_menu/menu_internal.h"
#include "game/routines/menus/field_menu/routines.h"
#include "game/routines/menus/inventory/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/story/sound_driver.h"
#include "game/runtime/computed.h"
#include "game/runtime/decline.h"
#include "game/runtime/hooks.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

namespace {

// Frame-level helpers that the field menu's loops are built from, all working on the emulated
// registers and the menu's work bytes. A loop polls with tab_poll, which leaves the row limit in
// DL and the cursor's address in SI, and tab_move then relies on both. Drawers run before the
// sprite table is sent, so that the sprites they place are in the frame that is then waited for.
// Several helpers take a segment choice because DS may be pointing at a text instead of segment 0.
// The text check belongs at the entry of a native, before anything has been changed.
constexpr std::uint16_t kBank34Segment = 0x4000;
constexpr std::uint16_t kWaitVblank = 0x0009;
constexpr std::uint16_t kReadKeypad = 0x005C;
constexpr std::uint16_t kPressedKeys = 0xC806;
constexpr std::uint16_t kNewKeys = 0xC804;

// Bank offsets that select the cursor drawer in menu_cursor_display; item_menu_frame accepts the
// same two values among its cases.
constexpr std::uint16_t kCrystalCursor = 0x22C2;
constexpr std::uint16_t kListCursor = 0x28E4;

}  // namespace

// The id is widened to 16 bits, so AH becomes 0 as well as AL taking the number.
void menu_sound(Machine& m, std::uint8_t id) {
  m.regs->ax = id;
  play_sound_effect_core(m, id);
}

void far_wait_vblank(Machine& m) {
  m.call_far(kBank34Segment, kWaitVblank);
}

void far_read_keypad(Machine& m) {
  m.call_far(kBank34Segment, kReadKeypad);
}

// One test covers the texts of all the tabs, so a single missing text keeps the whole menu native
// from running. A drawer that gains a text needs its key added here, or the menu could start
// natively without that text.
bool field_menu_texts_available(Machine& m) {
  return texts_available(m, {text_keys::draw_play_time_1,
                             text_keys::draw_party_overview_1,
                             text_keys::draw_party_overview_2,
                             text_keys::draw_party_overview_3,
                             text_keys::draw_party_overview_4,
                             text_keys::draw_party_overview_5,
                             text_keys::draw_party_overview_6,
                             text_keys::draw_party_overview_7,
                             text_keys::draw_party_overview_8,
                             text_keys::draw_party_overview_9,
                             text_keys::draw_party_overview_10,
                             text_keys::draw_party_overview_11,
                             text_keys::draw_party_overview_12,
                             text_keys::draw_party_overview_13,
                             text_keys::draw_party_overview_14,
                             text_keys::draw_party_overview_15,
                             text_keys::draw_party_overview_16,
                             text_keys::draw_party_overview_17,
                             text_keys::draw_party_overview_18,
                             text_keys::draw_party_overview_19,
                             text_keys::field_menu_label_0,
                             text_keys::field_menu_label_1,
                             text_keys::field_menu_label_2,
                             text_keys::field_menu_label_3,
                             text_keys::field_menu_label_4,
                             text_keys::field_menu_label_5,
                             text_keys::run_progress_tab_1,
                             text_keys::run_progress_tab_2,
                             text_keys::draw_inventory_screen_1,
                             text_keys::draw_inventory_screen_2,
                             text_keys::draw_inventory_screen_3,
                             text_keys::draw_key_items_1,
                             text_keys::inventory_screen_icon,
                             text_keys::draw_equipment_item_description_1,
                             text_keys::draw_equipment_item_description_2,
                             text_keys::draw_inventory_command_description_1,
                             text_keys::draw_inventory_command_description_2,
                             text_keys::draw_inventory_command_description_3,
                             text_keys::draw_inventory_item_description_1,
                             text_keys::draw_inventory_item_description_2,
                             text_keys::draw_usable_equipment_description_1,
                             text_keys::draw_usable_equipment_description_2});
}

// On false the decline has already been made, so the caller must return at once without running
// its core or a near return.
bool field_menu_texts_or_decline(Machine& m) {
  if (field_menu_texts_available(m)) return true;
  decline_native(m);
  return false;
}

// AL keeps the value written and AH is untouched, so after a run of port writes AL holds the last
// value.
void menu_port(Machine& m, std::uint8_t port, std::uint8_t value) {
  m.set_al(value);
  m.out8(port, value);
}

void menu_display_ports(Machine& m) {
  // Screens and sprites on; screen 0 eight pixels left, screen 1 also four pixels lower; the
  // maps at 0x1000 and 0x1800.
  menu_port(m, 0x00, 0x07);
  menu_port(m, 0x01, 0x00);
  menu_port(m, 0x10, 0x08);
  menu_port(m, 0x11, 0x00);
  menu_port(m, 0x12, 0x08);
  // 0xFC is -4 in eight bits, which is what moves screen 1 four pixels lower.
  menu_port(m, 0x13, 0xFC);
  // Each hex digit counts steps of 0x800: the low digit 2 gives screen 0 the map at 0x1000, the
  // high digit 3 gives screen 1 the map at 0x1800. AL is left at 0x32.
  menu_port(m, 0x07, 0x32);
}

void menu_sprite_window(Machine& m, std::uint8_t count) {
  menu_port(m, 0x05, 0);
  menu_port(m, 0x06, count);
}

// SS is for callers whose DS may be on a text; with DS the caller must have it on the segment of
// the work bytes.
std::uint16_t menu_keys(Machine& m, bool through_ss) {
  m.regs->ax = m.rd16(through_ss ? m.regs->ss : m.regs->ds, kPressedKeys);
  return m.regs->ax;
}

// With last = 3, up takes 2 to 1 and 0 to 3, while down takes 2 to 3 and 3 to 0. Up does not check
// a value already above the limit: 7 only becomes 6. The flags are left by the last compare or
// step.
void menu_move(Machine& m, bool up, std::uint8_t last, int segment) {
  // The parameter is an int so that -1 can mean DS without clashing with a real segment in
  // 0..0xFFFF.
  const std::uint16_t seg = segment < 0 ? m.regs->ds : static_cast<std::uint16_t>(segment);
  std::uint8_t value = m.rd8(seg, m.regs->si);
  if (up) {
    computed::compare<std::uint8_t>(m, value, 0);
    // The true argument makes the step a decrement.
    value = value == 0 ? last : computed::increment<std::uint8_t>(m, value, true);
  } else {
    value = computed::increment<std::uint8_t>(m, value, false);
    computed::compare<std::uint8_t>(m, value, last);
    // The test follows the 8-bit step, so 0xFF has already wrapped to 0 and passes it.
    if (value > last) value = 0;
  }
  m.wr8(seg, m.regs->si, value);
  m.set_al(value);
}

// The palettes go out before the wait here, while tab_upload sends them after it.
void menu_present(Machine& m) {
  dma_sprite_table_core(m);
  dma_palettes_core(m);
  far_wait_vblank(m);
}

void menu_cursor_display(Machine& m, std::uint16_t drawer) {
  menu_sprite_window(m, 24);
  if (drawer == kCrystalCursor) draw_direction_choice_cursor_core(m);
  if (drawer == kListCursor) draw_class_or_gender_cursor_core(m);
  dma_sprite_table_core(m);
  far_wait_vblank(m);
  dma_palettes_core(m);
  menu_display_ports(m);
}

// Same order as menu_cursor_display, with more drawers and a keypad read at the end. The keys
// therefore belong to the time after the frame was shown, and they are read through DS.
void item_menu_frame(Machine& m, std::uint16_t drawer, std::uint8_t sprites) {
  menu_sprite_window(m, sprites);
  switch (drawer) {
    case 0x22C2:
      draw_direction_choice_cursor_core(m);
      break;
    case 0x28E4:
      draw_class_or_gender_cursor_core(m);
      break;
    case 0x2941:
      draw_refill_target_cursor_core(m);
      break;
    case 0x2978:
      draw_item_target_cursor_core(m);
      break;
    case 0x3688:
      draw_equipment_refill_cursor_core(m);
      break;
    case 0x36E2:
      draw_equipment_action_cursor_core(m);
      break;
    case 0x4F15:
      draw_class_menu_cursor_core(m);
      break;
    // An offset that matches no case, 0 included, still gets its full frame, just without a
    // cursor.
    default:
      break;
  }
  dma_sprite_table_core(m);
  far_wait_vblank(m);
  dma_palettes_core(m);
  menu_display_ports(m);
  far_read_keypad(m);
  menu_keys(m, false);
}

// DS must already be on segment 0, which is why the tab drivers zero it first.
void clear_bytes(Machine& m, std::initializer_list<std::uint16_t> addresses) {
  for (const std::uint16_t a : addresses) m.wr8(m.regs->ds, a, 0);
}

void tab_upload(Machine& m) {
  dma_sprite_table_core(m);
  far_wait_vblank(m);
  dma_palettes_core(m);
}

// The keys come back both as the result and in AX. A caller may replace DL and SI before tab_move,
// as the inventory tab does for its second list.
std::uint16_t tab_poll(Machine& m, std::uint8_t last, std::uint16_t cursor, bool through_ss) {
  far_read_keypad(m);
  const std::uint16_t keys = menu_keys(m, through_ss);
  m.regs->dx = last;
  m.regs->si = cursor;
  return keys;
}

// The cursor byte at SI moved within 0..DL (the rule of `menu_move`).
void tab_move(Machine& m, bool down, bool through_ss) {
  // The conditional has type int, so -1 stays negative and selects DS instead of turning into
  // segment 0xFFFF. The direction is inverted because menu_move asks for up.
  menu_move(m, !down, m.dl(), through_ss ? m.regs->ss : -1);
}

// The scene of a member tab closes once however the driver ends.
void close_scene(Machine& m, UiSceneScope& scope, hooks::Event event) {
  // The scope is dismissed before the event is sent, so that its own exit does not close the scene
  // a second time.
  scope.dismiss();
  hooks::emit(event, m, hooks::kSceneClose);
}

// The wait comes before the read, so at least one frame passes even if a key was new on entry. On
// return AX is nonzero and the zero flag is clear.
void wait_menu_key(Machine& m) {
  do {
    far_wait_vblank(m);
    far_read_keypad(m);
    // Through SS: the message box calls this with DS on its text.
    m.regs->ax = m.rd16(m.regs->ss, kNewKeys);
    computed::test<std::uint16_t>(m, m.regs->ax, m.regs->ax);
  } while (m.regs->ax == 0);
}

}  // namespace tamrok::game
