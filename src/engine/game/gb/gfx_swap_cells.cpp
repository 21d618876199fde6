// The field cells the game drew, as the graphics swap records them: one record per 16 × 16 cell
// keyed by the screen-1 address of its top-left tile word, moved when a menu re-lays the field,
// and read back by the world view as the tile words each cell still shows.

#include <array>
#include <cstdint>
#include <map>

#include "emu/wsc/wsc.h"
#include "game/gb/gfx_swap.h"
#include "game/runtime/machine.h"

namespace tamrok::game {
namespace {

constexpr std::uint16_t kMapNumber = 0xD0DC;  // the field map the game shows
constexpr std::uint16_t kScreen1Map = 0x1000;
constexpr std::uint16_t kScreen2Offset = 0x800;
// A cell's four words: top-left, top-right, bottom-left, bottom-right.
constexpr std::array<std::uint16_t, 4> kQuarterOffsets = {0, 2, 0x40, 0x42};

std::uint16_t ram_word(const emu::Wsc& wsc, std::uint16_t address) {
  const auto next = static_cast<std::uint16_t>(address + 1);
  return static_cast<std::uint16_t>(wsc.ram[address] | wsc.ram[next] << 8);
}

std::uint16_t quarter(std::uint16_t key, int k) {
  return static_cast<std::uint16_t>(key + kQuarterOffsets[static_cast<std::size_t>(k)]);
}

}  // namespace

void GfxSwap::field_cell_hook(Machine& m, std::uint16_t address, std::uint8_t metatile,
                              int attribute, int x, int y) {
  GfxSwap* swap = active_;
  if (swap == nullptr) return;
  // Recorded whatever the level, so that switching to "GB" mid-map shows the whole field.
  const emu::Wsc& wsc = *m.wsc;
  const int map = wsc.ram[kMapNumber];
  if (swap->drawn_cells_wsc != &wsc || swap->drawn_cells_map != map) {
    swap->drawn_cells.clear();
    swap->drawn_cells_wsc = &wsc;
    swap->drawn_cells_map = map;
  }
  FieldCell& cell = swap->drawn_cells[address];
  cell.metatile = metatile;
  cell.attribute = attribute;
  cell.x = x;
  cell.y = y;
  for (int k = 0; k < 4; ++k) {
    const std::uint16_t at = quarter(address, k);
    const std::uint16_t word = ram_word(wsc, at);
    cell.words[static_cast<std::size_t>(k)] = word;
    cell.same[static_cast<std::size_t>(k)] =
        ram_word(wsc, static_cast<std::uint16_t>(at + kScreen2Offset)) == word ? 1 : 0;
  }
}

void GfxSwap::on_field_display_saved(emu::Wsc& wsc, const hooks::Args& args) {
  if (drawn_cells_wsc != &wsc) return;
  // The menu re-lays the visible field at the map origin: every recorded cell moves by the
  // scroll it had, in whole cells (the x scroll runs 8 pixels ahead of the cells).
  const int x_scroll = args.a & 0xFF;
  const int y_scroll = (args.a >> 8) & 0xFF;
  const int x_shift = 2 * (((x_scroll - 8) & 0xFF) / 16);
  const int y_shift = 2 * (y_scroll / 16);
  // Screen 2 only still shows the same words where it scrolled with screen 1.
  const bool screens_together = args.a == args.b;
  std::map<std::uint16_t, FieldCell> moved;
  for (const auto& [key, cell] : drawn_cells) {
    const int f = key - kScreen1Map;
    const int column = (f / 2) % 32;
    const int row = f / 64;
    const int new_column = (column - x_shift + 32) % 32;
    const int new_row = (row - y_shift + 32) % 32;
    FieldCell& to = moved[static_cast<std::uint16_t>(kScreen1Map + 64 * new_row + 2 * new_column)];
    to = cell;
    if (!screens_together) to.same.fill(0);
  }
  drawn_cells = std::move(moved);
  if (enabled && wsc.second_ram != nullptr) {
    Machine m = Machine::of(wsc);
    shadow_field(m);
  }
}

std::map<int, std::uint64_t> GfxSwap::field_world_words(const emu::Wsc& wsc) {
  FieldWords found;
  field_world_words_into(wsc, found);
  return field_words_map(found);
}

void GfxSwap::field_world_words_into(const emu::Wsc& wsc, FieldWords& words) {
  words.clear();
  const GfxSwap* swap = active_;
  if (swap == nullptr || swap->drawn_cells_wsc != &wsc ||
      swap->drawn_cells_map != wsc.ram[kMapNumber]) {
    return;
  }
  constexpr std::uint16_t kSecondBank = 0x2000;
  constexpr std::uint16_t kHighPalettes = 0x1800;  // palettes 4-15
  for (const auto& [key, cell] : swap->drawn_cells) {
    if (cell.x < -8 || cell.x > 71 || cell.y < -8 || cell.y > 71) continue;
    std::uint64_t packed = 0;
    bool shown = true;
    for (int k = 0; k < 4 && shown; ++k) {
      const std::uint16_t word = ram_word(wsc, quarter(key, k));
      shown = (word & kSecondBank) != 0 && (word & kHighPalettes) == 0 &&
              word == cell.words[static_cast<std::size_t>(k)];
      packed |= static_cast<std::uint64_t>(word) << (16 * k);
    }
    if (shown) words.emplace_back((cell.y + 8) * 80 + (cell.x + 8), packed);
  }
}

}  // namespace tamrok::game
