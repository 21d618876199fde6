// Battle screens (bank 0x36): the party's command input before a round. The top menu (fight or
// run), each member's item list, the enemy group or party member an item aims at, the step to
// the next member and the step back through the menus' back stack. Every step that changes the
// picture redraws it through the menu dispatcher.

#include "game/data/reads/table_reads.h"
#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/story/sound_driver.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

using namespace battle_screens;

namespace {

constexpr std::uint16_t kKeys = 0xC806;  // newly pressed or repeating
constexpr std::uint16_t kKeyA = 0x04;
constexpr std::uint16_t kKeyB = 0x08;
constexpr std::uint16_t kKeyX1 = 0x10;
constexpr std::uint16_t kKeyX2 = 0x20;
constexpr std::uint16_t kKeyX3 = 0x40;
constexpr std::uint16_t kKeyX4 = 0x80;

constexpr std::uint8_t kSoundMove = 146;
constexpr std::uint8_t kSoundConfirm = 147;
constexpr std::uint8_t kSoundBack = 148;
constexpr std::uint8_t kSoundRefused = 42;

// Holds 1 for the upper entry, which goes on to the item lists, and 2 for the lower one, which
// goes to the escape state.
constexpr std::uint16_t kTopMenuEntry = 0xDC61;
// One byte a member: 0-3 aims at a party member, 4 and up at an enemy group (group number plus 4),
// 0xFF at nothing.
constexpr std::uint16_t kChosenTargets = 0xDC20;  // + member
// One byte a member, taken from classify: 1 for an ally, 0x80 or 0x20 for an enemy group, 0x40 or
// 2 when no target is asked for.
constexpr std::uint16_t kTargetModes = 0xDC6A;    // + member
// Count of the members who pick their own command this round; at 0 no item list is opened.
constexpr std::uint16_t kChoosingMembers = 0xDCBC;

// Values of kMenuState. The same numbers go onto the back stack, so a popped byte can be stored
// straight back as the state.
constexpr std::uint8_t kStateTopMenu = 0;
constexpr std::uint8_t kStateItemList = 1;
constexpr std::uint8_t kStateEnemyTarget = 2;
constexpr std::uint8_t kStateAllyTarget = 4;
constexpr std::uint8_t kStateEscape = 6;

// Order flag of a member whose status or random draw leaves no command. kPasses is the flag of a
// member who could choose but has no usable item.
constexpr std::uint8_t kCannotAct = 0xFE;
constexpr std::uint8_t kPasses = 0xFF;
constexpr std::uint8_t kNoTarget = 0xFF;
constexpr std::uint8_t kUnlimitedUses = 254;
constexpr std::uint8_t kEmptySlot = 255;
constexpr std::uint8_t kTargetlessItem = 0xAB;  // never asks for a target when chosen
constexpr std::uint8_t kItemNamedMode = 0xF2;   // its own mode when it takes no target
constexpr std::uint16_t kItemAiTarget = 7;      // bit 7 of the item record's byte +7

constexpr int kLastMember = 3;
// Rows 0-2 are visible and the scroll runs from 0 to 5, so row plus scroll covers slots 0 to 7. A
// change to one limit must be matched in the other.
constexpr std::uint8_t kLastRow = 2;
constexpr std::uint8_t kLastScroll = 5;

std::uint16_t keys(Machine& m) {
  return m.rd16(m.regs->ss, kKeys);
}

std::uint16_t member_byte(std::uint16_t base, std::uint8_t member) {
  return static_cast<std::uint16_t>(base + member);
}

std::uint8_t member_status(Machine& m, int member) {
  return m.rd8(0, static_cast<std::uint16_t>(battle_actor_record(member) + kActorStatus));
}

// What an item asks of the player after it is chosen.
enum class Aim { ally, enemy, none };
// The aim decides which menu opens next, while the mode is the byte kept in kTargetModes.
struct Classified {
  Aim aim;
  std::uint8_t mode;  // the target mode byte
};

// The byte +7 bit is tested first and overrides bit 6 of the target byte. With a target byte of
// 0xC0, an item that has that bit gives enemy with mode 0x20, and one without it gives none,
// because bit 6 is then tested before bit 7. With neither bit 6 nor bit 7 set and no such bit, the
// item aims at an ally.
Classified classify(Machine& m, std::uint8_t id) {
  const bool ai_target = (battle_item_byte(m, id, kItemAiTarget) & 0x80) != 0;
  const std::uint8_t target = battle_item_byte(m, id, kItemTarget);
  const bool t7 = (target & 0x80) != 0;
  const bool t6 = (target & 0x40) != 0;
  const Classified none{Aim::none, static_cast<std::uint8_t>(id == kItemNamedMode ? 2 : 0x40)};
  if (ai_target) return t7 ? Classified{Aim::enemy, 0x20} : none;
  if (t6) return none;
  return t7 ? Classified{Aim::enemy, 0x80} : Classified{Aim::ally, 1};
}

// Order entries are four bytes long: the item goes in byte 0 and the member's own number in byte
// 3. For member 2 that is offsets 8 and 11 of the list. Bytes 1 and 2 keep what they had.
void mark_no_command(Machine& m, std::uint8_t member) {
  const auto entry = static_cast<std::uint16_t>(kOrderList + 4 * member);
  m.wr8(0, entry, kNoItem);
  m.wr8(0, static_cast<std::uint16_t>(entry + 3), member);
}

// The range goes in through AL and AH and the result comes back in AL, so a caller cannot keep
// anything in AX across this.
std::uint8_t random_between(Machine& m, std::uint8_t low, std::uint8_t high) {
  m.set_al(low);
  m.set_ah(high);
  random_range_core(m);
  return m.al();
}

// The move to state `state`, remembering the one left.
void push_and_redraw(Machine& m, std::uint8_t state) {
  // The log must come before the write to kMenuState, otherwise the back stack would receive the
  // new state and the B key would return to the menu just opened.
  log_battle_menu_state_core(m);
  m.wr8(0, kMenuState, state);
  battle_menu_dispatcher_core(m);
}

// A confused member's command, drawn at random: a target 0-8 and a slot 0-7. An item it cannot
// use (or one with unlimited uses) leaves it unable to act.
void choose_for_confused(Machine& m, std::uint8_t member) {
  m.wr8(0, member_byte(kOrderFlags, member), 0);
  m.wr8(0, member_byte(kChosenTargets, member), random_between(m, 0, 8));
  // With the scroll at 0 the row alone names the slot, which is why the row may be drawn up to 7
  // here although the window shows only rows 0-2.
  m.wr8(0, member_byte(kCommandScrolls, member), 0);
  m.wr8(0, member_byte(kCommandRows, member), random_between(m, 0, 7));
  m.set_al(member);
  const std::uint16_t slot = selected_battle_equipment_core(m);
  const auto id = static_cast<std::uint8_t>(slot);
  const auto uses = static_cast<std::uint8_t>(slot >> 8);
  // Any one of these is enough to lose the turn: bit 0 of the item's flags clear, no uses left,
  // unlimited uses or an empty slot. A member choosing by hand may take an unlimited item, so this
  // test is stricter than the one in choose_item.
  if ((battle_item_byte(m, id, kItemFlags) & 1) == 0 || uses == 0 || uses == kUnlimitedUses ||
      uses == kEmptySlot) {
    mark_no_command(m, member);
    m.wr8(0, member_byte(kOrderFlags, member), kCannotAct);
    return;
  }
  const Classified c = classify(m, id);
  if (c.aim == Aim::none) m.wr8(0, member_byte(kTargetCursors, member), kNoTarget);
  m.wr8(0, member_byte(kTargetModes, member), c.mode);
}

// Sorts the four members into three kinds before any list opens: those who cannot act, those who
// choose for themselves and are only counted, and those whose command is drawn at once.
void choose_commands(Machine& m) {
  m.wr8(0, kChoosingMembers, 0);
  for (std::uint8_t j = 0; j <= kLastMember; ++j) {
    const std::uint8_t status = member_status(m, j);
    // Bits 0x80, 0x40, 0x02 and 0x01 each rule out acting. Only bits within 0x3C can be left for
    // the comparison with kStatusConfused below, so this test has to stay first.
    if ((status & 0xC3) != 0) {
      mark_no_command(m, j);
      m.wr8(0, member_byte(kOrderFlags, j), kCannotAct);
    } else if (status < kStatusConfused) {
      m.wr8(0, kChoosingMembers, static_cast<std::uint8_t>(m.rd8(0, kChoosingMembers) + 1));
    } else {
      choose_for_confused(m, j);
    }
  }
  if (m.rd8(0, kChoosingMembers) == 0) {
    reset_and_reopen_battle_menu_core(m);
    battle_menu_dispatcher_core(m);
  } else {
    // Written directly and not through push_and_redraw, because the caller has already logged the
    // top menu; a second log would make the player press B twice to get back.
    m.wr8(0, kMenuState, kStateItemList);
    battle_menu_dispatcher_core(m);
  }
}

void place_top_menu_cursor(Machine& m) {
  // The two entries lie 8 pixels apart. Any value other than 1 puts the cursor on the lower one.
  const std::uint8_t y = m.rd8(0, kTopMenuEntry) == 1 ? 88 : 96;
  place_cursor_sprites(m, 0, y, 32);
  draw_battle_cursor_tiles_core(m, sprite_entry(0));
}

// The member goes in through AL and the count comes back in AL, replacing it.
bool has_usable_item(Machine& m, std::uint8_t member) {
  m.set_al(member);
  count_actor_available_items_core(m);
  return m.al() != 0;
}

// None of these calls is handed the new row or scroll, so move_list_cursor must have stored both
// before this runs.
void redraw_moved_list(Machine& m, std::uint8_t member) {
  selected_equipment_name_or_placeholder_core(m);
  draw_battle_command_cursor_core(m);
  update_battle_marker_highlight_core(m);
  m.regs->ax = member;
  draw_actor_item_list_core(m);
  selected_equipment_name_or_placeholder_core(m);
}

// Moves the list cursor of `member` one row up (`up`) or down, scrolling at the window's edges
// and wrapping between slot 0 and slot 7.
void move_list_cursor(Machine& m, std::uint8_t member, bool up) {
  const std::uint16_t row_at = member_byte(kCommandRows, member);
  const std::uint16_t scroll_at = member_byte(kCommandScrolls, member);
  std::uint8_t row = m.rd8(0, row_at);
  std::uint8_t scroll = m.rd8(0, scroll_at);
  // The edge is the row and scroll at which a step in this direction can go no further. Going down
  // from row 2 with scroll 1 keeps the row and makes the scroll 2; from row 2 with scroll 5, which
  // is slot 7, both become 0.
  const std::uint8_t edge_row = up ? 0 : kLastRow;
  const std::uint8_t edge_scroll = up ? 0 : kLastScroll;
  if (row != edge_row) {
    row = static_cast<std::uint8_t>(up ? row - 1 : row + 1);
  } else if (scroll != edge_scroll) {
    scroll = static_cast<std::uint8_t>(up ? scroll - 1 : scroll + 1);
  } else {
    row = up ? kLastRow : 0;
    scroll = up ? kLastScroll : 0;
  }
  m.wr8(0, row_at, row);
  m.wr8(0, scroll_at, scroll);
}

// Handles the A key on the item list. A refused item returns with the menu state and the member
// unchanged, so the player can pick again; the other paths move on to a target menu or to the next
// member.
void choose_item(Machine& m, std::uint8_t member) {
  // Without this way out a member with nothing usable would hold up the round, since every choice
  // would be refused.
  if (!has_usable_item(m, member)) {
    play_sound_effect_core(m, kSoundConfirm);
    mark_no_command(m, member);
    m.wr8(0, member_byte(kOrderFlags, member), kPasses);
    select_next_battle_member_core(m);
    return;
  }
  m.set_al(member);
  const std::uint16_t slot = selected_battle_equipment_core(m);
  const auto id = static_cast<std::uint8_t>(slot);
  const auto uses = static_cast<std::uint8_t>(slot >> 8);
  // A use count of 254 alone is accepted as unlimited. It is refused only when the id is 254 as
  // well.
  if (uses == 0 || uses == kEmptySlot || (id == kUnlimitedUses && uses == kUnlimitedUses)) {
    play_sound_effect_core(m, kSoundRefused);
    return;
  }
  if ((battle_item_byte(m, id, kItemFlags) & 1) == 0) {
    play_sound_effect_core(m, kSoundRefused);
    // DX is put back after the message is drawn, so the text call leaves no trace in it for the
    // caller.
    const std::uint16_t dx = m.regs->dx;
    m.wr8(0, kTextColourFlag, 0);
    draw_key_text_alt(m, text_keys::battle_target_menu_input_1, cell_position(1, 1));
    m.regs->dx = dx;
    return;
  }
  play_sound_effect_core(m, kSoundConfirm);
  // This id skips classify altogether, so its record's target bits have no effect here. A confused
  // member's draw does not make this exception.
  const Classified c = id == kTargetlessItem ? Classified{Aim::none, 0x40} : classify(m, id);
  if (c.aim == Aim::ally) {
    // No mode is stored yet: handle_ally_target_keys_core writes 1 when the player confirms an
    // ally.
    push_and_redraw(m, kStateAllyTarget);
  } else if (c.aim == Aim::enemy) {
    // The enemy menu's confirm step stores only the target, so the mode, which may be 0x80 or
    // 0x20, has to be saved now while the classification is known.
    m.wr8(0, member_byte(kTargetModes, member), c.mode);
    push_and_redraw(m, kStateEnemyTarget);
  } else {
    // Both the cursor and the chosen target are cleared, so a target from an earlier choice cannot
    // stay with an item that takes none.
    m.wr8(0, member_byte(kTargetCursors, member), kNoTarget);
    m.wr8(0, member_byte(kChosenTargets, member), kNoTarget);
    m.wr8(0, member_byte(kTargetModes, member), c.mode);
    select_next_battle_member_core(m);
  }
}

// The enemy group one step from `group` (`back` towards group 0), passing over empty groups,
// at most as many steps as there are groups; it ends on the last group reached.
std::uint8_t step_enemy_group(Machine& m, std::uint8_t group, bool back) {
  const std::uint8_t groups = m.rd8(0, kGroupCount);
  // Two groups use indices 0 and 1; the other counts are treated as three. A single group is kept
  // out by the caller.
  const std::uint8_t last = groups == 2 ? 1 : 2;
  const int moves = groups == 2 ? 2 : 3;
  // The limit equals a full circle, so the loop ends even if no group stands. With three groups
  // and group 1 empty, a forward step from 0 passes 1 and stops on 2; if only group 0 stands, the
  // search comes back to 0.
  for (int i = 0; i < moves; ++i) {
    if (back) {
      group = group == 0 ? last : static_cast<std::uint8_t>(group - 1);
    } else {
      group = group >= last ? 0 : static_cast<std::uint8_t>(group + 1);
    }
    if (m.rd8(0, static_cast<std::uint16_t>(kGroupStanding + 2 * group)) != 0) break;
  }
  return group;
}

}  // namespace

