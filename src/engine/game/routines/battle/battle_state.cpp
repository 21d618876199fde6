// The battle engine (bank 0x36): the guarded writer of the actor records' HP, status and stats.

#include "game/routines/battle/battle_state.h"

#include "game/runtime/hooks.h"

namespace tamrok::game {

bool BattleActorState::allowed(std::uint16_t offset, int value) {
  // The `true` is the default answer, so a change goes through unless the host objects.
  return hooks::should(hooks::VB::battle_actor_write, m_, true, {index(), offset, value});
}

bool BattleActorState::can_write_status(std::uint8_t status) {
  const std::uint8_t old = m_.rd8(m_.regs->ss, static_cast<std::uint16_t>(record_ + kActorStatus));
  // Masking out the old bits leaves the added ones: old 0x21 to new 0x01 gives 0 and passes, while
  // 0x01 to 0x21 leaves 0x20 and asks.
  if ((status & ~old) == 0) return true;
  return allowed(kActorStatus, status);
}

bool BattleActorState::write_status(std::uint8_t status) {
  const auto at = static_cast<std::uint16_t>(record_ + kActorStatus);
  const std::uint8_t old = m_.rd8(m_.regs->ss, at);
  const bool ok = can_write_status(status);
  // With old 0x21 and a vetoed 0x03, 0x01 is stored: 0x02 is refused, yet 0x20 is still cleared.
  m_.wr8(m_.regs->ss, at, ok ? status : static_cast<std::uint8_t>(status & old));
  return ok;
}

void BattleActorState::write_hp(std::uint16_t hp) {
  const auto at = static_cast<std::uint16_t>(record_ + kActorHp);
  // The comparison comes first, so the host is not asked about equal or higher HP.
  if (hp < m_.rd16(m_.regs->ss, at) && !allowed(kActorHp, hp)) return;
  m_.wr16(m_.regs->ss, at, hp);
}

bool BattleActorState::write_stat(std::uint16_t offset, std::uint8_t value) {
  const auto at = static_cast<std::uint16_t>(record_ + offset);
  if (value < m_.rd8(m_.regs->ss, at) && !allowed(offset, value)) return false;
  m_.wr8(m_.regs->ss, at, value);
  return true;
}

}  // namespace tamrok::game
