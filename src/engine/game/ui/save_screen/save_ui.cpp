// The save and load tabs: their state from the game's events, each slot's record, and the
// picture of the list with its boxes.

#include "game/ui/save_screen/save_ui.h"

#include <algorithm>
#include <array>
#include <string>

#include "game/data/save_slots.h"
#include "game/gb/gfx_swap.h"
#include "game/runtime/session.h"
#include "game/text/charset.h"
#include "game/text/reads/host_text.h"
#include "game/text/utf.h"
#include "game/ui/chrome/chrome.h"
#include "game/ui/party_rows/party_rows.h"

namespace tamrok::game {
namespace {

using Ink = Chrome::Ink;
using Window = Chrome::Window;

constexpr std::uint16_t kCursorRow = 0xD842;
constexpr std::uint16_t kChoice = 0xD843;

// Battery-RAM records: slot s at these offsets + 0x43B × s, on the bus from 0x10000.
constexpr std::uint32_t kBatteryBus = 0x10000;
constexpr std::uint32_t kPrimaryRecord = 0x3301;
// The backups start right behind the three primary records: 0x3301 + 3 × 0x43B = 0x3FB2.
constexpr std::uint32_t kBackupRecord = 0x3FB2;
constexpr std::uint32_t kRecordStride = 0x43B;
constexpr int kBatterySlots = 3;

// Payload offsets.
constexpr int kMemberSize = 31;
constexpr int kGoldAt = 162;
constexpr int kTopFloorAt = 218;
constexpr int kFloorAt = 219;
constexpr int kPlayTimeAt = 223;
constexpr int kShownMemberAt = 227;
constexpr int kClearedAt = 228;

// 75 frames a second.
constexpr std::uint32_t kFramesPerMinute = 4500;
// 99 hours and 59 minutes, the longest time the row shows.
constexpr std::uint32_t kMostMinutes = 5999;
constexpr std::uint32_t kMostGold = 999999;

constexpr std::uint16_t kHeartTile = 0x1FD1;
constexpr std::uint16_t kArrowUp = 0x1FF0;
constexpr std::uint16_t kArrowDown = 0x9FF0;  // the same tile upside down
// The Game Boy sprite's colours: transparent, white, light grey, then black.
constexpr std::array<std::uint16_t, 16> kGbGreys = {0x000, 0xFFF, 0xAAA};
constexpr std::array<std::array<int, 2>, 4> kQuarter = {{{0, 0}, {8, 0}, {0, 8}, {8, 8}}};

std::u32string decimal(std::uint32_t v) {
  const std::string digits = std::to_string(v);
  return {digits.begin(), digits.end()};
}

// Reads a little-endian number from its highest byte down: 0x2C, 0x01 gives 300. There is no
// bounds check, so callers first make sure that the payload has its full length.
std::uint32_t le(const std::vector<std::uint8_t>& p, int at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[static_cast<std::size_t>(at + i)];
  return v;
}

std::vector<std::uint8_t> battery_record(emu::Wsc& wsc, std::uint32_t offset) {
  std::vector<std::uint8_t> record(kSaveRecordBytes);
  for (std::size_t i = 0; i < record.size(); ++i) {
    // The mask wraps the offset within 64 KiB, so a read never leaves the battery's part of the
    // bus.
    record[i] = wsc.read8(kBatteryBus + ((offset + static_cast<std::uint32_t>(i)) & 0xFFFF));
  }
  return record;
}

// Whether the save slots serve the slot (the rule `payload` follows).
bool from_store(const SaveSlots& slots, int slot) {
  if (slot == SaveSlots::kAutosaveSlot) return slots.host_store;
  // Without the host store, slots 0-2 belong to the battery RAM and only those from 3 up to the
  // autosave slot come from the save slots. With it, the lower bound drops to 0.
  return slot >= (slots.host_store ? 0 : kBatterySlots) && slot < SaveSlots::kAutosaveSlot;
}

int list_entries(const SaveSlots& slots) {
  return slots.shown_count + (slots.autosave_row ? 1 : 0);
}

void text(Chrome& chrome, std::u32string_view line, int x, int y, int width,
          Ink ink = Ink::text) {
  chrome.text(line, x, y, ink, width, Window::active, true);
}

void right_text(Chrome& chrome, std::u32string_view line, int right, int y) {
  text(chrome, line, right - Chrome::text_width(line), y, Chrome::kWidth);
}

}  // namespace

// Old subscriptions are dropped first, so installing again does not run the handlers twice. The
// handlers keep `this` and the machine's address, so both must outlive the subscriptions.
void SaveUi::install(emu::Wsc& wsc) {
  for (hooks::Subscription& s : subscriptions) s.reset();
  subscriptions.clear();
  modes.clear();
  creating = false;
  naming = false;
  Session& session = Session::of(wsc);
  generation = session.generation;
  session.player_names.in_use = 1;
  hooks::Registry& registry = session.registry;
  emu::Wsc* machine = &wsc;
  // A value with bit 0x0008 set becomes 0x0004 whatever its other bits; without that bit it passes
  // unchanged.
  subscriptions.push_back(registry.subscribe(
      hooks::Value::save_confirm_keys, [](Machine&, int v, const hooks::Args&) { return keys(v); }));
  subscriptions.push_back(registry.subscribe(
      hooks::Event::save_menu,
      [this, machine](Machine&, const hooks::Args& args) { on_state(*machine, args); }));
  subscriptions.push_back(registry.subscribe(
      hooks::Event::new_game_menu, [this, machine](Machine&, const hooks::Args& args) {
        // The stale-state check comes before the flag is stored. The other way round, a changed
        // generation would wipe the flag just set.
        frame(*machine);
        creating = args.a != 0;
      }));
  subscriptions.push_back(registry.subscribe(
      hooks::Event::name_entry, [this, machine](Machine&, const hooks::Args& args) {
        frame(*machine);
        naming = args.a != 0;
      }));
}

// Screen state is valid for one session generation only. When the number changes, the state stack
// and both flags are dropped; otherwise the call does nothing, so each entry point can make it
// freely.
void SaveUi::frame(emu::Wsc& wsc) {
  const std::uint64_t now = Session::of(wsc).generation;
  if (generation == now) return;
  generation = now;
  modes.clear();
  creating = false;
  naming = false;
}

// The states form a stack: b = 1 pushes, b = -1 pops, and other values replace the top. Pushing 2,
// replacing it with 4 and then 5, and popping leaves it empty. A pop or replacement on an empty
// stack is ignored.
void SaveUi::on_state(emu::Wsc& wsc, const hooks::Args& args) {
  frame(wsc);
  // A negative state becomes kNothing, which hides the screen, and one above 7 becomes
  // kUnreadable.
  const int state = std::clamp(args.a, 0, static_cast<int>(kUnreadable));
  if (args.b == -1) {
    if (!modes.empty()) modes.pop_back();
  } else if (args.b == 1) {
    modes.push_back(state);
  } else if (!modes.empty()) {
    modes.back() = state;
  }
}

bool SaveUi::saving() const {
  if (modes.empty()) return false;
  const int top = modes.back();
  return top == kSaveList || top == kSaveConfirm || top == kSaved || top == kUnreadable;
}

std::vector<std::uint8_t> SaveUi::payload(emu::Wsc& wsc, int slot) {
  const SaveSlots& slots = Session::of(wsc).save_slots;
  if (from_store(slots, slot)) return slots.payload(slot);
  if (slot < 0 || slot >= kBatterySlots) return {};
  const auto s = static_cast<std::uint32_t>(slot);
  // The backup is tried only when the primary record fails its check. For slot 1 the two lie at
  // 0x373C and 0x43ED.
  for (const std::uint32_t base : {kPrimaryRecord, kBackupRecord}) {
    std::vector<std::uint8_t> record = battery_record(wsc, base + kRecordStride * s);
    if (valid_save_record(record)) {
      // The record is cut to the payload length, because the picture takes any other length for an
      // empty slot.
      record.resize(kSavePayloadBytes);
      return record;
    }
  }
  return {};
}

int SaveUi::slot_of_row(emu::Wsc& wsc, int row) {
  const SaveSlots& slots = Session::of(wsc).save_slots;
  // The scroll position counts only when the list is longer than the screen. With an autosave row
  // and scroll 2, row 0 is entry 2, which is slot 1 because the autosave takes entry 0.
  const int i = row + (list_entries(slots) > SaveSlots::kListRows ? slots.scroll_top : 0);
  if (!slots.autosave_row) return i;
  return i == 0 ? SaveSlots::kAutosaveSlot : i - 1;
}

std::u32string SaveUi::play_time(std::uint32_t frames) {
  // Part minutes are dropped before the cap: 562,500 frames are 125 minutes, shown as 2:05.
  const std::uint32_t minutes = std::min(frames / kFramesPerMinute, kMostMinutes);
  const std::uint32_t m = minutes % 60;
  return decimal(minutes / 60) + U":" + (m < 10 ? U"0" : U"") + decimal(m);
}

HostScreen::Picture SaveUi::picture(emu::Wsc& wsc, emu::ColorMode mode, bool gb) {
  frame(wsc);
  Picture picture = wsc.framebuffer_rgb(mode, gb, false, false);
  // Past this test the state stack has at least one entry, which the `modes.back()` calls in this
  // method and in `saving` need.
  if (!up()) return picture;
  Chrome chrome(wsc, picture, mode, gb);
  const bool save = saving();
  const SaveSlots& slots = Session::of(wsc).save_slots;

  chrome.window(0, 0, 224, 144, Window::active);
  chrome.window(0, 0, 224, 16, Window::active);
  text(chrome, menu_text(wsc, save ? 91 : 139), 5, 5, 214);

  for (int r = 0; r < SaveSlots::kListRows; ++r) {
    const int y0 = 24 + 40 * r;
    const int s = slot_of_row(wsc, r);
    chrome.window(0, y0, 224, 40, Window::active);
    const bool autosave = s == SaveSlots::kAutosaveSlot;
    // Slots count from 0 but are shown from 1. The autosave row is dimmed while saving.
    text(chrome, autosave ? host_text(wsc, "ui_save_autosave", U"") : decimal(s + 1), 15, y0 + 5,
         28, autosave && save ? Ink::dim : Ink::text);
    const std::vector<std::uint8_t> p = payload(wsc, s);
    // Besides marking empty slots, this length check guards all the payload reads below.
    if (p.size() != kSavePayloadBytes) {
      text(chrome, menu_text(wsc, 103), 65, y0 + 5, 150, Ink::dim);
      continue;
    }
    // The record has four members of 31 bytes, so a stored number above 3 is taken as the last
    // one. Member 2 starts at byte 62 and has its type at byte 67.
    const int m = std::min<int>(p[kShownMemberAt], 3);
    const int at = kMemberSize * m;
    const std::uint8_t type = p[static_cast<std::size_t>(at + 5)];
    GfxSwap::TileGroup tiles{};
    // When the Game Boy set has no sprite for the type, the row falls back to the game's own
    // tiles.
    if (gb && GfxSwap::type_sprite_tiles(type, tiles)) {
      for (int k = 0; k < 4; ++k) {
        const std::span<const std::uint8_t, 32> tile(tiles.data() + 32 * k, 32);
        chrome.tile(tile, kGbGreys, 8 + r, 45 + kQuarter[k][0], y0 + 4 + kQuarter[k][1], false,
                    false);
      }
    } else {
      for (int k = 0; k < 4; ++k) {
        // Each row adds 4 to the tile number and 1 to the palette field, which starts at bit 9.
        // Row 2 starts at 0x3408, tile 8 with palette 10, the same palette as in the Game Boy
        // branch.
        chrome.tile(static_cast<std::uint16_t>(0x3000 + 0x204 * r + k), 45 + kQuarter[k][0],
                    y0 + 4 + kQuarter[k][1], false, true, false);
      }
    }
    std::u32string name;
    if (from_store(slots, s)) {
      name = utf8_to_u32(slots.names(s)[static_cast<std::size_t>(m)]);
    }
    // The save slots' name comes first. Battery slots, and stored ones with an empty name, decode
    // the member's bytes 1-4 instead, ending early at 0xFF.
    if (name.empty()) {
      static const Charset kCharset = Charset::system();
      for (int i = 1; i <= 4; ++i) {
        const std::uint8_t byte = p[static_cast<std::size_t>(at + i)];
        if (byte == 0xFF) break;
        name += utf8_to_u32(kCharset.decode(byte));
      }
    }
    text(chrome, name, 65, y0 + 5, 68);
    // Both HP values are two-byte numbers, the current one before the highest.
    right_text(chrome, decimal(le(p, at + 6, 2)) + U"/" + decimal(le(p, at + 8, 2)), 218, y0 + 5);
    text(chrome, host_text(wsc, "ui_party_current_floor", decimal(p[kFloorAt]) + U"F"), 65,
         y0 + 16, 105);
    chrome.tile(kHeartTile, 190, y0 + 16, false, false, false);
    text(chrome, U"×", 198, y0 + 16, 10);
    // Only the low four bits hold the hearts, so the number is 0-15.
    chrome.numerals(std::to_string(p[static_cast<std::size_t>(at + 10)] & 0x0F), 210, y0 + 17,
                    Ink::text);
    text(chrome, host_text(wsc, "ui_party_highest_floor", decimal(p[kTopFloorAt]) + U"F"), 5,
         y0 + 27, 114);
    text(chrome, play_time(le(p, kPlayTimeAt, 4)), 116, y0 + 27, 35);
    right_text(chrome,
               decimal(std::min(le(p, kGoldAt, 4), kMostGold)) + U" " +
                   host_text(wsc, "ui_party_kero", U""),
               218, y0 + 27);
  }

  // The row comes straight from game RAM, so it is held to the three rows drawn; the confirmation
  // box uses the same value to find its slot.
  const int row = std::min<int>(wsc.read8(kCursorRow), 2);
  chrome.cursor(6, 29 + 40 * row, true, 7);
  if (slots.scroll_top > 0) chrome.tile(kArrowUp, 192, 16, false, false, false);
  // With scroll 1 and five entries, rows 1-3 show and entry 4 remains below, so the arrow is
  // drawn.
  if (slots.scroll_top + SaveSlots::kListRows < list_entries(slots)) {
    chrome.tile(kArrowDown, 208, 16, false, false, false);
  }

  const int top = modes.back();
  if (top == kLoadList || top == kSaveList) return picture;
  chrome.window(0, 0, 224, 24, Window::active);
  if (top == kLoadConfirm || top == kSaveConfirm) {
    const std::vector<std::uint8_t> p = payload(wsc, slot_of_row(wsc, row));
    // `used` is tested before the cleared byte is read, since an empty slot's payload has no bytes
    // to index.
    const bool used = p.size() == kSavePayloadBytes;
    if (save) {
      text(chrome, used ? host_text(wsc, "ui_save_overwrite", U"") : menu_text(wsc, 97), 5, 4,
           212);
    } else if (used && p[kClearedAt] != 0) {
      text(chrome, host_text(wsc, "ui_save_inherit_first", U""), 5, 4, 212);
      text(chrome, host_text(wsc, "ui_save_inherit_second", U""), 5, 13, 134);
    } else {
      text(chrome, menu_text(wsc, 146), 5, 4, 212);
    }
    text(chrome, menu_text(wsc, 94), 153, 13, 30);
    text(chrome, menu_text(wsc, 95), 190, 13, 29);
    // Zero puts the cursor at the left answer, any other value at the right one, 11 pixels before
    // the text in both cases.
    chrome.cursor(wsc.read8(kChoice) == 0 ? 142 : 179, 13, true, 7);
  } else if (top == kSaved || top == kLoadPrompt) {
    text(chrome, menu_text(wsc, top == kSaved ? 99 : 142), 5, 4, 212);
    text(chrome, menu_text(wsc, top == kSaved ? 100 : 143), 5, 13, 212);
  } else {
    // Only kUnreadable is left here: `on_state` keeps states within 0-7 and `up` has ruled out 0.
    text(chrome, host_text(wsc, "ui_save_unreadable", U""), 5, 5, 212);
  }
  return picture;
}

}  // namespace tamrok::game
