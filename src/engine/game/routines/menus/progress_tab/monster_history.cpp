// The monster history screen of the field menu's progress tab, bank 0x34 (0x348765): a category
// cursor over the four members picks the page, A opens the member's scrolled bestiary list. It
// opens only when a member has learnt to keep a history (bit 0x40 of `equipment_flags`), unless
// the host decides otherwise; the host follows every state of the screen through event 28.

#include "game/routines/menus/cursors/routines.h"
#include "game/routines/menus/game_state/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/party/routines.h"
#include "game/routines/menus/progress_tab/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kBank34Segment = 0x4000;
constexpr std::uint16_t kWaitVblank = 0x0009;
constexpr std::uint16_t kReadKeypad = 0x005C;
constexpr std::uint16_t kMonsterHistoryOffset = 0x8765;
constexpr std::uint16_t kNewKeys = 0xC804;
constexpr std::uint16_t kHeldKeys = 0xC806;
constexpr std::uint16_t kMemberIndex = 0xD846;
constexpr std::uint16_t kListCursor = 0xD847;
constexpr std::uint16_t kFirstShownRow = 0xD853;
constexpr std::uint16_t kRowCount = 0xD855;
constexpr std::uint16_t kHistoryWord = 0xD857;
constexpr std::uint16_t kSavedSpriteCount = 0xD859;
constexpr std::uint16_t kSpriteCountPort = 0x06;
constexpr std::uint16_t kMembers = 0xD000;
constexpr std::uint16_t kMemberSize = 31;
constexpr std::uint16_t kEquipmentFlags = 10;
constexpr std::uint8_t kKeepsHistory = 0x40;
constexpr int kMemberCount = 4;
constexpr std::uint8_t kLastMember = 3;

constexpr std::uint16_t kKeyB = 0x0008;
constexpr std::uint16_t kKeyA = 0x0004;
constexpr std::uint16_t kKeyX1 = 0x0010;
constexpr std::uint16_t kKeyX3 = 0x0040;

constexpr std::uint8_t kSoundRefused = 42;
constexpr std::uint8_t kSoundMove = 146;
constexpr std::uint8_t kSoundOpen = 147;
constexpr std::uint8_t kSoundLeave = 148;

// Event 28 states of this screen.
constexpr hooks::Args kShown{1, 0, 0};
constexpr hooks::Args kRefused{3, 0, 0};
constexpr hooks::Args kLeft{0, 0, 0};

void sound(Machine& m, std::uint8_t effect) {
  m.set_al(effect);
  trigger_sound_effect_core(m);
}

void draw_key_text(Machine& m, TextKey key, std::uint16_t position) {
  const std::uint16_t ds = m.regs->ds;
  const std::uint32_t line = text(m, key);
  m.regs->ds = pointer_segment(line);
  m.regs->si = pointer_offset(line);
  m.regs->ax = 1;
  m.regs->bx = position;
  draw_text_core(m);
  text_done(m, key);
  m.regs->ds = ds;
}

bool any_member_keeps_history(Machine& m) {
  for (int i = 0; i < kMemberCount; ++i) {
    const auto flags = static_cast<std::uint16_t>(kMembers + kMemberSize * i + kEquipmentFlags);
    if ((m.rd8(0, flags) & kKeepsHistory) != 0) return true;
  }
  return false;
}

// The refusal: a short box, held until any key is newly pressed.
void show_refusal(Machine& m) {
  hooks::emit(hooks::Event::progress_menu, m, kRefused);
  sound(m, kSoundRefused);
  m.regs->ax = 1;
  m.regs->bx = 0x0708;  // row 7, column 8
  m.regs->cx = 0x040D;  // 13 wide, 4 high
  draw_window_core(m);
  draw_key_text(m, text_keys::run_monster_history_menu_1, 0x080A);
  draw_key_text(m, text_keys::run_monster_history_menu_2, 0x0909);
  do {
    m.call_far(kBank34Segment, kWaitVblank);
    m.call_far(kBank34Segment, kReadKeypad);
  } while (m.rd16(0, kNewKeys) == 0);
}

void draw_screen(Machine& m) {
  draw_bestiary_category_cursor_core(m);
  draw_monster_history_screen_call_core(m);
  draw_selected_monster_history_call_core(m);
  hooks::emit(hooks::Event::progress_menu, m, kShown);
  dma_sprite_table_core(m);
  m.call_far(kBank34Segment, kWaitVblank);
  dma_palettes_core(m);
}

