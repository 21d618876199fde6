#pragma once

// The handheld's display as state: the pictures it draws, the sprite table and groups latched at
// the start of vertical blank, the layer captures, the records the host fills (underlay
// settings, host sprites, cell pixels, glyph overrides, host text), the second picture with its
// shutter, scene picture and palette swaps, and the renderer's pass state and caches.
//
// The machine (`Wsc`) is a display: it attaches a narrow view of itself (`MachineView`: RAM,
// ports, frame counter) and has lines drawn at the end of each visible line (display_render.cpp
// and the other display_*.cpp, second_*.cpp), so `wsc.framebuffer`, `wsc.framebuffer_rgb`,
// `Wsc::UiText` and the other names read as the machine's own. The display reads nothing else
// of the machine; what the machine does around it (the line-0 callback, the sound unit caught up
// before ports are saved, the presentation copy) stays with the machine.

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "emu/display/display_types.h"
#include "emu/display/frame_layers.h"
#include "emu/display/ui_records.h"

namespace tamrok::emu {

class LinePass;

class Display {
 public:
  // The second picture is the same scene drawn again from a shadow copy of RAM into which the
  // host writes the Game Boy edition's art; it exists while `second_ram` does.

  using SpriteGroup = emu::SpriteGroup;
  using HostSprite = emu::HostSprite;
  using CellPixels = emu::CellPixels;
  using GlyphOverride = emu::GlyphOverride;
  using GlyphOverrides = std::unordered_map<int, std::vector<GlyphOverride>>;
  using Fade = emu::Fade;
  using ColorMode = emu::ColorMode;
  using UiText = emu::UiText;
  using UiFill = emu::UiFill;
  using UiBars = emu::UiBars;
  using Picture = std::vector<std::uint16_t>;  // 224×144 RGB444 words 0x0RGB, row-major

  // The second RAM buffer, by offset: shadow RAM, ownership bytes (1 = the host owns the byte),
  // the second picture (224×144 words) and its sprite snapshot.
  static constexpr std::size_t kSecondShadow = 0x00000;
  static constexpr std::size_t kSecondOwner = 0x10000;
  static constexpr std::size_t kSecondPicture = 0x20000;
  static constexpr std::size_t kSecondSprites = 0x2FC00;
  // ... and, while it is rendered on demand, the shadow RAM, the ports and the sprite snapshot
  // the last finished frame was drawn with (saved at the start of vertical blank) and a byte
  // that is 1 once they are valid.
  static constexpr std::size_t kSecondSavedShadow = 0x2FE00;
  static constexpr std::size_t kSecondSavedPorts = 0x3FE00;
  static constexpr std::size_t kSecondSavedSprites = 0x3FF00;
  static constexpr std::size_t kSecondSavedValid = 0x40100;
  static constexpr std::size_t kSecondSize = 0x40101;

  // What the display may read of the machine: the 64 KiB RAM it draws from (and mirrors into the
  // second picture's shadow), the 256 ports (the on-demand second picture swaps the saved ones
  // in while it draws) and the frame counter. Attached by the machine before anything is drawn.
  struct MachineView {
    std::uint8_t* ram = nullptr;
    std::uint8_t* ports = nullptr;
    const std::uint64_t* frame_counter = nullptr;
  };
  void attach(const MachineView& machine) { machine_ = machine; }

  // Draws visible line `line` (0-143) of every picture.
  void render_line(int line);
  // Draws line `line` of one picture from a 64 KiB RAM image and a 512-byte sprite snapshot. An
  // underlay pass when the caller has set `underlay_pass`; a second-picture pass when `second`.
  void render_pass(int line, const std::uint8_t* video_ram, std::uint16_t* picture,
                   const std::uint8_t* sprites, bool second);
  // Pixel value (0-15) at column x, row y of `tile` in the current display mode, from
  // `palette_ram`; the flips mirror x and y first.
  int tile_pixel(int tile, int x, int y, bool hflip, bool vflip) const;
  // Remembers the map entry at `address` as the scene beneath it (unless its palette is skipped).
  void note_scene_underlay(std::uint16_t address);
  // The sprite table shown (snapshot and groups), latched from RAM and ports as the start of
  // vertical blank latches it (also a fixture operation).
  void latch_sprites();

