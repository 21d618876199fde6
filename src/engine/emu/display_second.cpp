// Hand-over points between the line renderer and the second picture (the scene drawn again from
// a shadow copy of RAM with the Game Boy edition's art). The second picture is not built yet:
// `second_ram` stays null, so none of these is reached from `render_line`, and each answers as
// "no second picture" when a second pass is asked for directly. When it lands it also takes the
// start of vertical blank (`display_vblank_save`) and its part of `display_reset` (held picture,
// mapped scene picture).

#include "emu/display_pass.h"
#include "emu/wsc.h"

namespace tamrok::emu {

// seam: render_line step 5: render the second picture's line (live), or mark it stale after
// re-evaluating the palette swaps.
void Wsc::second_line_end(int /*line*/) {}

// seam: render_pass step 1: while a held second picture exists, draw its (shuttered) line.
bool Wsc::draw_held_line(int /*line*/, std::uint16_t* /*picture*/) {
  return false;
}

// seam: render_pass step 5: re-assign the palette swaps when their inputs changed.
void Wsc::refresh_swaps_if_changed(const std::uint8_t* /*video_ram*/) {}

// seam: what a second pass shows differently: grey palettes, the floor palette and the screen-1
// replacement of `line`.
Wsc::SecondLook Wsc::second_look(int /*line*/) const {
  return SecondLook{};
}

// seam: raw_palette_color step 2: the colour of a swapped palette in a second pass.
bool Wsc::swapped_colour(int /*palette*/, int /*colour*/, bool /*sprite*/,
                         std::uint16_t* /*out*/) const {
  return false;
}

// seam: render_pass step 15: replace the line by the host's scene picture.
void Wsc::second_scene_line(int /*line*/, std::uint16_t* /*picture_line*/,
                            FrameLayers* /*line_layers*/) {}

// seam: the second picture's 224×144 words inside the second RAM buffer.
const std::uint16_t* Wsc::second_picture() const {
  return nullptr;
}

// seam: start of line 144, before the VBlank causes are raised: the second picture saves the
// shadow RAM, the ports and its sprite snapshot the ending frame was drawn with.
void Wsc::display_vblank_save() {}

}  // namespace tamrok::emu
