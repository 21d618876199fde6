// The system library's frame waits and keypad read, bank 0x34 (entries 0x340000-0x34005C): how the
// game paces itself on the display's vertical blank, where its music and sound-effect requests
// reach the sound driver, and the once-per-frame key read with its 40/7 auto-repeat and the
// Start+A+B restart.

#include "game/routines/menus/library/routines.h"
#include "game/routines/story/sound_driver.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kLibrarySegment = 0x4000;
constexpr std::uint16_t kWaitVblankOffset = 0x0009;
constexpr std::uint16_t kMainOffset = 0x0EE0;

constexpr std::uint16_t kHeldKeys = 0xC800;
constexpr std::uint16_t kPreviousKeys = 0xC802;
constexpr std::uint16_t kNewKeys = 0xC804;
constexpr std::uint16_t kPressedKeys = 0xC806;
constexpr std::uint16_t kRepeatCountdown = 0xC808;
constexpr std::uint16_t kVblankFlag = 0xC80E;
constexpr std::uint16_t kMusicRequest = 0xC820;
constexpr std::uint16_t kEffectRequest = 0xC821;
constexpr std::uint16_t kCurrentMusic = 0xC822;

constexpr std::uint16_t kFirstRepeat = 40;      // unchanged reads before the first repeat
constexpr std::uint16_t kNextRepeat = 7;        // and between repeats
constexpr std::uint8_t kRestartButtons = 0x0E;  // Start, A and B
constexpr std::uint8_t kLastDrawnLine = 0x8D;

constexpr std::uint8_t kKeypadPort = 0xB5;
constexpr std::uint8_t kLinePort = 0x02;

// Sends a music or effect id to the sound driver as the game does: AX = id, then its request
// entry, which keeps the registers the game relies on here.
void send_sound_request(Machine& m, std::uint8_t id) {
  m.regs->ax = id;
  sound_request_core(m);
}

std::uint8_t read_key_group(Machine& m, std::uint8_t select) {
  m.out8(kKeypadPort, select);
  return static_cast<std::uint8_t>(m.in8(kKeypadPort) & 0x0F);
}

// The keypad body; false when Start+A+B restarted the game (nothing returns to the caller).
bool read_keypad_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  hooks::emit(hooks::Event::frame_wait, m, {1, 0, 0});
  computed::push(m, m.regs->bx);
  computed::push(m, m.regs->dx);
  const std::uint16_t previous = m.rd16(ss, kHeldKeys);
  m.wr16(ss, kPreviousKeys, previous);
  // The cartridge selects the Y group twice before it reads it.
  m.out8(kKeypadPort, 0x10);
  const std::uint8_t y = read_key_group(m, 0x10);
  const std::uint8_t x = read_key_group(m, 0x20);
  m.out8(kKeypadPort, 0x40);
  const std::uint8_t buttons = m.in8(kKeypadPort);
  const auto held = static_cast<std::uint16_t>((buttons & 0x0F) | x << 4 | y << 8);
  m.wr16(ss, kHeldKeys, held);
  m.wr16(ss, kNewKeys, static_cast<std::uint16_t>(held & ~previous));
  if (held == previous) {
    const auto countdown = static_cast<std::uint16_t>(m.rd16(ss, kRepeatCountdown) - 1);
    if (countdown != 0) {
      m.wr16(ss, kRepeatCountdown, countdown);
      m.wr16(ss, kPressedKeys, 0);
    } else {
      m.wr16(ss, kRepeatCountdown, kNextRepeat);
      m.wr16(ss, kPressedKeys, held);
    }
  } else {
    m.wr16(ss, kPressedKeys, static_cast<std::uint16_t>(held & ~previous));
    m.wr16(ss, kRepeatCountdown, kFirstRepeat);
  }
  if (m.rd16(ss, kPressedKeys) != 0) hooks::emit(hooks::Event::frame_wait, m, {0, 0, 0});
  if ((buttons & kRestartButtons) == kRestartButtons) {
    // The cartridge jumps to its main routine with BX and DX still pushed.
    m.regs->cs = kLibrarySegment;
    m.regs->ip = kMainOffset;
    return false;
  }
  m.regs->dx = computed::pop(m);
  m.regs->bx = computed::pop(m);
  m.regs->ax = held;
  return true;
}

}  // namespace

void wait_frames_core(Machine& m) {
  // LOOP: CX = 1 waits one frame, CX = 0 waits 65,536.
  do {
    m.call_far(kLibrarySegment, kWaitVblankOffset);
    m.regs->cx = static_cast<std::uint16_t>(m.regs->cx - 1);
  } while (m.regs->cx != 0);
}

void wait_frames(Machine& m) {
  wait_frames_core(m);
  computed::far_return(m);
}

void wait_vblank(Machine& m) {
  using computed::pop;
  using computed::push;
  auto& r = *m.regs;
  for (const std::uint16_t value : {r.ax, r.cx, r.dx, r.bx, r.bp, r.si, r.di, r.es, r.ds}) {
    push(m, value);
  }
  const std::uint16_t ss = r.ss;
  m.wr8(ss, kVblankFlag, 0);
  const std::uint8_t music = m.rd8(ss, kMusicRequest);
  if (music != m.rd8(ss, kCurrentMusic)) {
    m.wr8(ss, kCurrentMusic, music);
    send_sound_request(m, music);
  }
  const std::uint8_t effect = m.rd8(ss, kEffectRequest);
  if (effect != 0) {
    send_sound_request(m, effect);
    m.wr8(ss, kEffectRequest, 0);
  }
  for (;;) {
    const std::uint8_t flag = m.rd8(ss, kVblankFlag);
    computed::test<std::uint8_t>(m, flag, 0xFF);
    if (flag != 0) break;
    // Halted until the VBlank handler has counted the flag up; its IRET returns to the trap.
    m.wsc->cpu.halted = true;
    m.wait_at_trap();
  }
  r.ds = pop(m);
  r.es = pop(m);
  r.di = pop(m);
  r.si = pop(m);
  r.bp = pop(m);
  r.bx = pop(m);
  r.dx = pop(m);
  r.cx = pop(m);
  r.ax = pop(m);
  computed::far_return(m);
}

void wait_visible_scanline(Machine& m) {
  computed::push(m, m.regs->ax);
  for (;;) {
    const std::uint8_t line = m.in8(kLinePort);
    m.set_al(line);
    computed::compare<std::uint8_t>(m, line, kLastDrawnLine);
    if (line < kLastDrawnLine) break;
    m.wsc->idle_until_line_end = true;
    m.wait_at_trap();
  }
  m.regs->ax = computed::pop(m);
  computed::far_return(m);
}

void read_keypad(Machine& m) {
  if (read_keypad_core(m)) computed::far_return(m);
}

}  // namespace tamrok::game
