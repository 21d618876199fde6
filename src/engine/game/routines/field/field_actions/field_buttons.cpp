// The field's buttons, bank 0x35 (0x350AC3-0x350BA2): while the player stands and no event is
// queued, A talks to the person in front or searches the cell in front, Start or an assigned Y
// key opens the field menu, and the host may ask for a tower floor instead.

#include "game/routines/field/field_actions/routines.h"
#include "game/routines/field/field_frame/routines.h"
#include "game/routines/field/field_loading/routines.h"
#include "game/routines/field/field_map/routines.h"
#include "game/routines/field/field_people/routines.h"
#include "game/routines/field/field_state/routines.h"
#include "game/routines/field/field_walk/routines.h"
#include "game/routines/field/key_items/routines.h"
#include "game/routines/menus/party/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"
#include "game/runtime/session.h"

namespace tamrok::game {

namespace {

using emu::V30MZ;

constexpr std::uint16_t kFieldSegment = 0x5000;
constexpr std::uint16_t kLibrarySegment = 0x4000;
// Far. Reached at its address, where its native runs when installed: the native leaves the
// drawing to the cartridge when the menu's texts are unknown, which a direct call would skip.
constexpr std::uint32_t kOpenPartyMenu = 0x34133A;
constexpr std::uint16_t kNewKeys = 0xC804;
constexpr std::uint16_t kFacing = 0xC810;
constexpr std::uint16_t kEventPending = 0xC825;
constexpr std::uint16_t kEventNumber = 0xC826;
constexpr std::uint16_t kEventArgument = 0xC827;
constexpr std::uint16_t kTravelMode = 0xD0D6;
constexpr std::uint16_t kTowerCounter = 0xD0DA;
constexpr std::uint16_t kPosition = 0xD0DD;        // x low, y high
constexpr std::uint16_t kSceneCallbacks = 0xD501;  // three words
constexpr std::uint16_t kPendingStep = 0xD515;
constexpr std::uint16_t kRebuildRequest = 0xD6F5;
constexpr std::uint16_t kWarpFloor = 0xD84B;
constexpr std::uint16_t kShadowSprites = 0xC000;
constexpr std::uint16_t kDisplayBackup = 0x3800;
constexpr std::uint16_t kFacingDeltas = 0x0B5C;  // ROM 0x350B5C: dx, dy per facing
constexpr std::uint16_t kKeyA = 0x04;
constexpr std::uint16_t kMenuKeys = 0x0F02;  // Start, Y1-Y4
constexpr std::uint8_t kVehicleEvent = 12;
constexpr int kTopFloor = 23;

std::uint16_t add_bytewise(std::uint16_t a, std::uint16_t b) {
  return static_cast<std::uint16_t>(((a + b) & 0x00FF) | ((a & 0xFF00) + (b & 0xFF00)));
}

void queue_event(Machine& m, std::uint8_t code, std::uint8_t argument) {
  const std::uint16_t ss = m.regs->ss;
  m.wr8(ss, kEventNumber, code);
  m.wr8(ss, kEventArgument, argument);
  m.wr8(ss, kEventPending, 1);
}

// The sprites and working palettes (RAM 0xC000-0xC7FF) kept at RAM 0x3800 while the field is
// away, for `restore_field_after_menu` to put back.
void back_up_display(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.regs->ds = ss;
  m.regs->es = ss;
  m.regs->si = kShadowSprites;
  m.regs->di = kDisplayBackup;
  m.regs->cx = 1024;
  computed::copy_words(m);
  m.wr8(ss, kRebuildRequest, 0);
}

void zero_ax(Machine& m) {
  m.regs->ax = computed::bit_xor<std::uint16_t>(m, m.regs->ax, m.regs->ax);
}

void with_cs(Machine& m, std::uint16_t segment, void (*body)(Machine&)) {
  const std::uint16_t cs = m.regs->cs;
  m.regs->cs = segment;
  body(m);
  m.regs->cs = cs;
}

}  // namespace

void process_field_action_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.regs->ax = m.rd16(ss, kPendingStep);
  if (m.regs->ax != 0) return;
  m.set_al(m.rd8(ss, kEventPending));
  if (m.al() != 0) return;
  hooks::emit(hooks::Event::field_action, m, {0, 0, 0});
  const std::uint8_t tower = m.rd8(ss, kTowerCounter);
  const int floor = hooks::filter(hooks::Value::field_action_override, m, 0, {tower, 0, 0});
  if (floor >= 1) {
    if (floor <= kTopFloor && floor <= tower && m.rd8(ss, kTravelMode) == 0) {
      teleport_to_floor(m, static_cast<std::uint8_t>(floor));
    }
    return;
  }
  m.regs->ax = m.rd16(ss, kNewKeys);
  if ((m.regs->ax & kKeyA) != 0) {
    interact_with_facing_cell_core(m);
  } else if ((m.regs->ax & kMenuKeys) != 0) {
    try_open_field_menu_core(m);
  }
}

