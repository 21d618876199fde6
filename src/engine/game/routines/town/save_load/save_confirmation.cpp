// The save tab's question and message, bank 0x34 (0x346102, 0x3464B5): yes or no over the chosen
// slot, the game state written on yes, the panels redrawn with the new save, and a two-line
// message that only A ends. Both follow the host's save screen as scenes of Event 31.

#include "game/data/reads/save_list.h"
#include "game/routines/menus/cursors/routines.h"
#include "game/routines/menus/field_menu/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/routines/story/sound_driver.h"
#include "game/routines/town/save_load/routines.h"
#include "game/routines/town/save_load/save_screens.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kBank34Segment = 0x4000;
constexpr std::uint16_t kWaitVblank = 0x0009;
constexpr std::uint16_t kReadKeypad = 0x005C;
constexpr std::uint16_t kKeysHeld = 0xC806;
constexpr std::uint16_t kKeysNew = 0xC804;
constexpr std::uint16_t kChoice = 0xD843;  // 0 yes, 1 no
constexpr std::uint16_t kDirectCategory = 0xD700;
constexpr std::uint16_t kFinishedGame = 0xD0E4;  // `byte_e4`
constexpr std::uint16_t kChoicePositions = 0x61BD;
// The save screens' routines, called at their ROM addresses (the cartridge's own code) while
// their texts are not there.
constexpr std::uint32_t kDrawSaveConfirmation = 0x34640A;
constexpr std::uint32_t kRedrawSavePanels = 0x346311;
constexpr std::uint32_t kWaitSaveConfirmation = 0x3464B5;

constexpr std::uint16_t kKeyB = 0x08;
constexpr std::uint16_t kKeyA = 0x04;
constexpr std::uint16_t kKeyX2 = 0x20;
constexpr std::uint16_t kKeyX4 = 0x80;

constexpr std::uint8_t kSoundSaved = 17;

// The save tab's scene kinds of Event 31.
constexpr std::int32_t kSceneQuestion = 4;
constexpr std::int32_t kSceneMessage = 5;
constexpr std::int32_t kStateSaveFailed = 7;

void sound(Machine& m, std::uint8_t id) {
  m.regs->ax = id;
  play_sound_effect_core(m, id);
}

void draw_choice_cursor(Machine& m) {
  m.regs->di = kChoicePositions;
  draw_gender_select_cursor_core(m);
}

void set_carry(Machine& m, bool carry) {
  m.regs->flags = static_cast<std::uint16_t>((m.regs->flags & ~emu::V30MZ::kCF) |
                                             (carry ? emu::V30MZ::kCF : 0));
}

}  // namespace

void confirm_save_slot_core(Machine& m) {
  hooks::emit(hooks::Event::save_menu, m, hooks::scene_open(kSceneQuestion));
  UiSceneScope scope{&m, hooks::Event::save_menu};
  m.regs->ds = 0;
  m.regs->ax = 1;
  m.wr8(m.regs->ds, kChoice, 1);
  draw_choice_cursor(m);
  if (save_screens::confirmation_texts_available(m)) {
    draw_save_confirmation_core(m);
  } else {
    m.call_near_at(kDrawSaveConfirmation);
  }
  dma_sprite_table_core(m);
  m.call_far(kBank34Segment, kWaitVblank);
  dma_palettes_core(m);
  for (;;) {
    m.call_far(kBank34Segment, kReadKeypad);
    const std::uint16_t keys = m.rd16(m.regs->ds, kKeysHeld);
    m.regs->ax = keys;
    m.set_dl(1);
    m.regs->si = kChoice;
    const bool on_yes = m.rd8(m.regs->ds, kChoice) == 0;
    if ((keys & kKeyB) != 0 || ((keys & kKeyA) != 0 && !on_yes)) {
      sound(m, kSoundCancel);
      return;
    }
    if ((keys & kKeyA) != 0) {
      sound(m, kSoundSaved);
      if (m.rd8(m.regs->ds, kDirectCategory) != 0) m.wr8(m.regs->ds, kFinishedGame, 0xFF);
      m.set_al(save_slot_for_row(m, m.rd8(m.regs->ds, kRamMenuRow)));
      write_save_slot_core(m);
      if ((m.regs->flags & emu::V30MZ::kCF) != 0) {
        // tamrok: the host store refused the slot (its file could not be read at start): the
        // save did not happen, so the panels keep the old contents and the saved message is
        // not shown; the host's screen reports the failure.
        sound(m, kSoundRefused);
        hooks::emit(hooks::Event::save_menu, m, {kStateSaveFailed, 0, 0});
        return;
      }
      if (save_screens::panel_texts_available(m)) {
        redraw_save_panels_core(m);
      } else {
        m.call_near_at(kRedrawSavePanels);  // the cartridge's own panel texts
      }
      draw_selected_save_party_core(m);
      dma_palettes_core(m);
      if (text_available(m, text_keys::wait_save_confirmation_1) &&
          text_available(m, text_keys::wait_save_confirmation_2)) {
        wait_save_confirmation_core(m);
      } else {
        m.call_near_at(kWaitSaveConfirmation);  // the cartridge's own texts
      }
      set_carry(m, false);
      return;
    }
    if ((keys & (kKeyX2 | kKeyX4)) != 0) {
      menu_move(m, (keys & kKeyX4) != 0, 1, m.regs->ss);
      sound(m, kSoundMove);
    }
    draw_choice_cursor(m);
    menu_present(m);
  }
}

void confirm_save_slot(Machine& m) {
  confirm_save_slot_core(m);
  computed::near_return(m);
}

void wait_save_confirmation_core(Machine& m) {
  hooks::emit(hooks::Event::save_menu, m, hooks::scene_open(kSceneMessage));
  UiSceneScope scope{&m, hooks::Event::save_menu};
  const emu::V30MZRegisters saved = *m.regs;
  m.regs->ds = 0;
  m.regs->ax = 28;
  m.regs->dx = 0x3FFB;
  m.regs->bx = 0x00E0;
  set_sprite_16x16_core(m);
  dma_sprite_table_core(m);
  m.regs->ax = 0;
  m.regs->bx = 0x0001;
  m.regs->cx = 0x031C;
  draw_window_core(m);
  m.regs->ax = 1;
  m.regs->bx = 0x0001;
  m.regs->cx = 0x021C;
  m.regs->dx = 0x01FF;
  fill_screen_rect_core(m);
  draw_key_text(m, text_keys::wait_save_confirmation_1, 1, 0x0002);
  draw_key_text(m, text_keys::wait_save_confirmation_2, 1, 0x0102);
  do {
    m.call_far(kBank34Segment, kWaitVblank);
    m.call_far(kBank34Segment, kReadKeypad);
    m.regs->ax = static_cast<std::uint16_t>(
        hooks::filter(hooks::Value::save_confirm_keys, m, m.rd16(0, kKeysNew)));
  } while (m.regs->ax != kKeyA);
  sound(m, kSoundAccept);
  const std::uint16_t flags = m.regs->flags;
  *m.regs = saved;
  m.regs->flags = flags;
}

void wait_save_confirmation(Machine& m) {
  if (!texts_or_decline(
          m, {text_keys::wait_save_confirmation_1, text_keys::wait_save_confirmation_2})) {
    return;
  }
  wait_save_confirmation_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
