// The player's steps, bank 0x35 (0x35062F-0x350941). A step is tested and prepared in one loop
// iteration of game_main and scrolled at its end: 16 field frames at speed shift 0, 8 when
// dashing. A refused step only turns the player.

#include "game/routines/field/field_frame/routines.h"
#include "game/routines/field/field_map/routines.h"
#include "game/routines/field/field_people/routines.h"
#include "game/routines/field/field_walk/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

namespace {

// Turns held keys or a scripted request into a one-cell move of the player.
// attempt_player_step_core checks the target cell and, if it is open, has
// prepare_player_scroll_core draw the new edge of the map and store the pending step with its
// speed shift in work RAM. finish_player_move_core picks both up from there, scrolls frame by
// frame and only then changes the position, so prepare has to come first. The scripted steps run
// both halves in one call without testing the cell, while the two separate tests move nothing and
// answer in the flags.
constexpr std::uint16_t kFieldSegment = 0x5000;
constexpr std::uint16_t kLibrarySegment = 0x4000;
constexpr std::uint16_t kReadKeypad = 0x005C;
constexpr std::uint16_t kHeldKeys = 0xC800;
constexpr std::uint16_t kFacing = 0xC810;
constexpr std::uint16_t kEventPending = 0xC825;
constexpr std::uint16_t kEventNumber = 0xC826;
constexpr std::uint16_t kEventArgument = 0xC827;
constexpr std::uint16_t kTravelMode = 0xD0D6;
constexpr std::uint16_t kPosition = 0xD0DD;  // x low, y high
constexpr std::uint16_t kFieldOptions = 0xD0E7;
constexpr std::uint16_t kScroll = 0xD511;
constexpr std::uint16_t kScrollCopy = 0xD513;
constexpr std::uint16_t kPendingStep = 0xD515;
constexpr std::uint16_t kSpeedShift = 0xD517;
constexpr std::uint16_t kPose = 0xD521;
constexpr std::uint16_t kAnimationSpeed = 0xD528;
constexpr std::uint16_t kCellHandled = 0xD529;
constexpr std::uint16_t kStepCounter = 0xD52A;
constexpr std::uint16_t kEventRunning = 0xD52C;
constexpr std::uint16_t kMapDash = 0xD59C;
constexpr std::uint16_t kCameraX = 0xD59D;
constexpr std::uint16_t kCameraY = 0xD59F;
constexpr std::uint16_t kFoundPerson = 0xD5A1;
// ROM tables of bank 0x35.
constexpr std::uint16_t kPoses = 0x0977;
constexpr std::uint16_t kStepDeltas = 0x097B;
constexpr std::uint16_t kForwardDeltas = 0x0983;
constexpr std::uint16_t kTestDeltas = 0x079C;
constexpr std::uint16_t kAdjacentDeltas = 0x0721;
constexpr std::uint16_t kMap = 0xD0DC;
constexpr std::uint16_t kTerrainMasks = 0x06E5;
constexpr std::uint16_t kSpeedShifts = 0x0900;
constexpr std::uint16_t kKeyB = 0x08;

struct DirectionKey {
  std::uint16_t key;
  std::uint16_t direction;
};
// The order is the priority when several keys are held: 0x10 and 0x20 together give direction 1,
// because the search stops at the first match.
constexpr DirectionKey kDirections[] = {{0x10, 1}, {0x40, 0}, {0x80, 2}, {0x20, 3}};

// Adds x (low byte) and y (high byte) separately, so no carry passes from x into y: 0x0510 +
// 0x00FF gives 0x050F, one cell to the left on the same row, where a plain sum would give 0x060F.
std::uint16_t add_bytewise(std::uint16_t a, std::uint16_t b) {
  return static_cast<std::uint16_t>(((a + b) & 0x00FF) | ((a & 0xFF00) + (b & 0xFF00)));
}

std::uint8_t rom8(const Machine& m, std::uint16_t offset) {
  return m.rd8(kFieldSegment, offset);
}
std::uint16_t rom16(const Machine& m, std::uint16_t offset) {
  return m.rd16(kFieldSegment, offset);
}

// The strip of cells about to scroll into view, drawn into the ring of 16 × 16 screen cells.
void draw_incoming_strip(Machine& m, std::uint16_t step) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t position = m.rd16(ss, kPosition);
  const std::uint8_t x = m.rd8(ss, kScroll);
  const std::uint8_t y = m.rd8(ss, kScroll + 1);
  struct Strip {
    bool when;
    std::int8_t dx, dy;
    std::uint8_t sx, sy;  // subtracted from the scroll bytes
    std::uint16_t size;
  };
  const auto dx = static_cast<std::uint8_t>(step);
  const auto dy = static_cast<std::uint8_t>(step >> 8);
  // Only the first matching strip is drawn, and a zero step draws none. Left and right share the
  // subtrahend 0x18 because cells at -8 and +8 are 16 apart and so fall on the same ring column.
  const Strip strips[] = {
      {dx == 0xFF, -8, -4, 0x18, 0, 0x0B01},
      {dx == 0x01, 8, -4, 0x18, 0, 0x0B01},
      {dy == 0x01, -7, 5, 8, 0x70, 0x0110},
      {dy == 0xFF, -7, -5, 8, 0x10, 0x0110},
  };
  for (const Strip& s : strips) {
    if (!s.when) continue;
    const auto first =
        add_bytewise(position, static_cast<std::uint16_t>(static_cast<std::uint8_t>(s.dx) |
                                                          static_cast<std::uint8_t>(s.dy) << 8));
    const auto sx = static_cast<std::uint8_t>(x - s.sx);
    const auto sy = static_cast<std::uint8_t>(y - s.sy);
    // A cell is 4 bytes wide in the screen map and a row of cells takes 0x80. With scroll X 8 and
    // Y 0, a step right gives sx 0xF0, so column 15 and offset 0x3C.
    const auto offset =
        static_cast<std::uint16_t>(((sy >> 4) & 0x0F) * 0x80 + ((sx >> 4) & 0x0F) * 4);
    draw_map_rectangle_core(m, first, offset, s.size);
    return;
  }
}

