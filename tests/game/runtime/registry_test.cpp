// The routine registry's tables as they grow: every ROM address and every name once, rows well
// formed and inside their tables' banks, the combined list in table order, and the computed
// handler targets consistent with the registry.

#include "game/routines/registry.h"
#include "game/routines/tables/table_parts.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tamrok::game {
namespace {

// Addresses (as "0x34xxxx name, name") that more than one row registers.
std::vector<std::string> duplicate_addresses(std::span<const Routine> rows) {
  // The map is ordered by address, so repeats come out in ascending order whatever the order of
  // the rows, while the names under one address keep the row order. Two rows with one address need
  // not be neighbours to be matched.
  std::map<std::uint32_t, std::vector<std::string>> by_address;
  for (const Routine& r : rows) by_address[r.address].push_back(r.name);
  std::vector<std::string> duplicates;
  for (const auto& [address, names] : by_address) {
    if (names.size() < 2) continue;
    // Six digits is a minimum width, not a limit: even a full 32-bit address takes 11 bytes with
    // its prefix and terminator, so 16 is enough.
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", address);
    std::string line = text;
    for (const std::string& name : names) line += " " + name;
    duplicates.push_back(line);
  }
  return duplicates;
}

// Puts one entry on each line for a failure message; an empty list gives an empty string.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Gives hand-built rows a non-null native pointer. The tests here compare table data and do not
// call it.
void noop(Machine&) {}

// Proves the helper can find a repeat, without which the empty result expected over the real
// registry would mean nothing. The two rows at 0x340009 have another row between them, and the
// single row at 0x34005C must not be reported.
TEST(RoutineRegistry, TheDuplicateCheckFindsARowListedTwice) {
  const Routine rows[] = {
      {"wait_vblank", 0x340009, 0, noop, 1, 0, 1, 0, 0},
      {"read_keypad", 0x34005C, 0, noop, 1, 0, 0, 0, 0},
      {"wait_vblank_again", 0x340009, 0, noop, 1, 0, 1, 0, 0},
  };
  const std::vector<std::string> found = duplicate_addresses(rows);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], "0x340009 wait_vblank wait_vblank_again");
}

// The row macro needs real functions, since it uses its first token both as the name string and as
// the function pointer.
void far_add(Machine&) {}
void near_sub(Machine&) {}

TEST(RoutineRegistry, ARowTakesItsNameAndNativeFromOneToken) {
  constexpr Routine row = TAMROK_ROUTINE(far_add, 0x340100, 1, 0, 1, 0, 0);
  EXPECT_STREQ(row.name, "far_add");
  EXPECT_EQ(row.native, &far_add);
  EXPECT_EQ(row.address, 0x340100u);
  EXPECT_EQ(row.reserved, 0u);
  // Weights 1, 2, 4, 8 and 16 let one comparison check all five flags and their positions. The
  // arguments 1, 0, 1, 0, 0 give 1 + 4 = 5; if near_return and on_fiber were swapped, the sum
  // would be 1 + 2 = 3.
  EXPECT_EQ(
      row.marked + row.near_return * 2 + row.on_fiber * 4 + row.interrupt * 8 + row.no_return * 16,
      1 + 4)
      << "the flags in field order";
}

void far_add_again(Machine&) {}

// Two parts' rows in one table: by address, and an address listed by both parts kept twice, the
// first part's row first, so the duplicate check still sees it and names the rows in the parts'
// order.
TEST(RoutineRegistry, PartsJoinByAddressKeepingRepeats) {
  // This part is itself out of address order, 0x340180 before 0x340100, so appending the parts, or
  // merging them as if each were sorted, would fail the test.
  const Routine first[] = {TAMROK_ROUTINE(near_sub, 0x340180, 1, 1, 0, 0, 0),
                           TAMROK_ROUTINE(far_add, 0x340100, 1, 0, 0, 0, 0)};
  const Routine second[] = {TAMROK_ROUTINE(noop, 0x340009, 1, 0, 1, 0, 0),
                            TAMROK_ROUTINE(far_add_again, 0x340100, 1, 0, 0, 0, 0)};
  // The rows must be ordered stably: 0x340009, then 0x340100 from the first part, 0x340100 from
  // the second, and 0x340180.
  const std::vector<Routine> table = rows::join({first, second});
  std::vector<std::string> order;
  for (const Routine& r : table) order.push_back(r.name);
  EXPECT_EQ(order, (std::vector<std::string>{"noop", "far_add", "far_add_again", "near_sub"}));
  EXPECT_EQ(duplicate_addresses(table),
            std::vector<std::string>{"0x340100 far_add far_add_again"});
}