void process_field_action(Machine& m) {
  process_field_action_core(m);
  computed::near_return(m);
}

void teleport_to_floor(Machine& m, std::uint8_t floor) {
  back_up_display(m);
  m.wr8(m.regs->ss, kWarpFloor, floor);
  animate_destination_warp_core(m);
  with_cs(m, kFieldSegment, restore_field_after_menu_core);
  fade_field_to_target_core(m);
}

void interact_with_facing_cell_core(Machine& m) {
  const KeptRegisters kept = KeptRegisters::of(m);
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t facing = m.rd8(ss, kFacing);
  const std::uint16_t cell =
      add_bytewise(m.rd16(ss, kPosition),
                   m.rd16(kFieldSegment, static_cast<std::uint16_t>(kFacingDeltas + 2 * facing)));
  m.regs->bx = cell;
  find_npc_at_cell_core(m);
  if ((m.regs->flags & V30MZ::kZF) == 0) {
    queue_matched_npc_interaction_core(m);
  } else {
    const std::uint16_t w = map_tile_flags_word_core(m, static_cast<std::uint8_t>(cell),
                                                     static_cast<std::uint8_t>(cell >> 8));
    if ((w & 0x6000) != 0 && (w & 0x9000) == 0) {
      queue_event(m, static_cast<std::uint8_t>((w >> 8) & 0x0F), static_cast<std::uint8_t>(w));
    } else if (m.rd8(ss, kTravelMode) != 0) {
      queue_event(m, kVehicleEvent, 0);
    }
  }
  kept.restore(m);
}

void interact_with_facing_cell(Machine& m) {
  interact_with_facing_cell_core(m);
  computed::near_return(m);
}

void try_open_field_menu_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t keys = m.rd16(ss, kNewKeys);
  m.regs->ax = keys;
  with_cs(m, kLibrarySegment, test_menu_categories_core);
  if ((m.regs->flags & V30MZ::kCF) == 0) {
    m.regs->flags = static_cast<std::uint16_t>(m.regs->flags | V30MZ::kCF);
    return;
  }
  fade_palettes_16_core(m);
  back_up_display(m);
  zero_ax(m);
  for (std::uint16_t slot = 0; slot < 3; ++slot) {
    m.wr16(ss, static_cast<std::uint16_t>(kSceneCallbacks + 2 * slot), 0);
  }
  m.regs->ax = keys;
  m.regs->bx = computed::bit_xor<std::uint16_t>(m, m.regs->bx, m.regs->bx);
  // Through the interpreter: a screen of the menu whose texts are missing hands control to the
  // cartridge's own code, and the field's loop, which cannot stop here, goes on once it returns.
  m.call_far_at(kOpenPartyMenu);
  fade_palettes_16_core(m);
  Session* session = Session::find(*m.wsc);
  if (session != nullptr && session->field_menu_rebuild == 1) {
    // A save was loaded from the menu: the field is built afresh for it.
    session->field_menu_rebuild = 0;
    with_cs(m, kFieldSegment, initialize_field_controls_core);
    with_cs(m, kFieldSegment, reset_field_state_core);
    with_cs(m, kFieldSegment, initialize_field_display_core);
    with_cs(m, kFieldSegment, fade_field_to_target_core);
  } else {
    with_cs(m, kFieldSegment, restore_field_after_menu_core);
    fade_field_to_target_core(m);
  }
  m.regs->flags = static_cast<std::uint16_t>(m.regs->flags & ~V30MZ::kCF);
}

void try_open_field_menu(Machine& m) {
  try_open_field_menu_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
