// The battle-effect capture: an 8,000-frame warm-up into the RIVIRUDOZ mode, saved once, then
// every effect played from that state by a near call of the game's effect player.

#include "game/gb/effect_capture.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

#include "core/debug_log.h"
#include "emu/display/frame_layers.h"
#include "game/gb/gb_layout.h"

namespace tamrok::game {
namespace gb {
namespace {

// Measures what an effect does to the screen by painting a known background, letting the game draw
// over it and reading the layers back pixel by pixel. extract_gb_battle_effects picks effect
// numbers from the action records and, for each, restores the warm snapshot, then plants the
// background in RAM and the call in the CPU registers. A step callback notices the return, while
// effect_frame turns each frame into sprite pixels and line records. These become one PNG per
// effect and rows in a shared CSV. The tiles and map cells of prepare_ram and the arithmetic of
// effect_frame must agree, or the measured shifts are wrong.
constexpr int kWarmUpFrames = 8000;
constexpr float kWarmUpShare = 0.6f;
constexpr std::uint64_t kBatteryRam = 0x8000;

// From its frame on, the held keys take the value, until the next entry.
constexpr std::pair<int, std::uint16_t> kInputScript[] = {
    {600, 0x02},  {606, 0},  {1200, 0x04}, {1206, 0}, {1300, 0x40}, {1306, 0},
    {1340, 0x40}, {1346, 0}, {1500, 0x04}, {1506, 0}, {2100, 0x04}, {2106, 0},
    {4400, 0x04}, {4406, 0}, {4700, 0x04}, {4706, 0}, {5300, 0x04}, {5306, 0},
    {5360, 0x02}, {5366, 0}, {6300, 0x40}, {6400, 0}, {6500, 0x40}, {6600, 0},
    {6700, 0x20}, {6800, 0}, {6900, 0x20}, {7000, 0}, {7100, 0x20}, {7200, 0},
    {7300, 0x10}, {7400, 0}};

// The effect player, called near with AX = the effect number.
constexpr std::uint16_t kPlayerSegment = 0xF000;
constexpr std::uint16_t kPlayerOffset = 0x8B1E;
constexpr std::uint16_t kReturnOffset = 0xFFFF;
constexpr std::uint16_t kStack = 0xFD00;

// The pattern background: tiles 128-287 on screen 2's map rows 0-7, columns 4-23.
constexpr int kFirstPatternTile = 128;
constexpr int kPatternTiles = 160;
constexpr int kCanvasLeft = 32;
constexpr int kCanvasRight = 191;

const char* const kColourError = "RIVIRUDOZ effect produced a non-GB color";
const char* const kBoundError = "RIVIRUDOZ effect extraction exceeded its frame bound";

// Turns a 12-bit colour into a grey from 0 (white) to 3 (black). Any other colour throws, which
// ends the whole extraction rather than recording a near match.
int shade(std::uint16_t colour) {
  switch (colour) {
    case 0xFFF:
      return 0;
    case 0xAAA:
      return 1;
    case 0x555:
      return 2;
    case 0x000:
      return 3;
    default:
      throw GbExtractError(kColourError);
  }
}

// Has to run after the snapshot is restored, or the restored RAM would replace the pattern and the
// variables set here.
void prepare_ram(emu::Wsc& wsc, int action) {
  for (int n = kFirstPatternTile; n < kFirstPatternTile + kPatternTiles; ++n) {
    for (int i = 0; i < 16; i += 2) {
      // A tile row is two plane bytes, 0x55 for bit 0 and 0x33 for bit 1, so its pixels read 0, 1,
      // 2, 3, 0, 1, 2, 3 from the left. A few neighbouring pixels are thus enough for effect_frame
      // to learn the grey of all four colours.
      wsc.ram[static_cast<std::size_t>(0x2000 + 16 * n + i)] = 0x55;
      wsc.ram[static_cast<std::size_t>(0x2000 + 16 * n + i + 1)] = 0x33;
    }
  }
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 20; ++c) {
      const int tile = kFirstPatternTile + 20 * r + c;
      const std::size_t at = static_cast<std::size_t>(0x1808 + 64 * r + 2 * c);
      wsc.ram[at] = static_cast<std::uint8_t>(tile);
      // Tile numbers pass 255, so bit 8 goes into the second byte: tile 287 is stored as 0x1F,
      // 0x01. The other bits of that byte stay 0, which leaves the pattern unflipped.
      wsc.ram[at + 1] = static_cast<std::uint8_t>(tile >> 8);
    }
  }
  wsc.ram[0xD3EA] = 1;
  wsc.ram[0xD3EC] = 0xFF;
  wsc.ram[0xD3EE] = 0xFF;
  wsc.ram[0xF0B1] = 4;
  wsc.ram[0xF0B2] = static_cast<std::uint8_t>(action);
  wsc.ram[kStack] = 0xFF;  // the return address
  wsc.ram[kStack + 1] = 0xFF;
}

// Sets the registers as a near call would leave them. SP points at the return address stored by
// prepare_ram, so the player's last near return loads IP with 0xFFFF while CS stays 0xF000. Flags
// 0x0202 keep interrupts enabled.
void prepare_cpu(emu::Wsc& wsc, int effect) {
  emu::V30MZ& cpu = wsc.cpu;
  cpu.ax = static_cast<std::uint16_t>(effect);
  cpu.sp = kStack;
  cpu.es = 0;
  cpu.cs = kPlayerSegment;
  cpu.ss = 0;
  cpu.ds = 0;
  cpu.ip = kPlayerOffset;
  cpu.flags = 0x0202;
  cpu.halted = false;
  // As after a native: CS:IP moved behind the prefetch queue's back.
  cpu.expected_fetch = emu::V30MZ::kNoFetch;
  cpu.queue_flushed = true;
}

std::string sheet_name(int effect) {
  return "gb/effect_" + std::to_string(effect) + ".png";
}

IndexedImage sheet_of(const std::vector<EffectFrame>& frames) {
  constexpr int kPerRow = 8;
  // Rounds up: 9 frames give (9 + 7) / 8 = 2 sheet rows, and the seven cells left over stay 0, the
  // value for no sprite.
  const int rows = static_cast<int>((frames.size() + kPerRow - 1) / kPerRow);
  IndexedImage sheet{
      224 * kPerRow, kEffectLines * rows,
      std::vector<std::uint8_t>(static_cast<std::size_t>(224 * kPerRow * kEffectLines * rows))};
  for (std::size_t f = 0; f < frames.size(); ++f) {
    const int left = 224 * static_cast<int>(f % kPerRow);
    const int top = kEffectLines * static_cast<int>(f / kPerRow);
    for (int y = 0; y < kEffectLines; ++y) {
      std::copy_n(&frames[f].image[static_cast<std::size_t>(224 * y)], 224,
                  &sheet.pixels[static_cast<std::size_t>((top + y) * sheet.width + left)]);
    }
  }
  return sheet;
}

void append_rows(int effect, const std::vector<EffectFrame>& frames, std::string& rows) {
  for (std::size_t f = 0; f < frames.size(); ++f) {
    const auto& lines = frames[f].lines;
    for (int first = 0; first < kEffectLines;) {
      int last = first;
      while (last + 1 < kEffectLines &&
             lines[static_cast<std::size_t>(last + 1)] == lines[static_cast<std::size_t>(first)]) {
        ++last;
      }
      const EffectLine& line = lines[static_cast<std::size_t>(first)];
      rows += std::to_string(effect) + "," + std::to_string(f) + "," + std::to_string(first) + "," +
              std::to_string(last) + "," + std::to_string(line.dx) + "," + std::to_string(line.dy) +
              "," + std::to_string(line.fill);
      for (const std::uint8_t c : line.c) rows += "," + std::to_string(c);
      rows += "\n";
      first = last + 1;
    }
  }
}

}  // namespace

