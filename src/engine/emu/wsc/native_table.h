#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>

namespace tamrok::emu {

class Wsc;

// The natives table: a hash map from ROM offset to routine, with a one-bit-per-offset pre-test
// (keyed by the low 16 bits) so that the per-step lookup costs one bit test at the many
// addresses that have no native. Bits are set by every insertion and dropped only
// by `clear`; a stale bit costs one hash lookup, never a missed routine.
class NativeTable {
 public:
  using Native = std::function<int(Wsc&)>;
  using Map = std::unordered_map<std::uint32_t, Native>;

  bool empty() const { return map_.empty(); }
  std::size_t size() const { return map_.size(); }
  std::size_t count(std::uint32_t rom_offset) const { return map_.count(rom_offset); }
  bool contains(std::uint32_t rom_offset) const { return map_.count(rom_offset) != 0; }
  Map::iterator find(std::uint32_t rom_offset) { return map_.find(rom_offset); }
  Map::const_iterator find(std::uint32_t rom_offset) const { return map_.find(rom_offset); }
  Map::iterator begin() { return map_.begin(); }
  Map::iterator end() { return map_.end(); }
  Map::const_iterator begin() const { return map_.begin(); }
  Map::const_iterator end() const { return map_.end(); }

  Native& operator[](std::uint32_t rom_offset) {
    mark(rom_offset);
    return map_[rom_offset];
  }
  void insert_or_assign(std::uint32_t rom_offset, Native routine) {
    mark(rom_offset);
    map_.insert_or_assign(rom_offset, std::move(routine));
  }
  std::size_t erase(std::uint32_t rom_offset) { return map_.erase(rom_offset); }
  void clear() {
    map_.clear();
    filter_.fill(0);
  }

  // False only when no routine is bound at `rom_offset`.
  bool may_contain(std::uint32_t rom_offset) const {
    const std::uint32_t bit = rom_offset & 0xFFFF;
    return (filter_[bit >> 6] >> (bit & 63)) & 1;
  }

 private:
  void mark(std::uint32_t rom_offset) {
    const std::uint32_t bit = rom_offset & 0xFFFF;
    filter_[bit >> 6] |= std::uint64_t{1} << (bit & 63);
  }

  Map map_;
  std::array<std::uint64_t, 0x10000 / 64> filter_{};
};

}  // namespace tamrok::emu
