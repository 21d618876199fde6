// The load tab's prompt and confirmation, bank 0x34 (0x347854, 0x347B09): the chosen slot read
// into the scratch buffer, a yes/no prompt over it (or a message when it cannot be read), and on
// yes the save copied into the game state. A save made after the game was finished starts a new
// game instead, keeping the finished game's options, story flags and ending mark.

#include <initializer_list>

#include "game/data/reads/save_list.h"
#include "game/routines/menus/cursors/routines.h"
#include "game/routines/menus/field_menu/routines.h"
#include "game/routines/menus/game_state/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/party/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/routines/story/sound_driver.h"
#include "game/routines/town/creation/routines.h"
#include "game/routines/town/save_load/routines.h"
#include "game/routines/town/save_load/save_screens.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"
#include "game/runtime/session.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {

namespace {

// Works in two passes over one slot. The prompt loads the slot under the list's cursor into the
// buffer to pick its texts and reports an unreadable one in CF; the key loop then works on the
// answer byte at 0xD843, and yes loads the slot into the buffer again before the live state at
// 0xD000 is touched. Results travel in the carry flag with opposite senses: set means failure
// after the slot read and the prompt, but success after the confirmation. run_load_tab_core leaves
// on that last carry and redraws its screen without it.
constexpr std::uint16_t kBank34Segment = 0x4000;
constexpr std::uint16_t kWaitVblank = 0x0009;
constexpr std::uint16_t kReadKeypad = 0x005C;
constexpr std::uint16_t kKeysHeld = 0xC806;
constexpr std::uint16_t kChoice = 0xD843;  // 0 yes, 1 no
constexpr std::uint16_t kBuffer = 0xD8FE;
constexpr std::uint16_t kState = 0xD000;
// An offset, so the same byte is 0xD9E2 in the buffer and 0xD0E4 in the live state, where
// confirm_save_slot_core writes 0xFF before saving if 0xD700 is not zero.
constexpr std::uint16_t kFinishedGame = 0xE4;  // `byte_e4`, payload offset
constexpr std::uint16_t kEndingSeen = 0xE5;
constexpr std::uint16_t kKeptFrom = 0xE6;  // options, party order, story flags: 31 bytes
constexpr std::uint16_t kKeptCount = 0x1F;
constexpr std::uint16_t kChoicePositions = 0x79B5;
constexpr std::uint32_t kDrawLoadSlotPrompt = 0x347B09;
constexpr std::uint32_t kPreparePartyMenuEntry = 0x3414C1;

constexpr std::uint16_t kKeyB = 0x08;
constexpr std::uint16_t kKeyA = 0x04;
constexpr std::uint16_t kKeyX4 = 0x80;
constexpr std::uint16_t kKeysSideways = 0xA0;

constexpr std::int32_t kSceneLoad = 3;
constexpr std::int32_t kStateUnreadable = 6;

// One prompt draws only some of these (1-2 unreadable, 3-5 an ordinary save, 6-9 a finished game),
// but which one is known only once the slot is read, so all nine must be there beforehand.
constexpr std::initializer_list<TextKey> kPromptKeys = {
    text_keys::draw_load_slot_prompt_1, text_keys::draw_load_slot_prompt_2,
    text_keys::draw_load_slot_prompt_3, text_keys::draw_load_slot_prompt_4,
    text_keys::draw_load_slot_prompt_5, text_keys::draw_load_slot_prompt_6,
    text_keys::draw_load_slot_prompt_7, text_keys::draw_load_slot_prompt_8,
    text_keys::draw_load_slot_prompt_9};

bool prompt_texts_available(Machine& m) {
  return texts_available(m, kPromptKeys);
}

void set_carry(Machine& m, bool carry) {
  m.regs->flags = static_cast<std::uint16_t>((m.regs->flags & ~emu::V30MZ::kCF) |
                                             (carry ? emu::V30MZ::kCF : 0));
}

void cancel_sound(Machine& m) {
  m.set_al(kSoundCancel);
  trigger_sound_effect_core(m);
}

void draw_choice_cursor(Machine& m) {
  m.regs->di = kChoicePositions;
  draw_gender_select_cursor_core(m);
}

// Both branches must leave CF telling whether the slot was unreadable, as confirm_load_slot_core
// tests it right after this call.
void draw_prompt(Machine& m) {
  if (prompt_texts_available(m)) {
    draw_load_slot_prompt_core(m);
  } else {
    m.call_near_at(kDrawLoadSlotPrompt);  // the cartridge's own texts
  }
}

// The host player names follow the loaded save: those stored with its slot, else none.
void take_slot_names(Machine& m, std::uint8_t slot) {
  Session* session = Session::find(*m.wsc);
  if (session == nullptr || session->player_names.in_use == 0) return;
  const SaveSlots* slots = save_store(m);
  session->player_names.names =
      slots != nullptr && slots->has(slot) ? slots->names(slot) : HostNames{};
}

// Back on the load screen after creation was left without a member.
void restore_load_screen(Machine& m) {
  if (text_available(m, text_keys::draw_play_time_1)) {
    prepare_party_menu_entry_core(m);
  } else {
    m.call_near_at(kPreparePartyMenuEntry);  // the cartridge's own play-time text
  }
  // Sets the screen up without drawing it; the false that load_chosen_slot then returns makes the
  // load tab redraw. The row comes from the last slot used, which was recorded before the new game
  // began.
  save_screens::open_load_screen(m);
}

// The load on yes; true when a game was loaded or a new game set up.
bool load_chosen_slot(Machine& m) {
  const std::uint8_t slot = save_slot_for_row(m, m.rd8(0, kRamMenuRow));
  m.regs->ax = slot;
  m.regs->di = kBuffer;
  load_save_slot_core(m);
  // Nothing in the live state or the last-slot record has changed yet, so a slot that fails here
  // leaves the running game as it was.
  if ((m.regs->flags & emu::V30MZ::kCF) != 0) {
    play_sound_effect_core(m, kSoundRefused);
    return false;
  }
  play_sound_effect_core(m, kSoundAccept);
  write_last_save_slot_core(m);
  m.regs->ds = m.regs->ss;
  m.regs->es = m.regs->ss;
  m.regs->flags = static_cast<std::uint16_t>(m.regs->flags & ~emu::V30MZ::kDF);
  for (std::uint16_t i = 0; i < kSavePayloadBytes; ++i) {
    m.wr8(m.regs->es, static_cast<std::uint16_t>(kState + i),
          m.rd8(m.regs->ds, static_cast<std::uint16_t>(kBuffer + i)));
  }
  // SI and CX end as a forward block copy leaves them, past the source and at zero, while DI
  // points back to the start of the state.
  m.regs->si = static_cast<std::uint16_t>(kBuffer + kSavePayloadBytes);
  m.regs->cx = 0;
  m.regs->di = kState;
  // Done before the finished-game test, so the names follow the slot on both paths.
  take_slot_names(m, slot);
  if (m.rd8(m.regs->ds, kState + kFinishedGame) == 0) {
    // The flags of a test that found zero.
    m.regs->flags = static_cast<std::uint16_t>(m.regs->flags | emu::V30MZ::kZF | emu::V30MZ::kPF);
    return true;
  }
  // A finished game: a new game keeping the ending mark and the 31 option and story bytes.
  clear_game_state_core(m);
  // The clear wiped the live state, so what is kept comes from the buffer, which still holds the
  // save. The finished mark at 0xE4 is not copied back.
  m.wr8(0, kState + kEndingSeen, m.rd8(0, kBuffer + kEndingSeen));
  m.regs->ds = 0;
  m.regs->es = 0;
  // Offsets 0xE6 to 0x104: buffer 0xD9E4-0xDA02 goes to 0xD0E6-0xD104.
  for (std::uint16_t i = 0; i < kKeptCount; ++i) {
    m.wr8(0, static_cast<std::uint16_t>(kState + kKeptFrom + i),
          m.rd8(0, static_cast<std::uint16_t>(kBuffer + kKeptFrom + i)));
  }
  m.regs->si = static_cast<std::uint16_t>(kBuffer + kKeptFrom + kKeptCount);
  m.regs->di = static_cast<std::uint16_t>(kState + kKeptFrom + kKeptCount);
  m.regs->cx = 0;
  m.set_al(0);
  m.set_bl(0);
  hooks::emit(hooks::Event::save_menu, m, hooks::scene_update(0));
  new_game_setup_core(m);
  // 0xFF in the first state byte means creation ended without a member: no game is running, so the
  // player goes back to the load screen.
  if (m.rd8(0, kState) != 0xFF) return true;
  restore_load_screen(m);
  return false;
}

}  // namespace

