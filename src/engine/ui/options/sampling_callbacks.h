#pragma once

// Draw-list callbacks that switch how the skin's textures are sampled. Dear ImGui's
// SDL_Renderer3 backend knows only the reset-render-state callback, so the overlay brings these
// two itself; the render signature treats them, like the reset, as part of an ordinary frame.
// The callback data is the `Skin` whose textures they switch.

struct ImDrawList;
struct ImDrawCmd;

namespace tamrok::ui {

void linear_sampling(const ImDrawList* list, const ImDrawCmd* command);
void nearest_sampling(const ImDrawList* list, const ImDrawCmd* command);

}  // namespace tamrok::ui
