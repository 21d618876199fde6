// The growth review of the progress tab, bank 0x34 (0x3453D3): one creation type's detail screen
// with an eight-row cursor over its equipment descriptions; the Y keys page through the types of
// the row, landing on unlocked ones. Opened with A from the creation unlock browser.

#include "game/routines/menus/cursors/routines.h"
#include "game/routines/menus/field_menu/routines.h"
#include "game/routines/menus/library/routines.h"
#include "game/routines/menus/progress_tab/routines.h"
#include "game/routines/story/sound_driver.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {

namespace {

constexpr std::uint16_t kBank34Segment = 0x4000;
constexpr std::uint16_t kWaitVblank = 0x0009;
constexpr std::uint16_t kReadKeypad = 0x005C;
// Without its texts the detail screen is left to the cartridge's code.
constexpr std::uint32_t kDrawDetailScreen = 0x345661;
constexpr std::uint16_t kHeldKeys = 0xC806;
constexpr std::uint16_t kTypeColumn = 0xD843;
constexpr std::uint16_t kSlotCursor = 0xD845;
constexpr std::uint8_t kLastSlot = 7;
constexpr std::uint8_t kLastColumn = 5;

constexpr std::uint16_t kKeyB = 0x0008;
constexpr std::uint16_t kKeyA = 0x0004;
constexpr std::uint16_t kKeyX1 = 0x0010;
constexpr std::uint16_t kKeysX1X3 = 0x0050;
constexpr std::uint16_t kKeyY4 = 0x0800;
constexpr std::uint16_t kKeysY2Y4 = 0x0A00;

constexpr std::uint8_t kSoundLeave = 148;
constexpr std::int32_t kGrowthReviewScene = 6;

void sound(Machine& m, std::uint8_t effect) {
  m.regs->ax = effect;
  play_sound_effect_core(m, effect);
}

void draw_review(Machine& m) {
  draw_growth_review_cursor_core(m);
  if (creation_browser_texts_available(m)) {
    draw_creation_type_detail_screen_core(m);
  } else {
    m.call_near_at(kDrawDetailScreen);
  }
  draw_creation_item_description_core(m);
  dma_sprite_table_core(m);
  m.call_far(kBank34Segment, kWaitVblank);
  dma_palettes_core(m);
}

}  // namespace

void run_growth_review_menu_core(Machine& m) {
  hooks::emit(hooks::Event::progress_menu, m, hooks::scene_open(kGrowthReviewScene));
  UiSceneScope scene{&m, hooks::Event::progress_menu};
  m.regs->ds = 0;
  m.regs->ax = 0;
  for (;;) {
    draw_review(m);
    for (;;) {
      m.call_far(kBank34Segment, kReadKeypad);
      const std::uint16_t keys = m.rd16(m.regs->ss, kHeldKeys);
      m.regs->ax = keys;
      m.set_dl(kLastSlot);
      m.regs->si = kSlotCursor;
      if ((keys & kKeyB) != 0) {
        sound(m, kSoundLeave);
        draw_class_review_cursor_core(m);
        scene.dismiss();
        hooks::emit(hooks::Event::progress_menu, m, hooks::kSceneClose);
        return;
      }
      if ((keys & kKeyA) != 0) break;
      if ((keys & kKeysX1X3) != 0) {
        menu_move(m, (keys & kKeyX1) != 0, kLastSlot, m.regs->ss);
        draw_creation_item_description_core(m);
        sound(m, kSoundMove);
      } else if ((keys & kKeysY2Y4) != 0) {
        // The column moves first; the step then goes on in the same direction past locked types.
        m.set_dl(kLastColumn);
        m.regs->si = kTypeColumn;
        const bool back = (keys & kKeyY4) != 0;
        menu_move(m, back, kLastColumn, m.regs->ss);
        if (back) {
          select_previous_creation_type_core(m);
        } else {
          select_next_creation_type_core(m);
        }
        sound(m, kSoundMove);
        break;
      }
      draw_growth_review_cursor_core(m);
      menu_present(m);
    }
  }
}

void run_growth_review_menu(Machine& m) {
  run_growth_review_menu_core(m);
  if (m.regs->cs == kBank34Segment) computed::near_return(m);
}

}  // namespace tamrok::game
