// The hooks registry: chains of filters and vetoes, subscribing and unsubscribing during a
// dispatch, handles outliving the registry, throwing subscribers, event scopes.

#include "game/runtime/hooks.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "game/runtime/fiber.h"
#include "game/runtime/session.h"
#include "support/cartridge_image.h"

namespace tamrok::game {
namespace {

using hooks::Args;
using hooks::Event;
using hooks::Subscription;
using hooks::Value;
using hooks::VB;

// The session is made by the first call to session() or registry(); until then the test's machine
// has none.
class HooksTest : public ::testing::Test {
 protected:
  HooksTest() : wsc_(test::CartridgeImage().bytes(), 0) {}

  Session& session() { return Session::of(wsc_); }
  hooks::Registry& registry() { return session().registry; }
  Machine machine() { return Machine::of(wsc_); }

  emu::Wsc wsc_;
};

// Both chains depend on order, so the results also pin the order of the calls. With the filters
// swapped the damage would be (10 + 5) * 2 = 30, and with the vetoes swapped play_opening would
// end as false.
TEST_F(HooksTest, FiltersAndVetoesPassEachResultToTheNext) {
  Subscription doubled = registry().subscribe(Value::battle_damage,
                                              [](Machine&, int v, const Args&) { return v * 2; });
  Subscription plus_arg = registry().subscribe(
      Value::battle_damage, [](Machine&, int v, const Args& a) { return v + a.a; });
  Subscription veto =
      registry().subscribe(VB::play_opening, [](Machine&, bool, const Args&) { return false; });
  Subscription flip =
      registry().subscribe(VB::play_opening, [](Machine&, bool v, const Args&) { return !v; });
  Machine m = machine();
  EXPECT_EQ(hooks::filter(Value::battle_damage, m, 10, {5, 0, 0}), 25)
      << "(10 * 2) + 5: the second filter must receive the first one's result";
  // The veto turns true into false and the flip turns it back to true. A veto is therefore not
  // final: a later subscriber gets its result and may overturn it.
  EXPECT_TRUE(hooks::should(VB::play_opening, m, true));
  EXPECT_EQ(hooks::filter(Value::battle_gold, m, 77), 77) << "a filter nobody subscribed";
  EXPECT_FALSE(hooks::should(VB::equipment_transfer_arrow, m, false));
}

TEST_F(HooksTest, WithoutASessionEveryHookReturnsItsInput) {
  // A separate machine on which registry() is not called, since asking for the registry would
  // itself create the session whose absence is tested.
  emu::Wsc bare(test::CartridgeImage().bytes(), 0);
  Machine m = Machine::of(bare);
  hooks::emit(Event::battle_start, m);
  EXPECT_EQ(hooks::filter(Value::battle_damage, m, 42), 42);
  EXPECT_TRUE(hooks::should(VB::consume_item_use, m, true));
  EXPECT_FALSE(hooks::should(VB::monster_history, m, false));
  EXPECT_EQ(Session::find(bare), nullptr) << "firing a hook made a session";
}

TEST_F(HooksTest, ResetInsideItsOwnCallbackFinishesTheDispatch) {
  std::vector<int> calls;
  Subscription first;
  bool active_inside = true;
  // The handle is declared before it is assigned so that the callback can capture it and reset the
  // very entry that is running. The callable must live until it returns, so the entry can't leave
  // the list before then.
  first = registry().subscribe(Event::frame_wait, [&](Machine&, const Args&) {
    calls.push_back(1);
    first.reset();
    active_inside = first.active();
    calls.push_back(11);  // the callback runs to its end
  });
  Subscription second =
      registry().subscribe(Event::frame_wait, [&](Machine&, const Args&) { calls.push_back(2); });
  Machine m = machine();
  hooks::emit(Event::frame_wait, m);
  EXPECT_EQ(calls, (std::vector<int>{1, 11, 2}));
  EXPECT_FALSE(active_inside) << "active() right after reset, inside the dispatch";
  // The one entry left is the second subscriber's: a removal put off during the dispatch has to be
  // done by the time emit returns.
  EXPECT_EQ(registry().size(), 1) << "the reset entry is still listed after the dispatch";
  calls.clear();
  hooks::emit(Event::frame_wait, m);
  EXPECT_EQ(calls, (std::vector<int>{2}));
}

TEST_F(HooksTest, ASubscriptionMadeDuringADispatchWaitsForTheNextFiring) {
  int late_calls = 0;
  // The handles are kept outside the callback, because a handle destroyed in the loop would end
  // its subscription again.
  std::vector<Subscription> late;
  Subscription maker = registry().subscribe(Event::field_step, [&](Machine&, const Args&) {
    // Enough subscriptions to make the list reallocate under the running dispatch.
    for (int i = 0; i < 40; ++i) {
      late.push_back(
          registry().subscribe(Event::field_step, [&](Machine&, const Args&) { ++late_calls; }));
    }
  });
  Machine m = machine();
  hooks::emit(Event::field_step, m);
  EXPECT_EQ(late_calls, 0);
  // Dropping 39 of the 40 handles ends their subscriptions, and resetting the maker keeps the
  // second firing from adding 40 more, so one call is left to count.
  late.erase(late.begin() + 1, late.end());
  maker.reset();
  hooks::emit(Event::field_step, m);
  EXPECT_EQ(late_calls, 1);
}

// clear() reaches beyond the hook being fired: `other` listens to a different hook and goes
// inactive as well.
TEST_F(HooksTest, ClearDuringADispatchSkipsTheRest) {
  std::vector<int> calls;
  Subscription a = registry().subscribe(Event::battle_end, [&](Machine&, const Args&) {
    calls.push_back(1);
    registry().clear();
  });
  Subscription b =
      registry().subscribe(Event::battle_end, [&](Machine&, const Args&) { calls.push_back(2); });
  Subscription other =
      registry().subscribe(Value::stat_gain, [](Machine&, int v, const Args&) { return v; });
  Machine m = machine();
  hooks::emit(Event::battle_end, m);
  EXPECT_EQ(calls, (std::vector<int>{1}));
  EXPECT_EQ(registry().size(), 0);
  EXPECT_FALSE(b.active());
  EXPECT_FALSE(other.active());
}

TEST_F(HooksTest, NestedDispatchesRemoveOnlyAtTheOutermostEnd) {
  std::vector<int> calls;
  Subscription inner;
  // This callback resets its own entry while two dispatches are open, sound_dispatch inside
  // music_requested. The end of the inner one must not shrink the list, because the outer one is
  // still walking it.
  inner = registry().subscribe(Event::sound_dispatch, [&](Machine&, const Args&) {
    calls.push_back(2);
    inner.reset();
  });
  Subscription outer = registry().subscribe(Event::music_requested, [&](Machine& m, const Args&) {
    calls.push_back(1);
    hooks::emit(Event::sound_dispatch, m);
    hooks::emit(Event::sound_dispatch, m);  // already unsubscribed: skipped
    calls.push_back(3);
  });
  Machine m = machine();
  hooks::emit(Event::music_requested, m);
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(registry().size(), 1);
}

TEST_F(HooksTest, AThrowingCallbackLeavesTheRegistryConsistent) {
  Subscription gone;
  // Runs before the thrower and leaves a removal pending, so the exception passes through a
  // dispatch that still has work to finish.
  gone = registry().subscribe(Event::battle_menu, [&](Machine&, const Args&) { gone.reset(); });
  Subscription thrower = registry().subscribe(Event::battle_menu, [](Machine&, const Args&) {
    throw std::runtime_error("subscriber failed");
  });
  Machine m = machine();
  EXPECT_THROW(hooks::emit(Event::battle_menu, m), std::runtime_error);
  EXPECT_EQ(registry().size(), 1) << "the removal pending when the callback threw";
  int later = 0;
  // Had the exception left the dispatch depth above 0, this reset and the one below would wait for
  // the end of a dispatch that isn't running, and the size would not reach 0.
  thrower.reset();
  Subscription after =
      registry().subscribe(Event::battle_menu, [&](Machine&, const Args&) { ++later; });
  after.reset();
  EXPECT_EQ(registry().size(), 0) << "a reset outside a dispatch removes at once (depth is 0)";
}

TEST_F(HooksTest, HandlesOutlivingTheRegistryAreHarmless) {
  Subscription kept;
  {
    // This registry is destroyed at the closing brace while the handle lives on. From then on the
    // handle must not reach into it, whether asked for its state or reset.
    hooks::Registry registry;
    kept = registry.subscribe(Event::battle_start, [](Machine&, const Args&) {});
    EXPECT_TRUE(kept.active());
  }
  EXPECT_FALSE(kept.active());
  kept.reset();
  EXPECT_EQ(kept.id(), 0);
}

TEST_F(HooksTest, MovingAHandleMovesTheSubscription) {
  int a_calls = 0;
  int b_calls = 0;
  Subscription a =
      registry().subscribe(Event::battle_input, [&](Machine&, const Args&) { ++a_calls; });
  Subscription b =
      registry().subscribe(Event::battle_input, [&](Machine&, const Args&) { ++b_calls; });
  Subscription moved(std::move(a));
  EXPECT_FALSE(a.active());
  EXPECT_TRUE(moved.active());
  // `moved` holds the first subscription here. If the assignment didn't end it, that callback
  // would stay subscribed with no handle left to remove it, and a_calls would be 1.
  moved = std::move(b);  // unsubscribes what `moved` held first
  Machine m = machine();
  hooks::emit(Event::battle_input, m);
  EXPECT_EQ(a_calls, 0);
  EXPECT_EQ(b_calls, 1);
  EXPECT_EQ(registry().size(), 1);
}

TEST_F(HooksTest, IdsAreNeverReused) {
  Subscription first = registry().subscribe(Event::battle_start, [](Machine&, const Args&) {});
  const int id = first.id();
  first.reset();
  // The list is empty again at this point, so an id derived from its size would repeat the first
  // one.
  Subscription second = registry().subscribe(Event::battle_start, [](Machine&, const Args&) {});
  EXPECT_GT(second.id(), id);
}

TEST_F(HooksTest, EventScopeEmitsItsClosingHoweverTheScopeIsLeft) {
  std::vector<Args> seen;
  Subscription recorder = registry().subscribe(Event::audio_context,
                                               [&](Machine&, const Args& a) { seen.push_back(a); });
  Machine m = machine();
  {
    auto scope = hooks::EventScope::open(m, Event::audio_context, {1, 9, 0}, {0, 0, 0});
    EXPECT_EQ(seen.size(), 1u) << "open emits the opening at once";
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].a, 0);
  {
    // Built directly, the scope emits no opening, just its closing on destruction; once dismissed
    // it adds nothing, and the count stays at 2.
    hooks::EventScope scope{&m, Event::audio_context, {0, 0, 0}};
    scope.dismiss();
  }
  EXPECT_EQ(seen.size(), 2u) << "a dismissed scope emitted";

