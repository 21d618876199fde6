/*
 * Computes how many pixels a line of host text takes, following the same substitutions as drawing.
 * Seal tokens are first expanded to their codes, then the text is walked once: a recognised token
 * adds its icon or replacement text, and anything else adds the width of one character. A
 * character's width is a fixed number for host codes and the font's advance otherwise.
 */
#include "game/text/text_measure.h"

#include "game/text/host_codes.h"
#include "game/text/host_font.h"
#include "game/text/seals.h"

namespace tamrok::game {
namespace {

constexpr std::u32string_view kCursor = U"{cursor}";
constexpr std::u32string_view kTab = U"{tab}";
constexpr int kGameGlyphWidth = 8;
constexpr int kItemRunWidth = 10;
constexpr int kSealOrbWidth = 10;
constexpr int kKeyShapeWidth = 8;  // ids 17-19 draw the game's key symbol tile
constexpr int kItemMarkWidth = 5;

// The width of a host text code, or -1 for an ordinary character.
int code_width(char32_t c) {
  if (c >= kGameGlyph && c <= kGameGlyphLast) return kGameGlyphWidth;
  if (c >= kItemRunLead && c <= kItemRunGap) return kItemRunWidth;
  if (c >= kKeyItemMark && c <= kKeyItemMarkLast) {
    // The id is the distance from the first mark: id 18 is a key shape and 8 wide, id 5 an
    // ordinary mark and 5 wide.
    const char32_t id = c - kKeyItemMark;
    return id >= 17 && id <= 19 ? kKeyShapeWidth : kItemMarkWidth;
  }
  // End codes and the seal continuation codes below give 0, not -1, so that they take no room and
  // are not looked up in the font.
  if (c == kItemRunEnd || c == kSealEnd) return 0;
  if (c >= kSealOrb && c < kSealOrb + kSealKinds) return kSealOrbWidth;
  if (c >= kSealContinue && c < kSealContinue + kSealKinds) return 0;
  return -1;
}

// A character is measured as it is drawn: one the host font lacks but the game's alphabet has
// is the game's own 8-pixel glyph.
int char_width(char32_t c) {
  // ASCII characters skip the substitution; it must come before code_width, which gives a
  // substituted game glyph its fixed width.
  if (c >= 0x80) c = with_wsc_glyph(c);
  const int fixed = code_width(c);
  return fixed >= 0 ? fixed : font_glyph(c).advance;
}

int advances(std::u32string_view text) {
  int width = 0;
  for (const char32_t c : text) width += char_width(c);
  return width;
}

}  // namespace

DrawnToken drawn_token(std::u32string_view text, std::size_t position) {
  DrawnToken token;
  if (position >= text.size() || text[position] != U'{') return token;
  const std::u32string_view rest = text.substr(position);
  if (rest.starts_with(kCursor) || rest.starts_with(kTab)) {
    // Layout stops are taken before the general token parser and carry no replacement text; the
    // caller sees `stop` and the length to skip.
    token.length = rest.starts_with(kCursor) ? kCursor.size() : kTab.size();
    token.stop = true;
    return token;
  }
  TextToken parsed;
  if (!text_token_at(rest, &parsed)) return token;
  token.length = parsed.length;
  token.icon = token_icon(parsed);
  if (!token.icon.has_pixels()) {
    // The cast keeps bytes from 0x80 up from being sign-extended into huge code points.
    for (const char c : token_text(parsed)) token.text += static_cast<unsigned char>(c);
  }
  return token;
}

int text_width(std::u32string_view text) {
  const bool braces = text.find(U'{') != std::u32string_view::npos;
  if (braces && (text.find(U"{seal:") != std::u32string_view::npos ||
                 text.find(U"{/seal}") != std::u32string_view::npos)) {
    const std::u32string expanded = expand_seals(text);
    // Recurses only when expansion changed something. A text with an unknown kind such as
    // "{seal:green}" comes back unchanged, and without this test it would recurse forever.
    if (expanded != text) return text_width(expanded);
  }
  if (text.empty()) return 0;
  int width = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == U'{') {
      const DrawnToken token = drawn_token(text, i);
      if (token.length > 0) {
        // The extra 1 is the gap after an icon: an icon 9 wide adds 10.
        if (token.icon.has_pixels()) width += token.icon.width + 1;
        width += advances(token.text);
        i += token.length;
        continue;
      }
    }
    width += char_width(text[i]);
    ++i;
  }
  // Added once for the whole text, so widths of separately measured pieces do not simply add up:
  // "{seal:red}" alone is 10 + 2 = 12, two of them in one text 22.
  return width + 2;
}

int item_symbol(int item, int fallback) {
  switch (item) {
    case 17:
      return 1;
    case 18:
      return 8;
    case 19:
      return 9;
    default:
      return fallback;
  }
}

}  // namespace tamrok::game
