// The effect animation framework of bank 0x37: the animation scope, the frame wait on the
// counter at 0xDC18, the tile words of a step, and the common frame (set-up, step loop, closing)
// that the sprite animations are built from.

#include <cstdint>
#include <optional>

#include "game/routines/effects/effects_internal.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/story/sound_driver.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

// The start event carries the effect palette and the action item as they stand in RAM now, read
// through SS. The address is kept so that the end event can name the same animation.
AnimationScope::AnimationScope(Machine& machine, int rom_address)
    : machine_(&machine), rom_address_(rom_address) {
  const std::uint16_t ss = machine.regs->ss;
  hooks::emit(hooks::Event::battle_animation_start, machine,
              {rom_address, machine.rd8(ss, kEffectPalette), machine.rd8(ss, kActionItem)});
}

// Covers the exits that never reached close(). A null machine_ means the end has already been
// announced, so a scope announces it once.
AnimationScope::~AnimationScope() {
  if (machine_ != nullptr) {
    hooks::emit_closing(hooks::Event::battle_animation_end, *machine_, {rom_address_, 0, 0});
  }
}

void AnimationScope::close() {
  if (machine_ == nullptr) return;
  Machine& m = *machine_;
  // Cleared before the event goes out, so that neither a second close() nor the destructor can
  // announce the end again.
  machine_ = nullptr;
  hooks::emit(hooks::Event::battle_animation_end, m, {rom_address_, 0, 0});
}

// False means that control did not come back to this routine; the caller must then stop without
// touching the machine's state further.
bool library_call(Machine& m, void (*body)(Machine&)) {
  return bank_call(m, kEffectLibrarySegment, body);
}

bool effect_sound(Machine& m, std::uint16_t id) {
  m.regs->ax = id;
  return bank_call(m, kEffectSoundSegment, play_sound_effect_entry_core);
}

bool play_step_sounds(Machine& m, std::span<const EffectSound> sounds, std::uint8_t next) {
  for (const EffectSound& sound : sounds) {
    // Bit n of `steps` stands for step n: 0x12 sounds at steps 1 and 4. Steps from 64 up have no
    // bit, and the range test must come first because a shift that wide is undefined.
    if (next >= 64 || ((sound.steps >> next) & 1) == 0) continue;
    if (!effect_sound(m, sound.id)) return false;
  }
  return true;
}

void present_effect_frame(Machine& m) {
  hooks::emit(hooks::Event::frame_wait, m, {5, 0, 0});
  m.call_far(kEffectLibrarySegment, 0x0009);  // wait_vblank
}

// Steps the working palettes once, then waits before sending them. With `clears_ax` off only AL is
// zeroed, so the caller's AH reaches the palette step.
bool palette_fade_frame(Machine& m, const PaletteFade& fade) {
  if (fade.clears_ax) {
    m.regs->ax = 0;
  } else {
    m.set_al(0);
  }
  m.regs->cx = fade.palettes;
  if (!library_call(m, palette_step_toward_core) || !library_call(m, dma_sprite_table_core)) {
    return false;
  }
  // This wait goes straight to the library and emits no frame_wait event, unlike
  // present_effect_frame.
  if (fade.two_silent_frames) {
    m.regs->cx = 2;
    if (!library_call(m, wait_frames_core)) return false;
  } else {
    present_effect_frame(m);
  }
  return library_call(m, dma_palettes_core);
}

bool palette_fade_frames(Machine& m, int count, const PaletteFade& fade) {
  for (int k = 0; k < count; ++k) {
    if (!palette_fade_frame(m, fade)) return false;
  }
  return true;
}

// The two 20-byte runs overlap by four bytes; together they clear 0xDCEC to 0xDD0F.
void clear_counters_and_work_area(Machine& m) {
  constexpr std::uint16_t kWork = 0xDCEC;
  constexpr std::uint16_t kWorkUpper = 0xDCFC;
  const std::uint16_t ss = m.regs->ss;
  m.wr8(ss, kWaitCounter, 0);
  m.wr8(ss, kStepNumber, 0);
  for (std::uint16_t i = 0; i < 20; ++i) {
    m.wr8(ss, static_cast<std::uint16_t>(kWork + i), 0);
    m.wr8(ss, static_cast<std::uint16_t>(kWorkUpper + i), 0);
  }
}

