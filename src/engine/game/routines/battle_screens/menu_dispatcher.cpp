// Battle screens (bank 0x36): the menu dispatcher. It redraws the whole lower battle screen for
// the menu state (top menu, a member's item list, an enemy group or a party member as target,
// the plain screen of a running round or of the battle's end) and tells the host first.

#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

using namespace battle_screens;

namespace {

// Turns the menu state byte into one complete redraw: a common reset of blink flags and sprites,
// then a single branch that draws windows first and the text inside them afterwards. The small
// helpers load the registers a core routine expects and call it, so register contents do not carry
// over reliably from one step to the next. Text colour is shared through one flag in RAM, which
// the helpers put back to 0. The entry points called from emulated code check that the texts are
// at hand before anything is changed; the core versions leave that check to their caller.
constexpr std::uint16_t kCursorBlink = 0xDD74;
constexpr std::uint16_t kCursorBlinkAlt = 0xDD75;
constexpr std::uint16_t kTopMenuEntry = 0xDC61;
constexpr std::uint16_t kMenuTiles = 0x8000;  // segment of the menus' shared tiles
// Neither a member number below 4 nor 254, so the box routine turns it into mask 15 and draws all
// four boxes as highlighted.
constexpr std::uint8_t kAllMembers = 255;

// The three windows of the lower screen, all on screen 0.
constexpr std::uint16_t kFrameCorner = cell_position(1, 10);
// Rows in the high byte, columns in the low one: 0x04 is 4 rows and 0x1C is 28 columns, the same
// width as four member boxes of 7.
constexpr std::uint16_t kFrameCells = 0x041C;  // 28 x 4
constexpr std::uint16_t kListCells = 0x040F;   // 15 x 4
constexpr std::uint16_t kDescriptionCorner = cell_position(1, 0);
constexpr std::uint16_t kDescriptionCells = 0x021C;  // 28 x 2

// The message frame in the system library's second window tiles, or (`box`) in the menus' box
// tiles.
void draw_message_frame(Machine& m, bool box) {
  m.regs->ax = 0;
  m.regs->bx = kFrameCorner;
  m.regs->cx = kFrameCells;
  if (box) {
    draw_tile_box_border_alt_core(m);
  } else {
    draw_window_alt_core(m);
  }
}

// Has to follow draw_message_frame: the list window shares the frame's corner and covers its left
// 15 columns. The group names, which start at column 17, stay on the part of the wide frame that
// remains.
void draw_list_windows(Machine& m) {
  m.regs->ax = 0;
  m.regs->bx = kFrameCorner;
  m.regs->cx = kListCells;
  draw_window_core(m);
  m.regs->ax = 0;
  m.regs->bx = kDescriptionCorner;
  m.regs->cx = kDescriptionCells;
  draw_window_core(m);
}

// A member number from 0 to 3 highlights that box alone: 2 gives mask 4, so the third box gets the
// window tiles and colour 0, the others the plain border and colour 1.
void draw_member_boxes(Machine& m, std::uint8_t highlighted) {
  m.regs->ax = highlighted;
  draw_battle_member_boxes_core(m);
}

// The flag is set to 0 afterwards, not restored to its earlier value, so whatever is drawn next
// starts in colour 0.
void draw_group_list(Machine& m, std::uint8_t colour) {
  m.wr8(0, kTextColourFlag, colour);
  draw_party_status_row_core(m);
  m.wr8(0, kTextColourFlag, 0);
}

void draw_item_list(Machine& m, std::uint8_t member) {
  m.regs->ax = member;
  draw_actor_item_list_core(m);
}

bool has_usable_item(Machine& m, std::uint8_t member) {
  m.regs->ax = member;
  // The count comes back in AL, over the member number passed in, so a caller has to load the
  // member again for its next call.
  count_actor_available_items_core(m);
  return m.al() != 0;
}

// The chosen item's name on row 1, or text `none` when the member has nothing to use.
void draw_chosen_item_or(Machine& m, std::uint8_t member, TextKey none) {
  if (has_usable_item(m, member)) {
    m.wr8(0, kTextColourFlag, 0);
    // Clears row 1 itself before drawing. The line comes from a table of 27-byte entries, so item
    // 3 starts 81 bytes in; a slot whose uses byte is 255 gets the placeholder text.
    selected_equipment_name_or_placeholder_core(m);
    m.wr8(0, kTextColourFlag, 0);
  } else {
    draw_key_text_alt(m, none, cell_position(1, 1));
  }
}

// The last argument is a count, not an end index: 8 and 3 hide sprites 8, 9 and 10.
void hide_sprites(Machine& m, int first, int count) {
  for (int i = 0; i < count; ++i) hide_sprite(m, first + i);
}

void load_mark_and_marker_words(Machine& m) {
  draw_battle_marker_sprite_alt_core(m);
  draw_battle_marker_sprite_alt2_core(m);
  draw_battle_marker_sprite_core(m);
}

void draw_enemy_pictures(Machine& m) {
  build_formation_layer_records_core(m);
  m.regs->ax = 0x0101;
  draw_enemy_group_portraits_core(m);
}

void load_formation_palettes(Machine& m) {
  m.set_al(1);
  load_formation_set_core(m);
}

void blank_message_rows(Machine& m) {
  // Together these blank rows 10 to 13 and row 1, as far as column 29; the member boxes from row
  // 14 down are left alone.
  clear_battle_message_box_core(m);
  clear_battle_field_tiles_core(m);
}

// The group the enemy target starts on: the first one with enemies left, as far as the group
// count lets the menus tell.
std::uint8_t default_enemy_group(Machine& m) {
  // The standing counts lie two bytes apart, hence the + 2 for the second group.
  const std::uint8_t groups = m.rd8(0, kGroupCount);
  const bool first = m.rd8(0, kGroupStanding) != 0;
  const bool second = m.rd8(0, kGroupStanding + 2) != 0;
  // The last group is taken without a test when those before it are empty: counts 0, 0, 4 give
  // group 2, and so would 0, 0, 0. A group count other than 2 or 3 gives group 0.
  if (groups == 3) return first ? 0 : second ? 1 : 2;
  if (groups == 2) return first ? 0 : 1;
  return 0;
}

void draw_top_menu(Machine& m) {
  // Sprites are hidden, the table is sent and a vertical blank passes before any cell is
  // rewritten; in another order the old menu's sprites could linger over a half-drawn map.
  hide_battle_menu_sprites_core(m);
  dma_sprite_table_core(m);
  m.call_far(kLibrarySegment, 0x0009);  // wait_vblank
  blank_message_rows(m);
  load_formation_palettes(m);
  draw_enemy_pictures(m);
  copy_tiles_from(m, kMenuTiles, 0x0200, 0x40, 104);
  copy_tiles_from(m, kGlyphSegment, 0x2480, 0x13, 32);
  draw_message_frame(m, false);
  draw_member_boxes(m, kAllMembers);
  m.wr8(0, kTextColourFlag, 0);
  draw_group_list(m, 0);
  // 19 tiles of 32 bytes take 0x260 bytes, so this graphic ends at 0x3CD0, exactly where the cell
  // words used below begin.
  copy_tiles_from(m, kGlyphSegment, 0x3A70, 0, 19);
  m.regs->ds = kGlyphSegment;
  m.regs->si = 0x3CD0;
  m.regs->ax = 1;
  m.regs->bx = cell_position(4, 11);
  // 9 columns by 3 rows, filling columns 4 to 12 of rows 11 to 13; the value in DX is added to
  // each cell word.
  m.regs->cx = 0x0309;
  m.regs->dx = 0x041E;
  draw_tilemap_offset_core(m);
  place_cursor_sprites(m, 0, 88, 32);
  m.regs->ds = 0;
  hide_sprites(m, 4, 4);
  draw_battle_cursor_tiles_alt_core(m);
  hide_sprites(m, 8, 3);
  load_mark_and_marker_words(m);
  m.wr8(0, kMenuBackDepth, 0);
}

void draw_item_list_menu(Machine& m, std::uint8_t member) {
  clear_battle_message_box_core(m);
  draw_member_boxes(m, member);
  draw_battle_status_icon_tiles_core(m);
  draw_message_frame(m, true);
  draw_list_windows(m);
  draw_group_list(m, 1);
  draw_item_list(m, member);
  m.wr8(0, kTextColourFlag, 0);
  selected_equipment_name_or_placeholder_core(m);
  // Tested after the description line is drawn, because that call blanks row 1 and would wipe out
  // the message for a member with nothing to use.
  if (has_usable_item(m, member)) {
    draw_battle_command_cursor_core(m);
    update_battle_marker_highlight_core(m);
  } else {
    draw_key_text_alt(m, text_keys::battle_menu_dispatcher_2, cell_position(1, 1));
  }
}

void draw_enemy_target_menu(Machine& m, std::uint8_t member) {
  draw_battle_status_icon_tiles_core(m);
  clear_battle_message_box_core(m);
  draw_member_boxes(m, member);
  draw_message_frame(m, false);
  draw_list_windows(m);
  draw_group_list(m, 0);
  draw_item_list(m, member);
  draw_chosen_item_or(m, member, text_keys::battle_menu_dispatcher_3);
  // Chosen afresh on each redraw, so an earlier target of this member is not kept, and stored
  // before the cursor is positioned.
  m.wr8(0, static_cast<std::uint16_t>(kTargetCursors + member), default_enemy_group(m));
  draw_battle_marker_sprite_core(m);
  draw_battle_cursor_tiles_alt_core(m);
  position_enemy_target_cursor_core(m);
}

void draw_ally_target_menu(Machine& m, std::uint8_t member) {
  m.regs->ds = 0;
  // A party target likewise starts again from 0 on each redraw.
  m.wr8(0, static_cast<std::uint16_t>(kTargetCursors + member), 0);
  place_equipment_column_cursor_core(m);
  draw_battle_status_icon_tiles_core(m);
  clear_battle_message_box_core(m);
  draw_member_boxes(m, member);
  draw_message_frame(m, true);
  draw_list_windows(m);
  draw_group_list(m, 1);
  draw_item_list(m, member);
  draw_chosen_item_or(m, member, text_keys::battle_menu_dispatcher_1);
}

// The plain screen of a running round (`enemies`) or of the battle's end.
void draw_plain_screen(Machine& m, bool enemies) {
  load_formation_palettes(m);
  blank_message_rows(m);
  // At the battle's end the enemy pictures and member boxes are not redrawn; only the message
  // area, frame and sprites are dealt with.
  if (enemies) {
    draw_enemy_pictures(m);
    m.regs->ds = 0;
    draw_member_boxes(m, kAllMembers);
  }
  m.wr8(0, kBlinkPhase, 0);
  draw_message_frame(m, false);
  hide_sprites(m, 0, 11);
  m.regs->ax = 0;
  draw_battle_status_sprites_core(m);
}

}  // namespace

