// The event commands that move and pose people, bank 0x35 (0x3585CC-0x35870C and
// 0x3588C1-0x358942): walks and turns of the player and of the map's people, the player's pose
// and gesture, a person's sprite state, and the player's scripted steps.

#include "game/routines/field/field_frame/routines.h"
#include "game/routines/field/field_people/routines.h"
#include "game/routines/field/field_walk/routines.h"
#include "game/routines/scripts/event_commands/event_internal.h"
#include "game/routines/scripts/event_commands/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

using namespace event_commands;

namespace {

constexpr std::uint16_t kEventNpc = 0xD5A1;
// By the script's way d (argument bits 6-7): a person's walk {pose, x step, y step} at 8 × d,
// the player's facing code, the standing pose; by the player's facing: the gesture's pose.
constexpr std::uint16_t kNpcWalks = 0x8665;
constexpr std::uint16_t kPlayerFacings = 0x8705;
constexpr std::uint16_t kStandingPoses = 0x8709;
constexpr std::uint16_t kGesturePoses = 0x88FE;
constexpr std::uint8_t kPlayer = 15;
constexpr std::uint8_t kWalking = 0xC0;  // scripted walk, pose shown with the walk phase
constexpr std::uint8_t kStanding = 0x40;
constexpr std::uint8_t kLeftAlone = 0x08;  // flag byte +17: scripts neither move nor turn it
constexpr std::uint16_t kGestureFrames = 30;

// The player walks CL cells (CH not counted) the field's way BX, each step scrolled through.
bool walk_player(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.set_al(m.rd8(ss, kWalkAnimation));
  computed::push(m, m.regs->ax);
  m.wr8(ss, kWalkAnimation, 1);
  do {
    computed::push(m, m.regs->bx);
    computed::push(m, m.regs->cx);
    attempt_player_step_core(m);
    if (m.regs->cs != kFieldSegment) return false;
    finish_player_move_core(m);
    if (m.regs->cs != kFieldSegment) return false;
    m.regs->cx = computed::pop(m);
    m.regs->bx = computed::pop(m);
    m.set_cl(computed::increment<std::uint8_t>(m, m.cl(), true));
  } while (m.cl() != 0);
  m.wr8(ss, kWalkRate, 1);
  m.regs->ax = computed::pop(m);
  m.wr8(ss, kWalkAnimation, m.al());
  return true;
}

// AH = the argument, AL = its cells (bits 0-3); the script's way d (bits 6-7) returned.
std::uint16_t read_cells_and_way(Machine& m) {
  const std::uint8_t argument = m.rd8(m.regs->ss, kEventArgument);
  m.regs->ax = static_cast<std::uint16_t>(argument << 8 | (argument & 0x0F));
  return static_cast<std::uint16_t>(argument >> 6);
}

bool move_player(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t way = read_cells_and_way(m);
  m.regs->bx = way;
  if (m.al() != 0) {
    m.set_cl(m.al());
    m.regs->bx = m.rd8(m.regs->cs, static_cast<std::uint16_t>(kPlayerFacings + way));
    return walk_player(m);
  }
  m.wr8(ss, kPlayerFacing, m.rd8(m.regs->cs, static_cast<std::uint16_t>(kPlayerFacings + way)));
  m.wr8(ss, kPlayerPose, m.rd8(m.regs->cs, static_cast<std::uint16_t>(kStandingPoses + way)));
  update_field_frame_core(m);
  return m.regs->cs == kFieldSegment;
}

// A person's walk doubles the table's steps: the field moves people in half-pixels.
bool move_npc(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t cs = m.regs->cs;
  computed::push(m, m.regs->ax);
  if (!wait_npc_movements_core(m) || m.regs->cs != cs) return false;
  m.regs->ax = computed::pop(m);
  const auto record = static_cast<std::uint16_t>(kNpcRecords + kNpcRecordSize * (m.al() & 0x0F));
  m.regs->si = record;
  const std::uint8_t state = m.rd8(ss, record);
  computed::compare<std::uint8_t>(m, state, kEmptyRecord);
  if (state == kEmptyRecord) return true;
  const std::uint8_t flags = m.rd8(ss, static_cast<std::uint16_t>(record + 17));
  computed::test<std::uint8_t>(m, flags, kLeftAlone);
  if ((flags & kLeftAlone) != 0) return true;
  m.wr16(ss, kEventNpc, record);
  const std::uint16_t way = read_cells_and_way(m);
  if (m.al() == 0) {
    const std::uint8_t pose = m.rd8(cs, static_cast<std::uint16_t>(kStandingPoses + way));
    m.wr8(ss, record, computed::bit_or<std::uint8_t>(m, pose, kStanding));
    return true;
  }
  m.set_cl(m.al());
  m.regs->bx = static_cast<std::uint16_t>(8 * way);
  m.set_al(m.rd8(ss, kWalkAnimation));
  computed::push(m, m.regs->ax);
  m.wr16(ss, kPendingStep, 0);
  m.wr8(ss, kWalkRate, 1);
  m.wr8(ss, kWalkAnimation, 1);
  const auto walk = static_cast<std::uint16_t>(kNpcWalks + m.regs->bx);
  m.wr8(ss, record, computed::bit_or<std::uint8_t>(m, m.rd8(cs, walk), kWalking));
  // The doubling keeps 16 bits, as the cartridge's addition does: 0x8000 becomes 0.
  m.wr16(ss, static_cast<std::uint16_t>(record + 10),
         static_cast<std::uint16_t>(2 * m.rd16(cs, static_cast<std::uint16_t>(walk + 2))));
  m.wr16(ss, static_cast<std::uint16_t>(record + 12),
         static_cast<std::uint16_t>(2 * m.rd16(cs, static_cast<std::uint16_t>(walk + 4))));
  m.wr8(ss, static_cast<std::uint16_t>(record + 14), m.cl());
  if (!wait_npc_movements_core(m) || m.regs->cs != cs) return false;
  m.regs->ax = computed::pop(m);
  m.wr8(ss, kWalkAnimation, m.al());
  return true;
}

// The body of the two scripted steps: all registers kept around `step`.
template <class Step>
void kept_around(Machine& m, Step step) {
  menu_save(m);
  step(m);
  if (m.regs->cs != kFieldSegment) return;
  menu_restore(m);
}

}  // namespace

