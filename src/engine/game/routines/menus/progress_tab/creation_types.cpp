// The creation types of the progress tab's unlock browser, bank 0x34: the grid position (page,
// row, column) as a type index, the unlock test against the event flags, and the growth review's
// step to the next or previous unlocked type of the row.

#include "game/routines/menus/progress_tab/routines.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kBank34Segment = 0x4000;
constexpr std::uint16_t kColumn = 0xD843;
constexpr std::uint16_t kRow = 0xD844;
constexpr std::uint16_t kPage = 0xD852;
constexpr std::uint16_t kEventFlags = 0xD0EC;
constexpr std::uint16_t kFlagMasks = 0x5F51;  // CS: 0x80 >> n, the bit order of the flags
constexpr std::uint8_t kLastType = 149;
constexpr std::uint8_t kRowsPerPage = 5;
constexpr std::uint8_t kTypesPerRow = 6;
constexpr int kStepPasses = 6;

}  // namespace

void creation_type_index_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const int index =
      (m.rd8(ss, kPage) * kRowsPerPage + m.rd8(ss, kRow)) * kTypesPerRow + m.rd8(ss, kColumn);
  m.regs->ax = static_cast<std::uint16_t>(index);
  m.regs->bx = m.regs->ax;
  m.set_dl(kTypesPerRow);
}

void creation_type_index(Machine& m) {
  creation_type_index_core(m);
  computed::near_return(m);
}

void creation_type_unlocked_core(Machine& m) {
  const std::uint8_t type = m.al();
  // Indexes past the last type have no flag: they count as unlocked (ZF 0, CF 0).
  computed::compare<std::uint8_t>(m, type, kLastType);
  if (type > kLastType) return;
  const std::uint8_t mask =
      m.rd8(kBank34Segment, static_cast<std::uint16_t>(kFlagMasks + (type & 7)));
  const std::uint8_t flags = m.rd8(m.regs->ss, static_cast<std::uint16_t>(kEventFlags + type / 8));
  computed::test<std::uint8_t>(m, mask, flags);
}

void advance_creation_type_core(Machine& m, bool next) {
  const emu::V30MZRegisters saved = *m.regs;
  for (int pass = 0; pass < kStepPasses; ++pass) {
    creation_type_index_core(m);
    creation_type_unlocked_core(m);
    if ((m.regs->flags & emu::V30MZ::kZF) == 0) break;
    const std::uint8_t last = saved.dx & 0xFF;
    const std::uint8_t at = m.rd8(saved.ss, saved.si);
    std::uint8_t moved = 0;
    if (next) {
      moved = computed::increment<std::uint8_t>(m, at, false);
      if (moved > last) moved = 0;
    } else {
      moved = at == 0 ? last : computed::increment<std::uint8_t>(m, at, true);
    }
    m.wr8(saved.ss, saved.si, moved);
  }
  const std::uint16_t flags = m.regs->flags;
  *m.regs = saved;
  m.regs->flags = flags;
}

void select_next_creation_type_core(Machine& m) {
  advance_creation_type_core(m, true);
}

void select_next_creation_type(Machine& m) {
  select_next_creation_type_core(m);
  computed::near_return(m);
}

void select_previous_creation_type_core(Machine& m) {
  advance_creation_type_core(m, false);
}

void select_previous_creation_type(Machine& m) {
  select_previous_creation_type_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
