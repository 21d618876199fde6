// The achievement vignettes, bank 0x3C (0x3C3A10-0x3C3C93): four one-time picture cards with a
// jingle, shown by the field's map loader when it enters their maps. Two layers fade in, the
// front one waves through the line interrupt at 0x3C3C94 for 224 frames, the card holds and
// fades to black. Byte 0xD0AE, saved with the game, marks each card shown; its bit is set before
// anything is shown.

#include "game/routines/menus/library/routines.h"
#include "game/routines/story/sound_driver.h"
#include "game/routines/story/title.h"
#include "game/routines/story/title_internal.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

// The file's steps live beside the shared ones, whose names they see before the natives'.
namespace title_steps {
namespace {

constexpr std::uint16_t kShownCards = 0xD0AE;
constexpr std::uint16_t kFirstRecord = 0x3A10;
constexpr std::uint16_t kRecordSize = 15;
constexpr std::uint16_t kWindowHandler = 0x3C94;

// The card's record, at CS:BP.
std::uint8_t card_byte(const Machine& m, std::uint16_t at) {
  return m.rd8(m.regs->cs, static_cast<std::uint16_t>(m.regs->bp + at));
}
std::uint16_t card_word(const Machine& m, std::uint16_t at) {
  return m.rd16(m.regs->cs, static_cast<std::uint16_t>(m.regs->bp + at));
}

bool card_sound_call(Machine& m, std::uint16_t ax, void (*entry)(Machine&)) {
  m.regs->ax = ax;
  return bank_call(m, kSoundSegment, entry);
}

// The music fades over 32 frames and stops.
bool silence_for_card(Machine& m) {
  m.regs->cx = 0x0201;
  return card_sound_call(m, 2, sound_channel_reset_entry_core) && library_wait_frames(m, 32) &&
         card_sound_call(m, 0, sound_channel_reset_entry_core) &&
         card_sound_call(m, 0, sound_request_core);
}

void load_card_picture(Machine& m) {
  set_display(m, 0, false);
  map_bank(m, card_byte(m, 1));
  const PictureLayer layers[] = {
      {0, 0x200, card_word(m, 3), 0, 4, card_word(m, 7), 0, card_word(m, 5)},
      {0x0200, 0x80, card_word(m, 9), 4, 1, card_word(m, 13), 1, card_word(m, 11)}};
  for (const PictureLayer& layer : layers) {
    load_layer_graphics(m, layer);
    draw_layer_map(m, layer);
  }
}

// The card from its bit on; false when the game was restarted.
bool play_card(Machine& m) {
  auto& r = *m.regs;
  if (!silence_for_card(m) || !library_wait_vblank(m)) return false;
  const int card = static_cast<std::int16_t>(r.bp - kFirstRecord) / kRecordSize + 1;
  auto scope = hooks::EventScope::open(m, hooks::Event::intro_scene, {11, card, 0}, {0, 0, 0});
  load_card_picture(m);
  draw_wave_bytes(m, 0x18);
  const std::uint8_t jingle = card_byte(m, 2);
  m.wr8(r.ss, kWantedMusic, jingle);
  m.wr8(r.ss, kPlayingMusic, jingle);
  if (!card_sound_call(m, jingle, play_sound_effect_entry_core) || !library_wait_vblank(m))
    return false;
  open_wave_window(m, 0x30);
  start_line_interrupt(m, kWindowHandler);
  if (!reported_fade(m, palette_step_up_toward_core, 5, true, Report::after_upload)) return false;
  hooks::emit(hooks::Event::intro_scene, m, {12, 0, 0});
  if (!library_wait_frames(m, 75)) return false;
  r.cx = 224;
  do {
    computed::push(m, r.cx);
    advance_wave(m);
    if (!library_wait_vblank(m)) return false;
    dma_palettes_core(m);
    r.cx = computed::pop(m);
  } while (--r.cx != 0);
  stop_line_interrupt(m);
  r.cx = 225;
  do {
    computed::push(m, r.cx);
    if (!library_wait_vblank(m) || !library_read_keypad(m)) return false;  // no key ends the hold
    r.cx = computed::pop(m);
  } while (--r.cx != 0);
  r.cx = 0x0401;
  if (!card_sound_call(m, 2, sound_channel_reset_entry_core)) return false;
  if (!reported_fade(m, darken_palette_step_core, 16, false, Report::after_upload)) return false;
  if (!card_sound_call(m, 0, sound_request_core) ||
      !card_sound_call(m, 0, play_sound_effect_entry_core) ||
      !card_sound_call(m, 0, sound_channel_reset_entry_core) || !library_wait_vblank(m) ||
      !library_wait_vblank(m)) {
    return false;
  }
  load_text_font(m);
  scope.dismiss();
  hooks::emit(hooks::Event::intro_scene, m, {0, 0, 0});
  return true;
}

// A card's variant: the save frame around the card of record `record`.
bool show_card_variant(Machine& m, std::uint16_t record) {
  menu_save(m);
  m.regs->bp = record;
  const std::uint16_t cs = m.regs->cs;
  show_achievement_vignette_core(m);
  if (m.regs->cs != cs) return false;
  menu_restore(m);
  return true;
}

}  // namespace
}  // namespace title_steps

void show_achievement_vignette_core(Machine& m) {
  auto& r = *m.regs;
  menu_save(m);
  m.set_al(m.rd8(r.ss, title_steps::kShownCards));
  const std::uint8_t mask = title_steps::card_byte(m, 0);
  computed::test<std::uint8_t>(m, m.al(), mask);
  if ((m.al() & mask) == 0) {
    m.set_al(computed::bit_or<std::uint8_t>(m, m.al(), mask));
    m.wr8(r.ss, title_steps::kShownCards, m.al());
    if (!title_steps::play_card(m)) return;
  }
  menu_restore(m);
}

void show_achievement_vignette(Machine& m) {
  const std::uint16_t cs = m.regs->cs;
  show_achievement_vignette_core(m);
  if (m.regs->cs == cs) computed::far_return(m);
}

#define TAMROK_VIGNETTE_VARIANT(name, record)                               \
  void name##_core(Machine& m) {                                            \
    (void)title_steps::show_card_variant(m, record);                        \
  }                                                                         \
  void name(Machine& m) {                                                   \
    if (title_steps::show_card_variant(m, record)) computed::far_return(m); \
  }

TAMROK_VIGNETTE_VARIANT(show_achievement_vignette_one, title_steps::kFirstRecord)
TAMROK_VIGNETTE_VARIANT(show_achievement_vignette_two,
                        title_steps::kFirstRecord + title_steps::kRecordSize)
TAMROK_VIGNETTE_VARIANT(show_achievement_vignette_three,
                        title_steps::kFirstRecord + 2 * title_steps::kRecordSize)
TAMROK_VIGNETTE_VARIANT(show_achievement_vignette_four,
                        title_steps::kFirstRecord + 3 * title_steps::kRecordSize)

#undef TAMROK_VIGNETTE_VARIANT

}  // namespace tamrok::game
