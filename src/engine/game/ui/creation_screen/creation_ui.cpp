// The host character creation: its events, the type list's view of game data, the creation key
// filter and the type choice picture. The name entry's half is in name_pages.cpp.

#include "game/ui/creation_screen/creation_ui.h"

#include <algorithm>
#include <string>

#include "game/data/reads/table_reads.h"
#include "game/runtime/session.h"
#include "game/text/reads/host_text.h"
#include "game/text/reads/text_reads.h"

namespace tamrok::game {
namespace {

using Ink = Chrome::Ink;
using Window = Chrome::Window;

constexpr std::uint16_t kCursor = 0xD841;
constexpr std::uint16_t kSet = 0xD853;
constexpr int kLastTurningSet = 5;
constexpr std::uint16_t kGridSegment = 0x4000;
constexpr std::uint16_t kGrid = 0xC703;
constexpr std::uint16_t kTypeSegment = 0x6000;
constexpr std::uint16_t kTypePointers = 0xD1FB;
constexpr std::uint16_t kPalette15 = 0xFFE0;
constexpr std::uint16_t kTargetSegment = 0x9000;
constexpr int kListRows = 7;
constexpr int kLastEntryId = 251;
constexpr std::uint16_t kHeartTile = 0x1FD1;
constexpr std::uint16_t kArrowUp = 0x1FF0;
constexpr std::uint16_t kArrowDown = 0x9FF0;  // the same tile flipped upside down
constexpr std::array<const char*, 4> kStatLabels = {"ui_party_str", "ui_party_def", "ui_party_agi",
                                                    "ui_party_mag"};

namespace keys {
constexpr std::uint16_t kA = 0x04;
constexpr std::uint16_t kB = 0x08;
constexpr std::uint16_t kUp = 0x10;
constexpr std::uint16_t kDown = 0x40;
constexpr std::uint16_t kKept = 0xFF07;  // A, Start and the Y keys reach the game
}  // namespace keys

std::u32string decimal(int value) {
  const std::string digits = std::to_string(value);
  return {digits.begin(), digits.end()};
}

// Meant for use counts, which the numeral drawing takes as a byte string; a character outside
// ASCII becomes '?' so the length stays the same.
std::string ascii(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

void right_text(Chrome& chrome, std::u32string_view line, int right, int y, Ink ink = Ink::text) {
  chrome.text(line, right - Chrome::text_width(line), y, ink, Chrome::kWidth, Window::active, true);
}

// Forms a linear address from segment and offset, with eight one-byte type ids to a set: set 2,
// column 3 reads 0x4C703 + 19 = 0x4C716. The caller limits column to 0 to 7.
std::uint8_t grid_type(emu::Wsc& wsc, int set, int column) {
  return wsc.read8(static_cast<std::uint32_t>(kGridSegment) * 16 + kGrid +
                   static_cast<std::uint32_t>(8 * set + column));
}

// The type box: HP and the four statistics, values right-aligned to `right`.
void stats(Chrome& chrome, emu::Wsc& wsc, const CreationUi::Type& type, int x, int y, int right) {
  chrome.text(host_text(wsc, "ui_creation_hp", U""), x, y, Ink::text, 20, Window::active, true);
  right_text(chrome, decimal(type.hp), right, y);
  for (int k = 0; k < 4; ++k) {
    // The statistics follow HP at 12-pixel steps, so a box at y = 68 has its lines at 80, 92, 104
    // and 116.
    const int line = y + 12 + 12 * k;
    chrome.text(host_text(wsc, kStatLabels[static_cast<std::size_t>(k)], U""), x, line, Ink::text,
                38, Window::active, true);
    right_text(chrome, decimal(type.stats[static_cast<std::size_t>(k)]), right, line);
  }
}

// How far palette 15 still lies below the colours it fades towards: the largest channel gap
// while every channel is at or below its target, 0 as soon as one is above.
int palette_fade(emu::Wsc& wsc) {
  Machine m = Machine::of(wsc);
  int fade = 0;
  for (int i = 0; i < 16; ++i) {
    // Both colours are little-endian words with three 4-bit channels. Shown 0x246 against target
    // 0x8AF leaves gaps of 6, 6 and 9, which makes the fade 9 if no other colour has a wider gap.
    const int shown = wsc.read8(kPalette15 + 2 * i) | wsc.read8(kPalette15 + 2 * i + 1) << 8;
    const int target = m.rd16(kTargetSegment, static_cast<std::uint16_t>(2 * i));
    for (int shift : {8, 4, 0}) {
      const int have = shown >> shift & 15;
      const int want = target >> shift & 15;
      if (have > want) return 0;
      fade = std::max(fade, want - have);
    }
  }
  return fade;
}

}  // namespace

// Follows a two-byte pointer to the type's record and reads the record in the same segment; id 10
// has its pointer at 0xD1FB + 20 = 0xD20F. The casts to 16 bits make offsets wrap inside the
// segment. The hearts field is not read from the record and keeps its default of 3.
CreationUi::Type read_creation_type(emu::Wsc& wsc, std::uint8_t id) {
  Machine m = Machine::of(wsc);
  const auto at = [&](std::uint16_t offset) {
    return table_at(m, Table::monsters, kTypeSegment, offset);
  };
  const auto pointer_at = static_cast<std::uint16_t>(kTypePointers + 2 * id);
  const auto record = static_cast<std::uint16_t>(
      at(pointer_at) | at(static_cast<std::uint16_t>(pointer_at + 1)) << 8);
  const auto byte = [&](int i) { return at(static_cast<std::uint16_t>(record + i)); };
  CreationUi::Type type;
  type.id = id;
  type.name = type_name(m, id);
  type.hp = byte(3) | byte(4) << 8;
  for (int k = 0; k < 4; ++k)
    type.stats[static_cast<std::size_t>(k)] = std::min<int>(byte(5 + k), 99);
  const std::uint8_t flags = byte(0);
  type.all_abilities = (flags & 0x80) != 0;
  // The two flags exclude each other: with bit 0x80 set, bit 0x40 is ignored.
  type.first_four_abilities = (flags & 0xC0) == 0x40;
  // The cap at 8 keeps later loops over entry_count inside the entries array.
  type.entry_count = std::min<int>(byte(2), 8);
  for (int i = 0; i < 8; ++i) {
    const std::uint8_t entry = byte(11 + i);
    // All eight slots are filled whatever entry_count says, so ids above 251 can turn up; they get
    // 255 uses without a read from the item table.
    const std::uint8_t uses =
        entry <= kLastEntryId ? table_u8(m, Table::items, entry, 3) : std::uint8_t{255};
    type.entries[static_cast<std::size_t>(i)] = item_row(wsc, entry, uses, false);
  }
  type.sprite = type_sprite(m, id);
  return type;
}

// Old subscriptions go first, so installing again does not run each handler twice. The callbacks
// hold this and a raw machine pointer, and both must outlive the subscriptions. Setting in_use
// makes name() show the session's name draft instead of the game's buffer.
void CreationUi::install(emu::Wsc& wsc) {
  for (hooks::Subscription& s : subscriptions) s.reset();
  subscriptions.clear();
  reset();
  page_list.clear();
  Session& session = Session::of(wsc);
  generation = session.generation;
  session.player_names.in_use = 1;
  emu::Wsc* machine = &wsc;
  hooks::Registry& registry = session.registry;
  subscriptions.push_back(registry.subscribe(
      hooks::Event::new_game_menu,
      [this, machine](Machine&, const hooks::Args& args) { on_creation(*machine, args.a); }));
  subscriptions.push_back(registry.subscribe(
      hooks::Event::name_entry,
      [this, machine](Machine&, const hooks::Args& args) { on_name_entry(*machine, args.a); }));
  subscriptions.push_back(registry.subscribe(
      hooks::Value::new_game_keys, [this, machine](Machine&, int value, const hooks::Args&) {
        return static_cast<int>(creation_keys(*machine, static_cast<std::uint16_t>(value)));
      }));
  subscriptions.push_back(registry.subscribe(
      hooks::Value::name_entry_keys, [this, machine](Machine&, int value, const hooks::Args&) {
        return static_cast<int>(name_keys(*machine, static_cast<std::uint16_t>(value)));
      }));
  subscriptions.push_back(
      registry.subscribe(hooks::Value::name_entry_value,
                         [this](Machine&, int value, const hooks::Args&) { return glyph(value); }));
}

// Leaves page_list, generation, steering and name_entry_just_closed alone. install() clears the
// pages itself, and opening the name entry rebuilds them.
void CreationUi::reset() {
  details_open = false;
  creation_shown = false;
  name_entry_shown = false;
  first_row = 0;
  detail_entry = 0;
  page = 0;
  row = 0;
  column = 0;
  button = 0;
  line.reset();
  pending = -1;
  mode = kInactive;
}

// Entry points call this first, so a screen state never carries over into another session. The key
// filters and frame() also stop for that one call when it returns true, and the filters then pass
// the keys through unchanged.
bool CreationUi::renew(emu::Wsc& wsc) {
  const std::uint64_t now = Session::of(wsc).generation;
  if (now == generation) return false;
  reset();
  name_entry_just_closed = false;
  generation = now;
  return true;
}

void CreationUi::frame(emu::Wsc& wsc) {
  if (renew(wsc)) return;
  // The returned view is discarded. The call is made for its side effects: it keeps the scroll row
  // and selected entry in range and updates the description line with the current frame counter.
  if (mode == kTypes && details_open) types(wsc);
}

// name_entry_just_closed is set when the name entry closes and used up by the next creation event,
// so only a direct return from naming keeps the open panel and its selected entry.
void CreationUi::on_creation(emu::Wsc& wsc, int shown) {
  renew(wsc);
  // Coming back from the name entry keeps the panel as the player left it.
  if (shown != 0 && !name_entry_just_closed) {
    details_open = false;
    first_row = 0;
    detail_entry = 0;
  }
  name_entry_just_closed = false;
  creation_shown = shown != 0;
  // Naming wins over the type choice when both are flagged as shown.
  mode = name_entry_shown ? kNaming : creation_shown ? kTypes : kInactive;
}

// Returns the keys the game will see. With the panel closed, everything passes except the press
// that opens it. With it open, only the bits in kKept pass, and the press that closes it is
// swallowed whole. A set number above 5 bypasses the filter even while the panel is open.
std::uint16_t CreationUi::creation_keys(emu::Wsc& wsc, std::uint16_t k) {
  if (renew(wsc)) return k;
  if (!steering || mode != kTypes || wsc.read8(kSet) > kLastTurningSet) return k;
  if (!details_open) {
    // The mask covers A, B, up, right and down, so right opens the panel only when none of the
    // other four is held. A press together with A still reaches the game as a choice.
    if ((k & 0x7C) == 0x20) {
      details_open = true;
      detail_entry = 0;
      return 0;
    }
    return k;
  }
  // B closes the panel whatever else is held; left (0x80) closes it only without A, up or down.
  // Returning 0 hides the press, so the game does not act on it too.
  if ((k & keys::kB) != 0 || (k & 0xD4) == 0x80) {
    details_open = false;
    return 0;
  }
  const auto kept = static_cast<std::uint16_t>(k & keys::kKept);
  if ((k & keys::kA) != 0 || (k & (keys::kUp | keys::kDown)) == 0) return kept;
  const int column = std::min<int>(wsc.read8(kCursor), 7);
  const Type type = read_creation_type(wsc, grid_type(wsc, wsc.read8(kSet), column));
  const int n = type.entry_count;
  if (n > 0) {
    // Up adds n - 1 instead of subtracting 1, so the remainder never goes negative: with five
    // entries, up from entry 0 gives (0 + 4) % 5 = 4. The min first pulls in an entry left over
    // from a type with a longer list.
    const int step = (k & keys::kUp) != 0 ? n - 1 : 1;
    detail_entry = (std::min(n - 1, detail_entry) + step) % n;
  }
  return kept;
}

// Builds the view from game memory on each call, but also writes first_row, detail_entry and the
// description line, so drawing and frame() share one scroll state.
CreationUi::TypesView CreationUi::types(emu::Wsc& wsc) {
  renew(wsc);
  TypesView v;
  v.column = std::min<int>(wsc.read8(kCursor), 7);
  // Seven rows for eight types leave only 0 or 1 as the first row. Column 7 moves it to 1, where
  // it stays while the cursor moves back up through 1, and column 0 returns it to 0.
  const int m = std::min(first_row, v.column);
  const int h = v.column >= m + kListRows ? v.column - (kListRows - 1) : m;
  first_row = h > 0 ? 1 : 0;
  v.first = first_row;
  const int set = wsc.read8(kSet);
  for (int c = 0; c < 8; ++c) {
    v.types[static_cast<std::size_t>(c)] = read_creation_type(wsc, grid_type(wsc, set, c));
  }
  v.fade = palette_fade(wsc);
  const Type& type = v.types[static_cast<std::size_t>(v.column)];
  const int n = type.entry_count;
  // The game's cursor can move to a type with fewer entries, so the index is clamped here. With no
  // entries it becomes 0, the check below fails and the selected entry stays blank.
  detail_entry = detail_entry < 0 ? 0 : std::min(detail_entry, std::max(n - 1, 0));
  v.entry = detail_entry;
  if (v.entry < n) v.selected_entry = type.entries[static_cast<std::size_t>(v.entry)];
  v.details_open = details_open;
  if (!details_open) {
    line.reset();
  } else {
    // The key is unique for each type and entry because an entry is always below 8: type 3, entry
    // 2 gives 26. A different key tells the line that its text belongs to another item.
    line.update(wsc.frame_counter, 8 * type.id + v.entry, v.selected_entry.description,
                v.selected_entry.class_word, 212);
  }
  return v;
}

HostScreen::Picture CreationUi::picture(emu::Wsc& wsc, emu::ColorMode mode_shown, bool gb) {
  renew(wsc);
  Picture picture = wsc.framebuffer_rgb(mode_shown, gb, false, false);
  if (mode == kInactive) return picture;
  Chrome chrome(wsc, picture, mode_shown, gb);
  // Without the art the game's own picture is returned as it is, before anything has been drawn
  // over it.
  if (!chrome.art_ready()) return picture;
  chrome.window(0, 0, Chrome::kWidth, Chrome::kHeight, Window::active);
  if (mode == kTypes) {
    types_picture(chrome, wsc, gb);
  } else {
    name_picture(chrome, wsc);
  }
  return picture;
}

// Has two layouts below the title: a scrolling list with a preview while the panel is closed, or
// the type's statistics beside its entries while it is open. The closed layout returns early.
void CreationUi::types_picture(Chrome& chrome, emu::Wsc& wsc, bool gb) {
  const TypesView v = types(wsc);
  chrome.window(0, 0, 224, 16, Window::active);
  Machine m = Machine::of(wsc);
  // A title whose text the cartridge did not reveal stays blank rather than reading nowhere.
  if (text_available(m, text_keys::draw_creation_type_screen_1)) {
    chrome.text(native_text(m, text_keys::draw_creation_type_screen_1), 5, 5, Ink::text, 212,
                Window::active, true);
  }
  const Type& type = v.types[static_cast<std::size_t>(v.column)];
  if (!v.details_open) {
    chrome.window(0, 16, 117, 128, Window::active);
    chrome.window(117, 16, 107, 128, Window::active);
    for (int k = 0; k < kListRows; ++k) {
      // first is at most 1 and k at most 6, so the index ends at 7, the last type.
      const Type& listed = v.types[static_cast<std::size_t>(v.first + k)];
      draw_type_sprite(chrome, listed.sprite, 17, 20 + 16 * k, gb, v.fade);
      chrome.text(listed.name, 37, 24 + 16 * k, Ink::text, 74, Window::active, true);
    }
    chrome.cursor(6, 24 + 16 * (v.column - v.first), true, 7);
    // Just one type is ever out of view, so a single arrow is enough: down while the list starts
    // at the first type, up otherwise.
    chrome.tile(v.first == 0 ? kArrowDown : kArrowUp, 101, 134, false, false, false);
    draw_type_sprite(chrome, type.sprite, 122, 20, gb, v.fade);
    chrome.text(type.name, 142, 24, Ink::text, 74, Window::active, true);
    stats(chrome, wsc, type, 122, 68, 171);
    chrome.tile(kHeartTile, 188, 68, false, false, false);
    chrome.text(U"×", 195, 68, Ink::text, 10, Window::active, true);
    chrome.numerals(std::to_string(type.hearts), 205, 69, Ink::text);
    return;
  }
  chrome.window(0, 16, 60, 111, Window::active);
  chrome.window(60, 16, 164, 111, Window::active);
  draw_type_sprite(chrome, type.sprite, 21, 24, gb, v.fade);
  stats(chrome, wsc, type, 5, 50, 54);
  const std::u32string no_uses = host_text(wsc, "ui_battle_no_uses", U"");
  for (int u = 0; u < type.entry_count; ++u) {
    const ItemRow& entry = type.entries[static_cast<std::size_t>(u)];
    const int y = 26 + 12 * u;
    const bool ability = type.all_abilities || (type.first_four_abilities && u < 4);
    const Ink ink = ability ? Ink::dim : Ink::text;
    const bool words = entry.uses == no_uses;
    const std::string digits = ascii(entry.uses);
    // The width of the uses decides how much room the name gets. Numerals 10 pixels wide start at
    // 216 - 10 = 206 and leave the name 122 pixels.
    const int w = words ? Chrome::text_width(entry.uses) : Chrome::numerals_width(digits);
    chrome.item(entry.id, entry.name, 81, y, ink, 132 - w, Window::active);
    if (words) {
      // The "no uses" wording is drawn as text, since the numeral drawing gets only an ASCII copy;
      // an empty string draws nothing.
      right_text(chrome, entry.uses, 216, y, ink);
    } else if (!entry.uses.empty()) {
      chrome.numerals(digits, 216 - w, y + 1, ink);
    }
  }
  // The cursor uses the same 12-pixel step as the rows and is left out when there is no entry to
  // point at.
  if (type.entry_count > 0) chrome.cursor(66, 26 + 12 * v.entry, true, 8);
  line.draw(chrome, 127, 0, Chrome::kWidth);
}

}  // namespace tamrok::game