// Direction keys are tested before A, and A before B, so one call handles one action. With no key,
// or after a move, control falls through to place the cursor; A and B return before that.
void battle_command_menu_input_core(Machine& m) {
  const std::uint16_t pressed = keys(m);
  if ((pressed & (kKeyX3 | kKeyX1)) != 0) {
    play_sound_effect_core(m, kSoundMove);
    m.wr8(0, kTopMenuEntry, m.rd8(0, kTopMenuEntry) == 1 ? 2 : 1);
  } else if ((pressed & kKeyA) != 0) {
    const std::uint16_t ds = m.regs->ds;
    // All four entries are emptied first, so the escape branch leaves no orders from an earlier
    // choice, and the fight branch starts from a blank list.
    for (std::uint8_t j = 0; j <= kLastMember; ++j) mark_no_command(m, j);
    play_sound_effect_core(m, kSoundConfirm);
    if (m.rd8(0, kTopMenuEntry) == 2) {
      push_and_redraw(m, kStateEscape);
    } else {
      // The top menu is logged here because choose_commands sets the next state itself.
      log_battle_menu_state_core(m);
      choose_commands(m);
    }
    m.regs->ds = ds;
    return;
  } else if ((pressed & kKeyB) != 0) {
    return;
  }
  place_top_menu_cursor(m);
}

