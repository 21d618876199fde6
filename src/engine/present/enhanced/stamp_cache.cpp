/*
 * Finds stamps by a linear scan and chooses which to replace, ordering them by a counter that
 * rises on each successful find and each add.
 */
#include "present/enhanced/stamp_cache.h"

namespace tamrok {

Stamp* StampCache::find(const StampKey& key) {
  for (Stamp& s : stamps_) {
    if (s.key == key) {
      s.last_use = ++uses_;
      return &s;
    }
  }
  return nullptr;
}

Stamp* StampCache::add(const StampKey& key, SDL_Texture* texture, SDL_Texture** evicted) {
  *evicted = nullptr;
  Stamp fresh;
  fresh.key = key;
  fresh.texture = texture;
  fresh.last_use = ++uses_;
  fresh.animated = animated_stamp(key);
  // With 255 entries the new stamp is still appended; replacement starts at 256.
  if (stamps_.size() > kKeep) {
    Stamp* oldest = nullptr;
    for (Stamp& s : stamps_) {
      if (!s.vertices.empty()) continue;
      if (oldest == nullptr || s.last_use < oldest->last_use) oldest = &s;
    }
    if (oldest != nullptr) {
      *evicted = oldest->texture;
      *oldest = std::move(fresh);
      return oldest;
    }
  }
  stamps_.push_back(std::move(fresh));
  return &stamps_.back();
}

// Emptying the queues also makes these stamps replaceable again in add.
void StampCache::clear_vertices() {
  for (Stamp& s : stamps_) s.vertices.clear();
}

}  // namespace tamrok
