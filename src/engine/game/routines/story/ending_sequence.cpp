// The story's last scenes, bank 0x3C (0x3C3457-0x3C38BF and 0x3C38C0-0x3C3A4B): the picture
// sequence shown through the window display from the records at 0x3C35A2, the completion panel,
// and the ending, which shows its picture until A is pressed, opens the field menu at its
// category 6 and starts the game again at its main routine. The pictures' palette lies in bank
// 0xF0, the panel's and the ending's graphics in bank 0xEF.

#include "game/routines/menus/field_menu/menu_internal.h"
#include "game/routines/menus/field_menu/routines.h"
#include "game/routines/story/scene_effects.h"
#include "game/routines/story/scene_effects_internal.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

using namespace scene;

namespace {

constexpr std::uint16_t kWindowX0 = 0xC814;  // x0, y0
constexpr std::uint16_t kWindowX1 = 0xC816;  // x1, y1
constexpr std::uint16_t kPictureIndex = 0xC818;
constexpr std::uint16_t kNewKeys = 0xC804;
constexpr std::uint8_t kKeyA = 0x04;
constexpr std::uint16_t kEndingSeen = 0xD0E5;
constexpr std::uint16_t kPictureRecords = 0x35A2;
constexpr std::uint16_t kPictureRecordSize = 16;
// Picture record fields.
constexpr std::uint16_t kBank = 0;
constexpr std::uint16_t kTiles = 2;
constexpr std::uint16_t kTileCount = 4;
constexpr std::uint16_t kMap = 6;
constexpr std::uint16_t kFirstRow = 8;
constexpr std::uint16_t kHold = 12;
constexpr std::uint8_t kPictureMap = 3;
constexpr std::uint8_t kScreenRows = 18;
constexpr std::uint16_t kMapColumns = 28;
// Tile 0x100 on, palette 15.
constexpr std::uint16_t kPictureTiles = 0x1F00;
constexpr std::uint16_t kClearedPictureMap = 0x1FEF;
constexpr std::uint8_t kPictureBank = 0xF0;
constexpr std::uint8_t kEndingBank = 0xEF;
constexpr std::uint16_t kPromptSegment = 0x9000;
constexpr std::uint16_t kLibrarySegmentOfMain = 0x4000;
constexpr std::uint16_t kMainOffset = 0x0EE0;
constexpr std::uint8_t kEndingMenuCategory = 6;
// The window: x0 = 0x20, y0 = 0x08, x1 = 0xC0, y1 = 0x60.
constexpr std::uint16_t kWindowTopLeft = 0x0820;
constexpr std::uint16_t kWindowBottomRight = 0x60C0;

std::uint16_t record_word(Machine& m, std::uint16_t field) {
  return m.rd16(m.regs->cs, static_cast<std::uint16_t>(m.regs->bp + field));
}

void set_window(Machine& m, std::uint16_t top_left, std::uint16_t bottom_right) {
  m.wr16(m.regs->ss, kWindowX0, top_left);
  m.wr16(m.regs->ss, kWindowX1, bottom_right);
}

void map_bank(Machine& m, std::uint8_t bank) {
  m.set_al(bank);
  m.out8(0xC2, bank);
}

// One frame of the picture: a field frame, and the keypad read so that the keys stay current.
bool picture_frame(Machine& m) {
  return field_frame(m) && scene::read_keypad(m);
}

bool picture_pass(Machine& m, void (*step)(Machine&)) {
  return counted(m, 16,
                 [&](std::uint16_t) { return palette_step(m, step, 15, 1) && picture_frame(m); });
}

bool show_picture(Machine& m) {
  m.regs->bp = static_cast<std::uint16_t>(kPictureRecords +
                                          m.rd16(m.regs->ss, kPictureIndex) * kPictureRecordSize);
  m.regs->ax = record_word(m, kBank);
  m.out8(0xC2, m.al());
  m.regs->ds = kGraphicsSegment;
  m.regs->si = record_word(m, kTiles);
  m.regs->cx = record_word(m, kTileCount);
  m.regs->ax = 0x100;
  if (!library(m, copy_tiles_core)) return false;
  if (!fill_palettes(m, 15, 1, 0, kWorkingPalettes)) return false;
  map_bank(m, kPictureBank);
  m.regs->ds = kGraphicsSegment;
  m.regs->ax = 15;
  m.regs->cx = 1;
  m.regs->si = 0;
  m.regs->di = kTargetPalettes;
  if (!library(m, copy_palettes_core) || !field_frame(m)) return false;
  set_window(m, kWindowTopLeft, kWindowBottomRight);
  // A picture from row 0 covers the screen: the window goes and the field behind it is black.
  const std::uint8_t first_row =
      m.rd8(m.regs->cs, static_cast<std::uint16_t>(m.regs->bp + kFirstRow));
  if (first_row == 0) {
    if (!fill_palettes(m, 0, 15, 0, kWorkingPalettes)) return false;
    set_window(m, 0, 0);
  }
  // The row is not range-tested, as on the cartridge: a row above 17 wraps CH and draws up to
  // 256 rows from screen map 3 on, which stays inside tile RAM.
  m.regs->ax = record_word(m, kBank);
  m.out8(0xC2, m.al());
  m.regs->ds = kGraphicsSegment;
  m.regs->ax = kPictureMap;
  m.set_bl(0);
  m.set_bh(first_row);
  m.set_cl(kMapColumns);
  m.set_ch(static_cast<std::uint8_t>(kScreenRows - first_row));
  m.regs->si = record_word(m, kMap);
  m.regs->dx = kPictureTiles;
  if (!library(m, draw_tilemap_offset_core)) return false;
  if (!picture_pass(m, palette_step_up_toward_core)) return false;
  const auto hold = static_cast<std::uint16_t>(record_word(m, kHold) + 100);
  if (!counted(m, hold, [&](std::uint16_t) { return picture_frame(m); })) return false;
  if (!picture_pass(m, darken_palette_step_core)) return false;
  if (!fill_screen_map(m, kPictureMap, kClearedPictureMap)) return false;
  set_window(m, kWindowTopLeft, kWindowBottomRight);
  return true;
}

// The whole screen to black, palette by palette, two frames and eight more a step.
bool fade_everything_out(Machine& m) {
  return counted(m, 16, [&](std::uint16_t) {
    return palette_step(m, darken_palette_step_core, 0, 16) && scene::wait_vblank(m) &&
           library(m, dma_palettes_core) && wait_frames(m, 8);
  });
}

void display(Machine& m, std::uint8_t layers, std::uint8_t backdrop) {
  m.set_al(layers);
  m.out8(0x00, layers);
  m.set_al(backdrop);
  m.out8(0x01, backdrop);
}

bool draw_ending_picture(Machine& m) {
  display(m, 0x00, 0xF0);
  m.set_al(0);
  for (const std::uint16_t port : {0x10, 0x11, 0x12, 0x13}) m.out8(port, 0);
  m.wr8(m.regs->ss, kWindowDisplay, 0);
  map_bank(m, kEndingBank);
  if (!load_from(m, kGraphicsSegment, 0x2CEA, 0x00, 41, 0x2C6A, 0, kTargetPalettes)) return false;
  m.regs->ax = 0;
  m.regs->bx = 0;
  m.regs->cx = 0x121C;
  m.regs->si = 0x320A;
  return library(m, draw_tilemap_core);
}

// The prompt blinks between its two pictures every 32 frames until A is newly pressed.
bool wait_for_a(Machine& m) {
  if (!load_from(m, kPromptSegment, 0x3418, 0x1F3, 8, 0x0000, 15)) return false;
  const std::uint16_t ss = m.regs->ss;
  for (;;) {
    const auto second = static_cast<std::uint16_t>((m.rd16(ss, kVblankCounter) >> 5) & 1);
    m.regs->dx = static_cast<std::uint16_t>(0x2FF3 + second * 4);
    m.regs->ax = 0;
    m.regs->bx = 0x7CD0;
    if (!library(m, set_sprite_16x16_core) || !library(m, dma_sprite_table_core)) return false;
    if (!scene::wait_vblank(m) || !library(m, dma_palettes_core)) return false;
    display(m, 0x05, 0xF1);
    m.set_al(0);
    m.out8(0x05, 0);
    m.set_al(4);
    m.out8(0x06, 4);
    if (!scene::read_keypad(m)) return false;
    if ((m.rd8(ss, kNewKeys) & kKeyA) != 0) return true;
  }
}

bool show_ending_picture(Machine& m) {
  if (!fade_everything_out(m) || !wait_frames(m, 75) || !draw_ending_picture(m)) return false;
  hooks::emit(hooks::Event::ending_sequence, m, {1, 0, 0});
  if (!counted(m, 16, [&](std::uint16_t) {
        if (!palette_step(m, palette_step_up_toward_core, 0, 1) || !scene::wait_vblank(m) ||
            !library(m, dma_palettes_core)) {
          return false;
        }
        display(m, 0x01, 0xF1);
        m.set_al(0x32);
        m.out8(0x07, 0x32);
        return true;
      })) {
    return false;
  }
  if (!wait_for_a(m)) return false;
  // Only palette 0, the picture's, darkens: the prompt goes with the sprites switched off.
  if (!counted(m, 16, [&](std::uint16_t) {
        if (!palette_step(m, darken_palette_step_core, 0, 1) || !scene::wait_vblank(m) ||
            !library(m, dma_palettes_core)) {
          return false;
        }
        display(m, 0x01, 0xF1);
        return true;
      })) {
    return false;
  }
  hooks::emit(hooks::Event::ending_sequence, m, {0, 0, 0});
  return true;
}

}  // namespace

