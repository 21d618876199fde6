// The ROM selection screen's canvas: rounded and dashed boxes, centred bilingual lines, and the
// picture of each screen mode.
#include <algorithm>
#include <string>

#include "app/rom/rom_screen_picture.h"

namespace tamrok::app {
namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kGrey = 0x9A9A9A;
constexpr std::uint32_t kDark = 0x2E2E2E;
constexpr std::uint32_t kAmber = 0xFFD27A;
constexpr std::uint32_t kDim = 0x5A5A5A;

constexpr int kButtonRadius = 3;
constexpr int kBoxRadius = 6;

// Progress frame {124, 146, 200, 10}; the bar fills rows 148-153 from column 126, 196 wide.
constexpr RomScreenRect kProgressFrame{124, 146, 200, 10};
constexpr int kBarX = 126;
constexpr int kBarTop = 148;
constexpr int kBarBottom = 153;
constexpr int kBarLength = 196;

// Whether a pixel of rect lies inside the rectangle with corner radius r: outside only when it
// lies in one of the four r × r corner blocks with dx² + dy² > r², dx and dy counted from the
// block's inner edge (1 next to the straight part, r at the outermost pixel).
bool inside_rounded(const RomScreenRect& rect, int r, int px, int py) {
  if (!rect.contains(px, py)) return false;
  if (r <= 0) return true;
  int dx = 0;
  if (px < rect.x + r) {
    dx = rect.x + r - px;
  } else if (px >= rect.x + rect.w - r) {
    dx = px - (rect.x + rect.w - r - 1);
  }
  int dy = 0;
  if (py < rect.y + r) {
    dy = rect.y + r - py;
  } else if (py >= rect.y + rect.h - r) {
    dy = py - (rect.y + rect.h - r - 1);
  }
  return dx == 0 || dy == 0 || dx * dx + dy * dy <= r * r;
}

class Canvas {
 public:
  Canvas() : pixels_(static_cast<std::size_t>(kRomScreenWidth) * kRomScreenHeight, 0) {}

  void set(int x, int y, std::uint32_t colour) {
    if (x >= 0 && x < kRomScreenWidth && y >= 0 && y < kRomScreenHeight) {
      pixels_[static_cast<std::size_t>(y) * kRomScreenWidth + x] = colour;
    }
  }

  void fill(const RomScreenRect& rect, int r, std::uint32_t colour) {
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
      for (int x = rect.x; x < rect.x + rect.w; ++x) {
        if (inside_rounded(rect, r, x, y)) set(x, y, colour);
      }
    }
  }

  // The rim of the rounded rectangle, one pixel wide; with dash > 0 every other run of `dash`
  // pixels along it, counted by y down the sides, by x along the top and bottom and by x + y
  // around the corners.
  void outline(const RomScreenRect& rect, std::uint32_t colour, int r, int dash) {
    const int last_x = rect.x + rect.w - 1;
    const int last_y = rect.y + rect.h - 1;
    for (int y = rect.y; y <= last_y; ++y) {
      for (int x = rect.x; x <= last_x; ++x) {
        if (!inside_rounded(rect, r, x, y)) continue;
        const bool edge_column = x == rect.x || x == last_x;
        const bool edge_row = y == rect.y || y == last_y;
        const bool rim = edge_column || edge_row || !inside_rounded(rect, r, x - 1, y) ||
                         !inside_rounded(rect, r, x + 1, y) || !inside_rounded(rect, r, x, y - 1) ||
                         !inside_rounded(rect, r, x, y + 1);
        if (!rim) continue;
        if (dash > 0) {
          const int index = edge_column && !edge_row ? y : edge_row && !edge_column ? x : x + y;
          if ((index / dash) % 2 != 0) continue;
        }
        set(x, y, colour);
      }
    }
  }

  void text(int x, int y, std::string_view text, std::uint32_t colour) {
    silver_draw(pixels_, kRomScreenWidth, kRomScreenHeight, x, y, text, colour);
  }

  // Centred across the canvas.
  void centred(int y, std::string_view line, std::uint32_t colour) {
    text((kRomScreenWidth - silver_width(line)) / 2, y, line, colour);
  }

  void centred_in(const RomScreenRect& rect, int y, std::string_view line, std::uint32_t colour) {
    text(rect.x + (rect.w - silver_width(line)) / 2, y, line, colour);
  }

