#pragma once

// The title menu's step hint from the button prompts: the level the hint shows (none while
// neither graphics nor music is on the free mode) and the Mode Down and Mode Up buttons of the
// device used last.

#include <functional>

#include "game/ui/compositor/title_menu_lettering.h"
#include "ui/button_prompts.h"

namespace tamrok {
struct Fidelity;
}

namespace tamrok::app {

game::TitleMenuLettering::StepHint title_step_hint(const ui::TitleMenuHint& hint);

// The compositor's step-hint source over these sources and levels; both must outlive it.
std::function<game::TitleMenuLettering::StepHint()> title_step_hint_source(
    ui::PromptSources sources, const Fidelity& fidelity);

}  // namespace tamrok::app
