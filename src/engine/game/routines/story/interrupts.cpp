// The game's interrupt handlers: the VBlank handler (bank 0x34), which runs every frame for the
// whole game, and the raster handlers that the title, field, story scenes and battle screens put
// in the line-compare or HBlank-timer vector for the length of an effect (banks 0x35-0x37,
// 0x3C). Line means the display line (port 0x02), compare the line-compare register (port 0x03).

#include "game/routines/menus/library/routines.h"
#include "game/routines/story/interrupt_handlers.h"
#include "game/routines/story/sound_internal.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {
namespace {

constexpr std::uint16_t kFrameCounter = 0xC80C;
constexpr std::uint16_t kFrameTick = 0xC80E;
constexpr std::uint16_t kUploadPending = 0xC813;
constexpr std::uint16_t kPlayTime = 0xD0DF;  // 32-bit, frames

std::uint8_t line(const Machine& m) {
  return m.in8(0x02);
}
std::uint8_t compare(const Machine& m) {
  return m.in8(0x03);
}
void acknowledge(const Machine& m, std::uint8_t source) {
  m.out8(0xB6, source);
}
// The battle screen's rest position of both layers.
void rest_scroll(const Machine& m) {
  m.out8(0x10, 8);
  m.out8(0x11, 0);
  m.out8(0x12, 0);
  m.out8(0x13, 4);
}
void full_window(const Machine& m) {
  m.out8(0x08, 0);
  m.out8(0x09, 0);
  m.out8(0x0A, 0xDF);
  m.out8(0x0B, 0x8F);
}

// The raster handlers give back every register they interrupted without touching the stack;
// the wave lookup and the random draw work in AX, which goes back before the IRET.
void interrupt_return_keeping_ax(Machine& m, std::uint16_t ax) {
  m.regs->ax = ax;
  computed::interrupt_return(m);
}

// The game's random draw through the library's body: AX = the byte drawn.
std::uint8_t random_draw(Machine& m) {
  random_byte_call_core(m);
  return m.al();
}

}  // namespace

void irq_vblank(Machine& m) {
  computed::save_registers(m);
  computed::push(m, m.regs->ds);
  computed::push(m, m.regs->es);
  computed::push(m, m.regs->ss);
  m.set_al(0x40);
  acknowledge(m, 0x40);
  const std::uint16_t ss = m.regs->ss;
  m.set_al(m.rd8(ss, kUploadPending));
  if (m.al() != 0) m.call_far(0x5000, 0x05E1);  // upload_field_display
  m.regs->ax = 0;
  m.regs->ds = 0;
  m.regs->dx = 0;
  // Only frames whose sound the host produces advance the driver.
  if (m.wsc->audio_enabled) sound::sound_tick_body(m);
  m.wr16(ss, kFrameCounter, static_cast<std::uint16_t>(m.rd16(ss, kFrameCounter) + 1));
  m.wr8(ss, kFrameTick, static_cast<std::uint8_t>(m.rd8(ss, kFrameTick) + 1));
  const std::uint32_t time =
      (m.rd16(ss, kPlayTime) | std::uint32_t{m.rd16(ss, kPlayTime + 2)} << 16) + 1;
  m.wr16(ss, kPlayTime, static_cast<std::uint16_t>(time));
  m.wr16(ss, kPlayTime + 2, static_cast<std::uint16_t>(time >> 16));
  menu_restore(m);
  computed::interrupt_return(m);
}

void irq_line_compare(Machine& m) {
  acknowledge(m, 0x10);
  const std::uint8_t l = line(m);
  if (l > 87) {
    m.out8(0x03, 56);
  } else {
    m.out8(0x08, m.rd8(m.regs->ss, static_cast<std::uint16_t>(0xD6FE + ((l - 56) & 0xFF))));
    m.out8(0x03, static_cast<std::uint8_t>(line(m) + 1));
  }
  computed::interrupt_return(m);
}

void irq_field_dialogue_split(Machine& m) {
  m.out8(0x07, static_cast<std::uint8_t>((m.in8(0x07) & 0x0F) | 0x40));  // SCR2 from 0x2000
  m.out8(0x12, 0);
  m.out8(0x13, 0);
  acknowledge(m, 0x10);
  computed::interrupt_return(m);
}

void irq_achievement_window(Machine& m) {
  acknowledge(m, 0x10);
  const std::uint8_t l = line(m);
  if (l > 79) {
    m.out8(0x03, 48);
  } else {
    const std::uint8_t v =
        m.rd8(m.regs->ss, static_cast<std::uint16_t>(0xD6FE + ((l - 48) & 0xFF)));
    m.out8(0x08, v);
    hooks::emit(hooks::Event::intro_scene, m, {13, l - 48, v});
    m.out8(0x03, static_cast<std::uint8_t>(line(m) + 1));
  }
  computed::interrupt_return(m);
}

void irq_battle_entry_scroll(Machine& m) {
  const std::uint8_t c = compare(m);
  const std::uint16_t w = m.rd16(m.regs->ss, static_cast<std::uint16_t>(0xD509 + 2 * (c & 3)));
  m.out8(0x10, static_cast<std::uint8_t>(w));
  m.out8(0x11, static_cast<std::uint8_t>(w >> 8));
  const auto n = static_cast<std::uint8_t>(compare(m) + 1);
  m.out8(0x03, n > 143 ? 0 : n);
  acknowledge(m, 0x10);
  computed::interrupt_return(m);
}

