#pragma once

// The composed picture's host UI mask lent to the machine's sink while a reader that follows the
// composition looks at it (the scene description, the veil, the world view's UI mask): the
// compositor attaches its own sink only while it composes. A mask the sink already holds (a
// picture being composed) stays.

#include <cstdint>
#include <vector>

#include "emu/wsc.h"

namespace tamrok::app {

class LentMask {
 public:
  LentMask(emu::Wsc& machine, const std::vector<std::uint8_t>* mask)
      : machine_(machine), own_(machine.host_mask) {
    // The readers only read the mask; the sink's pointer is writable for the composers.
    if (own_ == nullptr && mask != nullptr &&
        mask->size() == static_cast<std::size_t>(emu::kScreenPixels)) {
      machine_.host_mask = const_cast<std::uint8_t*>(mask->data());
    }
  }
  ~LentMask() { machine_.host_mask = own_; }
  LentMask(const LentMask&) = delete;
  LentMask& operator=(const LentMask&) = delete;

 private:
  emu::Wsc& machine_;
  std::uint8_t* const own_;
};

}  // namespace tamrok::app
