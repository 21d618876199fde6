// The field's display set-up, bank 0x35 (0x350000-0x3504AF): the reset of the field's control
// bytes, the display built around a map load, the lighter rebuild after the field menu, and the
// three field fades. While a fade runs, RAM 0xD519 holds the map's frame effect back.

#include "game/routines/field/field_frame/routines.h"
#include "game/routines/field/field_loading/routines.h"
#include "game/routines/field/field_map/routines.h"
#include "game/routines/field/field_people/routines.h"
#include "game/routines/field/field_sprites/routines.h"
#include "game/routines/field/field_state/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

namespace {

using emu::V30MZ;

constexpr std::uint16_t kFieldSegment = 0x5000;
constexpr std::uint16_t kLibrarySegment = 0x4000;
constexpr std::uint16_t kWaitVblank = 0x0009;
constexpr std::uint16_t kReadKeypad = 0x005C;
constexpr std::uint16_t kFontSegment = 0x9000;
// The last of the tiles 0x100-0x1FF that load_font fills, so what an empty cell shows depends on
// the font being loaded.
constexpr std::uint16_t kEmptyTile = 0x01FF;
constexpr std::uint16_t kPeople = 0xD5AE;
// Room for the whole people table: 16 records of 20 bytes, 320 bytes or 160 words.
constexpr std::uint16_t kPeopleBackup = 0xC885;
constexpr std::uint16_t kDisplayBackup = 0x3800;
constexpr std::uint16_t kShadowSprites = 0xC000;
constexpr std::uint16_t kRebuildRequest = 0xD6F5;
constexpr std::uint16_t kFrameEffectSuspended = 0xD519;

void fill_both_screens(Machine& m) {
  for (const std::uint8_t screen : {0, 1}) {
    m.set_al(screen);
    m.regs->bx = 0;
    // One 32 in each byte, for a 32 by 32 rectangle. The registers are loaded again for each
    // screen, so nothing relies on what the fill leaves in them.
    m.regs->cx = 0x2020;
    m.regs->dx = kEmptyTile;
    fill_screen_rect_core(m);
  }
}

// Display off, both screens scrolled to (8, 0), sprites from table 1 with none shown.
void reset_display_ports(Machine& m) {
  const std::pair<std::uint8_t, std::uint8_t> ports[] = {
      {0x00, 0}, {0x01, 0}, {0x10, 8},    {0x11, 0}, {0x12, 8},
      {0x13, 0}, {0x04, 1}, {0x07, 0x32}, {0x05, 0}, {0x06, 0}};
  // Written in array order, so port 0x00 turns the display off before the scroll and sprite ports
  // change.
  for (const auto& [port, value] : ports) m.out8(port, value);
}

// The font's 256 tiles to tiles 0x100-0x1FF and its palette to palette 15.
void load_font(Machine& m) {
  m.regs->ds = kFontSegment;
  m.regs->si = 0x0080;
  m.regs->ax = 0x100;
  m.regs->cx = 0x100;
  copy_tiles_core(m);
  // DS is set again so that the palette copy does not depend on what the tile copy left there.
  m.regs->ds = kFontSegment;
  m.regs->si = 0;
  m.regs->ax = 0x0F;
  m.regs->cx = 1;
  m.regs->di = 0xC600;
  copy_palettes_core(m);
}

// Both ends lie in the stack segment, and the length is in words, not bytes. DS, ES, SI, DI and CX
// are overwritten, so callers hold a KeptRegisters around it.
void copy_ram_words(Machine& m, std::uint16_t from, std::uint16_t to, std::uint16_t words) {
  const std::uint16_t ss = m.regs->ss;
  m.regs->ds = ss;
  m.regs->es = ss;
  m.regs->si = from;
  m.regs->di = to;
  m.regs->cx = words;
  computed::copy_words(m);
}

// Runs `body` with CS = 0x5000 and then puts the caller's CS back, for field routines called from
// a loop that may run under another CS.
void with_field_cs(Machine& m, void (*body)(Machine&)) {
  const std::uint16_t cs = m.regs->cs;
  m.regs->cs = kFieldSegment;
  body(m);
  m.regs->cs = cs;
}

// The fades' flags: those of the DEC that ended their step count (ZF and PF set, CF kept).
void leave_count_flags(Machine& m) {
  // Counting 1 down to 0 gives a zero result with even parity and no sign, overflow or half
  // borrow, hence two bits set and three cleared.
  auto& flags = m.regs->flags;
  flags = static_cast<std::uint16_t>(
      (flags & ~(V30MZ::kOF | V30MZ::kSF | V30MZ::kAF | V30MZ::kZF | V30MZ::kPF)) | V30MZ::kZF |
      V30MZ::kPF);
}

// The caller must write 0 to 0xD519 once its steps are done, or the map's frame effect stays held
// back.
void begin_field_fade(Machine& m) {
  m.wr8(m.regs->ss, kFrameEffectSuspended, 1);
  m.out8(0x00, 0x07);
  m.out8(0x01, 0xF1);
}

void palettes_one_step_toward_targets(Machine& m) {
  m.regs->ax = 0;
  m.regs->cx = 16;
  palette_step_toward_core(m);
}

}  // namespace

