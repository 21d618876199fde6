/*
 * Checks the CSV audit row from end to end: a sample, the emulated machine and the picture shown
 * go into FrameAuditLog::format, and cells() and Columns split the text again so that values are
 * found by header name. The statistics behind some columns, native_layer_stats and
 * shown_picture_stats, are also tested directly on pixels written by hand. The last test writes
 * through an open log and reads the file back, moving time through the global test_clock_ns, which
 * it sets before it creates the log.
 */
#include "app/diagnostics/frame_audit_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "emu/display/frame_layers.h"
#include "emu/wsc/wsc.h"
#include "support/cartridge_image.h"
#include "support/temp_home.h"

namespace tamrok::app {
namespace {

// Drops one trailing newline and splits at commas, so n commas give n + 1 cells and a trailing
// comma leaves an empty last cell. Quotes get no special treatment, so a value holding a comma
// would shift the columns after it.
std::vector<std::string> cells(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t comma; (comma = line.find(',', start)) != std::string_view::npos;) {
    out.emplace_back(line.substr(start, comma - start));
    start = comma + 1;
  }
  out.emplace_back(line.substr(start));
  return out;
}

class Columns {
 public:
  explicit Columns(const std::string& row)
      : names_(cells(kFrameAuditHeader)), values_(cells(row)) {}
  std::size_t size() const { return values_.size(); }
  // Finds the name in the header and returns the value at the same position. A row shorter than
  // the header makes at() throw. An unknown name records a failure and returns a static empty
  // string, because the result is a reference that must outlive the call.
  const std::string& operator[](std::string_view name) const {
    for (std::size_t i = 0; i < names_.size(); ++i) {
      if (names_[i] == name) return values_.at(i);
    }
    ADD_FAILURE() << "no column " << name;
    static const std::string none;
    return none;
  }

 private:
  std::vector<std::string> names_;
  std::vector<std::string> values_;
};

std::uint64_t test_clock_ns = 0;
std::uint64_t test_clock() {
  return test_clock_ns;
}

class AuditTest : public ::testing::Test {
 protected:
  emu::Wsc machine{test::CartridgeImage().bytes(), 0};

