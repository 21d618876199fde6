#include "present/ui_draw_cache.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <type_traits>

#include "present/presentation_switches.h"

namespace tamrok {
namespace {

// Records that hold padding or floats are compared field by field, floats by their bits, so
// that "equal" means what was recorded is byte for byte the same.
bool same_float(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

bool same(const emu::UiBars::Rect& a, const emu::UiBars::Rect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h &&
         same_float(a.shadow, b.shadow);
}

bool same(const emu::UiBars::Pixel& a, const emu::UiBars::Pixel& b) {
  return a.bar == b.bar && a.colour == b.colour && a.under == b.under && a.shadow == b.shadow;
}

bool same(const emu::UiText::Corner& a, const emu::UiText::Corner& b) {
  return a.x == b.x && a.y == b.y && a.mirrored == b.mirrored && a.band_top == b.band_top &&
         a.band_bottom == b.band_bottom && a.top_colour == b.top_colour &&
         a.bottom_colour == b.bottom_colour && a.outline_colour == b.outline_colour &&
         a.bevel_colour == b.bevel_colour && a.inner_bevel_colour == b.inner_bevel_colour;
}

template <typename T>
bool same(const T& a, const T& b) {
  return a == b;
}

// Equal element counts and equal contents (two empty lists are equal).
template <typename T>
bool equal(const std::vector<T>& copy, std::span<const T> list) {
  if (copy.size() != list.size()) return false;
  if (list.empty()) return true;
  // Equal bytes are equal records. Copies of trivially copyable records carry their padding
  // along, so an unchanged list is settled by this one comparison; only records with padding or
  // floats that differ somewhere are looked at field by field.
  static_assert(std::is_trivially_copyable_v<T>);
  if (std::memcmp(copy.data(), list.data(), list.size_bytes()) == 0) return true;
  if constexpr (std::has_unique_object_representations_v<T>) {
    return false;
  } else {
    return std::equal(copy.begin(), copy.end(), list.begin(),
                      [](const T& a, const T& b) { return same(a, b); });
  }
}

template <typename T>
bool equal(const std::vector<T>& copy, const std::vector<T>& list) {
  return equal(copy, std::span<const T>(list));
}

bool same_rect(const UiDrawRect& a, const UiDrawRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}  // namespace

UiDrawCache::UiDrawCache() : fresh(presentation_diagnostics::fresh()) {}

bool UiDrawCache::unchanged(const UiDrawRect& rect, const emu::UiFill* fill,
                            const emu::UiText* text, std::span<const std::uint32_t> first,
                            float weight, std::span<const std::uint32_t> second) const {
  if (fresh || !valid || source_address != nullptr) return false;
  if (!same_rect(rect, rect_) || weight != weight_) return false;
  if ((fill != nullptr) != has_fill_ || (text != nullptr) != has_text_) return false;
  if (!equal(first_, first) || !equal(second_, second)) return false;
  if (fill != nullptr &&
      !(equal(fill_.windows, fill->windows) && equal(fill_.owner, fill->owner) &&
        equal(fill_.colour, fill->colour) && equal(fill_.backing, fill->backing))) {
    return false;
  }
  // The text layer's host-drawn flag is copied but not compared: it says who drew, not what.
  if (text != nullptr &&
      !(equal(text_.pixels, text->pixels) && equal(text_.corners, text->corners) &&
        equal(text_.bars.rects, text->bars.rects) && equal(text_.bars.pixels, text->bars.pixels))) {
    return false;
  }
  return true;
}

bool UiDrawCache::update(const UiDrawRect& rect, const emu::UiFill* fill, const emu::UiText* text,
                         std::span<const std::uint32_t> first, float weight,
                         std::span<const std::uint32_t> second) {
  if (unchanged(rect, fill, text, first, weight, second)) return false;
  valid = true;
  source_address = nullptr;
  ++generation;
  rect_ = rect;
  weight_ = weight;
  has_fill_ = fill != nullptr;
  has_text_ = text != nullptr;
  // Assignment reuses the copies' storage once they have grown to size.
  if (fill != nullptr) {
    fill_.windows = fill->windows;
    fill_.owner = fill->owner;
    fill_.colour = fill->colour;
    fill_.backing = fill->backing;
  }
  if (text != nullptr) {
    text_.pixels = text->pixels;
    text_.bars.rects = text->bars.rects;
    text_.bars.pixels = text->bars.pixels;
    text_.corners = text->corners;
    text_.touched = text->touched;
  }
  first_.assign(first.begin(), first.end());
  second_.assign(second.begin(), second.end());
  return true;
}

}  // namespace tamrok
