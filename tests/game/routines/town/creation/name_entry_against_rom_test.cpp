// The name entry against its stand-ins (the game's own code with TAMROK_TEST_ROM): its drawing
// (the field and caret at every count up to the full field and past it, each sheet and the sheets
// above the last read through the offsets table, the chosen type's name at the type table's
// first and last entries and one past them, and the whole screen), and the name entry itself
// played key by key: the name at no characters, one short of full, full and one past, each
// cursor wrapping both ways, keys pressed together, cancel; each also from random states.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/rig/hook_recorder.h"
#include "game/rig/random_states.h"
#include "game/routines/menus/menu_cases/menu_cases.h"
#include "game/routines/town/creation/creation_rig.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

constexpr std::uint32_t kScreen = 0x34B59F;
constexpr std::uint32_t kSheet = 0x34B6A2;
constexpr std::uint32_t kCaret = 0x34B730;
constexpr std::uint32_t kTypeName = 0x34B779;
constexpr std::uint32_t kEditName = 0x34B35C;

constexpr std::uint32_t kDrawWindow = 0x340503;
constexpr std::uint32_t kLookupNameRecord = 0x3412F6;
constexpr std::uint32_t kDrawTextNWhite = 0x347D06;
constexpr std::uint32_t kWaitVblank = 0x340009;
constexpr std::uint32_t kReadKeypad = 0x34005C;
constexpr std::uint32_t kCopyTiles = 0x34028E;
constexpr std::uint32_t kDmaSpriteTable = 0x34075B;
constexpr std::uint32_t kDmaPalettes = 0x34078A;
constexpr std::uint32_t kTriggerSound = 0x348518;
constexpr std::uint32_t kIconCursor = 0x34B566;
constexpr std::uint32_t kPlaySound = 0x3DD434;

constexpr std::uint16_t kCreationCursor = 0xD841;
constexpr std::uint16_t kCreationPage = 0xD853;
constexpr std::uint16_t kNameSheet = 0xD854;
constexpr std::uint16_t kNameCount = 0xD855;
constexpr std::uint16_t kNameField = 0xD856;
constexpr std::uint16_t kNameCaret = 0xD85A;

// The name entry's work bytes and registers that differ from each other.
struct Entry {
  std::uint8_t page = 2, cursor = 5, sheet = 0, count = 1;
  std::uint8_t field[4] = {0x31, 0x52, 0x73, 0x14};
  std::uint8_t caret = 0xF3;
};

void put_entry(emu::Wsc& wsc, const Entry& e) {
  creation::load_texts(wsc);
  wsc.ram[kCreationPage] = e.page;
  wsc.ram[kCreationCursor] = e.cursor;
  wsc.ram[kNameSheet] = e.sheet;
  wsc.ram[kNameCount] = e.count;
  for (int i = 0; i < 4; ++i) wsc.ram[kNameField + i] = e.field[i];
  wsc.ram[kNameCaret] = e.caret;
  wsc.cpu.ax = 0x3C3C;
  wsc.cpu.bx = 0x0123;
  wsc.cpu.cx = 0x7777;
  wsc.cpu.dx = 0x0708;
  wsc.cpu.si = 0x4010;
  wsc.cpu.di = 0x4321;
  wsc.cpu.bp = 0x2468;
  wsc.cpu.es = 0x1357;
}

DiffCase entry_case(std::uint32_t address, const Entry& e) {
  return creation::creation_case(address,
                                 {menu::kDrawText, menu::kDrawTilemap, menu::kFillScreenRect,
                                  kDrawWindow, kLookupNameRecord, kDrawTextNWhite},
                                 [e](emu::Wsc& wsc) { put_entry(wsc, e); });
}

Entry with(auto change) {
  Entry e;
  change(e);
  return e;
}

