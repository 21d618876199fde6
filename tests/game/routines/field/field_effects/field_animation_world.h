#pragma once

// The field world with the cartridge data the map animations read: banks 0xCB, 0xCC and
// 0xEB-0xED in which every 128-byte block starts with its bank and its offset >> 7 (so a block
// copied to tile RAM names its source), and bank 0xCF in which every word holds its own offset
// (so a palette copied names the offset it came from). A port log records the bank writes and the
// general DMA's port writes in order.

#include <cstdint>
#include <utility>
#include <vector>

#include "game/routines/field/field_loading/field_world.h"

namespace tamrok::test::field_animation {

inline constexpr std::uint8_t kTileBanks[] = {0xCB, 0xCC, 0xEB, 0xEC, 0xED};
inline constexpr std::uint16_t kTileRam = 0x8000;
inline constexpr std::uint16_t kBlock = 0x80;

// What a named block holds at its start: the bank and the block number (offset >> 7).
struct BlockName {
  std::uint8_t bank;
  std::uint16_t block;
  bool operator==(const BlockName&) const = default;
};

inline const CartridgeImage& image() {
  static const CartridgeImage kImage = [] {
    CartridgeImage image = field_world::image();
    for (const std::uint8_t bank : kTileBanks) {
      for (std::uint32_t block = 0; block < 0x200; ++block) {
        const std::size_t at =
            field_world::rom_of_bank(bank, static_cast<std::uint16_t>(block * kBlock));
        image.put(at,
                  {bank, static_cast<std::uint8_t>(block), static_cast<std::uint8_t>(block >> 8)});
        for (std::size_t i = 3; i < kBlock; ++i) {
          image.bytes()[at + i] = static_cast<std::uint8_t>(block * 3 + i);
        }
      }
    }
    for (std::uint32_t at = 0; at < 0x10000; at += 2) {
      image.put16(field_world::rom_of_bank(0xCF, static_cast<std::uint16_t>(at)),
                  static_cast<std::uint16_t>(at));
    }
    return image;
  }();
  return kImage;
}

inline BlockName block_at(const GameRig& rig, std::uint16_t at) {
  return {rig.ram8(at),
          static_cast<std::uint16_t>(rig.ram8(static_cast<std::uint16_t>(at + 1)) |
                                     rig.ram8(static_cast<std::uint16_t>(at + 2)) << 8)};
}

// The writes to port 0xC2 and to the DMA ports 0x40-0x48 with their values, in order.
class PortLog {
 public:
  explicit PortLog(emu::Wsc& wsc) : wsc_(wsc) {
    wsc.bus_trace = [this](char kind, std::uint32_t port) {
      settle();
      if (kind == 'O' && (port == 0xC2 || (port >= 0x40 && port <= 0x48))) {
        writes_.push_back({static_cast<std::uint8_t>(port), 0});
        pending_ = true;
      }
    };
  }
  ~PortLog() { wsc_.bus_trace = nullptr; }
  PortLog(const PortLog&) = delete;
  PortLog& operator=(const PortLog&) = delete;

  // The values written to port 0xC2.
  std::vector<std::uint8_t> banks() {
    settle();
    std::vector<std::uint8_t> values;
    for (const auto& [port, value] : writes_) {
      if (port == 0xC2) values.push_back(value);
    }
    return values;
  }
  // The DMA source offsets written to ports 0x40 and 0x41, one a block, whole: the DMA unit
  // drops bit 0, but the value written is the routine's own.
  std::vector<std::uint16_t> sources() {
    settle();
    std::vector<std::uint16_t> offsets;
    for (std::size_t i = 0; i + 1 < writes_.size(); ++i) {
      if (writes_[i].first == 0x40 && writes_[i + 1].first == 0x41) {
        offsets.push_back(static_cast<std::uint16_t>(writes_[i].second | writes_[i + 1].second << 8));
      }
    }
    return offsets;
  }
  // The ports written, 0xC2 among them.
  std::vector<std::uint8_t> ports() {
    std::vector<std::uint8_t> order;
    for (const auto& write : writes_) order.push_back(write.first);
    return order;
  }
  void clear() {
    writes_.clear();
    pending_ = false;
  }

 private:
  // The trace tells of a write before it happens: the value is read at the next bus event.
  void settle() {
    // Port 0x48's start bit is cleared by the transfer it starts, so its value is not kept.
    if (pending_ && writes_.back().first != 0x48) {
      writes_.back().second = wsc_.ports[writes_.back().first];
    }
    pending_ = false;
  }
  emu::Wsc& wsc_;
  std::vector<std::pair<std::uint8_t, std::uint8_t>> writes_;
  bool pending_ = false;
};

}  // namespace tamrok::test::field_animation
