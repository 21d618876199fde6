// The session's dialogue members: the frame pointer swap between the dialogue bank and the
// translated runs, the text ahead for the host dialogue screen, party member names, and typed
// characters drawn as one proportional run.

#include "game/text/reads/dialogue_text.h"

#include <algorithm>

#include "game/runtime/session.h"
#include "game/text/charset.h"
#include "game/text/host_codes.h"
#include "game/text/reads/cell_text.h"

namespace tamrok::game {

namespace {

constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kPageBreak = 0x0C;
constexpr std::uint8_t kPageWait = 0x0E;
constexpr std::uint8_t kControl = 0x13;
constexpr std::uint8_t kControlWithArgument = 0x16;
constexpr std::uint8_t kMemberName = 0x19;
constexpr std::uint8_t kFirstCharacter = 0x20;
constexpr std::uint8_t kFrameBacksUp = 1;  // frame byte +4: the pending byte is one back
// Records sit in segment 0. Byte 0 is compared with 0xFF and the name bytes start at byte 1, so
// the name in slot 2 is read from 0xD000 + 1 + 2 x 31 = 0xD03F.
constexpr std::uint16_t kPartyRecords = 0xD000;
constexpr std::uint16_t kPartyRecordSize = 31;
constexpr int kGameNameBytes = 4;
constexpr std::uint16_t kGlyphAttribute = 0x1F00;
constexpr std::uint16_t kWindowCells = 0x2000;  // 0xDD28 + this is the screen-map address
constexpr std::uint16_t kWindowFirstLine = 0x0386;  // row 14, column 3: a fresh window or page
constexpr std::uint16_t kScrolledLine = 0x0402;     // row 16, column 1: only after the scroll
constexpr std::uint16_t kRow = 0x40;
constexpr std::uint16_t kWindowTopRow = 0x0380;
constexpr std::size_t kWindowRuns = 16;  // more than three rows' runs: the oldest are gone
constexpr std::size_t kMaxRead = 0xFFFF;

// Reads past the blob answer 0xFF, so a caller may pass an offset beyond its size, such as an end
// mark's offset + 2.
std::uint8_t blob_at(const TextTable& table, std::size_t offset) {
  return offset < table.blob.size() ? table.blob[offset] : std::uint8_t{0xFF};
}

bool is_page_control(std::uint8_t byte) {
  return byte == kPageBreak || byte == kPageWait;
}

}  // namespace

char32_t dialogue_native_character(std::uint8_t byte) {
  return game_char(byte);
}

// The frame at SS:frame holds the offset, then the segment at +2, then the byte at +4. The end of
// a translation is handled before the start of one: a run that ends where another translated run
// begins goes on directly in the second translation.
void Session::dialogue_frame(Machine& m, std::uint16_t frame) {
  const std::uint16_t ss = m.regs->ss;
  const auto segment_at = static_cast<std::uint16_t>(frame + 2);
  std::uint16_t offset = m.rd16(ss, frame);
  std::uint16_t segment = m.rd16(ss, segment_at);
  // Changes the local copy and the frame together, so the checks and the saved state below work on
  // the address the interpreter will read.
  const auto point = [&](std::uint16_t to_segment, std::uint16_t to_offset) {
    segment = to_segment;
    offset = to_offset;
    m.wr16(ss, frame, offset);
    m.wr16(ss, segment_at, segment);
  };

  const bool at_end = segment == kTextBlobSegment && text_table.dialogue_ends.contains(offset);
  if (at_end) {
    // The two bytes after the end mark hold where the game's own script continues.
    const std::uint16_t back =
        static_cast<std::uint16_t>(blob_at(text_table, std::size_t{offset} + 1) |
                                   blob_at(text_table, std::size_t{offset} + 2) << 8);
    // The low byte comes first: 0x34 0x12 after the end mark continues at 0x5000:0x1234. The
    // segment is now the bank's, so the start lookup below runs on this address as well.
    point(kDialogueSegment, back);
  }
  if (segment == kDialogueSegment) {
    // Starts are keyed by ROM address, not by offset: offset 0x1234 is looked up as 0x351234. A
    // negative entry leaves the frame in the bank.
    const auto found = text_table.blob.empty()
                           ? text_table.dialogue_starts.end()
                           : text_table.dialogue_starts.find(kDialogueBank + offset);
    if (found != text_table.dialogue_starts.end() && found->second >= 0) {
      point(kTextBlobSegment, static_cast<std::uint16_t>(found->second));
    }
  }

  // `next` is the byte after the current one. `pending` is the current byte, or the one before it
  // when the frame backs up: offset 0x0200 gives next 0x0201 and pending 0x01FF.
  dialogue.next = static_cast<std::uint16_t>(offset + 1);
  dialogue.pending = m.rd8(ss, static_cast<std::uint16_t>(frame + 4)) == kFrameBacksUp
                         ? static_cast<std::uint16_t>(offset - 1)
                         : offset;
  dialogue.segment = segment;
  ++dialogue.frames;
  dialogue.in_translation = segment == kTextBlobSegment ? 1 : 0;
  // Cleared for each frame, so a glyph left from an earlier byte cannot be taken for this one.
  dialogue.pending_glyph = 0;
  if (dialogue.in_translation == 1) {
    const auto glyph = text_table.dialogue_glyphs.find(offset);
    if (glyph != text_table.dialogue_glyphs.end()) dialogue.pending_glyph = glyph->second;
  }
}

// Reads ahead from `position` in the segment the last frame was left in, without moving the frame.
// Segment 0 gives an empty text.
std::u32string Session::dialogue_text(Machine& m, std::uint16_t position) const {
  std::u32string text;
  const std::uint16_t segment = dialogue.segment;
  if (segment == 0) return text;
  const bool translation = dialogue.in_translation == 1;
  const auto byte_at = [&](std::size_t at) {
    if (segment == kTextBlobSegment) return blob_at(text_table, at);
    return m.rd8(segment, static_cast<std::uint16_t>(at));
  };
  // At most 65,535 bytes, and never beyond the segment's last offset.
  const std::size_t last = std::min<std::size_t>(kMaxRead, std::size_t{position} + kMaxRead - 1);
  for (std::size_t at = position; at <= last;) {
    // The end of a translation is known by its offset, not by a byte value, so it is tested before
    // the byte is looked at. The text stops there and does not follow the script back into the
    // bank.
    if (translation && text_table.dialogue_ends.contains(static_cast<std::uint16_t>(at))) break;
    const std::uint8_t byte = byte_at(at);
    if (is_page_control(byte)) break;
    if (byte == kLineFeed || byte == kCarriageReturn) {
      text += U"{n}";
      ++at;
    } else if (byte == kControl) {
      ++at;
    } else if (byte == kControlWithArgument) {
      at += 2;
    } else if (byte == kMemberName) {
      // A name code on the last offset has no member byte. It counts as 0xFF, which
      // `dialogue_name` resolves through the byte at `kDialogueOrder`.
      text += dialogue_name(m, at + 1 <= kMaxRead ? byte_at(at + 1) : 0xFF);
      at += 2;
    } else if (byte < kFirstCharacter) {
      break;
    } else {
      char32_t c = 0;
      // The table's glyph for this offset comes first; without one the byte itself is decoded. The
      // byte is at least 0x20 here, so the subtraction cannot wrap: 0x41 becomes game byte 0x21.
      if (translation && text_table.translated == 1) {
        const auto glyph = text_table.dialogue_glyphs.find(static_cast<std::uint16_t>(at));
        if (glyph != text_table.dialogue_glyphs.end()) c = glyph->second;
      }
      text += c != 0 ? c : dialogue_native_character(static_cast<std::uint8_t>(byte - 0x20));
      ++at;
    }
  }
  return text;
}

std::u32string Session::dialogue_tail(Machine& m) const {
  return dialogue_text(m, dialogue.next);
}

// `dialogue_text` stops at a page control, so one standing at the pending byte is stepped over;
// otherwise the result would be empty although text follows it.
std::u32string Session::dialogue_pending(Machine& m) const {
  std::uint16_t from = dialogue.pending;
  if (dialogue.segment != 0) {
    const std::uint8_t first = dialogue.segment == kTextBlobSegment ? blob_at(text_table, from)
                                                                    : m.rd8(dialogue.segment, from);
    if (is_page_control(first)) ++from;
  }
  return dialogue_text(m, from);
}

// A member above 3 is replaced by the byte at `kDialogueOrder`, and the result is clamped to 0-3.
// From there the search goes down past records whose first byte is 0xFF: member 3 with slots 3 and
// 2 marked so gives slot 1. Slot 0 is taken without a test.
std::u32string Session::dialogue_name(Machine& m, int member) const {
  if (member > 3) member = m.rd8(0, kDialogueOrder);
  int slot = std::clamp(member, 0, 3);
  if (member >= 1) {
    while (slot > 0 &&
           m.rd8(0, static_cast<std::uint16_t>(kPartyRecords + kPartyRecordSize * slot)) == 0xFF) {
      --slot;
    }
  }
  // A non-empty rendered player name wins; the record's bytes, up to four or to 0xFF, are used
  // only without one.
  std::u32string name = player_names.rendered(static_cast<std::size_t>(slot));
  if (!name.empty()) return name;
  const auto record = static_cast<std::uint16_t>(kPartyRecords + 1 + kPartyRecordSize * slot);
  for (int i = 0; i < kGameNameBytes; ++i) {
    const std::uint8_t byte = m.rd8(0, static_cast<std::uint16_t>(record + i));
    if (byte == 0xFF) break;
    name += dialogue_native_character(byte);
  }
  return name;
}

// Leaves the pending glyph in place, so `dialogue_glyph` can still draw the same character
// afterwards.
char32_t Session::dialogue_character(std::uint8_t byte) const {
  if (dialogue.in_translation == 1 && dialogue.pending_glyph != 0) return dialogue.pending_glyph;
  return dialogue_native_character(byte);
}

// Adds one character to the current run and draws the whole run again from its first cell, since
// with proportional widths a new glyph can begin inside a cell already drawn. On false nothing is
// drawn and the game's cell stays as it was.
bool Session::dialogue_glyph(Machine& m, std::uint8_t byte) {
  if (dialogue.in_translation != 1 || text_table.translated != 1) {
    dialogue.host_font = 0;
    return false;
  }
  dialogue.host_font = 1;
  const char32_t glyph = dialogue.pending_glyph;
  dialogue.pending_glyph = 0;
  const char32_t c = glyph != 0 ? glyph : kGameGlyph + byte;
  const std::uint16_t cell = m.rd16(0, kDialogueCell);
  auto& rows = dialogue.window_runs;
  if (cell != dialogue.run_end) {
    // The game moved on by itself (a new line or page): a new run starts there.
    if (cell == kWindowFirstLine) rows.clear();
    if (cell == kScrolledLine) {
      // The game copied rows 15 and 16 a row up and blanked row 16: the copied words show
      // their text again only when it is drawn anew, a row higher.
      std::erase_if(rows, [](const auto& run) { return run.first < kWindowTopRow + kRow; });
      // The runs kept for this step start at 0x03C0 or later. A run at 0x0402 moves to 0x03C2 and
      // is drawn there; runs of the top row were dropped above because they have scrolled out.
      for (auto& [start, text] : rows) {
        start = static_cast<std::uint16_t>(start - kRow);
        draw_text_pixels(m, static_cast<std::uint16_t>(start + kWindowCells), kGlyphAttribute,
                         text, -1, nullptr);
      }
    }
    if (rows.size() >= kWindowRuns) rows.erase(rows.begin());
    rows.emplace_back(cell, std::u32string());
    dialogue.run_start = cell;
    dialogue.run_text.clear();
    ++dialogue.runs;
  }
  dialogue.run_text += c;
  // The game's cell can match `run_end` while no run is listed; the current run then gets its
  // entry here, so `back()` is valid.
  if (rows.empty()) rows.emplace_back(dialogue.run_start, std::u32string());
  rows.back().second = dialogue.run_text;
  const int cells =
      draw_text_pixels(m, static_cast<std::uint16_t>(dialogue.run_start + kWindowCells),
                       kGlyphAttribute, dialogue.run_text, -1, nullptr);
  // A map word takes two bytes: three cells from 0x0386 end at 0x038C. The game's cell is set to
  // the same value, so the next character continues this run unless the game changes the cell in
  // between.
  dialogue.run_end = static_cast<std::uint16_t>(dialogue.run_start + 2 * cells);
  m.wr16(0, kDialogueCell, dialogue.run_end);
  return true;
}

}  // namespace tamrok::game
