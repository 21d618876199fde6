/*
 * Builds one text row from three sources: the caller's sample, the machine's RAM, ports and
 * captured layers, and the presented picture. format gathers two sets of picture statistics and
 * prints everything in one call, and write appends the row to the file and flushes it from time to
 * time. The statistics functions keep no state, so they and format can be used without an open
 * log.
 */
#include "app/diagnostics/frame_audit_log.h"

#include <SDL3/SDL.h>

#include "emu/display/frame_layers.h"
#include "emu/wsc/wsc.h"

namespace tamrok::app {
namespace {

// The game's RAM the audit reads.
constexpr std::uint16_t kRamLoadedMap = 0xD0DC;
constexpr std::uint16_t kRamScrollX = 0xD59D;  // low, then high
constexpr std::uint16_t kRamScrollY = 0xD59F;
constexpr std::uint8_t kPortIrqEnable = 0xB2;

// Screen-1 records that are not map terrain: the game's window and text palettes, and the
// tiles whose record byte 3 (the tile number's high byte) is 1.
constexpr std::uint8_t kWindowPalette = 7;
constexpr std::uint8_t kTextPalette = 15;
constexpr int kRecordTileHighByte = 3;

std::uint64_t system_clock() {
  return SDL_GetTicksNS();
}

int ram_word(const emu::Wsc& machine, std::uint16_t at) {
  // Low byte first: 0x34 followed by 0x12 gives 0x1234.
  return machine.ram[at] | (machine.ram[at + 1] << 8);
}

bool terrain(const emu::LayerPixel& record) {
  // Reads the record as raw bytes, so this test depends on the memory layout of LayerPixel: moving
  // its fields changes what byte 3 means.
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
  // Only the low five bits take part in the comparison with the window and text palettes.
  const std::uint8_t palette = record.palette & 0x1F;
  return (record.flags & emu::LayerPixel::kHostDrawn) == 0 && palette != kWindowPalette &&
         palette != kTextPalette && bytes[kRecordTileHighByte] != 1;
}

}  // namespace

NativeLayerStats native_layer_stats(const emu::FrameLayers* capture) {
  NativeLayerStats stats;
  // Without a capture the defaults stand: no pixels, uniform true, black false.
  if (capture == nullptr) return stats;
  bool first = true;
  std::uint16_t colour = 0;
  int terrain_pixels = 0;
  for (int line = 0; line < emu::kScreenHeight; ++line) {
    // A line whose flags are 0 was not captured and adds nothing to the counts.
    if (capture->line_flags[static_cast<std::size_t>(line)] == 0) continue;
    for (int x = 0; x < emu::kScreenWidth; ++x) {
      const std::size_t i = static_cast<std::size_t>(line * emu::kScreenWidth + x);
      int plane = emu::kPlaneHostSprites;
      // Walks down from the top plane to the first one that drew this pixel. The backdrop ends the
      // walk without a test of its flags, so a colour is found for each pixel.
      while (plane > emu::kPlaneBackdrop &&
             (capture->planes[static_cast<std::size_t>(plane)][i].flags &
              emu::LayerPixel::kPresent) == 0) {
        --plane;
      }
      const std::uint16_t c = capture->planes[static_cast<std::size_t>(plane)][i].colour;
      if (first) colour = c;
      // The first pixel sets the reference colour; one mismatch then keeps uniform false for the
      // rest of the frame.
      stats.uniform = stats.uniform && c == colour;
      first = false;
      ++stats.valid_pixels;
      // Looked up apart from the visible plane, so screen-1 pixels count even where a higher plane
      // covers them.
      const emu::LayerPixel& screen1 = capture->planes[emu::kPlaneScreen1][i];
      if ((screen1.flags & emu::LayerPixel::kPresent) != 0) {
        ++stats.scr1_pixels;
        if (terrain(screen1)) ++terrain_pixels;
      }
    }
  }
  // The pixel count is needed because uniform starts out true: a frame with no captured lines must
  // not count as black.
  stats.black = stats.uniform && stats.valid_pixels > 0 && colour == 0;
  if (stats.scr1_pixels > 0) {
    stats.scr1_terrain_fraction = static_cast<double>(terrain_pixels) / stats.scr1_pixels;
  }
  return stats;
}

ShownPictureStats shown_picture_stats(std::span<const std::uint32_t> picture) {
  ShownPictureStats stats;
  // An empty picture is neither uniform nor black here, unlike the native statistics, where
  // uniform stays true.
  if (picture.empty()) return stats;
  stats.pixels = static_cast<int>(picture.size());
  // The top byte is masked off in both places, so pixels that differ only there have the same
  // colour.
  const std::uint32_t colour = picture[0] & 0xFFFFFF;
  stats.uniform = true;
  for (const std::uint32_t pixel : picture) {
    if ((pixel & 0xFFFFFF) != colour) {
      stats.uniform = false;
      break;
    }
  }
  stats.black = stats.uniform && colour == 0;
  return stats;
}

FrameAuditLog::FrameAuditLog(Clock clock) : clock_(clock != nullptr ? clock : system_clock) {}

FrameAuditLog::~FrameAuditLog() {
  close();
}

bool FrameAuditLog::open(const std::string& path) {
  close();
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) return false;
  std::fwrite(kFrameAuditHeader.data(), 1, kFrameAuditHeader.size(), file_);
  // Puts the header on disk at once, so that even a run that ends early leaves a readable file.
  std::fflush(file_);
  last_flush_ = clock_();
  return true;
}

