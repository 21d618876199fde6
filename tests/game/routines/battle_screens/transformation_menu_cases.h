#pragma once

// The meat menu's world: the battle end stand-ins' cartridge with a meat of a short name and one
// whose name starts with the blank, the meat tables giving eater 60 with meat 42 the monster 61
// (and eater 62 nothing), the three monsters' records, the menu's sound effects, the preview's
// pictures and the progress blocks' table; and the menu's texts.

#include <cstdint>
#include <utility>
#include <vector>

#include "game/routines/battle_screens/battle_screens_cases.h"
#include "game/text/text_keys.h"

namespace tamrok::test::screens::meat_menu {

namespace keys = game::text_keys;

inline constexpr std::uint16_t kA = 0x04, kB = 0x08, kX1 = 0x10, kX2 = 0x20, kX4 = 0x80;
inline constexpr std::uint32_t kRunMenu = 0x364610;
inline constexpr std::uint8_t kMeat = 42;  // a monster with a short name in the stand-in cartridge
inline constexpr std::uint8_t kBlankNamedMeat = 43;  // its name starts with the blank 0xD9
inline constexpr std::uint8_t kEffectSound = 61;     // the transformation effect's opening
inline constexpr std::uint8_t kSoundRefused = 0x2A;
// The meat tables: eater 60 (family 1) and meat 42 (family 2, rank 2) give family 3, whose rank-2
// result is monster 61 (so 61, also of family 1, stays itself); eater 62 (family 4) gets nothing
// from meat of family 2.
inline constexpr std::uint8_t kEater = 60, kBecomes = 61, kNoPair = 62;
// In segment 0x6000: monster k's record at + 32 k.
inline constexpr std::uint16_t kRecords = 0xF800;
inline constexpr std::uint16_t kProgressBlock = 0xD105;
// The preview's pictures (segment 0xE000, ROM 0x3E0000): the eater shows picture 1 (5 x 4 cells,
// one palette), the monster it becomes picture 2 (6 x 5 cells, two palettes).
inline constexpr std::uint32_t kPictures = 0x3E0000;
struct PreviewPicture {
  std::uint8_t number, width, height, palettes;
};
inline constexpr PreviewPicture kEaterPicture{1, 5, 4, 1}, kBecomesPicture{2, 6, 5, 2};
inline constexpr std::uint16_t picture_map(int c) {
  return static_cast<std::uint16_t>(0x3000 + 0x100 * c);
}

inline const std::vector<std::uint8_t>& menu_rom() {
  static const std::vector<std::uint8_t> image = [] {
    w::Cartridge c(load_cartridge("battle_end_standins"));
    c.put(kMonsterNames + 9 * kMeat, {0x31, 0x32, 0xFF});
    c.put(kMonsterNames + 9 * kBlankNamedMeat, {0xD9, 0x31, 0xFF});
    for (std::uint16_t word = 0; word < 0x400; word = static_cast<std::uint16_t>(word + 2)) {
      const std::uint16_t e = glyph(word);
      c.put(kGlyphs + word, {static_cast<std::uint8_t>(e), static_cast<std::uint8_t>(e >> 8)});
    }
    const auto put_byte = [&c](std::uint32_t at, std::uint8_t v) { c.put(at, {v}); };
    put_byte(0x397AD0 + kEater, 1);
    put_byte(0x397AD0 + kMeat, 2);
    put_byte(0x397AD0 + kNoPair, 4);
    put_byte(0x397AD0 + kBecomes, 1);  // 61 eating 42 stays 61
    put_byte(0x397A08 + kMeat, 2);
    for (const std::uint8_t id : {kEater, kBecomes, kNoPair}) put_byte(0x397A08 + id, 0);
    put_byte(0x397B98 + 1 * 29 + 2, 3);
    put_byte(0x397B98 + 4 * 29 + 2, 0xFF);
    put_byte(0x397E6D + 3 * 16 + 2, kBecomes);
    for (const std::uint8_t id : {kEater, kBecomes, kNoPair}) {
      const auto record = static_cast<std::uint16_t>(kRecords + 32 * (id - kEater));
      c.put(0x36D1FB + 2 * id,
            {static_cast<std::uint8_t>(record), static_cast<std::uint8_t>(record >> 8)});
      // HP 0x0100 + id, stats id + 1 to id + 4, gear items 3 on; monster 61 is a modded one
      // with twelve gear items, the others have two.
      std::vector<std::uint8_t> bytes = {0,
                                         0,
                                         static_cast<std::uint8_t>(id == kBecomes ? 12 : 2),
                                         id,
                                         1,
                                         static_cast<std::uint8_t>(id + 1),
                                         static_cast<std::uint8_t>(id + 2),
                                         static_cast<std::uint8_t>(id + 3),
                                         static_cast<std::uint8_t>(id + 4),
                                         0,
                                         0};
      for (std::uint8_t item = 3; item < 15; ++item) bytes.push_back(item);
      for (std::size_t i = 0; i < bytes.size(); ++i) put_byte(0x360000 + record + i, bytes[i]);
    }
    // The sound effects the menu asks for, one channel each (effect table, bank 0x3D), so that
    // the host hears of each.
    for (const int id : {int{kSoundRefused}, int{kEffectSound}, 0x92, 0x93, 0x94}) {
      c.put(0x3D0316 + 3 * id, {static_cast<std::uint8_t>(id), 0, 1});
    }
    // Table 6 and the picture directory: small pictures with distinct map words, so that the
    // comparison view draws a few cells.
    for (const auto& [id, p] :
         {std::pair{kEater, kEaterPicture}, std::pair{kBecomes, kBecomesPicture}}) {
      c.put(0x397878 + 2 * id, {p.number, 0});
      const auto map = picture_map(p.number);
      c.put(kPictures + 6 * p.number,
            {0x00, static_cast<std::uint8_t>(0x10 + p.number), 0x00,
             static_cast<std::uint8_t>(0x20 + p.number), static_cast<std::uint8_t>(map),
             static_cast<std::uint8_t>(map >> 8)});
      c.put(kPictures + 0xD8 + 2 * p.number, {4, 0});
      c.put(kPictures + 0x120 + 2 * p.number, {p.width, p.height});
      c.put(kPictures + 0x168 + p.number, {p.palettes});
      for (int i = 0; i < 2 * p.width * p.height; ++i) {
        put_byte(kPictures + map + i, static_cast<std::uint8_t>(i * 7 + p.number));
      }
    }
    for (int k = 0; k < 4; ++k) {  // the progress blocks' table, read in bank 0x34
      const auto block = static_cast<std::uint16_t>(kProgressBlock + 204 * k);
      c.put(0x34B92D + 2 * k,
            {static_cast<std::uint8_t>(block), static_cast<std::uint8_t>(block >> 8)});
    }
    return c.bytes();
  }();
  return image;
}

inline void load_menu_lines(emu::Wsc& wsc) {
  load_transformation_menu_lines(wsc, 0xEE00);
}

}  // namespace tamrok::test::screens::meat_menu
