// The sample cartridge's Game Boy program: the music player takes it, its songs are the ones the
// song maps start for the sample's songs and each sounds on the Game Boy sound host, and its
// driver code is the test driver's as assembled.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "app/music/gb/gb_music.h"
#include "app/music/gb/gb_song_maps.h"
#include "emu/gb/gb_sound_host.h"
#include "gb_sound.h"
#include "gb_sound_driver.inc"
#include "songs.h"

namespace tamrok::test {
namespace {

using namespace tamrok::cartgen;

constexpr std::size_t kImage = 0x400000;
constexpr std::size_t kProgram = app::GbMusic::kProgramOffset;

std::vector<std::uint8_t> program() {
  std::vector<std::uint8_t> rom(kImage, 0xFF);
  write_gb_sound(rom);
  return {rom.begin() + kProgram, rom.begin() + kProgram + app::GbMusic::kProgramBytes};
}

// The loudest sample of `frames` Game Boy frames of `song`.
int loudest(const std::vector<std::uint8_t>& bytes, std::uint8_t song, int frames) {
  emu::GbSoundHost host(bytes, emu::velk1_sound_driver());
  EXPECT_TRUE(host.init());
  host.write(host.driver.music_request_addr, song);
  int peak = 0;
  for (int f = 0; f < frames; ++f) {
    EXPECT_TRUE(host.frame());
    for (const std::int16_t s : host.apu.take()) peak = std::max(peak, std::abs(int{s}));
  }
  return peak;
}

TEST(SampleGameBoyMusic, ThePlayerTakesTheProgramAndEachMappedSongSounds) {
  const std::vector<std::uint8_t> bytes = program();
  EXPECT_TRUE(app::gb_program_shaped(bytes)) << "the header's checksum or the sound bank's entries";
  struct Case {
    const char* what;
    std::uint8_t sound;    // the handheld's request
    std::uint8_t gb_song;  // the Game Boy song written for it
  };
  const Case cases[] = {{"town", kTownSong, kGbTownSong},
                        {"opening", kIntroSong, kGbIntroSong},
                        {"title", kTitleSong, kGbTitleSong}};
  for (const Case& c : cases) {
    const app::GbSongMap* map = app::gb_song_map(c.sound);
    ASSERT_NE(map, nullptr) << c.what << " has no Game Boy counterpart";
    EXPECT_EQ(map->gb_song, c.gb_song) << "the Game Boy song the player starts for the " << c.what;
    EXPECT_GT(loudest(bytes, c.gb_song, 30), 2000)
        << "the " << c.what << "'s Game Boy song is silent";
  }
  EXPECT_LT(loudest(bytes, 0, 30), 200) << "song 0 is silence";
}

// The driver's code is taken from the project's test driver; the copy follows its source.
TEST(SampleGameBoyMusic, TheDriverIsTheTestDriverAssembled) {
  std::ifstream file(std::string(TAMROK_GB_CODE_DIR) + "/sound_driver.gb", std::ios::binary);
  const std::vector<std::uint8_t> assembled((std::istreambuf_iterator<char>(file)), {});
  ASSERT_EQ(assembled.size(), 0x8000u) << "the assembled test driver is missing";
  const auto same = [&](std::uint16_t at, std::span<const std::uint8_t> code) {
    return std::equal(code.begin(), code.end(), assembled.begin() + at);
  };
  EXPECT_TRUE(same(kGbDriverCodeAt, kGbDriverCode)) << "the entries and the music's code";
  EXPECT_TRUE(same(kGbDriverEffectsAt, kGbDriverEffects)) << "the jingles' and effects' code";
}

}  // namespace
}  // namespace tamrok::test
