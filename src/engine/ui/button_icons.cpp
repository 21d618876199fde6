/*
 * Supplies the small button icons and their plain-text forms. The sheet is decoded once, on the
 * first lookup, into a map of icons by name that is read-only from then on; named_icon copies an
 * entry and adds a style's colours, and keycap_icon cuts a new icon from the sheet's letters. Text
 * tokens take one of two paths: a button number goes to the installed callback, a name to
 * named_icon. The callback is the only state that changes later, and a mutex guards it.
 */
#include "ui/button_icons.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <mutex>

#include "core/png.h"
#include "ui/button_icon_sheet.h"

namespace tamrok {
namespace {

using Sheet = std::map<std::string, ButtonIcon, std::less<>>;

// Clear pixels the flood from the border cannot reach are the inside of a drawn shape (the
// letter left clear in a disc): those are painted in a style's fill colour.
void mark_inside(ButtonIcon& icon) {
  const int w = icon.width;
  const int h = icon.height;
  std::vector<bool> reached(icon.pixels.size(), false);
  std::vector<int> frontier;
  auto visit = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    const int i = y * w + x;
    // Marking a pixel before pushing it means it enters the stack at most once, which bounds the
    // loop below.
    if (reached[i] || icon.pixels[i] != ButtonIcon::kClear) return;
    reached[i] = true;
    frontier.push_back(i);
  };
  for (int x = 0; x < w; ++x) {
    visit(x, 0);
    visit(x, h - 1);
  }
  for (int y = 0; y < h; ++y) {
    visit(0, y);
    visit(w - 1, y);
  }
  while (!frontier.empty()) {
    const int i = frontier.back();
    frontier.pop_back();
    // At the left edge i % w - 1 is -1, which visit rejects, so the flood cannot wrap into the row
    // above. Only the four direct neighbours are tried, so a diagonal gap in an outline does not
    // let it in.
    visit(i % w - 1, i / w);
    visit(i % w + 1, i / w);
    visit(i % w, i / w - 1);
    visit(i % w, i / w + 1);
  }
  for (std::size_t i = 0; i < icon.pixels.size(); ++i) {
    if (icon.pixels[i] == ButtonIcon::kClear && !reached[i]) icon.pixels[i] = ButtonIcon::kInside;
  }
}

Sheet build_sheet() {
  Sheet sheet;
  // The decoded pixels are copied into the icons unchanged, so the palette's order must match
  // kClear, kInk and kGrey: 0, 1 and 2.
  IndexedImage image;
  std::string error;
  // White and transparent are clear, black ink, grey ink without shadow.
  const std::vector<std::uint32_t> palette = {0xFFFFFF, 0x000000, 0x808080};
  if (!decode_indexed_png(ui::button_icon_sheet_png(), palette, &image,
                          ui::kIconSheetWidth * ui::kIconSheetHeight, &error, 0)) {
    std::fprintf(stderr, "button icons: %s\n", error.c_str());
    // The empty sheet returned here is kept by sheet(), so a failed decode is not tried again.
    return sheet;
  }
  for (const ui::IconCell& cell :
       ui::parse_icon_index(ui::button_icon_sheet_index(), image.width, image.height)) {
    ButtonIcon icon;
    icon.width = cell.w;
    icon.height = cell.h;
    icon.dx = cell.dx;
    icon.dy = cell.dy;
    icon.pixels.reserve(static_cast<std::size_t>(cell.w) * cell.h);
    for (int y = 0; y < cell.h; ++y) {
      // With a sheet 64 wide, row 1 of a cell at x 10, y 20 starts at (20 + 1) * 64 + 10 = 1354.
      // The index reader has already confined the cell to the image, so the copied range stays
      // inside it.
      const std::size_t row = static_cast<std::size_t>(cell.y + y) * image.width + cell.x;
      icon.pixels.insert(icon.pixels.end(), image.pixels.begin() + row,
                         image.pixels.begin() + row + cell.w);
    }
    // Letters are left out because keycap_icon cuts away every pixel that is not clear: a closed
    // hole marked kInside would be cut out with the strokes.
    if (!cell.name.starts_with("char ")) mark_inside(icon);
    sheet[cell.name] = std::move(icon);
  }
  return sheet;
}

const Sheet& sheet() {
  static const Sheet built = build_sheet();  // a function-local static is a one-time init
  return built;
}

// An empty colour leaves the drawing style's own in force. The initialisers below go by position,
// and this order differs from that in ButtonIcon.
struct StyleColours {
  std::optional<std::uint32_t> ink, shadow, fill, grey;
};

std::optional<std::uint32_t> face_colour(std::string_view name) {
  static constexpr std::pair<std::string_view, std::uint32_t> kFaces[] = {
      {"pad A", 0x5DC21E},     {"pad B", 0xE84040},       {"pad X", 0x2A7BDE},
      {"pad Y", 0xF5C518},     {"PS cross", 0x7B9FE0},    {"PS circle", 0xF25C54},
      {"PS square", 0xE58FCF}, {"PS triangle", 0x3DB39E},
  };
  for (const auto& [face, colour] : kFaces) {
    if (face == name) return colour;
  }
  return std::nullopt;
}

// The name comes without its style prefix. "x:pad A" is filled with 0x5DC21E and "n:pad A" with
// 0xDDDDDD; in style 'p' a name outside the face table gets no fill at all.
StyleColours style_colours(char style, std::string_view name) {
  constexpr std::uint32_t kOrange = 0xF0901E;
  const std::optional<std::uint32_t> face = face_colour(name);
  switch (style) {
    case 'x':
      return {0x141418, 0x3C3C46, face.value_or(0xDDDDDD), kOrange};
    case 'n':
      return {0x2C2C34, 0x54545F, 0xDDDDDD, kOrange};
    default:  // 'p': the font's own ink and shadow
      return {std::nullopt, std::nullopt, face, kOrange};
  }
}

std::mutex g_callback_mutex;
std::function<ButtonIcon(int)> g_token_icons;

constexpr int kButtonTokenCount = 13;

}  // namespace

