// The toolkit's lettering, bars and detail strip, and the readers of game data, as the host
// screens pay them every frame: each row of an inventory or battle screen is a text line, often
// with a token or a seal, a bar or an item row.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/text/token_art.h"
#include "game/ui/chrome/chrome.h"
#include "game/ui/detail_line.h"
#include "game/ui/readers/ui_readers.h"
#include "ui_screen.h"

namespace {

namespace game = tamrok::game;
using game::Chrome;
using tamrok::bench::Screen;

// Thirty characters with a button token (a 7-pixel icon) and a seal span.
constexpr std::u32string_view kLine = U"Press {A} for the {seal:red}red{/seal} seal";

game::TokenIcon button(const tamrok::TextToken& token) {
  game::TokenIcon icon;
  if (token.button < 0) return icon;
  icon.width = icon.height = 7;
  icon.pixels.assign(49, 1);
  return icon;
}

struct TokenArt {
  TokenArt() { game::set_token_art({&button, nullptr}); }
  ~TokenArt() { game::set_token_art({}); }
};

void BM_TextLineWithTokenAndSeal(benchmark::State& state) {
  TokenArt art;
  Screen s;
  for (auto _ : state) {
    Chrome c = s.chrome();
    c.text(kLine, 8, 20);
    benchmark::DoNotOptimize(s.picture.data());
  }
}
BENCHMARK(BM_TextLineWithTokenAndSeal)->Unit(benchmark::kMicrosecond);

void BM_TextWidthWithTokenAndSeal(benchmark::State& state) {
  TokenArt art;
  for (auto _ : state) benchmark::DoNotOptimize(Chrome::text_width(kLine));
}
BENCHMARK(BM_TextWidthWithTokenAndSeal);

// A window over the whole picture, as the save screen opens with, drawn over records that are
// empty already (a composition empties them first).
void BM_WindowOverThePicture(benchmark::State& state) {
  Screen s;
  for (auto _ : state) {
    Chrome c = s.chrome();
    c.window(0, 0, Chrome::kWidth, Chrome::kHeight, Chrome::Window::active);
    benchmark::DoNotOptimize(s.picture.data());
  }
}
BENCHMARK(BM_WindowOverThePicture)->Unit(benchmark::kMicrosecond);

void BM_LabelledBar(benchmark::State& state) {
  Screen s;
  for (auto _ : state) {
    Chrome c = s.chrome();
    s.text.bars.rects.clear();
    c.bar(40, 60, 48, 7, 123, 456, "123/456", Chrome::kPartyHp);
    benchmark::DoNotOptimize(s.picture.data());
  }
}
BENCHMARK(BM_LabelledBar)->Unit(benchmark::kMicrosecond);

void BM_DetailLineUnchanged(benchmark::State& state) {
  game::DetailLine line;
  const std::u32string label = U"Healing Potion";
  const std::u32string text = U"Restores a little of one member's hit points";
  std::uint64_t frame = 1000;
  line.update(frame, 3, label, text, 212);
  for (auto _ : state) {
    line.update(++frame, 3, label, text, 212);
    benchmark::DoNotOptimize(line.offset());
  }
}
BENCHMARK(BM_DetailLineUnchanged);

// Item 3's name, description and record; monster 0's picture of 6 × 6 cells. A 64 KiB cartridge
// shows the same bytes in every ROM segment, so the tables sit at their offsets.
std::vector<std::uint8_t> data_cartridge() {
  std::vector<std::uint8_t> rom(0x10000, 0xFF);
  for (int i = 0; i < 7; ++i) rom[0x4BE0 + 8 * 3 + i] = static_cast<std::uint8_t>(0x50 + i);
  for (int i = 0; i < 26; ++i) rom[0x53E0 + 27 * 3 + i] = static_cast<std::uint8_t>(0x60 + i);
  const std::uint8_t record[8] = {0, 0, 6, 0, 5, 0, 0, 0};
  for (int i = 0; i < 8; ++i) rom[0x43E0 + 8 * 3 + i] = record[i];
  rom[0x7878] = 1;
  rom[0x7879] = 0;
  const std::uint16_t bases[3] = {0x1000, 0x0800, 0x0A00};  // tiles, colours, cell map
  for (int i = 0; i < 3; ++i) {
    rom[6 + 2 * i] = static_cast<std::uint8_t>(bases[i]);
    rom[7 + 2 * i] = static_cast<std::uint8_t>(bases[i] >> 8);
  }
  rom[0x122] = 6;
  rom[0x123] = 6;
  for (int i = 0; i < 36; ++i) {
    rom[0x0A00 + 2 * i] = static_cast<std::uint8_t>(i);
    rom[0x0A01 + 2 * i] = 0;
  }
  return rom;
}

void BM_ItemRow(benchmark::State& state) {
  Screen s(data_cartridge());
  for (auto _ : state) benchmark::DoNotOptimize(game::item_row(*s.wsc, 3, 5, false));
}
BENCHMARK(BM_ItemRow)->Unit(benchmark::kMicrosecond);

void BM_MonsterPicture(benchmark::State& state) {
  Screen s(data_cartridge());
  game::Machine m = game::Machine::of(*s.wsc);
  for (auto _ : state) benchmark::DoNotOptimize(game::monster_picture(m, 0, false));
}
BENCHMARK(BM_MonsterPicture)->Unit(benchmark::kMicrosecond);

}  // namespace