// The member index steps with a wrap over the four members; the selection then moves on, in the
// same direction, to the first member whose history it accepts.
void step_member(Machine& m, int step) {
  const std::uint8_t index = m.rd8(m.regs->ss, m.regs->si);
  std::uint8_t next = 0;
  if (step < 0) {
    next = index == 0 ? kLastMember : static_cast<std::uint8_t>(index - 1);
  } else {
    next = index >= kLastMember ? 0 : static_cast<std::uint8_t>(index + 1);
  }
  m.wr8(m.regs->ss, m.regs->si, next);
  history_select_member_core(m, step);
}

void run_screen(Machine& m) {
  for (;;) {
    draw_screen(m);
    for (;;) {
      m.call_far(kBank34Segment, kReadKeypad);
      const std::uint16_t keys = m.rd16(m.regs->ss, kHeldKeys);
      m.regs->ax = keys;
      m.set_dl(kLastMember);
      m.regs->si = kMemberIndex;
      if ((keys & kKeyB) != 0) {
        sound(m, kSoundLeave);
        return;
      }
      if ((keys & kKeyA) != 0) {
        sound(m, kSoundOpen);
        browse_bestiary_list_core(m);
        m.wr16(0, kFirstShownRow, 0);
        break;
      }
      if ((keys & (kKeyX1 | kKeyX3)) != 0) {
        step_member(m, (keys & kKeyX1) != 0 ? -1 : +1);
        draw_selected_monster_history_call_core(m);
        sound(m, kSoundMove);
      }
      draw_bestiary_category_cursor_core(m);
      dma_sprite_table_core(m);
      dma_palettes_core(m);
      m.call_far(kBank34Segment, kWaitVblank);
    }
  }
}

}  // namespace

void run_monster_history_menu_core(Machine& m) {
  // A cancelled fiber still tells the host the screen has gone; the normal exits say it
  // themselves, after the sprite count is back.
  struct Leave {
    Machine* machine;
    ~Leave() {
      if (machine != nullptr) hooks::emit_closing(hooks::Event::progress_menu, *machine, kLeft);
    }
  } leave{&m};

  m.regs->ds = 0;
  m.regs->ax = 0;
  m.wr8(0, kListCursor, 0);
  m.wr16(0, kFirstShownRow, 0);
  m.wr16(0, kRowCount, 0);
  m.wr16(0, kHistoryWord, 0);
  m.regs->si = kMemberIndex;
  history_select_member_core(m, +1);
  m.wr8(0, kSavedSpriteCount, m.in8(kSpriteCountPort));

  const bool allowed = any_member_keeps_history(m);
  if (hooks::should(hooks::VB::monster_history, m, allowed, {0, 0, 0})) {
    run_screen(m);
  } else {
    show_refusal(m);
  }

  const std::uint8_t sprites = m.rd8(0, kSavedSpriteCount);
  m.out8(kSpriteCountPort, sprites);
  m.set_al(sprites);
  m.regs->flags = static_cast<std::uint16_t>(m.regs->flags & ~emu::V30MZ::kCF);
  leave.machine = nullptr;
  hooks::emit(hooks::Event::progress_menu, m, kLeft);
}

bool monster_history_texts_available(Machine& m) {
  return texts_available(
      m, {text_keys::run_monster_history_menu_1, text_keys::run_monster_history_menu_2,
          text_keys::browse_bestiary_list_1, text_keys::draw_monster_history_screen_1,
          text_keys::draw_monster_history_screen_2, text_keys::draw_monster_history_screen_3,
          text_keys::draw_monster_history_screen_4});
}

void run_monster_history_menu_handler_core(Machine& m) {
  // The menus' handler tables reach the body directly; without its texts the cartridge's own
  // code runs instead, through the registered native, which declines.
  if (monster_history_texts_available(m)) {
    run_monster_history_menu_core(m);
  } else {
    m.call_near(kMonsterHistoryOffset);
  }
}

void run_monster_history_menu(Machine& m) {
  // The screen's own texts, the list's caption and those of the history pages it draws.
  if (!texts_or_decline(
          m, {text_keys::run_monster_history_menu_1, text_keys::run_monster_history_menu_2,
              text_keys::browse_bestiary_list_1, text_keys::draw_monster_history_screen_1,
              text_keys::draw_monster_history_screen_2, text_keys::draw_monster_history_screen_3,
              text_keys::draw_monster_history_screen_4})) {
    return;
  }
  run_monster_history_menu_core(m);
  // After the Start+A+B restart the game has jumped elsewhere: there is nothing to return to.
  if (m.regs->cs == kBank34Segment) computed::near_return(m);
}

}  // namespace tamrok::game