void battle_menu_dispatcher_core(Machine& m) {
  // Read once, before the host is told, so the branch taken below matches the state that was
  // reported.
  const std::uint8_t state = m.rd8(0, kMenuState);
  hooks::emit(hooks::Event::battle_menu, m, {state, 0, 0});
  hide_and_redraw_battle_cursors_core(m);
  m.wr8(0, kCursorBlinkAlt, 0);
  m.wr8(0, kCursorBlink, 0);
  hide_sprite(m, 9);
  hide_sprite(m, 8);
  hide_sprite(m, 10);
  load_mark_and_marker_words(m);
  m.wr8(0, kTopMenuEntry, 1);
  m.wr8(0, kBlinkPhase, 0);
  hide_battle_menu_sprites_core(m);
  // Only states 1, 2 and 4 use the member; the top menu and the plain screens ignore it.
  const std::uint8_t member = m.rd8(0, kCurrentMember);
  switch (state) {
    case 0:
      draw_top_menu(m);
      break;
    case 1:
      draw_item_list_menu(m, member);
      break;
    case 2:
      draw_enemy_target_menu(m, member);
      break;
    case 4:
      draw_ally_target_menu(m, member);
      break;
    case 5:
    case 6:
    case 7:
      draw_plain_screen(m, true);
      break;
    // State 3 and anything above 7 also end up here.
    default:
      draw_plain_screen(m, false);
      break;
  }
}

