// The sample cartridge's progress tables as character creation uses them: a new member's history
// is cleared and started in that member's own block, and an event flag is its own bit.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/rig/game_rig.h"
#include "game/routines/menus/progress/routines.h"
#include "progress.h"

namespace tamrok::test {
namespace {

constexpr std::uint16_t kBank34Segment = 0x4000;
constexpr std::uint16_t kEventFlags = 0xD0EC;

// Each member's creation, as the creation screen commits it: the block cleared, then the entry
// 0xFF00 + type added with event flag `type` set. The interrupt vectors at the bottom of RAM
// must come through untouched, or the next interrupt sends the handheld elsewhere.
TEST(SampleProgress, ACreatedMemberStartsItsOwnHistoryAndTheVectorsStay) {
  std::vector<std::uint8_t> rom(kGameRomSize, 0xFF);
  cartgen::write_progress_tables(rom);
  GameRig rig{std::move(rom)};
  rig.start_at(kBank34Segment, 0);
  rig.wsc().out8(0x60, 0x80);  // colour mode: the state area above 0x4000 is there
  rig.wsc().out8(0xC0, 0x03);  // linear 0x40000 up is the image's last megabyte, as in the game
  for (std::uint16_t at = 0; at < 0x100; ++at) rig.set_ram8(at, static_cast<std::uint8_t>(at));

  for (std::uint8_t member = 0; member < 4; ++member) {
    const std::uint8_t type = static_cast<std::uint8_t>(9 + member);
    game::Machine m = rig.machine();
    rig.cpu().cs = kBank34Segment;
    rig.cpu().ss = 0;
    m.set_al(member);
    game::clear_progress_history_core(m);
    rig.cpu().ax = static_cast<std::uint16_t>(0xFF00 | type);
    m.set_bl(member);
    game::append_progress_history_core(m);

    const auto block = static_cast<std::uint16_t>(0xD105 + 204 * member);
    EXPECT_EQ(rig.ram16(block), 1) << "member " << int{member} << ": entries in its history";
    EXPECT_EQ(rig.ram16(block + 2), 98) << "member " << int{member} << ": the ring position";
    EXPECT_EQ(rig.ram8(block + 4 + 99), type) << "member " << int{member} << ": the type created";
    EXPECT_EQ(rig.ram8(block + 104 + 99), 0xFF) << "member " << int{member} << ": the entry's high byte";
    EXPECT_EQ(rig.ram8(static_cast<std::uint16_t>(kEventFlags + type / 8)) & (0x80 >> (type % 8)),
              0x80 >> (type % 8))
        << "event flag " << int{type};
  }
  int changed = 0;
  for (std::uint16_t at = 0; at < 0x100; ++at) changed += rig.ram8(at) != static_cast<std::uint8_t>(at);
  EXPECT_EQ(changed, 0) << "bytes of the interrupt vectors overwritten by the creation";
}

}  // namespace
}  // namespace tamrok::test
