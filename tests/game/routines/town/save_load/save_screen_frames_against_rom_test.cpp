// The save and load screens' frame-by-frame routines against their stand-ins
// (tests/cartridges/routines/town/save_screens_standins.asm), or the game's code with
// TAMROK_TEST_ROM, played with scripted keys: the save question over an empty and a saved slot in
// each row (yes, no, B, the choice moved and wrapped both ways, a save from the ending), its
// saved message with A alone and A among other keys, the load prompt over a readable, a finished
// and an unreadable slot, the load confirmation's choices and a finished game's save starting
// a new game, the load tab's row moved past both ends, left with B and a load, and a member's
// picture for every status bit. Each also from drawn slots and registers. Saves sit in the battery RAM; the routines they call run as their
// natives on both sides.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/differential.h"
#include "game/rig/random_states.h"
#include "game/rig/registered_rows.h"
#include "game/routines/town/save_load/save_screens_cases.h"
#include "game/routines/registry.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

using save_screens::battery_save;
using save_screens::Save;
using Kind = HookRecorder::Kind;

constexpr std::uint32_t kConfirmSaveSlot = 0x346102;
constexpr std::uint32_t kWaitSaveConfirmation = 0x3464B5;
constexpr std::uint32_t kMemberGraphics = 0x346627;
constexpr std::uint32_t kRunLoadTab = 0x347747;
constexpr std::uint32_t kConfirmLoadSlot = 0x347854;
constexpr std::uint32_t kLoadSlotPrompt = 0x347B09;
constexpr std::uint32_t kIrqVblank = 0x340F00;

constexpr std::uint16_t A = emu::Wsc::kKeyA, B = emu::Wsc::kKeyB, X1 = emu::Wsc::kKeyX1,
                        X2 = emu::Wsc::kKeyX2, X3 = emu::Wsc::kKeyX3, X4 = emu::Wsc::kKeyX4;

// What the screens call, installed on both sides: the system library, the slot routines and
// the screens' own routines (less the one compared).
constexpr std::uint32_t kCallees[] = {
    0x340009, 0x34005C, 0x34028E, 0x3402BC, 0x340503, 0x340582, 0x34075B, 0x34078A, 0x340839,
    0x34091D, 0x34129A, 0x3461E0, 0x3461FF, 0x346311, 0x34640A, 0x3464B5, 0x34653B, 0x346553,
    0x3465F3, 0x346627, 0x3466AA, 0x3466C6, 0x346913, 0x3469A4, 0x346A0C, 0x346A48, 0x346B04,
    0x346B18, 0x347854, 0x3479B9, 0x3479F7, 0x347B09, 0x347D06, 0x347D78, 0x347E0E, 0x347E68,
    0x347EBE, 0x3480CB, 0x348518, 0x3DD434};

std::vector<std::uint32_t> callees_of(std::uint32_t address) {
  std::vector<std::uint32_t> out;
  for (const std::uint32_t a : kCallees) {
    if (a != address) out.push_back(a);
  }
  return out;
}

ExpectedHook scene(int a, int b) {
  return {Kind::event, static_cast<int>(game::hooks::Event::save_menu), {a, b, 0}};
}

// Each key held one frame, three frames apart from frame 3.
std::vector<KeyStep> taps(const std::vector<std::uint16_t>& keys) {
  std::vector<KeyStep> steps;
  std::uint64_t frame = 3;
  for (const std::uint16_t k : keys) {
    steps.push_back({frame, k});
    steps.push_back({frame + 1, 0});
    frame += 3;
  }
  return steps;
}

// The slots' states: saved (with `finished` as its byte_e4), empty, or a main record spoiled
// over a good backup.
enum class Slot { empty, saved, finished, backup_only };

void put_slots(emu::Wsc& wsc, std::initializer_list<Slot> slots, std::uint8_t leader = 1) {
  int n = 0;
  for (const Slot s : slots) {
    if (s != Slot::empty) {
      Save save;
      save.leader = static_cast<std::uint8_t>((leader + n) & 3);
      save.statuses = {0, static_cast<std::uint8_t>(n == 1 ? 0xFF : 0), 0x80, 0};
      save.finished = s == Slot::finished ? 0x74 : 0;
      battery_save(wsc, n, save);
      if (s == Slot::backup_only) {
        wsc.sram[game::kSramPrimary + game::kSramRecordStride * n + 7] ^= 0x5A;
      }
    }
    ++n;
  }
}

