#pragma once

// Shrinking a one-bit bitmap by merging adjacent rows and columns, as the pixel font's generator
// shrinks Unifont and the sample cartridge shrinks the pixel font's full-width glyphs to its
// menu font. Merging ORs the two lines, so thin strokes never vanish; which lines merge is chosen
// per glyph, the merge that changes the fewest pixels in each window of candidates. Header-only
// because the generators are single-file programs built for the host.

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <utility>
#include <vector>

namespace tamrok_tools {

// A bitmap as rows of 0/1 pixels.
using Bitmap = std::vector<std::vector<int>>;

inline Bitmap transpose(const Bitmap& b) {
  Bitmap t(b[0].size(), std::vector<int>(b.size(), 0));
  for (std::size_t y = 0; y < b.size(); ++y) {
    for (std::size_t x = 0; x < b[y].size(); ++x) t[x][y] = b[y][x];
  }
  return t;
}

// Pixels that change when lines `a` and `a + 1` are ORed together.
inline int merge_cost(const Bitmap& lines, int a) {
  int cost = 0;
  for (std::size_t i = 0; i < lines[a].size(); ++i) cost += lines[a][i] != lines[a + 1][i];
  return cost;
}

// A window of candidate boundaries (boundary b lies between lines b and b + 1) and its centre,
// given doubled.
using MergeWindow = std::pair<std::vector<int>, int>;

// Picks one boundary from each window: the cheapest merge, ties going to the boundary nearest the
// window's centre, then to the first.
inline std::vector<int> pick_boundaries(const Bitmap& lines,
                                        const std::vector<MergeWindow>& windows) {
  std::vector<int> picked;
  for (const auto& [candidates, centre2] : windows) {
    int best = -1;
    int best_cost = 0;
    for (int b : candidates) {
      const int cost = merge_cost(lines, b) * 20 + std::abs(2 * b - centre2);
      if (best < 0 || cost < best_cost) {
        best = b;
        best_cost = cost;
      }
    }
    picked.push_back(best);
  }
  return picked;
}

// Groups of source lines that become one line: a removed boundary b joins line b + 1 to b's group.
inline std::vector<std::vector<int>> groups(int count, const std::vector<int>& removed) {
  std::vector<std::vector<int>> out{{0}};
  for (int i = 1; i < count; ++i) {
    if (std::find(removed.begin(), removed.end(), i - 1) != removed.end()) {
      out.back().push_back(i);
    } else {
      out.push_back({i});
    }
  }
  return out;
}

// The `count` groups of consecutive lines, each of 1 to `widest` lines, whose merging changes the
// fewest pixels over the whole bitmap (ties going to groups of even size), so that strokes that
// run across the lines stay apart and blank or doubled lines are the ones that join. The
// windowed picks above choose one merge per window; a bitmap shrunk to about half its size needs
// the choices made together.
inline std::vector<std::vector<int>> fewest_change_groups(const Bitmap& lines, int count, int widest) {
  const int n = static_cast<int>(lines.size());
  // The cost of lines [a, b) as one group: the pixels the OR turns on.
  const auto cost = [&lines](int a, int b) {
    int changed = 0;
    for (std::size_t i = 0; i < lines[a].size(); ++i) {
      int on = 0;
      for (int l = a; l < b; ++l) on += lines[l][i];
      if (on != 0) changed += (b - a) - on;
    }
    return changed;
  };
  constexpr int kNone = 1 << 30;
  // best[i][k]: the least cost of the first i lines in k groups; from[i][k] where the last began.
  std::vector<std::vector<int>> best(n + 1, std::vector<int>(count + 1, kNone));
  std::vector<std::vector<int>> from(n + 1, std::vector<int>(count + 1, -1));
  best[0][0] = 0;
  for (int i = 1; i <= n; ++i) {
    for (int k = 1; k <= count; ++k) {
      for (int size = 1; size <= widest && size <= i; ++size) {
        if (best[i - size][k - 1] == kNone) continue;
        const int even = (size * count - n) * (size * count - n);
        const int total = best[i - size][k - 1] + cost(i - size, i) * 64 * count * count + even;
        if (total < best[i][k]) {
          best[i][k] = total;
          from[i][k] = i - size;
        }
      }
    }
  }
  assert(best[n][count] != kNone && "the lines cannot form that many groups");
  std::vector<std::vector<int>> out(static_cast<std::size_t>(count));
  for (int i = n, k = count; k > 0; i = from[i][k], --k) {
    for (int l = from[i][k]; l < i; ++l) out[static_cast<std::size_t>(k - 1)].push_back(l);
  }
  return out;
}

// Each output pixel is the OR of its row group's and column group's source pixels.
inline Bitmap reduce(const Bitmap& b, const std::vector<std::vector<int>>& row_groups,
                     const std::vector<std::vector<int>>& column_groups) {
  Bitmap out(row_groups.size(), std::vector<int>(column_groups.size(), 0));
  for (std::size_t y = 0; y < row_groups.size(); ++y) {
    for (std::size_t x = 0; x < column_groups.size(); ++x) {
      for (int sy : row_groups[y]) {
        for (int sx : column_groups[x]) out[y][x] |= b[sy][sx];
      }
    }
  }
  return out;
}

}  // namespace tamrok_tools
