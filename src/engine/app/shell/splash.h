#pragma once

// The splash between start-up and the first game frame, and the embedded logo pictures it shares
// with the ROM selection screen. The splash shows the logo fading in from black at full detail,
// coarsening step by step into the handheld's 224×144 pixel grid, taking on the handheld
// screen's colour look and fading to black: 5.3 seconds, skippable with the handheld's A button.
// While the picture stands still it lends its time to the shell's warm-up step, and that time is
// not counted against the timeline.

#include <SDL3/SDL_rect.h>
#include <SDL3/SDL_render.h>
#include <SDL3/SDL_video.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace tamrok::ui {
class Input;
struct InputMap;
}  // namespace tamrok::ui

namespace tamrok::app {

// Which logo picture: for black backgrounds (the ROM screen) or white ones (the splash).
enum class Logo : int { OnBlack = 0, OnWhite = 1 };

// The chosen picture as width × height ARGB8888 words (alpha in the top byte); empty when it
// cannot be decoded ("logo: %s" in SDL's log), and then the outs are not written.
std::vector<std::uint32_t> load_logo(Logo logo, int* width, int* height);

// Called right after each window is made: gives it the logo's tile as its icon. False (with a
// "window icon: ..." line in SDL's log) when the picture cannot be decoded or SDL refuses it;
// the window then keeps the platform's default icon, which is no reason to stop.
bool set_window_icon(SDL_Window* window);

// What the shell supplies. Only game_rect is required.
struct SplashScreen {
  // For an output of (width, height) pixels, where the 224×144 game picture lies.
  std::function<SDL_FRect(int width, int height)> game_rect;
  // Turns a 224×144 picture into the look of the handheld's screen, in place.
  std::function<void(std::vector<std::uint32_t>& pixels)> screen_filter;
  // Draws the shell's own layer over the game rectangle, after the picture.
  std::function<void(const SDL_FRect& rect)> screen_overlay;
  // One step of background preparation; false when there is nothing more to do.
  std::function<bool()> warm_up;
};

class LcdGrid;

// Gives the splash the handheld screen's look for the effective screen look (`video.screen_mode`
// values): "lcd" washes the picture's colours, "ips" lays `grid`'s pixel grid over the game
// rectangle at full strength, "off" leaves the picture plain. `grid` and `renderer` outlive the
// splash.
void add_screen_look(SplashScreen& splash, int screen_look, SDL_Renderer* renderer, LcdGrid& grid);

inline constexpr int kSplashWidth = 224;
inline constexpr int kSplashHeight = 144;

// The logo scaled by min(0.7 × output height / logo height, 0.7 × output width / logo width),
// centred in the output; all zero when an argument is 0 or less.
SDL_FRect splash_logo_rect(int output_width, int output_height, int logo_width, int logo_height);
// Where the logo lies in the 224×144 picture: within 70 % of its width and height, centred.
SDL_Rect splash_pixel_rect(int logo_width, int logo_height);
// The mosaic texture's width: from scale × w at progress 0 down to w, in twelve equal steps of
// the exponent.
int splash_mosaic_width(int w, float progress, float scale);
// The 224×144 splash picture (XRGB8888): the logo over white at its place.
std::vector<std::uint32_t> splash_pixels(const std::vector<std::uint32_t>& logo, int width,
                                         int height);

// Plays the splash on the renderer. False when the user asked to quit during it.
bool run_splash(SDL_Renderer* renderer, ui::Input& input, const ui::InputMap& map,
                const SplashScreen& splash);

// The same with the clock given (nanoseconds; tests): every time the splash reads, including the
// measure of warm_up's duration, comes from `now_ns`.
bool run_splash(SDL_Renderer* renderer, ui::Input& input, const ui::InputMap& map,
                const SplashScreen& splash, const std::function<std::uint64_t()>& now_ns);

}  // namespace tamrok::app