void event_move_or_turn_character_core(Machine& m) {
  menu_save(m);
  const std::uint8_t code = m.rd8(m.regs->ss, kEventCode);
  m.regs->ax = static_cast<std::uint16_t>(code << 8 | code >> 4);
  const bool back = m.al() == kPlayer ? move_player(m) : move_npc(m);
  if (!back) return;
  menu_restore(m);
}

void event_move_or_turn_character(Machine& m) {
  event_move_or_turn_character_core(m);
  return_to_field(m);
}

void event_set_player_animation_core(Machine& m) {
  menu_save(m);
  m.set_al(computed::bit_and<std::uint8_t>(m, m.al(), 0x1F));
  m.wr8(m.regs->ss, kPlayerPose, m.al());
  menu_restore(m);
}

void event_set_player_animation(Machine& m) {
  event_set_player_animation_core(m);
  return_to_field(m);
}

void event_animate_player_gesture_core(Machine& m) {
  menu_save(m);
  const std::uint16_t ss = m.regs->ss;
  m.set_al(m.rd8(ss, kPlayerPose));
  computed::push(m, m.regs->ax);
  m.regs->bx = m.rd8(ss, kPlayerFacing);
  m.wr8(ss, kPlayerPose, m.rd8(m.regs->cs, static_cast<std::uint16_t>(kGesturePoses + m.regs->bx)));
  m.regs->cx = kGestureFrames;
  do {
    update_field_frame_core(m);
    if (m.regs->cs != kFieldSegment) return;
  } while (--m.regs->cx != 0);  // LOOP: no flags
  m.regs->ax = computed::pop(m);
  m.wr8(ss, kPlayerPose, m.al());
  menu_restore(m);
}

void event_animate_player_gesture(Machine& m) {
  event_animate_player_gesture_core(m);
  return_to_field(m);
}

void event_set_npc_sprite_core(Machine& m) {
  menu_save(m);
  m.set_bl(m.al());
  m.regs->ax = static_cast<std::uint16_t>(kNpcRecordSize * (m.al() >> 5));
  m.regs->bp = static_cast<std::uint16_t>(m.regs->ax + kNpcRecords);
  const std::uint8_t state = m.rd8(m.regs->ss, m.regs->bp);
  computed::compare<std::uint8_t>(m, state, kEmptyRecord);
  if (state != kEmptyRecord) {
    m.regs->bx = computed::bit_and<std::uint16_t>(m, m.regs->bx, 0xFF1F);
    m.wr8(m.regs->ss, m.regs->bp, m.bl());
  }
  menu_restore(m);
}

void event_set_npc_sprite(Machine& m) {
  event_set_npc_sprite_core(m);
  return_to_field(m);
}

void event_force_player_step_core(Machine& m) {
  kept_around(m, force_player_step_core);
}

void event_force_player_step(Machine& m) {
  event_force_player_step_core(m);
  return_to_field(m);
}

void event_move_player_forward_core(Machine& m) {
  kept_around(m, move_player_forward_core);
}

void event_move_player_forward(Machine& m) {
  event_move_player_forward_core(m);
  return_to_field(m);
}

}  // namespace tamrok::game
