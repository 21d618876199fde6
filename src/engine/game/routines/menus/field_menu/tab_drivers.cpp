// The field menu's tab drivers, bank 0x34 (0x341FB7, 0x345139, 0x345FFD, 0x346B29): the
// inventory tab, the progress tab, the save tab and the options tab (the member tabs are in
// member_tabs.cpp). Each sets up the second screen and the display, draws its screen through the
// drawers of the screens it shows, then reads the keys once a frame: B leaves, A runs the row's
// action, the cursor keys move with wrap-around.

#include "game/data/reads/save_list.h"
#include "game/routines/menus/cursors/routines.h"
#include "game/routines/menus/field_menu/menu_internal.h"
#include "game/routines/menus/field_menu/routines.h"
#include "game/routines/menus/inventory/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/party/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

namespace {

using emu::V30MZ;

// Runs four tabs of the field menu as polling loops over the emulated registers. Each public
// wrapper checks the texts, runs its core and makes the near return only if CS is still the menu's
// bank. A core zeroes DS, clears its work bytes, draws its screen, then polls once a frame, with
// tab_poll setting the limit and cursor address that tab_move uses. Row actions go through
// tab_call and may leave the bank, so CS is tested after them before the loop goes on. The save
// and progress tabs also hold a scene that is closed on each return.
constexpr std::uint16_t kBank34Segment = 0x4000;
constexpr std::uint16_t kListSelector = 0xD852;  // inventory: 0 the items, 1 the key items
constexpr std::uint16_t kPressedKeys = 0xC806;

constexpr std::uint16_t kKeyA = 0x04;
constexpr std::uint16_t kKeyB = 0x08;
constexpr std::uint16_t kKeyUp = 0x10;
constexpr std::uint16_t kKeyRight = 0x20;
constexpr std::uint16_t kKeyDown = 0x40;
constexpr std::uint16_t kKeyLeft = 0x80;
constexpr std::uint16_t kKeysUpDown = 0x50;
constexpr std::uint16_t kKeysLeftRight = 0xA0;
constexpr std::uint16_t kKeyY4 = 0x800;
constexpr std::uint16_t kKeysY2Y4 = 0xA00;

// Offsets of the handlers the tabs reach through `tab_call`.
constexpr std::uint16_t kSelectClassAction = 0x20E7;
constexpr std::uint16_t kReadLastSaveSlot = 0x6B04;
constexpr std::uint16_t kConfirmSaveSlot = 0x6102;
constexpr std::uint16_t kDrawSaveMenu = 0x61FF;
constexpr std::uint16_t kDrawSelectedSaveParty = 0x653B;
constexpr std::uint16_t kDrawOptionsScreen = 0x728D;
// Both handler tables hold 16-bit offsets in the code segment, indexed by twice the row.
constexpr std::uint16_t kOptionHandlers = 0x6BDE;    // CS: the options tab's six rows
constexpr std::uint16_t kProgressHandlers = 0x5206;  // CS: the progress tab's two rows
constexpr std::uint16_t kDrawRaceSelectionScreen = 0x5577;
constexpr std::uint16_t kDrawCreationRaces = 0x5CA5;
constexpr std::uint16_t kSavePositions = 0x60FC;
constexpr std::uint16_t kOptionPositions = 0x6C0C;
constexpr std::uint8_t kAutosaveSlot = 9;
// Rows 0-7 are the item slots, so 8 is the first row after them.
constexpr std::uint8_t kCrystalRow = 8;

// False after a handler means control has gone to other code; the driver then stops and its
// wrapper skips the near return, since the return address is no longer its own to take.
bool in_bank(const Machine& m) {
  return m.regs->cs == kBank34Segment;
}

// The frame after a cursor move: sprite table, palettes, one frame.
void cursor_frame(Machine& m) {
  // Unlike tab_upload, the palettes are sent before the wait.
  dma_sprite_table_core(m);
  dma_palettes_core(m);
  far_wait_vblank(m);
}

// The text's pointer goes into DS:SI, so DS no longer addresses the work bytes afterwards and the
// caller has to restore it.
void draw_progress_hint(Machine& m, TextKey key, std::uint16_t at) {
  const std::uint32_t t = text(m, key);
  m.regs->ds = pointer_segment(t);
  m.regs->si = pointer_offset(t);
  m.regs->ax = 1;
  m.regs->bx = at;
  draw_text_core(m);
  text_done(m, key);
}

}  // namespace

