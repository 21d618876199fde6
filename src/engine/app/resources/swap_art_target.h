#pragma once

// The start-up loader's Game Boy art target as the graphics swap itself: every loader forwards
// to `game::GfxSwap`, which does the checking, so the game layer never needs the app's types.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/resources/game_resources.h"
#include "game/gb/gfx_swap.h"

namespace tamrok::app {

class SwapArtTarget final : public GbArtTarget {
 public:
  // The swap's hook targets go onto `wsc`'s session; both must outlive this target.
  SwapArtTarget(game::GfxSwap& swap, emu::Wsc& wsc) : swap_(swap) { swap_.serve(wsc); }

  bool load_field_maps_cached(const TmzContent& files, const std::string& cache_path,
                              std::vector<std::string>* warnings) override {
    return swap_.load_field_maps_cached(files, cache_path, warnings);
  }
  bool add_sprites(const std::vector<std::uint8_t>& png, const std::string& types,
                   std::string* error) override {
    return swap_.add_sprites(png, types, error);
  }
  void import_field_sprites(const emu::Wsc& wsc) override { swap_.import_field_sprites(wsc); }
  bool add_corpse(const std::vector<std::uint8_t>& png, std::string* error) override {
    return swap_.add_corpse(png, error);
  }
  bool add_hand(std::vector<std::uint8_t> png, std::string* error) override {
    return swap_.add_hand(png, error);
  }
  bool add_objects(const std::vector<std::uint8_t>& png, const std::string& sets,
                   std::string* error) override {
    return swap_.add_objects(png, sets, error);
  }
  bool add_font(const std::vector<std::uint8_t>& png, std::string* error) override;
  bool add_monsters(const std::vector<std::uint8_t>& png, const std::string& pics,
                    const std::string& types, std::string* error) override {
    return swap_.add_monsters(png, pics, types, error);
  }
  // Decoded on a task of the swap's own; the first battle animation waits for it if need be.
  void preload_battle_effects(TmzContent files,
                              std::map<std::string, std::string> origins) override {
    swap_.preload_battle_effects(std::move(files), std::move(origins));
  }
  bool add_title(const std::vector<std::uint8_t>& png, std::string* error) override {
    return swap_.add_title(png, error);
  }
  const game::TileBytes* font_glyph(int code) const override;

 private:
  game::GfxSwap& swap_;
  // The font's glyphs as the number-glyph builder takes them, copied when the font loads.
  std::array<game::TileBytes, 224> glyphs_{};
};

}  // namespace tamrok::app
