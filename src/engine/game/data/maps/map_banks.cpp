#include "game/data/maps/map_banks.h"

#include <algorithm>

#include "emu/wsc/wsc.h"
#include "game/data/data_tables.h"
#include "game/data/lz.h"
#include "game/data/table_layout.h"

namespace tamrok::game {
namespace {

constexpr std::uint32_t kBank = 0x10000;
constexpr std::uint32_t kTypeTablesEnd = 0x264F00;  // byte flags of map 210 end here

// Who uses a byte of the map banks as the ROM holds them: nobody, one map part (4m + part), or
// more than one (tile tables may be shared between maps; the type tables count as shared too).
constexpr std::int16_t kNobody = -1;
constexpr std::int16_t kShared = -2;
constexpr std::int16_t kNothingStaged = -1;

std::int16_t owner_of(std::uint32_t m, std::uint32_t part) {
  return static_cast<std::int16_t>(4 * m + part);
}

std::string map_name(std::uint32_t m) {
  return "map " + std::to_string(m) + ": ";
}

struct Piece {
  std::uint32_t map = 0;
  std::uint32_t part = 0;
  std::vector<std::uint8_t> bytes;
  bool same = false;
};

class Packer {
 public:
  Packer(emu::Wsc& wsc, DataTables& tables, std::vector<std::string>* messages)
      : wsc_(wsc),
        tables_(tables),
        messages_(messages),
        used_(kMapBanksSize, kNobody),
        staged_(kMapBanksSize, kNothingStaged) {}

  // The bytes each part of the ROM's own maps occupies, and the type tables.
  void survey() {
    for (std::uint32_t m = kFirstMap; m <= kLastMap; ++m) {
      const MapRecord record = rom_map_record(m, wsc_);
      const std::uint32_t bank = record[1] & 0x3F;
      if (record[1] == 0 || bank < kFirstMapBank || bank > kLastMapBank) continue;
      for (std::uint32_t part = 0; part < 4; ++part) {
        const std::uint32_t offset = record[2 + 2 * part] | record[3 + 2 * part] << 8;
        mark(bank, offset, rom_length(bank, offset, part), owner_of(m, part));
      }
    }
    // Runs of 0xFF inside the type tables are no free space: the tables are written last.
    for (std::uint32_t at = kWordFlagsAddress; at < kTypeTablesEnd; ++at) {
      used_[at - kMapBanksAddress] = kShared;
    }
  }

  void make_pieces(const std::vector<const MapData*>& maps) {
    for (std::uint32_t m = kFirstMap; m <= kLastMap && m < maps.size(); ++m) {
      if (maps[m] == nullptr) continue;
      const MapRecord record = header_row(m, wsc_, &tables_);
      if (record[1] == 0) {
        types_.push_back(m);
        continue;
      }
      const std::uint32_t bank = record[1] & 0x3F;
      if (bank < kFirstMapBank || bank > kLastMapBank) {
        // tamrok: an edited record may name any bank; the marks and staging cover only these.
        say(map_name(m) + "data bank outside 0x20-0x26 (the ROM's data kept)");
        continue;
      }
      types_.push_back(m);
      for (std::uint32_t part = 0; part < 4; ++part) {
        std::vector<std::uint8_t> bytes = map_part_bytes(*maps[m], part);
        const std::uint32_t limit = part == 0 ? kMapCellsRead : part == 3 ? kMapAttributesRead : 0;
        if (limit != 0 && bytes.size() > limit) {
          say(map_name(m) + (part == 0 ? "cells" : "attributes") +
              " pack to more than the loader reads (the ROM's data kept)");
          continue;
        }
        const std::uint32_t offset = record[2 + 2 * part] | record[3 + 2 * part] << 8;
        bool same = true;
        for (std::size_t i = 0; i < bytes.size() && same; ++i) {
          same = bank_byte(wsc_, bank, offset + static_cast<std::uint32_t>(i)) == bytes[i];
        }
        pieces_.push_back({m, part, std::move(bytes), same});
      }
    }
    // Unchanged parts claim their bytes first, so a changed part never takes a shared table.
    std::stable_partition(pieces_.begin(), pieces_.end(), [](const Piece& p) { return p.same; });
  }

  void place_all() {
    for (const Piece& piece : pieces_) place(piece);
  }

  void write(const std::vector<const MapData*>& maps) {
    std::vector<std::uint8_t>& rom = wsc_.rom;
    for (std::uint32_t i = 0; i < kMapBanksSize; ++i) {
      if (staged_[i] != kNothingStaged)
        rom[kMapBanksAddress + i] = static_cast<std::uint8_t>(staged_[i]);
    }
    for (const std::uint32_t m : types_) {
      const MapData& map = *maps[m];
      const std::uint32_t index = (m - 1) & 0xFF;
      for (std::uint32_t k = 0; k < 32; ++k) {
        rom[kWordFlagsAddress + 64 * index + 2 * k] = static_cast<std::uint8_t>(map.word_flags[k]);
        rom[kWordFlagsAddress + 64 * index + 2 * k + 1] =
            static_cast<std::uint8_t>(map.word_flags[k] >> 8);
        rom[kByteFlagsAddress + 32 * index + k] = map.byte_flags[k];
      }
    }
  }

  int moved_count() const {
    return static_cast<int>(std::count(moved_.begin(), moved_.end(), true));
  }

 private:
  std::uint32_t rom_length(std::uint32_t bank, std::uint32_t offset, std::uint32_t part) const {
    if (part == 1) return 256;
    if (part == 2) return 64;
    const std::uint32_t read = part == 0 ? kMapCellsRead : kMapAttributesRead;
    std::vector<std::uint8_t> packed(read);
    for (std::uint32_t i = 0; i < read; ++i) packed[i] = bank_byte(wsc_, bank, offset + i);
    return static_cast<std::uint32_t>(lz_unpack(packed.data(), packed.size()).consumed);
  }

