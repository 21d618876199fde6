/*
 * Looks up an interface text by key, taking a loaded translation before the built-in row, fills in
 * its one value and converts the result to game glyphs.
 */
#include "game/text/reads/host_text.h"

#include "game/runtime/session.h"
#include "game/text/host_font.h"
#include "game/text/host_texts.h"
#include "game/text/utf.h"

namespace tamrok::game {

std::u32string host_text(const emu::Wsc& wsc, std::string_view key, std::u32string_view value) {
  // A key without a row ends here, even if the loaded files hold a text for it.
  const HostTextRow* row = host_text_info(key);
  if (row == nullptr) return {};
  const Session* session = Session::find(wsc);
  const TextTable* table = session != nullptr ? &session->text_table : nullptr;
  std::u32string text;
  if (const std::u32string* loaded = table != nullptr ? table->host(key) : nullptr) {
    text = *loaded;
  } else {
    text = utf8_to_u32(table != nullptr && table->translated == 1 ? row->english : row->japanese);
  }
  // With "Floor {floor}" and "12", the token at 6 is replaced and the search resumes at 8.
  if (const std::string_view param = host_param(key); !param.empty()) {
    const std::u32string token = U"{" + utf8_to_u32(param) + U"}";
    // The search goes on after each inserted value, so a value is never expanded again.
    for (std::size_t at = text.find(token); at != std::u32string::npos;
         at = text.find(token, at + value.size())) {
      text.replace(at, token.size(), value);
    }
  }
  return with_wsc_glyphs(text);
}

}  // namespace tamrok::game
