/*
 * Recognises seal tokens in translated text, replaces them with single host codes and checks that
 * their spans are well formed. A token's index in the table serves as its kind throughout.
 */
#include "game/text/seals.h"

#include <array>

#include "game/text/host_codes.h"
#include "game/text/key_items.h"

namespace tamrok::game {
namespace {

// The order matters: the first five indexes are added to `kSealOrb`, and the last must equal
// `kSealClose`.
constexpr std::array<std::u32string_view, 6> kSealTokens = {
    U"{seal:black}", U"{seal:blue}", U"{seal:white}", U"{seal:red}", U"{seal:fourfold}", U"{/seal}",
};

}  // namespace

// Matches only at the start of `text`. `length` may be null; without a match it is set to 0.
int seal_token(std::u32string_view text, std::size_t* length) {
  for (std::size_t kind = 0; kind < kSealTokens.size(); ++kind) {
    if (text.starts_with(kSealTokens[kind])) {
      if (length != nullptr) *length = kSealTokens[kind].size();
      return static_cast<int>(kind);
    }
  }
  if (length != nullptr) *length = 0;
  return -1;
}

std::u32string expand_seals(std::u32string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 0;
    const int kind = text[i] == U'{' ? seal_token(text.substr(i), &length) : -1;
    if (kind < 0) {
      out += text[i++];
      continue;
    }
    // "{seal:white}" has kind 2, so it becomes `kSealOrb` + 2 and the scan moves on 12 characters.
    out += kind == kSealClose ? kSealEnd : kSealOrb + static_cast<char32_t>(kind);
    i += length;
  }
  return out;
}

// `open` is the kind of the open seal, or negative for none. It is returned so that a caller can
// carry a span into the next piece; a span left open adds no message here.
int validate_seals(std::u32string_view text, std::vector<std::string>& messages, int open) {
  for (std::size_t i = 0; i < text.size();) {
    const std::u32string_view rest = text.substr(i);
    std::size_t length = 0;
    if (key_item_token(rest, &length) >= 0) {
      i += length;
      continue;
    }
    // "{/seal" is matched without its brace, so that a missing "}" is reported.
    if (rest.size() >= 6 && (rest.starts_with(U"{seal:") || rest.starts_with(U"{/seal"))) {
      const int kind = seal_token(rest, &length);
      if (kind < 0) {
        messages.emplace_back(
            "invalid seal token: expected black, blue, white, red or fourfold and closing }");
        ++i;
        continue;
      }
      if (kind == kSealClose) {
        if (open < 0) {
          messages.emplace_back("{/seal} with no open seal");
        } else {
          open = -1;
        }
      } else {
        if (open >= 0) messages.emplace_back("nested seal span");
        // The inner seal replaces the outer one, so a single "{/seal}" closes both.
        open = kind;
      }
      i += length;
      continue;
    }
    ++i;
  }
  return open;
}

}  // namespace tamrok::game
