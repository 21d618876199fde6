// The graphics swap's sheets and tables: each loader converts into locals and moves them in only
// after its last check, so a failed load keeps the art loaded before.

#include <optional>
#include <string>
#include <utility>

#include "game/gb/gb_effect_files.h"
#include "game/gb/gb_layout.h"
#include "game/gb/gfx_swap.h"
#include "game/gb/gfx_swap_input.h"
#include "game/text/csv.h"

namespace tamrok::game {
namespace {

using gb::loose_number;

// Font sheet value → handheld colour number; magenta (4) counts as white.
constexpr std::array<std::uint8_t, 4> kShadeIndex = {10, 8, 7, 2};
// Hand sheet value → the cursor's handheld colour number.
constexpr std::array<std::uint8_t, 4> kCursorColours = {0, 2, 12, 1};

// A palette PNG with more entries than the sheet's palette delivers indices above it; every
// sheet of four values reduces them alike.
std::uint8_t two_bits(std::uint8_t value) {
  // Keeps the low two bits, so an index of 6 becomes 2 and the result fits four-entry tables.
  return value & 3;
}

// The row is counted from 1 with the header as row 1, so the first data row (index 1) is reported
// as row 2.
std::string row_out_of_range(const char* table, std::size_t row) {
  return std::string(table) + ": row " + std::to_string(row + 1) + " out of range";
}

// Returns false so a loader can report and leave in one statement; `error` is written
// unconditionally and must not be null.
bool fail(std::string* error, std::string message) {
  *error = std::move(message);
  return false;
}

// A table from type (0-255) to a value: a header "type" and `column`, then rows of at least two
// cells (shorter rows skipped), both read loosely; `fits` judges a value that is not negative.
// Types without a row map to -1; a later row for a type overwrites.
template <typename Fits>
bool type_table(const std::string& csv, const std::string& table, const char* column, Fits fits,
                std::array<std::int32_t, 256>* types, std::string* error) {
  const std::vector<CsvRow> rows = parse_csv(csv);
  if (!gb::header_is(rows, {"type", column}, false)) {
    return fail(error, table + ": needs type," + column + " columns");
  }
  // From here on a failure leaves the table partly filled, which is why callers pass a local array
  // and copy it only on success.
  types->fill(-1);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    if (rows[i].size() < 2) continue;
    const std::int64_t type = loose_number(rows[i][0]);
    const std::int64_t value = loose_number(rows[i][1]);
    // `fits` comes last, so it sees only values already known not to be negative.
    if (type < 0 || type > 255 || value < 0 || !fits(value)) {
      return fail(error, row_out_of_range(table.c_str(), i));
    }
    (*types)[static_cast<std::size_t>(type)] = static_cast<std::int32_t>(value);
  }
  return true;
}

// A 16 × 16 sheet as a sprite tile group of its values through `value`.
template <typename Value>
bool single_sprite(const GfxSwap::Bytes& png, const char* size_message, GfxSwap::TileGroup* out,
                   std::string* error, Value value) {
  IndexedImage sheet;
  // `out` is written only once both the decoding and the size check have passed.
  if (!gb::decode_sheet(png, gb::kKeyedSpriteGreys, &sheet, error)) return false;
  if (sheet.width != 16 || sheet.height != 16) return fail(error, size_message);
  gb::pack_tile_group(sheet.pixels.data(), 16, 0, 0, out->data(), value);
  return true;
}

}  // namespace