// A full redraw happens on entry and after an action; a cursor move or list change redraws only
// the description. Each turn waits at least one frame in tab_upload, and a redraw turn waits two.
// Both lists keep a row cursor of their own, so changing lists returns to the row last used there.
void run_inventory_tab_core(Machine& m) {
  m.regs->ax = 0;
  m.regs->ds = 0;
  clear_bytes(m, {kFirstChoice, kRowCursor, kSecondCursor, kThirdCursor, kListSelector});
  clear_second_screen_map(m);
  bool redraw = true;
  bool moved = false;
  for (;;) {
    hooks::emit(hooks::Event::inventory_tab, m, {1, 0, 0});
    if (redraw) {
      draw_class_or_gender_cursor_core(m);
      draw_inventory_screen_core(m);
      tab_upload(m);
      menu_display_ports(m);
      draw_menu_selection_description_core(m);
    } else if (moved) {
      draw_menu_selection_description_core(m);
    }
    redraw = false;
    moved = false;
    menu_sprite_window(m, 24);
    draw_class_or_gender_cursor_core(m);
    tab_upload(m);
    menu_display_ports(m);
    tab_poll(m, 9, kRowCursor, false);
    // The key items have rows 0-8; the items rows 0-9 (eight slots, Crystal and Trash).
    const std::uint8_t list = m.rd8(m.regs->ds, kListSelector);
    // Replaces the limit and cursor address tab_poll has just set, so that the tab_move below acts
    // on the key items' cursor.
    if (list != 0) {
      m.set_dl(8);
      m.regs->si = kSecondCursor;
    }
    // The hook may change the keys; its result goes back into AX too, so the register agrees with
    // the value tested below.
    const auto keys = static_cast<std::uint16_t>(
        hooks::filter(hooks::Value::inventory_tab_keys, m, m.regs->ax, {0, 0, 0}));
    m.regs->ax = keys;
    // The tests form a priority: B, A, up or down, right, left. Keys 0x0C, A and B together, leave
    // the tab.
    if ((keys & kKeyB) != 0) break;
    if ((keys & kKeyA) != 0) {
      menu_sound(m, kSoundAccept);
      // Worked out before the action runs, as that may change the cursor. Row 8 of the key items
      // is an ordinary row, hence the list test.
      const bool crystal = list == 0 && m.rd8(m.regs->ds, kRowCursor) == kCrystalRow;
      hooks::emit(hooks::Event::inventory_tab, m, {crystal ? 0 : 2, 0, 0});
      tab_call(m, kSelectClassAction);
      // The bank is tested first, so the exit flag is read through DS only while the menu still
      // has control.
      if (!in_bank(m) || m.rd8(m.regs->ds, kMenuExit) != 0) return;
      redraw = true;
    } else if ((keys & kKeysUpDown) != 0) {
      // With both directions held, down wins here; in the save and options tabs up wins.
      tab_move(m, (keys & kKeyDown) != 0, false);
      menu_sound(m, kSoundMove);
      moved = true;
    } else if ((keys & kKeyRight) != 0) {
      // Right on the key items does nothing, not even a sound; left on the items likewise.
      if (list != 1) {
        m.wr8(m.regs->ds, kListSelector, 1);
        menu_sound(m, kSoundMove);
        moved = true;
      }
    } else if ((keys & kKeyLeft) != 0) {
      if (list != 0) {
        m.wr8(m.regs->ds, kListSelector, 0);
        menu_sound(m, kSoundMove);
        moved = true;
      }
    }
  }
  // Only the B key's break arrives here.
  menu_sound(m, kSoundCancel);
  hooks::emit(hooks::Event::inventory_tab, m, {0, 0, 0});
}

void run_inventory_tab(Machine& m) {
  if (!field_menu_texts_or_decline(m)) return;
  run_inventory_tab_core(m);
  if (in_bank(m)) computed::near_return(m);
}

