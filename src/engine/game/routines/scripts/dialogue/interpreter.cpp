// The field's dialogue script interpreter, bank 0x35 (0x35453F-0x354685 and the frame routines
// at 0x354A08-0x354A91): a script is read token by token through the top frame of a small stack
// in game RAM, so that the text layer can point the frame into a translated run before each byte
// and back to the cartridge after it; the interpreter never knows which text it reads.

#include "core/debug_log.h"
#include "game/routines/field/field_actions/routines.h"
#include "game/routines/field/field_effects/routines.h"
#include "game/routines/field/field_frame/routines.h"
#include "game/routines/field/field_people/routines.h"
#include "game/routines/field/field_state/routines.h"
#include "game/routines/registry.h"
#include "game/routines/scripts/dialogue/dialogue_ram.h"
#include "game/routines/scripts/dialogue/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"
#include "game/runtime/session.h"

namespace tamrok::game {

using namespace dialogue;

namespace {

constexpr std::uint16_t kEventPending = 0xC825;
constexpr std::uint16_t kEventCode = 0xC826;
constexpr std::uint16_t kEventArgument = 0xC827;
constexpr std::uint16_t kDefaultMember = 0xD0E3;
constexpr std::uint8_t kBlankGlyph = 0xD9;
constexpr std::uint16_t kEnded = 0xFFFF;
// tamrok: translations are outside input; a script may not nest deeper than the frames the game
// sets aside (0xC82C-0xC87B), nor spin on control bytes without ever yielding a token.
constexpr std::uint8_t kMostFrames = 10;
constexpr int kMostControls = 4096;

std::uint16_t top_frame(const Machine& m) {
  std::uint16_t depth = m.rd8(m.regs->ss, kDepth);
  if (depth != 0) --depth;
  return static_cast<std::uint16_t>(kFrames + kFrameSize * depth);
}

// The general registers, DS, ES and SS as the routines that push them all restore them; the
// token reader keeps its result in AX.
void restore(Machine& m, const KeptRegisters& kept, bool keep_ax = false) {
  const std::uint16_t ax = m.regs->ax;
  kept.restore(m);
  if (keep_ax) m.regs->ax = ax;
}

// The top frame's next byte, as `read_dialogue_frame_byte` takes it. `past_blob` tells a frame
// that points into the text blob at or past its end.
std::uint8_t read_frame_byte(Machine& m, bool& past_blob) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t frame = top_frame(m);
  if (Session* session = Session::find(*m.wsc)) session->dialogue_frame(m, frame);
  const std::uint16_t offset = m.rd16(ss, frame);
  const std::uint16_t segment = m.rd16(ss, static_cast<std::uint16_t>(frame + 2));
  // tamrok: past the blob's end the machine reads 0xFF, a glyph, for ever (a translation that
  // lost its end mark, a language switch under a running script): the script ends there.
  past_blob = segment == kTextBlobSegment && (m.text == nullptr || offset >= m.text->blob.size());
  const std::uint8_t byte = past_blob ? 0 : m.rd8(segment, offset);
  m.wr16(ss, frame, computed::increment<std::uint16_t>(m, offset, false));
  return byte;
}

std::uint8_t next_byte(Machine& m) {
  bool past_blob = false;
  return read_frame_byte(m, past_blob);
}

// One character of the name being printed: Event 29 {4, member, index} first, then the stored
// glyph (0xFF as the blank). Name mode ends after the fourth or before trailing blanks.
void name_character(Machine& m, std::uint16_t frame) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t member = m.rd8(ss, static_cast<std::uint16_t>(frame + kFrameMember));
  const std::uint8_t index = m.rd8(ss, static_cast<std::uint16_t>(frame + kFrameCharacter));
  hooks::emit(hooks::Event::field_dialogue, m, {4, member, index});
  const auto at = static_cast<std::uint16_t>(kParty + 1 + kMemberSize * member + index);
  const auto next = static_cast<std::uint8_t>(index + 1);
  m.wr8(ss, static_cast<std::uint16_t>(frame + kFrameCharacter), next);
  bool more = false;
  for (std::uint8_t i = next; i < 4 && !more; ++i) {
    more = m.rd8(ss, static_cast<std::uint16_t>(at + i - index)) != kBlankGlyph;
  }
  if (!more) m.wr8(ss, static_cast<std::uint16_t>(frame + kFrameMode), 0);
  const std::uint8_t glyph = m.rd8(ss, at);
  m.regs->ax = glyph == 0xFF ? kBlankGlyph : glyph;
}

// Token 0x19: name mode for the member the selector names, or RAM 0xD0E3's; empty slots are
// passed downwards, and below member 0 RAM 0xD0E3's member is taken untested.
void start_name(Machine& m, std::uint16_t frame) {
  const std::uint16_t ss = m.regs->ss;
  m.wr8(ss, static_cast<std::uint16_t>(frame + kFrameMode), 1);
  m.wr8(ss, static_cast<std::uint16_t>(frame + kFrameCharacter), 0);
  const std::uint8_t selector = next_byte(m);
  std::uint8_t member = selector < 4 ? selector : m.rd8(ss, kDefaultMember);
  while (m.rd8(ss, static_cast<std::uint16_t>(kParty + kMemberSize * member)) == 0xFF) {
    if (member == 0) {
      member = m.rd8(ss, kDefaultMember);
      break;
    }
    --member;
  }
  m.wr8(ss, static_cast<std::uint16_t>(frame + kFrameMember), member);
}

