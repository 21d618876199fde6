#include "present/render_recovery.h"

#include <SDL3/SDL_events.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "present/presentation_renderer.h"

namespace tamrok {
namespace {

// The passes as the lifecycle drives them: each step recorded, each able to fail.
struct PassFaults {
  // A true flag makes the step of that name fail; the step is still recorded.
  bool focus = false;
  bool world = false;
  bool scene = false;
  bool overlays = false;
};

// Both built answers are true, so a pass can be missing only through its fault. The list is held
// by reference and must outlive this object, which is why the cases declare the shell first.
class LifecyclePasses final : public FramePasses {
 public:
  LifecyclePasses(std::vector<std::string>& calls, PassFaults faults)
      : calls_(calls), faults_(faults) {}
  bool enhanced_built() const override { return true; }
  bool overlays_built() const override { return true; }
  bool init_focus(SDL_Renderer*) override { return step("focus", faults_.focus); }
  // The target is kept even when the step fails, so a case with a world fault can still check the
  // size that was asked for.
  bool init_world(SDL_Renderer*, app::TargetSize target) override {
    world_target = target;
    return step("world", faults_.world);
  }
  bool init_scene(SDL_Renderer*) override { return step("scene", faults_.scene); }
  bool prepare_overlays(SDL_Renderer*) override { return step("overlays", faults_.overlays); }
  // The flag goes into the recorded text, so a case can tell a release before a rebuild from a
  // plain one.
  void release(bool for_recovery) override {
    calls_.push_back(for_recovery ? "release passes (recovery)" : "release passes");
  }
  app::TargetSize world_target;

 private:
  // Recording comes before failing: with a scene fault the list still holds "scene", which proves
  // the step was tried and not skipped. The SDL error is set as a real failure would set it.
  bool step(const char* name, bool fails) {
    calls_.push_back(name);
    if (fails) SDL_SetError("%s cannot be made", name);
    return !fails;
  }
  std::vector<std::string>& calls_;
  PassFaults faults_;
};

// An empty list gives an empty string, which the case of the foreign events compares with.
std::string joined(const std::vector<std::string>& calls) {
  std::string out;
  for (const std::string& call : calls) out += (out.empty() ? "" : ", ") + call;
  return out;
}

// A shell whose steps are recorded; the ordinary picture is uploaded whole unless told not to.
struct Shell {
  // The passes write to this same list, so their steps and the shell's stand in one common order.
  std::vector<std::string> calls;
  bool targets_fail = false;
  // The answer of the upload step. With a machine, 100 instead of the full count makes the rebuild
  // fail; without one, 0 is accepted.
  std::size_t uploaded = app::kPicturePixels;
  PresentationRenderer presenter;

