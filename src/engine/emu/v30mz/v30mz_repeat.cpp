// The middle elements of a repeated string instruction run back to back (`V30MZ::repeat_in_bulk`,
// for the machine's loop of instructions): each element as the step runs it, to the cycle, without
// the loop's bookkeeping between them.
//
// An element that resumes the instruction and steps back onto it again is a jump onto its own
// opcode: it starts with the queue refilled from that opcode (flushed, the word holding it
// fetched), needs no code word, and ends with the queue refilled from the same place at the cost
// of one cycle. Its count is then its data accesses, the internal count of a resumed jumped entry
// (or the base count less one where the table leaves it), a cycle per misaligned word and the
// refill. Only the first element (its prefixes) and the last (it does not jump back) differ, and
// both are left to the step, as is any element that leaves the direct pages, stores where a store
// has effects of its own or onto the opcode itself, or would end the line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "emu/v30mz/v30mz.h"
#include "emu/v30mz/v30mz_flags.h"
#include "emu/v30mz/v30mz_timing.h"
#include "emu/wsc/bus.h"

namespace tamrok::emu {

namespace {

// Internal RAM that reads the same in either mode: mono mode has no read page for RAM (the RAM
// from here up is absent there), but the bus reads the bytes below in place, with no other effect.
constexpr std::uint32_t kRamInBothModes = 0x4000;

// A data read through a direct page, or from RAM below `kRamInBothModes` where RAM has none
// (`ram`: the stores' RAM, or null); false where the step would take the bus otherwise.
template <typename T>
inline bool read_direct(const ReadPages& pages, const std::uint8_t* ram, std::uint32_t address,
                        std::uint16_t offset, T& value) {
  const std::uint8_t* page = pages[address >> 16];
  if (page == nullptr) {
    if (ram == nullptr || address + sizeof(T) > kRamInBothModes) return false;
    page = ram;
  }
  if constexpr (sizeof(T) == 2) {
    if (((address | offset) & 0xFFFF) == 0xFFFF) return false;
    std::memcpy(&value, page + (address & 0xFFFF), sizeof value);  // little-endian host
  } else {
    value = page[address & 0xFFFF];
  }
  return true;
}

// How many elements, the first at `offset` (linear `address`), keep all their bytes inside the
// aligned `window` bytes that hold the first one's and before the offset wraps.
template <int kSize>
inline std::uint32_t span(std::uint16_t offset, std::uint32_t address, bool down,
                          std::uint32_t window) {
  const std::uint32_t in_window = address & (window - 1);
  if (!down) return std::min<std::uint32_t>(0x10000u - offset, window - in_window) / kSize;
  if (offset + kSize > 0x10000u || in_window + kSize > window) return 0;
  return std::min<std::uint32_t>(offset, in_window) / kSize + 1;
}

// Where the element at `offset` (linear `address`) reads in place, and how many elements from it
// read inside the same page (or RAM below `kRamInBothModes`); null where the step takes the bus.
template <int kSize>
inline const std::uint8_t* read_span(const ReadPages& pages, const std::uint8_t* ram,
                                     std::uint32_t address, std::uint16_t offset, bool down,
                                     std::uint32_t& count) {
  if (const std::uint8_t* page = pages[address >> 16]) {
    count = span<kSize>(offset, address, down, 0x10000);
    return page + (address & 0xFFFF);
  }
  if (ram == nullptr || address + kSize > kRamInBothModes) return nullptr;
  count = span<kSize>(offset, address, down, kRamInBothModes);
  return ram + address;
}

template <int kOp>
int repeat_elements(V30MZ& cpu, const ReadPages& pages, std::uint32_t start, int room) {
  using T = std::conditional_t<(kOp & 1) != 0, std::uint16_t, std::uint8_t>;
  constexpr int kSize = sizeof(T);
  constexpr int kFamily = kOp & 0xFE;
  constexpr bool kReadsSource = kFamily == 0xA4 || kFamily == 0xA6;       // MOVS, CMPS: DS:SI
  constexpr bool kReadsDestination = kFamily == 0xA6 || kFamily == 0xAE;  // CMPS, SCAS: ES:DI
  constexpr bool kStores = kFamily == 0xA4 || kFamily == 0xAA;            // MOVS, STOS
  // The base count string_op adds for a repeated element.
  constexpr int kBase = kFamily == 0xA4 ? 7 : kFamily == 0xAE ? 4 : 6;
  const std::int8_t entry =
      v30mz::kResolvedTiming[static_cast<std::size_t>(v30mz::resolved_index(0, kOp, 0, 1, 1))];
  const int internal = entry >= 0 ? entry : std::max(kBase - 1, 0);
  const auto step = static_cast<std::uint16_t>((cpu.flags & V30MZ::kDF) ? -kSize : kSize);
  const std::uint16_t source_segment = cpu.data_segment();
  const bool while_equal = cpu.repeat_prefix == 0xF3;
  RamStores* const stores = cpu.ram_stores;
  if (kStores && stores == nullptr) return 0;
  const std::uint8_t* const ram = stores != nullptr ? stores->ram : nullptr;
  std::uint8_t* const ram_out = stores != nullptr ? stores->ram : nullptr;
  const std::uint8_t* const watched = stores != nullptr ? stores->watched.data() : nullptr;
  const std::uint16_t destination_segment = cpu.es;
  const auto accumulator = static_cast<T>(cpu.ax);

  // The registers in locals: the stores into RAM may alias anything the compiler sees.
  std::uint16_t si = cpu.si;
  std::uint16_t di = cpu.di;
  std::uint16_t cx = cpu.cx;
  // A compare's flags are all the next one's to overwrite: only the last element's are kept,
  // and each element needs only whether its operands were equal (ZF).
  T last_left = 0;
  T last_right = 0;
  int spent = 0;
  int last_total = 0;
  int last_memory = 0;
  int last_misaligned = 0;
  const bool down = (cpu.flags & V30MZ::kDF) != 0;
  while (cx >= 2) {
    // A stretch of elements whose accesses stay inside the pages and offsets of the first one's,
    // and whose stores stay inside its 64-byte block: each counts what the first does, and each
    // is checked only where a compare may end the repetition.
    {
      std::uint32_t count = cx - 1u;
      int memory = 0;
      int misaligned = 0;
      const std::uint8_t* from = nullptr;
      const std::uint8_t* against = nullptr;
      std::uint8_t* to = nullptr;
      if constexpr (kReadsSource) {
        const std::uint32_t address = V30MZ::linear(source_segment, si);
        std::uint32_t reads = 0;
        from = read_span<kSize>(pages, ram, address, si, down, reads);
        count = from != nullptr ? std::min(count, reads) : 0;
        if constexpr (kSize == 2) {
          v30mz::charge_word(address, memory, misaligned);
        } else {
          ++memory;
        }
      }
      const std::uint32_t destination = V30MZ::linear(destination_segment, di);
      if constexpr (kReadsDestination) {
        std::uint32_t reads = 0;
        against = read_span<kSize>(pages, ram, destination, di, down, reads);
        count = against != nullptr ? std::min(count, reads) : 0;
      }
      if constexpr (kStores) {
        if (destination >= 0x10000 || watched[destination >> 6] != 0 ||
            (start >> 6) == (destination >> 6)) {
          count = 0;
        } else {
          count = std::min(count, span<kSize>(di, destination, down, 64));
          to = ram_out + destination;
        }
      }
      if constexpr (kSize == 2) {
        v30mz::charge_word(destination, memory, misaligned);
      } else {
        ++memory;
      }
      const int total = memory + internal + misaligned + 1;
      count = std::min(count, static_cast<std::uint32_t>((room - spent) / total));
      if (count > 0) {
        const std::ptrdiff_t delta = down ? -kSize : kSize;
        std::uint32_t done = 0;
        for (; done < count; ++done) {
          T value = accumulator;
          if constexpr (kReadsSource) std::memcpy(&value, from, sizeof value);
          if constexpr (kReadsDestination) {
            T other = 0;
            std::memcpy(&other, against, sizeof other);
            if ((value == other) != while_equal) break;
            last_left = value;
            last_right = other;
            against += delta;
          }
          if constexpr (kStores) {
            std::memcpy(to, &value, sizeof value);
            to += delta;
          }
          if constexpr (kReadsSource) from += delta;
        }
        if (done > 0) {
          const auto moved = static_cast<std::uint16_t>(done * static_cast<std::uint32_t>(step));
          if constexpr (kReadsSource) si = static_cast<std::uint16_t>(si + moved);
          di = static_cast<std::uint16_t>(di + moved);
          cx = static_cast<std::uint16_t>(cx - done);
          spent += static_cast<int>(done) * total;
          last_total = total;
          last_memory = memory;
          last_misaligned = misaligned;
        }
        if (done < count) break;  // a compare that ends the repetition: the step's
        continue;
      }
    }
    int memory = 0;
    int misaligned = 0;
    T source = 0;
    if constexpr (kReadsSource) {
      const std::uint32_t address = V30MZ::linear(source_segment, si);
      if (!read_direct(pages, ram, address, si, source)) break;
      if constexpr (kSize == 2) {
        v30mz::charge_word(address, memory, misaligned);
      } else {
        ++memory;
      }
    }
    const std::uint32_t destination = V30MZ::linear(destination_segment, di);
    T other = 0;
    if constexpr (kReadsDestination) {
      if (!read_direct(pages, ram, destination, di, other)) break;
    }
    if constexpr (kStores) {
      // In place only where the step stores in place, and never onto the opcode the next
      // element runs.
      if constexpr (kSize == 2) {
        if (di == 0xFFFF || destination >= 0xFFFF ||
            (watched[destination >> 6] | watched[(destination + 1) >> 6]) != 0) {
          break;
        }
      } else if (destination >= 0x10000 || watched[destination >> 6] != 0) {
        break;
      }
      if (start - destination < static_cast<std::uint32_t>(kSize)) break;
    }
    if constexpr (kReadsDestination || kStores) {
      if constexpr (kSize == 2) {
        v30mz::charge_word(destination, memory, misaligned);
      } else {
        ++memory;
      }
    }
    const int total = memory + internal + misaligned + 1;
    if (spent + total > room) break;
    if constexpr (kReadsDestination) {
      const T left = kFamily == 0xA6 ? source : accumulator;
      // The element that stops the repetition does not jump back: the step's.
      if ((left == other) != while_equal) break;
      last_left = left;
      last_right = other;
    }
    if constexpr (kFamily == 0xA4) {
      std::memcpy(&ram_out[destination], &source, sizeof source);
    } else if constexpr (kFamily == 0xAA) {
      std::memcpy(&ram_out[destination], &accumulator, sizeof accumulator);
    }
    if constexpr (kReadsSource) si = static_cast<std::uint16_t>(si + step);
    di = static_cast<std::uint16_t>(di + step);
    --cx;
    spent += total;
    last_total = total;
    last_memory = memory;
    last_misaligned = misaligned;
  }
  if (spent > 0) {
    // What the last element's step leaves.
    cpu.si = si;
    cpu.di = di;
    cpu.cx = cx;
    if constexpr (kReadsDestination) v30mz::alu<T>(cpu, 7, last_left, last_right);
    cpu.interrupt_inhibit = false;
    cpu.mem_cycles = last_memory;
    cpu.misaligned = last_misaligned;
    cpu.base_cycles = last_total;
  }
  return spent;
}

}  // namespace

int V30MZ::repeat_in_bulk(const ReadPages& pages, int room) {
  // Only a resumed element that jumped back onto its opcode leaves the queue so.
  const std::uint32_t start = expected_fetch;
  if (repeat_prefix == 0 || cx < 2 || !queue_flushed || queue_fill != (start & ~1u) + 2) return 0;
  const std::uint8_t* page = pages[(start >> 16) & 0xF];
  if (page == nullptr) return 0;
  switch (page[start & 0xFFFF]) {
    case 0xA4:
      return repeat_elements<0xA4>(*this, pages, start, room);
    case 0xA5:
      return repeat_elements<0xA5>(*this, pages, start, room);
    case 0xA6:
      return repeat_elements<0xA6>(*this, pages, start, room);
    case 0xA7:
      return repeat_elements<0xA7>(*this, pages, start, room);
    case 0xAA:
      return repeat_elements<0xAA>(*this, pages, start, room);
    case 0xAB:
      return repeat_elements<0xAB>(*this, pages, start, room);
    case 0xAE:
      return repeat_elements<0xAE>(*this, pages, start, room);
    case 0xAF:
      return repeat_elements<0xAF>(*this, pages, start, room);
    default:
      return 0;
  }
}

}  // namespace tamrok::emu