  // Colour lookup (12-bit 0x0RGB) through the current pass state.
  std::uint16_t raw_palette_color(int palette, int colour) const;
  std::uint16_t palette_color(int palette, int colour) const;  // greyed like a second pass
  // A colour as presented: of the second picture (greyed as it shows) when `second` and one
  // exists, else of the machine's RAM. Leaves the pass state as it was.
  std::uint16_t presentation_palette_color(int palette, int colour, bool second, bool sprite) const;
  // The picture as 224×144 words 0x00RRGGBB: the second picture's when `gb` and one exists; the
  // underlay or the picture without screen 2 when asked. Asking for the main picture also
  // publishes the game's visible host text into `host_text`.
  std::vector<std::uint32_t> framebuffer_rgb(ColorMode mode, bool gb, bool underlay,
                                             bool without_screen2) const;
  // The same into `out`, whose memory is kept when it already holds a picture.
  void framebuffer_rgb(std::vector<std::uint32_t>& out, ColorMode mode, bool gb, bool underlay,
                       bool without_screen2) const;

  // The second picture's hand-over point for the end of a second-picture line.
  void second_scene_line(int line, std::uint16_t* picture_line, FrameLayers* line_layers);

  // Whether sprite `index` of the snapshot belongs to a field NPC (groups 1-16).
  bool field_npc_sprite(int index) const;
  void reset_scene_underlay();  // forgets every noted scene cell
  // Any underlay setting asks for a separate underlay pass.
  bool underlay_active() const {
    return underlay_tile_palettes != 0 || underlay_sprite_limit != 0 ||
           underlay_sprite_palettes != 0;
  }
  static std::uint16_t gb_grey(std::uint16_t colour);  // the Game Boy look's 4 greys
  static std::uint16_t faded(std::uint16_t colour, Fade fade);
  // The one fade that turns every palette of `from` into the palette of `now` at the same index
  // (colours 1-15 compared; the spans are as long as each other), or none when no single fade
  // explains every channel. The second picture's swaps follow the game's fades by it.
  using PaletteColours = std::array<std::uint16_t, 16>;
  static std::optional<Fade> fade_between(std::span<const PaletteColours> now,
                                          std::span<const PaletteColours> from);

  // Layer capture on (slots 0 and 1, and 2 and 3 when `second`; `ui_text` and `text_mask` too)
  // or off (all freed).
  void capture_layers(bool on, bool second);
  // Forgets what every line of the main and second pictures was drawn from, so that each is
  // drawn again: for whoever writes a picture, its records, text records or mask other than the
  // line renderer.
  void forget_drawn_lines();
  void forget_drawn_line(std::size_t pass, int line);  // one pass's line (`held_index`)
  // Brings the main picture's underlay capture (slot 1) up to date: a line drawn without an
  // underlay holds the main capture's records, which are copied there only when the slot is
  // read. Whoever reads slot 1 calls this first (it changes nothing any reader sees).
  void settle_underlay_capture() const;
  // Replaces the glyph overrides; keys outside 0-1023 are ignored.
  void set_glyph_overrides(GlyphOverrides overrides);
  // Drops the palette-swap assignment (recomputed when next asked for).
  void forget_second_swaps();
  // The second picture's 224×144 words inside `second_ram` (null without it).
  const std::uint16_t* second_picture() const;

  // Underlay settings, written each frame by the session's line-0 callback.
  std::uint16_t underlay_tile_palettes = 0;    // bit per palette of removable tiles
  std::uint8_t underlay_sprite_limit = 0;      // sprites below this index ...
  std::uint8_t underlay_sprite_top = 0;        // ... at this y or lower are removed
  std::uint16_t underlay_sprite_palettes = 0;  // bit 8 + p: sprites of palette 8 + p removed
  std::uint8_t underlay_keep_npcs = 0;         // 1: field NPCs survive the palette rule
  std::uint16_t underlay_skip_palettes = 0;    // map entries of these palettes are not noted
  std::uint16_t underlay_tile_threshold = 0;   // removable tiles start here