// Takes the direction from the facing byte and the delta from the given table, then prepares and
// scrolls at once. Nothing here looks at the map's edge, people or terrain; the caller answers for
// the target cell.
void step_towards(Machine& m, std::uint16_t deltas) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint8_t facing = m.rd8(ss, kFacing);
  m.regs->bx = facing;
  m.wr8(ss, kPose, rom8(m, static_cast<std::uint16_t>(kPoses + facing)));
  m.regs->dx = rom16(m, static_cast<std::uint16_t>(deltas + 2 * facing));
  m.regs->bx = add_bytewise(m.rd16(ss, kPosition), m.regs->dx);
  m.regs->cx = m.regs->dx;
  prepare_player_scroll_core(m);
  finish_player_move_core(m);
}

// The tests' answer as the cartridge leaves it (an OR of 0 or of 0xFF): ZF with PF when yes,
// SF with PF when no; CF, OF and AF clear.
void answer(Machine& m, bool yes) {
  using emu::V30MZ;
  auto& flags = m.regs->flags;
  flags = static_cast<std::uint16_t>(
      (flags & ~(V30MZ::kCF | V30MZ::kOF | V30MZ::kAF | V30MZ::kZF | V30MZ::kSF)) | V30MZ::kPF |
      (yes ? V30MZ::kZF : V30MZ::kSF));
}

std::uint16_t cell_ahead(const Machine& m, std::uint16_t deltas, std::uint8_t facing) {
  return add_bytewise(m.rd16(m.regs->ss, kPosition),
                      rom16(m, static_cast<std::uint16_t>(deltas + 2 * facing)));
}

// Overwrites AX and BX, so callers that promise to keep them must save them first.
bool person_at(Machine& m, std::uint16_t cell) {
  m.regs->bx = cell;
  find_npc_at_cell_core(m);
  return m.regs->ax != 0;
}

bool forward_cell_enterable(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t cell = cell_ahead(m, kTestDeltas, m.rd8(ss, kFacing));
  const std::uint8_t map = m.rd8(ss, kMap);
  // Two cells the game closes by hand.
  if ((map == 0x66 && cell == 0x0F0C) || (map == 0x6C && cell == 0x1112)) return false;
  const auto x = static_cast<std::uint8_t>(cell);
  const auto y = static_cast<std::uint8_t>(cell >> 8);
  // Row 0 is refused here although column 0 is accepted. A step off the left edge wraps to x 0xFF
  // and fails the same upper bound.
  if (x >= 0x40 || y == 0 || y >= 0x40) return false;
  if (person_at(m, cell)) return false;
  const std::uint16_t flags = map_tile_flags_word_core(m, x, y);
  if ((flags & 0x4000) != 0) return false;
  // Bit 0x4000 has already closed the cell; otherwise any bit of 0xB000 opens it whatever the
  // terrain says, and without those bit 0 decides. So 0x8001 can be entered and 0x0001 cannot.
  // Unlike attempt_player_step_core, the travel mode plays no part.
  return (flags & 0xB000) != 0 || (flags & 0x0001) == 0;
}

}  // namespace

