// The raster hash: one number for everything the machine shows and holds, so that two runs can
// be compared frame by frame (TAMROK_RASTER_HASH logs it once per completed frame).

#include <array>
#include <bit>
#include <cstring>

#include "emu/wsc/raster_hash.h"
#include "emu/wsc/wsc.h"

namespace tamrok::emu {

namespace {

// The capture planes are fed as they lie in memory: 14-byte records of little-endian fields
// without padding, which is their layout on the little-endian hosts the program runs on.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(FrameLayers::Plane) == kScreenPixels * 14);

// `Fnv1a64`'s digest, byte for byte the same, computed faster for what the machine holds: mostly
// zero bytes (an empty capture record is thirteen zeros and a 0xFF, RAM and the host text mostly
// zeros too). A zero byte only multiplies by the prime, so a run of zeros is held back as a count
// and paid with one multiplication by the prime's power when the next non-zero byte comes. Eight
// zero bytes at once cost one comparison; the value is always `h_ * prime^pending_`.
class ZeroRunFnv {
 public:
  void byte(std::uint8_t b) {
    if (b == 0) {
      if (++pending_ > kFold) fold();
      return;
    }
    h_ = (h_ * kPowers[pending_]) ^ b;
    pending_ = 1;
  }
  void u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) byte(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  // Little-endian words are their bytes in memory order.
  void words(const std::uint16_t* data, std::size_t count) {
    bytes(reinterpret_cast<const std::uint8_t*>(data), count * 2);
  }
  void bytes(const std::uint8_t* data, std::size_t count) {
    std::uint64_t h = h_;
    unsigned pending = pending_;
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
      std::uint64_t word;
      std::memcpy(&word, data + i, 8);
      if (word == 0) {
        pending += 8;
      } else {
        // Bit 8k of `present` is set when byte k is not zero.
        std::uint64_t present = word | word >> 4;
        present |= present >> 2;
        present |= present >> 1;
        present &= 0x0101010101010101ull;
        if (present == 0x0101010101010101ull) {
          h = (h * kPowers[pending]) ^ (word & 0xFF);
          for (int k = 1; k < 8; ++k) h = (h * kFnvPrime) ^ ((word >> (8 * k)) & 0xFF);
          pending = 1;
        } else {
          unsigned consumed = 0;
          do {
            const unsigned at = static_cast<unsigned>(std::countr_zero(present)) / 8;
            pending += at - consumed;
            h = (h * kPowers[pending]) ^ ((word >> (8 * at)) & 0xFF);
            pending = 1;
            consumed = at + 1;
            present &= present - 1;
          } while (present != 0);
          pending += 8 - consumed;
        }
      }
      if (pending > kFold) {
        h *= kPowers[pending];
        pending = 0;
      }
    }
    h_ = h;
    pending_ = pending;
    for (; i < count; ++i) byte(data[i]);
  }
  std::uint64_t value() const { return h_ * kPowers[pending_]; }

 private:
  // Held-back zeros are paid once they pass kFold, so that a word of eight more stays within the
  // table of powers.
  static constexpr unsigned kFold = 56;
  static constexpr std::array<std::uint64_t, kFold + 9> kPowers = [] {
    std::array<std::uint64_t, kFold + 9> powers{};
    powers[0] = 1;
    for (std::size_t n = 1; n < powers.size(); ++n) powers[n] = powers[n - 1] * kFnvPrime;
    return powers;
  }();

  void fold() {
    h_ *= kPowers[pending_];
    pending_ = 0;
  }

  std::uint64_t h_ = kFnvStart;
  unsigned pending_ = 0;
};

void feed_text(ZeroRunFnv& h, const UiText::Pixel& p) {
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
  ZeroRunFnv h;
  // tamrok: what the second picture's passes draw is covered only while they run with every
  // line: drawn on demand, it holds whatever the presentation last asked for, which the wall
  // clock decides, and two replays of one movie must log alike.
  const bool second_drawn = second_ram == nullptr || second_live != 0;
  h.words(framebuffer.data(), framebuffer.size());
  for (int k = 0; k < 2; ++k) {
    if (k == 0 || second_drawn) h.words(no_screen2[k].data(), no_screen2[k].size());
  }
  for (int k = 0; k < 2; ++k) {
    if (k == 0 || second_drawn) h.words(underlay_picture[k].data(), underlay_picture[k].size());
  }

  settle_underlay_capture();
  for (int s = 0; s < kLayerSlots; ++s) {
    const auto& slot = layers[static_cast<std::size_t>(s)];
    h.byte(slot ? 1 : 0);
    if (!slot || (s >= kSlotSecond && !second_drawn)) continue;
    for (const FrameLayers::Plane& plane : slot->planes) {
      h.bytes(reinterpret_cast<const std::uint8_t*>(plane.data()), sizeof plane);
    }
    for (const auto& ports_of_line : slot->line_ports) {
      h.bytes(ports_of_line.data(), ports_of_line.size());
    }
    h.bytes(slot->line_flags.data(), slot->line_flags.size());
  }

  h.byte(second_ram != nullptr ? 1 : 0);
  if (second_ram != nullptr && second_drawn) h.words(second_picture(), kScreenPixels);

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
