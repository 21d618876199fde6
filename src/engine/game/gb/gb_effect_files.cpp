// The Game Boy battle effects' tables and sheets, and the title picture, read from their files.
#include "game/gb/gb_effect_files.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>

#include "core/png.h"
#include "game/gb/gb_layout.h"
#include "game/gb/gfx_swap_input.h"
#include "game/text/csv.h"

namespace tamrok::game::gb {
namespace {

constexpr std::array<std::uint16_t, 4> kTitleGreys = {0xFFF, 0xAAA, 0x555, 0x000};
constexpr int kTitleWidth = 224;
constexpr int kTitleHeight = 144;

const char* const kActionsFile = "gb/effect_actions.csv";
const char* const kRowsFile = "gb/effect_rows.csv";
const char* const kRowsRange = "effect frame/row out of range";
const char* const kAtlasDimensions = "effect atlas dimensions";

std::string sheet_name(int effect) {
  return "gb/effect_" + std::to_string(effect) + ".png";
}

// The height a PNG's header declares, read before anything is decoded; nothing without one.
std::optional<std::uint32_t> declared_height(const std::vector<std::uint8_t>& png) {
  constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (png.size() < 24 || std::memcmp(png.data(), kSignature, 8) != 0 ||
      std::memcmp(png.data() + 12, "IHDR", 4) != 0) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(png[20]) << 24 | static_cast<std::uint32_t>(png[21]) << 16 |
         static_cast<std::uint32_t>(png[22]) << 8 | static_cast<std::uint32_t>(png[23]);
}

// A cell's leading decimal number as a signed 32-bit value, or the reason it is none.
bool cell_number(const std::string& cell, std::int32_t* value, std::string* why) {
  const std::optional<std::int64_t> number = leading_number(cell);
  if (!number) {
    *why = "not a number: \"" + cell + "\"";
    return false;
  }
  if (*number < std::numeric_limits<std::int32_t>::min() ||
      *number > std::numeric_limits<std::int32_t>::max()) {
    *why = "number out of range: \"" + cell + "\"";
    return false;
  }
  *value = static_cast<std::int32_t>(*number);
  return true;
}

bool row_numbers(const CsvRow& row, std::int32_t* out, std::string* why) {
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (!cell_number(row[i], &out[i], why)) {
      *why = "invalid GB effect resource: " + *why;
      return false;
    }
  }
  return true;
}

// The rows of one table that have another number of cells than its rows hold: skipped, and
// told as one warning for the table with their count and the first of them.
class MisshapenRows {
 public:
  MisshapenRows(const char* file, std::size_t cells) : file_(file), cells_(cells) {}

  // Whether `row` has the table's cells; counts it when not.
  bool fits(const CsvRow& row, std::size_t line) {
    if (row.size() == cells_) return true;
    if (count_++ == 0) {
      first_line_ = line;
      first_cells_ = row.size();
    }
    return false;
  }

  void report(std::vector<std::string>* warnings) const {
    if (warnings == nullptr || count_ == 0) return;
    const std::string first = "line " + std::to_string(first_line_) + " has " +
                              std::to_string(first_cells_) + " cells, not " +
                              std::to_string(cells_);
    warnings->push_back(std::string(file_) + ": " +
                        (count_ == 1
                             ? first + " (skipped)"
                             : std::to_string(count_) + " rows without " + std::to_string(cells_) +
                                   " cells skipped (the first: " + first + ")"));
  }

 private:
  const char* file_;
  std::size_t cells_;
  std::size_t count_ = 0;
  std::size_t first_line_ = 0;
  std::size_t first_cells_ = 0;
};

}  // namespace