bool GfxSwap::add_sprites(const Bytes& png, const std::string& csv, std::string* error) {
  IndexedImage sheet;
  if (!gb::decode_sheet(png, gb::kKeyedSpriteGreys, &sheet, error)) return false;
  // Zero height needs its own test, since 0 is also a multiple of 16.
  if (sheet.width != 64 || sheet.height == 0 || sheet.height % 16 != 0) {
    return fail(error, "sprites: 64 px wide (4 poses), 16 px per sprite");
  }
  const int rows = sheet.height / 16;
  // One sprite takes 4 poses of 16 x 16 pixels at a byte each, 1024 bytes.
  Bytes pixels(static_cast<std::size_t>(rows) * 1024);
  for (int r = 0; r < rows; ++r) {
    for (int p = 0; p < 4; ++p) {
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
          // Regroups the sheet so that each pose's 256 pixels lie together. Sprite 1, pose 2, y 3,
          // x 5 goes to 1024 + 512 + 48 + 5 = 1589 and comes from (16 + 3) * 64 + 32 + 5 = 1253.
          pixels[static_cast<std::size_t>(1024 * r + 256 * p + 16 * y + x)] =
              two_bits(sheet.pixels[static_cast<std::size_t>((16 * r + y) * 64 + 16 * p + x)]);
        }
      }
    }
  }
  std::array<std::int32_t, 256> types;
  // Each type must name a sprite row the sheet really has, so a stored row can index the pixels
  // without a further bound check.
  if (!type_table(
          csv, "sprite types", "gb", [rows](std::int64_t row) { return row < rows; }, &types,
          error)) {
    return false;
  }
  sprites = std::move(pixels);
  sprite_rows = types;
  field_sprite_rows.fill(-1);
  // Makes this instance the active one; while no machine is served yet, only the session's shared
  // hooks are set.
  install_hooks();
  return true;
}

bool GfxSwap::add_objects(const Bytes& png, const std::string& csv, std::string* error) {
  IndexedImage sheet;
  if (!gb::decode_sheet(png, gb::kKeyedSpriteGreys, &sheet, error)) return false;
  if (sheet.width != 128 || sheet.height == 0 || sheet.height % 16 != 0) {
    return fail(error, "objects: 128 px wide, 16 px per row");
  }
  const std::vector<CsvRow> table = parse_csv(csv);
  if (!gb::header_is(table, {"set", "row", "poses"}, true)) {
    return fail(error, "objects: needs set,row,poses columns");
  }
  std::map<int, std::vector<TileGroup>> sets;
  for (std::size_t i = 1; i < table.size(); ++i) {
    // Stricter than the type tables: a row with too few or too many cells fails the whole load
    // instead of being skipped.
    if (table[i].size() != 3) return fail(error, "objects: needs three integers");
    std::array<int, 3> cells{};
    for (std::size_t c = 0; c < 3; ++c) {
      const std::optional<std::int64_t> value = gb::strict_number(table[i][c]);
      if (!value || *value < 0 || *value > 255) return fail(error, "objects: invalid integer");
      cells[c] = static_cast<int>(*value);
    }
    const auto [set, row, poses] = cells;
    // Eight poses of 16 px fill the 128 px width, so the limit keeps packing inside the row. A
    // repeated set is an error here, whereas a type table lets the later row win.
    if (row >= sheet.height / 16 || poses < 1 || poses > 8 || sets.count(set) != 0) {
      return fail(error, "objects: invalid row, pose count or duplicate set");
    }
    std::vector<TileGroup>& groups = sets[set];
    groups.resize(static_cast<std::size_t>(poses));
    for (int p = 0; p < poses; ++p) {
      // Pose p of a row starts at (16 * p, 16 * row): pose 3 of row 2 is packed from (48, 32).
      gb::pack_tile_group(sheet.pixels.data(), 128, 16 * p, 16 * row,
                          groups[static_cast<std::size_t>(p)].data(), two_bits);
    }
  }
  // The new sets replace the earlier ones as a whole; nothing is merged.
  object_sets = std::move(sets);
  install_hooks();
  return true;
}

bool GfxSwap::add_corpse(const Bytes& png, std::string* error) {
  TileGroup tiles{};
  if (!single_sprite(png, "corpse: needs a 16x16 sprite", &tiles, error, two_bits)) return false;
  corpse_tiles = tiles;
  corpse_loaded = true;
  install_hooks();
  return true;
}

bool GfxSwap::add_hand(const Bytes& png, std::string* error) {
  TileGroup tiles{};
  // The mask keeps the index inside the four colours: a sheet value of 5 reads entry 1, colour 2.
  const auto cursor = [](std::uint8_t value) { return kCursorColours[value & 3]; };
  if (!single_sprite(png, "hand: 16 x 16", &tiles, error, cursor)) return false;
  hand_tiles = tiles;
  hand_loaded = true;
  install_hooks();
  return true;
}