void end_script(Machine& m) {
  pop_dialogue_frame_core(m);
  m.regs->ax = kEnded;
}

}  // namespace

namespace dialogue {

void warn_script(const Machine& m, const char* what) {
  const std::uint16_t frame = top_frame(m);
  debug_log::warnf("game", "dialogue script at %04X:%04X, depth %u: %s",
                   m.rd16(m.regs->ss, static_cast<std::uint16_t>(frame + 2)),
                   m.rd16(m.regs->ss, frame), m.rd8(m.regs->ss, kDepth), what);
}

}  // namespace dialogue

void show_field_dialogue_core(Machine& m) {
  const KeptRegisters kept = KeptRegisters::of(m);
  const std::uint16_t cs = m.regs->cs;
  const std::uint16_t script = m.regs->ax;
  if (!initialize_field_dialogue_overlay_core(m) || m.regs->cs != cs) return;
  m.regs->ax = script;
  interpret_field_dialogue_core(m);
  if (m.regs->cs != cs) return;
  if (m.rd8(m.regs->ss, kWindowOpen) != 0) {
    wait_field_dialogue_acknowledgement_core(m);
    if (m.regs->cs != cs) return;
  }
  clear_field_overlay_core(m);
  if (m.regs->cs != cs) return;
  kept.restore(m);
}

void show_field_dialogue(Machine& m) {
  show_field_dialogue_core(m);
  if (m.regs->cs == kDialogueSegment) computed::near_return(m);
}

void interpret_field_dialogue_core(Machine& m) {
  const KeptRegisters kept = KeptRegisters::of(m);
  const std::uint16_t cs = m.regs->cs;
  m.regs->ds = m.regs->es = m.regs->ss;
  if (m.rd8(m.regs->ss, kDepth) >= kMostFrames) {
    // tamrok: an eleventh frame would overwrite the game's RAM from 0xC87C on; the nested
    // script is skipped.
    debug_log::warnf("game", "dialogue script %u skipped: %u scripts already open", m.al(),
                     m.rd8(m.regs->ss, kDepth));
    kept.restore(m);
    return;
  }
  push_indexed_dialogue_frame_core(m);
  read_field_dialogue_token_core(m);
  if (m.regs->cs != cs) return;
  if (m.ah() != 0xFF) {
    if (m.ah() != 0x0C) {
      m.regs->bx = kFirstCursor;
      m.wr16(m.regs->ss, kCursor, kFirstCursor);
    }
    do {
      draw_field_dialogue_token_core(m);
      if (m.regs->cs != cs) return;
      read_field_dialogue_token_core(m);
      if (m.regs->cs != cs) return;
    } while (m.ah() != 0xFF);
  }
  kept.restore(m);
}

void interpret_field_dialogue(Machine& m) {
  interpret_field_dialogue_core(m);
  if (m.regs->cs == kDialogueSegment) computed::near_return(m);
}