  void mark(std::uint32_t bank, std::uint32_t offset, std::uint32_t length, std::int16_t owner) {
    for (std::uint32_t i = 0; i < length; ++i) {
      std::int16_t& used = used_[index(bank, offset + i)];
      used = used == kNobody || used == owner ? owner : kShared;
    }
  }

  static std::uint32_t index(std::uint32_t bank, std::uint32_t offset) {
    return (bank - kFirstMapBank) * kBank + (offset & 0xFFFF);
  }

  std::uint8_t rom_at(std::uint32_t i) const { return wsc_.rom[kMapBanksAddress + i]; }

  bool fits_in_place(const Piece& piece, std::uint32_t bank, std::uint32_t offset) const {
    const std::uint32_t n = static_cast<std::uint32_t>(piece.bytes.size());
    if (offset + n > kBank) return false;
    const std::int16_t self = owner_of(piece.map, piece.part);
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint32_t at = index(bank, offset + i);
      if (staged_[at] != kNothingStaged) {
        if (staged_[at] != piece.bytes[i]) return false;
        continue;
      }
      if (piece.same) continue;
      // tamrok: a changed part never covers bytes another map's part uses as the ROM holds
      // them (even a map that was not supplied), nor bytes of other data that are not filler.
      const std::int16_t used = used_[at];
      if (used == self) continue;
      if (used != kNobody || rom_at(at) != 0xFF) return false;
    }
    return true;
  }

  bool is_free(std::uint32_t at) const {
    return used_[at] == kNobody && staged_[at] == kNothingStaged && rom_at(at) == 0xFF;
  }

  // The first offset from 1 where n bytes are free, or 0.
  std::uint32_t find_room(std::uint32_t bank, std::uint32_t n) const {
    std::uint32_t start = 1;
    while (start + n <= kBank) {
      std::uint32_t i = 0;
      while (i < n && is_free(index(bank, start + i))) ++i;
      if (i == n) return start;
      start += i + 1;
    }
    return 0;
  }

  void stage(const Piece& piece, std::uint32_t bank, std::uint32_t offset) {
    for (std::size_t i = 0; i < piece.bytes.size(); ++i) {
      staged_[index(bank, offset + static_cast<std::uint32_t>(i))] = piece.bytes[i];
    }
  }

  void place(const Piece& piece) {
    // An earlier move of another part of the same map may have edited the record.
    MapRecord record = header_row(piece.map, wsc_, &tables_);
    const std::uint32_t bank = record[1] & 0x3F;
    const std::uint32_t at = 2 + 2 * piece.part;
    const std::uint32_t offset = record[at] | record[at + 1] << 8;
    const std::uint32_t n = static_cast<std::uint32_t>(piece.bytes.size());
    if (fits_in_place(piece, bank, offset)) {
      stage(piece, bank, offset);
      return;
    }
    const std::uint32_t room = n < kBank ? find_room(bank, n) : 0;
    if (room == 0) {
      say(map_name(piece.map) + "no room in its bank (the ROM's data kept)");
      return;
    }
    record[at] = static_cast<std::uint8_t>(room);
    record[at + 1] = static_cast<std::uint8_t>(room >> 8);
    tables_.set_row(Table::maps, piece.map,
                    std::vector<std::uint8_t>(record.begin(), record.end()));
    moved_[piece.map] = true;
    stage(piece, bank, room);
  }

  void say(std::string message) {
    if (messages_ != nullptr) messages_->push_back(std::move(message));
  }

  emu::Wsc& wsc_;
  DataTables& tables_;
  std::vector<std::string>* messages_;
  std::vector<std::int16_t> used_;
  std::vector<std::int16_t> staged_;
  std::vector<Piece> pieces_;
  std::vector<std::uint32_t> types_;  // supplied maps whose type tables are written
  std::vector<bool> moved_ = std::vector<bool>(kLastMap + 1, false);
};

}  // namespace

std::vector<std::uint8_t> map_part_bytes(const MapData& map, std::uint32_t part) {
  switch (part) {
    case 0:
      return lz_pack(std::vector<std::uint8_t>(map.cells.begin(), map.cells.end()));
    case 1:
      return std::vector<std::uint8_t>(map.tile.begin(), map.tile.end());
    case 2: {
      std::vector<std::uint8_t> mirrors(64, 0);
      for (std::uint32_t k = 0; k < 256; ++k) {
        mirrors[k / 4] |= static_cast<std::uint8_t>((map.mirror[k] & 3) << (6 - 2 * (k % 4)));
      }
      return mirrors;
    }
    default:
      return lz_pack(std::vector<std::uint8_t>(map.attributes.begin(), map.attributes.end()));
  }
}

int build_map_banks(emu::Wsc& wsc, DataTables& tables, const std::vector<const MapData*>& maps,
                    std::vector<std::string>* messages) {
  // tamrok: a small image (an "--any-rom" cartridge) has no map banks to write into.
  if (wsc.rom.size() < kMapBanksAddress + kMapBanksSize) {
    if (messages != nullptr) {
      messages->push_back("the ROM image has no map banks 0x20-0x26 (the ROM's maps kept)");
    }
    return 0;
  }
  Packer packer(wsc, tables, messages);
  packer.survey();
  packer.make_pieces(maps);
  packer.place_all();
  packer.write(maps);
  return packer.moved_count();
}

}  // namespace tamrok::game
