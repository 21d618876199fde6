#pragma once

// The influence buffer's stamps: one GPU texture per distinct stamp key, kept while in use, and
// the quads queued against each stamp for the layer being drawn. About 256 stamps stay: a new
// one past 255 replaces the least recently used stamp that has nothing queued (its texture goes
// back to the caller to release); when every stamp has queued quads it is appended anyway.

#include <SDL3/SDL_render.h>

#include <cstdint>
#include <vector>

#include "present/enhanced/influence_stamp.h"

namespace tamrok {

// One vertex of a stamp quad: position in target pixels, colour, texture coordinate.
using StampVertex = SDL_Vertex;

struct Stamp {
  StampKey key{};
  SDL_Texture* texture = nullptr;
  std::uint64_t last_use = 0;
  bool animated = false;
  std::vector<StampVertex> vertices;  // two triangles per quad, for the current layer
};

class StampCache {
 public:
  static constexpr std::size_t kKeep = 255;

  // The stamp of exactly `key`, marked as just used; null when none.
  Stamp* find(const StampKey& key);
  // Adds a new stamp (marked as just used). `evicted` receives the texture of a replaced stamp
  // (null when none was replaced); the caller releases it. The pointer is valid until the next
  // add.
  Stamp* add(const StampKey& key, SDL_Texture* texture, SDL_Texture** evicted);
  void clear_vertices();
  // Empties the cache; the textures are handed to `release`.
  template <typename Release>
  void clear(Release release) {
    for (Stamp& s : stamps_) release(s.texture);
    stamps_.clear();
  }

  std::vector<Stamp>& stamps() { return stamps_; }
  const std::vector<Stamp>& stamps() const { return stamps_; }

 private:
  std::vector<Stamp> stamps_;
  std::uint64_t uses_ = 0;
};

}  // namespace tamrok