void irq_destination_warp(Machine& m) {
  acknowledge(m, 0x10);
  const std::uint8_t v = m.rd8(m.regs->ss, static_cast<std::uint16_t>(0xDCFE + line(m)));
  m.out8(0x10, v);
  m.out8(0x12, v);
  const auto n = static_cast<std::uint8_t>(line(m) + 1);
  m.out8(0x03, n > 143 ? 0 : n);
  computed::interrupt_return(m);
}

void irq_battle_raster_shutter(Machine& m) {
  const std::uint8_t l = line(m);
  if (l > 77) {
    full_window(m);
    m.out8(0x12, 0);
    m.out8(0x03, 0);
  } else {
    const auto r = static_cast<std::uint16_t>(0xC885 + 4 * l);
    m.out8(0x12, m.rd8(m.regs->ss, r));
    m.out8(0x08, m.rd8(m.regs->ss, static_cast<std::uint16_t>(r + 2)));
    m.out8(0x0A, m.rd8(m.regs->ss, static_cast<std::uint16_t>(r + 3)));
    m.out8(0x03, static_cast<std::uint8_t>(line(m) + 1));
  }
  acknowledge(m, 0x10);
  computed::interrupt_return(m);
}

void irq_battle_raster_sweep(Machine& m) {
  const std::uint8_t l = line(m);
  if (l > 77) {
    full_window(m);
    rest_scroll(m);
  } else {  // the two layers move apart by the row's offset
    const auto r = static_cast<std::uint16_t>(0xC885 + 4 * l);
    const std::uint8_t g = m.rd8(m.regs->ss, r);
    m.out8(0x10, g);
    m.out8(0x11, 0xFC);
    m.out8(0x12, static_cast<std::uint8_t>(-g));
    m.out8(0x13, 4);
    m.out8(0x08, m.rd8(m.regs->ss, static_cast<std::uint16_t>(r + 2)));
    m.out8(0x0A, m.rd8(m.regs->ss, static_cast<std::uint16_t>(r + 3)));
  }
  acknowledge(m, 0x80);
  computed::interrupt_return(m);
}

void raster_wave_row(Machine& m, std::uint16_t segment, std::uint8_t port, std::uint8_t limit) {
  const std::uint16_t d = m.rd16(segment, 0xD6B7);
  m.out8(0x10, static_cast<std::uint8_t>(d + 8));
  m.out8(0x11, static_cast<std::uint8_t>(d >> 8));
  m.out8(0x12, static_cast<std::uint8_t>(d));
  m.out8(0x13, static_cast<std::uint8_t>((d + 0x400) >> 8));
  const std::uint8_t f = m.in8(port);
  m.set_al(static_cast<std::uint8_t>(m.rd8(segment, 0xD6B5) + f * 16));
  // The library's wave lookup: the signed word with index AL of the table at ROM 0x340CD7.
  m.regs->ax = m.rd16(0x4000, static_cast<std::uint16_t>(0x0CD7 + 2 * m.al()));
  const auto s = static_cast<std::int8_t>(m.al());
  const int a = m.rd8(segment, 0xD6B6);
  const auto r = static_cast<std::uint8_t>(static_cast<std::int16_t>(s * (a >> 1)) >> 11);
  m.wr8(segment, 0xD6B7, r);
  m.wr8(segment, 0xD6B8, limit > static_cast<std::uint8_t>(f + r) ? r : 0);
  m.out8(0x03, static_cast<std::uint8_t>(m.in8(port) + 1));
}

void irq_battle_raster_wave(Machine& m) {
  const std::uint16_t ax = m.regs->ax;
  const std::uint8_t c = compare(m);
  if (c <= 78) {
    raster_wave_row(m, 0, 0x03, 78);
  } else {
    rest_scroll(m);
    m.out8(0x03, c <= 142 ? static_cast<std::uint8_t>(line(m) + 4) : 0);
  }
  acknowledge(m, 0x10);
  interrupt_return_keeping_ax(m, ax);
}

void irq_nuclear_flash(Machine& m) {
  const std::uint16_t ax = m.regs->ax;
  acknowledge(m, 0x10);
  const std::uint8_t l = line(m);
  if (l <= 77) {
    const std::uint16_t w = m.rd16(m.regs->ss, 0xD6B7);
    m.out8(0x12, static_cast<std::uint8_t>(w));
    m.out8(0x13, static_cast<std::uint8_t>(w >> 8));
    m.out8(0x03, 78);
  } else {
    if (l < 140) {  // the shake of the next frame's upper lines, drawn once per frame
      const std::uint8_t a = random_draw(m);
      const std::uint8_t b = random_draw(m);
      m.wr8(m.regs->ss, 0xD6B7, static_cast<std::uint8_t>((a & 7) - 4));
      m.wr8(m.regs->ss, 0xD6B8, static_cast<std::uint8_t>((b & 7) - 4));
    }
    rest_scroll(m);
    m.out8(0x03, 0);
  }
  interrupt_return_keeping_ax(m, ax);
}

void irq_nuclear_wave(Machine& m) {
  const std::uint16_t ax = m.regs->ax;
  acknowledge(m, 0x10);
  if (line(m) > 78) {
    rest_scroll(m);
    m.out8(0x03, 0);
  } else {
    raster_wave_row(m, m.regs->ss, 0x02, 70);
  }
  interrupt_return_keeping_ax(m, ax);
}

}  // namespace tamrok::game
