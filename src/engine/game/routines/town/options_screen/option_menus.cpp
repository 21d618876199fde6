// The sub-menus of the options screen, bank 0x34 (0x346C1A-0x346FDD): a choice between two values
// for dash, the dash button mode, automatic targeting and the monster preview; the dialogue speed
// 1-8; and the Y-key shortcuts, each assigned a field-menu category. The two-value menus apply a
// choice by dispatching the handler word of their table in the cartridge; a handler that returns
// CF set (every setter does) closes the menu, one that returns CF clear leaves it open.

#include "game/routines/menus/cursors/routines.h"
#include "game/routines/menus/field_menu/routines.h"  // the menu sounds, the Y keys' list
#include "game/routines/menus/game_state/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/registry.h"
#include "game/routines/town/options_screen/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

namespace {

using emu::V30MZ;

constexpr std::uint16_t kPressedKeys = 0xC806;  // pressed or repeating, after read_keypad
constexpr std::uint16_t kKeyB = 0x08;
constexpr std::uint16_t kKeyA = 0x04;
constexpr std::uint16_t kKeyUp = 0x10;     // X1
constexpr std::uint16_t kKeyRight = 0x20;  // X2
constexpr std::uint16_t kKeyDown = 0x40;   // X3
constexpr std::uint16_t kKeyLeft = 0x80;   // X4
constexpr std::uint16_t kPrimaryCursor = 0xD843;
constexpr std::uint16_t kSecondaryCursor = 0xD844;
constexpr std::uint16_t kFieldMenuRow = 0xD842;

struct TwoValueMenu {
  std::uint16_t cursor;
  std::uint16_t sprite;
  std::uint8_t bit;
  std::uint16_t positions;  // CS
  std::uint16_t handlers;   // CS
  int panel;
  bool entry_sound;
  bool announces;  // Event 9 brackets the menu
};

constexpr TwoValueMenu kDashMenu{kPrimaryCursor, 4, kDashOn, 0x6CC3, 0x6C9D, 0, true, false};
constexpr TwoValueMenu kDashModeMenu{
    kSecondaryCursor, 8, kDashWhileReleased, 0x6D75, 0x6D4F, 1, false, false};
constexpr TwoValueMenu kAutoTargetMenu{kPrimaryCursor, 4, kAutoTargetOn, 0x6E52,
                                       0x6E2C,         2, true,          true};
constexpr TwoValueMenu kPreviewMenu{kPrimaryCursor, 4,    kMonsterPreviewOn, 0x6F18, 0x6EF2, 2,
                                    true,           false};

void sound(Machine& m, std::uint8_t effect) {
  m.set_al(effect);
  trigger_sound_effect_core(m);
}

void wait_for_vblank(Machine& m) {
  m.call_far(kOptionsSegment, 0x0009);
}

// The keys pressed or repeating this frame, in AX.
void read_keys(Machine& m) {
  m.call_far(kOptionsSegment, 0x005C);
  m.regs->ax = m.rd16(m.regs->ds, kPressedKeys);
}

// TEST AX, mask, as the key tests do: a menu left by B returns with these flags.
bool pressed(Machine& m, std::uint16_t mask) {
  computed::test<std::uint16_t>(m, m.regs->ax, mask);
  return (m.regs->ax & mask) != 0;
}

void draw_cursor(Machine& m, std::uint16_t positions, std::uint16_t cursor, std::uint16_t sprite) {
  m.regs->di = positions;
  dialogue_cursor_core(m, cursor, sprite);
}

// The cursor, the field menu's caption, the panel, and one frame shown.
void show(Machine& m, std::uint16_t positions, std::uint16_t cursor, std::uint16_t sprite,
          int panel) {
  draw_cursor(m, positions, cursor, sprite);
  draw_field_menu_label_core(m);
  draw_option_panel_core(m, panel);
  dma_sprite_table_core(m);
  wait_for_vblank(m);
  dma_palettes_core(m);
}

// The cursor moved at the end of each pass, and the frame.
void present(Machine& m, std::uint16_t positions, std::uint16_t cursor, std::uint16_t sprite) {
  draw_cursor(m, positions, cursor, sprite);
  dma_sprite_table_core(m);
  dma_palettes_core(m);
  wait_for_vblank(m);
}

// The cursor byte at SS:SI one step up or down over 0-DL, wrapping at both ends; AL the new
// value.
void move(Machine& m, bool down) {
  const std::uint8_t last = m.dl();
  std::uint8_t value = m.rd8(m.regs->ss, m.regs->si);
  if (down) {
    value = value >= last ? 0 : static_cast<std::uint8_t>(value + 1);
  } else {
    value = value == 0 ? last : static_cast<std::uint8_t>(value - 1);
  }
  m.wr8(m.regs->ss, m.regs->si, value);
  m.set_al(value);
}

// An option menu's cursor: its place table (CS), its byte (SS) over rows 0 to `last`, its sprite,
// and the keys that move it a row back and forward.
struct MenuCursor {
  std::uint16_t positions;
  std::uint16_t cursor;
  std::uint16_t sprite;
  std::uint16_t last;
  std::uint16_t back;
  std::uint16_t forward;
};

// The key loop every option menu runs after showing itself: frame by frame until B (sound 148;
// false) or A (sound 147; true), the cursor moved by its keys (sound 146) and shown each pass.
bool choose_with_keys(Machine& m, const MenuCursor& c) {
  for (;;) {
    read_keys(m);
    m.regs->dx = c.last;
    m.regs->si = c.cursor;
    if (pressed(m, kKeyB)) {
      sound(m, kSoundCancel);
      return false;
    }
    if (pressed(m, kKeyA)) {
      sound(m, kSoundAccept);
      return true;
    }
    if (pressed(m, c.back | c.forward)) {
      move(m, !pressed(m, c.back));
      sound(m, kSoundMove);
    }
    present(m, c.positions, c.cursor, c.sprite);
  }
}

void announce(Machine& m, const TwoValueMenu& menu, std::int32_t open) {
  if (menu.announces) hooks::emit(hooks::Event::auto_target_menu, m, {open, 0, 0});
}

void run_two_value_menu(Machine& m, const TwoValueMenu& menu) {
  announce(m, menu, 1);
  if (menu.entry_sound) sound(m, kSoundAccept);
  const bool on = (m.rd8(m.regs->ss, kFieldOptions) & menu.bit) != 0;
  m.wr8(m.regs->ss, menu.cursor, on ? 1 : 0);
  for (;;) {
    show(m, menu.positions, menu.cursor, menu.sprite, menu.panel);
    if (!choose_with_keys(m, {menu.positions, menu.cursor, menu.sprite, 1, kKeyLeft, kKeyRight})) {
      announce(m, menu, 0);
      return;
    }
    const std::uint8_t choice = m.rd8(m.regs->ss, menu.cursor);
    m.regs->ax = m.rd16(m.regs->cs, static_cast<std::uint16_t>(menu.handlers + 2 * choice));
    dispatch_computed_handler_core(m, m.regs->ax);
    if (m.regs->cs != kOptionsSegment) return;  // the handler left the game's menus
    if ((m.regs->flags & V30MZ::kCF) != 0) {
      announce(m, menu, 0);
      return;
    }
  }
}

void menu_return(Machine& m) {
  if (m.regs->cs == kOptionsSegment) computed::near_return(m);
}

// The field menu's caption and the panel's texts must be at hand, or the cartridge's routine
// draws them.
bool menu_texts_or_decline(Machine& m, int panel) {
  constexpr std::uint8_t kCaptionedRows = 6;
  const std::uint8_t row = m.rd8(m.regs->ss, kFieldMenuRow);
  if (row < kCaptionedRows &&
      !texts_or_decline(m, {static_cast<TextKey>(text_keys::field_menu_label_0 + row)})) {
    return false;
  }
  return option_panel_texts_or_decline(m, panel);
}

// The installed entry of an options menu: with its texts at hand the native runs and returns as
// the cartridge's routine would; without them the cartridge draws the menu itself.
void run_installed_menu(Machine& m, int panel, void (*core)(Machine&)) {
  if (!menu_texts_or_decline(m, panel)) return;
  core(m);
  menu_return(m);
}

}  // namespace