// The routine at `address` played with `keys`, frame by frame, interrupts taken as a frame begins.
DiffCase frames_case(std::uint32_t address, std::vector<KeyStep> keys,
                     std::function<void(emu::Wsc&)> setup) {
  DiffCase c = save_screens::screens_case(
      address, callees_of(address), [setup = std::move(setup)](emu::Wsc& wsc) {
        route_vblank_interrupt(wsc, kIrqVblank);
        wsc.cpu.flags = static_cast<std::uint16_t>(wsc.cpu.flags | emu::V30MZ::kIF);
        for (unsigned at = 0xD000; at < 0xD439; ++at) {
          wsc.ram[at] = static_cast<std::uint8_t>(at * 3 + 1);
        }
        wsc.ram[0xD0E4] = 0;
        wsc.ram[0xD700] = 0;
        setup(wsc);
      });
  c.frame_waits = true;
  c.interrupts_at_frames = true;
  c.frame_budget = keys.empty() ? 40 : keys.back().frame + 40;
  c.keys = std::move(keys);
  return c;
}

// --- The save question ---

DiffCase question_case(std::uint8_t row, std::initializer_list<Slot> slots,
                       const std::vector<std::uint16_t>& keys, std::uint8_t direct = 0) {
  DiffCase c = frames_case(kConfirmSaveSlot, taps(keys), [=](emu::Wsc& wsc) {
    put_slots(wsc, slots);
    wsc.ram[0xD842] = row;
    wsc.ram[0xD700] = direct;
  });
  c.hooks = {scene(4, 1), scene(0, -1)};
  return c;
}

