// The story intro's pictures, bank 0x3C (0x3C4578-0x3C4871): the scrolling background of the
// caption scenes (bank 0xEA), the painted scenes chosen by the 8-byte descriptors at 0x3C4872 (a
// bank, 504 tiles, a 28 × 18 map, drawn whole or a row at a time above a rising view), and the
// caption strips of the records at 0x3C46C0: a line of caption uncovered two pixels at a time,
// cell by cell, while the background scrolls. The strips tell the host where they are (Events 33
// and 34), so that it can letter the captions in step.

#include "game/routines/menus/library/routines.h"
#include "game/routines/story/intro.h"
#include "game/routines/story/intro_internal.h"
#include "game/runtime/body_helpers.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kBankPort = 0xC2;
constexpr std::uint16_t kBankedSegment = 0x2000;
constexpr std::uint8_t kBackgroundBank = 0xEA;
constexpr std::uint8_t kCaptionBank = 0xE7;
constexpr std::uint16_t kDescriptors = 0x4872;
constexpr std::uint16_t kFirstCaptionRecord = 0x46C0;
constexpr std::uint16_t kCaptionTiles = 0x8000;  // tile 512 on
constexpr std::uint16_t kCaptionPalette = 0xCE00;
constexpr std::uint16_t kScreen1ScrollY = 0x11;
constexpr std::uint16_t kSceneMapRow = 56;  // 28 cells of 2 bytes

// Caption strip record fields.
constexpr std::uint16_t kRecordTiles = 0;
constexpr std::uint16_t kRecordMap = 2;
constexpr std::uint16_t kRecordWidth = 4;
constexpr std::uint16_t kRecordHeight = 6;

void bank_in(Machine& m, std::uint8_t bank) {
  m.set_al(bank);
  m.out8(kBankPort, bank);
}

// REP MOVSW to RAM (segment 0) from DS:SI, forwards.
void copy_words_to_ram(Machine& m, std::uint16_t source, std::uint16_t destination,
                       std::uint16_t words) {
  auto& r = *m.regs;
  r.si = source;
  r.di = destination;
  r.cx = words;
  for (; r.cx != 0; --r.cx) {
    m.wr16(0, r.di, m.rd16(r.ds, r.si));
    r.si = static_cast<std::uint16_t>(r.si + 2);
    r.di = static_cast<std::uint16_t>(r.di + 2);
  }
}

std::uint16_t descriptor_of(Machine& m) {
  return static_cast<std::uint16_t>(m.rd16(m.regs->ss, kIntroSceneIndex) * 8 + kDescriptors);
}

// Four steps of one map word: each copies one byte of each of the eight pixel rows of the
// destination tile and of the tile two numbers above it, then waits `delay` frames.
void uncover_cell(Machine& m, std::uint16_t delay, int caption, int steps, int& step) {
  auto& r = *m.regs;
  const std::uint16_t word = m.rd16(r.ds, r.bp);
  r.si = static_cast<std::uint16_t>(r.si + (word & 0x3F) * 32);
  r.di = static_cast<std::uint16_t>(r.di + (word & 0xFF) * 32);
  r.cx = 4;
  do {
    for (const std::uint16_t v : {r.si, r.di, r.cx}) computed::push(m, v);
    r.cx = 8;
    do {
      m.wr8(r.ss, r.di, m.rd8(r.ds, r.si));
      m.wr8(r.ss, static_cast<std::uint16_t>(r.di + 0x40),
            m.rd8(r.ds, static_cast<std::uint16_t>(r.si + 0x40)));
      r.si = static_cast<std::uint16_t>(r.si + 4);
      r.di = static_cast<std::uint16_t>(r.di + 4);
    } while (--r.cx != 0);
    hooks::emit(hooks::Event::intro_strip_reveal, m, {caption, ++step, steps});
    r.cx = delay;
    intro_near_call(m, delay == 2 ? 0x4601 : 0x46A5, wait_scrolling_intro_frames_core);
    dma_palettes_core(m);
    r.cx = computed::pop(m);
    r.di = computed::pop(m);
    r.si = computed::pop(m);
    r.di = static_cast<std::uint16_t>(r.di + 1);
    r.si = static_cast<std::uint16_t>(r.si + 1);
  } while (--r.cx != 0);
}

}  // namespace

void load_intro_background_core(Machine& m) {
  auto& r = *m.regs;
  bank_in(m, kBackgroundBank);
  r.flags = static_cast<std::uint16_t>(r.flags & ~emu::V30MZ::kDF);
  r.ax = kBankedSegment;
  r.ds = kBankedSegment;
  copy_words_to_ram(m, 0x4EC0, 0x4000, 0x2000);  // tiles 0-511
  copy_words_to_ram(m, 0x4E40, 0xC600, 0x40);    // target palettes 0-3
  r.ax = 0;
  r.cx = 0x1220;
  r.bx = 0;
  r.si = 0x8EC0;  // the map follows the tiles
  r.di = 0xC680;
  draw_tilemap_core(m);
}