const ButtonIcon* button_icon(std::string_view name) {
  const Sheet& icons = sheet();
  const auto found = icons.find(name);
  // The pointer stays valid because the map is not changed after it is built.
  return found == icons.end() ? nullptr : &found->second;
}

// Starts from a solid plate of ink with its four corners cleared, then clears the shape of each
// letter. One letter without a glyph makes the whole result empty, so no partial word is shown.
ButtonIcon keycap_icon(std::string_view text) {
  std::vector<const ButtonIcon*> glyphs;
  for (const char c : text) {
    if (c == ' ') continue;
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const ButtonIcon* glyph = button_icon(std::string("char ") + upper);
    if (glyph == nullptr) return {};
    glyphs.push_back(glyph);
  }
  if (glyphs.empty()) return {};
  ButtonIcon cap;
  cap.width = 3;  // two columns before the letters, one after the clear column of the last
  // Four letters of three columns give 3 + 4 * (3 + 1) = 19.
  for (const ButtonIcon* g : glyphs) cap.width += g->width + 1;
  cap.height = 9;
  cap.pixels.assign(static_cast<std::size_t>(cap.width) * cap.height, ButtonIcon::kInk);
  for (const int x : {0, cap.width - 1}) {
    for (const int y : {0, cap.height - 1}) cap.pixels[y * cap.width + x] = ButtonIcon::kClear;
  }
  int left = 2;
  for (const ButtonIcon* glyph : glyphs) {
    const ButtonIcon& g = *glyph;
    // Letters start at row 2, so five rows fill rows 2 to 6 of the nine; a taller glyph is clipped
    // at the plate's edge.
    for (int y = 0; y < g.height && 2 + y < cap.height; ++y) {
      for (int x = 0; x < g.width && left + x < cap.width; ++x) {
        if (g.pixels[y * g.width + x] != ButtonIcon::kClear) {
          cap.pixels[(2 + y) * cap.width + left + x] = ButtonIcon::kClear;
        }
      }
    }
    left += g.width + 1;
  }
  return cap;
}

ButtonIcon named_icon(std::string_view name) {
  if (name.starts_with("key:")) return keycap_icon(name.substr(4));
  char style = 0;
  if (name.size() >= 3 && name[1] == ':' && (name[0] == 'x' || name[0] == 'p' || name[0] == 'n')) {
    style = name[0];
    name.remove_prefix(2);
  }
  const ButtonIcon* found = button_icon(name);
  if (found == nullptr) return {};
  // Works on a copy, so the colours set below do not reach the shared sheet icon.
  ButtonIcon icon = *found;
  if (style != 0) {
    const StyleColours colours = style_colours(style, name);
    icon.ink = colours.ink;
    icon.shadow = colours.shadow;
    icon.fill = colours.fill;
    icon.grey = colours.grey;
  }
  return icon;
}

ButtonIcon pad_group_icon(bool y_pad, bool keyboard) {
  if (y_pad) return keyboard ? keycap_icon("WASD") : named_icon("R stick");
  ButtonIcon cross;
  cross.width = 9;
  cross.height = 9;
  cross.pixels.assign(81, ButtonIcon::kClear);
  // Columns 3 to 5 and rows 3 to 5 are inked over the full nine pixels, forming a plus.
  for (int i = 0; i < 9; ++i) {
    for (int j = 3; j <= 5; ++j) {
      cross.pixels[i * 9 + j] = ButtonIcon::kInk;  // column band
      cross.pixels[j * 9 + i] = ButtonIcon::kInk;  // row band
    }
  }
  // The middle pixel, index 40, shows only if a fill colour is set later; none is set here.
  cross.pixels[4 * 9 + 4] = ButtonIcon::kInside;
  return cross;
}

const char* button_token_name(int token) {
  if (token < 0 || token >= kButtonTokenCount) return "";
  return kButtonTokenNames[token].data();  // the names are literals, so zero-terminated
}

void set_button_token_icons(std::function<ButtonIcon(int)> callback) {
  const std::lock_guard lock(g_callback_mutex);
  g_token_icons = std::move(callback);
}

ButtonIcon button_token_icon(int token) {
  if (token < 0 || token >= kButtonTokenCount) return {};
  std::function<ButtonIcon(int)> callback;
  {
    const std::lock_guard lock(g_callback_mutex);
    // The callback is copied under the lock and called after its release, so it may itself call
    // set_button_token_icons without deadlock. A call already under way can therefore outlast the
    // callback's removal.
    callback = g_token_icons;
  }
  return callback ? callback(token) : ButtonIcon{};
}

// A negative button number marks a token that is known by its name.
ButtonIcon text_token_icon(const TextToken& token) {
  return token.button >= 0 ? button_token_icon(token.button) : named_icon(token.name);
}

std::string text_token_text(const TextToken& token) {
  if (token.button >= 0) return button_token_name(token.button);
  std::string_view name = token.name;
  if (name.starts_with("key:")) return std::string(name.substr(4));
  // "x:pad A" becomes "pad A"; "key:" has been dealt with above, as its colon is not the second
  // character.
  if (name.size() >= 2 && name[1] == ':') return std::string(name.substr(2));
  return std::string(name);
}

}  // namespace tamrok