void effect_frame(const emu::Wsc& wsc, EffectFrame& frame) {
  frame = EffectFrame{};
  const emu::FrameLayers& layers = *wsc.layers[emu::kSlotMain];
  const auto present = [](const emu::LayerPixel& p) {
    return (p.flags & emu::LayerPixel::kPresent) != 0;
  };
  for (int y = 0; y < kEffectLines; ++y) {
    EffectLine& line = frame.lines[static_cast<std::size_t>(y)];
    // The (dx, dy) pairs of the line's pattern pixels with their counts; a line shows few.
    struct Pair {
      int dx;
      int dy;
      int count;
    };
    std::vector<Pair> pairs;
    int edge_shade = 0;
    for (int x = kCanvasLeft; x <= kCanvasRight; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * 224 + x);
      const emu::LayerPixel* front = &layers.planes[emu::kPlaneBackdrop][i];
      // Goes from the frontmost plane back to screen 1 and stops at the first pixel present; the
      // backdrop is kept when there is none.
      for (int plane = emu::kPlaneHostSprites; plane >= emu::kPlaneScreen1; --plane) {
        if (present(layers.planes[static_cast<std::size_t>(plane)][i])) {
          front = &layers.planes[static_cast<std::size_t>(plane)][i];
          break;
        }
      }
      // A sprite pixel hidden behind a screen is not in front and leaves 0. The added 1 keeps
      // white (1) apart from no sprite (0).
      if (front->sprite != emu::LayerPixel::kNoSprite) {
        frame.image[i] = static_cast<std::uint8_t>(shade(front->colour) + 1);
      }
      // The background is looked up without regard to sprites, so a line's shift and greys are
      // measured even where a sprite covers it.
      int screen = emu::kPlaneBackdrop;
      if (present(layers.planes[emu::kPlaneScreen2][i])) {
        screen = emu::kPlaneScreen2;
      } else if (present(layers.planes[emu::kPlaneScreen1][i])) {
        screen = emu::kPlaneScreen1;
      }
      const emu::LayerPixel& back = layers.planes[static_cast<std::size_t>(screen)][i];
      const int s = shade(back.colour);
      if (x == kCanvasRight) edge_shade = s;
      const int t = back.tile - kFirstPatternTile;
      if (t < 0 || t >= kPatternTiles) continue;
      // Screen 2 scrolls by ports 0x12 and 0x13; screen 1 and the backdrop by 0x10 and 0x11.
      const int port = screen == emu::kPlaneScreen2 ? 0x12 : 0x10;
      const auto& ports = layers.line_ports[static_cast<std::size_t>(y)];
      // The scroll gives the pixel's place inside its tile. A flipped tile counts from the
      // opposite edge, 7 - ix, which is ix ^ 7 for 0-7.
      int ix = (x + ports[static_cast<std::size_t>(port)]) % 8;
      int iy = (y + ports[static_cast<std::size_t>(port + 1)]) % 8;
      if (back.flags & emu::LayerPixel::kHFlip) ix ^= 7;
      if (back.flags & emu::LayerPixel::kVFlip) iy ^= 7;
      // Place in the pattern minus place on the canvas. With a horizontal scroll of 1, x = 50
      // shows tile 150 (t = 22, column 2) at ix = 51 % 8 = 3, so dx = 8 x 2 + 3 - 18 = 1.
      const int dx = 8 * (t % 20) + ix - (x - kCanvasLeft);
      const int dy = 8 * (t / 20) + iy - y;
      const auto same = [dx, dy](const Pair& p) { return p.dx == dx && p.dy == dy; };
      if (const auto found = std::find_if(pairs.begin(), pairs.end(), same); found != pairs.end()) {
        ++found->count;
      } else {
        pairs.push_back({dx, dy, 1});
      }
      line.c[back.pixel & 3] = static_cast<std::uint8_t>(s);
    }
    if (pairs.empty()) {
      // The grey at column 191 stands for the whole line; dx, dy and c keep their defaults.
      line.fill = edge_shade;
      continue;
    }
    // The most frequent pair; on a tie the lowest dx, then the lowest dy.
    const Pair* best = &pairs.front();
    for (const Pair& p : pairs) {
      if (p.count > best->count ||
          (p.count == best->count && std::pair(p.dx, p.dy) < std::pair(best->dx, best->dy))) {
        best = &p;
      }
    }
    line.dx = best->dx;
    line.dy = best->dy;
  }
}

}  // namespace gb

