// The graphics swap's life and the tiles it serves to the host screens.

#include "game/gb/gfx_swap.h"

#include <algorithm>

#include "game/gb/gfx_swap_input.h"

namespace tamrok::game {

GfxSwap::GfxSwap() {
  // Row 0 and key 0 are valid, so the zeroed arrays must be filled with -1 to mean that nothing is
  // loaded.
  sprite_rows.fill(-1);
  field_sprite_rows.fill(-1);
  monster_pic_ids.fill(-1);
}

GfxSwap::Lookup& GfxSwap::Lookup::operator=(const std::map<int, int>& pairs) {
  // A std::map yields unique keys in rising order, which is the order the bisection needs.
  entries.assign(pairs.begin(), pairs.end());
  return *this;
}

bool GfxSwap::Lookup::append_sorted(int key, int value) {
  if (!entries.empty() && entries.back().first >= key) return false;
  entries.emplace_back(key, value);
  return true;
}

namespace {

// The first pair whose key is not below `key`, or the end; find and set must still compare the
// key.
auto lower_bound_of(const std::vector<std::pair<std::int32_t, std::int32_t>>& entries, int key) {
  return std::lower_bound(entries.begin(), entries.end(), key,
                          [](const auto& entry, int k) { return entry.first < k; });
}

}  // namespace

int GfxSwap::Lookup::find(int key) const {
  const auto at = lower_bound_of(entries, key);
  return at != entries.end() && at->first == key ? at->second : -1;
}

void GfxSwap::Lookup::set(int key, int value) {
  const auto at = lower_bound_of(entries, key);
  if (at != entries.end() && at->first == key) {
    // `at` is a const iterator, so the value is written through its index.
    entries[static_cast<std::size_t>(at - entries.begin())].second = value;
  } else {
    entries.insert(at, {key, value});
  }
}

bool GfxSwap::type_sprite_tiles(int type, TileGroup& out) {
  // A negative type would index before the table; it has no sprite either.
  if (type < 0 || type > 255 || active_ == nullptr) return false;
  const std::int32_t row = active_->sprite_rows[static_cast<std::size_t>(type)];
  if (row < 0) return false;
  // A row is four poses of 256 bytes, so its start is the first pose.
  const std::uint8_t* pose = active_->sprites.data() + 1024 * static_cast<std::size_t>(row);
  gb::pack_tile_group(pose, 16, 0, 0, out.data(), [](std::uint8_t value) { return value; });
  return true;
}

bool GfxSwap::monster_picture_tiles(int type, Bytes& out, int& width, int& height) {
  if (type < 0 || type > 255 || active_ == nullptr) return false;
  const std::int32_t id = active_->monster_pic_ids[static_cast<std::size_t>(type)];
  if (id < 0) return false;
  // at() throws for an unknown key, so every id of 0 or more must have its picture in
  // monster_pics.
  const Pic& pic = active_->monster_pics.at(id);
  width = pic.width;
  height = pic.height;
  out.assign(static_cast<std::size_t>(width * height) * 32, 0);
  // Tile 5 of a picture 4 tiles wide is read from pixel (8, 8) and written at byte 160.
  for (int i = 0; i < width * height; ++i) {
    gb::pack_tile(pic.pixels.data(), 8 * width, 8 * (i % width), 8 * (i / width),
                  out.data() + 32 * i, [](std::uint8_t value) { return value; });
  }
  return true;
}

}  // namespace tamrok::game
