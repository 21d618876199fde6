// Rendering the options overlay: the whole draw data is reduced to a byte signature, and a frame
// whose signature equals the last one drawn is skipped, so an idle menu costs one signature
// build per frame and the host keeps the canvas it already has.

#include <SDL3/SDL_render.h>
#include <imgui.h>
#include <imgui_impl_sdlrenderer3.h>

#include <cstdlib>
#include <cstring>

#include "ui/options/overlay.h"
#include "ui/options/sampling_callbacks.h"

namespace tamrok::ui {
namespace {

// The callback data must be a `Skin` pointer, since the cast is unchecked; null leaves the
// sampling alone. Both atlases are switched because a quad may take its texels from either, and
// either may still be null.
void set_sampling(const ImDrawCmd* command, SDL_ScaleMode mode) {
  const auto* skin = static_cast<const Skin*>(command->UserCallbackData);
  if (skin == nullptr) return;
  for (SDL_Texture* texture : {skin->atlas(), skin->silhouette_atlas()}) {
    if (texture != nullptr) SDL_SetTextureScaleMode(texture, mode);
  }
}

// TAMROK_PRESENTATION_FRESH=1 redraws every frame, for checking that the skip hides nothing.
bool fresh() {
  // The static is initialised on the first call, so a later change to the environment has no
  // effect in this process.
  static const bool on = [] {
    const char* value = std::getenv("TAMROK_PRESENTATION_FRESH");
    return value != nullptr && std::strcmp(value, "1") == 0;
  }();
  return on;
}

// Copies the object's own bytes, so `T` must be trivially copyable and without padding, whose
// stray values would make equal frames look different.
template <typename T>
void append(std::vector<std::uint8_t>& out, const T& value) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
  out.insert(out.end(), bytes, bytes + sizeof(T));
}

void append_bytes(std::vector<std::uint8_t>& out, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out.insert(out.end(), bytes, bytes + size);
}

// For a texture that Dear ImGui manages, the id sits in its texture data and is set when the
// backend creates it. That is why render() updates textures before it builds the command part of
// the signature.
std::uint64_t texture_id(const ImDrawCmd& command) {
  const ImTextureData* data = command.TexRef._TexData;
  return static_cast<std::uint64_t>(data != nullptr ? data->TexID : command.TexRef._TexID);
}

}  // namespace

void linear_sampling(const ImDrawList*, const ImDrawCmd* command) {
  set_sampling(command, SDL_SCALEMODE_LINEAR);
}

void nearest_sampling(const ImDrawList*, const ImDrawCmd* command) {
  set_sampling(command, SDL_SCALEMODE_NEAREST);
}

void Overlay::render(SDL_Renderer* renderer, float scale, bool skip_unchanged) {
  if (context_ == nullptr || renderer == nullptr || renderer_ == nullptr) return;
  ImGui::SetCurrentContext(context_);
  ImDrawData* data = ImGui::GetDrawData();
  if (data == nullptr || !data->Valid) return;
  signature_.clear();
  if (skip_unchanged) {
    // Set when a texture was created, refilled or destroyed: the signature holds texture ids but
    // no pixels, so such a change must force a draw.
    bool updated = false;
    bool custom = false;
    append(signature_, scale);
    append(signature_, reinterpret_cast<std::uint64_t>(SDL_GetRenderTarget(renderer)));
    append(signature_, data->DisplayPos);
    append(signature_, data->DisplaySize);
    append(signature_, data->FramebufferScale);
    if (data->Textures != nullptr) {
      for (ImTextureData* texture : *data->Textures) {
        if (texture->Status == ImTextureStatus_OK) continue;
        ImGui_ImplSDLRenderer3_UpdateTexture(texture);
        updated = true;
      }
    }
    for (const ImDrawList* list : data->CmdLists) {
      // The sizes go in before the contents so that bytes moving from one buffer to the next
      // cannot add up to the same signature.
      append(signature_, static_cast<std::int32_t>(list->VtxBuffer.Size));
      append(signature_, static_cast<std::int32_t>(list->IdxBuffer.Size));
      append(signature_, static_cast<std::int32_t>(list->CmdBuffer.Size));
      append_bytes(signature_, list->VtxBuffer.Data,
                   static_cast<std::size_t>(list->VtxBuffer.Size) * sizeof(ImDrawVert));
      append_bytes(signature_, list->IdxBuffer.Data,
                   static_cast<std::size_t>(list->IdxBuffer.Size) * sizeof(ImDrawIdx));
      for (const ImDrawCmd& command : list->CmdBuffer) {
        append(signature_, command.ClipRect);
        append(signature_, texture_id(command));
        append(signature_, command.VtxOffset);
        append(signature_, command.IdxOffset);
        append(signature_, command.ElemCount);
        append(signature_, reinterpret_cast<std::uint64_t>(command.UserCallback));
        const ImDrawCallback callback = command.UserCallback;
        // What an unknown callback draws cannot be read from its address, so a frame holding one
        // is drawn every time.
        if (callback != nullptr && callback != ImDrawCallback_ResetRenderState &&
            callback != &linear_sampling && callback != &nearest_sampling) {
          custom = true;
        }
      }
    }
    if (!updated && !custom && !fresh() && signature_ == previous_signature_) {
      // A skipped frame leaves the renderer with the same draw colour and scale as a drawn one.
      SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
      SDL_SetRenderScale(renderer, 1, 1);
      return;
    }
    if (custom) {
      // An empty signature matches no later frame, because a built one holds at least the scale.
      previous_signature_.clear();
    } else {
      // Swapping hands the old buffer back to `signature_`, whose capacity the next build can
      // reuse.
      previous_signature_.swap(signature_);
    }
  } else {
    // This draw is not recorded, so the next call that may skip has nothing to match and draws.
    previous_signature_.clear();
  }
  ++render_count_;
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
  SDL_RenderClear(renderer);
  SDL_SetRenderScale(renderer, scale, scale);
  ImGui_ImplSDLRenderer3_RenderDrawData(data, renderer);
  SDL_SetRenderScale(renderer, 1, 1);
}

}  // namespace tamrok::ui