  emu::FrameLayers& capture() {
    machine.capture_layers(true, false);
    return *machine.layers[emu::kSlotMain];
  }
  // Marks pixel i of `plane` drawn with `colour`.
  static emu::LayerPixel& draw(emu::FrameLayers& layers, int plane, std::size_t i,
                               std::uint16_t colour) {
    emu::LayerPixel& p = layers.planes[static_cast<std::size_t>(plane)][i];
    // Assigns the flags rather than adding to them, so a caller that wants another flag must OR it
    // in through the returned reference afterwards.
    p.flags = emu::LayerPixel::kPresent;
    p.colour = colour;
    return p;
  }
};

TEST_F(AuditTest, RowTakesTheSampleAndTheMachine) {
  FrameAuditSample s;
  s.movie_frame = 88;
  s.generation = 2;
  s.scene = 1;
  s.map = 40;
  s.mode7 = 0.5f;
  s.dialogue = 1;
  s.picture_owner = 4;
  s.world_step = "Settle";
  s.battle_starts = 3;
  s.effect_weight = 0.25f;
  machine.frame_counter = 1'000;
  // Differs from the sample's map 40, so loaded_map reading 41 shows which of the two it came
  // from.
  machine.ram[0xD0DC] = 41;
  // Scroll words are little-endian: 0x34 and 0x01 make 0x0134 = 308, and 0xFF and 0x00 make 255.
  machine.ram[0xD59D] = 0x34;
  machine.ram[0xD59E] = 0x01;
  machine.ram[0xD59F] = 0xFF;
  machine.ram[0xD5A0] = 0x00;
  machine.ports[0xB2] = 0x50;
  // With vector base 0x20, line compare is entry 4 and the HBlank timer entry 7. At four bytes a
  // vector that gives 0x24 * 4 = 0x90 and 0x27 * 4 = 0x9C.
  machine.ports[0xB0] = 0x20;
  // Vector 0x24 (line compare) at 0x90: 1310:0050; vector 0x27 (HBlank timer) at 0x9C.
  const std::uint8_t line_vector[] = {0x10, 0x13, 0x00, 0x50};
  const std::uint8_t hblank_vector[] = {0xCD, 0xAB, 0x34, 0x12};
  std::copy(std::begin(line_vector), std::end(line_vector), machine.ram.begin() + 0x90);
  std::copy(std::begin(hblank_vector), std::end(hblank_vector), machine.ram.begin() + 0x9C);
  const std::vector<std::uint32_t> shown(224 * 144, 0xFF000000);

  const std::string text = FrameAuditLog::format(machine, s, shown);
  EXPECT_EQ(cells(kFrameAuditHeader).size(), 44u);
  const Columns row(text);
  ASSERT_EQ(row.size(), 44u) << text;
  EXPECT_EQ(row["fixture_view"], "-1");
  EXPECT_EQ(row["movie_frame"], "88");
  EXPECT_EQ(row["game_frame"], "1000");
  EXPECT_EQ(row["mode7"], "0.500000");
  EXPECT_EQ(row["field_step"], "None");
  EXPECT_EQ(row["world_step"], "Settle");
  EXPECT_EQ(row["battle_starts"], "3");
  EXPECT_EQ(row["loaded_map"], "41");
  EXPECT_EQ(row["scroll_x"], "308");
  EXPECT_EQ(row["scroll_y"], "255");
  EXPECT_EQ(row["line_vector"], "50001310") << "segment 0x5000, offset 0x1310";
  EXPECT_EQ(row["hblank_vector"], "1234ABCD");
  EXPECT_EQ(row["irq_enable"], "80");
  EXPECT_EQ(row["shown_native_pixels"], "32256");
  EXPECT_EQ(row["shown_native_uniform"], "1");
  EXPECT_EQ(row["shown_native_black"], "1") << "only the low 24 bits are the colour";
  EXPECT_EQ(row["effect_weight"], "0.250000");
  // Without a capture the handheld's own columns say nothing was drawn.
  EXPECT_EQ(row["native_valid_pixels"], "0");
  // Over zero pixels native_uniform is 1 and native_black 0; an empty shown picture, by contrast,
  // reports uniform as false.
  EXPECT_EQ(row["native_uniform"], "1");
  EXPECT_EQ(row["native_black"], "0");
  EXPECT_EQ(row["scr1_terrain_fraction"], "0.000000");
}

TEST_F(AuditTest, NativeColumnsTakeTheTopmostDrawnPlaneOfCapturedLines) {
  emu::FrameLayers& layers = capture();
  // Lines 0 and 1 captured, all backdrop colour 0 at first: uniform black.
  layers.line_flags[0] = 1;
  layers.line_flags[1] = 1;
  NativeLayerStats stats = native_layer_stats(&layers);
  EXPECT_EQ(stats.valid_pixels, 2 * 224);
  EXPECT_TRUE(stats.uniform);
  EXPECT_TRUE(stats.black);
  EXPECT_EQ(stats.scr1_pixels, 0);

  // Screen 1 draws four pixels of line 0: terrain, a window-palette cell, a host-drawn cell and
  // a tile whose high byte is 1; a sprite above covers the terrain pixel with the same colour.
  draw(layers, emu::kPlaneScreen1, 0, 0x0ABC).palette = 3;
  draw(layers, emu::kPlaneScreen1, 1, 0x0ABC).palette = 0x20 | 7;
  draw(layers, emu::kPlaneScreen1, 2, 0x0ABC).flags |= emu::LayerPixel::kHostDrawn;
  draw(layers, emu::kPlaneScreen1, 3, 0x0ABC).tile = 0x1FF;
  draw(layers, emu::kPlaneSpritesAbove, 0, 0x0ABC);
  // A drawn pixel on a line that was not captured counts for nothing.
  draw(layers, emu::kPlaneScreen1, 224 * 5, 0x0FFF);
  stats = native_layer_stats(&layers);
  EXPECT_EQ(stats.valid_pixels, 2 * 224);
  EXPECT_FALSE(stats.uniform);
  EXPECT_FALSE(stats.black);
  // The terrain pixel still counts for screen 1 although a sprite covers it. One of the four
  // pixels is terrain, hence 1 / 4 = 0.25.
  EXPECT_EQ(stats.scr1_pixels, 4);
  EXPECT_DOUBLE_EQ(stats.scr1_terrain_fraction, 0.25);

  // One colour everywhere, but not black.
  for (std::size_t i = 0; i < 2 * 224; ++i) layers.planes[emu::kPlaneBackdrop][i].colour = 0x0ABC;
  stats = native_layer_stats(&layers);
  EXPECT_TRUE(stats.uniform);
  EXPECT_FALSE(stats.black);
}

TEST(AuditShownPicture, EmptyPictureHasNoColumnsSet) {
  const ShownPictureStats none = shown_picture_stats({});
  EXPECT_EQ(none.pixels, 0);
  EXPECT_FALSE(none.uniform);
  EXPECT_FALSE(none.black);
  const std::uint32_t mixed[] = {0x102030, 0x102030, 0x102031};
  const ShownPictureStats stats = shown_picture_stats(mixed);
  EXPECT_EQ(stats.pixels, 3);
  EXPECT_FALSE(stats.uniform);
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(AuditTest, FileGetsTheHeaderAtOnceAndRowsEverySecond) {
  test::TempDir dir;
  const std::filesystem::path path = dir / "audit.csv";
  test_clock_ns = 5'000'000'000;
  FrameAuditLog log(test_clock);
  ASSERT_TRUE(log.open(path.string()));
  EXPECT_EQ(read_file(path), kFrameAuditHeader);
  log.write(machine, {}, {});
  EXPECT_EQ(read_file(path), kFrameAuditHeader) << "the row stays buffered within the second";
  // One nanosecond more than a second after opening. The three newlines are the header, the row
  // held back earlier and this one. The log is still open when the file is read, so a flush put
  // them there, not closing.
  test_clock_ns += 1'000'000'001;
  log.write(machine, {}, {});
  const std::string text = read_file(path);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;

  FrameAuditLog bad(test_clock);
  EXPECT_FALSE(bad.open((dir / "missing/audit.csv").string()));
  EXPECT_FALSE(bad.is_open());
}

}  // namespace
}  // namespace tamrok::app