  // A message's English line at y + 1 and its Japanese line at y + 16, both centred.
  void pair(int y, const rom_text::Pair& message, std::uint32_t colour) {
    centred(y + 1, message.en, colour);
    centred(y + 16, message.ja, colour);
  }

  std::vector<std::uint32_t> take() { return std::move(pixels_); }

 private:
  std::vector<std::uint32_t> pixels_;
};

void draw_choose(Canvas& canvas, const RomScreenState& state) {
  if (state.message != nullptr) {
    canvas.centred(183, std::string("! ") + state.message->en, kAmber);
    canvas.centred(198, std::string("! ") + state.message->ja, kAmber);
  }
  if (!state.expected_sha1.empty()) {
    canvas.centred(216, "Expected SHA-1 / 正しいSHA-1", kGrey);
    canvas.centred(231, state.expected_sha1, kGrey);
  } else if (state.hint != nullptr) {
    canvas.centred(216, state.hint->en, kGrey);
    canvas.centred(231, state.hint->ja, kGrey);
  }
  const RomScreenRect box = rom_screen_box();
  if (state.box_focus || state.drop_hover) {
    canvas.fill(box, kBoxRadius, kDark);
    canvas.outline(box, kWhite, kBoxRadius, 0);
    canvas.outline({box.x - 2, box.y - 2, box.w + 4, box.h + 4}, kWhite, kBoxRadius + 1, 0);
  } else {
    canvas.outline(box, kWhite, kBoxRadius, 2);
  }
  canvas.centred_in(box, 129, "Choose File or Drag and Drop ROM", kWhite);
  canvas.centred_in(box, 144, "ファイルを選ぶか ROMをドラッグ＆ドロップ", kWhite);
  canvas.centred(253, "Expected ROM: Ondrevast (WonderSwan Color)", kDim);
  canvas.centred(268, "必要なROM：オンドレヴァスト（ワンダースワンカラー版）", kDim);
}

void draw_offer(Canvas& canvas, const RomScreenState& state) {
  canvas.pair(118, rom_text::kFoundRom, kWhite);
  const struct {
    RomScreenRect rect;
    const char* en;
    const char* ja;
  } buttons[] = {{rom_screen_yes(), "Yes", "はい"}, {rom_screen_no(), "No", "いいえ"}};
  for (int i = 0; i < 2; ++i) {
    const auto& b = buttons[i];
    if (state.choice == i) {
      canvas.fill(b.rect, kButtonRadius, kDark);
      canvas.outline(b.rect, kWhite, kButtonRadius, 0);
    } else {
      canvas.outline(b.rect, kGrey, kButtonRadius, 0);
    }
    canvas.centred_in(b.rect, b.rect.y + 2, b.en, kWhite);
    canvas.centred_in(b.rect, b.rect.y + 17, b.ja, kWhite);
  }
}

void draw_working(Canvas& canvas, const RomScreenState& state) {
  if (state.message != nullptr) {
    canvas.pair(100, *state.message, kAmber);
    if (!state.detail.empty()) canvas.centred(135, state.detail, kGrey);
    return;
  }
  canvas.pair(104, state.rebuilding ? rom_text::kRebuilding : rom_text::kSettingUp, kWhite);
  canvas.outline(kProgressFrame, kWhite, 0, 0);
  // Written so that a progress that is not a number draws no bar.
  const int length =
      state.progress >= 0.0f ? static_cast<int>(std::min(state.progress, 1.0f) * kBarLength) : 0;
  for (int y = kBarTop; y <= kBarBottom; ++y) {
    for (int x = kBarX; x < kBarX + length; ++x) canvas.set(x, y, kWhite);
  }
}

}  // namespace

RomScreenRect rom_screen_logo() {
  return {130, 12, 188, 72};
}
RomScreenRect rom_screen_box() {
  return {96, 121, 256, 46};
}
RomScreenRect rom_screen_yes() {
  return {150, 166, 64, 34};
}
RomScreenRect rom_screen_no() {
  return {234, 166, 64, 34};
}

std::vector<std::uint32_t> draw_rom_screen(const RomScreenState& state) {
  Canvas canvas;
  switch (state.mode) {
    case 0:
      draw_choose(canvas, state);
      break;
    case 1:
      draw_offer(canvas, state);
      break;
    case 2:
      draw_working(canvas, state);
      break;
    default:
      break;
  }
  return canvas.take();
}

}  // namespace tamrok::app