void test_player_forward_cell_core(Machine& m) {
  const KeptRegisters kept = KeptRegisters::of(m);
  const bool yes = forward_cell_enterable(m);
  kept.restore(m);
  // Set after the restore, so that nothing put back there can replace the answer.
  answer(m, yes);
}

void test_player_forward_cell(Machine& m) {
  test_player_forward_cell_core(m);
  // The return is made only while CS is still the field segment.
  if (m.regs->cs == kFieldSegment) computed::near_return(m);
}

void test_adjacent_npc_cell_core(Machine& m) {
  const std::uint16_t ax = m.regs->ax;
  const std::uint16_t bx = m.regs->bx;
  const std::uint8_t facing = m.rd8(m.regs->ss, kFacing) & 0x7F;
  const std::uint16_t cell = cell_ahead(m, kAdjacentDeltas, facing);
  // Both coordinates must lie below 64. Moving left from x 0 gives 0xFF, which has bits of 0xC0
  // set, so one mask catches both ends; outside the map the search for a person is skipped.
  const bool inside = (cell & 0xC0C0) == 0;
  const bool free = inside && !person_at(m, cell);
  m.regs->ax = ax;
  m.regs->bx = bx;
  answer(m, free);
}

void test_adjacent_npc_cell(Machine& m) {
  test_adjacent_npc_cell_core(m);
  computed::far_return(m);
}

void process_field_direction_entry_core(Machine& m) {
  m.regs->ax = m.rd16(m.regs->ss, kHeldKeys);
  bool stepped = false;
  for (const DirectionKey& k : kDirections) {
    if ((m.regs->ax & k.key) == 0) continue;
    m.regs->bx = k.direction;
    attempt_player_step_core(m);
    stepped = true;
    break;
  }
  // Only the absence of a direction key selects the standing speed. A refused step also counts as
  // stepped and does not come through here.
  if (!stepped) {
    m.set_al(1);
    m.wr8(m.regs->ss, kAnimationSpeed, 1);
  }
}

void process_field_direction(Machine& m) {
  process_field_direction_entry_core(m);
  computed::near_return(m);
}

void attempt_player_step_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  // Facing and pose are written before any test, which is why a refused step still turns the
  // player.
  m.wr8(ss, kFacing, m.bl());
  m.set_al(rom8(m, static_cast<std::uint16_t>(kPoses + m.regs->bx)));
  m.wr8(ss, kPose, m.al());
  m.regs->bx = static_cast<std::uint16_t>(2 * m.regs->bx);
  m.regs->dx = rom16(m, static_cast<std::uint16_t>(kStepDeltas + m.regs->bx));
  // CX carries the delta through the tests to prepare_player_scroll_core, which takes it from
  // there.
  m.regs->cx = m.regs->dx;
  m.regs->bx = add_bytewise(m.rd16(ss, kPosition), m.regs->dx);
  // Off the 64 × 64 map: the callers read the carry the tests leave.
  computed::test<std::uint8_t>(m, m.bl(), 0xC0);
  if ((m.bl() & 0xC0) != 0) return;
  computed::test<std::uint8_t>(m, m.bh(), 0xC0);
  if ((m.bh() & 0xC0) != 0) return;
  find_npc_at_cell_core(m);
  if (m.regs->ax != 0) {
    const std::uint16_t person = m.regs->ax;
    // Counts the bumps into this person in a byte that wraps after 255;
    // queue_matched_npc_interaction_core sets it back to 0 when it queues an event.
    m.wr8(ss, static_cast<std::uint16_t>(person + 18),
          static_cast<std::uint8_t>(m.rd8(ss, static_cast<std::uint16_t>(person + 18)) + 1));
    m.set_al(computed::bit_and<std::uint8_t>(m, m.rd8(ss, static_cast<std::uint16_t>(person + 17)),
                                             0x40));
    // Bit 0x40 of the person's byte 17 makes a bump start the interaction. Either way the step
    // ends here with no scroll prepared.
    if (m.al() != 0) {
      queue_matched_npc_interaction_core(m);
      update_field_frame_core(m);
    }
    return;
  }
  const std::uint16_t cell = m.regs->bx;
  m.regs->ax = map_tile_flags_word_core(m, m.bl(), m.bh());
  m.regs->bx = cell;
  computed::test<std::uint8_t>(m, m.ah(), 0x40);
  if ((m.ah() & 0x40) != 0) return;
  computed::test<std::uint8_t>(m, m.ah(), 0xB0);
  // With none of the 0xB0 bits set, the travel mode's mask picks the terrain bits that stop the
  // player: a mask of 0x03 refuses a cell whose low byte is 0x02 and admits one with 0x04.
  if ((m.ah() & 0xB0) == 0) {
    const std::uint8_t mask =
        rom8(m, static_cast<std::uint16_t>(kTerrainMasks + m.rd8(ss, kTravelMode)));
    computed::test<std::uint8_t>(m, mask, m.al());
    if ((mask & m.al()) != 0) return;
  }
  prepare_player_scroll_core(m);
}

