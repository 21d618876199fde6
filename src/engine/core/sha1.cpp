#include "core/sha1.h"

#include <cstring>
#include <utility>

namespace tamrok {
namespace {

constexpr std::uint32_t rotl(std::uint32_t x, int n) {
  return (x << n) | (x >> (32 - n));
}

std::uint32_t load_be32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// One of the 80 rounds, unrolled at compile time so the round's function, constant and
// schedule index are fixed. The message schedule is a rolling window of 16 words, all that
// W[t] = rotl(W[t-3] ^ W[t-8] ^ W[t-14] ^ W[t-16], 1) ever looks back at.
template <int T>
inline void round_step(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, std::uint32_t& d,
                       std::uint32_t& e, std::uint32_t* w) {
  std::uint32_t word;
  if constexpr (T < 16) {
    word = w[T];
  } else {
    word = rotl(w[(T + 13) & 15] ^ w[(T + 8) & 15] ^ w[(T + 2) & 15] ^ w[T & 15], 1);
    w[T & 15] = word;
  }
  std::uint32_t f;
  std::uint32_t k;
  if constexpr (T < 20) {
    f = d ^ (b & (c ^ d));  // choose
    k = 0x5A827999u;
  } else if constexpr (T < 40) {
    f = b ^ c ^ d;  // parity
    k = 0x6ED9EBA1u;
  } else if constexpr (T < 60) {
    f = (b & c) | (d & (b | c));  // majority
    k = 0x8F1BBCDCu;
  } else {
    f = b ^ c ^ d;
    k = 0xCA62C1D6u;
  }
  e += rotl(a, 5) + f + k + word;
  b = rotl(b, 30);
}

// Rather than shifting the five working words after every round, their roles rotate: round t
// takes a, b, c, d, e from v[(0 - t) mod 5] onward, and writes its new "a" over the old "e".
template <int... T>
inline void rounds(std::uint32_t (&v)[5], std::uint32_t* w, std::integer_sequence<int, T...>) {
  (round_step<T>(v[(100 - T) % 5], v[(101 - T) % 5], v[(102 - T) % 5], v[(103 - T) % 5],
                 v[(104 - T) % 5], w),
   ...);
}

void compress(std::uint32_t state[5], const std::uint8_t* block) {
  std::uint32_t w[16];
  for (int i = 0; i < 16; ++i) w[i] = load_be32(block + 4 * i);
  std::uint32_t v[5] = {state[0], state[1], state[2], state[3], state[4]};
  rounds(v, w, std::make_integer_sequence<int, 80>{});
  for (int i = 0; i < 5; ++i) state[i] += v[i];
}

}  // namespace

Sha1Digest sha1(const std::uint8_t* data, std::uint64_t length) {
  std::uint32_t state[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};

  // Whole blocks are hashed straight from the caller's bytes; only the tail and the padding
  // (0x80, zeros up to 56 mod 64, the bit length big-endian) go through a local buffer, so
  // hashing a large archive costs no copy of it.
  const std::uint64_t whole = length / 64;
  for (std::uint64_t i = 0; i < whole; ++i) compress(state, data + i * 64);

  std::uint8_t tail[128] = {};
  const std::size_t rest = static_cast<std::size_t>(length % 64);
  if (rest != 0) std::memcpy(tail, data + whole * 64, rest);
  tail[rest] = 0x80;
  const std::size_t tail_size = rest < 56 ? 64 : 128;
  const std::uint64_t bits = length * 8;
  for (int i = 0; i < 8; ++i) {
    tail[tail_size - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
  }
  compress(state, tail);
  if (tail_size == 128) compress(state, tail + 64);

  Sha1Digest digest;
  for (int i = 0; i < 5; ++i) {
    digest[4 * i + 0] = static_cast<std::uint8_t>(state[i] >> 24);
    digest[4 * i + 1] = static_cast<std::uint8_t>(state[i] >> 16);
    digest[4 * i + 2] = static_cast<std::uint8_t>(state[i] >> 8);
    digest[4 * i + 3] = static_cast<std::uint8_t>(state[i]);
  }
  return digest;
}

std::string to_hex(const Sha1Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(digest.size() * 2, '0');
  for (std::size_t i = 0; i < digest.size(); ++i) {
    text[2 * i] = kDigits[digest[i] >> 4];
    text[2 * i + 1] = kDigits[digest[i] & 15];
  }
  return text;
}

}  // namespace tamrok
