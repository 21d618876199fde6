// The raster hash: one number for everything the machine shows and holds, so that two runs can
// be compared frame by frame (TAMROK_RASTER_HASH logs it once per completed frame).

#include <bit>

#include "emu/wsc/raster_hash.h"
#include "emu/wsc/wsc.h"

namespace tamrok::emu {

namespace {

// The capture planes are fed as they lie in memory: 14-byte records of little-endian fields
// without padding, which is their layout on the little-endian hosts the program runs on.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(FrameLayers::Plane) == kScreenPixels * 14);

void feed_text(Fnv1a64& h, const UiText::Pixel& p) {
  h.byte(p.kind);
  h.u32(p.colour);
  h.u32(p.under);
  h.byte(p.shadow ? 1 : 0);
  h.u32(p.shadow_colour);
  h.u32(p.corner);
  h.byte(p.corner_under ? 1 : 0);
}

}  // namespace

std::uint64_t Wsc::raster_hash() const {
  catch_up_sound();  // ports 0x80-0x9F as the unit leaves them
  Fnv1a64 h;
  h.words(framebuffer.data(), framebuffer.size());
  for (const Picture& picture : no_screen2) h.words(picture.data(), picture.size());
  for (const Picture& picture : underlay_picture) h.words(picture.data(), picture.size());

  for (const auto& slot : layers) {
    h.byte(slot ? 1 : 0);
    if (!slot) continue;
    for (const FrameLayers::Plane& plane : slot->planes) {
      h.bytes(reinterpret_cast<const std::uint8_t*>(plane.data()), sizeof plane);
    }
    for (const auto& ports_of_line : slot->line_ports) {
      h.bytes(ports_of_line.data(), ports_of_line.size());
    }
    h.bytes(slot->line_flags.data(), slot->line_flags.size());
  }

  h.byte(second_ram != nullptr ? 1 : 0);
  if (second_ram != nullptr) h.words(second_picture(), kScreenPixels);

  h.byte(ui_text ? 1 : 0);
  if (ui_text) {
    for (const UiText::Pixel& pixel : ui_text->pixels) feed_text(h, pixel);
  }
  h.bytes(text_mask.data(), text_mask.size());

  h.bytes(ram.data(), ram.size());
  h.bytes(ports.data(), ports.size());
  return h.value();
}

}  // namespace tamrok::emu