GbFiles extract_gb_battle_effects(const std::vector<std::uint8_t>& rom,
                                  const GbProgress& progress) {
  gb::check_image(rom);
  GbFiles files;
  auto wsc = std::make_unique<emu::Wsc>(rom, gb::kBatteryRam);
  // No picture is read during the warm-up; drawing is switched on again for each effect.
  wsc->render_enabled = false;
  std::size_t script = 0;
  for (int frame = 0; frame < gb::kWarmUpFrames; ++frame) {
    // The entries must stand in ascending frame order: the scan waits for the current one and does
    // not look past it.
    while (script < std::size(gb::kInputScript) && gb::kInputScript[script].first == frame) {
      wsc->keys = gb::kInputScript[script++].second;
    }
    wsc->run_frame();
    if ((frame + 1) % 100 == 0 && progress) {
      progress(static_cast<float>(frame + 1) * gb::kWarmUpShare / gb::kWarmUpFrames);
    }
  }
  const emu::Wsc::Snapshot warm = wsc->snapshot();

  std::string actions = "action,effect,flags\n";
  std::map<int, int> effects;  // effect number → the lowest action naming it
  for (int a = 0; a < 256; ++a) {
    const std::uint32_t record = gb::kActions + 8u * static_cast<std::uint32_t>(a);
    const int flags = rom[record + 1];
    const int effect = rom[record + 6];
    actions +=
        std::to_string(a) + "," + std::to_string(effect) + "," + std::to_string(flags) + "\n";
    // Since a rises and emplace leaves an existing key alone, the first action found stays.
    // Records without flag 0x80 or with effect 0 still appear in the CSV but are not played.
    if ((flags & 0x80) != 0 && effect != 0) effects.emplace(effect, a);
  }
  files["gb/effect_actions.csv"] = gb::to_bytes(actions);

  std::string rows = "effect,frame,first,last,dx,dy,fill,c0,c1,c2,c3\n";
  std::size_t position = 0;
  for (const auto& [effect, action] : effects) {
    if (progress) {
      // Reported before the effect runs: with 50 effects, position 25 gives 0.6 + 0.4 x 25 / 50 =
      // 0.8.
      progress(gb::kWarmUpShare +
               (1.0f - gb::kWarmUpShare) * static_cast<float>(position) / effects.size());
    }
    ++position;
    wsc->restore(warm);
    // The callback of the previous effect refers to that pass's done, which no longer exists, so
    // it is dropped before the machine runs again.
    wsc->step_callback = nullptr;
    wsc->render_enabled = true;
    wsc->capture_layers(true, true);
    wsc->keys = 0;
    gb::prepare_ram(*wsc, action);
    gb::prepare_cpu(*wsc, effect);
    bool done = false;
    wsc->step_callback = [&done](emu::Wsc& machine) {
      if (machine.cpu.cs == gb::kPlayerSegment && machine.cpu.ip == gb::kReturnOffset) {
        done = true;
        machine.cpu.halted = true;
      }
    };
    std::vector<gb::EffectFrame> frames;
    do {
      // Tested before the next frame is run, so an effect may take exactly 2048 frames. The frame
      // in which the player returns is recorded as well.
      if (frames.size() == gb::kEffectFrameBound) throw GbExtractError(gb::kBoundError);
      wsc->run_frame();
      gb::effect_frame(*wsc, frames.emplace_back());
    } while (!done);
    files[gb::sheet_name(effect)] = encode_indexed_png(gb::sheet_of(frames), gb::kGreysKeyFirst);
    gb::append_rows(effect, frames, rows);
    // How long each effect ran on the handheld, for whoever checks an extraction: the log's.
    char line[48];
    std::snprintf(line, sizeof line, "GB effect %02X: %zu original frames", effect, frames.size());
    debug_log::info(line);
  }
  files["gb/effect_rows.csv"] = gb::to_bytes(rows);
  return files;
}

}  // namespace tamrok::game
