#pragma once

// Helpers the creation routines share: their texts (drawn between `text` and `text_done`), the
// frame both screens open with, and the test whether a screen's texts can be shown natively or
// the cartridge must draw it.

#include <cstdint>
#include <span>

#include "game/runtime/machine.h"
#include "game/text/text_keys.h"

namespace tamrok::game::creation {

inline constexpr std::uint16_t kBank34Segment = 0x4000;
inline constexpr std::uint16_t kTypeTable = 0xC703;  // CS: one type per entry, 31 pages of 8
inline constexpr std::uint16_t kIconMap = 0xB2F9;    // CS: 2 x 2 map words per icon
inline constexpr std::uint16_t kMarksSegment = 0x9000;
inline constexpr std::uint16_t kLeftMark = 0x3078;
inline constexpr std::uint16_t kRightMark = 0x3068;

inline constexpr std::uint16_t at(std::uint16_t base, unsigned plus) {
  return static_cast<std::uint16_t>(base + plus);
}

inline constexpr std::uint16_t cell(unsigned row, unsigned column) {
  return static_cast<std::uint16_t>(row << 8 | column);
}

// A window of `width` x `height` cells at `position` of screen 0.
void window(Machine& m, std::uint16_t position, std::uint8_t width, std::uint8_t height);

struct FrameWindow {
  std::uint16_t position;
  std::uint8_t width, height;
};
struct FrameCaption {
  TextKey key;
  std::uint16_t screen;
  std::uint16_t position;
};
// A creation screen's frame: its windows on screen 0 in order, its captions, then what
// `contents` draws inside. Every register kept but FLAGS.
void draw_frame(Machine& m, std::span<const FrameWindow> windows,
                std::span<const FrameCaption> captions, void (*contents)(Machine&));

// The creation type under the cursor: the type table at page * 8 + cursor.
std::uint8_t type_under_cursor(Machine& m);

// True when the texts of the type screen (keys 224-225), the preview (226-234) or the name entry
// screen (235-245) can be drawn; otherwise a caller runs the cartridge's own drawing.
bool type_screen_texts(Machine& m);
bool preview_texts(Machine& m);
bool name_screen_texts(Machine& m);

// The type screen, the preview, the name entry screen and its sheet, natively when their texts
// are available, else by a call of the cartridge routine (the caller is on a fiber).
void show_type_screen(Machine& m);
void show_preview(Machine& m);
void show_name_screen(Machine& m);
void show_name_sheet(Machine& m);
// `core` when `texts` holds, else a call of the cartridge's routine at `rom`.
void show_or_call_rom(Machine& m, bool texts, void (*core)(Machine&), std::uint32_t rom);

}  // namespace tamrok::game::creation
