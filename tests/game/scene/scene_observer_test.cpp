// The scene observer's options, hook state and trace lines, and the field and wipe predicates
// the shell shares with it.

#include "game/scene/scene_observer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/data/table_layout.h"
#include "scene_world.h"

namespace tamrok::game {
namespace {

using hooks::Event;
using test::SceneWorld;

// Sets or clears one environment variable for the scope.
struct ScopedEnv {
  std::string name;
  // A null value unsets the variable, so that case runs without it even when the shell that
  // started the test had set it.
  ScopedEnv(const char* n, const char* value) : name(n) {
    if (value == nullptr) {
      unsetenv(n);
    } else {
      setenv(n, value, 1);
    }
  }
  // The variable ends up unset, not back at an earlier value, so code after the scope sees none.
  ~ScopedEnv() { unsetenv(name.c_str()); }
};

TEST(SceneObserverOptions, OnlyASingleZeroSwitchesAGroupOff) {
  struct Case {
    const char* value;
    bool ice;
  };
  const Case cases[] = {{"0", false},    {"00", true}, {"0 ", true},
                        {"false", true}, {"", true},   {nullptr, true}};
  for (const Case& c : cases) {
    ScopedEnv env("TAMROK_BATTLE_ICE", c.value);
    const BattleAnimationOptions o = BattleAnimationOptions::environment();
    EXPECT_EQ(o.ice, c.ice) << "TAMROK_BATTLE_ICE=" << (c.value ? c.value : "(unset)");
    // The loop sets ice's variable alone, so a 0 for another group in the outer environment would
    // fail this line.
    EXPECT_TRUE(o.thunder && o.poison && o.sleep && o.death && o.cast_glow);
  }
  // The loop's last scope left the ice variable unset, so ice must be on below while these two
  // groups are off together.
  ScopedEnv death("TAMROK_BATTLE_DEATH", "0");
  ScopedEnv cast("TAMROK_BATTLE_CAST_GLOW", "0");
  const BattleAnimationOptions o = BattleAnimationOptions::environment();
  EXPECT_FALSE(o.death);
  EXPECT_FALSE(o.cast_glow);
  EXPECT_TRUE(o.ice && o.sleep);
}

TEST(SceneObserverTrace, BattleLinesGoToStandardErrorOnlyWhenTheTraceIsExactlyOne) {
  for (const char* value : {"1", "true"}) {
    ScopedEnv env("TAMROK_BATTLE_TRACE", value);
    SceneWorld world;
    SceneObserver observer;
    observer.install(*world.wsc);
    world.wsc->frame_counter = 9000;
    world.emit(Event::battle_animation_start, {0x379090, 3, 0});
    // Capturing begins after the start event, so the expected text covers just the two events
    // below.
    testing::internal::CaptureStderr();
    world.emit(Event::battle_damage_dealt, {2, -15, 120});
    // This end names 0x373370 while 0x379090 is running: it is still traced, but it must not clear
    // animation_rom.
    world.emit(Event::battle_animation_end, {0x373370, 0, 0});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(observer.animation_rom, 0x379090u) << "another animation's end keeps the running one";
    if (std::string(value) == "1") {
      // The damage arguments print in the order sent, and the animation's address prints as
      // hexadecimal without a prefix.
      EXPECT_EQ(err,
                "Battle HP: frame=9000 actor=2 change=-15 previous=120\n"
                "Battle animation end: frame=9000 rom=373370\n");
    } else {
      EXPECT_EQ(err, "");
    }
    world.emit(Event::battle_animation_end, {0x379090, 0, 0});
    EXPECT_EQ(observer.animation_rom, 0u);
  }
}

TEST(SceneObserverHooks, AFieldStaysPublishedThroughItsBattlesAndNotIntoANewGeneration) {
  SceneWorld world;
  SceneObserver observer;
  observer.install(*world.wsc);
  // The count after one install is the baseline for the second install at the end of the test.
  const int subscribers = world.session().registry.size();
  EXPECT_FALSE(observer.field_published(*world.wsc));

  // The field step takes the map number from this RAM byte, so it has to be written before the
  // event.
  world.wsc->ram[0xD0DC] = 42;
  world.emit(Event::field_step, {0, 0, 0});
  EXPECT_TRUE(observer.field_published(*world.wsc));
  EXPECT_EQ(observer.field_map, 42);
  world.emit(Event::battle_start);
  EXPECT_TRUE(observer.in_battle);
  EXPECT_TRUE(observer.field_published(*world.wsc)) << "a battle fought from the field";
  world.emit(Event::battle_end);
  EXPECT_FALSE(observer.in_battle);

  // Nothing is emitted here: raising the generation alone must make the field published under the
  // old one stale.
  world.session().generation += 1;
  EXPECT_FALSE(observer.field_published(*world.wsc));
  world.emit(Event::battle_start);
  EXPECT_EQ(observer.field_map, -1) << "a battle in a generation without a field";
  EXPECT_FALSE(observer.field_published(*world.wsc));

  world.emit(Event::intro_overlay_progress, {1, 0, 0});
  EXPECT_TRUE(observer.overlay_active);
  EXPECT_EQ(observer.overlay_generation, world.session().generation);
  world.emit(Event::intro_overlay_progress, {0, 0, 0});
  EXPECT_FALSE(observer.overlay_active) << "the overlay's end sends 0";

  world.wsc->frame_counter = 77;
  // The second argument becomes the palette, and the frame counter at the moment of the event
  // becomes the start frame.
  world.emit(Event::battle_animation_start, {0x375F40, 4, 9});
  EXPECT_EQ(observer.animation_palette, 4);
  EXPECT_EQ(observer.animation_start_frame, 77u);

  // A new install starts afresh and leaves the old subscriptions behind.
  observer.install(*world.wsc);
  // No end event was sent for 0x375F40, so the zero can only come from the install.
  EXPECT_EQ(observer.animation_rom, 0u);
  // An equal count shows that the second install replaced the first one's subscriptions; adding to
  // them would raise it.
  EXPECT_EQ(world.session().registry.size(), subscribers);
}

TEST(SceneObserverPredicates, RecognisedFieldsNeedTheMapRangeTheModeAndTheRecordSignature) {
  SceneWorld world;
  world.field(17);
  EXPECT_TRUE(recognized_field(*world.wsc));
  // These calls also write a matching record and signature, so the map number is the only reason
  // to refuse.
  for (int m : {0, 211}) {
    world.field(m);
    EXPECT_FALSE(recognized_field(*world.wsc)) << "map " << m;
  }
  world.field(17);
  world.wsc->ports[0x60] = 0xC0;
  EXPECT_FALSE(recognized_field(*world.wsc)) << "not the 4-bit packed colour mode";
  world.wsc->ports[0x60] = 0xE0;
  // 0xD535 is 0xD52D + 8, the last of the nine signature bytes. Flipping its low bit twice
  // restores it.
  world.wsc->ram[0xD535] ^= 1;
  EXPECT_FALSE(recognized_field(*world.wsc)) << "signature byte 9 differs";
  world.wsc->ram[0xD535] ^= 1;

  // The session's record is preferred; its bank byte 0 means no map.
  auto& rows = world.session().tables.records[static_cast<std::size_t>(Table::maps)];
  // 211 rows give indices 0 to 210, which leaves out the map 211 refused above.
  rows.resize(211);
  rows[17].assign(&world.wsc->rom[SceneWorld::kMapRecords + 18 * 17],
                  &world.wsc->rom[SceneWorld::kMapRecords + 18 * 18]);
  EXPECT_TRUE(recognized_field(*world.wsc));
  // Byte 1 and its RAM copy at 0xD52D go to 0 together, so the nine bytes still agree and a
  // mismatch cannot explain the refusal.
  rows[17][1] = 0;
  world.wsc->ram[0xD52D] = 0;
  EXPECT_FALSE(recognized_field(*world.wsc)) << "byte 1 = 0 even though the signature matches";

  SceneWorld small(0x200000);
  // The records start at 0x35A830, past the end at 0x200000, so this call sets up the RAM and
  // ports alone.
  small.field(17);
  EXPECT_FALSE(recognized_field(*small.wsc)) << "a 2 MiB image has no records to read";
}

TEST(SceneObserverPredicates, TheWipeIsTheLineInterruptOnTheGamesWipeHandler) {
  SceneWorld world;
  world.wipe(true);
  EXPECT_TRUE(battle_entry_wipe(*world.wsc));
  EXPECT_TRUE(presented_battle_entry_wipe(*world.wsc));
  world.wsc->ports[0xB2] = 0;
  EXPECT_FALSE(battle_entry_wipe(*world.wsc)) << "interrupt disabled";
  world.wipe(true);
  // The vector holds offset 0x1310 and then segment 0x5000, low bytes first. This high byte turns
  // the segment into 0x6000 and leaves the offset alone.
  world.wsc->ram[0x93] = 0x60;
  EXPECT_FALSE(battle_entry_wipe(*world.wsc)) << "another handler's segment";

  // With a presentation machine the test reads that one.
  world.wipe(false);
  world.session().second_machine =
      std::make_unique<emu::Wsc>(std::vector<std::uint8_t>(0x10000, 0), 0);
  emu::Wsc& shown = *world.session().second_machine;
  // The second machine gets the wipe state by hand while the first has it cleared, so the two
  // predicates must give different answers.
  shown.ports[0xB2] = 0x10;
  const std::uint8_t vector[4] = {0x10, 0x13, 0x00, 0x50};
  std::copy(vector, vector + 4, &shown.ram[0x90]);
  EXPECT_FALSE(battle_entry_wipe(*world.wsc));
  EXPECT_TRUE(presented_battle_entry_wipe(*world.wsc));
}

}  // namespace
}  // namespace tamrok::game
