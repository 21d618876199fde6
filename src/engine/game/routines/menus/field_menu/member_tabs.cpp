// The field menu's member tabs, bank 0x34 (0x342D43, 0x343BA7, 0x344AB1): equipment, transfer
// and formation share one driver: the four members' rows, the next or previous member's handler
// on up and down, the tab's action on A, the scene of Event 17 closed once however it ends.

#include "game/routines/menus/field_menu/menu_internal.h"
#include "game/routines/menus/field_menu/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/party/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kBank34Segment = 0x4000;
constexpr std::uint16_t kListSelector = 0xD852;
constexpr std::uint16_t kMemberRow = 0xD853;
constexpr std::uint16_t kKeyA = 0x04;
constexpr std::uint16_t kKeyB = 0x08;
constexpr std::uint16_t kKeyDown = 0x40;
constexpr std::uint16_t kKeysUpDown = 0x50;

bool in_bank(const Machine& m) {
  return m.regs->cs == kBank34Segment;
}

struct MemberTab {
  std::uint16_t drawer;  // the cursor drawer
  std::uint16_t label;   // kinds 0, 1: sprite entry 24's position; 0 for the review screen
  int frame_state;       // Event 17's state each frame
  std::uint16_t cursor;  // the byte the keys move
  std::uint16_t next;    // the handlers of the next and previous member
  std::uint16_t previous;
  std::uint16_t action;  // the handler A runs
};

constexpr MemberTab kMemberTabs[] = {
    {0x453B, 0x2092, 2, kMemberRow, 0x3B45, 0x3B76, 0x2E5B},  // equipment
    {0x453B, 0x2892, 4, kMemberRow, 0x4706, 0x472F, 0x3CBE},  // transfer
    {0x4F15, 0, 7, kRowCursor, 0x3B45, 0x3B76, 0x4BB9},       // formation
};
constexpr std::uint16_t kReviewScreen = 0x4F46;

void run_member_tab_core(Machine& m, int kind) {
  const MemberTab& tab = kMemberTabs[kind];
  hooks::emit(hooks::Event::party_menu, m, hooks::scene_open(0));
  UiSceneScope scope{&m, hooks::Event::party_menu};
  m.regs->ax = 0;
  m.regs->ds = 0;
  clear_bytes(
      m, {kFirstChoice, kRowCursor, kSecondCursor, kThirdCursor, kListSelector, kMemberRow, 0xD854,
          0xD859, 0xD85A, 0xD85B, 0xD85C, kMenuExit, 0xD855, 0xD856, 0xD857, 0xD858});
  draw_party_overview_core(m);
  m.regs->ax = 1;
  m.regs->bx = 0;
  m.regs->cx = 0x2020;
  m.regs->dx = 0x01FF;
  for (;;) {
    tab_call(m, tab.drawer);
    if (tab.label != 0) {
      m.regs->ax = 24;
      m.regs->dx = 0x3FFB;
      m.regs->bx = tab.label;
      set_sprite_16x16_core(m);
    } else {
      tab_call(m, kReviewScreen);
    }
    tab_upload(m);
    menu_display_ports(m);
    for (;;) {
      draw_play_time_core(m);
      menu_sprite_window(m, 28);
      tab_call(m, tab.drawer);
      tab_upload(m);
      menu_display_ports(m);
      hooks::emit(hooks::Event::party_menu, m, hooks::scene_update(tab.frame_state));
      const std::uint16_t keys = tab_poll(m, 3, tab.cursor, false);
      if ((keys & kKeyB) != 0) {
        menu_sound(m, kSoundCancel);
        close_scene(m, scope, hooks::Event::party_menu);
        return;
      }
      if ((keys & kKeyA) != 0) break;
      if ((keys & kKeysUpDown) != 0) {
        const bool down = (keys & kKeyDown) != 0;
        tab_move(m, down, false);
        tab_call(m, down ? tab.next : tab.previous);
        menu_sound(m, kSoundMove);
      }
    }
    menu_sound(m, kSoundAccept);
    if (kind != 2) hooks::emit(hooks::Event::party_menu, m, {0, 2, 0});
    tab_call(m, tab.action);
    if (!in_bank(m)) {
      close_scene(m, scope, hooks::Event::party_menu);
      return;
    }
    if (kind == 1) draw_party_overview_core(m);
    if (m.rd8(m.regs->ds, kMenuExit) != 0) {
      close_scene(m, scope, hooks::Event::party_menu);
      return;
    }
    if (kind == 0) {
      prepare_party_menu_entry_core(m);
      draw_party_overview_core(m);
    }
  }
}

}  // namespace

void run_equipment_tab_core(Machine& m) {
  run_member_tab_core(m, 0);
}

void run_equipment_tab(Machine& m) {
  if (!field_menu_texts_or_decline(m)) return;
  run_equipment_tab_core(m);
  if (in_bank(m)) computed::near_return(m);
}

void run_transfer_tab_core(Machine& m) {
  run_member_tab_core(m, 1);
}

void run_transfer_tab(Machine& m) {
  if (!field_menu_texts_or_decline(m)) return;
  run_transfer_tab_core(m);
  if (in_bank(m)) computed::near_return(m);
}

void run_formation_tab_core(Machine& m) {
  run_member_tab_core(m, 2);
}

void run_formation_tab(Machine& m) {
  if (!field_menu_texts_or_decline(m)) return;
  run_formation_tab_core(m);
  if (in_bank(m)) computed::near_return(m);
}

}  // namespace tamrok::game
