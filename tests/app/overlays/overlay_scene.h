#pragma once

// What the overlay tests draw: a title picture whose logo area holds a flat orange shape, and a
// machine showing a world card in English.

#include <cstdint>
#include <memory>
#include <vector>

#include "emu/wsc/wsc.h"
#include "game/runtime/machine.h"
#include "game/runtime/session.h"
#include "game/ui/compositor/world_card_lettering.h"

namespace tamrok::test {

inline constexpr std::uint32_t kLogoOrange = 0xF08020;

// Orange over columns 40-179 (area columns 16-155), rows 10-59; `brightest` replaces the
// orange's red channel (the brightest of the area), for the brightness modulation.
inline std::vector<std::uint32_t> title_picture(std::uint32_t orange = kLogoOrange) {
  std::vector<std::uint32_t> picture(224 * 144, 0);
  for (int r = 10; r < 60; ++r) {
    for (int c = 40; c < 180; ++c) picture[static_cast<std::size_t>(r * 224 + c)] = orange;
  }
  return picture;
}

struct CardScene {
  std::unique_ptr<emu::Wsc> wsc =
      std::make_unique<emu::Wsc>(std::vector<std::uint8_t>(0x10000, 0xFF), 0);
  game::WorldCardLettering lettering;
  explicit CardScene(int card) {
    game::Session& session = game::Session::of(*wsc);
    session.text_table.translated = 1;
    lettering.attach(*wsc);
    emit(11, card, 0);
    emit(10, 15, 0);
    for (int i = 0; i < 32; ++i) emit(13, i, 200);  // every part whole
  }
  void emit(int a, int b, int c) {
    game::Machine m = game::Machine::of(*wsc);
    game::Session::of(*wsc).registry.emit(game::hooks::Event::intro_scene, m, {a, b, c});
  }
};

}  // namespace tamrok::test
