// The prologue and the achievement vignettes run natively on the title's fixture: the
// prologue's length, its phases cut short by new presses of A (not by a held A) and the stack it
// takes back; each card once per saved game, its length, its Event 33 sequence with the wave
// lines, what it leaves behind, and the first card reached through the field's map loader.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/routines/story/title_world.h"
#include "game/runtime/hooks.h"

namespace tamrok::test {
namespace {

using game::hooks::Args;
using game::hooks::Event;
using title_world::TitleRig;

constexpr std::uint16_t kA = emu::Wsc::kKeyA;

std::string describe(const std::vector<Args>& events) {
  std::string s;
  for (const Args& a : events) {
    s += "{" + std::to_string(a.a) + "," + std::to_string(a.b) + "," + std::to_string(a.c) + "}";
  }
  return s;
}

// The fade's level events in order, as {10, level} would list them.
std::string levels(int from, int to) {
  std::string s;
  for (int l = from;; l += from < to ? 1 : -1) {
    s += "{10," + std::to_string(l) + ",0}";
    if (l == to) return s;
  }
}

// The frame (word 0xC80C) of each fade level event, in order.
struct FadeFrames {
  std::vector<int> frames;
  game::hooks::Subscription subscription;
  explicit FadeFrames(TitleRig& r) {
    subscription = r.rig.session().registry.subscribe(Event::intro_scene,
                                                      [this](game::Machine& m, const Args& a) {
                                                        if (a.a == 10)
                                                          frames.push_back(m.rd16(0, 0xC80C));
                                                      });
  }
};

// Sixteen steps of four frames: a fade-in reports after a step's wait, a fade-out before it.
std::vector<int> step_frames(int start, bool after_wait) {
  std::vector<int> out;
  for (int k = 0; k < 16; ++k) out.push_back(start + 4 * k + (after_wait ? 4 : 0));
  return out;
}

void mark_registers(emu::V30MZ& cpu) {
  cpu.ax = 0x1111;
  cpu.bx = 0x2222;
  cpu.cx = 0x3333;
  cpu.dx = 0x4444;
  cpu.si = 0x5555;
  cpu.di = 0x6666;
  cpu.bp = 0x7777;
}

::testing::AssertionResult registers_kept(const emu::V30MZ& cpu) {
  const std::uint16_t seen[] = {cpu.ax, cpu.bx, cpu.cx, cpu.dx, cpu.si, cpu.di, cpu.bp, cpu.sp};
  const std::uint16_t kept[] = {0x1111, 0x2222, 0x3333, 0x4444,
                                0x5555, 0x6666, 0x7777, title_world::kEntrySp};
  for (std::size_t i = 0; i < std::size(kept); ++i) {
    if (seen[i] != kept[i]) {
      return ::testing::AssertionFailure() << "register " << i << " (AX BX CX DX SI DI BP SP) is 0x"
                                           << std::hex << seen[i] << ", not 0x" << kept[i];
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(Prologue, PhasesAndTheirEndsByNewPressesOfA) {
  struct Case {
    const char* what;
    std::vector<int> presses;  // frames in which A goes down anew (held four frames)
    bool held;                 // A held from before the call, already read as held
    int frames;
    int window_line;  // port 0x0B when the hold starts
  };
  // 1 + 64 fade-in + 576 uncovering + 300 hold + 64 fade-out + 30.
  const Case cases[] = {
      {"no key", {}, false, 1035, 144},
      {"A held throughout", {}, true, 1035, 144},
      {"A in the first uncovering step", {66}, false, 1 + 64 + 4 + 300 + 64 + 30, 1},
      {"A in the uncovering and in the hold", {66, 200}, false, 1 + 64 + 4 + 132 + 64 + 30, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TitleRig r;
    mark_registers(r.rig.cpu());
    if (k.held) r.rig.set_ram16(0xC800, kA);  // the keys of the last read
    FadeFrames fades(r);
    int hold_line = -1, hold_display = -1, hold_end = -1;
    auto hold = r.rig.session().registry.subscribe(Event::intro_scene,
                                                   [&](game::Machine& m, const Args& a) {
                                                     if (a.a == 9) hold_end = m.rd16(0, 0xC80C);
                                                     if (a.a != 8) return;
                                                     hold_line = m.in8(0x0B);
                                                     hold_display = m.in8(0x00);
                                                   });
    int frame = 0;
    ASSERT_TRUE(r.call_far(0xC000, 0x440E, 1100, [&] {
      bool down = k.held;
      for (const int p : k.presses) down = down || (frame >= p && frame < p + 4);
      r.rig.wsc().keys = down ? kA : 0;
      ++frame;
    }));
    EXPECT_EQ(r.frames(), k.frames);
    EXPECT_EQ(hold_line, k.window_line);
    EXPECT_EQ(hold_display, 0x03) << "the window off, both layers whole";
    EXPECT_EQ(describe(r.args_of(Event::intro_scene)),
              "{6,0,0}" + levels(0, 15) + "{7,0,0}{8,0,0}{9,0,0}" + levels(15, 0) + "{0,0,0}");
    EXPECT_TRUE(registers_kept(r.rig.cpu())) << "SP back from word 0xC818";
    std::vector<int> expected = step_frames(1, true);
    for (const int f : step_frames(hold_end, false)) expected.push_back(f);
    EXPECT_EQ(fades.frames, expected) << "fade-in events after the step's wait, fade-out before";
    for (std::uint16_t at = 0xC400; at < 0xC600; at += 2) {
      ASSERT_EQ(r.rig.ram16(at) & 0x0FFF, 0) << "working palette word 0x" << std::hex << at;
    }
  }
}

// The line events of one card: runs of lines 0-31, each with the wave byte of its line.
struct WaveLines {
  int runs = 0;
  bool ordered = true;
  std::vector<std::uint8_t> last;  // the bytes of the last run
  game::hooks::Subscription subscription;

  explicit WaveLines(TitleRig& r) {
    subscription = r.rig.session().registry.subscribe(
        Event::intro_scene, [this](game::Machine& m, const Args& a) {
          if (a.a != 13) return;
          const int expected_line = static_cast<int>(last.size()) % 32;
          if (a.b != expected_line) ordered = false;
          if (a.b == 0) {
            ++runs;
            last.clear();
          }
          last.push_back(static_cast<std::uint8_t>(a.c));
          if (a.c != m.rd8(0, static_cast<std::uint16_t>(0xD6FE + a.b))) ordered = false;
        });
  }
};

std::vector<Args> without_lines(const std::vector<Args>& events) {
  std::vector<Args> out;
  for (const Args& a : events) {
    if (a.a != 13) out.push_back(a);
  }
  return out;
}

TEST(AchievementVignettes, EachCardOncePerSave) {
  struct Case {
    const char* what;
    int card;            // 1-4
    std::uint8_t shown;  // byte 0xD0AE before
    bool plays;
  };
  const Case cases[] = {
      {"card 1 on a new save", 1, 0x00, true},
      {"card 1 beside every other card", 1, 0xFE, true},
      {"card 2 on a new save", 2, 0x00, true},
      {"card 2 shown before", 2, 0x02, false},
      {"card 3 on a new save", 3, 0x00, true},
      {"card 4 on a new save", 4, 0x00, true},
      {"card 4, one of its bits set", 4, 0x08, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const auto i = static_cast<std::size_t>(k.card - 1);
    TitleRig r;
    WaveLines lines(r);
    FadeFrames fades(r);
    r.rig.set_ram8(0xD0AE, k.shown);
    r.rig.set_ram8(0xC820, 0x21);
    mark_registers(r.rig.cpu());
    ASSERT_TRUE(r.call_far(0xC000, title_world::kCardEntries[i], 700));
    EXPECT_TRUE(registers_kept(r.rig.cpu()));
    EXPECT_EQ(r.rig.ram8(0xD0AE), k.plays ? k.shown | title_world::kCardMasks[i] : k.shown);
    if (!k.plays) {
      EXPECT_EQ(r.frames(), 0);
      EXPECT_EQ(r.hooks.records().size(), 0u) << r.hooks.describe();
      EXPECT_EQ(r.rig.ram8(0xC820), 0x21) << "the music untouched";
      continue;
    }
    EXPECT_EQ(r.frames(), 688);
    EXPECT_EQ(describe(without_lines(r.args_of(Event::intro_scene))),
              "{11," + std::to_string(k.card) + ",0}" + levels(0, 15) + "{12,0,0}" + levels(15, 0) +
                  "{0,0,0}");
    // 32 frames of the music's fade and two waits, then the fade-in; 75 + 224 + 225 frames later
    // the fade-out, each step reported after its wait.
    std::vector<int> expected = step_frames(34, true);
    for (const int f : step_frames(34 + 64 + 75 + 224 + 225, true)) expected.push_back(f);
    EXPECT_EQ(fades.frames, expected);
    EXPECT_EQ(lines.runs, 64 + 75 + 224) << "32 lines a frame from the fade-in to the wave's end";
    EXPECT_TRUE(lines.ordered) << "lines 0-31 in order, each with its wave byte";
    EXPECT_EQ(r.rig.wsc().in8(0xC2), title_world::kCardBanks[i]);
    EXPECT_EQ(r.rig.wsc().in8(0xB2), 0x40) << "only VBlank enabled";
    EXPECT_EQ(r.rig.ram16(0x0090), 0x3C94) << "vector 0x24 keeps the card's line handler";
    EXPECT_EQ(r.rig.ram16(0x0092), 0xC000);
    // The font and palette 15 of the text table again; tile 512, the front layer's, still the
    // card's (record offset 0x5000 + 0x100 × (card − 1)).
    for (const std::uint16_t at : {0x0000, 0x0011, 0x001F}) {
      EXPECT_EQ(r.rig.ram8(static_cast<std::uint16_t>(0xC7E0 + at)),
                title_world::pattern_byte(title_world::kTextBank, at));
    }
    for (const std::uint16_t at : {0x0000, 0x0ABC, 0x1FFF}) {
      EXPECT_EQ(r.rig.ram8(static_cast<std::uint16_t>(0x6000 + at)),
                title_world::pattern_byte(title_world::kTextBank, 0x80 + at));
    }
    EXPECT_EQ(r.rig.ram8(0x8000),
              title_world::pattern_byte(title_world::kCardBanks[i], 0x5000 + 0x100 * i));
    for (std::uint16_t at = 0xC400; at < 0xC600; at += 2) {
      ASSERT_EQ(r.rig.ram16(at) & 0x0FFF, 0) << "working palette word 0x" << std::hex << at;
    }

    // A second call changes nothing but its return.
    const std::vector<std::uint8_t> before(r.rig.wsc().ram.begin(),
                                           r.rig.wsc().ram.begin() + 0xFD00);
    r.hooks.clear();
    ASSERT_TRUE(r.call_far(0xC000, title_world::kCardEntries[i], 5));
    EXPECT_EQ(r.frames(), 688);
    EXPECT_EQ(r.hooks.records().size(), 0u) << r.hooks.describe();
    const std::vector<std::uint8_t> after(r.rig.wsc().ram.begin(),
                                          r.rig.wsc().ram.begin() + 0xFD00);
    const auto differ = std::mismatch(before.begin(), before.end(), after.begin());
    EXPECT_EQ(differ.first, before.end())
        << "RAM 0x" << std::hex << (differ.first - before.begin()) << " changed";
  }
}

// Loading map 0x58 shows the first card with CS = 0xC000, and the loader goes on to its map.
TEST(AchievementVignettes, MapLoaderShowsTheFirstCardOnItsMap) {
  TitleRig r;
  field_world::field_ram(r.rig);
  r.rig.set_ram8(0xD0DC, 0x58);
  r.rig.set_ram8(0xD0AE, 0);
  ASSERT_TRUE(r.call_far(0x5000, 0x1334, 800));
  EXPECT_EQ(r.rig.ram8(0xD0AE), 0x01);
  const auto events = without_lines(r.args_of(Event::intro_scene));
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(describe({events.front()}), "{11,1,0}");
  EXPECT_GE(r.frames(), 688);
  EXPECT_EQ(r.rig.ram8(0xD51F), 1) << "the loader went on after the card";
}

}  // namespace
}  // namespace tamrok::test
