// The host bestiary over the game's monster history routine on the party stand-ins: the host
// answers whether the history may open (from the members' kind bytes, whatever the game
// proposes), its state follows the routine's event as scripted keys drive it, and the
// compositor hands it the picture while it shows.

#include <gtest/gtest.h>

#include "game/routines/menus/party/party_cases.h"
#include "game/text/text_keys.h"
#include "game/ui/bestiary_screen/bestiary_ui.h"
#include "game/ui/chrome_scene.h"
#include "game/ui/compositor/host_picture.h"
#include "game/ui/inventory/screen_draws.h"

namespace tamrok::test {
namespace {

using party::Member;

constexpr std::uint32_t kCaller = 0x34FE00;  // CALL 0x8765, the done mark, a tight loop
constexpr std::uint16_t kDone = 0x3000;
constexpr std::uint32_t kWaitVblank = 0x340009;

std::vector<std::uint8_t> history_rom() {
  std::vector<std::uint8_t> rom = party::party_rom();
  const auto rel = static_cast<std::uint16_t>(0x8765 - ((kCaller & 0xFFFF) + 3));
  const std::uint8_t code[] = {0xE8,
                               static_cast<std::uint8_t>(rel),
                               static_cast<std::uint8_t>(rel >> 8),
                               0xC6,
                               0x06,
                               0x00,
                               0x30,
                               0x01,
                               0xEB,
                               0xFE};
  for (std::size_t i = 0; i < sizeof code; ++i) rom[kCaller + i] = code[i];
  rom[kWaitVblank] = 0xCB;  // retf: a frame is one keypad read
  return rom;
}

struct HistoryRun {
  GameRig rig{history_rom()};
  game::BestiaryUi ui;
  game::HostPicture host;

  explicit HistoryRun(std::array<std::uint8_t, 4> kinds) {
    emu::Wsc& wsc = rig.wsc();
    party::dirty_state(wsc);
    for (int i = 0; i < 4; ++i) {
      party::put_member(wsc, i,
                        Member{.race = 1, .hp = 9, .hp_max = 9, .equipment_flags = kinds[i]});
    }
    wsc.ram[0xD846] = 0;
    // The routine's texts (it leaves the screen to the cartridge without them).
    menu::load_key_text(wsc, game::text_keys::run_monster_history_menu_1, 0xE000, {0x41, 0xFF});
    menu::load_key_text(wsc, game::text_keys::run_monster_history_menu_2, 0xE010, {0x42, 0xFF});
    menu::load_key_text(wsc, game::text_keys::browse_bestiary_list_1, 0xE060, {0x47, 0xFF});
    for (int k = 0; k < 4; ++k) {
      menu::load_key_text(
          wsc, static_cast<game::TextKey>(game::text_keys::draw_monster_history_screen_1 + k),
          static_cast<std::uint16_t>(0xE020 + 16 * k), {static_cast<std::uint8_t>(0x43 + k), 0xFF});
    }
    ui.install(wsc);
    game::HostPicture::Screens screens;
    screens.bestiary = &ui;
    host.install(wsc, screens);
    rig.install_named({"read_keypad", "run_monster_history_menu"});
    rig.start_at(0x4000, kCaller & 0xFFFF);
    wsc.out8(0x60, 0x80);
  }
  void run_frames(int n) {
    for (int i = 0; i < n && rig.ram8(kDone) != 1; ++i) {
      rig.run_frames(1);
      ui.frame(rig.wsc());
      host.frame(rig.wsc());
    }
  }
  // The screen that owns the picture, drawn with the game's window art in place.
  void draw_owner() {
    emu::Wsc& wsc = rig.wsc();
    for (int t = 0; t < 9; ++t) {
      const auto bytes = tile_bytes(kWindowArt[static_cast<std::size_t>(t)]);
      for (int i = 0; i < 32; ++i)
        wsc.ram[kArtAddress + 32 * t + i] = bytes[static_cast<std::size_t>(i)];
    }
    ASSERT_EQ(host.owner(), game::HostPicture::kBestiary);
    host.screens().bestiary->picture(wsc, emu::kColorPlain, false);
  }
};

TEST(BestiaryRun, TheHostDecidesAndFollowsTheHistory) {
  struct Case {
    const char* what;
    std::array<std::uint8_t, 4> kinds;
    int state;     // while the routine shows
    int window_y;  // a window only that page has
  };
  // Kind 0x47: a member with a history. A kind byte of 0xFF has bit 6 set, so the game
  // proposes to open; the host refuses, as nobody has a history.
  const Case cases[] = {
      {"member 2 has a history", {0x00, 0x00, 0x47, 0x00}, 1, 40},
      {"a kind byte of 0xFF is no history", {0xFF, 0x3F, 0x80, 0x00}, 3, 96},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HistoryRun r(c.kinds);
    r.rig.script_keys({{0, 0}, {8, emu::Wsc::kKeyB}, {9, 0}});
    r.run_frames(6);
    EXPECT_EQ(r.ui.state, c.state);
    {
      ScreenDraws draws;
      r.draw_owner();
      EXPECT_TRUE(draws.has(kWindowDraw, 0, c.window_y));
    }
    r.run_frames(60);
    EXPECT_EQ(r.rig.ram8(kDone), 1) << "B left the screen";
    EXPECT_EQ(r.ui.state, 0);
    EXPECT_FALSE(r.ui.up());
  }
}

}  // namespace
}  // namespace tamrok::test
