// The encoder that writes edited maps back in the game's LZ format. Its match finder is the
// classic LZSS one: a binary search tree per first byte over the ring window. Every rule below
// (where the window starts, which positions enter the trees, which of two equal matches wins)
// shapes the output bytes, and edited maps are cached and compared by those bytes, so they stay.

#include <array>
#include <cstring>
#include <memory>

#include "game/data/lz.h"

namespace tamrok::game {
namespace {

constexpr std::uint32_t kRing = 4096;   // window N
constexpr std::uint32_t kLongest = 17;  // longest match F
constexpr std::uint32_t kShortest = 2;  // a shorter match is coded as a literal
constexpr std::uint32_t kNil = kRing;   // a missing tree link

// Bits most significant first, a byte appended as soon as it is full.
class BitWriter {
 public:
  explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}

  void write(std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      current_ = static_cast<std::uint8_t>(current_ << 1 | ((value >> i) & 1u));
      if (++filled_ == 8) flush();
    }
  }
  void pad() {
    if (filled_ == 0) return;
    current_ = static_cast<std::uint8_t>(current_ << (8 - filled_));
    flush();
  }

 private:
  void flush() {
    out_.push_back(current_);
    current_ = 0;
    filled_ = 0;
  }
  std::vector<std::uint8_t>& out_;
  std::uint8_t current_ = 0;
  int filled_ = 0;
};

struct Encoder {
  // text[N..N+F-2] mirrors text[0..F-2], so a key compared near the end of the ring runs on.
  std::array<std::uint8_t, kRing + kLongest - 1> text{};
  std::array<std::uint32_t, kRing + 1> left;
  std::array<std::uint32_t, kRing + 257> right;  // right[N + 1 + b]: the root for first byte b
  std::array<std::uint32_t, kRing + 1> parent;
  std::uint32_t match_position = 0;
  std::uint32_t match_length = 0;

  Encoder() {
    left.fill(kNil);
    right.fill(kNil);
    parent.fill(kNil);
  }

  void insert(std::uint32_t r) {
    match_length = 0;
    // Position 0 is the end mark's position: it can never be copied from.
    if (r == 0) return;
    left[r] = right[r] = kNil;
    const std::uint8_t* key = &text[r];
    std::uint32_t p = kRing + 1 + key[0];
    int cmp = 1;
    for (;;) {
      std::uint32_t& next = cmp >= 0 ? right[p] : left[p];
      if (next == kNil) {
        next = r;
        parent[r] = p;
        return;
      }
      p = next;
      std::uint32_t i = 1;
      for (; i < kLongest; ++i) {
        cmp = key[i] - text[p + i];
        if (cmp != 0) break;
      }
      // ">=": of two equal matches the node met later on the path wins.
      if (i >= match_length) {
        match_position = p;
        match_length = i;
        if (match_length >= kLongest) break;
      }
    }
    // A full match: r replaces p, which leaves the tree.
    parent[r] = parent[p];
    left[r] = left[p];
    right[r] = right[p];
    parent[left[p]] = r;
    parent[right[p]] = r;
    if (right[parent[p]] == p) {
      right[parent[p]] = r;
    } else {
      left[parent[p]] = r;
    }
    parent[p] = kNil;
  }

  void remove(std::uint32_t p) {
    if (parent[p] == kNil) return;
    std::uint32_t q;
    if (right[p] == kNil) {
      q = left[p];
    } else if (left[p] == kNil) {
      q = right[p];
    } else {
      q = left[p];
      if (right[q] != kNil) {
        do q = right[q];
        while (right[q] != kNil);
        right[parent[q]] = left[q];
        parent[left[q]] = parent[q];
        left[q] = left[p];
        parent[left[p]] = q;
      }
      right[q] = right[p];
      parent[right[p]] = q;
    }
    parent[q] = parent[p];
    if (right[parent[p]] == p) {
      right[parent[p]] = q;
    } else {
      left[parent[p]] = q;
    }
    parent[p] = kNil;
  }
};

}  // namespace

std::vector<std::uint8_t> lz_pack(const std::vector<std::uint8_t>& input) {
  std::vector<std::uint8_t> out;
  out.reserve(input.size() / 2 + 4);
  BitWriter bits(out);
  const auto encoder = std::make_unique<Encoder>();
  Encoder& e = *encoder;

  std::uint32_t r = 1;
  std::uint32_t s = r + kLongest;
  std::size_t next = 0;
  std::uint32_t len = 0;
  while (len < kLongest && next < input.size()) e.text[r + len++] = input[next++];
  // Only the first position enters the trees: no filler, so no copy reads an unwritten byte.
  e.insert(r);

  while (len > 0) {
    if (e.match_length > len) e.match_length = len;
    if (e.match_length >= kShortest) {
      bits.write(0, 1);
      bits.write(e.match_position, 12);
      bits.write(e.match_length - kShortest, 4);
    } else {
      e.match_length = 1;
      bits.write(1, 1);
      bits.write(e.text[r], 8);
    }
    const std::uint32_t last = e.match_length;
    std::uint32_t i = 0;
    for (; i < last && next < input.size(); ++i) {
      e.remove(s);
      e.text[s] = input[next++];
      if (s < kLongest - 1) e.text[s + kRing] = e.text[s];
      s = (s + 1) % kRing;
      r = (r + 1) % kRing;
      e.insert(r);
    }
    for (; i < last; ++i) {
      e.remove(s);
      s = (s + 1) % kRing;
      r = (r + 1) % kRing;
      if (--len > 0) e.insert(r);
    }
  }
  bits.write(0, 1 + 12);
  bits.pad();
  return out;
}

}  // namespace tamrok::game