// The outer loop draws the whole screen, the inner one handles a frame of keys and cursor. Setting
// redraw and continuing ends the inner loop, which skips its cursor frame because the outer loop
// draws the cursor again.
void run_save_tab_core(Machine& m) {
  hooks::emit(hooks::Event::save_menu, m, hooks::scene_open(2));
  UiSceneScope scope{&m, hooks::Event::save_menu};
  m.regs->ax = 0;
  m.regs->ds = 0;
  clear_bytes(m, {kRowCursor, kSecondCursor, kMenuExit, kLoadCancelled});
  tab_call(m, kReadLastSaveSlot);
  // The handler's answer in AL becomes the starting row, replacing the 0 just written.
  m.wr8(m.regs->ds, kRowCursor, m.al());
  clear_second_screen_map(m);
  menu_display_ports(m);
  menu_sprite_window(m, 32);
  for (;;) {
    // DI carries the table of cursor positions and is set again before each draw, as the handlers
    // in between may use the register.
    m.regs->di = kSavePositions;
    draw_class_select_cursor_core(m);
    tab_call(m, kDrawSaveMenu);
    tab_call(m, kDrawSelectedSaveParty);
    tab_upload(m);
    bool redraw = false;
    while (!redraw) {
      const std::uint16_t keys = tab_poll(m, 2, kRowCursor, false);
      if ((keys & kKeyB) != 0) {
        menu_sound(m, kSoundCancel);
        close_scene(m, scope, hooks::Event::save_menu);
        return;
      }
      if (keys != 0) {
        hooks::emit(hooks::Event::save_menu, m, {2, 0, 0});
        if ((keys & kKeyA) != 0) {
          // The cursor byte is only a row of the visible list; the slot behind it has to be looked
          // up, since the host's list can scroll.
          const std::uint8_t slot = save_slot_for_row(m, m.rd8(m.regs->ds, kRowCursor));
          const SaveSlots* store = save_store(m);
          // The slot bound comes before the shift, and the shift binds tighter than the &: slot 3
          // tests bit 0x08 of the mask.
          if (store != nullptr && slot <= 9 && (store->keep_mask >> slot & 1) != 0) {
            // The slot's file failed to read: a save there would never reach the disk.
            menu_sound(m, kSoundRefused);
            hooks::emit(hooks::Event::save_menu, m, {7, 0, 0});
          } else if (slot == kAutosaveSlot) {
            menu_sound(m, kSoundRefused);
          } else {
            menu_sound(m, kSoundAccept);
            tab_call(m, kConfirmSaveSlot);
            if (!in_bank(m)) {
              close_scene(m, scope, hooks::Event::save_menu);
              return;
            }
            // The confirmation handler has run, so the screen is built again from the start.
            redraw = true;
            continue;
          }
        } else if ((keys & kKeysUpDown) != 0) {
          const bool down = (keys & kKeyUp) == 0;
          // Without extended slots the cursor wraps over the three rows 0-2. With them
          // scroll_save_list handles the move, and a false result needs only the party drawn
          // again, not the list.
          if (SaveSlots* slots = extended_save_slots(m); slots == nullptr) {
            tab_move(m, down, true);
          } else if (scroll_save_list(m, *slots, down)) {
            // tamrok: the save screen clears only its title rows of the second map, as the
            // game's list never changes under it; the host's scrolled list must not keep the
            // texts of the slots it scrolled away.
            clear_second_screen_map(m);
            menu_sound(m, kSoundMove);
            redraw = true;
            continue;
          }
          tab_call(m, kDrawSelectedSaveParty);
          menu_sound(m, kSoundMove);
        }
      }
      m.regs->di = kSavePositions;
      draw_class_select_cursor_core(m);
      cursor_frame(m);
    }
  }
}

void run_save_tab(Machine& m) {
  if (!field_menu_texts_or_decline(m)) return;
  run_save_tab_core(m);
  if (in_bank(m)) computed::near_return(m);
}

// A returns to the outer loop after the row's handler, which redraws the screen; the other keys
// stay in the inner loop. The cursor wraps over rows 0-5, matching the six handlers.
void run_options_tab_core(Machine& m) {
  m.regs->ax = 0;
  m.regs->ds = 0;
  clear_bytes(m,
              {kFirstChoice, kRowCursor, kSecondCursor, kListSelector, kMenuExit, kLoadCancelled});
  clear_second_screen_map(m);
  menu_display_ports(m);
  menu_sprite_window(m, 12);
  for (;;) {
    m.regs->di = kOptionPositions;
    draw_field_menu_cursor_core(m);
    draw_field_menu_label_core(m);
    tab_call(m, kDrawOptionsScreen);
    tab_upload(m);
    for (;;) {
      const std::uint16_t keys = tab_poll(m, 5, kRowCursor, false);
      if ((keys & kKeyB) != 0) {
        menu_sound(m, kSoundCancel);
        return;
      }
      if ((keys & kKeyA) != 0) {
        // Row 3 gives BX = 6 and reads the word at CS:0x6BE4. The row is not checked here, so the
        // limit passed to tab_poll must fit the table's length.
        m.regs->bx = static_cast<std::uint16_t>(2 * m.rd8(m.regs->ds, kRowCursor));
        m.regs->ax = m.rd16(m.regs->cs, static_cast<std::uint16_t>(kOptionHandlers + m.regs->bx));
        tab_call(m, m.regs->ax);
        if (!in_bank(m)) return;
        break;
      }
      if ((keys & kKeysUpDown) != 0) {
        // Down is taken as the absence of up, so up wins when both are held.
        tab_move(m, (keys & kKeyUp) == 0, true);
        menu_sound(m, kSoundMove);
      }
      m.regs->di = kOptionPositions;
      draw_field_menu_cursor_core(m);
      draw_field_menu_label_core(m);
      cursor_frame(m);
    }
  }
}

