#pragma once

// The host's notices in the top-right corner of the game picture: the fast-forward indicator and
// the encounters notice that the encounters key shows for two seconds, fading out over its last
// 0.4 s. Boxes shrink toward half size as the Enhanced level comes in, so they stay small beside
// the sharper picture.

#include <SDL3/SDL_rect.h>

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Renderer;

namespace tamrok::ui {
class Skin;
}

namespace tamrok::app {

struct NoticeInputs {
  std::uint64_t now = 0;               // ns
  std::uint64_t encounters_until = 0;  // the encounters notice shows until then
  bool encounters_off = false;
  bool fast_forward = false;
  float enhanced_weight = 0.0f;  // E, 0..1
  bool gb_style = false;         // white boxes with black letters
};

struct NoticeBox {
  std::string text;
  SDL_FRect box{};
  float scale = 0.0f;  // t: the lettering's scale
  float alpha = 0.0f;
};

struct NoticeLayout {
  bool indicator = false;
  SDL_FRect indicator_rect{};
  std::vector<NoticeBox> boxes;
};

// Where the notices of this frame go over the game rectangle `game` drawn at scale `s`.
NoticeLayout lay_out_notices(const NoticeInputs& in, const SDL_FRect& game, float s);

// Draws them: the indicator, then each box filled (white in the Game Boy style, else
// translucent black) and lettered with the skin.
void draw_notice_layout(SDL_Renderer* renderer, const NoticeLayout& layout, float s, bool gb_style,
                        const ui::Skin& skin);

}  // namespace tamrok::app