// Presents a frame before each compare, so even a counter already at `target` costs one frame:
// from 0 with target 3, four frames pass. The counter is left at `target`, and end_step has to
// zero it before the next wait.
void sequence_wait(Machine& m, std::uint8_t target, bool zero_segment) {
  for (;;) {
    present_effect_frame(m);
    std::uint16_t segment = m.regs->ss;
    if (zero_segment) {
      m.regs->ax = 0;
      m.regs->ds = 0;
      segment = 0;
    }
    const std::uint8_t counter = m.rd8(segment, kWaitCounter);
    m.set_al(counter);
    if (misc_cmp(m, counter, target, 8)) return;
    const auto next = computed::increment<std::uint8_t>(m, counter, false);
    m.set_al(next);
    m.wr8(segment, kWaitCounter, next);
  }
}

// Returns the new step number, or nothing once the step is `last`, which then stays in RAM.
// Counting from 0, a `last` of 3 gives four steps.
std::optional<std::uint8_t> advance_step(Machine& m, std::uint8_t last, std::uint16_t segment) {
  const std::uint8_t step = m.rd8(segment, kStepNumber);
  m.set_al(step);
  if (misc_cmp(m, step, last, 8)) return std::nullopt;
  const auto next = computed::increment<std::uint8_t>(m, step, false);
  m.set_al(next);
  m.wr8(segment, kStepNumber, next);
  return next;
}

std::optional<std::uint8_t> end_step(Machine& m, std::uint8_t last, std::uint16_t segment) {
  m.wr8(segment, kWaitCounter, 0);
  return advance_step(m, last, segment);
}

// Each step owns a row of `stride` bytes at `base`: with stride 8, step 2 starts at base + 16. ES
// must hold the table's segment and DX the tile offset on entry.
void sequence_sprite_words(Machine& m, std::uint16_t base, std::uint16_t stride,
                           std::uint16_t destination, std::uint16_t count) {
  const std::uint8_t step = m.rd8(m.regs->ss, kStepNumber);
  std::uint16_t si = static_cast<std::uint16_t>(base + stride * step);
  std::uint16_t di = destination;
  const std::uint16_t es = m.regs->es;
  const std::uint16_t ss = m.regs->ss;
  const std::uint16_t dx = m.regs->dx;
  std::uint16_t word = m.regs->ax;
  for (std::uint16_t k = 0; k < count; ++k) {
    word = static_cast<std::uint16_t>((m.rd16(es, si) + dx) | kSpritePriority);
    m.wr16(ss, di, word);
    // Sprite entries are four bytes long; only the first word is written, so the position in the
    // second word survives.
    di = static_cast<std::uint16_t>(di + 4);
    si = static_cast<std::uint16_t>(si + 2);
  }
  // The registers end as a finished word loop leaves them; with a count of 0, AX keeps its old
  // value.
  m.regs->ax = word;
  m.regs->si = si;
  m.regs->di = di;
  m.regs->cx = 0;
}

namespace {

// Sends the sprite table and the palettes in the frame's order.
bool send_sprites_and_palettes(Machine& m, const EffectFrame& frame, bool palettes) {
  if (frame.palettes_first && palettes && !library_call(m, dma_palettes_core)) return false;
  if (!library_call(m, dma_sprite_table_core)) return false;
  if (!frame.palettes_first && palettes && !library_call(m, dma_palettes_core)) return false;
  return true;
}

// A call within the bank: a CS other than 0x7000 afterwards is a transfer of control.
bool place(Machine& m, const EffectFrame& frame) {
  frame.position(m);
  return m.regs->cs == kEffectSegment;
}

}  // namespace

// The registers pushed here stay on the machine's stack until menu_restore in play_effect_frame,
// so the code between must leave the stack balanced.
bool open_effect_frame(Machine& m, const EffectFrame& frame, AnimationScope& scope) {
  computed::save_registers(m);
  computed::push(m, m.regs->ds);
  computed::push(m, m.regs->es);
  computed::push(m, m.regs->ss);
  return load_effect_frame(m, frame, scope);
}