void run_options_tab(Machine& m) {
  if (!field_menu_texts_or_decline(m)) return;
  run_options_tab_core(m);
  if (in_bank(m)) computed::near_return(m);
}

// Left and right choose between two rows, Y2 and Y4 step a separate selector, and A runs the row's
// handler. That handler ends the tab by returning with CF set; with CF clear the screen is drawn
// again.
void run_progress_tab_core(Machine& m) {
  hooks::emit(hooks::Event::progress_menu, m, hooks::scene_open(4));
  UiSceneScope scope{&m, hooks::Event::progress_menu};
  m.regs->ax = 0;
  m.regs->ds = 0;
  // kListSelector chooses between two lists in the inventory tab but counts 0-4 here, so it has to
  // start from 0.
  clear_bytes(m, {kRowCursor, kSecondCursor, kThirdCursor, 0xD845, 0xD846, 0xD847, kMenuExit,
                  kLoadCancelled, kListSelector});
  clear_second_screen_map(m);
  menu_display_ports(m);
  menu_sprite_window(m, 12);
  for (;;) {
    draw_class_review_cursor_core(m);
    tab_call(m, kDrawRaceSelectionScreen);
    hooks::emit(hooks::Event::progress_menu, m, hooks::scene_update(4));
    tab_upload(m);
    for (;;) {
      const std::uint16_t keys = tab_poll(m, 1, kRowCursor, true);
      if ((keys & kKeyB) != 0) {
        menu_sound(m, kSoundCancel);
        close_scene(m, scope, hooks::Event::progress_menu);
        return;
      }
      if ((keys & kKeyA) != 0) break;
      if ((keys & kKeysLeftRight) != 0) {
        // With a limit of 1, either key changes the row: left from 0 wraps to 1, and right from 1
        // wraps to 0.
        tab_move(m, (keys & kKeyLeft) == 0, true);
        menu_sound(m, kSoundMove);
      } else if ((keys & kKeysY2Y4) != 0) {
        // Points tab_move at the selector in place of the row cursor. Y2 adds one and Y4 takes one
        // away, so Y4 at 0 gives 4; Y4 wins if both are held.
        m.set_dl(4);
        m.regs->si = kListSelector;
        tab_move(m, (keys & kKeyY4) == 0, true);
        tab_call(m, kDrawCreationRaces);
        menu_sound(m, kSoundMove);
        // Both hints load DS with their text's segment, so it is saved once around the pair.
        const std::uint16_t ds = m.regs->ds;
        draw_progress_hint(m, text_keys::run_progress_tab_1, 0x0F03);
        draw_progress_hint(m, text_keys::run_progress_tab_2, 0x1003);
        m.regs->ds = ds;
      }
      draw_class_review_cursor_core(m);
      cursor_frame(m);
    }
    menu_sound(m, kSoundAccept);
    // Row 1 gives BX = 2 and reads the handler offset at CS:0x5208. The cursor is read through SS,
    // as the polling above does.
    m.regs->bx = static_cast<std::uint16_t>(2 * m.rd8(m.regs->ss, kRowCursor));
    m.regs->ax = m.rd16(m.regs->cs, static_cast<std::uint16_t>(kProgressHandlers + m.regs->bx));
    tab_call(m, m.regs->ax);
    // CF must be tested straight after the handler, before other calls can change the flags.
    if (!in_bank(m) || (m.regs->flags & V30MZ::kCF) != 0) {
      close_scene(m, scope, hooks::Event::progress_menu);
      return;
    }
  }
}

// The text check precedes the core so that declining happens before the scene is opened or a work
// byte cleared.
void run_progress_tab(Machine& m) {
  if (!field_menu_texts_or_decline(m)) return;
  run_progress_tab_core(m);
  if (in_bank(m)) computed::near_return(m);
}

}  // namespace tamrok::game
