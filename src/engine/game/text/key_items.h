#pragma once

// Key-item tokens of translated text: "{key:item_N}" names key item N (decimal 0-255, no
// leading zero) with its own name, "{key:item_N:Name}" with the name given. Expanded, a key
// item's name is wrapped in its mark (U+F0200 + id) and the run end U+F0300, so the host draws
// the item's symbol in front of it.

#include <functional>
#include <string>
#include <string_view>

namespace tamrok::game {

// N when a key-item token starts the text, else -1; the token's length and the given name
// (empty when none) go to the optional out-arguments.
int key_item_token(std::u32string_view text, std::size_t* length = nullptr,
                   std::u32string_view* name = nullptr);

// The mark, the name and the run end for the key items 17-26, 30 and 31; the name alone for
// any other item.
std::u32string marked_item_run(int id, std::u32string_view name);

// Every key-item token replaced by its marked run: a given name with its "{" and "[" escaped
// (a name can open no token) and ids 17-19 drawn with the key shape of id 20; otherwise the
// name `name_of` gives, as it is.
std::u32string expand_key_items(std::u32string_view text,
                                const std::function<std::u32string(int)>& name_of);

}  // namespace tamrok::game
