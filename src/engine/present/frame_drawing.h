#pragma once

// The window's picture of one presented host frame: the game picture by the first path that
// applies (the enhanced picture, the picture under the world view, the ordinary picture), the
// overlays, the world camera pass, the high-resolution menus, the LCD looks, the fast-forward
// look, the minimap, the options canvas and the notices. A pass that fails is switched off for
// the frame and the ordinary picture is drawn in its place; the frame always completes.

#include <SDL3/SDL_rect.h>

#include "present/frame_passes.h"
#include "present/frame_upload.h"

namespace tamrok {

// The drawing the frame needs of the ordinary picture's own objects (native texture, sharp
// scaler, LCD grid, options backdrop). The program's device draws with SDL; tests record.
class DrawDevice {
 public:
  virtual ~DrawDevice() = default;
  virtual SDL_Renderer* renderer() const = 0;
  virtual void clear(std::uint8_t r, std::uint8_t g, std::uint8_t b) = 0;
  // Moves a pending ordinary picture into the native texture.
  virtual void upload_ordinary() = 0;
  // The native picture sharply scaled into `rect` at `scale`; `present` lets it fill the
  // frame's alpha (off under the world view, which blends over it).
  virtual void ordinary(const SDL_FRect& rect, float scale, bool present) = 0;
  virtual void backdrop(const SDL_FRect& cover) = 0;
  virtual void lcd_grid(const SDL_FRect& rect, float strength) = 0;
  virtual void lcd_wash(const SDL_FRect& rect) = 0;
  // Bracket the game picture (the identity shader's span).
  virtual void begin_game() = 0;
  virtual void end_game() = 0;
};

// What the drawing reads of the frame besides the presentation state.
struct DrawInputs {
  int width = 0;
  int height = 0;
  bool fullscreen = false;
  bool has_machine = false;
  bool options_canvas_live = false;
  int screen_mode = 0;  // the effective screen mode: 0 off, 1 "lcd", 2 "ips"
  bool enhanced_level = false;
  float enhanced_weight = 0;  // E, the Enhanced level's weight
  bool lospec = false;        // the pacing "lospec"
  bool android = false;       // the video driver is "android"
  bool replay = false;        // a redraw of the battle-entry snapshot
};

// A world map: the maps the perspective world is built for (199 draws as 122, 24 as 136).
bool is_world_map(int map);

// The rectangle the options backdrop covers: the game rectangle, or, in a window (not
// fullscreen, not on Android), the whole window filled at the picture's aspect.
SDL_FRect cover_rect(int width, int height, bool fullscreen, bool android);

// The enhanced picture's output size for a game rectangle: the rectangle's size while it fits
// within the limit (3 at "lospec", else 5) times the picture, else 224k x 144k.
app::TargetSize enhanced_output_size(const SDL_FRect& rect, bool lospec);

// Draws the whole window for one frame. `frame` and `upload` are the presentation state and
// the flags the upload left; a failed pass clears `flat_ready` or `world_drawn`.
void draw_scene(const DrawInputs& in, const FrameDescription& frame, FrameUpload& upload,
                DrawDevice& device, FramePasses& passes);

}  // namespace tamrok