  // Serials of the host compositor, which learns from them whether a frame was drawn wholly
  // after the game caught up with a change of a host screen: it advances `host_serial` when a
  // screen changes, sets `caught_up_serial` to it when the game's frame wait comes, and
  // `presented_serial` when it has shown the second picture. At line 144 `frame_serial` becomes
  // `caught_up_serial` when that equals `host_serial` (and `presented_serial`, while a second
  // picture exists), else 0; each visible line takes `caught_up_serial` into `line_serials` when
  // the three agree, else 0.
  std::uint64_t host_serial = 0;
  std::uint64_t caught_up_serial = 0;
  std::uint64_t presented_serial = 0;
  std::uint64_t frame_serial = 0;
  std::array<std::uint64_t, kScreenHeight> line_serials{};

  // Sprite table latched at line 144 (128 entries: tile, attributes, y, x) and its length.
  std::array<std::uint8_t, 512> sprite_snapshot{};
  std::int32_t sprite_count = 0;
  // Character sprite groups: `live` kept current by the drawing routines, `staged` copied from
  // it when the game transfers its sprite table, latched into `sprite_groups` at line 144.
  std::array<SpriteGroup, kSpriteGroups> sprite_groups{};
  std::array<SpriteGroup, kSpriteGroups> live_sprite_groups{};
  std::array<SpriteGroup, kSpriteGroups> staged_sprite_groups{};

  // Pictures: index 0 main, 1 second picture.
  Picture framebuffer = Picture(kScreenPixels);
  std::array<Picture, 2> no_screen2{Picture(kScreenPixels), Picture(kScreenPixels)};
  std::array<Picture, 2> underlay_picture{Picture(kScreenPixels), Picture(kScreenPixels)};
  std::array<std::unique_ptr<FrameLayers>, kLayerSlots> layers;  // null while capture is off
  // Scene beneath the map, per RAM image (main, second): 0 or 0x10000 | entry per map word.
  std::array<std::vector<std::uint32_t>, 2> scene_underlay;
  CellPixelMap cell_pixels;  // by map-entry address
  std::vector<HostSprite> host_sprites;

  // Pass state; outside a pass `palette_ram` is the machine's RAM (set by its reset) and the
  // flags are 0.
  const std::uint8_t* palette_ram = nullptr;
  std::uint8_t underlay_pass = 0;
  std::uint8_t second_pass = 0;
  std::uint8_t sprite_lookup = 0;

  // The game's host text as drawn, and the text-pixel mask (present while capture is on).
  std::unique_ptr<UiText> ui_text;
  std::vector<std::uint8_t> text_mask;
  // Records of the host compositor, attached by it (not owned; null when none): the text and
  // fill layers, and the host-pixel mask (224×144 bytes, 255 where host drawing put a pixel).
  UiText* host_text = nullptr;
  UiFill* host_fill = nullptr;
  std::uint8_t* host_mask = nullptr;
  // The host text record the compositor has just emptied, with nothing written into it since:
  // the next `framebuffer_rgb` to publish into it need not empty it again (a 645 KB read). That
  // call takes it, as does any drawing toolkit made over the records.
  mutable const UiText* host_text_emptied = nullptr;

