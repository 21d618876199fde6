#pragma once

// One picture of the battle screen being drawn: the screen, the machine, the Chrome over the
// picture, and the pieces several layouts share (party cards, battle log, selection arrow).
// Internal to the battle screen's files.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "game/ui/battle_screen/battle_ui.h"
#include "game/ui/chrome/chrome.h"

namespace tamrok::game {

struct BattleLayout {
  using Ink = Chrome::Ink;
  using Window = Chrome::Window;

  BattleUi& ui;
  emu::Wsc& wsc;
  Chrome& chrome;
  Chrome::Picture& picture;
  emu::ColorMode mode;
  bool gb;
  int member;            // the member giving commands, 0-3
  int state;             // the battle menu state
  bool command_visible;  // the command window stands on the screen

  // Index of a frozen picture: 2 × (Game Boy look) + (colour-corrected).
  std::size_t frozen_index() const {
    return (gb ? 2u : 0u) + (mode == emu::kColorCorrected ? 1u : 0u);
  }
  std::uint8_t ram(int address) const { return wsc.ram[address & 0xFFFF]; }
  std::u32string word(std::string_view key, std::u32string_view value = U"") const;
  bool english() const;

  void text(std::u32string_view line, int x, int y, Ink ink = Ink::text, int width = Chrome::kWidth,
            Window window = Window::active) {
    chrome.text(line, x, y, ink, width, window, true);
  }
  void named_text(std::u32string_view line, int x, int y, int width, Window window);
  // The selection arrow: the glyph cached from the meat menu's second stage, else the centred
  // cursor.
  void arrow(int x, int y);

  // Shared pieces (battle_picture.cpp).
  void party_cards(int highlight);
  void battle_log();
  void hp_figures();
  // Layouts.
  void turn_layout();
  void command_layout();
  void esper_prompt();    // battle_prompts.cpp
  void strategy_menu();   // battle_prompts.cpp
  void transform_menu();  // battle_prompts.cpp

 private:
  void command_list();
  void item_list();
  void target_plate();
  void draw_preview(const BattleActionPreview& p);
  void portrait(int k, int x0);
  std::array<int, 5> monster_card(int x, int monster, const std::array<int, 5>* compare);
  void meat_tiles();
};

// The plate centre of group g among n shown groups (1-3).
int battle_plate_centre(int n, int g);
std::u32string battle_decimal(long long value);

}  // namespace tamrok::game
