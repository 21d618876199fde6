// The Game Boy font sheet: one 8 × 8 cell per handheld character code 0x00-0xDF, drawn with the
// Game Boy edition's glyphs. That font has no voiced kana, so a voiced kana is composed from its
// unvoiced glyph and the marks that tell the handheld's voiced glyph from its unvoiced one.

#include <algorithm>
#include <array>
#include <utility>

#include "game/gb/gb_art.h"
#include "game/gb/gb_layout.h"

namespace tamrok::game::gb {
namespace {

// The handheld game's character order for codes 0-79; codes 80-159 are the same in katakana.
constexpr char32_t kHira[80] = {
    U'あ', U'い', U'う', U'え', U'お', U'か', U'き', U'く', U'け', U'こ', U'さ', U'し',
    U'す', U'せ', U'そ', U'た', U'ち', U'つ', U'て', U'と', U'な', U'に', U'ぬ', U'ね',
    U'の', U'は', U'ひ', U'ふ', U'へ', U'ほ', U'ま', U'み', U'む', U'め', U'も', U'や',
    U'ゆ', U'よ', U'ら', U'り', U'る', U'れ', U'ろ', U'わ', U'を', U'ん', U'が', U'ぎ',
    U'ぐ', U'げ', U'ご', U'ざ', U'じ', U'ず', U'ぜ', U'ぞ', U'だ', U'ぢ', U'づ', U'で',
    U'ど', U'ば', U'び', U'ぶ', U'べ', U'ぼ', U'ぱ', U'ぴ', U'ぷ', U'ぺ', U'ぽ', U'ぁ',
    U'ぃ', U'ぅ', U'ぇ', U'ぉ', U'っ', U'ゃ', U'ゅ', U'ょ'};
constexpr int kFirstVoiced = 46;
constexpr int kLastVoiced = 70;
constexpr char32_t kKatakanaShift = 0x60;

// The unvoiced kana of kHira's voiced entries, in the same order.
constexpr char32_t kUnvoiced[25] = {U'か', U'き', U'く', U'け', U'こ', U'さ', U'し', U'す', U'せ',
                                    U'そ', U'た', U'ち', U'つ', U'て', U'と', U'は', U'ひ', U'ふ',
                                    U'へ', U'ほ', U'は', U'ひ', U'ふ', U'へ', U'ほ'};

// The Game Boy font's katakana from code 0xBC on; '.' stands where ヘ and ヲ would, which are
// drawn with their hiragana glyphs.
constexpr char32_t kGbKata[46] = {
    U'ア', U'イ', U'ウ', U'エ', U'オ', U'カ', U'キ', U'ク', U'ケ', U'コ', U'サ', U'シ',
    U'ス', U'セ', U'ソ', U'タ', U'チ', U'ツ', U'テ', U'ト', U'ナ', U'ニ', U'ヌ', U'ネ',
    U'ノ', U'ハ', U'ヒ', U'フ', U'.',  U'ホ', U'マ', U'ミ', U'ム', U'メ', U'モ', U'ヤ',
    U'ユ', U'ヨ', U'ラ', U'リ', U'ル', U'レ', U'ロ', U'ワ', U'.',  U'ン'};

constexpr std::pair<char32_t, int> kExtraKana[14] = {
    {U'っ', 0xB8}, {U'ゃ', 0xB9}, {U'ゅ', 0xBA}, {U'ょ', 0xBB}, {U'ァ', 0xEA},
    {U'ィ', 0xEB}, {U'ッ', 0xEC}, {U'ャ', 0xED}, {U'ュ', 0xEE}, {U'ョ', 0xEF},
    {U'ェ', 0xF5}, {U'ォ', 0xF6}, {U'ヘ', 0xA6}, {U'ヲ', 0xB6}};

// Handheld code → 2-bit tile number (window-frame tiles) or 1-bit glyph number (symbols).
constexpr std::pair<int, int> kFrameTiles[9] = {{0xD5, 0x177}, {0xD6, 0x178}, {0xD7, 0x179},
                                                {0xD8, 0x17A}, {0xD9, 0x17F}, {0xDA, 0x17B},
                                                {0xDB, 0x17C}, {0xDC, 0x17D}, {0xDD, 0x17E}};
constexpr std::pair<int, int> kSymbols[4] = {
    {0xC6, 0xE8}, {0xCB, 0xF3}, {0xCC, 0xF4}, {0xD3, 0xF2}};
constexpr int kFirstDigit = 0xBB;
constexpr int kLastDigit = 0xC4;
constexpr int kDigitGlyphShift = 0x3B;

template <typename K, typename V, std::size_t N>
int find(const std::pair<K, V> (&table)[N], K key) {
  for (const auto& [k, v] : table) {
    if (k == key) return v;
  }
  return -1;
}

// The character of handheld code `code`, or 0.
char32_t character(int code) {
  if (code < 80) return kHira[code];
  if (code < 160) return kHira[code - 80] + kKatakanaShift;
  return 0;
}

bool katakana(char32_t c) {
  return c >= U'ァ' && c <= U'ヶ';
}

using Cell = std::array<std::uint8_t, 64>;

Cell glyph(std::span<const std::uint8_t> rom, int number) {
  Cell cell{};
  for (int y = 0; y < 8; ++y) {
    const std::uint8_t row = rom[kGlyphs + 8u * static_cast<std::uint32_t>(number) + y];
    for (int x = 0; x < 8; ++x)
      cell[static_cast<std::size_t>(8 * y + x)] = (row >> (7 - x)) & 1 ? 3 : 0;
  }
  return cell;
}

// The handheld's own glyph of `code`: 8 rows of four bytes, the left pixel in the high nibble.
Cell handheld_glyph(std::span<const std::uint8_t> rom, int code) {
  Cell cell{};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const std::uint8_t b =
          rom[kHandheldFont + 32u * static_cast<std::uint32_t>(code) + 4u * y + x / 2];
      cell[static_cast<std::size_t>(8 * y + x)] = x % 2 == 0 ? b >> 4 : b & 15;
    }
  }
  return cell;
}

