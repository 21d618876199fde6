// The line renderer: each visible line is drawn at its end into the picture, the underlay
// picture (the same line with the game's windows taken out, when the session asks for that) and
// the picture without screen 2, with the per-pixel layer capture and the game's host-text
// records alongside.

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>
#include <type_traits>

#include "emu/display/display.h"
#include "emu/display/display_pass.h"
#include "emu/display/layer_digest.h"

namespace tamrok::emu {

namespace {

// Rows of empty records, copied (not filled field by field) at the start of a line.
const std::array<LayerPixel, kScreenWidth> kEmptyLayerRow{};
const std::array<UiText::Pixel, kScreenWidth> kDefaultTextRow{};
static_assert(std::is_trivially_copyable_v<UiText::Pixel>);

// The underlay slot of a line without an underlay pass is the main slot's.
// tamrok: only the planes either slot drew on the line are copied; rows empty in both stay, and
// a line whose records the underlay slot holds already (the same planes drawn, the same noted
// digest: most lines of most frames) is not copied again.
void copy_capture_line(const FrameLayers& from, FrameLayers& to, int line) {
  const auto l = static_cast<std::size_t>(line);
  const std::uint8_t from_drawn = from.drawn_planes[l];
  const std::uint64_t digest = from.line_digests[l];
  const bool held = digest != 0 && digest == to.line_digests[l] && from_drawn == to.drawn_planes[l];
  const std::uint8_t either = held ? 0 : from_drawn | to.drawn_planes[l];
  for (int plane = 0; plane < kLayerPlanes; ++plane) {
    if ((either >> plane & 1) == 0) continue;
    std::copy_n(from.row(plane, line), kScreenWidth, to.row(plane, line));
  }
  to.drawn_planes[l] = from_drawn;
  to.line_digests[l] = from.line_digests[l];
  to.line_ports[l] = from.line_ports[l];
  to.line_flags[l] = from.line_flags[l];
}

}  // namespace

void Display::render_line(int line) {
  if (line < 0 || line >= kScreenHeight) return;

  line_serials[static_cast<std::size_t>(line)] =
      (host_serial == caught_up_serial && caught_up_serial == frame_serial) ? caught_up_serial : 0;

  render_pass(line, machine_.ram, framebuffer.data(), sprite_snapshot.data(), false);

  const bool underlay = underlay_active();
  if (underlay) {
    underlay_pass = 1;
    render_pass(line, machine_.ram, underlay_picture[0].data(), sprite_snapshot.data(), false);
    underlay_pass = 0;
    underlay_capture_mirrors_.reset(static_cast<std::size_t>(line));
  } else {
    const std::size_t start = static_cast<std::size_t>(line) * kScreenWidth;
    std::copy_n(framebuffer.begin() + static_cast<std::ptrdiff_t>(start), kScreenWidth,
                underlay_picture[0].begin() + static_cast<std::ptrdiff_t>(start));
    // The underlay's line and records are the main pass's now (its second's, below).
    forget_drawn_line(PassCaches::held_index(false, true), line);
  }

  if (second_ram != nullptr) second_line_end(line);

  if (!underlay) {
    if (layers[kSlotMain] && layers[kSlotMainUnderlay]) {
      underlay_capture_mirrors_.set(static_cast<std::size_t>(line));
    }
    if (second_ram != nullptr && layers[kSlotSecond] && layers[kSlotSecondUnderlay]) {
      copy_capture_line(*layers[kSlotSecond], *layers[kSlotSecondUnderlay], line);
    }
  }

  palette_ram = machine_.ram;
  second_pass = 0;
}

void Display::settle_underlay_capture() const {
  if (underlay_capture_mirrors_.none()) return;
  if (layers[kSlotMain] && layers[kSlotMainUnderlay]) {
    for (int line = 0; line < kScreenHeight; ++line) {
      if (underlay_capture_mirrors_.test(static_cast<std::size_t>(line))) {
        copy_capture_line(*layers[kSlotMain], *layers[kSlotMainUnderlay], line);
      }
    }
  }
  underlay_capture_mirrors_.reset();
}

void Display::render_pass(int line, const std::uint8_t* video_ram, std::uint16_t* picture,
                          const std::uint8_t* sprites, bool second) {
  if (line < 0 || line >= kScreenHeight) return;
  ++pass_caches_->passes;
  if (second && draw_held_line(line, picture)) return;
  palette_ram = video_ram;
  second_pass = second ? 1 : 0;
  LinePass(*this, line, picture, sprites, second).run();
  palette_ram = machine_.ram;
  second_pass = 0;
}

LinePass::LinePass(Display& display, int line, std::uint16_t* picture, const std::uint8_t* sprites,
                   bool second)
    : display_(display),
      caches_(*display.pass_caches_),
      ports_(display.machine_.ports),
      line_(line),
      out_(picture + line * kScreenWidth),
      sprites_(sprites),
      second_(second),
      underlay_(display.underlay_pass != 0),
      main_(!underlay_ && !second),
      colour_mode_((ports_[0x60] & kModeColour) != 0),
      four_bit_(colour_mode_ && (ports_[0x60] & kModeFourBit) != 0),
      packed_four_bit_(ports_[0x60] >= kModePackedFourBit),
      keep_(underlay_ ? nullptr : display.no_screen2[second ? 1 : 0].data() + line * kScreenWidth),
      slot_(display.layers[(underlay_ ? 1 : 0) + (second ? 2 : 0)].get()) {}

void LinePass::run() {
  const bool sprites_on = (ports_[0x00] & kShowSprites) != 0;
  floor_ = second_ && sprites_on;
  if (floor_) caches_.floor_mask.fill(0);

  if (second_ && colour_mode_) display_.refresh_swaps_if_changed(display_.palette_ram);
  if (second_) look_ = display_.second_look(line_);
  resolve_colours();
  if (slot_ != nullptr) {
    if (!start_capture()) return;
  } else if (second_ && stands_as_drawn(true)) {
    // tamrok: without records to keep (no capture), a second line whose inputs hold stands as
    // drawn too: the level that shows the second picture draws it every frame.
    return;
  }
  begin_text_line();

  backdrop();

  if (ports_[0x00] & kShowScreen1) {
    if (look_.replaced_palette >= 0 && look_.replacement_line != nullptr) {
      // The host's prerendered screen 1 stands in for the palette's tiles on the whole line.
      take_stale(kPlaneScreen1);  // every record is written
      LayerPixel* plane = plane_row(kPlaneScreen1);
      for (int x = 0; x < kScreenWidth; ++x) {
        const std::uint16_t c = Display::faded(look_.replacement_line[x], look_.replacement_fade);
        out_[x] = c;
        if (plane != nullptr) {
          plane[x] = LayerPixel{c,
                                0,
                                0,
                                static_cast<std::uint8_t>(look_.replaced_palette),
                                0,
                                LayerPixel::kNoSprite,
                                LayerPixel::kPresent};
        }
      }
    } else {
      screen(0, false);
    }
  }

  if (sprites_on) {
    sprites();
    merge_sprites(false);
  }
  if (keep_ != nullptr) std::memcpy(keep_, out_, kScreenWidth * sizeof(std::uint16_t));
  if (ports_[0x00] & kShowScreen2) screen(1, (ports_[0x00] & kScreen2WindowOn) != 0);
  if (sprites_on) merge_sprites(true);
  host_sprites();
  for (int plane = kPlaneScreen1; stale_ != 0 && plane < kLayerPlanes; ++plane) {
    if ((stale_ >> plane & 1) != 0) empty_row(plane);
  }
  if (second_) display_.second_scene_line(line_, out_, slot_);
  if (slot_ != nullptr) {
    // The main picture's digest is read by the scene's description each step: taken now, the
    // line's records are still in the cache. The second picture's slots are not described.
    slot_->line_digests[static_cast<std::size_t>(line_)] = second_ ? 0 : line_digest();
  }
  if (keep_inputs_) {
    caches_.held_inputs[caches_.held_index(second_, underlay_)][static_cast<std::size_t>(line_)]
        .assign(caches_.line_inputs);
  }
}

bool LinePass::start_capture() {
  const auto l = static_cast<std::size_t>(line_);
  std::copy_n(ports_, FrameLayers::kLinePortCount, slot_->line_ports[l].begin());
  slot_->line_flags[l] = 1;
  // tamrok: a line made from the very inputs it was made from last time stands as it was
  // drawn: the picture line, the one without screen 2, the records (which nothing else has
  // written since: the main picture's digest is still noted; the second picture's writers
  // forget its lines), the text records and the text mask. Most lines of most frames are the
  // same again; whoever else writes any of those forgets them.
  // The underlay's lines stand likewise, the main underlay's only after its main pass stood
  // (one that draws writes the text mask the underlay pass writes after it).
  const bool records_held =
      second_ || (slot_->line_digests[l] != 0 && (main_ || caches_.main_stood_line == line_));
  const bool stands = stands_as_drawn(records_held);
  if (main_) caches_.main_stood_line = stands ? line_ : -1;
  if (stands) {
    if (main_ && display_.underlay_skip_palettes != 0) note_scene_line();
    return false;
  }
  // tamrok: only the planes the line drew last time hold records to empty (the result is the
  // line emptied whole), each when the pass first draws into it or else at its end, and a row
  // the pass writes whole (empty records included) is not emptied first; the backdrop is
  // filled whole below.
  std::uint8_t& drawn = slot_->drawn_planes[l];
  stale_ = static_cast<std::uint8_t>(drawn & ~(1u << kPlaneBackdrop));
  drawn = 1u << kPlaneBackdrop;
  return true;
}

bool LinePass::stands_as_drawn(bool records_held) {
  std::vector<LineInputs>& held = caches_.held_inputs[caches_.held_index(second_, underlay_)];
  if (held.empty()) held.resize(kScreenHeight);
  const auto l = static_cast<std::size_t>(line_);
  const bool noted = note_inputs();
  if (noted && records_held && held[l] == caches_.line_inputs) return true;
  held[l].size = 0;  // until the pass has drawn the line
  keep_inputs_ = noted;
  return false;
}

bool LinePass::note_second_inputs() {
  LineInputs& in = caches_.line_inputs;
  // The host's screen-1 picture standing in for a palette: its row and the palettes of screen 2
  // it hides (the palette's fade goes with the colours' number).
  in.put(static_cast<std::int32_t>(look_.replaced_palette));
  if (look_.replaced_palette >= 0 && look_.replacement_line != nullptr) {
    in.put(look_.screen2_hidden);
    in.put_bytes(look_.replacement_line, kScreenWidth * sizeof(std::uint16_t));
  }
  if (!note_scene_picture()) return false;
  in.put(static_cast<std::int32_t>(look_.floor_palette));
  // The groups' pairs that grow bottom pairs, with the sprites they are matched against.
  const int count = std::clamp(static_cast<int>(display_.sprite_count), 0, 128);
  for (const SpriteGroup& group : display_.sprite_groups) {
    if (group.active != 1 || group.first < 0 || group.first >= count) continue;
    in.put(group.first);
    in.put(group.entry);
    in.put_bytes(sprites_ + 4 * group.first, 4 * static_cast<std::size_t>(std::min(4, count - group.first)));
  }
  return true;
}

bool LinePass::note_scene_picture() {
  const Display& d = display_;
  const std::vector<std::uint16_t>& scene = d.scene_picture;
  LineInputs& in = caches_.line_inputs;
  const bool covers = scene.size() >= static_cast<std::size_t>(line_ + 1) * kScreenWidth;
  in.put(static_cast<std::uint8_t>(covers ? 1 : 0));
  if (!covers) return true;
  // Lines the battle transition's shutter slides are drawn every time.
  if (!d.shutter_offsets.empty()) return false;
  in.put(d.scene_picture_mapped);
  in.put(d.scene_clears_host_sprites);
  const auto put_row = [&](int row) {
    in.put(row);
    const auto start = static_cast<std::size_t>(row) * kScreenWidth;
    if (row >= 0 && start < scene.size()) {
      in.put_bytes(scene.data() + start,
                   std::min<std::size_t>(kScreenWidth, scene.size() - start) * sizeof(std::uint16_t));
    }
  };
  if (d.scene_picture_mapped != 1) {
    put_row(line_);
    return true;
  }
  // Mapped on the screens: the rows each shows on this line through its scroll (the ports are
  // noted already), and the column that splits them.
  in.put(d.scene_split_column);
  in.put(d.scene_screen1_row);
  in.put(d.scene_screen2_row);
  if (d.scene_screen1_row >= 0) put_row((line_ - d.scene_screen1_row + ports_[0x11]) & 255);
  if (d.scene_screen2_row >= 0) put_row((line_ - d.scene_screen2_row + ports_[0x13]) & 255);
  return true;
}

void LinePass::note_scene_line() {
  each_map_cell([&](const MapLine&, std::uint16_t address) {
    display_.note_scene_underlay(address);
  });
}

bool LinePass::note_inputs() {
  LineInputs& in = caches_.line_inputs;
  Display::PassCaches::NotedPass& noted = caches_.noted_pass;
  // An underlay pass runs right after its picture's pass on the same line, whose drawing changes
  // nothing the inputs are read from: that pass's inputs stand, with the underlay's rules added.
  const bool stand = underlay_ && noted.pass != 0 && noted.pass + 1 == caches_.passes &&
                     noted.line == line_ && noted.second == second_ && in.size == noted.size &&
                     !in.full;
  noted.pass = 0;
  if (stand) {
#ifndef NDEBUG
    // The test builds check that they are what would be noted now.
    const LineInputs kept = in;
    const bool again = note_picture_inputs();
    assert(again && in == kept);
#endif
  } else if (!note_picture_inputs()) {
    return false;
  }
  if (underlay_) {
    note_underlay_inputs();
  } else if (!in.full) {
    noted = {caches_.passes, line_, second_, in.size};
  }
  return !in.full;
}

// What the line is drawn from, but for the underlay's own rules.
bool LinePass::note_picture_inputs() {
  LineInputs& in = caches_.line_inputs;
  in.size = 0;
  in.full = false;
  // Ports 0x00-0x3F hold the screens' switches, bases, windows and scrolls, the backdrop and the
  // monochrome shades and palettes; port 0x60 the display mode. Colour palettes and the host's
  // cell pixels go by their numbers; an underlay pass, when there is one, writes the text mask
  // after this pass.
  in.put_bytes(ports_, 0x40);
  in.put(ports_[0x60]);
  in.put(!colour_mode_ ? 0 : second_ ? caches_.second_colours_serial : caches_.colours_serial);
  if (second_ && !note_second_inputs()) return false;
  in.put(static_cast<std::uint8_t>(display_.underlay_active() ? 1 : 0));
  // Each map cell the line crosses, and the bytes of its row (as `row_bytes` finds them, but in
  // one loop for the pass's layout: this runs for every line).
  const std::uint8_t* ram = display_.palette_ram;
  const bool four_bit = (ports_[0x60] & (kModeColour | kModeFourBit)) == (kModeColour | kModeFourBit);
  const int tile_data = four_bit ? 0x4000 : 0x2000;
  const int tile_bytes = four_bit ? 32 : 16;
  const int row_length = four_bit ? 4 : 2;
  const std::uint32_t row_mask = four_bit ? 0xFFFFFFFFu : 0xFFFFu;
  const int tile_mask = colour_mode_ ? 0x3FF : 0x1FF;
  for (int layer = 0; layer < 2; ++layer) {
    if ((ports_[0x00] & (layer == 0 ? kShowScreen1 : kShowScreen2)) == 0) continue;
    const MapLine map = map_line(layer);
    const std::uint8_t* map_row = ram + map.row_address;
    // Cell pixels only count where the row has any.
    in.put(display_.cell_pixels.any_in_row(map.row_address) ? display_.cell_pixels.serial() : 0);
    constexpr int kMostCells = kScreenWidth / 8 + 1;
    std::uint8_t* at = in.claim(kMostCells * 6);
    if (at == nullptr) return false;
    std::uint8_t* const start = at;
    for (int x = 0; x < kScreenWidth;) {
      const int map_x = (map.scroll_x + x) & 255;
      const std::uint8_t* cell = map_row + (map_x >> 3) * 2;
      const auto entry = static_cast<std::uint16_t>(cell[0] | cell[1] << 8);
      const int tile = ((entry & 0x1FF) | (entry & 0x2000) >> 4) & tile_mask;
      const int row = (entry & 0x8000) ? 7 - (map.y & 7) : map.y & 7;
      const std::uint8_t* source =
          packed_four_bit_ && display_.glyph_index_[static_cast<std::size_t>(tile)] >= 0
              ? display_.packed_tile_data(tile) + row * 4
              : ram + tile_data + tile * tile_bytes + row * row_length;
      std::uint32_t bytes;
      std::memcpy(&bytes, source, 4);
      bytes &= row_mask;
      std::memcpy(at, &entry, 2);
      std::memcpy(at + 2, &bytes, 4);
      at += 6;
      x += 8 - (map_x & 7);
    }
    in.size = static_cast<std::uint16_t>(in.size - kMostCells * 6 + (at - start));
  }
  if ((ports_[0x00] & kShowSprites) != 0) {
    // The sprites that cover the line, as `sprites` chooses them.
    const Display::SpriteLines& lines =
        sprite_lines(std::clamp(static_cast<int>(display_.sprite_count), 0, 128));
    const std::uint8_t* covering = lines.sprites[static_cast<std::size_t>(line_)].data();
    const int count =
        std::min<int>(lines.counts[static_cast<std::size_t>(line_)], kMaxSpritesPerLine);
    in.put(static_cast<std::uint8_t>(count));
    for (int n = 0; n < count; ++n) {
      const std::uint8_t* s = sprites_ + 4 * covering[n];
      const int row = (line_ - s[2]) & 7;
      in.put(covering[n]);
      in.put_bytes(s, 4);
      in.put(tile_row_bytes(s[0] | (s[1] & 1) << 8, (s[1] & 0x80) ? 7 - row : row));
    }
  }
  // The host's sprites over the line.
  std::uint16_t host_count = 0;
  for (const HostSprite& sprite : display_.host_sprites) {
    if (line_ < sprite.y || line_ >= sprite.y + 8) continue;
    const int tile = (sprite.entry & 0x1FF) + ((colour_mode_ && (sprite.entry & 0x2000)) ? 512 : 0);
    const int row = line_ - sprite.y;
    in.put(sprite);
    in.put(tile_row_bytes(tile, (sprite.entry & 0x8000) ? 7 - row : row));
    ++host_count;
  }
  in.put(host_count);
  return !in.full;
}

void LinePass::note_underlay_inputs() {
  LineInputs& in = caches_.line_inputs;
  const Display& d = display_;
  in.put(d.underlay_tile_palettes);
  in.put(d.underlay_tile_threshold);
  in.put(d.underlay_skip_palettes);
  in.put(d.underlay_sprite_limit);
  in.put(d.underlay_sprite_top);
  in.put(d.underlay_sprite_palettes);
  in.put(d.underlay_keep_npcs);
  if (d.underlay_keep_npcs == 1) {
    for (const SpriteGroup& group : d.sprite_groups) in.put(group.first);
  }
  // A window tile shows the scene last noted beneath it: that entry and its row's bytes.
  const std::vector<std::uint32_t>& beneath = d.scene_underlay[second_ ? 1 : 0];
  if (d.underlay_skip_palettes == 0 || beneath.empty()) return;
  const auto removable = [&](std::uint16_t e) {
    return underlay_takes_out(tile_of(e), (e >> 9) & 15);
  };
  each_map_cell([&](const MapLine& map, std::uint16_t address) {
    const std::uint8_t* cell = d.palette_ram + address;
    if (!removable(static_cast<std::uint16_t>(cell[0] | cell[1] << 8))) return;
    const std::uint32_t seen = beneath[static_cast<std::size_t>(address >> 1)];
    in.put(seen);
    const auto entry = static_cast<std::uint16_t>(seen);
    if (seen != 0 && !removable(entry)) {
      const int row = (entry & 0x8000) ? 7 - (map.y & 7) : map.y & 7;
      in.put(tile_row_bytes(tile_of(entry), row));
    }
  });
}

std::uint64_t LinePass::line_digest() {
  // The backdrop row is 224 copies of one record (`backdrop` fills it whole, or finds it so): its
  // part of the digest is taken once for as many lines as share the record.
  const LayerPixel* backdrop = slot_->row(kPlaneBackdrop, line_);
  if (!caches_.backdrop_digest_held || !(caches_.digest_backdrop == backdrop[0])) {
    caches_.backdrop_digest = LayerDigest{};
    caches_.backdrop_digest.bytes(backdrop, sizeof(LayerPixel) * kScreenWidth);
    caches_.digest_backdrop = backdrop[0];
    caches_.backdrop_digest_held = true;
  }
  return captured_line_digest(*slot_, line_, caches_.backdrop_digest);
}

void LinePass::empty_row(int plane) {
  std::memcpy(slot_->row(plane, line_), kEmptyLayerRow.data(), sizeof kEmptyLayerRow);
  stale_ &= static_cast<std::uint8_t>(~(1u << plane));
}

void LinePass::begin_text_line() {
  if (second_ || !display_.ui_text) return;
  const std::size_t start = static_cast<std::size_t>(line_) * kScreenWidth;
  if (main_) {
    text_ = display_.ui_text->pixels.data() + start;
    // tamrok: reset only where text was drawn since; the other rows already hold the default.
    std::uint8_t& written = display_.text_lines_[static_cast<std::size_t>(line_)];
    if (written != 0) {
      std::memcpy(static_cast<void*>(text_), kDefaultTextRow.data(), sizeof kDefaultTextRow);
      written = 0;
    }
  }
  if (display_.text_mask.size() >= start + kScreenWidth) {
    text_mask_ = display_.text_mask.data() + start;
    std::fill_n(text_mask_, kScreenWidth, std::uint8_t{0});
  }
}

void LinePass::reset_text(int x) {
  // The line's records start at their default, and only text pixels change them.
  if (text_ != nullptr && text_[x].kind != UiText::kNone) text_[x] = UiText::Pixel{};
}

void LinePass::resolve_colours() {
  std::uint16_t* screen = caches_.colours.data();
  colours_ = screen;
  sprite_colours_ = screen;
  static_assert(sizeof(caches_.colours) == 512);
  if (!colour_mode_) {
    caches_.colours_from_ram = false;
    std::uint16_t shades[8];
    for (int s = 0; s < 8; ++s) shades[s] = mono_shade(ports_, s);
    for (int p = 0; p < 16; ++p) {
      const int word = ports_[0x20 + 2 * p] | ports_[0x21 + 2 * p] << 8;
      for (int c = 0; c < 16; ++c) screen[p * 16 + c] = shades[(word >> (4 * (c & 3))) & 7];
    }
    return;
  }
  if (!second_) {
    // The palette words as they lie in RAM (little-endian, like the handheld), top bits dropped;
    // resolved again only when those bytes change, and numbered anew then.
    const std::uint8_t* words = display_.palette_ram + kPaletteRam;
    if (caches_.colours_from_ram && std::memcmp(caches_.palette_bytes.data(), words, 512) == 0) {
      return;
    }
    std::memcpy(caches_.palette_bytes.data(), words, 512);
    std::memcpy(screen, words, 512);
    for (int i = 0; i < 256; ++i) screen[i] &= 0x0FFF;
    caches_.colours_from_ram = true;
    ++caches_.colours_serial;
    return;
  }
  // tamrok: a second pass reuses the colours an earlier second pass resolved while nothing they
  // are resolved from has changed, rather than resolving them anew on every line.
  colours_ = caches_.second_colours.colours.data();
  sprite_colours_ = caches_.second_colours.sprite_colours.data();
  if (!second_colours_current()) {
    resolve_second_colours();
    ++caches_.second_colours_serial;
  }
}

int LinePass::shown_swap(int p) const {
  const int swap = display_.swap_of_palette[static_cast<std::size_t>(p)];
  // A stale swap number (the host shortened its list) shows the game's colours.
  if (swap < 0 || static_cast<std::size_t>(swap) >= display_.palette_swaps.size()) return -1;
  return swap;
}

bool LinePass::second_colours_current() const {
  const Display::PassCaches::SecondColours& held = caches_.second_colours;
  if (!held.valid || held.grey_high != look_.grey_high) return false;
  if (std::memcmp(held.palettes.data(), display_.palette_ram + kPaletteRam, 512) != 0) return false;
  for (int p = 0; p < 16; ++p) {
    const auto i = static_cast<std::size_t>(p);
    const int swap = shown_swap(p);
    if (held.swaps[i] != swap) return false;
    if (swap < 0) continue;
    const Display::PaletteSwap& s = display_.palette_swaps[static_cast<std::size_t>(swap)];
    const Fade fade = display_.palette_fades[i];
    if (held.fades[i].kind != fade.kind || held.fades[i].level != fade.level ||
        held.sprites[i] != s.sprites || held.to[i] != s.to) {
      return false;
    }
  }
  return true;
}

// Swapped palettes (sprites may keep their own) and grey high palettes, whole palettes at a
// time, as Display::lookup_colour resolves single colours.
void LinePass::resolve_second_colours() {
  Display::PassCaches::SecondColours& held = caches_.second_colours;
  std::uint16_t* screen = held.colours.data();
  std::uint16_t* sprites = held.sprite_colours.data();
  std::memcpy(held.palettes.data(), display_.palette_ram + kPaletteRam, 512);
  std::memcpy(screen, held.palettes.data(), 512);
  for (int i = 0; i < 256; ++i) screen[i] &= 0x0FFF;
  std::memcpy(sprites, screen, 512);
  for (int p = 0; p < 16; ++p) {
    const auto i = static_cast<std::size_t>(p);
    const int swap = shown_swap(p);
    held.swaps[i] = static_cast<std::int8_t>(swap);
    held.fades[i] = Fade{};
    held.to[i] = {};
    held.sprites[i] = 0;
    if (swap < 0) continue;
    const Display::PaletteSwap& s = display_.palette_swaps[static_cast<std::size_t>(swap)];
    const Fade fade = display_.palette_fades[i];
    held.fades[i] = fade;
    held.to[i] = s.to;
    held.sprites[i] = s.sprites;
    for (int c = 0; c < 16; ++c) {
      screen[p * 16 + c] = Display::faded(s.to[static_cast<std::size_t>(c)], fade);
    }
    if (s.sprites == 1) std::memcpy(sprites + p * 16, screen + p * 16, 32);
  }
  held.grey_high = look_.grey_high;
  if (look_.grey_high) {
    for (int i = 0; i < 256; ++i) {
      sprites[i] = Display::gb_grey(sprites[i]);
      if (i >= 128) screen[i] = Display::gb_grey(screen[i]);
    }
  }
  held.valid = true;
}

void LinePass::backdrop() {
  std::uint16_t c = 0;
  std::uint8_t palette = 0;
  std::uint8_t index = 0;
  if (colour_mode_) {
    palette = ports_[0x01] >> 4;
    index = ports_[0x01] & 15;
    c = colour(palette, index);
  } else {
    index = ports_[0x01] & 7;
    c = mono_shade(ports_, index);
  }
  std::fill_n(out_, kScreenWidth, c);
  if (slot_ == nullptr) return;
  const LayerPixel record{c, 0, 0, palette, index, LayerPixel::kNoSprite, LayerPixel::kPresent};
  LayerPixel* row = slot_->row(kPlaneBackdrop, line_);
  // tamrok: a row already holding the record under a noted digest is not filled again.
  // (A noted digest says the renderer wrote the line's records last, and it always fills the
  // backdrop row with one record.)
  if (slot_->line_digests[static_cast<std::size_t>(line_)] != 0 && row[0] == record) return;
  // One record, then doubled: copies of whole runs are cheaper than 224 stores of its fields.
  row[0] = record;
  for (int done = 1; done < kScreenWidth;) {
    const int n = std::min(done, kScreenWidth - done);
    std::memcpy(static_cast<void*>(row + done), row, static_cast<std::size_t>(n) * sizeof record);
    done += n;
  }
}

void LinePass::plain_range(int layer, int from, int to, bool windowed) {
  // One loop per tile layout and per need of records, chosen once per range, not per tile.
  // tamrok: no text reset here unless this pass drew a cell's text on the line already (screen 1's
  // text beneath screen 2's tiles); otherwise the line's text records and mask are still at the
  // defaults `begin_text_line` left, and only host sprites, drawn last, add text.
  const bool records = slot_ != nullptr;
  const auto run = [&]<std::uint8_t kMode>() {
    if (records) {
      plain_range_in<kMode, true>(layer, from, to, windowed);
    } else {
      plain_range_in<kMode, false>(layer, from, to, windowed);
    }
  };
  switch (colour_mode_ ? ports_[0x60] & (kModeColour | kModeFourBit | kModePacked) : 0) {
    case kModeColour | kModePacked:
      run.template operator()<kModeColour | kModePacked>();
      return;
    case kModeColour | kModeFourBit:
      run.template operator()<kModeColour | kModeFourBit>();
      return;
    case kModePackedFourBit:
      run.template operator()<kModePackedFourBit>();
      return;
    case kModeColour:
      run.template operator()<kModeColour>();
      return;
    default:
      run.template operator()<0>();
      return;
  }
}

template <std::uint8_t kMode, bool kRecords>
void LinePass::plain_range_in(int layer, int from, int to, bool windowed) {
  const int map_bits = layer == 0 ? ports_[0x07] & 15 : ports_[0x07] >> 4;
  const int base = (map_bits & (colour_mode_ ? 15 : 7)) * 0x800;
  const int scroll_x = ports_[0x10 + 2 * layer];
  const int map_y = (line_ + ports_[0x11 + 2 * layer]) & 255;
  const int cell_row = map_y & 7;
  const std::uint8_t* map_row = display_.palette_ram + base + (map_y >> 3) * 64;
  const int plane_index = layer == 0 ? kPlaneScreen1 : kPlaneScreen2;
  // A range over the whole line writes every record of a row that holds an earlier pass's:
  // the pixels it hides as empty records.
  bool fill_hidden = false;
  LayerPixel* plane = nullptr;
  if constexpr (kRecords) {
    fill_hidden = from == 0 && to == kScreenWidth - 1 && take_stale(plane_index);
    plane = plane_row(plane_index);
  }
  const std::uint8_t window_flag = windowed ? LayerPixel::kWindowed : 0;
  const bool floor = floor_ && layer == 0;

  for (int x = from; x <= to;) {
    const int map_x = (scroll_x + x) & 255;
    const int first = map_x & 7;
    const int last = std::min(x + 7 - first, to);
    const std::uint8_t* cell = map_row + (map_x >> 3) * 2;
    const int entry = cell[0] | cell[1] << 8;
    int tile = entry & 0x1FF;
    if ((kMode & kModeColour) && (entry & 0x2000)) tile += 512;
    const int palette = (entry >> 9) & 15;
    const int row_index = (entry & 0x8000) ? 7 - cell_row : cell_row;
    const std::uint8_t* packed = nullptr;
    if constexpr (kMode == kModePackedFourBit) {
      packed = display_.glyph_index_[static_cast<std::size_t>(tile)] < 0
                   ? display_.palette_ram + 0x4000 + tile * 32
                   : display_.packed_tile_data(tile);
    }
    std::uint64_t row = decode_row(display_.palette_ram, kMode, tile, row_index, packed);
    if (entry & 0x4000) row = mirrored(row);

    const unsigned covered = column_bits(first, first + last - x);
    unsigned shown = covered;
    if ((kMode & kModeFourBit) || (palette & 4)) shown &= nonzero_pixels(row);
    const std::uint16_t* palette_colours = colours_ + palette * 16;
    if (text_drawn_ && text_mask_ != nullptr) {
      // A map tile is never text: it covers any drawn beneath.
      for (unsigned bits = shown; bits != 0; bits &= bits - 1) {
        const int px = x + std::countr_zero(bits) - first;
        text_mask_[px] = 0;
        reset_text(px);
      }
    }
    if (floor) {
      // Colour 1 of the floor palette is floor; every other pixel drawn is not.
      const bool floor_palette = palette == look_.floor_palette;
      for (unsigned bits = shown; bits != 0; bits &= bits - 1) {
        const int k = std::countr_zero(bits);
        caches_.floor_mask[static_cast<std::size_t>(x + k - first)] =
            (floor_palette && row_pixel(row, k) == 1) ? 0 : 1;
      }
    }
    if constexpr (!kRecords) {
      std::uint16_t* out = out_ + x;  // tile column `first`
      if (shown == 0xFF) {            // a whole tile column (first is 0)
        for (int k = 0; k < 8; ++k) out[k] = palette_colours[row_pixel(row, k)];
      } else {
        for (; shown != 0; shown &= shown - 1) {
          const int k = std::countr_zero(shown);
          out[k - first] = palette_colours[row_pixel(row, k)];
        }
      }
    } else {
      // Only the colour and the pixel value differ within a tile row.
      const TileRowRecords record(
          static_cast<std::uint16_t>(tile), static_cast<std::uint16_t>(cell - display_.palette_ram),
          static_cast<std::uint8_t>(palette),
          static_cast<std::uint8_t>(LayerPixel::kPresent | ((entry >> 14) & 3) << 2 | window_flag));
      std::uint16_t* out = out_ + x;  // tile column `first`
      LayerPixel* records = plane + x;
      if (shown == 0xFF) {
        for (int k = 0; k < 8; ++k) {
          const int value = row_pixel(row, k);
          const std::uint16_t c = palette_colours[value];
          out[k] = c;
          record.store(records + k, c, value);
        }
      } else {
        for (unsigned bits = fill_hidden ? covered : shown; bits != 0; bits &= bits - 1) {
          const int k = std::countr_zero(bits);
          if ((shown >> k & 1) == 0) {
            records[k - first] = LayerPixel{};
            continue;
          }
          const int value = row_pixel(row, k);
          const std::uint16_t c = palette_colours[value];
          out[k - first] = c;
          record.store(records + k - first, c, value);
        }
      }
    }
    x = last + 1;
  }
}

void LinePass::plain_window(int layer, int from, int to, bool windowed) {
  if (!windowed) {
    plain_range(layer, from, to, false);
    return;
  }
  const bool rows_inside = ports_[0x09] <= line_ && line_ <= ports_[0x0B];
  const int x0 = ports_[0x08];
  const int x1 = ports_[0x0A];
  if ((ports_[0x00] & kScreen2WindowOutside) == 0) {
    const int lo = std::max(from, x0);
    const int hi = std::min(to, x1);
    if (rows_inside && lo <= hi) plain_range(layer, lo, hi, true);
  } else if (!rows_inside || x0 > x1) {
    plain_range(layer, from, to, true);
  } else {
    if (from < x0) plain_range(layer, from, std::min(x0 - 1, to), true);
    if (to > x1) plain_range(layer, std::max(x1 + 1, from), to, true);
  }
}

// Screen 1 (layer 0) or screen 2 (layer 1): a 32×32 map of 16-bit entries (bits 0-8 tile, 9-12
// palette, 13 bank in colour modes, 14 and 15 flips), scrolled and wrapping at 256 pixels.
void LinePass::screen(int layer, bool windowed) {
  const std::uint8_t* video_ram = display_.palette_ram;
  const int map_bits = layer == 0 ? ports_[0x07] & 15 : ports_[0x07] >> 4;
  const int base = (map_bits & (colour_mode_ ? 15 : 7)) * 0x800;
  const int scroll_x = ports_[0x10 + 2 * layer];
  const int map_y = (line_ + ports_[0x11 + 2 * layer]) & 255;
  const int cell_row = map_y & 7;

  const bool rows_inside = ports_[0x09] <= line_ && line_ <= ports_[0x0B];
  const int x0 = ports_[0x08];
  const int x1 = ports_[0x0A];
  const bool draw_outside = (ports_[0x00] & kScreen2WindowOutside) != 0;

  const int plane_index = layer == 0 ? kPlaneScreen1 : kPlaneScreen2;
  const bool note = main_ && display_.underlay_skip_palettes != 0;
  // Cell pixels are looked up only on map rows that have any.
  const bool any_cells =
      display_.cell_pixels.any_in_row(static_cast<std::uint16_t>(base + (map_y >> 3) * 64));
  const std::vector<std::uint32_t>& under_table = display_.scene_underlay[second_ ? 1 : 0];
  const bool hide_over_replacement = layer == 1 && look_.replaced_palette >= 0;
  const bool floor = floor_ && layer == 0;
  const std::uint8_t window_flag = windowed ? LayerPixel::kWindowed : 0;
  if (!note && !any_cells && !underlay_ && !hide_over_replacement) {
    // The common case: only map tiles (and the floor mask of second passes).
    plain_window(layer, 0, kScreenWidth - 1, windowed);
    plane_row(plane_index);  // noted as drawn (and emptied) also where the window hid it all
    return;
  }
  LayerPixel* plane = plane_row(plane_index);

  // The cell pixels of the cell at `address` while it holds `entry`.
  const auto cell_at = [&](std::uint16_t address, std::uint16_t entry) -> const CellPixels* {
    if (!any_cells) return nullptr;
    const auto found = display_.cell_pixels.find(address);
    return found != display_.cell_pixels.end() && found->second.entry == entry ? &found->second
                                                                               : nullptr;
  };
  // Tile columns of map tiles alone gather into runs drawn as the common case draws them; only
  // the others (cell pixels, the underlay's window tiles) are drawn pixel by pixel here.
  int run_from = -1;
  const auto end_run = [&](int x) {
    if (run_from >= 0) plain_window(layer, run_from, x - 1, windowed);
    run_from = -1;
  };

  // One tile column at a time: the `span` pixels from x show columns `first` to
  // `first` + span - 1 of the map cell at (map_x, map_y).
  for (int x = 0; x < kScreenWidth;) {
    const int map_x = (scroll_x + x) & 255;
    const int first = map_x & 7;
    const int span = std::min(8 - first, kScreenWidth - x);
    const int last = x + span - 1;
    const std::uint16_t address =
        static_cast<std::uint16_t>(base + ((map_y >> 3) * 32 + (map_x >> 3)) * 2);
    // Every new tile column is noted, also one the screen-2 window hides: a hidden cell may hold
    // a tile the scene has since replaced, and the underlay would show that stale tile.
    if (note) display_.note_scene_underlay(address);

    std::uint16_t entry =
        static_cast<std::uint16_t>(video_ram[address] | video_ram[(address + 1) & 0xFFFF] << 8);
    int tile = tile_of(entry);
    int palette = (entry >> 9) & 15;
    const bool window_tile = underlay_ && underlay_takes_out(tile, palette);
    const CellPixels* cell = window_tile ? nullptr : cell_at(address, entry);
    if (!window_tile && cell == nullptr) {
      if (hide_over_replacement && ((look_.screen2_hidden >> palette) & 1) != 0) {
        end_run(x);  // nothing of the column is drawn
      } else if (run_from < 0) {
        run_from = x;
      }
      x += span;
      continue;
    }
    end_run(x);

    // The part of the span the window lets through: [lo, hi], minus [cut_lo, cut_hi] when the
    // window draws outside and its inside falls in the middle.
    int lo = x;
    int hi = last;
    int cut_lo = 1;
    int cut_hi = 0;
    if (windowed) {
      const int in_lo = std::max(x, x0);
      const int in_hi = std::min(last, x1);
      const bool inside = rows_inside && in_lo <= in_hi;
      if (!draw_outside) {
        if (!inside) {
          x += span;
          continue;
        }
        lo = in_lo;
        hi = in_hi;
      } else if (inside) {
        if (in_lo == x && in_hi == last) {
          x += span;
          continue;
        }
        cut_lo = in_lo;
        cut_hi = in_hi;
      }
    }

    if (window_tile) {
      // A window tile: draw the scene last seen beneath it, or nothing.
      const std::uint32_t seen =
          under_table.empty() ? 0 : under_table[static_cast<std::size_t>(address >> 1)];
      const std::uint16_t beneath = static_cast<std::uint16_t>(seen);
      if (display_.underlay_skip_palettes == 0 || seen == 0 ||
          underlay_takes_out(tile_of(beneath), (beneath >> 9) & 15)) {
        x += span;
        continue;
      }
      entry = beneath;
      tile = tile_of(entry);
      palette = (entry >> 9) & 15;
      // tamrok: matched to the scene entry, not the window's, so window text is not drawn on it.
      cell = cell_at(address, entry);
    }
    std::uint64_t row = tile_row(tile, (entry & 0x8000) ? 7 - cell_row : cell_row);
    if (entry & 0x4000) row = mirrored(row);
    const bool zero_clear = zero_transparent(palette);
    const std::uint16_t* palette_colours = colours_ + palette * 16;

    const std::uint8_t flags = static_cast<std::uint8_t>(
        LayerPixel::kPresent | (cell != nullptr ? LayerPixel::kHostDrawn : 0) |
        ((entry >> 14) & 3) << 2 | window_flag);
    if (cell == nullptr) {
      // A map tile alone: the columns it shows are known before any pixel is looked at.
      if (hide_over_replacement && ((look_.screen2_hidden >> palette) & 1) != 0) {
        x += span;
        continue;
      }
      unsigned shown = column_bits(first + lo - x, first + hi - x);
      if (cut_lo <= cut_hi) shown &= ~column_bits(first + cut_lo - x, first + cut_hi - x);
      if (zero_clear) shown &= nonzero_pixels(row);
      LayerPixel record{0,       static_cast<std::uint16_t>(tile),
                        address, static_cast<std::uint8_t>(palette),
                        0,       LayerPixel::kNoSprite,
                        flags};
      for (; shown != 0; shown &= shown - 1) {
        const int column = std::countr_zero(shown);
        const int px = x + column - first;
        const int value = row_pixel(row, column);
        if (text_mask_ != nullptr) {
          text_mask_[px] = 0;  // a map tile is never text: it covers any drawn beneath
          reset_text(px);
        }
        const std::uint16_t c = palette_colours[value];
        out_[px] = c;
        if (floor) {
          caches_.floor_mask[static_cast<std::size_t>(px)] =
              (value == 1 && palette == look_.floor_palette) ? 0 : 1;
        }
        if (plane != nullptr) {
          record.colour = c;
          record.pixel = static_cast<std::uint8_t>(value);
          plane[px] = record;
        }
      }
      x += span;
      continue;
    }
    for (int px = lo; px <= hi; ++px) {
      if (px >= cut_lo && px <= cut_hi) continue;
      const int column = first + px - x;
      const int i = cell_row * 8 + column;
      int value = 0;
      std::uint8_t ink = 0;
      if (cell != nullptr) {
        ink = cell->overlay[static_cast<std::size_t>(i)];
        value = ink != 0 ? ink : cell->base[static_cast<std::size_t>(i)];
      } else {
        value = row_pixel(row, column);
      }
      if (value == 0 && zero_clear) continue;
      if (hide_over_replacement && ((look_.screen2_hidden >> palette) & 1) != 0) continue;

      if (text_mask_ != nullptr) {
        const bool text = cell != nullptr && (value == 1 || value == 2) &&
                          (ink != 0 || cell->marks[static_cast<std::size_t>(i)] != 0);
        text_mask_[px] = text ? 1 : 0;
        text_drawn_ = text_drawn_ || text;
        if (text_ != nullptr) {
          reset_text(px);
          UiText::Pixel& record = text_[px];
          if (text) {
            display_.text_lines_[static_cast<std::size_t>(line_)] = 1;
            const int under_value = ink != 0 ? cell->base[static_cast<std::size_t>(i)]
                                             : cell->under[static_cast<std::size_t>(i)];
            record.kind = value == 2 ? UiText::kInk : UiText::kShadow;
            record.colour = palette_colours[value];
            record.under =
                (under_value == 0 && zero_clear) ? out_[px] : palette_colours[under_value & 15];
          }
        }
      }

      const std::uint16_t c = palette_colours[value & 15];
      out_[px] = c;
      if (floor) {
        caches_.floor_mask[static_cast<std::size_t>(px)] =
            (value == 1 && palette == look_.floor_palette) ? 0 : 1;
      }
      if (plane != nullptr) {
        plane[px] = LayerPixel{c,
                               static_cast<std::uint16_t>(tile),
                               address,
                               static_cast<std::uint8_t>(palette),
                               static_cast<std::uint8_t>(value),
                               LayerPixel::kNoSprite,
                               flags};
      }
    }
    x += span;
  }
  end_run(kScreenWidth);
}

// Tiles the host lays over every line (its own sprites), above everything the game drew.
void LinePass::host_sprites() {
  LayerPixel* plane = nullptr;
  for (const HostSprite& sprite : display_.host_sprites) {
    if (line_ < sprite.y || line_ >= sprite.y + 8) continue;
    if (plane == nullptr) plane = plane_row(kPlaneHostSprites);
    int tile = sprite.entry & 0x1FF;
    if (colour_mode_ && (sprite.entry & 0x2000)) tile += 512;
    const int palette = (sprite.entry >> 9) & 15;
    const bool hflip = (sprite.entry & 0x4000) != 0;
    const bool vflip = (sprite.entry & 0x8000) != 0;
    // The game's font tiles: their values 1 and 2 are text ink and shade.
    const bool font_tile = tile >= 256 && tile <= 468;
    for (int k = 0; k < 8; ++k) {
      const int x = sprite.x + k;
      if (x < 0 || x >= kScreenWidth) continue;
      const int value = display_.tile_pixel(tile, k, line_ - sprite.y, hflip, vflip);
      if (value == 0 && zero_transparent(palette)) continue;
      const bool text = font_tile && (value == 1 || value == 2);
      const std::uint16_t c = colour(palette, value);
      if (text_mask_ != nullptr) text_mask_[x] = text ? 1 : 0;
      if (text_ != nullptr) {
        reset_text(x);
        UiText::Pixel& record = text_[x];
        if (text) {
          display_.text_lines_[static_cast<std::size_t>(line_)] = 1;
          record.kind = value == 2 ? UiText::kInk : UiText::kShadow;
          record.colour = c;
          record.under = out_[x];
        }
      }
      out_[x] = c;
      if (keep_ != nullptr) keep_[x] = c;
      if (plane != nullptr) {
        plane[x] = LayerPixel{c,
                              static_cast<std::uint16_t>(tile),
                              0,
                              static_cast<std::uint8_t>(palette),
                              static_cast<std::uint8_t>(value),
                              LayerPixel::kNoSprite,
                              LayerPixel::kPresent | LayerPixel::kHostDrawn};
      }
    }
  }
}

}  // namespace tamrok::emu
