// Cycle calibration of the V30MZ: the internal cycles an instruction spends beyond its code
// fetches and bus accesses, measured per prefix class, opcode, operand class and jump/flush state.
#include <algorithm>

#include "emu/v30mz/v30mz.h"
#include "emu/v30mz/v30mz_timing.h"

namespace tamrok::emu {
namespace {

// {prefix class, opcode, operand class, jumped, flushed, cycles}. Operand class 0 means no modrm
// byte, 1-8 a memory operand with reg 0-7, 9-16 a register operand with reg 0-7.
constexpr std::array<V30MZTimingRecord, V30MZ::kTimingRecords> kRecords = {{
    {0, 0x02, 1, 0, 0, 0},  {0, 0x02, 3, 0, 0, 0},  {0, 0x02, 9, 0, 0, 1},  {0, 0x02, 10, 0, 0, 1},
    {0, 0x02, 11, 0, 0, 1}, {0, 0x02, 12, 0, 0, 0}, {0, 0x02, 13, 0, 0, 0}, {0, 0x02, 16, 0, 0, 0},
    {0, 0x03, 4, 0, 0, 0},  {0, 0x03, 7, 0, 0, 1},  {0, 0x03, 9, 0, 0, 2},  {0, 0x03, 12, 0, 0, 1},
    {0, 0x03, 15, 0, 0, 1}, {0, 0x03, 16, 0, 0, 1}, {0, 0x04, 0, 0, 0, 1},  {0, 0x05, 0, 0, 0, 0},
    {0, 0x06, 0, 0, 0, 1},  {0, 0x07, 0, 0, 0, 2},  {0, 0x08, 1, 0, 0, 1},  {0, 0x0A, 9, 0, 0, 1},
    {0, 0x0A, 11, 0, 0, 2}, {0, 0x0A, 12, 0, 0, 0}, {0, 0x0A, 13, 0, 0, 0}, {0, 0x0A, 16, 0, 0, 0},
    {0, 0x0B, 9, 0, 0, 0},  {0, 0x0B, 11, 0, 0, 1}, {0, 0x0B, 12, 0, 0, 2}, {0, 0x0C, 0, 0, 0, 0},
    {0, 0x0D, 0, 0, 0, 1},  {0, 0x0E, 0, 0, 0, 2},  {0, 0x15, 0, 0, 0, 2},  {0, 0x16, 0, 0, 0, 1},
    {0, 0x17, 0, 0, 0, 2},  {0, 0x1E, 0, 0, 0, 1},  {0, 0x1F, 0, 0, 0, 2},  {0, 0x20, 1, 0, 0, 1},
    {0, 0x20, 5, 0, 0, 0},  {0, 0x22, 1, 0, 0, 1},  {0, 0x22, 9, 0, 0, 1},  {0, 0x22, 10, 0, 0, 1},
    {0, 0x23, 9, 0, 0, 0},  {0, 0x24, 0, 0, 0, 1},  {0, 0x25, 0, 0, 0, 0},  {0, 0x2A, 9, 0, 0, 1},
    {0, 0x2A, 15, 0, 0, 0}, {0, 0x2B, 1, 0, 0, 0},  {0, 0x2B, 9, 0, 0, 1},  {0, 0x2C, 0, 0, 0, 1},
    {0, 0x2D, 0, 0, 0, 2},  {0, 0x32, 9, 0, 0, 1},  {0, 0x32, 12, 0, 0, 1}, {0, 0x32, 13, 0, 0, 1},
    {0, 0x32, 14, 0, 0, 2}, {0, 0x32, 15, 0, 0, 1}, {0, 0x32, 16, 0, 0, 2}, {0, 0x33, 9, 0, 0, 1},
    {0, 0x33, 10, 0, 0, 2}, {0, 0x33, 11, 0, 0, 1}, {0, 0x33, 12, 0, 0, 1}, {0, 0x34, 0, 0, 0, 2},
    {0, 0x3A, 1, 0, 0, 1},  {0, 0x3A, 4, 0, 0, 0},  {0, 0x3A, 8, 0, 0, 0},  {0, 0x3A, 9, 0, 0, 1},
    {0, 0x3A, 13, 0, 0, 1}, {0, 0x3A, 16, 0, 0, 0}, {0, 0x3B, 9, 0, 0, 1},  {0, 0x3B, 10, 0, 0, 1},
    {0, 0x3B, 12, 0, 0, 1}, {0, 0x3C, 0, 0, 0, 1},  {0, 0x3D, 0, 0, 0, 0},  {0, 0x40, 0, 0, 0, 1},
    {0, 0x41, 0, 0, 0, 1},  {0, 0x42, 0, 0, 0, 2},  {0, 0x43, 0, 0, 0, 1},  {0, 0x45, 0, 0, 0, 1},
    {0, 0x46, 0, 0, 0, 1},  {0, 0x47, 0, 0, 0, 1},  {0, 0x48, 0, 0, 0, 1},  {0, 0x49, 0, 0, 0, 1},
    {0, 0x50, 0, 0, 0, 1},  {0, 0x51, 0, 0, 0, 2},  {0, 0x52, 0, 0, 0, 0},  {0, 0x53, 0, 0, 0, 0},
    {0, 0x55, 0, 0, 0, 2},  {0, 0x56, 0, 0, 0, 2},  {0, 0x57, 0, 0, 0, 1},  {0, 0x58, 0, 0, 0, 1},
    {0, 0x59, 0, 0, 0, 1},  {0, 0x5A, 0, 0, 0, 0},  {0, 0x5B, 0, 0, 0, 0},  {0, 0x5D, 0, 0, 0, 0},
    {0, 0x5E, 0, 0, 0, 1},  {0, 0x5F, 0, 0, 0, 1},  {0, 0x60, 0, 0, 0, 2},  {0, 0x61, 0, 0, 0, 1},
    {0, 0x72, 0, 0, 0, 1},  {0, 0x72, 0, 1, 0, 2},  {0, 0x73, 0, 0, 0, 1},  {0, 0x73, 0, 1, 0, 2},
    {0, 0x74, 0, 0, 0, 1},  {0, 0x74, 0, 1, 0, 2},  {0, 0x75, 0, 0, 0, 1},  {0, 0x75, 0, 1, 0, 2},
    {0, 0x79, 0, 0, 0, 1},  {0, 0x79, 0, 1, 0, 2},  {0, 0x80, 2, 0, 0, 0},  {0, 0x80, 5, 0, 0, 0},
    {0, 0x80, 8, 0, 0, 0},  {0, 0x80, 9, 0, 0, 1},  {0, 0x80, 10, 0, 0, 0}, {0, 0x80, 13, 0, 0, 1},
    {0, 0x80, 14, 0, 0, 0}, {0, 0x80, 16, 0, 0, 1}, {0, 0x81, 9, 0, 0, 0},  {0, 0x81, 10, 0, 0, 1},
    {0, 0x81, 13, 0, 0, 1}, {0, 0x81, 14, 0, 0, 0}, {0, 0x83, 8, 0, 0, 1},  {0, 0x83, 9, 0, 0, 2},
    {0, 0x83, 14, 0, 0, 1}, {0, 0x83, 16, 0, 0, 1}, {0, 0x84, 1, 0, 0, 2},  {0, 0x86, 16, 0, 0, 4},
    {0, 0x88, 1, 0, 0, 1},  {0, 0x88, 2, 0, 0, 0},  {0, 0x88, 3, 0, 0, 1},  {0, 0x88, 4, 0, 0, 0},
    {0, 0x88, 5, 0, 0, 0},  {0, 0x88, 6, 0, 0, 2},  {0, 0x89, 1, 0, 0, 1},  {0, 0x89, 3, 0, 0, 2},
    {0, 0x89, 4, 0, 0, 0},  {0, 0x8A, 1, 0, 0, 0},  {0, 0x8A, 2, 0, 0, 1},  {0, 0x8A, 3, 0, 0, 0},
    {0, 0x8A, 4, 0, 0, 0},  {0, 0x8A, 5, 0, 0, 0},  {0, 0x8A, 9, 0, 0, 2},  {0, 0x8A, 10, 0, 0, 1},
    {0, 0x8A, 11, 0, 0, 2}, {0, 0x8A, 12, 0, 0, 1}, {0, 0x8A, 13, 0, 0, 2}, {0, 0x8A, 16, 0, 0, 1},
    {0, 0x8B, 1, 0, 0, 0},  {0, 0x8B, 3, 0, 0, 0},  {0, 0x8B, 4, 0, 0, 1},  {0, 0x8B, 7, 0, 0, 0},
    {0, 0x8B, 9, 0, 0, 1},  {0, 0x8B, 10, 0, 0, 1}, {0, 0x8B, 11, 0, 0, 1}, {0, 0x8B, 12, 0, 0, 2},
    {0, 0x8B, 14, 0, 0, 1}, {0, 0x8B, 15, 0, 0, 1}, {0, 0x8B, 16, 0, 0, 1}, {0, 0x8C, 9, 0, 0, 1},
    {0, 0x8C, 11, 0, 0, 1}, {0, 0x8E, 4, 0, 0, 1},  {0, 0x8E, 9, 0, 0, 2},  {0, 0x8E, 11, 0, 0, 2},
    {0, 0x8E, 12, 0, 0, 2}, {0, 0x90, 0, 0, 0, 1},  {0, 0x98, 0, 0, 0, 1},  {0, 0x9A, 0, 1, 0, 6},
    {0, 0xA0, 0, 0, 0, 1},  {0, 0xA1, 0, 0, 0, 1},  {0, 0xA2, 0, 0, 0, 0},  {0, 0xA3, 0, 0, 0, 0},
    {0, 0xA5, 0, 0, 0, 5},  {0, 0xA5, 0, 1, 0, 4},  {0, 0xA8, 0, 0, 0, 1},  {0, 0xA9, 0, 0, 0, 1},
    {0, 0xAB, 0, 0, 0, 5},  {0, 0xAB, 0, 1, 0, 4},  {0, 0xB0, 0, 0, 0, 1},  {0, 0xB1, 0, 0, 0, 2},
    {0, 0xB2, 0, 0, 0, 2},  {0, 0xB3, 0, 0, 0, 1},  {0, 0xB4, 0, 0, 0, 2},  {0, 0xB5, 0, 0, 0, 1},
    {0, 0xB6, 0, 0, 0, 2},  {0, 0xB7, 0, 0, 0, 1},  {0, 0xB8, 0, 0, 0, 1},  {0, 0xB9, 0, 0, 0, 1},
    {0, 0xBA, 0, 0, 0, 2},  {0, 0xBB, 0, 0, 0, 2},  {0, 0xBC, 0, 0, 0, 1},  {0, 0xBD, 0, 0, 0, 1},
    {0, 0xBE, 0, 0, 0, 3},  {0, 0xBF, 0, 0, 0, 2},  {0, 0xC0, 9, 0, 0, 4},  {0, 0xC0, 10, 0, 0, 3},
    {0, 0xC0, 13, 0, 0, 4}, {0, 0xC0, 14, 0, 0, 3}, {0, 0xC1, 13, 0, 0, 3}, {0, 0xC1, 14, 0, 0, 3},
    {0, 0xC3, 0, 1, 0, 3},  {0, 0xC6, 1, 0, 0, 1},  {0, 0xC7, 1, 0, 0, 1},  {0, 0xCB, 0, 1, 0, 4},
    {0, 0xCF, 0, 1, 0, 5},  {0, 0xD0, 9, 0, 0, 3},  {0, 0xD0, 11, 0, 0, 1}, {0, 0xD0, 13, 0, 0, 1},
    {0, 0xD0, 14, 0, 0, 1}, {0, 0xD1, 13, 0, 0, 2}, {0, 0xD1, 14, 0, 0, 1}, {0, 0xD2, 13, 0, 0, 4},
    {0, 0xE2, 0, 0, 0, 1},  {0, 0xE2, 0, 1, 0, 4},  {0, 0xE4, 0, 0, 0, 6},  {0, 0xE5, 0, 0, 0, 6},
    {0, 0xE6, 0, 0, 0, 6},  {0, 0xE7, 0, 0, 0, 6},  {0, 0xE8, 0, 1, 0, 1},  {0, 0xE9, 0, 1, 0, 2},
    {0, 0xEA, 0, 1, 0, 4},  {0, 0xEB, 0, 0, 0, 3},  {0, 0xEB, 0, 1, 0, 2},  {0, 0xEE, 0, 0, 0, 4},
    {0, 0xEF, 0, 0, 0, 4},  {0, 0xF5, 0, 0, 0, 5},  {0, 0xF6, 1, 0, 0, 1},  {0, 0xF6, 9, 0, 0, 1},
    {0, 0xF6, 11, 0, 0, 1}, {0, 0xF6, 13, 0, 0, 3}, {0, 0xF7, 12, 0, 0, 1}, {0, 0xF7, 13, 0, 0, 3},
    {0, 0xFA, 0, 0, 0, 5},  {0, 0xFB, 0, 0, 0, 4},  {0, 0xFC, 0, 0, 0, 4},  {0, 0xFE, 1, 0, 0, 2},
    {0, 0xFE, 2, 0, 0, 2},  {0, 0xFE, 9, 0, 0, 2},  {0, 0xFE, 10, 0, 0, 1}, {0, 0xFF, 1, 0, 0, 1},
    {0, 0xFF, 11, 1, 0, 1}, {1, 0x00, 1, 0, 0, 0},  {1, 0x01, 1, 0, 0, 0},  {1, 0x02, 1, 0, 0, 2},
    {1, 0x02, 3, 0, 0, 0},  {1, 0x02, 4, 0, 0, 1},  {1, 0x02, 5, 0, 0, 1},  {1, 0x03, 1, 0, 0, 0},
    {1, 0x03, 4, 0, 0, 1},  {1, 0x2A, 1, 0, 0, 2},  {1, 0x2B, 1, 0, 0, 0},  {1, 0x33, 1, 0, 0, 0},
    {1, 0x3A, 1, 0, 0, 3},  {1, 0x80, 8, 0, 0, 2},  {1, 0x84, 1, 0, 0, 0},  {1, 0x88, 1, 0, 0, 0},
    {1, 0x88, 3, 0, 0, 1},  {1, 0x88, 4, 0, 0, 0},  {1, 0x88, 8, 0, 0, 0},  {1, 0x89, 1, 0, 0, 0},
    {1, 0x89, 2, 0, 0, 0},  {1, 0x89, 3, 0, 0, 0},  {1, 0x89, 4, 0, 0, 1},  {1, 0x89, 7, 0, 0, 0},
    {1, 0x8A, 1, 0, 0, 0},  {1, 0x8A, 2, 0, 0, 0},  {1, 0x8A, 3, 0, 0, 2},  {1, 0x8A, 4, 0, 0, 0},
    {1, 0x8A, 5, 0, 0, 0},  {1, 0x8A, 6, 0, 0, 2},  {1, 0x8B, 1, 0, 0, 1},  {1, 0x8B, 2, 0, 0, 0},
    {1, 0x8B, 3, 0, 0, 2},  {1, 0x8B, 4, 0, 0, 0},  {1, 0x8B, 7, 0, 0, 0},  {1, 0xA0, 0, 0, 0, 2},
    {1, 0xA1, 0, 0, 0, 0},  {1, 0xA2, 0, 0, 0, 1},  {1, 0xA3, 0, 0, 0, 0},  {1, 0xC6, 1, 0, 0, 1},
    {1, 0xFE, 1, 0, 0, 3},  {1, 0xFE, 2, 0, 0, 2},  {1, 0xFF, 1, 0, 0, 2},  {1, 0xFF, 2, 0, 0, 1},
}};

// Expands the sparse `kRecords` list into a flat table with one slot for each combination of key
// fields. Slots without a measurement keep `kTimingEmpty`, which `build_resolved` later replaces
// by a neighbouring value or by -1.
constexpr std::array<std::int8_t, V30MZ::kTimingSize> build_timing() {
  std::array<std::int8_t, V30MZ::kTimingSize> table{};
  // The braces above leave zeros, and 0 is a real measurement in the list, so unmeasured slots
  // need their own marker before the records go in.
  for (auto& entry : table) entry = V30MZ::kTimingEmpty;
  for (const auto& r : kRecords) {
    // If two records shared a key, the later one would win without notice.
    table[V30MZ::timing_index(r.prefix_class, r.opcode, r.operand_class, r.jumped, r.flushed)] =
        r.cycles;
  }
  // A repeated MOVSW/STOSW that continues with its next element (a jump back to its own opcode)
  // measured apart from the list.
  table[V30MZ::timing_index(2, 0xA5, 0, 1, 0)] = 9;
  // These two are the only entries of prefix class 2. Since `build_resolved` falls back across
  // both flags, all four jump/flush states of a repeated STOSW resolve to 10, and those of MOVSW
  // to 9. Class 3, a repeat with a segment override, has no entry and so uses the base count.
  table[V30MZ::timing_index(2, 0xAB, 0, 1, 0)] = 10;
  return table;
}

// Opcodes whose operand class comes from their modrm byte.
constexpr std::array<bool, 256> build_has_class() {
  // Everything starts as false, so an opcode left out here counts as having no operand class.
  // Records with a nonzero class for such an opcode would be overwritten by the second pass of
  // `build_resolved`, so this list has to cover every opcode that `kRecords` lists with a nonzero
  // class.
  std::array<bool, 256> has{};
  // In each group of eight opcodes below 0x40 the first four take a modrm byte: 0x03 has bit 2
  // clear and gets a class, 0x05 has it set and does not.
  for (int op = 0; op < 0x40; ++op) has[op] = (op & 0x04) == 0;
  for (int op = 0x80; op <= 0x8F; ++op) has[op] = true;
  for (int op : {0x62, 0x69, 0x6B, 0xC0, 0xC1, 0xC4, 0xC5, 0xC6, 0xC7, 0xD0, 0xD1, 0xD2, 0xD3, 0xF6,
                 0xF7, 0xFE, 0xFF}) {
    has[op] = true;
  }
  return has;
}

// The table with its probe order already applied: for each entry, the first measured value of
// [jumped][flushed], [jumped][other flush], [other jump][flushed], [other jump][other flush],
// clamped at 0, or -1 when all four are empty. One lookup per step instead of four; built at
// program start (too many steps for a constant expression).
std::array<std::int8_t, v30mz::kResolvedSize> build_resolved() {
  // `V30MZ::kTiming` must already be filled when this runs, which the order of the definitions at
  // the end ensures.
  const std::array<std::int8_t, V30MZ::kTimingSize>& timing = V30MZ::kTiming;
  constexpr std::array<bool, 256> has_class = build_has_class();
  std::array<std::int8_t, v30mz::kResolvedSize> resolved{};
  // Classes 17-31 exist only because the index gives the class five bits. For opcodes with an
  // operand class they stay at -1, and `kOperandClassBits` never yields them.
  resolved.fill(-1);
  for (int prefix_class = 0; prefix_class < 4; ++prefix_class) {
    for (int op = 0; op < 256; ++op) {
      for (int operand_class = 0; operand_class < 17; ++operand_class) {
        // `base` is the slot with both flags 0. Adding a probe of 0-3 to it relies on
        // `timing_index` giving jumped the weight 2 and flushed the weight 1.
        const int base = V30MZ::timing_index(prefix_class, op, operand_class, 0, 0);
        for (int j = 0; j < 2; ++j) {
          for (int f = 0; f < 2; ++f) {
            std::int8_t value = -1;
            // The jump state is kept as long as possible, because it changes the cost more than
            // the flush state does in the list. For opcode 0x72 without a prefix, jumped and
            // flushed, the probes are 3, 2, 1, 0: slot 3 is empty and slot 2 gives 2 cycles, not
            // the 1 of the branch not taken.
            for (const int probe :
                 {j * 2 + f, j * 2 + (1 - f), (1 - j) * 2 + f, (1 - j) * 2 + (1 - f)}) {
              const std::int8_t entry = timing[base + probe];
              // A measured 0 counts as a hit and ends the search; only the marker lets it go on to
              // the next slot.
              if (entry != V30MZ::kTimingEmpty) {
                // The clamp keeps -1 free for its one meaning: `internal_cycles_for_class` answers
                // a negative value with `base_cycles - 1`, at least 0. With a base count of 6 that
                // gives 5.
                value = entry < 0 ? std::int8_t{0} : entry;
                break;
              }
            }
            // The resolved table has its own layout, so an index from `timing_index` must not be
            // used on it. Opcode 0x72 with class 0, jumped and flushed, lands at 0x72 * 128 + 3 =
            // 14595.
            resolved[v30mz::resolved_index(prefix_class, op, operand_class, j, f)] = value;
          }
        }
      }
    }
  }
  // Without an operand class every modrm byte (a stale one included) times as class 0, so the
  // step looks an entry up by its modrm byte without asking the opcode.
  for (int prefix_class = 0; prefix_class < 4; ++prefix_class) {
    // This pass has to follow the first one, since it copies the class 0 values which that one has
    // just resolved.
    for (int op = 0; op < 256; ++op) {
      // Opcodes with a class keep their separate entries; copying over them would lose the
      // difference between memory and register operands.
      if (has_class[op]) continue;
      // A leftover modrm byte of 0xC0 selects class 9 (mod 3, reg 0). For opcode 0xB8 that slot
      // held -1 after the first pass and now holds the 1 cycle of class 0.
      for (int operand_class = 1; operand_class < 32; ++operand_class) {
        for (int j = 0; j < 2; ++j) {
          for (int f = 0; f < 2; ++f) {
            resolved[v30mz::resolved_index(prefix_class, op, operand_class, j, f)] =
                resolved[v30mz::resolved_index(prefix_class, op, 0, j, f)];
          }
        }
      }
    }
  }
  return resolved;
}

}  // namespace

// The raw records, made reachable outside this file's unnamed namespace. `kTiming` is built from
// the same list, so the two agree.
const std::array<V30MZTimingRecord, V30MZ::kTimingRecords> V30MZ::kTimingTable = kRecords;
// Keep this above `kResolvedTiming`: within one source file, objects initialised at program start
// are set up in the order of their definitions. Placed below, it could still be zero-filled when
// `build_resolved` reads it.
const std::array<std::int8_t, V30MZ::kTimingSize> V30MZ::kTiming = build_timing();

namespace v30mz {
// Comes from the same function that `build_resolved` uses, so the assert in
// `internal_cycles_for_class` checks the index against the rule the table was built with.
const std::array<bool, 256> kHasOperandClass = build_has_class();
// Filled at program start, so a static initialiser in another source file that asks for cycles may
// run earlier and read zeros.
const std::array<std::int8_t, kResolvedSize> kResolvedTiming = build_resolved();
}  // namespace v30mz

// Reads the opcode, modrm byte, prefixes, flush state and base count of the current instruction,
// so call it before the next one replaces them. `resuming` forces prefix class 0: a repeated MOVSW
// of three elements costs 9 for the first, 4 for the resumed one that jumps back again, and 5 for
// the last, which does not jump.
int V30MZ::internal_cycles(bool jumped, bool resuming) const {
  return v30mz::internal_cycles(*this, jumped, resuming);
}

}  // namespace tamrok::emu
