/*
 * Turns the button prompts and the current graphics and music settings into the title menu's step
 * hint, worked out anew at each call of the returned source.
 */
#include "app/overlays/title_step_hint.h"

#include "app/shell/fidelity.h"

namespace tamrok::app {

game::TitleMenuLettering::StepHint title_step_hint(const ui::TitleMenuHint& hint) {
  game::TitleMenuLettering::StepHint step;
  // With no level, 3 merely fills the field while visible is false.
  step.level = hint.level.value_or(3);
  step.visible = hint.level.has_value();
  step.down_text = hint.mode_down;
  step.up_text = hint.mode_up;
  return step;
}

std::function<game::TitleMenuLettering::StepHint()> title_step_hint_source(
    ui::PromptSources sources, const Fidelity& fidelity) {
  // fidelity is held by reference, so a changed setting shows at the next call.
  return [sources, &fidelity] {
    const std::optional<int> level = ui::title_hint_level(
        static_cast<int>(fidelity.graphics_mode), fidelity.graphics_level,
        static_cast<int>(fidelity.music_mode), fidelity.music_level);
    return title_step_hint(ui::title_menu_hint(sources, level));
  };
}

}  // namespace tamrok::app
