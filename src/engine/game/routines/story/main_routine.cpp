// The game's main routine (bank 0x34, ROM 0x340EE0): display and sound set-up, the VBlank
// vector, then the title loop for the whole life of the game: opening and title screen, title
// menu, then a loaded game or a new one, each ending in the field's main loop. Its callees that
// have no translation yet are reached at their ROM addresses.

#include "game/routines/field/field_loading/routines.h"
#include "game/routines/menus/game_state/routines.h"
#include "game/routines/story/interrupt_handlers.h"
#include "game/routines/story/intro.h"
#include "game/routines/story/sound_internal.h"
#include "game/routines/story/title.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/fiber.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {
namespace {

// A far call-out; false when the game was restarted meanwhile (CS is not the caller's).
bool call_far(Machine& m, std::uint16_t segment, std::uint16_t offset) {
  const std::uint16_t cs = m.regs->cs;
  m.call_far(segment, offset);
  return m.regs->cs == cs;
}

// The inline far call of a translated routine of bank 0x3C: CS and the cartridge's return offset
// pushed, the native run, which takes them off with its RETF. A native that did not come back so
// is waited for at the return trap. False when the game was restarted meanwhile.
bool call_native_far(Machine& m, void (*native)(Machine&), std::uint16_t return_offset) {
  auto& r = *m.regs;
  const std::uint16_t cs = r.cs;
  const std::uint16_t sp = r.sp;
  computed::push(m, cs);
  computed::push(m, return_offset);
  r.cs = 0xC000;
  native(m);
  if (r.cs != cs || r.sp != sp) {
    m.wr16(r.ss, static_cast<std::uint16_t>(sp - 4), Machine::kTrapOffset);
    Machine::pending_callout() = {cs, sp};
    Fiber::yield();
    r.ip = Machine::kTrapOffset;
  }
  return r.cs == cs;
}

bool fade_menu_palettes(Machine& m) {
  const std::uint16_t cs = m.regs->cs;
  m.call_near(0x1125);
  return m.regs->cs == cs;
}

// The cartridge's call stays in the bank and returns near; the body runs within this step, as
// the registered native would (a far call-out to it would come back one word short of the trap).
bool clear_state_for_pass(Machine& m) {
  clear_game_state_core(m);
  return true;
}

void set_up(Machine& m) {
  auto& r = *m.regs;
  r.flags = static_cast<std::uint16_t>(r.flags & ~emu::V30MZ::kIF);
  m.set_al(0);
  m.out8(0xB2, 0);  // every interrupt source off
  m.set_al(0x20);
  m.out8(0xB0, 0x20);  // vector base 0x20
  m.set_al(0xF0);
  m.out8(0xB6, 0xF0);
  m.set_al(0xE0);
  m.call_far(0x4000, 0x0200);  // set_color_hardware_mode
  r.ss = 0;
  r.sp = 0xFE00;
  r.ax = 0xF100;
  m.out8(0x00, 0);
  m.out8(0x01, 0xF1);
  m.set_al(1);
  m.out8(0x04, 1);
  m.set_al(0);
  m.out8(0x05, 0);
  m.out8(0x06, 0);
  m.set_al(0x32);
  m.out8(0x07, 0x32);
  r.ax = 0;
  for (std::uint16_t port = 0x10; port <= 0x13; ++port) m.out8(port, 0);
  for (std::uint16_t port = 0x08; port <= 0x0F; ++port) m.out8(port, 0);
  m.call_far(0x4000, 0x02A3);  // clear_tiles
  m.call_far(0x4000, 0x0227);  // clear_hardware_palettes
  r.ds = 0x9000;
  r.ax = 0x0100;
  r.cx = 0x0100;
  r.si = 0x0080;
  m.call_far(0x4000, 0x028E);  // copy_tiles: tiles 0x100-0x1FF
  // copy_palettes: four palettes to 0xC7E0-0xC85F, 96 bytes past the target palettes, over the
  // keys, the random counter and the music bytes; the steps below set the ones it needs again.
  r.ax = 0x000F;
  r.cx = 4;
  r.si = 0;
  r.di = 0xC600;
  m.call_far(0x4000, 0x0582);
  const std::uint16_t ss = r.ss;
  r.ax = 0;
  for (const std::uint16_t a : {0xC880, 0xC881, 0xC883}) m.wr8(ss, a, 0);
  m.set_al(1);
  m.wr8(ss, 0xC884, 1);
  r.ax = 0;
  for (const std::uint16_t a : {0xC823, 0xC820, 0xC821, 0xC824}) m.wr8(ss, a, 0);
  m.set_al(0xFF);
  m.wr8(ss, 0xC820, 0xFF);  // no music wanted yet
  r.ax = 0;
  r.ds = 0;
  sound::sound_init_body(m);
  r.ax = 0;
  m.wr16(ss, 0xC80C, 0);
  m.wr8(ss, 0xC813, 0);
  r.ax = 0;
  r.ds = 0;
  r.bx = 0x0098;
  for (const auto& [a, v] : {std::pair<std::uint16_t, std::uint8_t>{0x0098, 0x4E},
                            {0x0099, 0x11},
                            {0x009A, 0x00},
                            {0x009B, 0x40}}) {
    m.wr8(0, a, v);  // vector 0x26: irq_vblank at 0x4000:0x114E
  }
  m.set_al(0x40);
  m.out8(0xB2, 0x40);  // VBlank only
  r.flags = static_cast<std::uint16_t>(r.flags | emu::V30MZ::kIF);
}

// A new game: the prologue, character creation, and the field when a party was made. False
// when the game was restarted.
bool new_game(Machine& m) {
  if (!call_native_far(m, prologue, 0x1025)) return false;
  if (!clear_state_for_pass(m)) return false;
  m.set_al(0);
  m.set_bl(0);
  if (!call_far(m, 0x4000, 0xAD05)) return false;      // new_game_setup
  if (m.rd8(m.regs->ss, 0xD000) == 0xFF) return true;  // no party was created
  return call_far(m, 0x5000, 0x0564);                  // game_main
}

// A saved game: the load menu, the field menu it opens, and the field. False when the game was
// restarted.
bool load_game(Machine& m) {
  if (!clear_state_for_pass(m)) return false;
  if (!call_far(m, 0x4000, 0x6ACE)) return false;  // load_menu
  if ((m.regs->flags & emu::V30MZ::kCF) == 0) return new_game(m);
  m.regs->ax = 0;
  m.regs->bx = 8;
  if (!call_far(m, 0x4000, 0x133A)) return false;  // open_party_menu, category 8
  const std::uint16_t ax = m.regs->ax;
  // fade_palettes_16 runs with CS = 0x5000 and returns far: its body, as the cartridge reaches it.
  if (!bank_call(m, 0x5000, fade_palettes_16_core)) return false;
  m.regs->ax = ax;
  if (m.al() != 0) return true;
  hooks::emit(hooks::Event::party_menu_closed, m, {0, 0, 0});
  return call_far(m, 0x5000, 0x0564);  // game_main
}

}  // namespace