// The text check must come before anything is changed: when it declines, the body has not run and
// no return is simulated. The other entry points of these menus follow the same pattern.
void battle_command_menu_input(Machine& m) {
  if (!battle_menu_texts_or_decline(m)) return;
  battle_command_menu_input_core(m);
  computed::near_return(m);
}

// Runs the item list state. X1 and X3 move through the list, A hands over to choose_item, and B
// steps back through the menu stack.
void battle_target_menu_input_core(Machine& m) {
  const std::uint16_t pressed = keys(m);
  const std::uint8_t member = m.rd8(0, kCurrentMember);
  if ((pressed & (kKeyX1 | kKeyX3)) != 0) {
    // The list stays still for a member with nothing usable, but A still works and lets that
    // member pass.
    if (!has_usable_item(m, member)) return;
    play_sound_effect_core(m, kSoundMove);
    move_list_cursor(m, member, (pressed & kKeyX1) != 0);
    redraw_moved_list(m, member);
  } else if ((pressed & kKeyA) != 0) {
    choose_item(m, member);
  } else if ((pressed & kKeyB) != 0) {
    play_sound_effect_core(m, kSoundBack);
    backtrack_battle_menu_core(m);
    battle_menu_dispatcher_core(m);
  }
}

void battle_target_menu_input(Machine& m) {
  if (!battle_menu_texts_or_decline(m)) return;
  battle_target_menu_input_core(m);
  computed::near_return(m);
}

