// Battle screens: the steps every battle message is made of, shared by the battle screens'
// messages and the battle engine's. A line starts with one text key or name buffer, further
// parts are appended, and the status popup shows it (bank 0x34, reached with CS = 0x4000).

#include "game/routines/battle_screens/battle_screens_internal.h"
#include "game/routines/battle_screens/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/text/reads/battle_message.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game::battle_screens {

namespace {

constexpr std::uint16_t kWholePart = 255;  // AX: copy up to the part's end mark

bool append_words(Machine& m, std::uint16_t bx) {
  m.regs->ax = kWholePart;
  m.regs->bx = bx;
  return bank_call(m, kLibrarySegment, append_word_queue_core);
}

bool key_part(Machine& m, TextKey key, std::uint16_t bx) {
  const std::uint32_t words = text(m, key);
  m.regs->ds = pointer_segment(words);
  m.regs->si = pointer_offset(words);
  const bool stayed = append_words(m, bx);
  text_done(m, key);
  return stayed;
}

bool buffer_part(Machine& m, std::uint16_t buffer, std::uint16_t bx) {
  m.regs->ds = 0;
  m.regs->si = buffer;
  return append_words(m, bx);
}

}  // namespace

bool start_line(Machine& m, TextKey key) {
  return key_part(m, key, 0);
}

bool append_line(Machine& m, TextKey key) {
  return key_part(m, key, kAppendContinues);
}

bool start_line_buffer(Machine& m, std::uint16_t buffer) {
  return buffer_part(m, buffer, 0);
}

bool append_line_buffer(Machine& m, std::uint16_t buffer) {
  return buffer_part(m, buffer, kAppendContinues);
}

bool open_message_popup(Machine& m) {
  m.regs->ax = 0;
  m.regs->es = 0;
  m.regs->si = kMessageWords;
  return bank_call(m, kLibrarySegment, [](Machine& mm) { open_status_popup_core(mm); });
}

}  // namespace tamrok::game::battle_screens