TEST(SaveScreenFramesAgainstRom, SaveQuestion) {
  using S = Slot;
  struct Case {
    const char* what;
    std::uint8_t row;
    std::initializer_list<Slot> slots;
    std::vector<std::uint16_t> keys;
    std::uint8_t direct = 0;
  };
  const Case cases[] = {
      {"row 0 empty: A at once saves", 0, {S::empty, S::saved, S::saved}, {A, A}},
      {"row 2 saved: A at once cancels", 2, {S::empty, S::empty, S::saved}, {A}},
      {"row 2 saved: X4 from no to yes, A saves", 2, {S::saved, S::saved, S::saved}, {X4, A, A}},
      {"row 1 saved: X2 wraps no to yes, A saves", 1, {S::empty, S::backup_only, S::empty},
       {X2, A, A}},
      {"row 1 empty: X4 from yes wraps to no, A cancels", 1, {S::saved, S::empty, S::saved},
       {X4, A}},
      {"row 0 empty: X2 twice is yes again, A saves", 0, {S::empty, S::empty, S::empty},
       {X2, X2, A, A}},
      {"row 0: X1 and X3 ignored, B cancels", 0, {S::empty, S::saved, S::empty}, {X1, X3, B}},
      {"row 0: B with A cancels", 0, {S::empty, S::empty, S::empty}, {A | B}},
      {"row 1 empty, from the ending: a finished save", 1, {S::saved, S::empty, S::empty},
       {A, A}, 3},
      {"row 3, one past the list: A at once", 3, {S::saved, S::saved, S::saved}, {A, A}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(question_case(k.row, k.slots, k.keys, k.direct));
  }
}

// --- The saved message ---

// The message's hooks: its scene, the key filter once a frame until A alone, the close.
DiffCase message_case(std::vector<KeyStep> keys, std::function<void(emu::Wsc&)> setup = {}) {
  DiffCase c = frames_case(kWaitSaveConfirmation, std::move(keys), [setup](emu::Wsc& wsc) {
    if (setup) setup(wsc);
  });
  c.hooks_after = [](const emu::Wsc& rom) {
    std::vector<ExpectedHook> hooks = {scene(5, 1)};
    for (std::uint64_t f = 0; f < rom.frame_counter; ++f) {
      hooks.push_back({Kind::value, static_cast<int>(game::hooks::Value::save_confirm_keys),
                       {0, 0, 0}});
    }
    hooks.push_back(scene(0, -1));
    return hooks;
  };
  return c;
}

TEST(SaveScreenFramesAgainstRom, SavedMessage) {
  struct Case {
    const char* what;
    std::vector<std::uint16_t> keys;
  };
  const Case cases[] = {
      {"A at once", {A}},
      {"B, X1, then A", {B, X1, A}},
      {"A with B, A with X2 go on; A alone ends", {A | B, A | X2, A}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(message_case(taps(k.keys)));
  }
  // A held from the start is not newly pressed again until it is let go.
  SCOPED_TRACE("A held, let go, pressed");
  TAMROK_EXPECT_SAME_AS_ROM(message_case({{0, A}, {6, 0}, {9, A}, {10, 0}}));
}

// --- The load prompt and confirmation ---

DiffCase prompt_case(std::uint8_t row, std::initializer_list<Slot> slots,
                     const std::vector<std::uint16_t>& keys) {
  return frames_case(kLoadSlotPrompt, taps(keys), [=](emu::Wsc& wsc) {
    put_slots(wsc, slots);
    wsc.ram[0xD842] = row;
    wsc.ram[0xD843] = 0x77;
  });
}

TEST(SaveScreenFramesAgainstRom, LoadPrompt) {
  using S = Slot;
  struct Case {
    const char* what;
    std::uint8_t row;
    std::initializer_list<Slot> slots;
    std::vector<std::uint16_t> keys;
    bool unreadable;
  };
  const Case cases[] = {
      {"row 0 saved", 0, {S::saved, S::empty, S::empty}, {}, false},
      {"row 2 finished", 2, {S::empty, S::empty, S::finished}, {}, false},
      {"row 1 read from its backup", 1, {S::empty, S::backup_only, S::empty}, {}, false},
      {"row 1 empty: the message until a key", 1, {S::saved, S::empty, S::saved}, {X3}, true},
      {"row 2 empty: B ends the message", 2, {S::saved, S::saved, S::empty}, {B}, true},
      {"row 3, one past the list: slot 0's backup record", 3, {S::saved, S::empty, S::empty},
       {}, false},
      {"row 3 with slot 0 empty", 3, {S::empty, S::saved, S::saved}, {A}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = prompt_case(k.row, k.slots, k.keys);
    if (k.unreadable) c.hooks = {scene(6, 0)};
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

DiffCase load_question_case(std::uint8_t row, std::initializer_list<Slot> slots,
                            const std::vector<std::uint16_t>& keys) {
  DiffCase c = frames_case(kConfirmLoadSlot, taps(keys), [=](emu::Wsc& wsc) {
    put_slots(wsc, slots);
    wsc.ram[0xD842] = row;
  });
  c.hooks = {scene(3, 1), scene(0, -1)};
  return c;
}

TEST(SaveScreenFramesAgainstRom, LoadConfirmation) {
  using S = Slot;
  struct Case {
    const char* what;
    std::uint8_t row;
    std::initializer_list<Slot> slots;
    std::vector<std::uint16_t> keys;
  };
  const Case cases[] = {
      {"row 0: A at once loads", 0, {S::saved, S::saved, S::empty}, {A}},
      {"row 2: X4 to no, A loads nothing", 2, {S::empty, S::empty, S::saved}, {X4, A}},
      {"row 1: X2 to no, X2 back to yes, A loads", 1, {S::empty, S::backup_only, S::empty},
       {X2, X2, A}},
      {"row 1: X4 twice, A loads", 1, {S::saved, S::saved, S::saved}, {X4, X4, A}},
      {"row 0: X1 and X3 ignored, B", 0, {S::saved, S::empty, S::empty}, {X1, X3, B}},
      {"row 2 empty: the message, a key, nothing loaded", 2, {S::saved, S::saved, S::empty},
       {A}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(load_question_case(k.row, k.slots, k.keys));
  }
}

// A finished game's save starts a new game: creation of member 0 runs (every translated routine
// installed on both sides, the creation screens' texts loaded) and is completed or left with B,
// which brings the load screen back.
TEST(SaveScreenFramesAgainstRom, LoadConfirmationOfAFinishedGame) {
  struct Case {
    const char* what;
    std::vector<KeyStep> keys;
  };
  const Case cases[] = {
      {"creation left with B", {{3, A}, {4, 0}, {40, B}, {41, 0}}},
      {"member 0 made", {{3, A}, {4, 0}, {40, A}, {41, 0}, {44, A}, {45, 0}, {48,
        emu::Wsc::kKeyStart}, {49, 0}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = frames_case(kConfirmLoadSlot, k.keys, [](emu::Wsc& wsc) {
      put_slots(wsc, {Slot::empty, Slot::finished, Slot::saved});
      // The cartridge's copy of the save into the game state takes the ROM side past the start
      // of a frame before the creation screen's fade begins, where the native is there at once;
      // the host's start-of-frame hook would then fall on either side of the fade's opening.
      // Neither side fires it here, so the native's own hooks line up with the ROM side's.
      wsc.line0_callback = nullptr;
      wsc.ram[0xD842] = 1;
      wsc.sram[0x3300] = 2;
      wsc.ram[0xD84A] = 3;
      std::uint16_t offset = 0xF000;
      menu::load_key_text(wsc, game::text_keys::draw_play_time_1, offset, {0x54, 0xFF});
      for (int key = game::text_keys::draw_creation_type_screen_1;
           key <= game::text_keys::draw_name_entry_alphabet_2; ++key) {
        offset += 0x10;
        menu::load_key_text(wsc, static_cast<game::TextKey>(key), offset, {0x41, 0xFF});
      }
    });
    c.callees.clear();
    for (const game::Routine& row : game::all_routines()) {
      if (row.address != kConfirmLoadSlot) c.callees.push_back(row);
    }
    c.hooks = {scene(3, 1), scene(0, 0), scene(0, -1)};
    // Only CF is given on this path.
    c.undefined_flags = 0x08D4;
    c.frame_budget = 400;
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// --- The load tab ---

DiffCase load_tab_case(std::uint8_t last, std::initializer_list<Slot> slots,
                       const std::vector<std::uint16_t>& keys) {
  DiffCase c = frames_case(kRunLoadTab, taps(keys), [=](emu::Wsc& wsc) {
    put_slots(wsc, slots);
    wsc.sram[0x3300] = last;  // the last slot used
    wsc.ram[0xD842] = 0x55;
    wsc.ram[0xD84A] = 0x66;
    wsc.ram[0xD84B] = 0x77;
  });
  c.hooks = {scene(1, 1), scene(0, -1)};
  return c;
}

TEST(SaveScreenFramesAgainstRom, LoadTab) {
  using S = Slot;
  constexpr std::uint16_t kUp = X1, kDown = X3;
  struct Case {
    const char* what;
    std::uint8_t last;
    std::initializer_list<Slot> slots;
    std::vector<std::uint16_t> keys;
  };
  const Case cases[] = {
      {"B at once on the last slot's row", 1, {S::saved, S::saved, S::empty}, {B}},
      {"last slot 3 starts on row 0; up wraps to 2, down back to 0, B", 3,
       {S::saved, S::empty, S::saved}, {kUp, kDown, B}},
      {"row 2: down wraps to 0, A loads it", 2, {S::saved, S::empty, S::empty}, {kDown, A, A}},
      {"row 0 up to 2, A on an empty slot, a key, B", 0, {S::saved, S::saved, S::empty},
       {kUp, A, X2, B}},
      {"row 1: A, no, then down and a load from the backup", 1,
       {S::empty, S::saved, S::backup_only}, {A, X4, A, kDown, A, A}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TAMROK_EXPECT_SAME_AS_ROM(load_tab_case(k.last, k.slots, k.keys));
  }
}

// --- A member's picture ---

TEST(SaveScreenFramesAgainstRom, MemberGraphics) {
  struct Case {
    const char* what;
    std::uint8_t status, race;
    std::uint16_t place;
  };
  const Case cases[] = {
      {"healthy, place 0", 0x00, 0, 0},
      {"bit 0 (dead) over bits 2 and 3, place 3", 0x0D, 7, 3},
      {"bit 2, place 5", 0x04, 30, 5},
      {"bit 3 and bit 1 (stone palette), place 4", 0x0A, 255, 4},
      {"bit 1 alone, place 1", 0x02, 128, 1},
      {"bits 4-7 only", 0xF0, 9, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    DiffCase c = save_screens::screens_case(kMemberGraphics, callees_of(kMemberGraphics),
                                            [k](emu::Wsc& wsc) {
                                              for (unsigned at = 0x5000; at < 0x6800; ++at) {
                                                wsc.ram[at] = static_cast<std::uint8_t>(at ^ at >> 8);
                                              }
                                              wsc.ram[0xD91D] = k.status;
                                              wsc.ram[0xD91D + 5] = k.race;
                                              wsc.cpu.bx = 0xD91D;
                                              wsc.cpu.dx = k.place;
                                            });
    TAMROK_EXPECT_SAME_AS_ROM(c);
  }
}

// --- Drawn states ---

// Each slot empty, saved, finished (where no load follows: a finished save starts character
// creation, which the stand-ins leave out) or read from its backup, its leader, members and
// byte_e4 drawn; the row and the registers drawn.
void draw_slots(Draw& d, emu::Wsc& wsc, bool finished) {
  for (int slot = 0; slot < 3; ++slot) {
    int kind = static_cast<int>(d.in(0, 3));
    if (kind == 2 && !finished) kind = 1;
    if (kind == 0) continue;
    Save save;
    save.leader = d.one_of<std::uint8_t>({0, 3, d.byte(0, 3)});
    save.statuses.clear();
    for (int m = 0; m < 4; ++m) save.statuses.push_back(d.one_of<std::uint8_t>({0, 0xFF, d.byte()}));
    save.finished = kind == 2 ? d.one_of<std::uint8_t>({1, 0xFF, d.byte(1, 0xFF)}) : 0;
    battery_save(wsc, slot, save);
    if (kind == 3) wsc.sram[game::kSramPrimary + game::kSramRecordStride * slot + d.in(0, 1080)] ^= 0x81;
  }
  d.registers(wsc);
  wsc.ram[0xD842] = d.one_of<std::uint8_t>({0, 1, 2, 3, d.byte(0, 2)});
  wsc.ram[0xD843] = d.byte();
}

TEST(SaveScreenFramesAgainstRom, DrawnStates) {
  struct Script {
    std::uint32_t address;
    std::vector<std::uint16_t> keys;
  };
  // Key scripts that end each routine from every starting choice: the question and the load
  // confirmation (yes on the first A or, moved, on a later one), the prompt's key, the tab's
  // moves then B, a load from the tab (or, from a slot that cannot be read, its message, the tab
  // again and B), and the message's keys.
  const Script scripts[] = {
      {kConfirmSaveSlot, {X4, A, A, X2, A, A}},
      {kConfirmSaveSlot, {X1, B}},
      {kConfirmLoadSlot, {A, X2, A, A}},
      {kLoadSlotPrompt, {X1}},
      {kRunLoadTab, {X3, X1, X1, B}},
      {kRunLoadTab, {X1, A, A, X2, B}},
      {kWaitSaveConfirmation, {A | X1, A}},
  };
  for (const Script& s : scripts) {
    SCOPED_TRACE(registered_row(s.address).name);
    DiffCase c = frames_case(s.address, taps(s.keys), [](emu::Wsc&) {});
    c.hooks_after = [address = s.address](const emu::Wsc& rom) {
      // The scenes the native opens follow from where the ROM side's run ended.
      std::vector<ExpectedHook> hooks;
      if (address == kConfirmSaveSlot) hooks = {scene(4, 1), scene(0, -1)};
      if (address == kConfirmLoadSlot) hooks = {scene(3, 1), scene(0, -1)};
      if (address == kRunLoadTab) hooks = {scene(1, 1), scene(0, -1)};
      if (address == kLoadSlotPrompt && (rom.cpu.flags & emu::V30MZ::kCF) != 0) {
        hooks = {scene(6, 0)};
      }
      if (address == kWaitSaveConfirmation) {
        hooks = {scene(5, 1)};
        for (std::uint64_t f = 0; f < rom.frame_counter; ++f) {
          hooks.push_back({Kind::value, static_cast<int>(game::hooks::Value::save_confirm_keys),
                           {0, 0, 0}});
        }
        hooks.push_back(scene(0, -1));
      }
      return hooks;
    };
    const bool loads = s.address == kConfirmLoadSlot || s.address == kRunLoadTab;
    TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [loads](Draw& d, emu::Wsc& wsc) {
      draw_slots(d, wsc, !loads);
      wsc.ram[0xD700] = d.one_of<std::uint8_t>({0, 0, 1, d.byte()});
      wsc.ram[0xD0E4] = d.one_of<std::uint8_t>({0, d.byte()});
      wsc.sram[0x3300] = d.one_of<std::uint8_t>({0, 2, 3, d.byte()});
    });
  }
}

// A member's picture: the record anywhere in the loaded save, its status and race, the place.
TEST(SaveScreenFramesAgainstRom, DrawnMemberGraphics) {
  DiffCase c = save_screens::screens_case(kMemberGraphics, callees_of(kMemberGraphics),
                                          [](emu::Wsc&) {});
  TAMROK_EXPECT_SAME_AS_ROM_RANDOMLY(c, 200, [](Draw& d, emu::Wsc& wsc) {
    for (unsigned at = 0x5000; at < 0x6800; ++at) wsc.ram[at] = d.byte();
    d.registers(wsc);
    const std::uint16_t record = static_cast<std::uint16_t>(0xD8FE + 31 * d.in(0, 3));
    wsc.ram[record] = d.one_of<std::uint8_t>({0, 1, 2, 4, 8, 0x0C, 0xFF, d.byte()});
    wsc.ram[record + 5] = d.byte();
    wsc.cpu.bx = record;
    wsc.cpu.dx = d.in(0, 5);
  });
}

}  // namespace
}  // namespace tamrok::test