void initialize_field_controls_core(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  m.regs->ax = 0;
  for (const std::uint16_t at : {0xC80F, 0xC810, 0xC812}) m.wr8(ss, at, 0);
  for (const std::uint16_t at : {0xC811, 0xC881, 0xC880}) m.wr8(ss, at, 1);
  for (const std::uint16_t at : {0xC825, 0xC826, 0xC827, 0xC82A, 0xC82B}) m.wr8(ss, at, 0);
  // Each 20-byte record gets 0xFF in byte 0 and zeros elsewhere, except bytes 15 and 19, which
  // keep their old values. Record 3 starts at 0xD5AE + 60 = 0xD5EA, so 0xD5F9 and 0xD5FD are left
  // alone.
  for (std::uint16_t i = 0; i < 16; ++i) {
    const auto record = static_cast<std::uint16_t>(kPeople + 20 * i);
    m.wr8(ss, record, 0xFF);
    for (std::uint16_t b = 1; b < 20; ++b) {
      if (b != 15 && b != 19) m.wr8(ss, static_cast<std::uint16_t>(record + b), 0);
    }
  }
  m.regs->flags = static_cast<std::uint16_t>(m.regs->flags & ~V30MZ::kDF);
  for (std::uint16_t at = 0xC400; at < 0xC600; at += 2) m.wr16(ss, at, 0);
  m.regs->di = 0xC400;
}

// The wrapper adds the far return to the core. C++ code that has pushed no return address calls
// the core instead, as restore_field_after_menu_core does with the display set-up.
void initialize_field_controls(Machine& m) {
  initialize_field_controls_core(m);
  computed::far_return(m);
}

void initialize_field_display_core(Machine& m) {
  const KeptRegisters kept = KeptRegisters::of(m);
  m.call_far(kLibrarySegment, kWaitVblank);
  reset_display_ports(m);
  fill_both_screens(m);
  load_font(m);
  reset_field_state_core(m);
  initialize_player_sprite_core(m);
  // The map is loaded before its people are set up and its viewport drawn.
  load_field_map_core(m);
  initialize_map_npcs_core(m);
  draw_map_viewport_core(m);
  update_field_frame_core(m);
  kept.restore(m);
}

void initialize_field_display(Machine& m) {
  initialize_field_display_core(m);
  computed::far_return(m);
}

