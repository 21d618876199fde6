// The program's frame passes: every call of the world view's and the compositors' passes reaches
// the enhanced passes behind them, so that the frame drawing never lands on the empty default.

#include "app/shell/program_passes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tamrok::app {
namespace {

// Enhanced passes that only write down what reached them.
class RecordingPasses final : public FramePasses {
 public:
  mutable std::vector<std::string> calls;  // the const calls note themselves too

  // Each override notes its own method name, which must match the name in the test's table
  // exactly. A pass added to FramePasses needs an override here as well as a row there.
  bool enhanced_built() const override { return note("enhanced_built"); }
  bool init_focus(SDL_Renderer*) override { return note("init_focus"); }
  bool init_world(SDL_Renderer*, TargetSize) override { return note("init_world"); }
  bool init_scene(SDL_Renderer*) override { return note("init_scene"); }
  bool warm_up(SDL_Renderer*, const SDL_FRect&) override { return note("warm_up"); }
  bool render_scene(SDL_Renderer*, const SDL_FRect&, TargetSize) override {
    return note("render_scene");
  }
  bool render_world(SDL_Renderer*, const SDL_FRect&, float) override {
    return note("render_world");
  }
  bool restore_world_ui(SDL_Renderer*) override { return note("restore_world_ui"); }
  bool world_restores_ui() const override { return note("world_restores_ui"); }
  void draw_field_grid(SDL_Renderer*, const SDL_FRect&) override { note("draw_field_grid"); }
  void draw_ui_grid(SDL_Renderer*, const SDL_FRect&) override { note("draw_ui_grid"); }
  bool begin_fast_forward(SDL_Renderer*, int, int) override { return note("begin_fast_forward"); }
  void end_fast_forward(SDL_Renderer*, const SDL_FRect&) override { note("end_fast_forward"); }
  void draw_minimap(SDL_Renderer*, const SDL_FRect&) override { note("draw_minimap"); }

 private:
  // Returns true so that the passes with a bool result can note themselves and return in one
  // statement; the void ones drop the value.
  bool note(const char* name) const {
    calls.emplace_back(name);
    return true;
  }
};

// Calls the passes one at a time through the program's object and checks which names arrive at the
// recorder behind it.
TEST(ProgramFramePasses, EveryEnhancedPassReachesTheEnhancedPasses) {
  RecordingPasses enhanced;
  HdMenuFramePasses menus;
  ProgramFramePasses program(enhanced, menus);
  // The calls go through the base type, so a pass that ProgramFramePasses does not override would
  // run the base default and leave the recorder's list empty.
  FramePasses& passes = program;
  // The recorder keeps names and no arguments, so this rectangle, the sizes and the null renderers
  // just fill the parameters; the recorder never touches the renderer.
  const SDL_FRect rect{0, 0, 224, 144};
  const struct {
    const char* name;
    std::function<void()> call;
  } kCalls[] = {
      {"enhanced_built", [&] { passes.enhanced_built(); }},
      {"init_focus", [&] { passes.init_focus(nullptr); }},
      {"init_world",
       [&] {
         passes.init_world(nullptr, {224, 144});
       }},
      {"init_scene", [&] { passes.init_scene(nullptr); }},
      {"warm_up", [&] { passes.warm_up(nullptr, rect); }},
      {"render_scene",
       [&] {
         passes.render_scene(nullptr, rect, {224, 144});
       }},
      {"render_world", [&] { passes.render_world(nullptr, rect, 1); }},
      {"restore_world_ui", [&] { passes.restore_world_ui(nullptr); }},
      {"world_restores_ui", [&] { passes.world_restores_ui(); }},
      {"draw_field_grid", [&] { passes.draw_field_grid(nullptr, rect); }},
      {"draw_ui_grid", [&] { passes.draw_ui_grid(nullptr, rect); }},
      {"begin_fast_forward", [&] { passes.begin_fast_forward(nullptr, 224, 144); }},
      {"end_fast_forward", [&] { passes.end_fast_forward(nullptr, rect); }},
      {"draw_minimap", [&] { passes.draw_minimap(nullptr, rect); }},
  };
  for (const auto& c : kCalls) {
    // Cleared for each row, so the list holds what this one call caused. Comparing it with a
    // one-name list also fails a pass forwarded twice or to the wrong target, such as draw_ui_grid
    // arriving as draw_field_grid.
    enhanced.calls.clear();
    c.call();
    EXPECT_EQ(enhanced.calls, std::vector<std::string>{c.name})
        << c.name << " did not reach the world view's passes";
  }
}

}  // namespace
}  // namespace tamrok::app