bool load_effect_files(const FileReader& reader, std::map<int, GbBattleEffect>& effects,
                       std::array<std::int32_t, 256>& action_effect,
                       std::array<std::int32_t, 256>& action_flags, std::string* error,
                       std::vector<std::string>* warnings) {
  const std::vector<std::uint8_t> actions_file = reader(kActionsFile);
  const std::vector<std::uint8_t> rows_file = reader(kRowsFile);
  if (actions_file.empty() || rows_file.empty()) {
    if (error != nullptr) error->clear();
    return false;
  }
  effects.clear();
  action_effect.fill(0);
  action_flags.fill(0);
  const auto fail = [&](std::string message) {
    effects.clear();
    if (error != nullptr) *error = std::move(message);
    return false;
  };
  const auto text = [](const std::vector<std::uint8_t>& bytes) {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  };

  // Every message names the file and the line it comes from, so that a modder can find it.
  const auto at_line = [](const char* file, std::size_t line, const std::string& why) {
    return std::string(file) + ": line " + std::to_string(line) + ": " + why;
  };
  std::string why;
  bool actions_failed = false;
  MisshapenRows odd_actions(kActionsFile, 3);
  read_csv(text(actions_file), [&](CsvRow& row, std::size_t line) {
    if (actions_failed || row[0] == "action" || !odd_actions.fits(row, line)) return;
    std::int32_t v[3];
    if (!row_numbers(row, v, &why)) {
      actions_failed = true;
      why = at_line(kActionsFile, line, why);
    } else if (v[0] < 0 || v[0] > 255) {
      actions_failed = true;
      why = at_line(kActionsFile, line, "effect action out of range");
    } else {
      action_effect[static_cast<std::size_t>(v[0])] = v[1];
      action_flags[static_cast<std::size_t>(v[0])] = v[2];
    }
  });
  if (actions_failed) return fail(why);
  odd_actions.report(warnings);

  // Frames an effect's sheet has room for, from its header, learnt before the effect's first
  // row grows it: a short table naming a far frame must not allocate for a sheet that cannot
  // hold it. A sheet without a readable header is left to the decoder's own message below.
  std::map<int, std::uint64_t> sheet_frames;
  // The rows are kept as read and the frames made only once every row is in: the frames the
  // rows claim together are held to the cap before any is allocated.
  struct PendingRow {
    int effect;
    int frame;
    int first;
    int last;
    GbEffectRow row;
  };
  std::vector<PendingRow> pending;
  std::map<int, std::size_t> frames_of;
  std::int64_t all_frames = 0;
  bool rows_failed = false;
  std::string row_error;
  MisshapenRows odd_rows(kRowsFile, 11);
  read_csv(text(rows_file), [&](CsvRow& row, std::size_t line) {
    if (rows_failed || row[0] == "effect" || !odd_rows.fits(row, line)) return;
    std::int32_t v[11];
    const auto refuse = [&](const std::string& reason) {
      rows_failed = true;
      row_error = at_line(kRowsFile, line, reason);
    };
    if (!row_numbers(row, v, &why)) return refuse(why);
    const auto [effect, frame, first, last] = std::array{v[0], v[1], v[2], v[3]};
    if (effect < 1 || effect > 255 || frame < 0 || frame >= kEffectMaxFrames || first < 0 ||
        last > GbEffectFrame::kRows - 1 || first > last) {
      return refuse(kRowsRange);
    }
    auto room = sheet_frames.find(effect);
    if (room == sheet_frames.end()) {
      const std::optional<std::uint32_t> height = declared_height(reader(sheet_name(effect)));
      const std::uint64_t frames =
          height ? std::uint64_t{kEffectFramesPerBand} * (*height / GbEffectFrame::kRows)
                 : std::uint64_t{kEffectMaxFrames};
      room = sheet_frames.emplace(effect, frames).first;
    }
    if (static_cast<std::uint64_t>(frame) >= room->second) {
      return refuse(std::string(kAtlasDimensions) + ": " + sheet_name(effect) + " holds " +
                    std::to_string(room->second) + " frames");
    }
    std::size_t& frames = frames_of[effect];
    const auto wanted = static_cast<std::size_t>(frame) + 1;
    if (frames < wanted) {
      all_frames += static_cast<std::int64_t>(wanted - frames);
      if (all_frames > kEffectsMaxFrames) return refuse(kRowsRange);
      frames = wanted;
    }
    pending.push_back({effect,
                       frame,
                       first,
                       last,
                       {v[4],
                        v[5],
                        v[6],
                        {static_cast<std::uint8_t>(v[7]), static_cast<std::uint8_t>(v[8]),
                         static_cast<std::uint8_t>(v[9]), static_cast<std::uint8_t>(v[10])}}});
  });
  if (rows_failed) return fail(row_error);
  odd_rows.report(warnings);
  for (const auto& [effect, frames] : frames_of) effects[effect].frames.resize(frames);
  for (const PendingRow& p : pending) {
    GbEffectFrame& target = effects[p.effect].frames[static_cast<std::size_t>(p.frame)];
    for (int r = p.first; r <= p.last; ++r) target.rows[static_cast<std::size_t>(r)] = p.row;
  }

  // Sheets are as tall as the effect needs; the reader's own limit bounds what a decode takes.
  constexpr std::uint64_t kSheetMaxPixels =
      std::uint64_t{kEffectSheetWidth} * static_cast<std::uint64_t>(kPngMaxSide);
  for (auto& [number, effect] : effects) {
    IndexedImage sheet;
    std::string message;
    if (!decode_indexed_png(reader(sheet_name(number)), kGreysKeyFirst, &sheet, kSheetMaxPixels,
                            &message)) {
      // The effects decoded so far stay; this one and the later ones keep their rows.
      if (error != nullptr) *error = sheet_name(number) + ": " + message;
      return false;
    }
    const std::size_t n = effect.frames.size();
    const std::size_t bands = (n + kEffectFramesPerBand - 1) / kEffectFramesPerBand;
    if (sheet.width != kEffectSheetWidth ||
        static_cast<std::size_t>(sheet.height) < GbEffectFrame::kRows * bands) {
      return fail(sheet_name(number) + ": " + kAtlasDimensions);
    }
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t x0 = GbEffectFrame::kWidth * (k % kEffectFramesPerBand);
      const std::size_t y0 = GbEffectFrame::kRows * (k / kEffectFramesPerBand);
      std::uint8_t* out = effect.frames[k].pixels.data();
      for (std::size_t y = 0; y < GbEffectFrame::kRows; ++y) {
        std::copy_n(sheet.pixels.data() + (y0 + y) * kEffectSheetWidth + x0, GbEffectFrame::kWidth,
                    out + y * GbEffectFrame::kWidth);
      }
    }
  }
  return true;
}

bool read_title_picture(const std::vector<std::uint8_t>& png, std::vector<std::uint16_t>* words,
                        std::string* error) {
  IndexedImage sheet;
  if (!decode_sheet(png, kGreys, &sheet, error)) return false;
  if (sheet.width != kTitleWidth || sheet.height != kTitleHeight) {
    if (error != nullptr) *error = "title: 224 x 144";
    return false;
  }
  words->assign(sheet.pixels.size(), 0);
  for (std::size_t i = 0; i < words->size(); ++i) (*words)[i] = kTitleGreys[sheet.pixels[i] & 3];
  return true;
}

}  // namespace tamrok::game::gb
