// Which ROM bytes the exported resources cover: regions, data tables and texts. A tool's view of
// what a mod can reach through files; bytes outside every resource are only reachable by patching.

#include "emu/wsc/wsc.h"
#include "game/data/regions.h"
#include "game/data/table_layout.h"
#include "game/text/text_keys.h"

namespace tamrok::game {
namespace {

// Bank 0x39's tables the text exports read (names and descriptions), as [first, last].
constexpr std::uint32_t kBank39Ranges[][2] = {
    {0x394BE0, 0x3953DF}, {0x3953E0, 0x396EDF}, {0x396FE0, 0x3976E7}};

// Marks [start, start + length), clipped to the image.
void cover(std::vector<bool>& covered, std::uint64_t start, std::uint64_t length) {
  const std::uint64_t end = std::min<std::uint64_t>(start + length, covered.size());
  for (std::uint64_t at = start; at < end; ++at) covered[at] = true;
}

// A text's length up to and including its end mark: 0xFF for byte texts, the first 0xFF 0xFF
// word for glyph-word texts; the rest of the image when there is none.
std::uint64_t text_length(const std::vector<std::uint8_t>& rom, const TextKeyRow& key) {
  if (key.length != 0) return key.length;
  const std::uint64_t start = key.text;
  if (key.kind == kGlyphWordText) {
    for (std::uint64_t at = start; at + 1 < rom.size(); at += 2) {
      if (rom[at] == 0xFF && rom[at + 1] == 0xFF) return at + 2 - start;
    }
  } else {
    for (std::uint64_t at = start; at < rom.size(); ++at) {
      if (rom[at] == 0xFF) return at + 1 - start;
    }
  }
  return rom.size() > start ? rom.size() - start : 0;
}

}  // namespace

std::vector<bool> resource_coverage(const emu::Wsc& wsc) {
  const std::vector<std::uint8_t>& rom = wsc.rom;
  std::vector<bool> covered(rom.size(), false);
  for (const ResourceRegion& region : resource_regions()) {
    cover(covered, region.address, region.size);
  }
  for (std::size_t t = 0; t < kTableCount; ++t) {
    const TableLayout& layout = table_layout(static_cast<Table>(t));
    cover(covered, layout.rom_address, std::uint64_t{layout.record_size} * layout.rows);
    if (layout.pointer_table()) {
      cover(covered, layout.rom_address + layout.data_offset - layout.offset, layout.data_size);
    }
  }
  // Keys whose text address is not known yet cover nothing.
  for (const TextKeyRow& key : kTextKeys) {
    if (key.text_known) cover(covered, key.text, text_length(rom, key));
  }
  for (const auto& range : kBank39Ranges) cover(covered, range[0], range[1] - range[0] + 1);
  return covered;
}

}  // namespace tamrok::game
