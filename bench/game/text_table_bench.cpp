// Setting the language: the options menu clears the text table, loads the Japanese file (2,092
// rows: every text key, message, host text, name, description and dialogue run) and lays the
// English file over it, all between two frames. Also the export of all texts from a cartridge,
// which the resource build runs once per ROM.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "game/text/charset.h"
#include "game/text/csv.h"
#include "game/text/dialogue_runs.h"
#include "game/text/host_texts.h"
#include "game/text/text_keys.h"
#include "game/text/text_messages.h"
#include "game/text/text_table.h"
#include "game/text/translation_export.h"

namespace {

namespace game = tamrok::game;

// A kana text of `length` characters that differs with `seed`, so texts are not shared.
std::string kana(int seed, int length) {
  static const char* const kKana[] = {"あ", "い", "う", "え", "お", "か", "き", "く",
                                      "け", "こ", "さ", "し", "す", "せ", "そ", "た"};
  std::string text;
  for (int i = 0; i < length; ++i) text += kKana[(seed >> (i % 8)) % 16 ^ (i % 16)];
  return text;
}

std::string latin(int seed, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) text += static_cast<char>('a' + (seed * 7 + i * 3) % 26);
  return text;
}

// One translation file with a row for every key the loader knows, 2,092 rows.
std::string translation(bool english) {
  std::string csv = "key,text\n";
  const auto row = [&csv](const std::string& key, const std::string& text) {
    csv += game::csv_cell(key) + "," + game::csv_cell(text) + "\n";
  };
  const auto text = [english](int seed, int length) {
    return english ? latin(seed, length) : kana(seed, length);
  };
  for (std::size_t k = 0; k < game::kTextKeyCount; ++k) {
    const game::TextKeyRow& key = game::kTextKeys[k];
    row(key.name, text(static_cast<int>(k), key.length > 0 ? key.length : 8));
  }
  for (const game::TextMessage& message : game::kTextMessages) {
    std::string words;
    for (const std::string& token : game::message_tokens(message))
      words += "{" + token + "}" + text(3, 4);
    row(message.key, words);
  }
  for (const game::HostTextRow& host : game::kHostText) {
    row(host.key, english ? host.english : host.japanese);
  }
  for (const game::RecordTable& table : game::kRecordTables) {
    for (std::uint32_t n = 0; n < table.count; ++n) {
      row(std::string(table.prefix) + "_" + std::to_string(n),
          text(static_cast<int>(n), static_cast<int>(table.record_size) - 2));
    }
  }
  for (const game::DialogueRun& run : game::kDialogueRuns) {
    char key[16];
    std::snprintf(key, sizeof key, "dlg_%06X", run.first);
    row(key, text(static_cast<int>(run.first), 12) + "{n}" + text(5, 12) + "{wait}");
  }
  return csv;
}

void BM_LanguageSwitch(benchmark::State& state) {
  const std::string japanese = translation(false);
  const std::string english = translation(true);
  const game::Charset& charset = game::system_charset();
  game::TextTable table;
  std::string error;
  for (auto _ : state) {
    table.clear();
    table.token_flag = 1;
    if (!table.load(japanese, charset, &error, nullptr, nullptr, false, false) ||
        !table.load(english, charset, &error, nullptr, nullptr, true, true)) {
      state.SkipWithError(error.c_str());
      break;
    }
    benchmark::DoNotOptimize(table.blob.data());
  }
  state.counters["blob_bytes"] = static_cast<double>(table.blob.size());
}
BENCHMARK(BM_LanguageSwitch)->Unit(benchmark::kMillisecond);

void BM_ExportAllTexts(benchmark::State& state) {
  std::vector<std::uint8_t> rom(0x400000);
  for (std::size_t i = 0; i < rom.size(); ++i) rom[i] = static_cast<std::uint8_t>(i * 31 % 0xFE);
  std::size_t size = 0;
  for (auto _ : state) {
    const std::string csv = game::export_text(rom);
    size = csv.size();
    benchmark::DoNotOptimize(csv.data());
  }
  state.counters["file_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_ExportAllTexts)->Unit(benchmark::kMillisecond);

}  // namespace