void FrameAuditLog::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

// Clears the two phase names and leaves field_settled_zoom as it is.
void FrameAuditLog::reset_labels() {
  field_step = "None";
  world_step = "None";
}

void FrameAuditLog::write(const emu::Wsc& machine, const FrameAuditSample& sample,
                          std::span<const std::uint32_t> game_picture) {
  if (file_ == nullptr) return;
  const std::string row = format(machine, sample, game_picture);
  std::fwrite(row.data(), 1, row.size(), file_);
  const std::uint64_t now = clock_();
  // Flushing every row would cost a system call per game step. The check runs only when a row is
  // written, and close writes out whatever is left.
  if (now > last_flush_ + kFlushNs) {
    std::fflush(file_);
    last_flush_ = now;
  }
}

std::string FrameAuditLog::format(const emu::Wsc& machine, const FrameAuditSample& s,
                                  std::span<const std::uint32_t> game_picture) {
  // Uses the capture of the main slot; the pointer may be null, which gives the default columns.
  const NativeLayerStats native = native_layer_stats(machine.layers[emu::kSlotMain].get());
  const ShownPictureStats shown = shown_picture_stats(game_picture);
  // std::uint64_t is not unsigned long long on every platform, but %llu demands exactly that type.
  const auto u = [](std::uint64_t v) { return static_cast<unsigned long long>(v); };
  const auto b = [](bool v) { return v ? 1 : 0; };
  // The texts are the presentation's own phase names; bounded so a row always fits.
  char row[768];
  // The arguments, the conversions and the names in kFrameAuditHeader pair up by position, so a
  // new column must go into the same place in all three. The %.32s conversions cut longer phase
  // names.
  std::snprintf(
      row, sizeof row,
      "%lld,%llu,%llu,%llu,%d,%d,%.6f,%d,%d,%d,%d,%d,%d,%d,%d,%d,%.32s,%.32s,%.6f,%d,%d,%llu,%llu,"
      "%d,%d,%d,%d,%d,%d,%.6f,%d,%d,%d,%08X,%08X,%d,%d,%d,%d,%d,%d,%.6f,%d,%d\n",
      static_cast<long long>(s.fixture_view), u(s.movie_frame), u(machine.frame_counter),
      u(s.generation), s.scene, s.map, static_cast<double>(s.mode7), b(s.perspective), s.dialogue,
      b(s.battle_ui), b(s.full_ui), s.windows_over_scene, s.picture_owner, b(s.holding),
      b(s.field_cleared), b(s.effects), s.field_step.c_str(), s.world_step.c_str(),
      static_cast<double>(s.field_settled_zoom), b(s.battle_entry_wipe), s.graphics,
      u(s.battle_starts), u(s.battle_ends), b(s.descriptor_matches), b(s.field_published),
      native.valid_pixels, b(native.uniform), b(native.black), native.scr1_pixels,
      native.scr1_terrain_fraction, machine.ram[kRamLoadedMap], ram_word(machine, kRamScrollX),
      ram_word(machine, kRamScrollY), machine.interrupt_handler(emu::Wsc::kIrqLineCompare),
      machine.interrupt_handler(emu::Wsc::kIrqHblankTimer), machine.ports[kPortIrqEnable],
      shown.pixels, b(shown.uniform), b(shown.black), s.previous_scene, s.transition,
      static_cast<double>(s.effect_weight), b(s.field_fade), b(s.effect_fading));
  return row;
}

}  // namespace tamrok::app
