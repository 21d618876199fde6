// The battle engine (bank 0x36): what the action handlers share around their own work. The
// first call of an order entry announces the action and, when a party member strikes an enemy,
// plays the effect of the item under the member's list cursor; an enemy's action is announced
// only. A status written at once (a slain target) is followed by one frame's redraw.

#include "game/routines/battle/battle_internal.h"
#include "game/routines/battle/routines.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"

namespace tamrok::game::battle {

const HandlerEffect* cursor_item_effect(Machine& m, std::uint8_t actor,
                                        std::span<const HandlerEffect> effects) {
  m.set_al(actor);
  selected_battle_equipment_call_core(m);
  const std::uint8_t item = m.al();
  for (const HandlerEffect& effect : effects) {
    if (effect.item == kAnyOtherItem) return &effect;
    computed::compare<std::uint8_t>(m, item, static_cast<std::uint8_t>(effect.item));
    if (effect.item == item) return &effect;
  }
  return nullptr;
}

bool play_handler_effect(Machine& m, const HandlerEffect& effect) {
  put_battle_byte(m, kEffectPalette, effect.palette);
  if (effect.body != nullptr) return bank_call(m, kEffectsSegment, effect.body);
  m.call_far_at(effect.address);
  return in_battle_bank(m);
}

bool open_handler_action(Machine& m, std::span<const HandlerEffect> effects) {
  return open_handler_action(m, effects, {});
}

bool open_handler_action(Machine& m, std::span<const HandlerEffect> effects,
                         std::span<const HandlerEffect> second_effects) {
  if (battle_byte(m, kEntryActionCount) != 0) return true;
  announce_battle_action_call_core(m);
  if (!in_battle_bank(m)) return false;
  const std::uint8_t target = battle_byte(m, kActionTarget);
  const std::uint8_t actor = battle_byte(m, kActionActor);
  if (target < kPartyActors || actor >= kPartyActors) return true;
  const HandlerEffect* effect = cursor_item_effect(m, actor, effects);
  if (effect == nullptr) return true;
  if (!play_handler_effect(m, *effect)) return false;
  const auto row = static_cast<std::size_t>(effect - effects.data());
  return row >= second_effects.size() || play_handler_effect(m, second_effects[row]);
}

void count_handler_call(Machine& m) {
  put_battle_byte(m, kEntryActionCount,
                  computed::increment<std::uint8_t>(m, battle_byte(m, kEntryActionCount), false));
}

bool redraw_after_status_change(Machine& m) {
  redraw_skill_lists(m);
  draw_battle_member_panels_core(m);
  m.out8(0x05, 0);  // first sprite and sprite count
  m.out8(0x06, 0);
  if (!bank_call(m, kLibrarySegment, dma_sprite_table_core)) return false;
  if (!bank_call(m, kLibrarySegment, dma_palettes_core)) return false;
  m.call_far(kLibrarySegment, rom::kWaitVblank);
  return in_battle_bank(m);
}

}  // namespace tamrok::game::battle