  // The callbacks capture this shell and the links hold plain pointers, so the shell must stay
  // where it is and, like the passes, outlive the recovery. The window, the world target callback
  // and the caches callback are left unset; a case that needs one adds it.
  RecoveryLinks links(FramePasses& passes, bool has_machine) {
    RecoveryLinks l;
    l.presenter = &presenter;
    l.passes = &passes;
    l.has_machine = has_machine;
    l.release_touch = [this] { calls.push_back("release touch"); };
    l.release_targets = [this] { calls.push_back("release targets"); };
    l.create_targets = [this] {
      calls.push_back("create targets");
      if (targets_fail) SDL_SetError("no texture");
      return !targets_fail;
    };
    l.refresh_options_backdrop = [this] { calls.push_back("refresh backdrop"); };
    l.reupload = [this] {
      calls.push_back("upload");
      return uploaded;
    };
    return l;
  }
};

// Window id 0 is taken as this presentation's own, since the presenter has no window; the ids 3
// and 7 used below are foreign. The rest of the event is zeroed.
SDL_Event render_event(SDL_EventType type, SDL_WindowID window = 0) {
  SDL_Event event{};
  event.type = type;
  event.render.windowID = window;
  return event;
}

// The answer tells whether another call is needed. Calls 1 and 2 return true, call 3 makes the
// last stage and already returns false, and calls 4 and 5 add nothing to the list. A failed stage
// does not stop the later ones, but losing either the world or the scene leaves the world not
// ready.
TEST(RenderRecovery, StartUpSetsThePassesUpInThreeStages) {
  struct Case {
    const char* name;
    PassFaults faults;
    bool world_ready;
    const char* log;
  };
  const Case cases[] = {
      {"all made", {}, true, ""},
      {"no focus: only a warning", {.focus = true}, true, "Mode 7 focus unavailable"},
      {"no world", {.world = true}, false, "World camera GPU effects unavailable"},
      {"no scene compositor", {.scene = true}, false, "Enhanced graphics unavailable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shell shell;
    LifecyclePasses passes(shell.calls, c.faults);
    RenderRecovery recovery(shell.links(passes, true));
    // Set by hand because these links carry no callback that would supply the target.
    recovery.world_target = {672, 432};
    testing::internal::CaptureStderr();
    std::vector<bool> answers;
    for (int i = 0; i < 5; ++i) answers.push_back(recovery.setup_gpu_passes());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answers, (std::vector<bool>{true, true, false, false, false}));
    EXPECT_EQ(joined(shell.calls), "focus, world, scene") << "one stage per call, then none";
    EXPECT_EQ(passes.world_target, (app::TargetSize{672, 432}));
    EXPECT_EQ(recovery.world_ready, c.world_ready);
    // An empty expected text means the log is not checked, not that it must be empty.
    if (c.log[0] != '\0') EXPECT_NE(log.find(c.log), std::string::npos) << log;
  }
}

// The stages are still counted, true twice and then false, so a start-up loop ends the same way
// with or without the passes.
TEST(RenderRecovery, WithoutEnhancedPassesTheStagesMakeNothing) {
  Shell shell;
  NullFramePasses passes;
  RenderRecovery recovery(shell.links(passes, true));
  testing::internal::CaptureStderr();
  EXPECT_TRUE(recovery.setup_gpu_passes());
  EXPECT_TRUE(recovery.setup_gpu_passes());
  EXPECT_FALSE(recovery.setup_gpu_passes());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a pass not built is not missing";
  EXPECT_FALSE(recovery.world_ready);
}

// The argument reaches the passes as their recovery flag, so false must give the plain release
// text.
TEST(RenderRecovery, ReleaseGoesFromTouchControlsThroughThePassesToTheTextures) {
  Shell shell;
  LifecyclePasses passes(shell.calls, {});
  RenderRecovery recovery(shell.links(passes, true));
  recovery.release_gpu_objects(false);
  EXPECT_EQ(joined(shell.calls), "release touch, release passes, release targets");
}

// True means the program may go on, so an ignored event has to answer true as well; the empty list
// shows that nothing was released for it.
TEST(RenderRecovery, ForeignAndOtherEventsLeaveEveryObjectAlone) {
  Shell shell;
  LifecyclePasses passes(shell.calls, {});
  RenderRecovery recovery(shell.links(passes, true));
  EXPECT_TRUE(recovery.handle_render_event(render_event(SDL_EVENT_KEY_DOWN)));
  EXPECT_TRUE(recovery.handle_render_event(render_event(SDL_EVENT_RENDER_TARGETS_RESET, 7)));
  EXPECT_TRUE(recovery.handle_render_event(render_event(SDL_EVENT_RENDER_DEVICE_RESET, 3)));
  EXPECT_EQ(joined(shell.calls), "") << "another window's render event touched this one";
}

// Failed passes cost a warning and the answer stays true. The answer turns false when the native
// texture cannot be made, which also ends the rebuild at that step, or when a running machine's
// picture is not uploaded whole, which is noticed only after the last step.
TEST(RenderRecovery, RenderEventsRebuildEverything) {
  struct Case {
    const char* name;
    SDL_EventType type;
    PassFaults faults;
    bool targets_fail;
    std::size_t uploaded;
    bool has_machine;
    bool answer;
    bool world_ready;
    const char* calls;
    const char* log;
  };
  // The scene comes before the world here, the reverse of start-up. That is why the row without a
  // scene compositor has no "world" in its list: the world is not tried once the scene has failed.
  const char* kFull =
      "release touch, release passes (recovery), release targets, create targets, overlays, "
      "focus, scene, world, refresh backdrop, upload";
  // clang-format off
  const Case cases[] = {
      {"targets reset", SDL_EVENT_RENDER_TARGETS_RESET, {}, false, app::kPicturePixels, true,
       true, true, kFull, ""},
      {"device reset", SDL_EVENT_RENDER_DEVICE_RESET, {}, false, app::kPicturePixels, true,
       true, true, kFull, ""},
      // The run goes on without the enhanced passes, as it would have started without them.
      {"no scene compositor: rebuilt without it", SDL_EVENT_RENDER_DEVICE_RESET,
       {.scene = true}, false, app::kPicturePixels, true, true, false,
       "release touch, release passes (recovery), release targets, create targets, overlays, "
       "focus, scene, refresh backdrop, upload", "Enhanced graphics unavailable after render"},
      {"no world: rebuilt without it", SDL_EVENT_RENDER_TARGETS_RESET, {.world = true}, false,
       app::kPicturePixels, true, true, false, kFull, "Enhanced graphics unavailable after"},
      {"no overlays: rebuilt without them", SDL_EVENT_RENDER_TARGETS_RESET, {.overlays = true},
       false, app::kPicturePixels, true, true, true, kFull, "Overlays unavailable"},
      {"no native texture: the rebuild fails", SDL_EVENT_RENDER_TARGETS_RESET, {}, true,
       app::kPicturePixels, true, false, false,
       "release touch, release passes (recovery), release targets, create targets", ""},
      {"picture not uploaded whole: the rebuild fails", SDL_EVENT_RENDER_TARGETS_RESET, {},
       false, 100, true, false, true, kFull, ""},
      {"no game: nothing to upload", SDL_EVENT_RENDER_TARGETS_RESET, {}, false, 0, false, true,
       true, kFull, ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shell shell;
    shell.targets_fail = c.targets_fail;
    shell.uploaded = c.uploaded;
    LifecyclePasses passes(shell.calls, c.faults);
    RenderRecovery recovery(shell.links(passes, c.has_machine));
    // Starts as true so that finding it false afterwards proves the rebuild cleared it.
    recovery.snapshot_replayed = true;
    testing::internal::CaptureStderr();
    const bool answer = recovery.handle_render_event(render_event(c.type));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, c.answer) << SDL_GetError();
    EXPECT_EQ(joined(shell.calls), c.calls);
    EXPECT_EQ(recovery.world_ready, c.world_ready);
    if (c.answer) EXPECT_FALSE(recovery.snapshot_replayed) << "the wipe may replay again";
    if (c.log[0] != '\0') EXPECT_NE(log.find(c.log), std::string::npos) << log;
  }
}

// The world renderer is made at the target the drawing holds at that moment (at start-up the
// output's; after a resize the resized one), and the rebuild reports what it could draw again.
TEST(RenderRecovery, TheWorldIsMadeAtTheDrawingsTargetAndTheCachesAreReported) {
  struct Case {
    const char* name;
    PassFaults faults;
    // What the caches callback answers. Where a pass is missing both numbers in the log drop to 0,
    // so a lost world renderer reads mode7=0/0 and not 0/1.
    UploadedCaches caches;
    const char* log;
  };
  const Case cases[] = {
      {"all drawn", {}, {true, true}, "Render recovery caches: flat=1/1 mode7=1/1"},
      {"world renderer missing",
       {.world = true},
       {true, false},
       "Render recovery caches: flat=1/1 mode7=0/0"},
      {"scene compositor missing",
       {.scene = true},
       {false, false},
       "Render recovery caches: flat=0/0 mode7=0/0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Shell shell;
    LifecyclePasses passes(shell.calls, c.faults);
    RecoveryLinks links = shell.links(passes, true);
    app::TargetSize drawing{672, 432};
    // Captured by reference, so the new size given to the drawing further down is what the rebuild
    // sees.
    links.world_target = [&drawing] { return drawing; };
    links.caches = [&c] { return c.caches; };
    RenderRecovery recovery(std::move(links));
    // The work is done in the condition; the loop ends once the last stage is made.
    while (recovery.setup_gpu_passes()) {
    }
    EXPECT_EQ(passes.world_target, (app::TargetSize{672, 432})) << "start-up";
    drawing = {1120, 720};  // the window grew
    // Cleared so that a size found after the event can only come from the rebuild, not from
    // start-up.
    passes.world_target = {};
    testing::internal::CaptureStderr();
    recovery.handle_render_event(render_event(SDL_EVENT_RENDER_DEVICE_RESET));
    const std::string log = testing::internal::GetCapturedStderr();
    // With the scene fault the world is not made again, so there is no new target to compare.
    if (!c.faults.scene) EXPECT_EQ(passes.world_target, (app::TargetSize{1120, 720}));
    if (!c.faults.scene) EXPECT_EQ(recovery.world_target, (app::TargetSize{1120, 720}));
    EXPECT_NE(log.find(c.log), std::string::npos) << log;
  }
}

// A lost device needs a new renderer, while a reset keeps the old one. The release steps run
// first, and the list must end there because creating the renderer fails before any target is
// made.
TEST(RenderRecovery, ALostDeviceWhoseRendererCannotBeMadeAgainFails) {
  Shell shell;
  LifecyclePasses passes(shell.calls, {});
  RenderRecovery recovery(shell.links(passes, true));  // no window: no renderer can be made
  EXPECT_FALSE(recovery.handle_render_event(render_event(SDL_EVENT_RENDER_DEVICE_LOST)));
  EXPECT_EQ(joined(shell.calls), "release touch, release passes (recovery), release targets")
      << "nothing is made for a renderer that does not exist";
}

}  // namespace
}  // namespace tamrok