bool GfxSwap::add_font(const Bytes& png, std::string* error) {
  IndexedImage sheet;
  if (!gb::decode_sheet(png, gb::kGreysKeyLast, &sheet, error)) return false;
  // This size gives 16 x 14 cells of 8 x 8, the 224 codes of the loop below. It is the last check,
  // so the glyphs can go straight into the members.
  if (sheet.width != 128 || sheet.height != 112) {
    return fail(error, "font: 128 x 112 (codes 0x00-0xDF, 16 a row)");
  }
  for (int c = 0; c < 224; ++c) {
    const int x0 = 8 * (c % 16);
    const int y0 = 8 * (c / 16);
    // The top left pixel decides whether the code has a glyph: a value of 4 or more there marks
    // the cell as having none.
    font_glyphs[static_cast<std::size_t>(c)] =
        sheet.pixels[static_cast<std::size_t>(y0 * 128 + x0)] < 4;
    // Each tile takes 32 bytes. The mask turns magenta's 4 into 0, which gives it the same colour
    // as white.
    gb::pack_tile(sheet.pixels.data(), 128, x0, y0, &font_tiles[static_cast<std::size_t>(32 * c)],
                  [](std::uint8_t value) { return kShadeIndex[value & 3]; });
  }
  font_loaded = true;
  return true;
}

bool GfxSwap::add_monsters(const Bytes& png, const std::string& pics_csv,
                           const std::string& types_csv, std::string* error) {
  IndexedImage sheet;
  if (!gb::decode_sheet(png, gb::kGreysKeyFirst, &sheet, error)) return false;
  if (sheet.width != 512 || sheet.height % 64 != 0) {
    return fail(error, "monsters: 512 px wide (8 cells of 64 x 64 a row)");
  }
  const std::vector<CsvRow> pic_rows = parse_csv(pics_csv);
  if (!gb::header_is(pic_rows, {"pic", "width", "height"}, false)) {
    return fail(error, "monster pics: needs pic,width,height columns");
  }
  std::map<int, Pic> pics;
  for (std::size_t i = 1; i < pic_rows.size(); ++i) {
    if (pic_rows[i].size() < 3) continue;
    const std::int64_t pic = loose_number(pic_rows[i][0]);
    const std::int64_t width = loose_number(pic_rows[i][1]);
    const std::int64_t height = loose_number(pic_rows[i][2]);
    // The picture's whole 64 px cell must lie on the sheet: pic 10 is in the second row and needs
    // a height of at least 128. Width and height count 8 px tiles, so 8 is a full cell.
    if (pic < 0 || 64 * (pic / 8) + 64 > sheet.height || width < 1 || width > 8 || height < 1 ||
        height > 8) {
      return fail(error, row_out_of_range("monster pics", i));
    }
    Pic picture{static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), {}};
    const int columns = 8 * picture.width;
    const int lines = 8 * picture.height;
    picture.pixels.resize(static_cast<std::size_t>(columns * lines));
    const std::int64_t x0 = 64 * (pic % 8);
    const std::int64_t y0 = 64 * (pic / 8);
    for (int y = 0; y < lines; ++y) {
      for (int x = 0; x < columns; ++x) {
        // Five values are kept here, 0 to 4, so the remainder replaces the two-bit mask of the
        // other sheets, which would fold 4 into 0.
        picture.pixels[static_cast<std::size_t>(y * columns + x)] = static_cast<std::uint8_t>(
            sheet.pixels[static_cast<std::size_t>((y0 + y) * 512 + x0 + x)] % 5);
      }
    }
    // A later row for the same pic replaces the earlier one.
    pics[static_cast<int>(pic)] = std::move(picture);
  }
  std::array<std::int32_t, 256> ids;
  // The bound comes before the narrowing cast, so a huge number cannot wrap round to the key of a
  // loaded picture.
  const auto loaded = [&pics](std::int64_t pic) {
    return pic <= INT32_MAX && pics.count(static_cast<int>(pic)) != 0;
  };
  // Runs after the pictures are built, because each type must refer to one of them.
  if (!type_table(types_csv, "monster types", "pic", loaded, &ids, error)) return false;
  // Pictures and ids are replaced together, so no stored id points to a picture missing from the
  // map.
  monster_pics = std::move(pics);
  monster_pic_ids = ids;
  install_hooks();
  return true;
}

bool GfxSwap::add_title(const Bytes& png, std::string* error) {
  std::vector<std::uint16_t> words;
  // The words go into a local first, so a picture that fails to read leaves the current title in
  // place.
  if (!gb::read_title_picture(png, &words, error)) return false;
  title_picture = std::move(words);
  return true;
}

}  // namespace tamrok::game