// Selects the ROM bank first, since tiles, palettes and sprite words are all read through the
// window it maps. Palette byte 3 takes the colors at palette_table + 96, unless the frame has a
// fixed palette.
bool load_effect_frame(Machine& m, const EffectFrame& frame, AnimationScope& scope) {
  const std::uint16_t ss = m.regs->ss;
  m.wr8(ss, kWaitCounter, 0);
  m.wr8(ss, kStepNumber, 0);
  m.set_al(frame.bank);
  m.out8(0xC2, frame.bank);

  m.regs->ds = kRomWindow;
  m.regs->ax = frame.first_tile;
  m.regs->cx = frame.tile_count;
  m.regs->si = frame.tile_source;
  if (!library_call(m, copy_tiles_core)) return scope.close(), false;

  // Any palette byte indexes the table: the offset wraps in 16 bits, unchecked.
  m.regs->si =
      frame.fixed_palette
          ? frame.palette_table
          : static_cast<std::uint16_t>(frame.palette_table + 32 * m.rd8(ss, kEffectPalette));
  m.regs->ax = 0x000C;
  m.regs->cx = frame.palette_count;
  m.regs->di = kWorkingPalettes;
  if (!library_call(m, copy_palettes_core)) return scope.close(), false;

  // BX tells the position routine which end of the animation it is at: 0 here, 0x00FF in
  // close_effect_frame. With `caller_places` the BX already set is passed on.
  if (!frame.caller_places) m.regs->bx = 0;
  if (!place(m, frame)) return scope.close(), false;
  // Set after the position routine, which may use these registers. sequence_sprite_words reads
  // through ES and adds DX on every step, so both must still hold on each pass of the loop.
  m.regs->ax = kRomWindow;
  m.regs->es = kRomWindow;
  m.regs->dx = kEffectTileOffset;
  return true;
}

// Draws the current step, waits, then advances. Sounds and `extra` run after the advance, so they
// see the number of the step about to be drawn and do not run for step 0: with last_step 3, four
// steps are drawn and `extra` runs three times.
bool run_effect_steps(Machine& m, const EffectFrame& frame, AnimationScope& scope,
                      StepExtra extra) {
  for (;;) {
    if (frame.clear_ds_each_step) {
      m.regs->ax = 0;
      m.regs->ds = 0;
    }
    sequence_sprite_words(m, frame.sprite_words, static_cast<std::uint16_t>(2 * frame.sprite_count),
                          kSpriteTable, frame.sprite_count);
    if (!send_sprites_and_palettes(m, frame, true)) return scope.close(), false;
    show_effect_sprites(m, static_cast<std::uint8_t>(frame.sprite_count));
    sequence_wait(m, frame.wait_target, frame.wait_in_zero_segment);

    // The wait in segment 0 has left DS = 0, and the counters are written through it.
    const std::uint16_t counters = frame.wait_in_zero_segment ? m.regs->ds : m.regs->ss;
    const std::optional<std::uint8_t> next = end_step(m, frame.last_step, counters);
    if (!next) return true;
    if (!play_step_sounds(m, frame.sounds, *next)) return scope.close(), false;
    if (extra != nullptr && !extra(m, frame)) return scope.close(), false;
  }
}

// Tile words are not rewritten here; the last step's stay in the table while the position routine
// sets up the end.
bool close_effect_frame(Machine& m, const EffectFrame& frame, AnimationScope& scope) {
  m.regs->bx = 0x00FF;
  if (!place(m, frame)) return scope.close(), false;
  if (!send_sprites_and_palettes(m, frame, frame.end_palettes)) return scope.close(), false;
  show_effect_sprites(m, frame.end_sprite_count);
  if (frame.closing_frame) present_effect_frame(m);
  return true;
}

void play_effect_frame(Machine& m, const EffectFrame& frame, StepExtra extra) {
  AnimationScope scope(m, frame.address);
  if (frame.registers_in_routine) {
    const KeptRegisters kept = KeptRegisters::of(m);
    if (!load_effect_frame(m, frame, scope) || !run_effect_steps(m, frame, scope, extra) ||
        !close_effect_frame(m, frame, scope)) {
      // No registers are restored on this path, because control has already gone elsewhere and the
      // saved values belong to the abandoned call.
      return;
    }
    kept.restore(m);
  } else {
    if (!open_effect_frame(m, frame, scope) || !run_effect_steps(m, frame, scope, extra) ||
        !close_effect_frame(m, frame, scope)) {
      return;
    }
    menu_restore(m);
  }
  // Closed after the restore, so listeners to the end event see the caller's registers.
  scope.close();
}

}  // namespace tamrok::game
