// The entry into battle, bank 0x35 (0x3510A4-0x351309): the field's overlay cleared, the raster
// transition (the screen closing to a shrinking window while four interleaved line groups of the
// field drift apart and the palettes darken over the last 15 of its 40 frames), the battle engine
// of bank 0x36, and the field rebuilt after a battle that ended normally.

#include "game/routines/battle/routines.h"
#include "game/routines/field/encounters/routines.h"
#include "game/routines/field/field_frame/routines.h"
#include "game/routines/field/field_loading/routines.h"
#include "game/routines/field/field_state/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/story/sound_driver.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kFieldSegment = 0x5000;
constexpr std::uint16_t kLibrarySegment = 0x4000;
constexpr std::uint16_t kSoundSegment = 0xD000;
constexpr std::uint16_t kWaitVblank = 0x0009;
constexpr std::uint16_t kBattleSegment = 0x6000;
constexpr std::uint16_t kLineScrolls = 0xD509;       // four words: x low, y high
constexpr std::uint16_t kLineVector = 0x0090;        // interrupt 0x24, the line compare
constexpr std::uint16_t kEntryLineHandler = 0x1310;  // irq_battle_entry_scroll
constexpr std::uint16_t kCoverTile = 0x1FEF;
constexpr std::uint8_t kEntrySound = 5;
constexpr std::uint8_t kLineInterrupt = 0x10;
constexpr int kFrames = 40;
constexpr int kDarkFrames = 15;

std::uint16_t window_word(const Machine& m, std::uint8_t port) {
  return static_cast<std::uint16_t>(m.in8(port) | m.in8(static_cast<std::uint8_t>(port + 1)) << 8);
}
void set_window_word(const Machine& m, std::uint8_t port, std::uint16_t value) {
  m.out8(port, static_cast<std::uint8_t>(value));
  m.out8(static_cast<std::uint8_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
}

void add_to_byte(Machine& m, std::uint16_t at, int delta) {
  const std::uint16_t ss = m.regs->ss;
  m.wr8(ss, at, static_cast<std::uint8_t>(m.rd8(ss, at) + delta));
}

// One frame's drift: line groups 0 and 1 right, 2 and 3 left; 0 and 2 down, 1 and 3 up.
void drift_line_groups(Machine& m) {
  add_to_byte(m, kLineScrolls + 0, 4);
  add_to_byte(m, kLineScrolls + 2, 4);
  add_to_byte(m, kLineScrolls + 4, -4);
  add_to_byte(m, kLineScrolls + 6, -4);
  add_to_byte(m, kLineScrolls + 1, 1);
  add_to_byte(m, kLineScrolls + 5, 1);
  add_to_byte(m, kLineScrolls + 3, -1);
  add_to_byte(m, kLineScrolls + 7, -1);
}

void entry_transition(Machine& m) {
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t cs = m.regs->cs;
  m.regs->cs = kSoundSegment;
  m.regs->ax = kEntrySound;
  play_sound_effect_entry_core(m);
  m.regs->cs = cs;
  m.call_far(kLibrarySegment, kWaitVblank);
  // Screen 2 covered and shown through a window over the whole screen.
  m.set_al(1);
  m.regs->cx = 0x2020;
  m.regs->bx = 0;
  m.regs->dx = kCoverTile;
  fill_screen_rect_core(m);
  const std::pair<std::uint8_t, std::uint8_t> ports[] = {{0x08, 0},    {0x09, 0},    {0x0A, 0xE0},
                                                         {0x0B, 0x90}, {0x00, 0x37}, {0x01, 0xF1}};
  for (const auto& [port, value] : ports) m.out8(port, value);
  m.regs->ax = computed::bit_xor<std::uint16_t>(m, m.regs->ax, m.regs->ax);
  m.regs->ds = 0;
  for (std::uint16_t i = 0; i < 8; ++i) m.wr8(ss, static_cast<std::uint16_t>(kLineScrolls + i), 0);
  m.out8(0x03, 0);
  m.wr16(ss, kLineVector, kEntryLineHandler);
  m.wr16(ss, kLineVector + 2, kFieldSegment);
  m.out8(0xB2, static_cast<std::uint8_t>(m.in8(0xB2) | kLineInterrupt));
  for (int n = kFrames; n >= 1; --n) {
    if (n <= kDarkFrames) {
      m.regs->ax = 0;
      m.regs->cx = 16;
      darken_palette_step_core(m);
    }
    m.regs->cx = static_cast<std::uint16_t>(n);
    m.call_far(kLibrarySegment, kWaitVblank);
    dma_palettes_core(m);
    drift_line_groups(m);
    m.regs->bx = 0x0303;
    set_window_word(m, 0x08, static_cast<std::uint16_t>(window_word(m, 0x08) + m.regs->bx));
    m.regs->ax = static_cast<std::uint16_t>(window_word(m, 0x0A) - m.regs->bx);
    set_window_word(m, 0x0A, m.regs->ax);
    m.regs->cx = static_cast<std::uint16_t>(n);
  }
  m.regs->cx = 0;
  m.out8(0xB2, static_cast<std::uint8_t>(m.in8(0xB2) & ~kLineInterrupt));
  m.out8(0x07, 0x32);
}

}  // namespace

bool enter_field_battle_core(Machine& m) {
  const KeptRegisters kept = KeptRegisters::of(m);
  const std::uint16_t cs = m.regs->cs;
  m.regs->cs = kFieldSegment;
  clear_field_overlay_core(m);
  m.regs->cs = cs;
  animate_battle_entry_core(m);
  // A battle that leaves by the game's other exit (the wiped-out party's restart) never comes
  // back to this call.
  m.regs->cs = kBattleSegment;
  if (!run_battle_core(m)) return false;
  m.regs->cs = cs;
  initialize_field_display_core(m);
  fade_field_to_target_core(m);
  kept.restore(m);
  return true;
}

void enter_field_battle(Machine& m) {
  if (enter_field_battle_core(m)) computed::far_return(m);
}

void animate_battle_entry_core(Machine& m) {
  auto audio = hooks::EventScope::open(m, hooks::Event::audio_context,
                                       {static_cast<int>(hooks::AudioContext::battle_entry), 0, 0},
                                       {0, 0, 0});
  const KeptRegisters kept = KeptRegisters::of(m);
  entry_transition(m);
  kept.restore(m);
  audio.dismiss();
  hooks::emit(hooks::Event::audio_context, m, {0, 0, 0});
}

void animate_battle_entry(Machine& m) {
  animate_battle_entry_core(m);
  computed::far_return(m);
}

}  // namespace tamrok::game
