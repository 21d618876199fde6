#include "app/rom/rom_english.h"

#include <filesystem>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "app/rom/read_file.h"
#include "core/debug_log.h"

namespace tamrok::app {
namespace fs = std::filesystem;
namespace {

constexpr const char* kGraphicsPack = "graphics.tmr";
// Smaller files beside the program are placeholders, not a translation.
constexpr std::uintmax_t kMinUsableText = 10;

bool present(const fs::path& path) {
  std::error_code ec;
  return !path.empty() && fs::exists(path, ec);
}

bool usable(const fs::path& path) {
  std::error_code ec;
  if (!present(path)) return false;
  const std::uintmax_t size = fs::file_size(path, ec);
  return !ec && size >= kMinUsableText;
}

std::string read_text(const fs::path& path) {
  const std::vector<std::uint8_t> bytes = read_file(path.string());
  return std::string(bytes.begin(), bytes.end());
}

// Translation CSV: comma-separated cells, double quotes around cells that hold commas, quotes
// or line breaks, a doubled quote for a quote; a UTF-8 byte order mark is allowed at the start.
std::vector<std::vector<std::string>> parse_csv(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string cell;
  bool quoted = false;
  bool row_open = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        cell += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cell += c;
      }
      continue;
    }
    row_open = true;
    if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(std::move(cell));
      cell.clear();
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      row.push_back(std::move(cell));
      cell.clear();
      rows.push_back(std::move(row));
      row.clear();
      row_open = false;
    } else {
      cell += c;
    }
  }
  if (row_open || quoted) {
    row.push_back(std::move(cell));
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string csv_cell(const std::string& cell) {
  if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
  std::string quoted = "\"";
  for (const char c : cell) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

// Rows of the English file win over the fill file's; the fill supplies the rows the English
// file lacks. One row per distinct non-empty key, in order of first appearance.
// The game text layer's merge_text does the same once the app links that layer; this copy keeps
// its rules (a "key,text" header, the overlay wins, rows without a key are dropped).
std::string merge_text(std::string_view base, std::string_view overlay) {
  std::vector<std::string> keys;
  std::unordered_map<std::string, std::string> texts;
  for (const std::string_view csv : {base, overlay}) {
    const std::vector<std::vector<std::string>> rows = parse_csv(csv);
    if (rows.empty()) continue;
    std::size_t key_column = rows[0].size();
    std::size_t text_column = rows[0].size();
    for (std::size_t i = 0; i < rows[0].size(); ++i) {
      if (rows[0][i] == "key") key_column = i;
      if (rows[0][i] == "text") text_column = i;
    }
    if (key_column == rows[0].size() || text_column == rows[0].size()) continue;
    for (std::size_t r = 1; r < rows.size(); ++r) {
      const std::vector<std::string>& row = rows[r];
      if (key_column >= row.size() || row[key_column].empty()) continue;
      const std::string& text = text_column < row.size() ? row[text_column] : std::string();
      const auto [it, fresh] = texts.try_emplace(row[key_column], text);
      if (fresh) {
        keys.push_back(row[key_column]);
      } else {
        it->second = text;
      }
    }
  }
  std::string merged = "key,text\n";
  for (const std::string& key : keys) merged += csv_cell(key) + "," + csv_cell(texts[key]) + "\n";
  return merged;
}

}  // namespace

void load_english(const LaunchArgs& args, const std::string& base_dir, const std::string& data_dir,
                  const Sha1Digest& rom_sha1, LoadedRom& out) {
  fs::path text_path;
  fs::path graphics_folder;
  std::string fill;
  if (!args.english.empty()) {
    text_path = args.english;
    graphics_folder = text_path.parent_path();
    // The shipped layout keeps the text in "text/en.csv" and the pack one folder up.
    if (!present(graphics_folder / kGraphicsPack) && graphics_folder.filename() == "text") {
      graphics_folder = graphics_folder.parent_path();
    }
  } else if (!data_dir.empty() && present(data_dir + "english.csv")) {
    text_path = data_dir + "english.csv";
    graphics_folder = data_dir;
  } else if (!base_dir.empty()) {
    const fs::path beside = fs::path(base_dir) / "text" / "en.csv";
    const fs::path fill_path = fs::path(base_dir) / "text" / "en_fill.csv";
    if (usable(fill_path)) fill = read_text(fill_path);
    // A stub en.csv still counts when a fill file supplies the rows.
    if (usable(beside) || (!fill.empty() && present(beside))) text_path = beside;
    graphics_folder = base_dir;
  }
  if (text_path.empty()) return;

  out.english_text = read_text(text_path);
  if (!fill.empty()) out.english_text = merge_text(fill, out.english_text);
  if (out.english_text.empty()) {
    debug_log::errorf("text", "cannot read %s (the game runs in Japanese)",
                      text_path.string().c_str());
  }

  // The pack lies beside the text's source: the program's folder for "text/en.csv", the data
  // directory for its "english.csv", the folder of a file given with --english (or that
  // folder's parent when it is named "text" and holds no pack).
  const fs::path graphics = graphics_folder / kGraphicsPack;
  if (!present(graphics)) return;
  std::string error;
  std::optional<AssetArchive> pack = AssetArchive::load(graphics.string(), &error);
  if (!pack) {
    debug_log::errorf("text", "English graphics: %s", error.c_str());
    return;
  }
  if (pack->rom_sha1 != rom_sha1) {
    debug_log::errorf("text", "English graphics: archive is for ROM %s, this ROM is %s",
                      to_hex(pack->rom_sha1).c_str(), to_hex(rom_sha1).c_str());
    return;
  }
  out.english_graphics = std::move(pack);
}

}  // namespace tamrok::app
