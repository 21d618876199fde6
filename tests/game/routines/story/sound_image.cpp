#include "game/routines/story/sound_image.h"

namespace tamrok::test::sound {

SoundImage::SoundImage() : image_(game_image()) {
  tables();
}

SoundImage::SoundImage(std::vector<std::uint8_t> base) : image_(base.size()) {
  image_.bytes() = std::move(base);
  tables();
}

void SoundImage::tables() {
  // Semitone periods: a round table so frequencies are easy to read (C = 1024 ... B = 864).
  for (int s = 0; s < 24; ++s) image_.put16(kBank + 0xCF06 + 2 * s, 1024 - 16 * (s % 12));
  // Output volume = the volume in both nibbles; envelope levels 0xF0.
  for (int i = 0; i < 256; ++i) {
    image_.put(kBank + 0xCF36 + i, {static_cast<std::uint8_t>((i & 0x0F) * 0x11)});
    image_.put(kBank + 0x01E0 + i, {0xF0});
  }
  for (int w = 0; w < 16 * 16; ++w) image_.put(kBank + 0x00F0 + w, {static_cast<std::uint8_t>(w)});
  for (int i = 0; i < 16 * 15; ++i) image_.put(kBank + i, {static_cast<std::uint8_t>(i % 5 - 2)});
}

SoundImage& SoundImage::varied_tables() {
  // Multiplying by an odd number permutes the bytes: no two entries of a table alike.
  for (int i = 0; i < 256; ++i) {
    image_.put(kBank + 0x01E0 + i, {static_cast<std::uint8_t>(i * 37 + 11)});
    image_.put(kBank + 0xCF36 + i, {static_cast<std::uint8_t>(i * 73 + 5)});
  }
  for (int i = 0; i < 16 * 15; ++i) {
    image_.put(kBank + i, {static_cast<std::uint8_t>(i * 29 + 3)});
  }
  // Semitone periods of both sets and the sweep values, each its own.
  for (int s = 0; s < 24; ++s) image_.put16(kBank + 0xCF06 + 2 * s, 0x07F3 - 0x35 * s);
  for (int i = 0; i < 16; ++i)
    image_.put(kBank + 0xD035 + i, {static_cast<std::uint8_t>(0xB1 + 7 * i)});
  return *this;
}

SoundImage& SoundImage::track_offset(int index, std::uint16_t offset, std::uint8_t channel_byte,
                                     std::uint16_t header) {
  const std::size_t entry = kBank + 0x0500 + 6 * index;
  image_.put16(entry, offset);
  image_.put(entry + 2, {channel_byte, 0});
  image_.put16(entry + 4, header);
  return *this;
}

SoundImage& SoundImage::track(int index, int record_k, std::uint8_t channel_byte,
                              std::uint16_t header,
                              std::initializer_list<std::uint8_t> header_bytes,
                              std::initializer_list<std::uint8_t> events) {
  track_offset(index, static_cast<std::uint16_t>(50 * record_k), channel_byte, header);
  image_.put(kBank + header, header_bytes);
  image_.put(kBank + header + 4, events);
  return *this;
}

SoundImage& SoundImage::music(int id, std::uint16_t first, std::uint8_t count) {
  image_.put16(kBank + 0x02E0 + 3 * id, first);
  image_.put(kBank + 0x02E0 + 3 * id + 2, {count});
  return *this;
}

SoundImage& SoundImage::effect(int id, std::uint16_t first, std::uint8_t count) {
  image_.put16(kBank + 0x0316 + 3 * id, first);
  image_.put(kBank + 0x0316 + 3 * id + 2, {count});
  return *this;
}

}  // namespace tamrok::test::sound
