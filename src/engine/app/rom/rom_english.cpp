#include "app/rom/rom_english.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "core/debug_log.h"
#include "core/read_file.h"
#include "core/startup_timing.h"
#include "game/text/translation_merge.h"

namespace tamrok::app {
namespace fs = std::filesystem;
namespace {

constexpr const char* kGraphicsPack = "graphics.tmr";
// The English file's name in the data folder: the name it has beside the program and in a mod
// ("text/en.csv"), and the one the translation guide has the translator write. "english.csv" is
// the name earlier builds read there, still taken when there is no "en.csv".
constexpr const char* kDataEnglish = "en.csv";
constexpr const char* kOlderDataEnglish = "english.csv";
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

// The file's text without a UTF-8 byte-order mark: editors add one, and the CSV reader keeps it
// as part of the "key" header cell, which would make the whole file unusable.
// A file that cannot be had leaves its reason in *why.
std::string read_text(const fs::path& path, std::string* why = nullptr) {
  UserFile file = read_user_file(path.string(), kReadFileLimit);
  if (why != nullptr) {
    *why = file.state != FileRead::kRead ? file.reason
           : file.bytes.empty()          ? path.string() + " is empty"
                                         : "";
  }
  std::string text(file.bytes.begin(), file.bytes.end());
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  return text;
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
  } else if (!data_dir.empty() &&
             (present(data_dir + kDataEnglish) || present(data_dir + kOlderDataEnglish))) {
    const bool current = present(data_dir + kDataEnglish);
    text_path = data_dir + (current ? kDataEnglish : kOlderDataEnglish);
    graphics_folder = data_dir;
    if (current && present(data_dir + kOlderDataEnglish)) {
      debug_log::warnf("text", "%s is not read: %s beside it is the English text",
                       printable(data_dir + kOlderDataEnglish).c_str(), kDataEnglish);
    }
  } else if (!base_dir.empty()) {
    const fs::path beside = fs::path(base_dir) / "text" / "en.csv";
    const fs::path fill_path = fs::path(base_dir) / "text" / "en_fill.csv";
    if (usable(fill_path)) fill = read_text(fill_path);
    // A stub en.csv still counts when a fill file supplies the rows.
    if (usable(beside) || (!fill.empty() && present(beside))) text_path = beside;
    graphics_folder = base_dir;
  }
  if (text_path.empty()) return;
  // Which file the English came from is the first thing to know when it is not the one meant.
  startup::note("English text from " + printable(text_path.string()) +
                (fill.empty() ? "" : " over text/en_fill.csv beside it"));

  std::string why;
  out.english_text = read_text(text_path, &why);
  if (!fill.empty()) out.english_text = game::merge_text(fill, out.english_text);
  if (out.english_text.empty()) {
    if (why.empty()) why = "cannot read " + text_path.string();
    debug_log::errorf("text", "%s (the game runs in Japanese)", printable(why).c_str());
  }

  // The pack lies beside the text's source: the program's folder for "text/en.csv", the data
  // directory for its "en.csv", the folder of a file given with --english (or that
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