void draw_load_slot_prompt_core(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  m.regs->ds = 0;
  m.regs->ax = 1;
  m.regs->bx = 0x0001;
  m.regs->cx = 0x021C;
  m.regs->dx = 0x01FF;
  fill_screen_rect_core(m);
  m.regs->ax = save_slot_for_row(m, m.rd8(0, kRamMenuRow));
  m.regs->di = kBuffer;
  load_save_slot_core(m);
  const bool unreadable = (m.regs->flags & emu::V30MZ::kCF) != 0;
  if (unreadable) {
    hooks::emit(hooks::Event::save_menu, m, {kStateUnreadable, 0, 0});
    m.regs->ax = 28;
    m.regs->dx = 0x3FFB;
    m.regs->bx = 0x00E0;
    set_sprite_16x16_core(m);
    m.wr8(0, kChoice, 0);
    m.regs->ax = 0;
    m.regs->bx = 0x0008;
    m.regs->cx = 0x0315;
    draw_window_core(m);
    draw_key_text(m, text_keys::draw_load_slot_prompt_1, 1, 0x0009);
    draw_key_text(m, text_keys::draw_load_slot_prompt_2, 1, 0x0009);
    play_sound_effect_core(m, kSoundRefused);
    // Waits for a key inside the drawing routine, so the caller resumes only after the message has
    // been dismissed.
    wait_menu_key(m);
  } else {
    // Read from the buffer, since the live state still belongs to the running game.
    const bool finished = m.rd8(0, kBuffer + kFinishedGame) != 0;
    m.wr8(0, kChoice, 0);
    m.regs->ax = 0;
    m.regs->bx = 0x0001;
    m.regs->cx = 0x031C;
    draw_window_core(m);
    if (finished) {
      draw_key_text(m, text_keys::draw_load_slot_prompt_6, 1, 0x0113);
      draw_key_text(m, text_keys::draw_load_slot_prompt_7, 1, 0x0117);
      draw_key_text(m, text_keys::draw_load_slot_prompt_8, 1, 0x0002);
      draw_key_text(m, text_keys::draw_load_slot_prompt_9, 1, 0x0102);
    } else {
      draw_key_text(m, text_keys::draw_load_slot_prompt_3, 1, 0x0113);
      draw_key_text(m, text_keys::draw_load_slot_prompt_4, 1, 0x0117);
      draw_key_text(m, text_keys::draw_load_slot_prompt_5, 1, 0x0002);
    }
  }
  // The drawing and sound calls may have changed CF since the slot was read, so it is set again
  // from `unreadable` after the registers are restored.
  const std::uint16_t flags = m.regs->flags;
  *m.regs = saved;
  m.regs->flags = flags;
  set_carry(m, unreadable);
}

