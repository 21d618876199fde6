// The frozen field display of the town services: the two screen maps unscrolled, twelve sprites
// freed at the front of the sprite table with the field's sprites kept in order behind them, the
// host told where the field was scrolled, and everything put back when the service closes; and
// both routines against their stand-ins.

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "game/rig/hook_recorder.h"
#include "game/routines/town/services/routines.h"
#include "game/routines/town/services/town_cases.h"

namespace tamrok::test {
namespace {

using town::World;

constexpr std::uint16_t kSaveEntry = 0xD000;
constexpr std::uint16_t kRestoreEntry = 0xD004;

// A field on screen: `sprites` sprites with distinct entries, both maps and both palettes sets
// patterned, the maps scrolled as given.
void field(emu::Wsc& wsc, std::uint8_t sprites, std::uint16_t scroll_zero,
           std::uint16_t scroll_one) {
  for (std::uint32_t at = 0x1000; at < 0x3000; ++at) {
    wsc.ram[at] = static_cast<std::uint8_t>(at * 5 + (at >> 8));
  }
  for (std::uint32_t at = 0xC000; at < 0xC800; ++at) {
    wsc.ram[at] = static_cast<std::uint8_t>(at * 3 + 1);
  }
  wsc.out8(0x06, sprites);
  wsc.out8(0x10, static_cast<std::uint8_t>(scroll_zero));
  wsc.out8(0x11, static_cast<std::uint8_t>(scroll_zero >> 8));
  wsc.out8(0x12, static_cast<std::uint8_t>(scroll_one));
  wsc.out8(0x13, static_cast<std::uint8_t>(scroll_one >> 8));
  wsc.ram[0xC808] = 3;
  wsc.ram[0xC809] = 0;
}

TEST(FieldDisplayForMenus, FreezesTheFieldFreesTwelveSpritesAndPutsItAllBack) {
  World w;
  field(w.rig.wsc(), 20, 0x1018, 0x2028);
  std::vector<std::uint8_t> sprites(0x200), palettes(0x200), screens(0x1000);
  for (int i = 0; i < 0x200; ++i) {
    sprites[i] = w.rig.ram8(static_cast<std::uint16_t>(0xC000 + i));
    palettes[i] = w.rig.ram8(static_cast<std::uint16_t>(0xC400 + i));
  }
  for (int i = 0; i < 0x1000; ++i) screens[i] = w.rig.ram8(static_cast<std::uint16_t>(0x1000 + i));
  HookRecorder hooks(w.rig.session());

  ASSERT_TRUE(w.call(kSaveEntry, 5));
  EXPECT_EQ(w.rig.wsc().in8(0x06), 32) << "sprite count while the service is open";
  EXPECT_EQ(w.rig.ram8(game::kFieldSpriteCount), 20) << "the field's saved sprite count";
  EXPECT_EQ(w.rig.ram16(0xC808), 40) << "key repeat countdown";
  for (const std::uint8_t port : {0x10, 0x11, 0x12, 0x13}) {
    EXPECT_EQ(w.rig.wsc().in8(port), port % 2 == 0 ? 8 : 0)
        << "scroll port 0x" << std::hex << +port;
  }
  for (int k = 0; k < 20; ++k) {
    for (int b = 0; b < 4; ++b) {
      EXPECT_EQ(w.rig.ram8(static_cast<std::uint16_t>(0xC030 + 4 * k + b)), sprites[4 * k + b])
          << "field sprite " << k << " moved to sprite " << 12 + k << ", byte " << b;
    }
  }
  for (int s = 0; s < 12; ++s) {
    const auto at = static_cast<std::uint16_t>(0xC000 + 4 * s);
    EXPECT_EQ(w.rig.ram16(at), 0x3FFB + s % 4) << "menu sprite " << s << " tile";
    EXPECT_EQ(w.rig.ram8(at + 2), s % 4 < 2 ? 0x00 : 0x08) << "menu sprite " << s << " y";
    EXPECT_EQ(w.rig.ram8(at + 3), s % 2 == 0 ? 0xE0 : 0xE8) << "menu sprite " << s << " parked x";
  }
  // Screen map 0 scrolled to x 0x18, y 0x10: the view starts two cells right and two down,
  // shown unscrolled (the scroll ports now hold x 8); screen map 1 at x 0x28, y 0x20 four cells
  // right and four down.
  EXPECT_EQ(w.cell(0, 0, 0), screens[2 * 64 + 2 * 2] | screens[2 * 64 + 2 * 2 + 1] << 8);
  EXPECT_EQ(w.cell(1, 0, 0),
            screens[0x800 + 4 * 64 + 4 * 2] | screens[0x800 + 4 * 64 + 4 * 2 + 1] << 8);
  EXPECT_EQ(w.rig.ram16(0x2000), w.cell(0, 0, 0)) << "the frozen copy of screen map 0";
  const auto saved = hooks.events(game::hooks::Event::field_menu_display_saved);
  ASSERT_EQ(saved.size(), 1u) << hooks.describe();
  EXPECT_EQ(saved[0].args.a, 0x1018);
  EXPECT_EQ(saved[0].args.b, 0x2028);

  // The menu draws over everything; the restore brings the field back.
  for (std::uint32_t at = 0xC000; at < 0xC200; ++at) w.rig.wsc().ram[at] = 0x55;
  for (std::uint32_t at = 0xC400; at < 0xC600; ++at) w.rig.wsc().ram[at] = 0x66;
  w.rig.cpu().ds = w.rig.cpu().es = 0;
  ASSERT_TRUE(w.call(kRestoreEntry, 2));
  EXPECT_EQ(w.rig.wsc().in8(0x06), 20) << "sprite count after the service";
  for (int i = 0; i < 0x200; ++i) {
    ASSERT_EQ(w.rig.ram8(static_cast<std::uint16_t>(0xC000 + i)), sprites[i])
        << "sprite byte " << i;
    ASSERT_EQ(w.rig.ram8(static_cast<std::uint16_t>(0xC400 + i)), palettes[i])
        << "palette byte " << i;
  }
  EXPECT_EQ(w.cell(0, 0, 0), w.rig.ram16(0x2000)) << "screen map 0 the frozen view again";
  EXPECT_EQ(w.rig.wsc().in8(0x10), 8) << "the scroll stays unscrolled";
}

TEST(FieldDisplayForMenusAgainstRom, StandInCases) {
  struct Case {
    std::string what;
    std::uint32_t address;
    std::uint8_t sprites;
    std::uint16_t scroll_zero, scroll_one;
  };
  const Case cases[] = {
      {"save, 20 field sprites", 0x3490CD, 20, 0x1018, 0x0808},
      {"save, no field sprites", 0x3490CD, 0, 0x0008, 0xF0F4},
      {"save, 128 field sprites (the moved ones reach the saved table)", 0x3490CD, 128, 0x8877,
       0x0100},
      {"restore", 0x349195, 20, 0x0008, 0x0008},
  };
  for (const Case& k : cases) {
    const bool save = k.address == 0x3490CD;
    std::vector<ExpectedHook> hooks;
    if (save) {
      hooks.push_back({HookRecorder::Kind::event, 3, {k.scroll_zero, k.scroll_one, 0}});
    }
    DiffCase c = town::town_case(
        k.address, save, {town::kWaitVblank, town::kSetSprite16, town::kCopyWrappedView},
        [k](emu::Wsc& wsc) {
          field(wsc, k.sprites, k.scroll_zero, k.scroll_one);
          wsc.ram[game::kFieldSpriteCount] = 7;
        },
        hooks);
    SCOPED_TRACE(k.what + " (stand-in)");
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
