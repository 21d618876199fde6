// The title picture and the whole shared extraction. The Game Boy edition's title is not stored
// as art the host could read; the handheld game draws it itself in its RIVIRUDOZ mode, so a
// private machine plays the first steps of that mode's input and the picture is read off it.

#include <cstdlib>

#include "emu/wsc/wsc.h"
#include "game/gb/effect_capture.h"
#include "game/gb/gb_art.h"
#include "game/gb/gb_layout.h"

namespace tamrok::game {
namespace gb {
namespace {

// Battery-RAM bytes by the footer's save-type code 0-5.
constexpr std::uint64_t kSramSize[6] = {0, 8192, 32768, 131072, 262144, 524288};
// The grey levels of the handheld picture, lightest first.
constexpr int kLevels[4] = {240, 160, 80, 0};
constexpr int kTitleFrames = 2050;

std::uint16_t title_keys(int frame) {
  const auto within = [frame](int first) { return frame >= first && frame < first + 6; };
  if (within(600)) return emu::Wsc::kKeyStart;
  if (within(1200) || within(1500)) return emu::Wsc::kKeyA;
  if (within(1300) || within(1340)) return emu::Wsc::kKeyX3;
  return 0;
}

}  // namespace

void check_image(const std::vector<std::uint8_t>& rom) {
  // tamrok: the extraction reads fixed offsets of the supported cartridge and runs it on a
  // handheld machine; another image is refused instead of being read past its end.
  if (rom.size() < kMinRomSize) {
    throw GbExtractError("Game Boy art: the cartridge image is too short (" +
                         std::to_string(rom.size()) + " bytes)");
  }
  if ((rom.size() & (rom.size() - 1)) != 0) {
    throw GbExtractError("Game Boy art: the cartridge image's size (" + std::to_string(rom.size()) +
                         " bytes) is not a power of two");
  }
}

int title_level(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const int luma = (299 * r + 587 * g + 114 * b) / 1000;
  int best = 0;
  for (int i = 1; i < 4; ++i) {
    if (std::abs(luma - kLevels[i]) < std::abs(luma - kLevels[best])) best = i;
  }
  return best;
}

void add_title(const std::vector<std::uint8_t>& rom, GbFiles& out) {
  const std::uint8_t code = rom[rom.size() - 5];
  emu::Wsc wsc(rom, code < 6 ? kSramSize[code] : 0);
  // Only the last frame's picture is read, and drawing is all the renderer does: the frames
  // before it run undrawn.
  wsc.render_enabled = false;
  for (int frame = 0; frame < kTitleFrames; ++frame) {
    wsc.keys = title_keys(frame);
    wsc.render_enabled = frame == kTitleFrames - 1;
    wsc.run_frame();
  }
  const std::vector<std::uint32_t> picture =
      wsc.framebuffer_rgb(emu::kColorCorrected, false, false, false);
  IndexedImage title{224, 144, std::vector<std::uint8_t>(224 * 144, 0)};
  for (int y = 0; y < 80; ++y) {
    for (int x = 32; x < 192; ++x) {
      const std::uint32_t rgb = picture[static_cast<std::size_t>(y * 224 + x)];
      title.pixels[static_cast<std::size_t>(y * 224 + x)] = static_cast<std::uint8_t>(
          title_level(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                      static_cast<std::uint8_t>(rgb)));
    }
  }
  out["gb/title.png"] = encode_indexed_png(title, kGreys);
}

}  // namespace gb

GbFiles extract_gb_shared(const std::vector<std::uint8_t>& rom, const GbProgress& progress) {
  gb::check_image(rom);
  GbFiles files;
  gb::add_sprites(rom, files);
  gb::add_objects(rom, files);
  gb::add_font(rom, files);
  gb::add_monsters(rom, files);
  gb::add_title(rom, files);
  if (progress) progress(0.15f);
  GbProgress forward;
  if (progress) forward = [&progress](float p) { progress(0.15f + 0.85f * p); };
  // A name already present keeps its first content.
  files.merge(extract_gb_battle_effects(rom, forward));
  return files;
}

}  // namespace tamrok::game