TEST(RoutineRegistry, EachTableIsInRomAddressOrder) {
  for (const auto accessor :
       {routines_shared, routines_bank34, routines_bank35, routines_bank36, routines_bank36x,
        routines_bank37, routines_bank3c, routines_system}) {
    // Each accessor returns its first row and writes the row count through the pointer. Starting
    // at 1 compares a row with the one before it, so a table of no rows or one row passes.
    std::size_t count = 0;
    const Routine* rows = accessor(&count);
    for (std::size_t i = 1; i < count; ++i) {
      // Equal neighbours pass here, because this test is about order alone; repeats are caught
      // over the combined list.
      EXPECT_LE(rows[i - 1].address, rows[i].address)
          << rows[i - 1].name << " before " << rows[i].name;
    }
  }
}

// Working on the combined list also catches one address registered in two different tables, which
// the order check within each table cannot see.
TEST(RoutineRegistry, EveryRomAddressIsRegisteredOnce) {
  const std::vector<std::string> duplicates = duplicate_addresses(all_routines());
  EXPECT_TRUE(duplicates.empty()) << "addresses registered more than once:\n" << joined(duplicates);
}

TEST(RoutineRegistry, EveryNameIsUniqueAndEveryRowWellFormed) {
  std::set<std::string> names;
  for (const Routine& r : all_routines()) {
    // Stops the test at a null name, because building a std::string from it is undefined. The
    // later checks use EXPECT, so one bad row does not hide the others.
    ASSERT_NE(r.name, nullptr);
    const std::string name = r.name;
    EXPECT_TRUE(names.insert(name).second) << "routine name listed twice: " << name;
    // The first character must be a lowercase letter and the rest may add digits and underscores:
    // "read_keypad" passes, "_start" and "3d_view" fail. The casts matter because the ctype
    // functions are undefined for negative char values.
    bool snake = !name.empty() && std::islower(static_cast<unsigned char>(name[0]));
    for (const char c : name) {
      snake = snake && (std::islower(static_cast<unsigned char>(c)) ||
                        std::isdigit(static_cast<unsigned char>(c)) || c == '_');
    }
    EXPECT_TRUE(snake) << name << " is not lower_snake_case";
    // The bank is the address without its low 16 bits, so 0x34005C is in bank 0x34.
    const std::uint32_t bank = r.address >> 16;
    EXPECT_TRUE(bank >= 0x34 && bank <= 0x3F) << name << " at ROM 0x" << std::hex << r.address;
    EXPECT_EQ(r.reserved, 0u) << name;
    EXPECT_NE(r.native, nullptr) << name;
    for (const std::uint8_t flag :
         {r.marked, r.near_return, r.on_fiber, r.interrupt, r.no_return}) {
      EXPECT_LE(flag, 1) << name << ": flag bytes hold 0 or 1";
    }
    // Rules out near_return together with either of the other two; interrupt and no_return set
    // together would pass.
    EXPECT_FALSE(r.near_return && (r.interrupt || r.no_return))
        << name << ": a near return excludes the interrupt return";
  }
}

