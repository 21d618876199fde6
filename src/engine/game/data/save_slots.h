#pragma once

// The host's ten save slots. The game keeps its whole progress in 1,081 bytes of RAM (0xD000 to
// 0xD438) and saves it into one of three slots of the cartridge's battery RAM; the host keeps
// ten slots of its own beside the cartridge, each holding one save record (the payload and its
// byte sum) and the host names of the four party members:
//
//   slots 0-2  the game's own three slots, served while the host save store is active
//   slots 3-8  further host slots, always served
//   slot 9     the autosave slot, served while the host save store is active
//
// A slot the host does not serve is the game's business (the routines fall back to the battery
// RAM), and every member here treats it as empty and never changes it.
//
// The slots also hold the state of the game's save list as the host extends it: the game shows
// three rows, one per cartridge slot; the host lets them scroll through slots 0 to 8 and, while
// autosaving into the active store, an autosave entry in front of them.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tamrok::game {

inline constexpr std::size_t kSavePayloadBytes = 1081;  // RAM 0xD000 to 0xD438
inline constexpr std::size_t kSaveRecordBytes = 1083;   // the payload and its 16-bit sum
// The save marker at payload bytes 1077 and 1078 (RAM 0xD435, 0xD436).
inline constexpr std::size_t kSaveMarkerAt = 1077;
inline constexpr std::uint8_t kSaveMarker0 = 0x1B;
inline constexpr std::uint8_t kSaveMarker1 = 0xE4;

using HostNames = std::array<std::string, 4>;

// The 16-bit wrapping sum of the payload bytes that a record carries.
std::uint16_t save_sum(std::span<const std::uint8_t> payload);
// A record of a 1,081-byte payload: the marker forced in, then the sum, low byte first.
std::vector<std::uint8_t> make_save_record(std::span<const std::uint8_t> payload);
// True for exactly 1,083 bytes whose sum and marker hold.
bool valid_save_record(std::span<const std::uint8_t> record);

class SaveSlots {
 public:
  static constexpr int kSlotCount = 10;
  static constexpr int kAutosaveSlot = 9;
  static constexpr int kListRows = 3;  // rows of the game's save list

  // Whether the host serves `slot` (see the table above; numbers outside 0-9 never).
  bool served(int slot) const;

  // The slot is served and holds a record (whether or not its sum and marker hold).
  bool has(int slot) const;
  // True when the slot is served and its record valid; then `out` (when given) receives the
  // whole record. Otherwise false and `out` is left as it was.
  bool load(int slot, std::vector<std::uint8_t>* out = nullptr) const;
  // The first 1,081 bytes of the slot's record; empty when unserved or empty.
  std::vector<std::uint8_t> payload(int slot) const;
  // The slot's host names; four empty names when it is not served.
  const HostNames& names(int slot) const;
  // Puts a record built from `payload` (exactly 1,081 bytes) and the names into a served slot
  // without marking it changed: the form used when reading files.
  void load_payload(int slot, std::span<const std::uint8_t> payload, const HostNames& names);
  // A save the game (or the autosave) makes: as load_payload, and the slot is marked for the
  // writer. Refused, and the slot left as it was, when the slot is not served, the payload is
  // not 1,081 bytes, or the slot's file failed to read at start (`keep_mask`): a save there
  // would never reach the disk, so the save screen must say it failed.
  bool store(int slot, std::span<const std::uint8_t> payload, const HostNames& names);
  // Records the last slot used (-1 for a slot not served); marks the store file when it changed.
  void set_last(int slot);

  // Scrolls the list so that the slot's entry is visible; returns its row (0-2).
  std::uint8_t show(int slot);
  // Opens the list afresh: takes `target_count` and the autosave entry when either changed,
  // and then starts at the top; a list opened again unchanged keeps its scroll position.
  void apply();
  // Moves the list cursor `row` one entry; true when the list scrolled instead.
  bool move(std::uint8_t& row, bool down);
  // Entries of the open list, the autosave entry included.
  int entries() const { return shown_count + (autosave_row ? 1 : 0); }
  // The slot at list position `position`.
  int slot_at(int position) const;

  std::int32_t shown_count = kListRows;
  std::int32_t target_count = kListRows;
  bool autosave_row = false;
  bool autosave_enabled = false;  // written by the shell's autosave option
  std::int32_t scroll_top = 0;
  std::int32_t last_slot = -1;
  bool host_store = false;
  std::uint16_t dirty_mask = 0;  // bit s: slot s changed since its file was written
  std::uint16_t keep_mask = 0;   // bit s: slot s's file failed to read; it is never written
  bool last_dirty = false;       // last_slot changed since the store file was written
  bool store_kept = false;       // the store file failed to read; it is never written
  std::array<std::vector<std::uint8_t>, kSlotCount> records;
  std::array<HostNames, kSlotCount> host_names;
};

}  // namespace tamrok::game
