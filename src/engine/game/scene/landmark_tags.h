#pragma once

// The landmarks of the world maps: the towers, castles, towns, shrines and caves that the world
// view stands upright instead of leaving them flat on the ground plane, and the metatiles that
// count as bare ground around them. The table starts with built-in defaults and is stored as
// "materials/landmarks.csv", whose first line carries a digest of the rest: an untouched
// defaults file follows the defaults of the running build through `refresh`, while a file
// somebody edited stays theirs. Mods may supply the file; `load` validates it where it enters.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tamrok::game {

// One map cell of a landmark and the metatile it must show, placed with this mirror code
// (bit 0 left-right, bit 1 top-bottom).
struct LandmarkCell {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t metatile = 0;
  std::int32_t mirror = 0;

  bool operator==(const LandmarkCell&) const = default;
};

// On this map, drawn with this tileset, the metatile is bare ground.
struct LandmarkGround {
  std::int32_t map = 0;
  std::int32_t tileset = 0;
  std::int32_t metatile = 0;

  bool operator==(const LandmarkGround&) const = default;
};

struct Landmark {
  Landmark() = default;
  Landmark(const Landmark&) = default;
  Landmark(Landmark&&) = default;
  Landmark& operator=(const Landmark&) = default;
  Landmark& operator=(Landmark&&) = default;
  ~Landmark() = default;

  std::string id;    // letters, digits, "_" and "-"
  std::string kind;  // "town", "tower", "castle", "other", "tokyo_tower"
  std::int32_t map = 0;
  std::int32_t tileset = 0;
  std::int32_t base_row = 0;  // the row it stands on: one below its lowest cell
  // How much longer than its cells a tower's picture is, in map rows; -1: the world view
  // chooses. Only towers have one.
  float extra_shaft_rows = 0;
  std::int32_t shaft_row = 0;  // counted from the top cell row
  bool enabled = false;
  std::vector<LandmarkCell> cells;
  std::vector<std::int32_t> cutouts;  // further metatiles whose colours count as ground

  bool operator==(const Landmark&) const = default;
};

// The world maps that may carry landmarks: 74, 88, 102, 122, 136, and 199 and 24, which show
// the worlds of 122 and 136 again.
bool is_world_map(int map);

// 64-bit FNV-1a over bytes, from the given start value.
std::uint64_t fnv1a_64(std::string_view bytes, std::uint64_t start);

class LandmarkTags {
 public:
  // The file's first line before the digest.
  static constexpr std::string_view kDigestPrefix = "# tamrok-landmarks-defaults=";
  // The digest's start value: never to be changed, or every untouched file would count as
  // edited for good. It differs from the FNV offset basis on purpose.
  static constexpr std::uint64_t kDigestStart = 0x74616d726f6b6c6dull;  // "tamroklm"
  // Data rows a file may hold.
  static constexpr std::size_t kMaxRows = 16384;

  // The built-in defaults, generation 1.
  LandmarkTags();
  ~LandmarkTags() = default;

  // True when the ground list holds exactly this entry.
  bool plain(int map, int tileset, int metatile) const;

  // The file text: the digest line, the header, the ground lines, then per landmark its cutout
  // lines and its cell lines.
  std::string csv() const;

  // A stored file text that is an untouched defaults file (its digest line matches the rest)
  // comes back as this table's `csv`, kept false; any other text comes back unchanged, kept
  // true.
  std::string refresh(const std::string& text, bool* kept) const;

  // Replaces the landmarks and ground entries by those of a file text and advances
  // generation. False, with the fault's message in *error when error is not null, changes
  // nothing.
  bool load(const std::string& text, std::string* error);

  std::uint64_t generation = 1;  // advanced by every successful load
  std::vector<Landmark> landmarks;
  std::vector<LandmarkGround> ground;
};

}  // namespace tamrok::game