void restore_field_after_menu_core(Machine& m) {
  const KeptRegisters kept = KeptRegisters::of(m);
  const std::uint16_t ss = m.regs->ss;
  m.call_far(kLibrarySegment, kWaitVblank);
  reset_display_ports(m);
  m.wr16(ss, 0xD511, 0x0008);
  m.wr16(ss, 0xD513, 0x0008);
  // The sprites and palettes the field menu saved on opening.
  copy_ram_words(m, kDisplayBackup, kShadowSprites, 1024);
  fill_both_screens(m);
  load_font(m);
  m.set_al(m.rd8(ss, kRebuildRequest));
  // A full rebuild does not end the routine: the player, viewport and people steps below still run
  // after it, and the people saved next are then the newly built ones.
  if (m.al() != 0) initialize_field_display_core(m);
  initialize_player_sprite_core(m);
  draw_map_viewport_core(m);
  // The people are rebuilt for their sprites and put back as they stood.
  copy_ram_words(m, kPeople, kPeopleBackup, 160);
  initialize_map_npcs_core(m);
  copy_ram_words(m, kPeopleBackup, kPeople, 160);
  kept.restore(m);
}

void restore_field_after_menu(Machine& m) {
  restore_field_after_menu_core(m);
  computed::far_return(m);
}

void fade_field_to_target_core(Machine& m) {
  const KeptRegisters kept = KeptRegisters::of(m);
  begin_field_fade(m);
  for (int step = 0; step < 16; ++step) {
    palettes_one_step_toward_targets(m);
    update_field_frame_core(m);
    update_field_frame_core(m);
  }
  m.wr8(m.regs->ss, kFrameEffectSuspended, 0);
  kept.restore(m);
  // Comes after the registers are restored, so that these are the flags the caller sees.
  leave_count_flags(m);
}

void fade_field_to_target(Machine& m) {
  fade_field_to_target_core(m);
  computed::far_return(m);
}

void fade_palettes_16_core(Machine& m) {
  const KeptRegisters kept = KeptRegisters::of(m);
  auto scope = hooks::EventScope::open(m, hooks::Event::frame_wait, {3, 0, 0}, {4, 0, 0});
  for (int step = 0; step < 16; ++step) {
    m.regs->ax = 0;
    m.regs->cx = 16;
    darken_palette_step_core(m);
    m.call_far(kLibrarySegment, kWaitVblank);
    m.call_far(kLibrarySegment, kReadKeypad);
    dma_palettes_core(m);
  }
  // The closing event is emitted by hand on the normal path, so the scope is dismissed first to
  // keep it from being sent twice.
  scope.dismiss();
  hooks::emit(hooks::Event::frame_wait, m, {4, 0, 0});
  kept.restore(m);
}

void fade_palettes_16(Machine& m) {
  fade_palettes_16_core(m);
  computed::far_return(m);
}

void fade_field_actors_to_target_core(Machine& m) {
  const KeptRegisters kept = KeptRegisters::of(m);
  begin_field_fade(m);
  m.regs->cx = 16;
  do {
    // CX is both the step counter and the palette step's argument, so the count waits on the stack
    // while the body runs.
    computed::push(m, m.regs->cx);
    palettes_one_step_toward_targets(m);
    for (int pass = 0; pass < 2; ++pass) {
      with_field_cs(m, draw_player_sprite_core);
      with_field_cs(m, advance_and_draw_npcs_core);
      with_field_cs(m, advance_player_animation_timers_core);
      // The palettes go out right after the vblank wait, twice per step, so the 16 steps take 32
      // waits.
      m.call_far(kLibrarySegment, kWaitVblank);
      dma_palettes_core(m);
    }
    m.regs->cx = computed::pop(m);
    // The `true` makes this a decrement: CX runs from 16 down to 0.
    m.regs->cx = computed::increment<std::uint16_t>(m, m.regs->cx, true);
  } while (m.regs->cx != 0);
  m.wr8(m.regs->ss, kFrameEffectSuspended, 0);
  kept.restore(m);
}

void fade_field_actors_to_target(Machine& m) {
  fade_field_actors_to_target_core(m);
  computed::far_return(m);
}

}  // namespace tamrok::game