TEST(NameEntryAgainstRom, EachRoutineAtItsEdges) {
  struct Case {
    const char* what;
    std::uint32_t address;
    Entry e;
  };
  const auto count = [](std::uint8_t n) { return with([n](Entry& e) { e.count = n; }); };
  const auto sheet = [](std::uint8_t s) { return with([s](Entry& e) { e.sheet = s; }); };
  const auto type = [](std::uint8_t page, std::uint8_t cursor) {
    return with([page, cursor](Entry& e) {
      e.page = page;
      e.cursor = cursor;
    });
  };
  const Case cases[] = {
      {"caret, count 0", kCaret, count(0)},
      {"caret, count 3", kCaret, count(3)},
      {"caret, count 4: under the last", kCaret, count(4)},
      {"caret, count 5", kCaret, count(5)},
      {"caret, count 0xFF", kCaret, count(0xFF)},
      {"sheet 0", kSheet, sheet(0)},
      {"sheet 1", kSheet, sheet(1)},
      {"sheet 2", kSheet, sheet(2)},
      {"sheet 3, from the offsets", kSheet, sheet(3)},
      {"sheet 0xFF", kSheet, sheet(0xFF)},
      {"type entry 0", kTypeName, type(0, 0)},
      {"type entry 7", kTypeName, type(0, 7)},
      {"type entry 247, the last", kTypeName, type(30, 7)},
      {"type entry 248, past the table", kTypeName, type(31, 0)},
      {"cursor past its page", kTypeName, type(4, 9)},
      {"screen", kScreen, Entry{}},
      {"screen, last type", kScreen, type(30, 7)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(entry_case(k.address, k.e));
  }
}

TEST(NameEntryAgainstRom, RandomStates) {
  for (const std::uint32_t address : {kCaret, kSheet, kTypeName, kScreen}) {
    SCOPED_TRACE(registered_row(address).name);
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(
        entry_case(address, Entry{}), 200, [](Draw& d, emu::Wsc& wsc) {
          Entry e;
          e.page = d.one_of<std::uint8_t>({0, 30, 31, d.byte(0, 30)});
          e.cursor = d.one_of<std::uint8_t>({0, 7, 8, d.byte(0, 7)});
          e.sheet = d.one_of<std::uint8_t>({0, 1, 2, 3, d.byte()});
          e.count = d.one_of<std::uint8_t>({0, 3, 4, 5, d.byte(0, 4)});
          for (std::uint8_t& b : e.field) b = d.byte();
          e.caret = d.byte();
          put_entry(wsc, e);
          d.registers(wsc);
        });
  }
}

// The name entry played with `keys`, each held one frame, three frames apart from frame 4, and
// then Start; every key read and typed character reaches the host's filters.
struct Played {
  std::vector<KeyStep> steps;
  std::vector<ExpectedHook> hooks;
};

Played played(const std::vector<std::uint16_t>& keys) {
  using Kind = HookRecorder::Kind;
  using game::hooks::Event;
  using game::hooks::Value;
  Played p;
  std::uint64_t frame = 4;
  for (const std::uint16_t k : keys) {
    p.steps.push_back({frame, k});
    p.steps.push_back({frame + 1, 0});
    frame += 3;
  }
  p.steps.push_back({frame, emu::Wsc::kKeyStart});
  p.steps.push_back({frame + 1, 0});
  const auto held = [&p](std::uint64_t f) {
    std::uint16_t k = 0;
    for (const KeyStep& s : p.steps) {
      if (s.frame <= f) k = s.keys;
    }
    return k;
  };
  // The routine's filters fire in every pass, the character's on each A into a field not full;
  // Start or a B on an empty field ends it.
  p.hooks.push_back({Kind::event, static_cast<int>(Event::name_entry), {1, 0, 0}});
  int count = 0;
  for (std::uint64_t f = 1;; ++f) {
    const std::uint16_t k = held(f);
    p.hooks.push_back({Kind::value, static_cast<int>(Value::name_entry_keys), {0, 0, 0}});
    if ((k & emu::Wsc::kKeyStart) != 0) break;
    if ((k & emu::Wsc::kKeyB) != 0) {
      if (count == 0) break;
      --count;
    } else if ((k & emu::Wsc::kKeyA) != 0 && count < 4) {
      p.hooks.push_back({Kind::value, static_cast<int>(Value::name_entry_value), {0, 0, 0}});
      ++count;
    }
  }
  p.hooks.push_back({Kind::event, static_cast<int>(Event::name_entry), {0, 0, 0}});
  return p;
}

DiffCase edit_case(const Played& p, const Entry& e) {
  DiffCase c = creation::creation_case(
      kEditName,
      {menu::kDrawText, menu::kDrawTilemap, menu::kFillScreenRect, kDrawWindow, kLookupNameRecord,
       kDrawTextNWhite, kWaitVblank, kReadKeypad, kCopyTiles, kDmaSpriteTable, kDmaPalettes,
       kTriggerSound, kIconCursor, kPlaySound, kScreen, kSheet, kCaret, kTypeName},
      [e](emu::Wsc& wsc) {
        put_entry(wsc, e);
        route_vblank_interrupt(wsc, 0x340000 | creation::kVblankHandler);
        wsc.cpu.flags = static_cast<std::uint16_t>(wsc.cpu.flags | emu::V30MZ::kIF);
      });
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  c.keys = p.steps;
  c.hooks = p.hooks;
  c.frame_budget = p.steps.back().frame + 20;
  return c;
}

TEST(EditCreationNameAgainstRom, KeysAtTheirEdges) {
  const std::uint16_t A = emu::Wsc::kKeyA, B = emu::Wsc::kKeyB, S = emu::Wsc::kKeyStart;
  const std::uint16_t X1 = emu::Wsc::kKeyX1, X2 = emu::Wsc::kKeyX2, X3 = emu::Wsc::kKeyX3,
                      X4 = emu::Wsc::kKeyX4;
  const std::uint16_t Y1 = emu::Wsc::kKeyY1, Y2 = emu::Wsc::kKeyY2, Y3 = emu::Wsc::kKeyY3,
                      Y4 = emu::Wsc::kKeyY4;
  struct Case {
    const char* what;
    std::vector<std::uint16_t> keys;
  };
  const Case cases[] = {
      {"Start at once: four blanks", {}},
      {"three characters, one short of full", {A, X2, A, X2, A}},
      {"four characters fill the field, a fifth takes nothing", {A, X2, A, X2, A, X2, A, X2, A}},
      {"fresh B on the empty field cancels", {B}},
      {"B deletes the one character, a second B cancels", {A, B, B}},
      {"a full field deleted to three, typed to four again", {A, A, A, A, B, X3, A}},
      {"X1 wraps row 0 to 8, X3 back to 0", {X1, A, X3, A}},
      {"X3 eight times reaches row 8, the ninth wraps to 0", {X3, X3, X3, X3, X3, X3, X3, X3, A,
                                                             X3, A}},
      {"X4 wraps column 0 to 9, X2 back to 0", {X4, A, X2, A}},
      {"X2 nine times reaches column 9, the tenth wraps to 0",
       {X2, X2, X2, X2, X2, X2, X2, X2, X2, A, X2, A}},
      {"Y4 wraps sheet 0 to 2, Y2 to 0 and 1, Y2 twice more to 0", {Y4, A, Y2, A, Y2, A, Y2, Y2}},
      {"Y1 and Y3 do nothing", {Y1, Y3, A}},
      {"Start over B", {A, S | B}},
      {"B over A, A over moves, rows over columns, columns over sheets",
       {A, A | B, A | X3, X1 | X2, X2 | Y2, A}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(edit_case(played(k.keys), Entry{}));
  }
}

TEST(EditCreationNameAgainstRom, RandomKeys) {
  // Presses of every key the entry reads, and some together, from drawn work bytes (all reset on
  // entry) and registers. Each state scripts its own keys, so each is a case of its own; the
  // seeds follow the random comparisons' TAMROK_DIFF_SEED and TAMROK_DIFF_STATES. The runs are
  // long, so few of them.
  const std::uint16_t kKeys[] = {emu::Wsc::kKeyA,  emu::Wsc::kKeyA,  emu::Wsc::kKeyB,
                                 emu::Wsc::kKeyX1, emu::Wsc::kKeyX2, emu::Wsc::kKeyX3,
                                 emu::Wsc::kKeyX4, emu::Wsc::kKeyY2, emu::Wsc::kKeyY4,
                                 emu::Wsc::kKeyY1};
  std::vector<std::uint64_t> seeds;
  if (const char* chosen = std::getenv("TAMROK_DIFF_SEED"); chosen != nullptr && *chosen) {
    seeds.push_back(std::strtoull(chosen, nullptr, 0));
  }
  int count = 6;
  if (const char* times = std::getenv("TAMROK_DIFF_STATES"); times != nullptr && *times) {
    count *= std::max(1, std::atoi(times));
  }
  for (int i = 0; i < count; ++i) seeds.push_back(0x62C00 + static_cast<std::uint64_t>(i));
  for (const std::uint64_t seed : seeds) {
    Draw d(seed);
    std::vector<std::uint16_t> keys;
    const int presses = static_cast<int>(d.in(4, 12));
    for (int i = 0; i < presses; ++i) {
      std::uint16_t k = kKeys[d.in(0, std::size(kKeys) - 1)];
      if (d.chance(1, 5)) k |= kKeys[d.in(0, std::size(kKeys) - 1)];
      keys.push_back(k);
    }
    Entry e;
    e.page = d.byte(0, 30);
    e.cursor = d.byte(0, 7);
    e.sheet = d.byte();
    e.count = d.byte();
    for (std::uint8_t& b : e.field) b = d.byte();
    e.caret = d.byte();
    DiffCase c = edit_case(played(keys), e);
    const auto setup = c.setup;
    const std::uint64_t register_seed = d.in(0, 0xFFFFFFFF);
    c.setup = [setup, register_seed](emu::Wsc& wsc) {
      setup(wsc);
      Draw registers(register_seed);
      registers.registers(wsc);
    };
    char seed_text[64];
    std::snprintf(seed_text, sizeof seed_text, "random state, TAMROK_DIFF_SEED=0x%llX",
                  static_cast<unsigned long long>(seed));
    SCOPED_TRACE(seed_text);
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

}  // namespace
}  // namespace tamrok::test
