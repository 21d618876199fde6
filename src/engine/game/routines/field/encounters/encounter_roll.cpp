// The encounter roll, bank 0x35 (0x350BA3): a zone's encounter set, its base rate adjusted by
// the travel mode, one random draw against the rate, the host's veto, a second draw that picks
// one of the set's seven groups by the descending thresholds, and field event 8 queued.

#include <algorithm>

#include "game/data/reads/table_reads.h"
#include "game/routines/field/encounters/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kFieldSegment = 0x5000;
constexpr std::uint16_t kRandomCounter = 0xC80A;
constexpr std::uint16_t kVblankCounter = 0xC80C;
constexpr std::uint16_t kEncountersOn = 0xC881;
constexpr std::uint16_t kEventPending = 0xC825;
constexpr std::uint16_t kEventNumber = 0xC826;
constexpr std::uint16_t kEventArgument = 0xC827;
constexpr std::uint16_t kTravelMode = 0xD0D6;
constexpr std::uint16_t kZoneSets = 0xD6EF;
constexpr std::uint16_t kZoneSeconds = 0xD6F2;
constexpr std::uint16_t kBattleSecond = 0xD6EE;
constexpr std::uint16_t kEncounters = 0x0C3C;  // table 7: 8-byte records
constexpr std::uint16_t kThresholds = 0x0C31;  // table 8: 7 descending thresholds
constexpr std::uint16_t kModeRates = 0x0C38;   // table 9: one byte per travel mode
constexpr std::uint8_t kBattleEvent = 8;
constexpr int kGroups = 7;

// The game's random draw: the counter advanced, then the table at 0x340BD7 read at counter +
// VBlank counter.
std::uint8_t draw(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const auto counter = static_cast<std::uint16_t>(m.rd16(ss, kRandomCounter) + 1);
  m.wr16(ss, kRandomCounter, counter);
  const auto index = static_cast<std::uint8_t>(counter + m.rd16(ss, kVblankCounter));
  return m.rd8(0x4000, static_cast<std::uint16_t>(0x0BD7 + index));
}

std::uint8_t encounter_byte(const Machine& m, std::uint8_t set, int k) {
  return table_at(m, Table::encounters, kFieldSegment,
                  static_cast<std::uint16_t>(kEncounters + 8 * set + k));
}

}  // namespace

void roll_field_encounter_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t zone = m.al();
  if (m.rd8(ss, kEncountersOn) == 0) return;
  const std::uint8_t set = m.rd8(ss, static_cast<std::uint16_t>(kZoneSets + zone));
  if (set == 0xFF) return;
  const std::uint8_t mode_rate =
      table_at(m, Table::encounter_modes, kFieldSegment,
               static_cast<std::uint16_t>(kModeRates + m.rd8(ss, kTravelMode)));
  const unsigned rate = std::min(255u, encounter_byte(m, set, 0) + ((mode_rate * 8u - 8u) & 0xF8u));
  // Both products are byte multiplications of the chip, whose latch a later division reads.
  const std::uint8_t r = draw(m);
  if (computed::multiply<std::uint8_t>(m, static_cast<std::uint8_t>(rate), r) >= 128) return;
  if (!hooks::should(hooks::VB::random_encounter, m, true, {zone, 0, 0})) return;
  const unsigned o = computed::multiply<std::uint8_t>(m, draw(m), 255);
  const unsigned s = ((o >> 8) + ((o >> 7) & 1)) & 0xFF;
  // tamrok: the search stops at the seventh threshold, the table's last, instead of reading on
  // past its end; when none is at most s the group is the set's seventh.
  int k = 1;
  while (k < kGroups && table_at(m, Table::encounter_thresholds, kFieldSegment,
                                 static_cast<std::uint16_t>(kThresholds + k - 1)) > s) {
    ++k;
  }
  const std::uint8_t group = encounter_byte(m, set, k);
  m.wr8(ss, kEventArgument, group);
  m.wr8(ss, kEventNumber, kBattleEvent);
  m.wr8(ss, kEventPending, 1);
  const std::uint8_t second = m.rd8(ss, static_cast<std::uint16_t>(kZoneSeconds + zone));
  m.regs->bx = second;
  m.wr8(ss, kBattleSecond, second);
}

void roll_field_encounter(Machine& m) {
  roll_field_encounter_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