  // ---- The second picture (display_second.cpp, second_swaps.cpp, second_scene.cpp) ----
  // Switches the second picture on (shadow RAM copied from RAM) or off (everything dropped).
  void set_second(bool on);
  // Host writes into the shadow RAM; the game's writes no longer reach the byte ...
  void shadow_write8(std::uint16_t address, std::uint8_t value);
  // ... until it is released: then it takes the game's byte again and follows it.
  void shadow_release(std::uint16_t address, std::uint64_t count);
  // One line of the second picture and its underlay (called by `render_line` while live).
  void render_second_line(int line);
  // Renders the whole second picture, when stale, from the state the last finished frame was
  // drawn with.
  void refresh_second();
  // Draws the second picture with every line (live) or on demand (`second_live`). Either change
  // forgets the saved copies of an earlier on-demand stretch: until the next vertical blank saves
  // fresh ones, a refresh draws from the live state.
  void set_second_live(bool live);
  // Freezes (on) or releases (off) the second picture shown by second passes.
  void hold_second_picture(bool on);
  // Applies the shutter of the held picture to a host picture of 224×144 words.
  void move_second_picture(std::vector<std::uint32_t>& picture) const;
  // Whether any input of the palette-swap assignment changed since the last call (which
  // refreshes the cached copies); and the assignment itself, from a 64 KiB RAM image.
  bool palette_inputs_changed(const std::uint8_t* video_ram);
  void update_second_swaps(const std::uint8_t* video_ram);

  // A game palette the host shows with other colours: `from` is the game's palette it replaces,
  // `to` what is shown; `sprites` 1 = sprite colours are replaced too.
  struct PaletteSwap {
    std::array<std::uint16_t, 16> from{};
    std::array<std::uint16_t, 16> to{};
    std::uint8_t sprites = 0;
  };
  // A frozen second picture: [0] the picture, [1] its underlay, and copies of capture slots 2
  // and 3 (null where the slot was absent).
  struct HeldSecond {
    std::array<Picture, 2> pictures{Picture(kScreenPixels), Picture(kScreenPixels)};
    std::array<std::unique_ptr<FrameLayers>, 2> layers;
  };

  // The second RAM buffer (null: no second picture), laid out by the kSecond* offsets.
  std::unique_ptr<std::uint8_t[]> second_ram;
  std::uint8_t second_live = 1;   // 1: drawn with every line; 0: on demand (`refresh_second`)
  std::uint8_t second_stale = 0;  // not drawn since the last frame
  std::unique_ptr<HeldSecond> held_second;
  // Shutter: while held, frame `hold_frame` + n shifts the picture below `shutter_row` up by
  // `shutter_offsets[n]` rows.
  std::vector<std::int32_t> shutter_offsets;
  std::uint64_t hold_frame = 0;
  std::int32_t shutter_row = 80;
  // Scene picture standing in for lines of the second picture (224 words a row, 0xFFF clear):
  // mapped onto the screens' scrolls at the given rows, or shown line for line.
  Picture scene_picture;
  std::uint8_t scene_picture_mapped = 0;
  std::int32_t scene_screen1_row = -1;   // negative: screen 1 not shown from it
  std::int32_t scene_screen2_row = -1;   // negative: screen 2 not shown from it
  std::int32_t scene_split_column = -1;  // columns left of it screen 1, the rest screen 2
  std::uint8_t scene_clears_host_sprites = 0;
  // Screen-1 replacement: a 224×144 picture shown for the palette assigned swap `screen1_swap`
  // (-1 none), hiding screen 2's tiles of the palettes in `screen2_hidden_palettes`.
  Picture screen1_picture;
  std::int32_t screen1_swap = -1;
  std::uint16_t screen2_hidden_palettes = 0;
  // Palette swaps and their assignment to the 16 game palettes (-1 none), with the fade by
  // which each palette differs from its swap's `from`; an alternate palette copy in RAM (0 none)
  // through which faded palettes are matched.
  std::vector<PaletteSwap> palette_swaps;
  std::array<std::int8_t, 16> swap_of_palette = no_swaps();
  std::array<Fade, 16> palette_fades{};
  std::uint16_t alt_palette_address = 0;
  std::uint8_t grey_high_palettes = 0;  // bit 0: high palettes and sprites shown in greys
  std::int32_t floor_palette = -1;      // colour 1 of it is floor: synthetic sprites stay off it
  static std::array<std::int8_t, 16> no_swaps() {
    std::array<std::int8_t, 16> swaps;
    swaps.fill(-1);
    return swaps;
  }

