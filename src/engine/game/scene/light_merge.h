#pragma once

// How a frame's lights come together once every tagged cell has its own: union-find groups whose
// join order decides each group's root, lights of one type with close centres merged into one,
// and the test that joins two strips meeting end to end.

#include <cstddef>
#include <vector>

#include "game/scene/point_light.h"

namespace tamrok::game::light_merge {

// Union-find with the join order that decides each group's root: the earlier index's root
// becomes the parent of the later one's.
class Groups {
 public:
  explicit Groups(std::size_t n) : parent_(n) {
    for (std::size_t i = 0; i < n; ++i) parent_[i] = i;
  }
  std::size_t root(std::size_t i) const {
    while (parent_[i] != i) i = parent_[i];
    return i;
  }
  // Joins i's group to j's (j before i): j's root becomes the root of both.
  void link(std::size_t i, std::size_t j) { parent_[root(i)] = root(j); }
  // Every linked pair, later index first and earlier partners in ascending order.
  template <class Linked>
  void link_all(Linked linked) {
    for (std::size_t i = 1; i < parent_.size(); ++i) {
      for (std::size_t j = 0; j < i; ++j) {
        if (linked(i, j)) link(i, j);
      }
    }
  }
  // Members of each group, groups in ascending root order, members ascending.
  std::vector<std::vector<std::size_t>> members() const {
    std::vector<std::vector<std::size_t>> by_root(parent_.size());
    for (std::size_t i = 0; i < parent_.size(); ++i) by_root[root(i)].push_back(i);
    std::erase_if(by_root, [](const std::vector<std::size_t>& list) { return list.empty(); });
    return by_root;
  }

 private:
  std::vector<std::size_t> parent_;
};

// Lights of one kind whose centres lie within 6 pixels become one.
std::vector<PointLight> merge_close(const std::vector<PointLight>& lights);

// Joins b into a when the two (a before b in the list) are of one kind and colour and meet end
// to end on an axis; false when they do not.
bool join_if_touching(PointLight& a, const PointLight& b);

}  // namespace tamrok::game::light_merge