namespace {

// Holds the keys of the texts that the box, item list and description cores draw without checking.
// A text added to one of them needs its key here too, or the check could pass with that text
// missing.
constexpr std::initializer_list<TextKey> kBattleScreenKeys = {
    text_keys::draw_battle_skill_list_1, text_keys::draw_actor_item_list_1,
    text_keys::draw_actor_item_list_2, text_keys::draw_actor_item_list_4,
    text_keys::draw_actor_item_list_5, text_keys::draw_actor_item_list_6,
    text_keys::draw_actor_item_list_7, text_keys::selected_equipment_name_or_placeholder_1,
    text_keys::draw_class_icon_or_label_1};
constexpr std::initializer_list<TextKey> kBattleMenuKeys = {
    text_keys::battle_target_menu_input_1, text_keys::battle_menu_dispatcher_1,
    text_keys::battle_menu_dispatcher_2, text_keys::battle_menu_dispatcher_3};

}  // namespace

bool battle_screens::battle_screen_texts_or_decline(Machine& m) {
  return texts_or_decline(m, kBattleScreenKeys);
}

bool battle_screens::battle_menu_texts_or_decline(Machine& m) {
  // The second list is tried only if the first one passes, so a single call declines at most once.
  return battle_screen_texts_or_decline(m) && texts_or_decline(m, kBattleMenuKeys);
}

bool battle_screens::battle_screen_texts_at_hand(Machine& m) {
  return texts_available(m, kBattleScreenKeys);
}

bool battle_screens::battle_menu_texts_at_hand(Machine& m) {
  return battle_screen_texts_at_hand(m) && texts_available(m, kBattleMenuKeys);
}

void battle_menu_dispatcher(Machine& m) {
  // On failure it returns before any drawing and without the near return, which belongs only to a
  // completed run.
  if (!battle_menu_texts_or_decline(m)) return;
  battle_menu_dispatcher_core(m);
  computed::near_return(m);
}

void start_battle_round_core(Machine& m) {
  // State 5 makes the next dispatcher run draw the plain screen with enemies and member boxes.
  m.wr8(0, kMenuState, 5);  // the round runs
  for (const std::uint16_t at : {0xDC5F, 0xDC60, 0xDC5E, 0xD60E, 0xDCC2}) m.wr8(0, at, 0);
}

void reset_and_reopen_battle_menu_core(Machine& m) {
  start_battle_round_core(m);
  battle_menu_dispatcher_core(m);
}

void reset_and_reopen_battle_menu(Machine& m) {
  // Has to come before the core, which sets the state to 5 and clears the round's bytes; declining
  // after that would leave the round already started.
  if (!battle_menu_texts_or_decline(m)) return;
  reset_and_reopen_battle_menu_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
