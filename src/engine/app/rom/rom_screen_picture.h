#pragma once

// The ROM selection screen's picture: a 448×288 canvas drawn by the CPU each frame (then scaled
// up by an integer factor by SDL), its state record, bilingual messages and layout, the pixel
// font's text drawing, and the area-averaging scaler that shrinks the high-resolution logo to the
// window's real pixel size (also used by the splash).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tamrok::app {

inline constexpr int kRomScreenWidth = 448;
inline constexpr int kRomScreenHeight = 288;

namespace rom_text {

// One message in English and Japanese (UTF-8).
struct Pair {
  const char* en;
  const char* ja;
};

inline constexpr Pair kFoundRom{"Found a ROM next to the game. Use it?",
                                "ゲームの横にROMがあります。使いますか？"};
inline constexpr Pair kSettingUp{"Setting up the game...", "ゲームを準備しています…"};
inline constexpr Pair kRebuilding{"Rebuilding assets...", "アセットを再構築しています…"};
inline constexpr Pair kSetupFailed{"Setup failed:", "準備に失敗しました："};
inline constexpr Pair kCopyFailed{"The ROM couldn't be saved. Check the folder's permissions.",
                                  "ROMを保存できませんでした。フォルダの権限を確認してください。"};
inline constexpr Pair kGameBoy{
    "This is the Game Boy ROM. Use the WonderSwan Color ROM.",
    "ゲームボーイ版のROMです。ワンダースワンカラー版のROMを使ってください。"};
inline constexpr Pair kInvalid{"Invalid ROM.", "無効なROMです。"};
inline constexpr Pair kNoRomInArchive{"No ROM found inside this archive.",
                                      "このアーカイブにROMがありません。"};
inline constexpr Pair kUnreadable{"This file can't be read.", "このファイルを読み込めません。"};
inline constexpr Pair kNoDialog{"The file dialog can't open on this desktop.",
                                "このデスクトップではファイル選択を開けません。"};
inline constexpr Pair kNoDialogHint{"Drop the ROM on this window, or start with --rom FILE",
                                    "ROMをこの画面にドロップするか、--rom FILE で起動"};
inline constexpr Pair kTooLarge{"This archive is too large to unpack.",
                                "このアーカイブは大きすぎて展開できません。"};

}  // namespace rom_text

// Everything the picture depends on.
struct RomScreenState {
  std::int32_t mode = 0;    // 0 choose a file, 1 offer the ROM found beside the program,
                            // 2 working (setting up, rebuilding, or why that failed)
  bool box_focus = false;   // the file box is highlighted (pointer over it, or Tab)
  bool drop_hover = false;  // a drag-and-drop is over the window in mode 0
  std::int32_t choice = 0;  // mode 1: 0 Yes, 1 No
  const rom_text::Pair* message = nullptr;  // mode 0: why the file was refused; 2: the failure
  std::string expected_sha1;                // mode 0: shown as the expected digest when not empty
  const rom_text::Pair* hint = nullptr;     // mode 0: what to do instead, in place of the digest
  std::string detail;                       // mode 2: the first 60 bytes of the build's error text
  float progress = 0.0f;                    // mode 2: 0 to 1
  bool rebuilding = false;                  // mode 2: rebuild mode (changes the heading)
};

// A layout rectangle in canvas pixels. A point hits it when x <= px < x + w, y <= py < y + h.
struct RomScreenRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t w = 0;
  std::int32_t h = 0;

  bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

RomScreenRect rom_screen_logo();  // {130, 12, 188, 72}
RomScreenRect rom_screen_box();   // {96, 121, 256, 46}: the file box, a click target
RomScreenRect rom_screen_yes();   // {150, 166, 64, 34}
RomScreenRect rom_screen_no();    // {234, 166, 64, 34}

// The pixel font. Code points without a glyph are skipped: they draw nothing and take no room.
// UTF-8 is read forgivingly: every lead byte starts a sequence of the length it announces, and
// nothing is ever rejected.
std::vector<std::uint32_t> rom_screen_code_points(std::string_view text);
int silver_width(std::string_view text);
// Draws with the pen starting at x and the line's top at y; set pixels are replaced, pixels
// outside w × h skipped.
void silver_draw(std::vector<std::uint32_t>& pixels, int w, int h, int x, int y,
                 std::string_view text, std::uint32_t colour);

// A complete 448×288 canvas (0x00RRGGBB) for the state. The logo is not part of it.
std::vector<std::uint32_t> draw_rom_screen(const RomScreenState& state);

// Area-averaging resampling of a straight-alpha ARGB picture to tw × th, premultiplied ARGB out.
// Empty (or all zero) when a size is below 1 or the source holds fewer than sw × sh pixels.
std::vector<std::uint32_t> scale_rom_screen_logo(const std::vector<std::uint32_t>& source, int sw,
                                                 int sh, int tw, int th);

}  // namespace tamrok::app