// Picks the enemy group for the current member's item. AX is kept for the caller because the sound
// and menu calls use it.
void battle_strategy_menu_input_core(Machine& m) {
  const std::uint16_t ax = m.regs->ax;
  const std::uint16_t pressed = keys(m);
  const std::uint8_t member = m.rd8(0, kCurrentMember);
  const std::uint16_t cursor = member_byte(kTargetCursors, member);
  if ((pressed & (kKeyX4 | kKeyX2)) != 0) {
    play_sound_effect_core(m, kSoundMove);
    // With a single group the cursor does not step, though the move sound plays and the cursor is
    // placed again.
    if (m.rd8(0, kGroupCount) != 1) {
      m.wr8(0, cursor, step_enemy_group(m, m.rd8(0, cursor), (pressed & kKeyX4) != 0));
    }
    position_enemy_target_cursor_core(m);
  } else if ((pressed & kKeyA) != 0) {
    play_sound_effect_core(m, kSoundConfirm);
    // Enemy groups are stored after the four party numbers: group 0 becomes 4 and group 2 becomes
    // 6.
    m.wr8(0, member_byte(kChosenTargets, member), static_cast<std::uint8_t>(m.rd8(0, cursor) + 4));
    select_next_battle_member_core(m);
  } else if ((pressed & kKeyB) != 0) {
    play_sound_effect_core(m, kSoundBack);
    backtrack_battle_menu_core(m);
  }
  m.regs->ax = ax;
}