void draw_load_slot_prompt(Machine& m) {
  // On a decline neither the body nor the near return may run, as the cartridge's code then does
  // the work.
  if (!texts_or_decline(m, kPromptKeys)) return;
  draw_load_slot_prompt_core(m);
  computed::near_return(m);
}

void confirm_load_slot_core(Machine& m) {
  hooks::emit(hooks::Event::save_menu, m, hooks::scene_open(kSceneLoad));
  UiSceneScope scope{&m, hooks::Event::save_menu};
  m.regs->ds = 0;
  m.regs->ax = 1;
  // The first cursor is drawn with the answer at no, but draw_load_slot_prompt_core then writes 0,
  // so with that prompt the loop starts on yes and an immediate A loads.
  m.wr8(0, kChoice, 1);
  draw_choice_cursor(m);
  draw_prompt(m);
  bool loaded = false;
  if ((m.regs->flags & emu::V30MZ::kCF) != 0) {
    cancel_sound(m);
  } else {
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
      // B cancels whatever the answer and wins when A is held too; A cancels only on no.
      if ((keys & kKeyB) != 0 || ((keys & kKeyA) != 0 && !on_yes)) {
        cancel_sound(m);
        break;
      }
      if ((keys & kKeyA) != 0) {
        loaded = load_chosen_slot(m);
        break;
      }
      if ((keys & kKeysSideways) != 0) {
        menu_move(m, (keys & kKeyX4) != 0, 1, m.regs->ds);
        play_sound_effect_core(m, kSoundMove);
      }
      draw_choice_cursor(m);
      dma_sprite_table_core(m);
      dma_palettes_core(m);
      m.call_far(kBank34Segment, kWaitVblank);
    }
  }
  scope.dismiss();
  hooks::emit(hooks::Event::save_menu, m, hooks::kSceneClose);
  // Set last, after the sounds and the scene's close, so that the caller reads this result and not
  // a flag left by them.
  set_carry(m, loaded);
}

void confirm_load_slot(Machine& m) {
  confirm_load_slot_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