TEST(RoutineRegistry, EachTableKeepsToItsBanks) {
  struct Table {
    const char* name;
    const Routine* (*rows)(std::size_t*);
    std::uint32_t first, last;
  };
  // Both ends of a range are included. Two tables share bank 0x36, and routines_system may use the
  // whole span from 0x34 to 0x3F, the same limit the name test puts on all rows.
  const Table tables[] = {
      {"kBank34", routines_bank34, 0x340000, 0x34FFFF},
      {"kBank35", routines_bank35, 0x350000, 0x35FFFF},
      {"kBank36", routines_bank36, 0x360000, 0x36FFFF},
      {"kBank36x", routines_bank36x, 0x360000, 0x36FFFF},
      {"kBank37", routines_bank37, 0x370000, 0x37FFFF},
      {"kBank3C", routines_bank3c, 0x3C0000, 0x3CFFFF},
      {"kSystem", routines_system, 0x340000, 0x3FFFFF},
  };
  for (const Table& table : tables) {
    std::size_t count = 0;
    const Routine* rows = table.rows(&count);
    for (std::size_t i = 0; i < count; ++i) {
      EXPECT_TRUE(rows[i].address >= table.first && rows[i].address <= table.last)
          << table.name << " row " << rows[i].name << " at ROM 0x" << std::hex << rows[i].address;
    }
  }
  // Checked apart from the others because its banks are not contiguous: a single range from 0x34
  // to 0x3D would let 0x36 to 0x3C through.
  std::size_t shared_count = 0;
  const Routine* shared = routines_shared(&shared_count);
  for (std::size_t i = 0; i < shared_count; ++i) {
    const std::uint32_t bank = shared[i].address >> 16;
    EXPECT_TRUE(bank == 0x34 || bank == 0x35 || bank == 0x3D)
        << "kRoutines row " << shared[i].name << " outside banks 0x34, 0x35 and 0x3D";
  }
}

TEST(RoutineRegistry, TheCombinedListJoinsTheTablesInOrder) {
  std::vector<const char*> expected;
  // The order of this list is part of what is tested: a table added to or moved in the combined
  // list needs the same change here.
  for (const auto accessor :
       {routines_shared, routines_bank34, routines_bank35, routines_bank36, routines_bank36x,
        routines_bank37, routines_bank3c, routines_system}) {
    std::size_t count = 0;
    const Routine* rows = accessor(&count);
    for (std::size_t i = 0; i < count; ++i) expected.push_back(rows[i].name);
  }
  std::size_t count = 0;
  const Routine* all = routines(&count);
  // Must stop on a mismatch, since the loop below indexes expected with the combined list's count.
  ASSERT_EQ(count, expected.size());
  for (std::size_t i = 0; i < count; ++i) EXPECT_STREQ(all[i].name, expected[i]) << "row " << i;
  EXPECT_EQ(all, routines(&count)) << "the combined list is built once";
}

TEST(ComputedTargets, SortedUniqueAndInTheirBanks) {
  const std::span<const ComputedTarget> targets = computed_targets();
  // The total is the sum of the bank counts below, 67 + 68 + 49 + 81 = 265, so adding or removing
  // a target means changing both.
  ASSERT_EQ(targets.size(), 265u);
  std::map<std::uint32_t, int> per_bank;
  std::set<std::string> names;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    if (i > 0) {
      // Strictly less, unlike the routine tables, so a repeated address fails as well as a
      // misplaced one.
      EXPECT_LT(targets[i - 1].address, targets[i].address)
          << targets[i - 1].name << " and " << targets[i].name << " out of order or repeated";
    }
    EXPECT_TRUE(names.insert(targets[i].name).second) << targets[i].name << " listed twice";
    ++per_bank[targets[i].address >> 16];
  }
  const std::map<std::uint32_t, int> expected = {{0x34, 67}, {0x35, 68}, {0x36, 49}, {0x3C, 81}};
  // Comparing whole maps also fails on a target in a bank that is not listed, because it adds a
  // key.
  EXPECT_EQ(per_bank, expected);
}

TEST(ComputedTargets, ATranslatedTargetIsARegisteredRoutine) {
  std::map<std::string, std::uint32_t> registered;
  // Keyed by name, so a repeated name would keep its last address; the uniqueness test above
  // covers that case.
  for (const Routine& r : all_routines()) registered[r.name] = r.address;
  for (const ComputedTarget& target : computed_targets()) {
    // A target with no core has no body here, so no registry row is demanded of it.
    if (target.core == nullptr) continue;
    const auto found = registered.find(target.name);
    ASSERT_NE(found, registered.end()) << target.name << " has a body here but no registry row";
    EXPECT_EQ(found->second, target.address) << target.name << ": registry and target disagree";
  }
}

}  // namespace
}  // namespace tamrok::game
