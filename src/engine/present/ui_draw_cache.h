#pragma once

// What the high-resolution menu passes last redrew from, so that a frame showing the same menu
// skips the costly redraw. `update` compares everything a redraw depends on (the destination,
// the weight, the host UI's fill and text records and the pictures) with the copies of the last
// redraw and says whether anything changed. The host frame keeps one cache that it updates once
// a frame; the passes keep their own and take a shortcut on the shared one's generation.

#include <cstdint>
#include <span>
#include <vector>

#include "emu/display/ui_records.h"

namespace tamrok {

struct UiDrawRect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
};

class UiDrawCache {
 public:
  // Sized like a freshly made pair of 224x144 layers, and invalid: the first update reports a
  // change.
  UiDrawCache();

  // True when a redraw is needed (the copies now describe these inputs); false when everything
  // equals the last redraw's inputs. A layer not given keeps its previous copy.
  bool update(const UiDrawRect& rect, const emu::UiFill* fill, const emu::UiText* text,
              std::span<const std::uint32_t> first, float weight,
              std::span<const std::uint32_t> second);

  std::uint64_t generation = 0;          // +1 at every detected change (and owner invalidations)
  std::uint64_t source_generation = 0;   // the passes' shortcut: shared generation last seen
  const void* source_address = nullptr;  // the passes' shortcut: the shared cache last seen
  bool valid = false;
  // Nothing is ever unchanged (TAMROK_PRESENTATION_FRESH); read once at construction.
  bool fresh = false;

 private:
  bool unchanged(const UiDrawRect& rect, const emu::UiFill* fill, const emu::UiText* text,
                 std::span<const std::uint32_t> first, float weight,
                 std::span<const std::uint32_t> second) const;

  bool has_fill_ = false;
  bool has_text_ = false;
  UiDrawRect rect_;
  float weight_ = 0;
  emu::UiFill fill_;
  emu::UiText text_;
  std::vector<std::uint32_t> first_;
  std::vector<std::uint32_t> second_;
};

}  // namespace tamrok