void battle_strategy_menu_input(Machine& m) {
  if (!battle_menu_texts_or_decline(m)) return;
  battle_strategy_menu_input_core(m);
  computed::near_return(m);
}

void handle_ally_target_keys_core(Machine& m) {
  const std::uint16_t ax = m.regs->ax;
  const std::uint16_t pressed = keys(m);
  const std::uint8_t member = m.rd8(0, kCurrentMember);
  const std::uint16_t cursor = member_byte(kTargetCursors, member);
  if ((pressed & (kKeyX2 | kKeyX4)) != 0) {
    play_sound_effect_core(m, kSoundMove);
    // Adding 3 and masking with 3 is a step back by one: from 0 it gives 3, and from 2 it gives 5
    // & 3 = 1. Members who are down are not passed over; they are refused when A is pressed.
    const std::uint8_t step = (pressed & kKeyX4) != 0 ? 3 : 1;
    m.wr8(0, cursor, static_cast<std::uint8_t>((m.rd8(0, cursor) + step) & 3));
    position_ally_target_cursor_core(m);
  } else if ((pressed & kKeyA) != 0) {
    const std::uint8_t target = m.rd8(0, cursor);
    if ((member_status(m, target) & (kStatusKnockedOut | kStatusOutOfAction)) != 0) {
      play_sound_effect_core(m, kSoundRefused);
    } else {
      m.wr8(0, member_byte(kTargetModes, member), 1);
      play_sound_effect_core(m, kSoundConfirm);
      m.wr8(0, member_byte(kChosenTargets, member), target);
      select_next_battle_member_core(m);
    }
  } else if ((pressed & kKeyB) != 0) {
    play_sound_effect_core(m, kSoundBack);
    backtrack_battle_menu_core(m);
  }
  m.regs->ax = ax;
}