void attempt_player_step(Machine& m) {
  attempt_player_step_core(m);
  computed::far_return(m);
}

void prepare_player_scroll_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.regs->dx = m.regs->cx;
  const auto kept = *m.regs;
  draw_incoming_strip(m, m.regs->cx);
  // DX is not among the registers put back, and the pending step is stored from it next, so the
  // drawing has to leave the delta in DX.
  m.regs->ax = kept.ax;
  m.regs->bx = kept.bx;
  m.regs->cx = kept.cx;
  m.regs->si = kept.si;
  m.regs->di = kept.di;
  m.wr16(ss, kPendingStep, m.regs->dx);
  const std::uint8_t mode = m.rd8(ss, kTravelMode);
  m.regs->bx = mode;
  m.set_al(rom8(m, static_cast<std::uint16_t>(kSpeedShifts + mode)));
  m.wr8(ss, kSpeedShift, m.al());
  m.wr8(ss, kAnimationSpeed, 2);
  const std::uint8_t options = m.rd8(ss, kFieldOptions);
  if ((options & 0x01) == 0 || m.rd8(ss, kEventRunning) != 0) return;
  // By default only travel mode 0 can dash, and only where the map's byte permits it; the hook may
  // decide otherwise. Returning before the key check keeps the mode's own speed.
  const bool allowed = mode != 0 ? false : m.rd8(ss, kMapDash) != 0;
  if (!hooks::should(hooks::VB::player_scroll, m, allowed, {mode, 0, 0})) return;
  const bool b_held = (m.rd16(ss, kHeldKeys) & kKeyB) != 0;
  const bool while_held = (options & 0x04) != 0;
  // Option bit 0x04 gives B its sense: when set, the player dashes while B is held; when clear,
  // the player dashes unless B is held.
  if (b_held == while_held) {
    m.wr8(ss, kSpeedShift, 1);
    m.wr8(ss, kAnimationSpeed, 4);
  }
}

void prepare_player_scroll_call_core(Machine& m) {
  prepare_player_scroll_core(m);
}

void prepare_player_scroll(Machine& m) {
  prepare_player_scroll_core(m);
  computed::near_return(m);
}

void finish_player_move_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.regs->dx = m.rd16(ss, kPendingStep);
  if (m.regs->dx == 0) {
    update_field_frame_core(m);
    return;
  }
  m.regs->cx = static_cast<std::uint16_t>((m.regs->cx & 0xFF00) | m.rd8(ss, kSpeedShift));
  const unsigned shift = m.cl() & 0x1F;
  // Each byte is shifted by itself, so a negative delta keeps its sign and does not spill into the
  // other axis: 0xFF at shift 1 becomes 0xFE, two pixels back a frame.
  const auto shifted = [shift](std::uint8_t v) {
    return static_cast<std::uint8_t>(shift >= 8 ? 0 : v << shift);
  };
  m.regs->dx = static_cast<std::uint16_t>(shifted(m.dl()) | shifted(m.dh()) << 8);
  animate_player_scroll_core(m);
  // The position takes the unshifted step, one cell, and only after the scroll, so the frames
  // drawn meanwhile still see the old cell.
  m.wr16(ss, kPosition, add_bytewise(m.rd16(ss, kPosition), m.rd16(ss, kPendingStep)));
  m.regs->ax = 0;
  m.wr16(ss, kPendingStep, 0);
  m.wr8(ss, kStepCounter, static_cast<std::uint8_t>(m.rd8(ss, kStepCounter) + 1));
  // Marks the cell just reached as not yet handled.
  m.wr8(ss, kCellHandled, 0);
}

