// The formation tab's member swap, bank 0x34 (0x344BB9-0x344E3C): the destination chooser, the
// checked exchange of two member records, and the animation that runs before it: the first
// member's sprite waits, steps 16 pixels left, walks one pixel a frame to the destination row and
// shows a label. Any newly pressed key cuts the animation short; the records change places all
// the same.

#include <cstdint>

#include "game/routines/menus/equipment/routines.h"
#include "game/routines/menus/field_menu/routines.h"
#include "game/routines/menus/inventory/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/menu_services/routines.h"
#include "game/routines/menus/party/routines.h"
#include "game/routines/menus/party_swap/routines.h"
#include "game/routines/menus/text_digits/routines.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

namespace {

using emu::V30MZ;

constexpr std::uint16_t kListSelector = 0xD852;
constexpr std::uint16_t kFirstChoiceList = 0xD854;
constexpr std::uint16_t kNewKeys = 0xC804;

// The moving sprite: its first hardware sprite, tile word, x and y, pose and pose-changed mark.
constexpr std::uint16_t kSwapSprite = 0xD855;
constexpr std::uint16_t kSwapTiles = 0xD857;
constexpr std::uint16_t kSwapX = 0xD859;
constexpr std::uint16_t kSwapY = 0xD85A;
constexpr std::uint16_t kSwapPose = 0xD85B;
constexpr std::uint16_t kSwapPoseChanged = 0xD85C;

// Bank 0x34: eight bytes per member row {sprite index, position, tile word, unused}.
constexpr std::uint16_t kSwapRows = 0x4EF5;
constexpr std::uint16_t kClassMenuCursor = 0x4F15;

constexpr std::uint8_t kPoseWaiting = 4;
constexpr std::uint8_t kPoseDown = 0;
constexpr std::uint8_t kPoseUp = 2;
constexpr std::uint8_t kPoseArrived = 6;

constexpr std::uint16_t kKeyA = 0x04;
constexpr std::uint16_t kKeyB = 0x08;
constexpr std::uint16_t kKeyDown = 0x40;
constexpr std::uint16_t kKeysUpDown = 0x50;
constexpr std::uint8_t kCrystalRow = 8;
constexpr std::uint8_t kSpriteCountPort = 0x06;

bool zero_flag(const Machine& m) {
  return (m.regs->flags & V30MZ::kZF) != 0;
}

void set_carry(Machine& m, bool carry) {
  m.regs->flags =
      static_cast<std::uint16_t>(carry ? m.regs->flags | V30MZ::kCF : m.regs->flags & ~V30MZ::kCF);
}

// 0xD000 + 31 x the row byte at `row` (MUL DL with DL = 31).
std::uint16_t record_of_row(Machine& m, std::uint16_t row) {
  m.set_al(m.rd8(m.regs->ds, row));
  m.regs->ax = computed::multiply<std::uint8_t>(m, m.al(), m.dl());
  m.regs->ax = computed::add<std::uint16_t>(m, m.regs->ax, kMemberRecords, 0);
  return m.regs->ax;
}

// Frames of a moving phase: false when a new key cut it short.
bool moving_frame(Machine& m) {
  update_party_swap_frame_core(m);
  return zero_flag(m);
}

// A waiting phase of `frames` frames: false when a new key cut it short.
bool waiting_frames(Machine& m, std::uint16_t frames) {
  m.regs->cx = frames;
  wait_party_swap_frames_core(m);
  return zero_flag(m);
}

void new_pose(Machine& m, std::uint8_t pose) {
  m.wr8(m.regs->ds, kSwapPose, pose);
  m.wr8(m.regs->ds, kSwapPoseChanged, 0xFF);
}

}  // namespace

