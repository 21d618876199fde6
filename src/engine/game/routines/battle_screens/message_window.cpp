// Battle screens (bank 0x34): the battle's message word list and its two-line message window.
// A message is built as a list of glyph words at RAM 0xD55A, then shown as the window's next
// line: typed out at the player's message speed (A cuts the delays), held, and counted, so that
// the third line scrolls the window. The session sees every append and every popup first: it may
// put a translated template in the list, or present a joined sentence itself.

#include <cstdint>
#include <utility>

#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"
#include "game/runtime/session.h"
#include "game/text/reads/battle_message.h"
#include "game/text/reads/cell_text.h"

namespace tamrok::game {

using namespace battle_screens;

namespace {

// The list's bounds: 25 words and the end mark while a translation may rewrite it; otherwise
// 29 words, so that its end mark stays short of the previous-line buffer.
constexpr std::uint16_t kScannedWords = kMessageWordLimit;
constexpr std::uint16_t kCappedStart = kMessageWords + 2 * kMessageWordLimit;  // 0xD58C
constexpr std::uint16_t kUncappedEnd = 0xD594;

constexpr std::uint16_t kWindowAt = 0x0A01;  // row 10, column 1
constexpr std::uint16_t kWindowSize = 0x041C;
constexpr std::uint16_t kFirstRow = 0x0B04;
constexpr std::uint16_t kSecondRow = 0x0C04;
constexpr std::uint16_t kWindowTiles = 0x8000;
constexpr std::uint16_t kGlyphTable = 0x2080;
constexpr std::uint16_t kPlainAttribute = 0x1F00;
constexpr std::uint16_t kMenuAttribute = 0x0F00;
constexpr std::uint16_t kButtonA = 0x0004;
// tamrok: a line copied into the previous-line buffer stops after this many words; a line with
// no end mark there would otherwise run on over RAM (the appends keep every line shorter).
constexpr int kCopiedWordLimit = 64;
// tamrok: a line is read for at most one segment's words; the game reads on (and wraps) until it
// meets an end mark, and a segment without one would hold it forever.
constexpr int kSegmentWords = 0x8000;

std::uint16_t word_at(Machine& m, std::uint16_t segment, std::uint16_t offset, int k) {
  return m.rd16(segment, static_cast<std::uint16_t>(offset + 2 * k));
}

// The window frame over both rows (`draw_window_alt` with the registers it is given; the
// registers the frame does not name are kept around it).
void draw_frame(Machine& m) {
  const emu::V30MZRegisters around = *m.regs;
  m.regs->ax = 0;
  m.regs->bx = kWindowAt;
  m.regs->cx = kWindowSize;
  m.regs->ds = kWindowTiles;
  draw_window_alt_core(m);
  m.regs->dx = around.dx;
  m.regs->si = around.si;
  m.regs->di = around.di;
  m.regs->bp = around.bp;
  m.regs->es = around.es;
}

// The line at ES:SI into the previous-line buffer, its end mark included.
void keep_line(Machine& m) {
  for (int k = 0; k < kCopiedWordLimit; ++k) {
    const std::uint16_t word = word_at(m, m.regs->es, m.regs->si, k);
    m.wr16(0, static_cast<std::uint16_t>(kPreviousLine + 2 * k), word);
    if (word == kWordEnd) return;
  }
  m.wr16(0, static_cast<std::uint16_t>(kPreviousLine + 2 * kCopiedWordLimit), kWordEnd);
}

// Word k of the line at ES:SI as one tile at column BL + k of row BH, screen CL.
void draw_word(Machine& m, int k, std::uint16_t attribute) {
  const emu::V30MZRegisters around = *m.regs;
  const std::uint16_t word = word_at(m, around.es, around.si, k);
  m.set_al(static_cast<std::uint8_t>(around.cx));
  m.set_bl(static_cast<std::uint8_t>(around.bx + k));
  m.regs->cx = 0x0101;
  m.regs->dx = attribute;
  m.regs->si = static_cast<std::uint16_t>(word + kGlyphTable);
  draw_tilemap_offset_core(m);
  *m.regs = around;
}

std::uint8_t message_speed(Machine& m) {
  return m.rd8(m.regs->ss, kMessageSpeed);
}

// One character's delay: (speed + 1) passes of two frames each, cut short while A is held.
void character_delay(Machine& m) {
  const std::uint16_t cx = m.regs->cx;
  const std::uint16_t dx = m.regs->dx;
  m.regs->cx = 0;
  m.regs->dx = static_cast<std::uint8_t>(message_speed(m) + 1);
  for (;;) {
    m.out8(0x05, 0);
    m.out8(0x06, 0);
    dma_sprite_table_core(m);
    m.call_far(kLibrarySegment, 0x0009);  // wait_vblank
    m.call_far(kLibrarySegment, 0x0009);
    m.call_far(kLibrarySegment, 0x005C);  // read_keypad: AX = the held keys
    const bool cut = (m.regs->ax & kButtonA) != 0;
    m.regs->ax = 0;
    if (cut) break;
    ++m.regs->cx;
    if (m.regs->cx == m.regs->dx) break;
  }
  m.regs->cx = cx;
  m.regs->dx = dx;
}

}  // namespace

void append_word_queue_core(Machine& m) {
  if (m.hooks != nullptr && m.hooks->text_watch != nullptr) {
    m.hooks->text_watch(m, "append_word_queue");
  }
  if (Session* session = Session::find(*m.wsc)) session->message_part(m);

  std::uint16_t at = kMessageWords;
  if (m.regs->bx == kAppendContinues) {
    std::uint16_t k = 0;
    while (k < kScannedWords && m.rd16(0, at) != kWordEnd) {
      at = static_cast<std::uint16_t>(at + 2);
      ++k;
    }
    if (k == kScannedWords) at = kCappedStart;
  }
  const bool capped = m.text != nullptr && m.text_mode != 1;
  // tamrok: uncapped, the list still stops at 29 words. A longer line would reach the
  // previous-line buffer, and copying it there would overwrite its own unread words forever.
  const std::uint16_t last = capped ? kCappedStart - 2 : kUncappedEnd - 2;
  for (std::uint16_t k = 0; k < m.regs->ax; ++k) {
    const std::uint16_t word = word_at(m, m.regs->ds, m.regs->si, k);
    if (word == kWordEnd || at > last) break;
    m.wr16(0, at, word);
    at = static_cast<std::uint16_t>(at + 2);
  }
  m.wr16(0, at, kWordEnd);
}

void append_word_queue(Machine& m) {
  append_word_queue_core(m);
  computed::far_return(m);
}

void open_status_popup_core(Machine& m, std::uint16_t pacing) {
  bool announce = true;
  if (Session* session = Session::find(*m.wsc)) {
    if (m.text_mode == 1 && session->current_popup != nullptr) {
      announce = session->present_joined_battle_popup(m);
    } else if (m.regs->es == 0 && m.regs->si == kMessageWords) {
      pacing = session->apply_message_template(m);
    }
  }
  if (announce) {
    hooks::emit(hooks::Event::status_popup, m, {m.regs->es, m.regs->si, m.rd8(0, kPopupCounter)});
  }

  const std::uint16_t ax = m.regs->ax;
  const std::uint16_t ds = m.regs->ds;
  m.regs->ax = 0;
  m.regs->ds = 0;
  const std::uint8_t lines = m.rd8(0, kPopupCounter);
  m.set_al(lines);
  if (lines == 0) {
    draw_frame(m);
    m.regs->bx = kFirstRow;
  } else if (lines == 1) {
    keep_line(m);
    m.regs->bx = kSecondRow;
  } else {
    // The third and later lines: the second moves up at once, the new one is typed below it.
    draw_frame(m);
    const std::uint16_t es = m.regs->es;
    const std::uint16_t si = m.regs->si;
    m.regs->ax = kGlyphSegment;
    m.regs->cx = 0;
    m.regs->ds = kGlyphSegment;
    m.regs->bx = kFirstRow;
    m.regs->es = 0;
    m.regs->si = kPreviousLine;
    // tamrok: the line moving up was typed before a joined popup opened and may hold a host
    // name word, which names no glyph of the game's table; it is drawn as it was typed, by the
    // host where it holds such a word (a line built in original-text mode holds none).
    const std::uint8_t text_mode = std::exchange(m.text_mode, std::uint8_t{0});
    draw_status_icons_core(m);
    m.text_mode = text_mode;
    m.regs->es = es;
    m.regs->si = si;
    keep_line(m);
    m.regs->bx = kSecondRow;
  }
  m.regs->ax = kGlyphSegment;
  m.regs->cx = 0;
  m.regs->ds = kGlyphSegment;
  status_popup_wait_core(m, pacing);
  m.regs->ax = 0;
  m.regs->ds = 0;
  m.wr8(0, kPopupCounter, computed::increment<std::uint8_t>(m, lines, false));
  m.regs->ds = ds;
  m.regs->ax = ax;
}

void open_status_popup_core(Machine& m) {
  open_status_popup_core(m, 0);
}

void open_status_popup(Machine& m) {
  open_status_popup_core(m);
  computed::far_return(m);
}

void draw_status_icons_core(Machine& m) {
  const auto attribute = [&m] {
    return m.rd8(m.regs->ss, kTextColourFlag) != 0 ? kMenuAttribute : kPlainAttribute;
  };
  const std::uint16_t es = m.regs->es;
  const std::uint16_t si = m.regs->si;
  int count = 0;
  if (draw_popup_line(m, es, si, m.cl(), m.regs->bx, attribute(), -1) != 0) {
    while (count < kSegmentWords && word_at(m, es, si, count) != kWordEnd) ++count;
  } else if (word_at(m, es, si, 0) != kWordEnd) {
    // tamrok: a line that is only its end mark (a message translated as empty) draws nothing;
    // the game would draw the end mark as a tile and read on through older words.
    do {
      draw_word(m, count, attribute());
      ++count;
    } while (count < kSegmentWords && word_at(m, es, si, count) != kWordEnd);
  }
  m.regs->dx = static_cast<std::uint16_t>(count);
  m.regs->di = static_cast<std::uint16_t>(si + 2 * count);
}

void draw_status_icons(Machine& m) {
  draw_status_icons_core(m);
  computed::far_return(m);
}

void status_popup_wait_core(Machine& m, std::uint16_t pacing) {
  const std::uint16_t ax = m.regs->ax;
  const std::uint16_t si = m.regs->si;
  const std::uint16_t es = m.regs->es;
  m.regs->dx = 0;
  std::uint16_t left = pacing > 0 ? static_cast<std::uint16_t>(pacing - 1) : 0;
  // tamrok: a line that is only its end mark types nothing (see draw_status_icons_core).
  if (word_at(m, es, si, 0) != kWordEnd) {
    for (int k = 0; k < kSegmentWords; ++k) {
      if (draw_popup_line(m, es, si, m.cl(), m.regs->bx, kPlainAttribute, k + 1) == 0) {
        draw_word(m, k, kPlainAttribute);
      }
      m.regs->dx = static_cast<std::uint16_t>(k + 1);
      if (word_at(m, es, si, k + 1) == kWordEnd) break;
      if (pacing == 0) {
        character_delay(m);
      } else if (left > 0) {
        character_delay(m);
        --left;
      }
    }
  }
  // A paced line takes its pacing count's delays whatever its own length.
  for (; left > 0; --left) character_delay(m);
  m.regs->di = static_cast<std::uint16_t>(si + 2 * m.regs->dx);
  m.regs->cx = static_cast<std::uint16_t>(2 * static_cast<std::uint8_t>(message_speed(m) + 2));
  wait_frames_core(m);
  m.regs->es = es;
  m.regs->si = si;
  m.regs->ax = ax;
}

void status_popup_wait(Machine& m) {
  status_popup_wait_core(m, 0);
  computed::far_return(m);
}

}  // namespace tamrok::game