void finish_player_move(Machine& m) {
  finish_player_move_core(m);
  computed::far_return(m);
}

void animate_player_scroll_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  // Moves before it tests, since a step starts at the aligned scroll that also ends it. From X 8,
  // one pixel a frame returns to alignment after 16 passes and two after 8. DX is read again on
  // each pass, so the calls inside must preserve it.
  do {
    const auto dx = static_cast<std::int8_t>(m.dl());
    const auto dy = static_cast<std::int8_t>(m.dh());
    // The camera words take the delta sign-extended, while the scroll bytes wrap at 256 pixels,
    // the size of the ring.
    m.wr16(ss, kCameraX, static_cast<std::uint16_t>(m.rd16(ss, kCameraX) + dx));
    m.wr16(ss, kCameraY, static_cast<std::uint16_t>(m.rd16(ss, kCameraY) + dy));
    const std::uint16_t scroll = add_bytewise(m.rd16(ss, kScroll), m.regs->dx);
    m.wr16(ss, kScroll, scroll);
    m.wr16(ss, kScrollCopy, scroll);
    m.call_far(kLibrarySegment, kReadKeypad);
    update_field_frame_core(m);
  } while ((m.rd8(ss, kScroll) & 0x0F) != 8 || (m.rd8(ss, kScroll + 1) & 0x0F) != 0);
  m.regs->ax = 0;
}

void animate_player_scroll(Machine& m) {
  animate_player_scroll_core(m);
  computed::near_return(m);
}

void queue_matched_npc_interaction_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  if (m.rd8(ss, kTravelMode) == 3) return;
  m.regs->bx = m.rd16(ss, kFoundPerson);
  const std::uint16_t person = m.regs->bx;
  // No event is queued without a found person or when bit 0x80 of the person's first byte is set.
  if (person == 0 || (m.rd8(ss, person) & 0x80) != 0) return;
  m.set_al(0);
  m.wr8(ss, static_cast<std::uint16_t>(person + 18), 0);
  const std::uint8_t v = m.rd8(ss, static_cast<std::uint16_t>(person + 15));
  const std::uint8_t argument = m.rd8(ss, static_cast<std::uint16_t>(person + 16));
  // Values from 0x10 up become event 3 with the excess as the pending value: 0x12 stores 2. This
  // path neither turns the person nor runs a frame.
  if (v >= 0x10) {
    // An event number of exactly 0x10 leaves 0xC825 at 0: queued, yet not pending. The
    // cartridge does so.
    m.wr8(ss, kEventPending, static_cast<std::uint8_t>(v - 0x10));
    m.wr8(ss, kEventArgument, argument);
    m.wr8(ss, kEventNumber, 3);
    return;
  }
  m.wr8(ss, kEventNumber, v);
  m.wr8(ss, kEventArgument, argument);
  m.wr8(ss, kEventPending, 1);
  face_interacting_npc_core(m);
  update_field_frame_core(m);
}

void queue_matched_npc_interaction(Machine& m) {
  queue_matched_npc_interaction_core(m);
  computed::near_return(m);
}

void force_player_step_core(Machine& m) {
  const KeptRegisters kept = KeptRegisters::of(m);
  // Returns only after the whole scroll has run.
  step_towards(m, kStepDeltas);
  kept.restore(m);
}

void force_player_step(Machine& m) {
  force_player_step_core(m);
  computed::far_return(m);
}

void move_player_forward_core(Machine& m) {
  const KeptRegisters kept = KeptRegisters::of(m);
  // Differs from force_player_step_core only in the delta table it reads.
  step_towards(m, kForwardDeltas);
  kept.restore(m);
}

void move_player_forward(Machine& m) {
  move_player_forward_core(m);
  if (m.regs->cs == kFieldSegment) computed::near_return(m);
}

}  // namespace tamrok::game