void run_dash_setting_menu_core(Machine& m) {
  run_two_value_menu(m, kDashMenu);
}

void run_dash_setting_menu(Machine& m) {
  // Its second choice opens the button mode menu, whose panel is drawn from here too.
  if (!menu_texts_or_decline(m, kDashMenu.panel) ||
      !option_panel_texts_or_decline(m, kDashModeMenu.panel)) {
    return;
  }
  run_dash_setting_menu_core(m);
  menu_return(m);
}

void run_dash_button_mode_menu_core(Machine& m) {
  run_two_value_menu(m, kDashModeMenu);
}

void run_dash_button_mode_menu(Machine& m) {
  run_installed_menu(m, kDashModeMenu.panel, run_dash_button_mode_menu_core);
}

void run_auto_target_setting_menu_core(Machine& m) {
  run_two_value_menu(m, kAutoTargetMenu);
}

void run_auto_target_setting_menu(Machine& m) {
  run_installed_menu(m, kAutoTargetMenu.panel, run_auto_target_setting_menu_core);
}

void run_monster_preview_setting_menu_core(Machine& m) {
  run_two_value_menu(m, kPreviewMenu);
}

void run_monster_preview_setting_menu(Machine& m) {
  run_installed_menu(m, kPreviewMenu.panel, run_monster_preview_setting_menu_core);
}

void run_dialogue_speed_menu_core(Machine& m) {
  constexpr std::uint16_t kPositions = 0x6FCD;
  sound(m, kSoundAccept);
  m.wr8(m.regs->ss, kPrimaryCursor, m.rd8(m.regs->ss, kDialogueSpeed));
  show(m, kPositions, kPrimaryCursor, 4, 3);
  if (!choose_with_keys(m, {kPositions, kPrimaryCursor, 4, 7, kKeyLeft, kKeyRight})) return;
  m.wr8(m.regs->ss, kDialogueSpeed, m.rd8(m.regs->ss, kPrimaryCursor));
  m.regs->flags = static_cast<std::uint16_t>(m.regs->flags | V30MZ::kCF);
}

void run_dialogue_speed_menu(Machine& m) {
  run_installed_menu(m, 3, run_dialogue_speed_menu_core);
}

void run_dialogue_party_order_menu_core(Machine& m) {
  constexpr std::uint16_t kPositions = 0x7071;
  sound(m, kSoundAccept);
  m.wr8(m.regs->ss, kPrimaryCursor, 0);
  for (;;) {
    show(m, kPositions, kPrimaryCursor, 4, 4);
    if (!choose_with_keys(m, {kPositions, kPrimaryCursor, 4, 3, kKeyUp, kKeyDown})) return;
    // The field menu's own caption, which the installed entry found at hand, heads the list.
    select_field_menu_assignment_core(m);
  }
}

void run_dialogue_party_order_menu(Machine& m) {
  run_installed_menu(m, 4, run_dialogue_party_order_menu_core);
}

}  // namespace tamrok::game
