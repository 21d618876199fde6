#pragma once

// One game step's description of what the game shows, in the terms the host's presentation
// needs: what the frame is (field, battle, a passage between them), which of the 224x144 pixels
// belong to the game's scene and which to menus, where characters and enemy groups stand, which
// lights shine, where water is, how far the palette is faded and which map is loaded. The scene
// observer builds at most one a step and holds it, handing it out by reference, so that a step
// whose frame is the last one's keeps it without a copy; it is a plain value all the same.
//
// At 129 KB it never lives on a game fiber's stack (hook handlers run there).

#include <array>
#include <cstdint>
#include <vector>

#include "game/scene/point_light.h"

namespace tamrok::game {

struct PresentationScene {
  static constexpr int kWidth = 224;
  static constexpr int kHeight = 144;
  static constexpr int kPixels = kWidth * kHeight;

  // `kind` and `previous_scene`.
  static constexpr std::uint32_t kNone = 0;
  static constexpr std::uint32_t kField = 1;
  static constexpr std::uint32_t kBattle = 2;
  static constexpr std::uint32_t kTransition = 3;

  // Why a transition scene was made; `none` in every other scene.
  enum class Transition : std::uint32_t {
    none = 0,
    uncaptured = 1,         // no captured picture layers, or no captured line
    uniform = 2,            // one colour everywhere (blanked or fully faded)
    unrecognised = 3,       // neither a field nor a battle
    battle_entry_wipe = 4,  // the game runs its battle-entry wipe
    screen_overlay = 5,     // the intro's screen overlay over a recognised field
  };

  // Ownership codes: one low value, with the reserved mask when the pixel is reserved.
  static constexpr std::uint32_t kFree = 0;
  static constexpr std::uint32_t kSpriteOrForeground = 0x4000;
  static constexpr std::uint32_t kEnemyTop = 0xFF00;
  static constexpr std::uint32_t kEnemyCoveredOrEffect = 0xFE00;
  static constexpr std::uint32_t kReserved = 0xFF0000;
  // Background lights only light pixels with bits 8-23 clear.
  static constexpr std::uint32_t kLightBlockMask = 0xFFFF00;

  PresentationScene() = default;
  PresentationScene(const PresentationScene&) = default;
  PresentationScene& operator=(const PresentationScene&) = default;
  // A move takes the five vectors over (the source's are left empty) and copies the rest.
  PresentationScene(PresentationScene&& other) noexcept;
  PresentationScene& operator=(PresentationScene&& other) noexcept;

  std::uint32_t kind = kNone;
  std::uint32_t previous_scene = kNone;
  Transition transition = Transition::none;
  std::array<std::uint32_t, kPixels> ownership{};  // row by row
  // Battle scenes only: 0x00RRGGBB for every pixel, enemy groups and lit effect sprites removed.
  std::vector<std::uint32_t> background;
  // Ground shadows {x, y, radius x, radius y} in picture pixels.
  std::vector<std::array<float, 4>> actors;
  // {centre x, centre y, bottom y, present}; all zero for a group not on screen.
  std::array<std::array<float, 4>, 3> battle_groups{};
  std::vector<PointLight> lights;
  std::vector<std::uint32_t> water;  // the frame's water words; empty when there is no water
  std::array<float, 2> palette_fade{0.0f, 1.0f};  // every channel clamped to [floor, ceiling]
  std::uint8_t field_cleared = 0;  // 1 in transition scenes, whose content is not filled in
  std::uint8_t perspective = 0;
  std::int32_t map = -1;

  bool operator==(const PresentationScene&) const = default;
};

}  // namespace tamrok::game
