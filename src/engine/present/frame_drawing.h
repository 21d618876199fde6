#pragma once

// The window's picture of one presented host frame: the game picture by the first path that
// applies (the battle-entry wipe from its snapshot, the picture under the world view, the
// enhanced picture, the zoomed vignette, the ordinary picture), the overlays, the world camera
// pass, the high-resolution menus, the LCD looks, the fast-forward look, the minimap, the options
// canvas and the notices. A pass that fails is switched off for the frame and the ordinary picture
// is drawn in its place; the frame always completes.

#include <SDL3/SDL_rect.h>

#include <cstdint>
#include <span>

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

  // The battle-entry wipe's snapshot. `wipe_holds`: it was taken in session `generation` on
  // `map`. `wipe_begin` redirects the frame into the snapshot (cleared to black) until
  // `wipe_finish` restores the previous target and copies the snapshot onto it; `wipe_draw`
  // redraws the snapshot's lines over `rect` as the handheld scrolls and covers them.
  virtual bool wipe_holds(std::uint64_t generation, int map) const = 0;
  virtual bool wipe_begin(int width, int height, std::uint64_t generation, int map,
                          const SDL_FRect& rect) = 0;
  virtual void wipe_draw(const SDL_FRect& rect, float alpha) = 0;
  virtual void wipe_finish() = 0;
  // The zoom backdrop: `zoom_begin` makes its level 0 (width x height) the target;
  // `zoom_finish` halves it down its levels, restores the target and draws the last level,
  // darkened to 90 %, over `cover`.
  virtual bool zoom_begin(int width, int height, float scale) = 0;
  virtual void zoom_finish(const SDL_FRect& cover) = 0;
  // The zoomed vignette: `rect` filled with `border` (0x00RRGGBB), then, clipped to `rect`, the
  // ordinary picture drawn into `zoomed` at `zoom` window pixels per picture pixel.
  virtual void vignette(const SDL_FRect& rect, const SDL_FRect& zoomed, float zoom,
                        std::uint32_t border) = 0;
  // Clips the drawing to `clip` (null: no clip).
  virtual void set_clip(const SDL_FRect* clip) = 0;
  // The ordinary picture over `rect` as the last sharp draw left it: the native texture at a
  // whole scale, else the sharp scaler's texture.
  virtual void plain_copy(const SDL_FRect& rect, float scale) = 0;
};

// The flat camera of the world view as the drawing reads it: its zoom (0: not zoomed) and the
// picture point at the game rectangle's top-left corner.
struct FlatCamera {
  float zoom = 0;
  float origin_x = 0;
  float origin_y = 0;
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
  float enhanced_weight = 0;         // E, the Enhanced level's weight
  bool lospec = false;               // the pacing "lospec"
  bool android = false;              // the video driver is "android"
  bool replay = false;               // a redraw of the battle-entry snapshot
  bool cpu_only = false;             // the CPU-only presentation diagnostic
  bool fast_forward_active = false;  // the fast-forward key is held
  // The battle-entry wipe and what its snapshot is tagged with.
  bool wipe_presented = false;   // the handheld shows the battle-entry wipe
  std::uint64_t generation = 0;  // the session's generation
  int ram_map = -1;              // game RAM 0xD0DC, the loaded map
  bool host_held = false;        // the host picture holds its previous frame
  bool crystal_door = false;     // the world view's crystal-door vignette is on
  FlatCamera camera;
};

// A world map: the maps the perspective world is built for (199 draws as 122, 24 as 136).
bool is_world_map(int map);

// The rectangle the options backdrop covers: the game rectangle, or, in a window (not
// fullscreen, not on Android), the whole window filled at the picture's aspect.
SDL_FRect cover_rect(int width, int height, bool fullscreen, bool android);

// The enhanced picture's output size for a game rectangle: the rectangle's size while it fits
// within the limit (3 at "lospec", else 5) times the picture, else 224k x 144k.
app::TargetSize enhanced_output_size(const SDL_FRect& rect, bool lospec);

// The colour around the zoomed vignette: the colour of the picture's 732 border pixels when
// they all share it; during the crystal-door vignette also the majority colour when it holds
// at least 659 of them; otherwise black.
std::uint32_t border_colour(std::span<const std::uint32_t> picture, bool crystal_door);

// Puts the plain picture back under a notice box `box` drawn over the enhanced or world
// picture in `rect` (scale `scale`), with the screen look, clipped to the box's whole pixels
// plus one.
void restore_plain_picture(const DrawInputs& in, FrameUpload& upload, const SDL_FRect& rect,
                           float scale, const SDL_FRect& box, float lcd_strength,
                           DrawDevice& device);

// Draws the whole window for one frame. `frame` and `upload` are the presentation state and
// the flags the upload left; a failed pass clears `flat_ready` or `world_drawn`.
void draw_scene(const DrawInputs& in, const FrameDescription& frame, FrameUpload& upload,
                DrawDevice& device, FramePasses& passes);

}  // namespace tamrok