void read_field_dialogue_token_core(Machine& m) {
  const KeptRegisters kept = KeptRegisters::of(m);
  const std::uint16_t cs = m.regs->cs;
  const std::uint16_t ss = m.regs->ss;
  current_dialogue_frame_pointer_core(m);
  if (m.rd8(ss, static_cast<std::uint16_t>(m.regs->si + kFrameMode)) == 1) {
    name_character(m, m.regs->si);
    restore(m, kept, true);
    return;
  }
  for (int controls = 0;; ++controls) {
    if (controls == kMostControls) {
      // tamrok: a self-jump or an endless run of control bytes would spin without a frame.
      warn_script(m, "4,096 control bytes without text; the script ends");
      end_script(m);
      break;
    }
    bool past_blob = false;
    const std::uint8_t byte = read_frame_byte(m, past_blob);
    if (past_blob) {
      warn_script(m, "read past the end of the translated text; the script ends");
      end_script(m);
      break;
    }
    if (byte >= 0x20) {
      m.regs->ax = static_cast<std::uint16_t>(byte - 0x20);
      break;
    }
    bool ends = false;
    switch (byte) {
      case 0x13:
        wait_field_dialogue_acknowledgement_core(m);
        break;
      case 0x01:
      case 0x02: {
        const std::uint16_t ax = m.regs->ax;
        m.wr8(ss, kEventCode, next_byte(m));
        m.wr8(ss, kEventArgument, next_byte(m));
        m.set_al(1);
        m.wr8(ss, kEventPending, 1);
        dispatch_field_event_core(m);
        if (m.regs->cs != cs) return;
        m.regs->ax = ax;
        ends = byte == 0x02;
        break;
      }
      case 0x0A:
      case 0x0C:
      case 0x0D:
      case 0x0E:
        m.regs->ax = static_cast<std::uint16_t>(byte << 8);
        restore(m, kept, true);
        return;
      case 0x11: {
        const std::uint16_t bx = m.regs->bx, cx = m.regs->cx, dx = m.regs->dx;
        const std::uint8_t command = next_byte(m);
        m.set_cl(command);
        m.regs->bx = m.rd16(cs, static_cast<std::uint16_t>(kCommandTable + 2 * (command >> 4)));
        m.regs->ax = command & 0x0F;
        dispatch_computed_handler_core(m, m.regs->bx);
        if (m.regs->cs != cs) return;
        m.regs->bx = bx;
        m.regs->cx = cx;
        m.regs->dx = dx;
        break;
      }
      case 0x12: {
        m.set_dh(next_byte(m));
        m.set_dl(next_byte(m));
        m.regs->dx = m.rd16(cs, static_cast<std::uint16_t>(kScriptIndex + (m.regs->dx << 1)));
        const auto segment_at = static_cast<std::uint16_t>(top_frame(m) + 2);
        if (m.rd16(ss, segment_at) == kTextBlobSegment) {
          // tamrok: the index holds offsets in bank 0x35; kept in the blob's segment they would
          // read the translation at a meaningless place.
          warn_script(m, "a jump inside translated text; it continues in the cartridge's script");
          m.wr16(ss, segment_at, kDialogueSegment);
        }
        set_dialogue_frame_cursor_core(m);
        break;
      }
      case 0x14:
        if (!initialize_field_dialogue_overlay_core(m)) return;
        break;
      case 0x15:
        clear_field_overlay_core(m);
        break;
      case 0x16: {
        const std::uint8_t frames = next_byte(m);
        m.regs->ax = frames == 0 ? 0x0100 : frames;
        m.regs->cx = m.regs->ax;
        wait_field_frames_core(m);
        break;
      }
      case 0x19:
        start_name(m, top_frame(m));
        name_character(m, top_frame(m));
        restore(m, kept, true);
        return;
      case 0x1A:
        initialize_map_npcs_core(m);
        if (m.regs->cs != cs) return;
        update_field_frame_core(m);
        break;
      default:  // 0x00, 0x04 and every unassigned byte
        ends = true;
        break;
    }
    if (m.regs->cs != cs) return;
    if (ends) {
      end_script(m);
      break;
    }
  }
  restore(m, kept, true);
}

void read_field_dialogue_token(Machine& m) {
  read_field_dialogue_token_core(m);
  if (m.regs->cs == kDialogueSegment) computed::near_return(m);
}

// The flags are a result too: those of the addition that makes the frame's address.
void current_dialogue_frame_pointer_core(Machine& m) {
  std::uint16_t depth = m.rd8(m.regs->ss, kDepth);
  if (depth != 0) --depth;
  m.regs->si = computed::add<std::uint16_t>(m, static_cast<std::uint16_t>(kFrameSize * depth),
                                            kFrames, 0);
}

void current_dialogue_frame_pointer(Machine& m) {
  current_dialogue_frame_pointer_core(m);
  computed::near_return(m);
}

void push_dialogue_frame_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.wr8(ss, kDepth, static_cast<std::uint8_t>(m.rd8(ss, kDepth) + 1));
  const std::uint16_t frame = top_frame(m);
  m.wr16(ss, frame, m.regs->dx);
  m.wr16(ss, static_cast<std::uint16_t>(frame + 2), m.regs->ds);
  m.wr8(ss, static_cast<std::uint16_t>(frame + kFrameMode), 0);
}

void push_dialogue_frame(Machine& m) {
  push_dialogue_frame_core(m);
  computed::near_return(m);
}

void push_indexed_dialogue_frame_core(Machine& m) {
  const std::uint16_t dx = m.regs->dx, ds = m.regs->ds;
  m.regs->dx = m.rd16(m.regs->cs, static_cast<std::uint16_t>(kScriptIndex + 2 * m.al()));
  m.regs->ds = m.regs->cs;
  push_dialogue_frame_core(m);
  m.regs->dx = dx;
  m.regs->ds = ds;
}

void push_indexed_dialogue_frame(Machine& m) {
  push_indexed_dialogue_frame_core(m);
  computed::near_return(m);
}

void pop_dialogue_frame_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.wr8(ss, kDepth, static_cast<std::uint8_t>(m.rd8(ss, kDepth) - 1));
}

void pop_dialogue_frame(Machine& m) {
  pop_dialogue_frame_core(m);
  computed::near_return(m);
}

void set_dialogue_frame_cursor_core(Machine& m) {
  m.wr16(m.regs->ss, top_frame(m), m.regs->dx);
}

void set_dialogue_frame_cursor(Machine& m) {
  set_dialogue_frame_cursor_core(m);
  computed::near_return(m);
}

void read_dialogue_frame_byte_core(Machine& m) {
  m.set_al(next_byte(m));
}

void read_dialogue_frame_byte(Machine& m) {
  read_dialogue_frame_byte_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
