// The raster hash: equal machines hash equal, any pixel, record or byte it covers changes it,
// and the per-frame log holds one line for every frame of the machine the shell runs.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "emu/wsc/raster_hash.h"
#include "emu/wsc/wsc.h"
#include "support/cartridge_image.h"
#include "support/temp_home.h"

namespace tamrok::test {
namespace {

using emu::Wsc;

std::unique_ptr<Wsc> demo_after(int frames) {
  auto wsc = std::make_unique<Wsc>(load_cartridge("demo"), 0);
  for (int i = 0; i < frames; ++i) {
    wsc->keys = (i / 4) % 2 ? Wsc::kKeyX2 : 0;
    wsc->run_frame();
  }
  return wsc;
}

TEST(RasterHash, IdenticalRunsHashIdenticallyFrameByFrame) {
  auto a = std::make_unique<Wsc>(load_cartridge("demo"), 0);
  auto b = std::make_unique<Wsc>(load_cartridge("demo"), 0);
  a->capture_layers(true, false);
  b->capture_layers(true, false);
  std::vector<std::uint64_t> hashes;
  for (int frame = 1; frame <= 12; ++frame) {
    a->run_frame();
    b->run_frame();
    ASSERT_EQ(a->raster_hash(), b->raster_hash()) << "frame " << frame;
    hashes.push_back(a->raster_hash());
  }
  EXPECT_NE(hashes.front(), hashes.back()) << "the demo moves: its frames must hash apart";
}

// Every part the hash covers, changed by one byte or one record.
TEST(RasterHash, ChangesWithEveryPartItCovers) {
  struct Case {
    const char* what;
    std::function<void(Wsc&)> change;
  };
  const std::vector<Case> cases = {
      {"one framebuffer pixel", [](Wsc& w) { w.framebuffer[1234] ^= 1; }},
      {"one pixel without screen 2 (second)", [](Wsc& w) { w.no_screen2[1][5] ^= 0x100; }},
      {"one underlay pixel", [](Wsc& w) { w.underlay_picture[0][32255] ^= 0x010; }},
      {"one RAM byte", [](Wsc& w) { w.ram[0x3FFF] ^= 0x80; }},
      {"one port", [](Wsc& w) { w.ports[0xFF] ^= 1; }},
      {"a capture record",
       [](Wsc& w) { w.layers[emu::kSlotMain]->row(emu::kPlaneHostSprites, 143)[223].y = 1; }},
      {"a capture line record", [](Wsc& w) { w.layers[emu::kSlotMain]->line_ports[7][0x17] ^= 4; }},
      {"a capture line flag", [](Wsc& w) { w.layers[emu::kSlotMainUnderlay]->line_flags[0] ^= 1; }},
      {"a host-text record field", [](Wsc& w) { w.ui_text->pixels[9].corner_under = true; }},
      {"the text mask", [](Wsc& w) { w.text_mask[32255] = 1; }},
      {"second capture slots", [](Wsc& w) { w.capture_layers(true, true); }},
      {"layer capture off", [](Wsc& w) { w.capture_layers(false, false); }},
      {"a second picture", [](Wsc& w) { w.set_second(true); }},
  };
  for (const Case& c : cases) {
    auto wsc = demo_after(6);
    wsc->capture_layers(true, false);
    wsc->run_frame();
    const std::uint64_t before = wsc->raster_hash();
    c.change(*wsc);
    EXPECT_NE(wsc->raster_hash(), before) << c.what << " did not change the hash";
  }
}

TEST(RasterHash, SecondPictureIsCovered) {
  auto wsc = demo_after(3);
  wsc->set_second(true);
  wsc->run_frame();
  const std::uint64_t before = wsc->raster_hash();
  wsc->second_ram[Wsc::kSecondPicture + 2 * 500 + 1] ^= 0x01;
  EXPECT_NE(wsc->raster_hash(), before);
  // Shadow RAM outside the picture is not part of it.
  wsc->second_ram[Wsc::kSecondPicture + 2 * 500 + 1] ^= 0x01;
  wsc->second_ram[Wsc::kSecondOwner + 7] = 1;
  EXPECT_EQ(wsc->raster_hash(), before);
}

// The bytes in order, fed by hand into 64-bit FNV-1a: the log is compared between builds, so the
// order is part of its format. A machine of all-zero bytes must not hash to 0.
TEST(RasterHash, FeedsTheDocumentedBytesInOrder) {
  auto wsc = std::make_unique<Wsc>(CartridgeImage().bytes(), 0);
  wsc->ram.fill(0);
  wsc->ports.fill(0);
  std::uint64_t h = emu::kFnvStart;
  const auto feed = [&](std::uint8_t b) { h = (h ^ b) * 0x100000001B3ull; };
  for (int i = 0; i < 5 * emu::kScreenPixels * 2; ++i) feed(0);  // five pictures
  for (int slot = 0; slot < 4; ++slot) feed(0);                  // no capture slots
  feed(0);                                                       // no second picture
  feed(0);                                                       // no host text
  for (int i = 0; i < 0x10000 + 256; ++i) feed(0);               // RAM and ports
  EXPECT_EQ(wsc->raster_hash(), h);
  EXPECT_NE(h, 0u);
  EXPECT_NE(emu::kFnvStart, 0xCBF29CE484222325ull) << "not the standard offset basis";

  // A word goes in low byte first.
  wsc->framebuffer[0] = 0x0A0B;
  h = emu::kFnvStart;
  feed(0x0B);
  feed(0x0A);
  for (int i = 2; i < 5 * emu::kScreenPixels * 2; ++i) feed(0);
  for (int i = 0; i < 6; ++i) feed(0);
  for (int i = 0; i < 0x10000 + 256; ++i) feed(0);
  EXPECT_EQ(wsc->raster_hash(), h);
}

// The digest skips runs of zero bytes; it must stay the byte-by-byte FNV-1a of the documented
// bytes whatever the runs: a captured frame of the demo, with RAM, the host text and a picture
// holding zero runs of every length from 0 to 70 at every offset of an eight-byte word.
TEST(RasterHash, ZeroRunsHashAsTheByteByByteDigest) {
  auto wsc = demo_after(6);
  wsc->capture_layers(true, true);
  wsc->run_frame();
  std::size_t at = 0;
  for (int run = 0; at < wsc->ram.size(); run = (run + 1) % 71) {
    wsc->ram[at++] = static_cast<std::uint8_t>(0x5A + run);
    for (int k = 0; k < run && at < wsc->ram.size(); ++k) wsc->ram[at++] = 0;
  }
  for (std::size_t i = 0; i < wsc->ui_text->pixels.size(); i += 37) {
    wsc->ui_text->pixels[i].colour = static_cast<std::uint32_t>(i * 0x01010101u) | 0x100;
  }
  for (std::size_t i = 0; i < wsc->framebuffer.size(); ++i) {
    wsc->framebuffer[i] = i % 13 < 5 ? 0 : static_cast<std::uint16_t>(i % 3 == 0 ? 0x0F00 : i);
  }
  const std::uint64_t fast = wsc->raster_hash();

  emu::Fnv1a64 h;
  h.words(wsc->framebuffer.data(), wsc->framebuffer.size());
  for (const auto& picture : wsc->no_screen2) h.words(picture.data(), picture.size());
  for (const auto& picture : wsc->underlay_picture) h.words(picture.data(), picture.size());
  for (const auto& slot : wsc->layers) {
    h.byte(slot ? 1 : 0);
    if (!slot) continue;
    for (const auto& plane : slot->planes) {
      h.bytes(reinterpret_cast<const std::uint8_t*>(plane.data()), sizeof plane);
    }
    for (const auto& ports : slot->line_ports) h.bytes(ports.data(), ports.size());
    h.bytes(slot->line_flags.data(), slot->line_flags.size());
  }
  h.byte(0);  // no second picture
  h.byte(1);
  for (const Wsc::UiText::Pixel& p : wsc->ui_text->pixels) {
    h.byte(p.kind);
    h.u32(p.colour);
    h.u32(p.under);
    h.byte(p.shadow ? 1 : 0);
    h.u32(p.shadow_colour);
    h.u32(p.corner);
    h.byte(p.corner_under ? 1 : 0);
  }
  h.bytes(wsc->text_mask.data(), wsc->text_mask.size());
  h.bytes(wsc->ram.data(), wsc->ram.size());
  h.bytes(wsc->ports.data(), wsc->ports.size());
  EXPECT_EQ(fast, h.value());
}

TEST(RasterHash, LogHasOneLinePerFrameOfTheLoggedMachineOnly) {
  TempDir dir;
  const std::string path = (dir / "hash.log").string();
  ScopedEnv env("TAMROK_RASTER_HASH", path.c_str());

  auto game = std::make_unique<Wsc>(load_cartridge("demo"), 0);
  auto helper = std::make_unique<Wsc>(load_cartridge("demo"), 0);
  game->raster_hash_log = true;
  std::vector<std::string> want;
  for (int frame = 1; frame <= 4; ++frame) {
    game->run_frame();
    helper->run_frame();  // never logged: it would interleave its frames with the game's
    helper->run_frame();
    char line[64];
    std::snprintf(line, sizeof line, "%d %016llx", frame,
                  static_cast<unsigned long long>(game->raster_hash()));
    want.emplace_back(line);
  }

  std::ifstream in(path);
  ASSERT_TRUE(in.good()) << "no log at " << path;
  std::vector<std::string> got;
  for (std::string line; std::getline(in, line);) got.push_back(line);
  EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace tamrok::test