// The cell of code `code`, or nothing (magenta).
bool font_cell(std::span<const std::uint8_t> rom, int code, Cell& cell) {
  if (const int tile = find(kFrameTiles, code); tile >= 0) {
    decode_tile(rom, kTiles3 + 16u * static_cast<std::uint32_t>(tile), cell.data(), 8);
    return true;
  }
  if (const int number = find(kSymbols, code); number >= 0) {
    cell = glyph(rom, number);
    return true;
  }
  if (code >= kFirstDigit && code <= kLastDigit) {
    cell = glyph(rom, code - kDigitGlyphShift);
    return true;
  }
  const char32_t c = character(code);
  if (c == 0) return false;
  if (const int own = gb_code(c); own >= 0) {
    cell = glyph(rom, own);
    return true;
  }
  const char32_t hira = katakana(c) ? c - kKatakanaShift : c;
  const auto* entry = std::find(std::begin(kHira), std::end(kHira), hira);
  const int index = static_cast<int>(entry - std::begin(kHira));
  if (index < kFirstVoiced || index > kLastVoiced) return false;
  char32_t unvoiced = kUnvoiced[index - kFirstVoiced];
  if (katakana(c)) unvoiced += kKatakanaShift;
  const int base = gb_code(unvoiced);
  if (base < 0) return false;
  int unvoiced_code = 0;
  while (character(unvoiced_code) != unvoiced) ++unvoiced_code;
  const Cell b = glyph(rom, base);
  const Cell w1 = handheld_glyph(rom, code);
  const Cell w2 = handheld_glyph(rom, unvoiced_code);
  for (std::size_t i = 0; i < cell.size(); ++i) cell[i] = w1[i] == 2 && w2[i] != 2 ? 3 : b[i];
  return true;
}

}  // namespace

int gb_code(char32_t code_point) {
  if (const int extra = find(kExtraKana, code_point); extra >= 0) return extra;
  for (int i = 0; i < kFirstVoiced; ++i) {
    if (kHira[i] == code_point) return 0x8A + i;
  }
  for (int i = 0; i < 46; ++i) {
    if (kGbKata[i] == code_point) return 0xBC + i;
  }
  return -1;
}

void add_font(std::span<const std::uint8_t> rom, GbFiles& out) {
  constexpr std::uint8_t kKey = 4;
  IndexedImage sheet{128, 112, std::vector<std::uint8_t>(128 * 112, kKey)};
  for (int code = 0; code < 0xE0; ++code) {
    Cell cell;
    if (!font_cell(rom, code, cell)) continue;
    for (int y = 0; y < 8; ++y) {
      std::copy_n(
          &cell[static_cast<std::size_t>(8 * y)], 8,
          &sheet.pixels[static_cast<std::size_t>((8 * (code / 16) + y) * 128 + 8 * (code % 16))]);
    }
  }
  out["gb/font.png"] = encode_indexed_png(sheet, kGreysKeyLast);
}

}  // namespace tamrok::game::gb
