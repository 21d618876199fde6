/*
 * Builds what the overlay tests run on: a made-up skin ROM, registered settings, an input with
 * fake devices and a software renderer. The constructor prepares all but the overlay, which a test
 * starts with init_overlay() and then steps with press(). Hooks write what the overlay reports
 * into fixture members for the tests to compare.
 */
#include "overlay_fixture.h"

namespace tamrok::test {

std::vector<std::uint8_t> options_rom() {
  std::vector<std::uint8_t> rom(ui::kSkinRomBytes, 0);
  for (int i = 0; i < 16; ++i) {
    // The low digit is i itself, so all 16 words differ: i = 5 gives 0xFA5, stored low byte first
    // as A5 0F.
    const unsigned word = ((3 * i) % 16) << 8 | (15 - i) << 4 | i;
    rom[ui::kSkinPaletteOffset + 2 * i] = word & 0xFF;
    rom[ui::kSkinPaletteOffset + 2 * i + 1] = word >> 8;
  }
  for (int t = 0; t < 256; ++t) {
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; x += 2) {
        // Two pixels share a byte, the left one in the high half. For t = 1, x = 2, y = 3 they are
        // 9 and 10, so byte 45 of the tiles is 0x9A.
        const int left = (t + x + 2 * y) % 16;
        const int right = (t + x + 1 + 2 * y) % 16;
        rom[ui::kSkinTilesOffset + t * 32 + y * 4 + x / 2] =
            static_cast<std::uint8_t>(left << 4 | right);
      }
    }
  }
  return rom;
}

OverlayTest::OverlayTest() {
  settings.register_all(config, false);
  bindings.swap_ab = settings.swap_ab;
  input = std::make_unique<ui::Input>(0, std::make_unique<FakeDevices>(devices));
  input->map = &bindings;
  surface = SDL_CreateSurface(480, 280, SDL_PIXELFORMAT_ABGR8888);
  // A failure here leaves renderer null, which init_overlay() reports, since ASSERT macros cannot
  // be used in a constructor.
  renderer = surface != nullptr ? SDL_CreateSoftwareRenderer(surface) : nullptr;
}

OverlayTest::~OverlayTest() {
  // The overlay was started with this renderer, and the renderer draws into the surface, so they
  // are released in that order.
  overlay.shutdown();
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  if (surface != nullptr) SDL_DestroySurface(surface);
}

ui::Overlay::Hooks OverlayTest::hooks() {
  ui::Overlay::Hooks h;
  h.setting_changed = [this](CVar& var) { changed.push_back(var.key); };
  h.reset_game = [this] { ++resets; };
  h.quit = [this] { ++quits; };
  h.closed = [this] { ++closes; };
  h.input = input.get();
  h.bindings = &bindings;
  return h;
}

void OverlayTest::init_overlay(ui::Overlay::Hooks with) {
  ASSERT_NE(renderer, nullptr) << SDL_GetError();
  ASSERT_TRUE(overlay.init(renderer, config, settings, std::move(with)));
  const std::vector<std::uint8_t> rom = options_rom();
  ASSERT_TRUE(overlay.build_skin(rom, {})) << SDL_GetError();
}

void OverlayTest::press(const std::string& action, float seconds) {
  ui::MenuActions a;
  a.up = action == "up";
  a.down = action == "down";
  a.left = action == "left";
  a.right = action == "right";
  a.confirm = action == "confirm";
  a.back = action == "back";
  a.prev_page = action == "prev";
  a.next_page = action == "next";
  a.clear = action == "clear";
  a.options = action == "options";
  overlay.frame(a, seconds);
}

}  // namespace tamrok::test