void select_party_swap_destination_core(Machine& m) {
  const std::uint16_t ds = m.regs->ds;
  m.set_al(m.rd8(ds, m.regs->si));
  m.wr8(ds, kFirstChoice, m.al());
  m.set_al(m.rd8(ds, kListSelector));
  m.wr8(ds, kFirstChoiceList, m.al());
  // As on the equipment screens: the list selector, never 8 here, would open the crystal chooser.
  computed::compare<std::uint8_t>(m, m.al(), kCrystalRow);
  if (m.al() == kCrystalRow) {
    select_direction_destination_core(m);
    return;
  }
  show_secondary_menu_cursor_core(m);
  for (;;) {
    draw_menu_selection_description_core(m);
    std::uint16_t keys = 0;
    for (;;) {
      draw_play_time_core(m);
      hooks::emit(hooks::Event::party_menu, m, hooks::scene_update(8));
      item_menu_frame(m, kClassMenuCursor, 28);
      keys = m.regs->ax;
      m.regs->dx = (m.regs->dx & 0xFF00) | 3;
      m.regs->si = kRowCursor;
      if ((keys & (kKeyA | kKeyB | kKeysUpDown)) != 0) break;
    }
    if ((keys & kKeyB) != 0) {
      hide_secondary_menu_cursor_core(m);
      menu_sound(m, kSoundCancel);
      return;
    }
    if ((keys & kKeyA) != 0) {
      menu_sound(m, kSoundAccept);
      swap_selected_party_members_core(m);
      if ((m.regs->flags & V30MZ::kCF) != 0) continue;
      hide_secondary_menu_cursor_core(m);
      return;
    }
    const bool down = (keys & kKeyDown) != 0;
    menu_move(m, !down, 3, -1);
    if (down) {
      select_next_equipment_member_core(m);
    } else {
      select_previous_equipment_member_core(m);
    }
    menu_sound(m, kSoundMove);
  }
}

void select_party_swap_destination(Machine& m) {
  select_party_swap_destination_core(m);
  computed::near_return(m);
}

void swap_selected_party_members_core(Machine& m) {
  m.regs->ax = 0;
  m.regs->ds = 0;
  m.regs->dx = (m.regs->dx & 0xFF00) | kMemberRecordBytes;
  m.regs->si = record_of_row(m, kFirstChoice);
  m.regs->di = record_of_row(m, kRowCursor);
  computed::compare<std::uint16_t>(m, m.regs->si, m.regs->di);
  if (m.regs->si == m.regs->di) {
    set_carry(m, true);
    return;
  }
  validate_party_reorder_core(m);
  if ((m.regs->flags & V30MZ::kCF) != 0) return;
  computed::push(m, m.regs->si);
  computed::push(m, m.regs->di);
  hooks::emit(hooks::Event::party_menu, m, hooks::scene_update(10));
  animate_party_member_swap_core(m);
  m.regs->di = computed::pop(m);
  m.regs->si = computed::pop(m);
  swap_party_records_core(m);
  set_carry(m, false);
}

void swap_selected_party_members(Machine& m) {
  swap_selected_party_members_core(m);
  computed::near_return(m);
}