  // On a fiber that is cancelled while the scope is open.
  seen.clear();
  // The view and the scope live on the fiber's own stack. cancel() unwinds that stack, and the
  // scope, declared after the view, is destroyed first, so its pointer to the view is still good
  // when it emits.
  Fiber fiber([&] {
    Machine fm = Machine::of(wsc_);
    hooks::emit(Event::audio_context, fm, {5, 2, 0});
    hooks::EventScope scope{&fm, Event::audio_context, {0, 0, 0}};
    Fiber::yield();
  });
  ASSERT_FALSE(fiber.resume());
  fiber.cancel();
  ASSERT_EQ(seen.size(), 2u) << "the unwinding fiber's scope did not emit its closing";
  EXPECT_EQ(seen[0].a, 5);
  EXPECT_EQ(seen[1].a, 0);
}

TEST_F(HooksTest, SceneProtocolArguments) {
  // b tells the phases of a scene apart: 1 for opening, 0 for an update, -1 for closing.
  EXPECT_EQ(hooks::scene_open(8).a, 8);
  EXPECT_EQ(hooks::scene_open(8).b, 1);
  EXPECT_EQ(hooks::scene_update(3).b, 0);
  EXPECT_EQ(hooks::kSceneClose.b, -1);

  // A menu routine's scene scope closes its scene with {0, -1, 0} when the routine is left.
  std::vector<Args> seen;
  Subscription recorder =
      registry().subscribe(Event::party_menu, [&](Machine&, const Args& a) { seen.push_back(a); });
  Machine m = machine();
  {
    hooks::emit(Event::party_menu, m, hooks::scene_open(0));
    UiSceneScope scene{&m, Event::party_menu};
    hooks::emit(Event::party_menu, m, hooks::scene_update(1));
  }
  ASSERT_EQ(seen.size(), 3u) << "party_menu emissions: opening, update, closing";
  EXPECT_EQ(seen[2].a, 0);
  EXPECT_EQ(seen[2].b, -1) << "the scene scope's closing";
  EXPECT_EQ(seen[2].c, 0);
}

TEST_F(HooksTest, NestedSceneScopesCloseOnceEachAndADismissedOneNotAtAll) {
  std::vector<Args> seen;
  Subscription recorder =
      registry().subscribe(Event::party_menu, [&](Machine&, const Args& a) { seen.push_back(a); });
  Machine m = machine();
  const auto closings = [&] {
    int n = 0;
    for (const Args& a : seen) n += a.b == -1 ? 1 : 0;
    return n;
  };
  for (int depth = 1; depth <= 4; ++depth) {
    for (const bool dismiss_innermost : {false, true}) {
      seen.clear();
      // Scenes opened one inside the other, each closed by its scope as the routines return;
      // the innermost caller may close its scene itself and dismiss its scope.
      std::function<void(int)> open = [&](int level) {
        hooks::emit(Event::party_menu, m, hooks::scene_open(level));
        UiSceneScope scene{&m, Event::party_menu};
        if (level < depth) {
          // The deeper scenes are finished before this level's scope is destroyed, so they close
          // from the inside out.
          open(level + 1);
        } else if (dismiss_innermost) {
          // The closing is emitted by hand here; without the dismissal below, the scope would
          // close the same scene a second time.
          hooks::emit(Event::party_menu, m, hooks::kSceneClose);
          scene.dismiss();
        }
      };
      open(1);
      EXPECT_EQ(closings(), depth)
          << depth << " scenes deep" << (dismiss_innermost ? ", innermost dismissed" : "");
      // Each level emits one opening and one closing, so a depth of 3 gives 6 emissions, whichever
      // way the innermost scene is closed.
      ASSERT_EQ(seen.size(), 2u * depth);
      EXPECT_EQ(seen.back().b, -1) << "the outermost scene closes last";
    }
  }
}

#ifndef NDEBUG
TEST_F(HooksTest, AHookNumberOutsideItsEnumerationIsAProgrammingError) {
  Machine m = machine();
  EXPECT_DEATH(registry().emit(static_cast<Event>(hooks::kEventCount), m, {}), "outside");
  EXPECT_DEATH(registry().filter(static_cast<Value>(-1), m, 0, {}), "outside");
  EXPECT_DEATH((void)registry().subscribe(static_cast<VB>(hooks::kVetoCount),
                                          [](Machine&, bool v, const Args&) { return v; }),
               "outside");
}
#endif

}  // namespace
}  // namespace tamrok::game