void main(Machine& m) {
  set_up(m);
  while (true) {
    if (hooks::should(hooks::VB::play_opening, m, true, {0, 0, 0})) {
      if (!call_native_far(m, opening, 0x0FB7)) return;
      if (!clear_state_for_pass(m)) return;
      m.wr16(m.regs->ss, 0xC81A, 0);
      if (!call_native_far(m, title_screen, 0x0FC6)) return;
    } else {
      if (!clear_state_for_pass(m)) return;
      m.wr16(m.regs->ss, 0xC81A, 0);
    }
    m.wr16(m.regs->ss, 0xC81C, 0);
    std::uint16_t result = 0;
    while (true) {
      if (!call_native_far(m, title_menu, 0x0FD2)) return;
      m.wr16(m.regs->ss, 0xC81C, 1);
      result = m.regs->ax;
      if (result == 2) {
        if (!fade_menu_palettes(m) || !load_game(m)) return;
      } else if (result == 1) {
        if (!fade_menu_palettes(m) || !new_game(m)) return;
      } else {
        break;
      }
    }
    m.regs->ax = 2;
    m.regs->cx = 0x0101;
    sound_channel_reset_core(m);  // the music fades out
    if (!fade_menu_palettes(m)) return;
    m.regs->cx = 30;
    if (!call_far(m, 0x4000, 0x0000)) return;  // wait_frames
    if (result == 3) {  // the third entry: the cartridge's own code takes over
      m.regs->cs = 0xF000;
      m.regs->ip = 0x0040;
      return;
    }
  }
}

}  // namespace tamrok::game
