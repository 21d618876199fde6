// The battle engine (bank 0x36): the end of an actor's confusion, with the party member's
// command cursor put back on an action it can use.

#include "game/data/reads/table_reads.h"
#include "game/routines/battle/battle_internal.h"
#include "game/routines/battle/routines.h"
#include "game/routines/battle_screens/routines.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

using namespace battle;

namespace {

constexpr std::uint16_t kItemSegment = 0x9000;
constexpr std::uint16_t kItemPointers = 0x41E0;
constexpr std::uint8_t kConfusionPick = 0x01;  // item flag: the cursor may stop here
constexpr std::uint8_t kUsedUp = 0xFF;

// The slots in the order the cursor tries them, as {menu row, scroll offset}: 0 to 7.
constexpr std::uint8_t kSelections[8][2] = {{0, 0}, {1, 0}, {2, 0}, {2, 1},
                                            {2, 2}, {2, 3}, {2, 4}, {2, 5}};

bool confusion_pick(Machine& m, std::uint8_t item) {
  const std::uint16_t record =
      m.rd16(kItemSegment, static_cast<std::uint16_t>(kItemPointers + 2 * item));
  return (table_at(m, Table::items, kItemSegment, record) & kConfusionPick) != 0;
}

}  // namespace

void recover_from_confusion(Machine& m) {
  if (!show_battle_message(m, rom::kShowActorRecoveredMessage)) return;
  const std::uint16_t ss = m.regs->ss;
  // Clearing a bit needs no host consent.
  m.wr8(ss, m.regs->si,
        computed::bit_and<std::uint8_t>(m, m.rd8(ss, m.regs->si),
                                        static_cast<std::uint8_t>(~kStatusConfused)));
  redraw_skill_lists(m);
  draw_battle_member_panels_core(m);

  const emu::V30MZRegisters around = *m.regs;
  const std::uint8_t actor = m.rd8(ss, kActionActor);
  // tamrok: only the party members 0-3 have a command selection; for an enemy the cartridge's
  // loop would write over the party's target cursors, target kinds and scroll offsets.
  if (actor < kPartyActors) {
    for (const auto& selection : kSelections) {
      m.wr8(ss, static_cast<std::uint16_t>(kCommandRows + actor), selection[0]);
      m.wr8(ss, static_cast<std::uint16_t>(kCommandScrolls + actor), selection[1]);
      m.set_al(actor);
      selected_battle_equipment_call_core(m);
      const std::uint8_t uses = m.ah();
      if (uses != 0 && uses != kUsedUp && confusion_pick(m, m.al())) break;
    }
  }
  const std::uint16_t flags = m.regs->flags;
  *m.regs = around;
  m.regs->flags = flags;
  m.regs->bx = actor;
}

}  // namespace tamrok::game
