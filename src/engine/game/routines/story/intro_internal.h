#pragma once

// What the story intro's four families share (bank 0x3C): the skip that unwinds from any intro
// frame to the title screen's closing sequence, the frame and fade steps every scene runs, the
// scene descriptor and the caption strip, and `intro_call`, which stands for the cartridge's near
// calls between them. The skip is one named type so that a catch in any of these files matches a
// throw in any other.

#include <cstdint>

#include "game/runtime/computed.h"
#include "game/runtime/machine.h"

namespace tamrok::game {

// Thrown when Start, A or B is held in an intro frame, after CS:IP has been set to the closing
// sequence (0xC000:0x3D51). Nothing on the way restores anything: the closing sequence takes SP
// back from word 0xC818. Catchers name this type only, so that a cancelled fiber unwinds past
// them.
struct IntroAbort {};

inline constexpr std::uint16_t kIntroSegment = 0xC000;
inline constexpr std::uint16_t kIntroSkipTarget = 0x3D51;
inline constexpr std::uint16_t kIntroFieldSegment = 0x5000;
inline constexpr std::uint16_t kIntroLibrarySegment = 0x4000;
inline constexpr std::uint16_t kIntroSoundSegment = 0xD000;
// The return offset the intro's own code pushes where the cartridge pushes a call's own.
inline constexpr std::uint16_t kIntroNoReturnOffset = 0xFFFF;

// Intro RAM (through SS).
inline constexpr std::uint16_t kIntroHeldKeys = 0xC800;
inline constexpr std::uint16_t kIntroFrameCounter = 0xC80C;
inline constexpr std::uint16_t kIntroFieldUpload =
    0xC813;  // 1: the VBlank uploads the field display
inline constexpr std::uint16_t kIntroTitleStack = 0xC818;  // SP of the title screen's save frame
inline constexpr std::uint16_t kIntroSceneIndex =
    0xC81A;                                              // descriptor k; 0 asks for the music fade
inline constexpr std::uint16_t kIntroSceneRow = 0xC81C;  // row n of the scene strip

// Runs `body` as the cartridge's near call with return offset `offset` runs its callee: the
// offset pushed below SP for the callee's time and popped again. A skip leaves it pushed.
template <class Body>
void intro_near_call(Machine& m, std::uint16_t offset, Body&& body) {
  computed::push(m, offset);
  body(m);
  (void)computed::pop(m);
}

// A native of the intro entered from the cartridge's code: runs `body` and returns near, unless
// the player skipped; the interpreter then goes on at the closing sequence, where the skip left
// CS:IP, without a return.
template <class Body>
void intro_native(Machine& m, Body&& body) {
  try {
    body(m);
  } catch (const IntroAbort&) {
    return;
  }
  if (m.regs->cs == kIntroSegment) computed::near_return(m);
}

// AX = 0, CX = 16: `step` over all sixteen working palettes.
void intro_palette_step(Machine& m, void (*step)(Machine&));
// All 32 × 32 cells of screen map `screen` (0: screen 1, 1: screen 2) set to `cell`.
void intro_fill_screen(Machine& m, std::uint16_t screen, std::uint16_t cell);
// Both screens' scroll ports 0x10-0x13 = 0, with AX = 0.
void intro_scroll_reset(Machine& m);
// Screens 1 and 2 on over background colour 0xF1, their scroll reset.
void intro_display_on(Machine& m);

// One intro frame with the skip test; every register kept, FLAGS as AND AX, 0x0E with a zero
// result. Throws `IntroAbort` when Start, A or B is held.
void intro_wait_frame_core(Machine& m);

// The three field routines of a presented field frame, each with CS = 0x5000.
void intro_field_routines(Machine& m);

// The sixteen-step fade: `step` over all sixteen working palettes, then `frames` intro frames
// (scrolling the background when `scrolling`) with `return_offset` pushed for the wait, then the
// palettes shown. Every register kept.
void intro_fade(Machine& m, void (*step)(Machine&), std::uint16_t frames, bool scrolling,
                std::uint16_t return_offset);

// The fade natives' arguments, by the cartridge offset of each fade.
struct IntroFadeRow {
  std::uint16_t offset;
  void (*step)(Machine&);
  std::uint16_t frames;
  bool scrolling;
  std::uint16_t return_offset;
};
// The row of fade `offset`, or null.
const IntroFadeRow* intro_fade_row(std::uint16_t offset);
void run_intro_fade(Machine& m, const IntroFadeRow& row);

// BP = word 0xC81A × 8 + 0x4872, the scene's descriptor; port 0xC2 = its bank; AX = DS = 0x2000.
void intro_scene_descriptor(Machine& m);

// The caption strip of record BP at BX (BL column, BH row of screen 2), uncovered one step every
// `delay` frames; every register given back.
void reveal_intro_scene_strip_with_delay(Machine& m, std::uint16_t delay);

// The cartridge's near call of intro routine `target` (its offset in bank 0x3C), with
// `return_offset` pushed for its time: the title screen's seven scene steps and the fades. The
// bodies that use the intro's frame, wait and strip helpers call them through `intro_near_call`,
// so those have no entry here. A target the intro does not know does nothing.
void intro_call(Machine& m, std::uint16_t target, std::uint16_t return_offset);

}  // namespace tamrok::game
