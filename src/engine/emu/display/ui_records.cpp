// Construction and clearing of the overlay records. Copies are the members' own (value vectors).

#include "emu/display/ui_records.h"

#include <algorithm>

namespace tamrok::emu {

UiText::UiText() : pixels(kScreenPixels) {
  bars.pixels.resize(kScreenPixels);
}

void UiText::clear() {
  std::fill(pixels.begin(), pixels.end(), Pixel{});
  bars.rects.clear();
  std::fill(bars.pixels.begin(), bars.pixels.end(), UiBars::Pixel{});
  corners.clear();
  touched = false;
}

UiFill::UiFill() : owner(kScreenPixels), colour(kScreenPixels), backing(kScreenPixels) {}

}  // namespace tamrok::emu