void handle_ally_target_keys(Machine& m) {
  if (!battle_menu_texts_or_decline(m)) return;
  handle_ally_target_keys_core(m);
  computed::near_return(m);
}

// Advances from the current member to the next who can choose, or closes the input phase when
// there is none. Confused members are passed over, as their commands were drawn in
// choose_commands.
void select_next_battle_member_core(Machine& m) {
  keeping_registers(m, [&m] {
    int member = m.rd8(0, kCurrentMember);
    // Members whose status has no bit but weakened, quick and 0x10 choose a command.
    do {
      ++member;
    } while (member <= kLastMember && (member_status(m, member) & ~0x1C) != 0);
    if (member > kLastMember) {
      reset_and_reopen_battle_menu_core(m);
      return;
    }
    // The member is stored before the redraw so that the item list opens for the new one. The push
    // adds one back stack entry for each member reached, which B later removes one at a time.
    m.wr8(0, kCurrentMember, static_cast<std::uint8_t>(member));
    push_and_redraw(m, kStateItemList);
  });
}

void select_next_battle_member(Machine& m) {
  if (!battle_menu_texts_or_decline(m)) return;
  select_next_battle_member_core(m);
  computed::near_return(m);
}

void backtrack_battle_menu_core(Machine& m) {
  const std::uint8_t state = m.rd8(0, kMenuState);
  // The top menu is the bottom of the stack; going on would take the depth below its first entry.
  if (state == kStateTopMenu) return;
  // Only leaving an item list changes the member. Going back from a target menu returns to the
  // same member's list.
  if (state == kStateItemList) {
    int member = m.rd8(0, kCurrentMember);
    for (int step = 0; step < 4 && member > 0; ++step) {
      --member;
      // 0xE3 is the complement of the 0x1C that select_next_battle_member_core ignores, so both
      // directions stop on the same members. From member 2 with member 1 down, the search ends on
      // 0, and it ends there whatever member 0's status is.
      if ((member_status(m, member) & 0xE3) == 0) break;
    }
    m.wr8(0, kCurrentMember, static_cast<std::uint8_t>(member));
  }
  // The depth counts the entries held, so it is lowered first and then used as the index of the
  // newest one. It must stay level with the pushes made through log_battle_menu_state_core.
  const auto depth = static_cast<std::uint8_t>(m.rd8(0, kMenuBackDepth) - 1);
  m.wr8(0, kMenuBackDepth, depth);
  const std::uint8_t popped = m.rd8(0, static_cast<std::uint16_t>(kMenuBackStack + depth));
  m.wr8(0, kMenuState, popped);
  if (state == kStateItemList && popped != kStateItemList) {
    m.regs->ax = m.rd8(0, kCurrentMember);
    draw_actor_item_list_core(m);
  }
  battle_menu_dispatcher_core(m);
}

void backtrack_battle_menu(Machine& m) {
  if (!battle_menu_texts_or_decline(m)) return;
  backtrack_battle_menu_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
