#pragma once

// What the shop levels share: their work RAM, the near return of their registered routines, the
// frame step and key wait every shop loop ends with, the frozen cursor, the message box, the
// purchase and sale questions' choice box, and paying for the stock item.

#include <cstdint>

#include "game/runtime/machine.h"
#include "game/text/text_keys.h"

namespace tamrok::game::shops {

inline constexpr std::uint16_t kBank34Segment = 0x4000;
inline constexpr std::uint16_t kCursorPosition = 0x014A;
inline constexpr std::uint16_t kAmountText = 0xD7EF;
inline constexpr std::uint16_t kCommandCursor = 0xD841;
inline constexpr std::uint16_t kStockRow = 0xD842;
inline constexpr std::uint16_t kPurchaseChoice = 0xD843;
inline constexpr std::uint16_t kMemberCursor = 0xD844;
inline constexpr std::uint16_t kSellSlot = 0xD845;
inline constexpr std::uint16_t kSaleChoice = 0xD846;
inline constexpr std::uint16_t kPrice = 0xD84C;  // u32, low word first
inline constexpr std::uint16_t kFieldSprites = 0xD850;
inline constexpr std::uint16_t kShopNumber = 0xD852;
inline constexpr std::uint16_t kStockOffset = 0xD853;
inline constexpr std::uint16_t kStockCount = 0xD854;
inline constexpr std::uint16_t kStockItem = 0xD855;  // [item id, full uses]
inline constexpr std::uint16_t kBlinkCounter = 0xD85D;
inline constexpr std::uint16_t kGold = 0xD0A2;
inline constexpr std::uint16_t kInventory = 0xD07C;
inline constexpr std::uint16_t kShopsTable = 0xC527;  // CS: 22 rows of 10 item ids
inline constexpr std::uint16_t kPrices = 0xC127;      // CS: u32 per item
inline constexpr std::uint8_t kDebugShop = 22;
inline constexpr std::uint16_t kNewKeys = 0xC804;
inline constexpr std::uint16_t kMessageAt = 0x0E05;  // the message box's first line
inline constexpr std::uint16_t kChoiceBox = 0x0614;  // the yes/no box of the questions
inline constexpr std::uint16_t kChoiceSize = 0x0405;

// A registered shop routine returns near only while it is still in bank 0x34.
void near_return_in_bank(Machine& m);
// Tells the host which message the box shows (Event 30, scene 13).
void announce(Machine& m, TextKey key);

// The sprite table and palettes to the display, the frozen groups 1..n blinked, one frame.
void frame_step(Machine& m, std::uint8_t n);
// After a message: blinking, one frame at a time, until a key is newly pressed.
void key_wait(Machine& m, std::uint8_t n);
// The cursor drawn last copied into sprite group `group`, two pixels to the right.
void freeze_cursor(Machine& m, std::uint8_t group);
// The effect through the system library (AL = the effect).
void sound(Machine& m, std::uint8_t id);
// The message box over the bottom rows of both screen maps.
void message_box(Machine& m);

// The yes/no box of the purchase and sale questions on screen map 1, with the texts of `yes`
// and `no` on its two rows.
void draw_choice_box(Machine& m, TextKey yes, TextKey no);
// The stock item into the pair at SS:SI and its price taken from the gold (32 bits), then the
// message `bought` with the item's name and sound 161.
void pay_for_stock_item(Machine& m, TextKey bought);

// The highest stock offset: count - 3, at least 0.
std::uint8_t last_stock_offset(Machine& m);

}  // namespace tamrok::game::shops
