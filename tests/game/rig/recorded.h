#pragma once

// What a test recorded of one kind (frames, sounds, messages, hooks), read with a check. Reading
// one past the last is a test failure that names the kind and how many were recorded, not a read
// past the vector: a routine that shows one frame or message too few then fails the test that
// counted on it instead of crashing the program.

#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

namespace tamrok::test {

template <class T>
class Recorded : public std::vector<T> {
 public:
  explicit Recorded(const char* what) : what_(what) {}
  const T& operator[](std::size_t i) const {
    if (i < this->size()) return std::vector<T>::operator[](i);
    ADD_FAILURE() << what_ << " " << i << " was never recorded: " << this->size() << " were";
    static const T kNone{};
    return kNone;
  }
  const T& front() const { return (*this)[0]; }
  const T& back() const { return (*this)[this->empty() ? 0 : this->size() - 1]; }

 private:
  const char* what_;
};

}  // namespace tamrok::test