void load_intro_background(Machine& m) {
  load_intro_background_core(m);
  computed::near_return(m);
}

void intro_scene_descriptor(Machine& m) {
  auto& r = *m.regs;
  r.bp = descriptor_of(m);
  bank_in(m, m.rd8(r.cs, r.bp));
  r.ax = kBankedSegment;
  r.ds = kBankedSegment;
}

void load_intro_scene_tiles_core(Machine& m) {
  const KeptRegisters kept = KeptRegisters::of(m);
  const std::uint16_t odd = m.regs->cx & 1;
  intro_scene_descriptor(m);
  m.regs->ax = static_cast<std::uint16_t>(odd * 0x200);
  m.regs->cx = 504;
  m.regs->si = m.rd16(m.regs->cs, static_cast<std::uint16_t>(m.regs->bp + 2));
  copy_tiles_core(m);
  kept.restore(m);
}

void load_intro_scene_tiles(Machine& m) {
  load_intro_scene_tiles_core(m);
  computed::near_return(m);
}

void draw_intro_scene_tilemap_core(Machine& m) {
  const KeptRegisters kept = KeptRegisters::of(m);
  auto& r = *m.regs;
  intro_scene_descriptor(m);
  r.si = m.rd16(r.cs, static_cast<std::uint16_t>(r.bp + 4));
  r.ax = 0;
  r.cx = 0x121C;
  r.bx = 0;
  draw_tilemap_core(m);
  kept.restore(m);
}

void draw_intro_scene_tilemap(Machine& m) {
  draw_intro_scene_tilemap_core(m);
  computed::near_return(m);
}

void draw_intro_scene_strip_core(Machine& m) {
  const KeptRegisters kept = KeptRegisters::of(m);
  auto& r = *m.regs;
  r.bp = descriptor_of(m);
  r.ax = static_cast<std::uint16_t>(((m.rd16(r.ss, kIntroSceneRow) - 1) & 0xFF) * kSceneMapRow);
  r.si = static_cast<std::uint16_t>(m.rd16(r.cs, static_cast<std::uint16_t>(r.bp + 4)) + r.ax);
  bank_in(m, m.rd8(r.cs, r.bp));
  r.ax = kBankedSegment;
  r.ds = kBankedSegment;
  m.set_al(m.in8(kScreen1ScrollY));
  // The map row just above the visible area.
  r.bx = static_cast<std::uint16_t>(((m.al() - 8) & 0xF8) * 32);
  r.ax = 0;
  r.cx = 0x011C;
  draw_tilemap_core(m);
  kept.restore(m);
}

void draw_intro_scene_strip(Machine& m) {
  draw_intro_scene_strip_core(m);
  computed::near_return(m);
}

void reveal_intro_scene_strip_with_delay(Machine& m, std::uint16_t delay) {
  auto& r = *m.regs;
  const std::uint16_t record = r.bp;
  const std::uint8_t width = m.rd8(r.cs, static_cast<std::uint16_t>(record + kRecordWidth));
  const int caption = static_cast<std::int16_t>(record - kFirstCaptionRecord) / 8 + 1;
  hooks::emit(hooks::Event::intro_scene, m, {3, caption, delay * width * 4});
  menu_save(m);
  computed::push(m, r.bx);
  bank_in(m, kCaptionBank);
  r.ds = kBankedSegment;
  r.ax = 4;
  r.cx = 1;
  r.si = kCaptionPalette;
  r.di = 0xC400;
  copy_palettes_core(m);  // straight into working palette 4
  r.bx = computed::pop(m);
  r.si = m.rd16(r.cs, static_cast<std::uint16_t>(record + kRecordMap));
  m.set_cl(width);
  m.set_ch(m.rd8(r.cs, static_cast<std::uint16_t>(record + kRecordHeight)));
  r.ax = 1;
  r.dx = 0x2000;  // tiles 512 on
  draw_tilemap_offset_core(m);
  r.di = kCaptionTiles;
  r.si = m.rd16(r.cs, static_cast<std::uint16_t>(record + kRecordTiles));
  r.cx = m.rd16(r.cs, static_cast<std::uint16_t>(record + kRecordWidth));
  r.bp = m.rd16(r.cs, static_cast<std::uint16_t>(record + kRecordMap));
  int step = 0;
  do {
    for (const std::uint16_t v : {r.si, r.di, r.cx}) computed::push(m, v);
    uncover_cell(m, delay, caption, width * 4, step);
    r.cx = computed::pop(m);
    r.di = computed::pop(m);
    r.si = computed::pop(m);
    r.bp = static_cast<std::uint16_t>(r.bp + 2);
  } while (--r.cx != 0);
  menu_restore(m);
}

void reveal_intro_scene_strip(Machine& m) {
  intro_native(m, [](Machine& mm) { reveal_intro_scene_strip_with_delay(mm, 2); });
}

void reveal_intro_scene_strip_slow(Machine& m) {
  intro_native(m, [](Machine& mm) { reveal_intro_scene_strip_with_delay(mm, 4); });
}

}  // namespace tamrok::game
