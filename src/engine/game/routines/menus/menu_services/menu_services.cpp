// The menus' shared services, bank 0x34 (0x3409CE-0x34873C): the menu and sub-menu cursor
// sprites, a counted dark text, the message text drawn letter by letter (hurried by A), a sound
// effect that keeps every register, and the wave table read at a phase and a quarter period later
// (used for circular motion, not for music).

#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/menu_services/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/routines/story/sound_driver.h"
#include "game/runtime/computed.h"
#include "game/runtime/machine_hooks.h"
#include "game/text/reads/cell_text.h"

namespace tamrok::game {

namespace {

using emu::V30MZ;

constexpr std::uint16_t kBank34Segment = 0x4000;
constexpr std::uint16_t kSoundSegment = 0xD000;
constexpr std::uint16_t kMenuCursor = 0xD6FC;
constexpr std::uint16_t kSecondaryCursorCopy = 0xD848;
constexpr std::uint16_t kCursorTile = 0x3FFB;
constexpr std::uint16_t kOffPicture = 0x00E0;  // y 0, x 224: right of the picture
constexpr std::uint16_t kWaveTable = 0x0CD7;   // CS: 256 little-endian words
constexpr std::uint8_t kEnd = 0xFF;
constexpr std::uint16_t kDarkText = 0x1E00;
constexpr std::uint16_t kMessageText = 0x1F00;
constexpr std::uint16_t kSkipFlag = 0xC82B;      // 1 once A has hurried the current text
constexpr std::uint16_t kMessageSpeed = 0xD0E6;  // wait steps per letter, less one
constexpr std::uint16_t kWaitVblank = 0x0009;
constexpr std::uint16_t kReadKeypad = 0x005C;
constexpr std::uint16_t kKeyA = 0x0004;

void return_in_bank(Machine& m) {
  if (m.regs->cs == kBank34Segment) computed::far_return(m);
}

// The registers the cursor routines keep: all but FLAGS, which the sprite writer leaves.
void with_registers_kept(Machine& m, auto&& body) {
  const emu::V30MZRegisters saved = *m.regs;
  body();
  const std::uint16_t flags = m.regs->flags;
  *m.regs = saved;
  m.regs->flags = flags;
}

void cursor_sprite(Machine& m, std::uint16_t sprite, std::uint16_t position) {
  m.regs->ds = 0;
  m.regs->bx = position;
  m.regs->ax = sprite;
  m.regs->dx = kCursorTile;
  set_sprite_16x16_core(m);
}

void wave_entry(Machine& m, std::uint8_t index) {
  m.regs->ax = m.rd16(m.regs->cs, static_cast<std::uint16_t>(kWaveTable + 2 * index));
}

// One wait step of a letter: two frames, then the keypad; true when A is held.
bool wait_step_held_a(Machine& m) {
  m.call_far(kBank34Segment, kWaitVblank);
  m.call_far(kBank34Segment, kWaitVblank);
  m.call_far(kBank34Segment, kReadKeypad);
  m.regs->ax = computed::bit_and<std::uint16_t>(m, m.regs->ax, kKeyA);
  return m.regs->ax != 0;
}

}  // namespace

void draw_text_with_key_skip_core(Machine& m) {
  if (m.hooks != nullptr && m.hooks->text_watch != nullptr) {
    m.hooks->text_watch(m, "draw_text_with_key_skip");
  }
  computed::push(m, m.regs->es);
  computed::push(m, m.regs->di);
  computed::push(m, m.regs->cx);
  m.regs->flags = static_cast<std::uint16_t>(m.regs->flags & ~V30MZ::kDF);
  m.regs->di = game::screen_map_offset(m.al(), m.regs->bx);
  m.regs->ax = computed::bit_xor<std::uint16_t>(m, m.regs->ax, m.regs->ax);
  const std::uint16_t ss = m.regs->ss;
  m.wr8(ss, kSkipFlag, 0);
  m.regs->es = 0;
  if (const std::u32string* host = proportional_text(m)) {
    // The host's drawing of a translated text is not paced: it appears at once.
    const int cells = draw_table_text(m, m.regs->di, kMessageText, *host, -1);
    skip_text(m);
    m.regs->ax = kMessageText | kEnd;
    m.set_bl(static_cast<std::uint8_t>(m.bl() + cells));
    computed::compare<std::uint8_t>(m, kEnd, kEnd);
  } else {
    for (;;) {
      const std::uint8_t c = m.rd8(m.regs->ds, m.regs->si);
      m.regs->ax = static_cast<std::uint16_t>(kMessageText | c);
      computed::compare<std::uint8_t>(m, c, kEnd);
      if (c == kEnd) break;
      m.regs->si = static_cast<std::uint16_t>(m.regs->si + 1);
      m.set_bl(computed::increment<std::uint8_t>(m, m.bl(), false));
      m.wr16(m.regs->es, m.regs->di, m.regs->ax);  // STOSW
      m.regs->di = static_cast<std::uint16_t>(m.regs->di + 2);
      m.set_cl(computed::bit_or<std::uint8_t>(m, m.rd8(ss, kSkipFlag), m.rd8(ss, kSkipFlag)));
      if (m.cl() != 0) continue;
      m.set_cl(computed::increment<std::uint8_t>(m, m.rd8(ss, kMessageSpeed), false));
      // Speed + 1 steps (a speed of 255 gives 256, as DEC CL, JNZ counts), ended early by A.
      do {
        if (wait_step_held_a(m)) {
          m.wr8(ss, kSkipFlag, 1);
          break;
        }
        m.set_cl(computed::increment<std::uint8_t>(m, m.cl(), true));
      } while (m.cl() != 0);
    }
  }
  m.regs->cx = computed::pop(m);
  m.regs->di = computed::pop(m);
  m.regs->es = computed::pop(m);
}

void draw_text_with_key_skip(Machine& m) {
  draw_text_with_key_skip_core(m);
  return_in_bank(m);
}

void draw_secondary_cursor_core(Machine& m, std::uint8_t x_offset, bool hide,
                                std::uint16_t sprite) {
  with_registers_kept(m, [&] {
    m.regs->ds = 0;
    std::uint16_t position = kOffPicture;
    if (!hide) {
      position = m.rd16(0, kMenuCursor);
      m.wr16(0, kSecondaryCursorCopy, position);
      const auto x =
          computed::add<std::uint8_t>(m, static_cast<std::uint8_t>(position), x_offset, 0);
      position = static_cast<std::uint16_t>((position & 0xFF00) | x);
    }
    cursor_sprite(m, sprite, position);
  });
}

void show_secondary_menu_cursor_core(Machine& m) {
  draw_secondary_cursor_core(m, 4, false, 4);
}

void show_secondary_menu_cursor(Machine& m) {
  show_secondary_menu_cursor_core(m);
  computed::near_return(m);
}

void show_refill_menu_cursor_core(Machine& m) {
  draw_secondary_cursor_core(m, 6, false, 4);
}

void show_refill_menu_cursor(Machine& m) {
  show_refill_menu_cursor_core(m);
  computed::near_return(m);
}

void hide_secondary_menu_cursor_core(Machine& m) {
  with_registers_kept(m, [&] { cursor_sprite(m, 4, kOffPicture); });
}

void hide_secondary_menu_cursor(Machine& m) {
  hide_secondary_menu_cursor_core(m);
  computed::near_return(m);
}

void hide_primary_menu_cursor_core(Machine& m) {
  with_registers_kept(m, [&] { cursor_sprite(m, 0, kOffPicture); });
}

void hide_primary_menu_cursor(Machine& m) {
  hide_primary_menu_cursor_core(m);
  computed::near_return(m);
}

void draw_text_n_dark_core(Machine& m) {
  auto cell = game::screen_map_offset(m.al(), m.regs->bx);
  m.regs->flags = static_cast<std::uint16_t>(m.regs->flags & ~V30MZ::kDF);
  m.regs->ax = kDarkText;
  const std::uint16_t ss = m.regs->ss;
  // The count is tested after each character, as DEC CX, JNZ does: 0 runs 65,536 times.
  do {
    const std::uint8_t c = m.rd8(m.regs->ds, m.regs->si);
    m.set_al(c);
    computed::compare<std::uint8_t>(m, c, kEnd);
    if (c == kEnd) return;
    m.regs->si = static_cast<std::uint16_t>(m.regs->si + 1);
    m.set_bl(computed::increment<std::uint8_t>(m, m.bl(), false));
    m.wr16(ss, cell, static_cast<std::uint16_t>(kDarkText | c));
    cell = computed::add<std::uint16_t>(m, cell, 2, 0);
    m.regs->cx = computed::increment<std::uint16_t>(m, m.regs->cx, true);
  } while (m.regs->cx != 0);
}

void draw_text_n_dark(Machine& m) {
  draw_text_n_dark_core(m);
  computed::near_return(m);
}

void draw_race_stat_core(Machine& m) {
  computed::bit_or<std::uint8_t>(m, m.cl(), m.cl());
  if (m.cl() == 0) {
    draw_text_core(m);
    return;
  }
  m.regs->cx = static_cast<std::uint16_t>((m.regs->cx & 0xFF00) | 3);
  draw_text_n_dark_core(m);
}

void draw_race_stat(Machine& m) {
  draw_race_stat_core(m);
  computed::near_return(m);
}

void play_menu_sound_preserving_registers_core(Machine& m) {
  const emu::V30MZRegisters saved = *m.regs;
  m.regs->cs = kSoundSegment;
  play_sound_effect_entry_core(m);
  // The game left the driver another way: nothing is put back.
  if (m.regs->cs != kSoundSegment) return;
  const std::uint16_t flags = m.regs->flags;
  *m.regs = saved;
  m.regs->flags = flags;
}

void play_menu_sound_preserving_registers(Machine& m) {
  play_menu_sound_preserving_registers_core(m);
  return_in_bank(m);
}

void lookup_wave_sample_core(Machine& m) {
  wave_entry(m, m.al());
}

void lookup_wave_sample(Machine& m) {
  lookup_wave_sample_core(m);
  computed::far_return(m);
}

void play_alternate_music_core(Machine& m) {
  wave_entry(m, computed::add<std::uint8_t>(m, m.al(), 64, 0));
}

void play_alternate_music(Machine& m) {
  play_alternate_music_core(m);
  return_in_bank(m);
}

}  // namespace tamrok::game
