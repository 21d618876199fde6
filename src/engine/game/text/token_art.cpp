/*
 * Holds one program-wide pair of lookup pointers and falls back, where one is null, to an empty
 * icon or the token's own name.
 */
#include "game/text/token_art.h"

namespace tamrok::game {
namespace {

TokenArt g_art;

}  // namespace

void set_token_art(const TokenArt& art) {
  g_art = art;
}

TokenIcon token_icon(const TextToken& token) {
  return g_art.icon != nullptr ? g_art.icon(token) : TokenIcon{};
}

std::string token_text(const TextToken& token) {
  if (g_art.text != nullptr) return g_art.text(token);
  return token.button >= 0 ? std::string(kButtonTokenNames[token.button]) : token.name;
}

}  // namespace tamrok::game