void animate_party_member_swap_core(Machine& m) {
  const std::uint16_t ds = m.regs->ds;
  // Both menu cursors off screen.
  for (const std::uint16_t sprite : {0, 4}) {
    m.regs->ax = sprite;
    m.regs->dx = 0x3FFB;
    m.regs->bx = 0x00E0;
    set_sprite_16x16_core(m);
  }
  const auto row = static_cast<std::uint16_t>(kSwapRows + 8 * m.rd8(ds, kFirstChoice));
  m.wr16(ds, kSwapSprite, m.rd16(m.regs->cs, row));
  m.wr16(ds, kSwapTiles, m.rd16(m.regs->cs, static_cast<std::uint16_t>(row + 4)));
  m.wr16(ds, kSwapX, m.rd16(m.regs->cs, static_cast<std::uint16_t>(row + 2)));
  new_pose(m, kPoseWaiting);
  if (!waiting_frames(m, 20)) return;

  // Sixteen pixels left, one a frame (LOOP on CX).
  m.regs->cx = 16;
  do {
    m.wr8(ds, kSwapX, computed::increment<std::uint8_t>(m, m.rd8(ds, kSwapX), true));
    if (!moving_frame(m)) return;
    m.regs->cx = static_cast<std::uint16_t>(m.regs->cx - 1);
  } while (m.regs->cx != 0);
  if (!waiting_frames(m, 16)) return;

  // To the destination row's y, one pixel a frame: AL the target, AH the distance, BL the step.
  m.set_al(m.rd8(ds, kRowCursor));
  m.regs->dx = (m.regs->dx & 0xFF00) | 20;
  m.regs->ax = computed::multiply<std::uint8_t>(m, m.al(), m.dl());
  m.regs->ax = computed::add<std::uint16_t>(m, m.regs->ax, 16, 0);
  m.set_ah(m.rd8(ds, kSwapY));
  computed::compare<std::uint8_t>(m, m.ah(), m.al());
  if (m.ah() < m.al()) {
    m.wr8(ds, kSwapPose, kPoseDown);
    m.set_al(computed::subtract<std::uint8_t>(m, m.al(), m.ah(), 0));
    m.set_ah(m.al());
    m.set_bl(1);
  } else {
    m.wr8(ds, kSwapPose, kPoseUp);
    m.set_ah(computed::subtract<std::uint8_t>(m, m.ah(), m.al(), 0));
    m.set_bl(0xFF);
  }
  m.wr8(ds, kSwapPoseChanged, 0xFF);
  m.regs->cx = m.ah();
  computed::bit_xor<std::uint8_t>(m, 0, 0);  // XOR CH, CH
  while (m.regs->cx != 0) {
    m.wr8(ds, kSwapY, computed::add<std::uint8_t>(m, m.rd8(ds, kSwapY), m.bl(), 0));
    if (!moving_frame(m)) return;
    m.regs->cx = static_cast<std::uint16_t>(m.regs->cx - 1);
  }

  new_pose(m, kPoseArrived);
  if (!waiting_frames(m, 12)) return;
  draw_party_swap_label_core(m);
  waiting_frames(m, 60);
  // The label's six sprites go even when a key cut its wait short: they were drawn.
  const std::uint8_t shown = m.in8(kSpriteCountPort);
  const auto fewer = computed::subtract<std::uint8_t>(m, shown, 6, 0);
  m.set_al(fewer);
  m.out8(kSpriteCountPort, fewer);
}

void animate_party_member_swap(Machine& m) {
  animate_party_member_swap_core(m);
  computed::near_return(m);
}

void update_party_swap_frame_core(Machine& m) {
  computed::save_registers(m);
  computed::push(m, m.regs->ds);
  computed::push(m, m.regs->es);
  computed::push(m, m.regs->ss);
  update_party_swap_tiles_core(m);
  const std::uint16_t ss = m.regs->ss;
  m.regs->ax = m.rd16(ss, kSwapSprite);
  m.regs->dx = m.rd16(ss, kSwapTiles);
  m.regs->bx = m.rd16(ss, kSwapX);
  set_sprite_16x16_core(m);
  dma_sprite_table_core(m);
  far_wait_vblank(m);
  menu_restore(m);
  far_read_keypad(m);
  m.regs->ax = m.rd16(m.regs->ss, kNewKeys);
  computed::test<std::uint16_t>(m, m.regs->ax, m.regs->ax);
}

void update_party_swap_frame(Machine& m) {
  update_party_swap_frame_core(m);
  computed::near_return(m);
}

void wait_party_swap_frames_core(Machine& m) {
  do {
    update_party_swap_frame_core(m);
    if (!zero_flag(m)) {
      menu_sound(m, kSoundAccept);
      m.set_al(1);
      computed::bit_or<std::uint8_t>(m, 1, 1);  // every arithmetic flag clear
      return;
    }
    // LOOP: CX counts down without touching the flags.
    m.regs->cx = static_cast<std::uint16_t>(m.regs->cx - 1);
  } while (m.regs->cx != 0);
}

void wait_party_swap_frames(Machine& m) {
  wait_party_swap_frames_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