void prepare_intro_scene_sequence_core(Machine& m) {
  if (!fill_screen_map(m, kPictureMap, kClearedPictureMap)) return;
  m.regs->ax = 0;
  set_window(m, 0, 0);
  m.wr8(m.regs->ss, kWindowDisplay, 1);
  m.wr16(m.regs->ss, kPictureIndex, 0);
}

void prepare_intro_scene_sequence(Machine& m) {
  prepare_intro_scene_sequence_core(m);
  near_return_in_scene_bank(m);
}

void play_intro_scene_sequence_core(Machine& m) {
  if (!show_picture(m)) return;
  const std::uint16_t ss = m.regs->ss;
  m.wr16(ss, kPictureIndex,
         computed::increment<std::uint16_t>(m, m.rd16(ss, kPictureIndex), false));
}

void play_intro_scene_sequence(Machine& m) {
  play_intro_scene_sequence_core(m);
  near_return_in_scene_bank(m);
}

// The panel stays on screen map 3 after the command.
void show_intro_completion_panel_core(Machine& m) {
  map_bank(m, kEndingBank);
  if (!load_from(m, kGraphicsSegment, 0x27F0, 0x100, 33, 0x27D0, 15, kTargetPalettes)) return;
  m.regs->ax = kPictureMap;
  m.regs->bx = 0x0D0A;
  m.regs->cx = 0x030F;
  m.regs->si = 0x2C10;
  m.regs->dx = kPictureTiles;
  if (!library(m, draw_tilemap_offset_core)) return;
  if (!fill_palettes(m, 15, 1, 0, kWorkingPalettes)) return;
  (void)counted(m, 16, [&](std::uint16_t) {
    if (!palette_step(m, palette_step_up_toward_core, 15, 1)) return false;
    m.regs->cx = 4;
    return field(m, wait_field_frames_core);
  });
}

void show_intro_completion_panel(Machine& m) {
  show_intro_completion_panel_core(m);
  near_return_in_scene_bank(m);
}

// The menu is entered as by a far jump with the main routine's address pushed: its return
// lands there, and `main`'s adapter starts the game over in a new session generation.
void run_ending_menu_sequence_core(Machine& m) {
  if (!show_ending_picture(m)) return;
  if (!wait_frames(m, 30)) return;
  m.wr8(m.regs->ss, kEndingSeen, 1);
  m.regs->ax = 0;
  m.regs->bx = kEndingMenuCategory;
  m.regs->cs = kLibrarySegmentOfMain;
  open_party_menu_core(m);
  if (m.regs->cs == kLibrarySegmentOfMain) m.regs->ip = kMainOffset;
}

// The field menu's texts are needed at the end: without them the cartridge's code runs instead.
void run_ending_menu_sequence(Machine& m) {
  if (!field_menu_texts_or_decline(m)) return;
  run_ending_menu_sequence_core(m);
}

}  // namespace tamrok::game