 protected:
  // The machine and the line renderer work in these.
  friend class LinePass;
  // What a pass works in, allocated with the machine so that a pass allocates nothing: the
  // pass's colours, the sprite line buffers and the sprite lists per line (display_pass.h).
  struct PassCaches;
  struct SpriteLines;
  struct PassCachesDeleter {
    void operator()(PassCaches* caches) const;
  };
  static std::unique_ptr<PassCaches, PassCachesDeleter> make_pass_caches();
  std::unique_ptr<PassCaches, PassCachesDeleter> pass_caches_ = make_pass_caches();

  // Glyph overrides: the map, tile -> position in `glyph_lists_` (-1 none), the lists.
  GlyphOverrides glyph_overrides_;
  std::array<std::int16_t, 1024> glyph_index_ = no_glyph_index();
  std::vector<const std::vector<GlyphOverride>*> glyph_lists_;
  static std::array<std::int16_t, 1024> no_glyph_index() {
    std::array<std::int16_t, 1024> index;
    index.fill(-1);
    return index;
  }
  // The packed 4-bit tile data to draw for `tile` (0-1023): its override's or its own.
  const std::uint8_t* packed_tile_data(int tile) const;

  // What the renderer asks of the second picture (display_second.cpp, second_*.cpp).
  struct SecondLook {
    bool grey_high = false;     // sprite and high palettes shown grey
    int floor_palette = -1;     // palette whose colour 1 is floor (synthetic sprites stop)
    int replaced_palette = -1;  // screen-1 replacement: the palette it stands for,
    const std::uint16_t* replacement_line = nullptr;  // the line's 224 words
    Fade replacement_fade;                            // and that palette's fade
    std::uint16_t screen2_hidden = 0;  // palettes of screen 2 hidden over the replacement
  };
  void second_reset();  // `reset`'s part: the held picture and the mapped scene picture

  // The display's part of the machine's timing steps and of its reset (display_state.cpp,
  // display_second.cpp).
  void display_vblank_save();   // line 144 before the interrupt: second-picture save
  void display_vblank_latch();  // line 144 after the timer: frame serial, sprites
  void display_reset();         // reset: pictures, records, shadow RAM, palette_ram
  // Whether `display_vblank_save` saves the ports (the machine brings them up to date first).
  bool vblank_saves_ports() const { return second_ram != nullptr && second_live == 0; }

  std::uint16_t lookup_colour(int palette, int colour, const std::uint8_t* video_ram, bool second,
                              bool sprite) const;
  void second_line_end(int line);
  bool draw_held_line(int line, std::uint16_t* picture);
  void refresh_swaps_if_changed(const std::uint8_t* video_ram);
  SecondLook second_look(int line) const;
  bool swapped_colour(int palette, int colour, bool sprite, std::uint16_t* out) const;

  bool machine_colour_mode() const { return (machine_.ports[0x60] & 0x80) != 0; }
  std::uint64_t machine_frame() const { return *machine_.frame_counter; }
  MachineView machine_;
  // Per line, 1 where the main pass may have left host-text records other than the default: the
  // next pass over the line resets only those rows (all at first).
  std::array<std::uint8_t, kScreenHeight> text_lines_ = all_text_lines();
  static std::array<std::uint8_t, kScreenHeight> all_text_lines() {
    std::array<std::uint8_t, kScreenHeight> lines;
    lines.fill(1);
    return lines;
  }
  // What the palette-swap assignment was last computed from.
  struct SwapInputs {
    bool valid = false;
    std::array<std::uint8_t, 512> palettes{};
    std::array<std::uint8_t, 512> alternate{};
    std::uint16_t alt_address = 0;
    std::vector<std::array<std::uint16_t, 16>> from;
  };
  SwapInputs swap_inputs_;
  // tamrok: lines of the main underlay capture that are to be the main capture's, not copied
  // yet (`settle_underlay_capture`): most frames nothing reads the underlay capture.
  mutable std::bitset<kScreenHeight> underlay_capture_mirrors_;
};

}  // namespace tamrok::emu
