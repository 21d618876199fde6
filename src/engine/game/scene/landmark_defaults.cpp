// The built-in landmark table: what the world view stands up before any file is loaded, and the
// content of "materials/landmarks.csv" in the resource archive. Its order is the order of the
// defaults file's rows, and so of the bytes its digest covers: changing anything here makes
// every untouched stored file follow the new defaults through `refresh`.

#include <initializer_list>
#include <string>

#include "game/scene/landmark_tags.h"

namespace tamrok::game {
namespace {

// Maps without a case fall through to 36, so a map with another tileset needs its own case before
// it is used in the tables below.
int tileset_of_map(int map) {
  switch (map) {
    case 88:
      return 15;
    case 102:
      return 22;
    case 122:
    case 199:
      return 30;
    default:
      return 36;  // 136 and 24
  }
}

// One map cell and the metatile expected there; named() gives each of them mirror 0.
struct Spot {
  int x, y, metatile;
};

struct Named {
  // Must start with the map number followed by a '-': named() reads the number from it and
  // copy_to_map() replaces everything before the first '-'.
  const char* id;
  const char* kind;
  // One row below the lowest cell: the tower of map 88 has cells down to y 12 and so a base row of
  // 13. The constructor does not check this, but loading the written table does.
  int base_row;
  // Must be less than the number of rows from the topmost cell to the base row; a tower with cells
  // at y 10 to 12 allows 0 to 2.
  int shaft_row;
  bool enabled;
  std::initializer_list<Spot> cells;
  // Metatile numbers, not positions; each is written as a "cutout" row ahead of the landmark's
  // cells.
  std::initializer_list<int> cutouts;
};

// Fields that an entry does not give, such as extra_shaft_rows, keep the defaults of Landmark.
Landmark named(const Named& entry) {
  Landmark landmark;
  landmark.id = entry.id;
  landmark.kind = entry.kind;
  // The conversion stops at the first character that is not a digit, so "88-the-tower" gives 88.
  // An id without a leading number throws.
  landmark.map = std::stoi(landmark.id);  // ids begin with their map number
  landmark.tileset = tileset_of_map(landmark.map);
  landmark.base_row = entry.base_row;
  landmark.shaft_row = entry.shaft_row;
  landmark.enabled = entry.enabled;
  for (const Spot& spot : entry.cells) landmark.cells.push_back({spot.x, spot.y, spot.metatile, 0});
  landmark.cutouts.assign(entry.cutouts.begin(), entry.cutouts.end());
  return landmark;
}

// The named landmarks, in the order the table lists them.
const Named kMap88[] = {
    {"88-the-tower", "tower", 13, 1, true, {{12, 10, 49}, {12, 11, 50}, {12, 12, 54}}, {}},
    {"88-blue-castle",
     "castle",
     15,
     0,
     true,
     {{44, 13, 59}, {45, 13, 60}, {44, 14, 61}, {45, 14, 62}},
     {}},
    {"88-forest-castle",
     "castle",
     31,
     0,
     true,
     {{35, 29, 83}, {36, 29, 84}, {35, 30, 85}, {36, 30, 86}},
     {}},
    {"88-town", "town", 33, 0, true, {{30, 31, 87}, {31, 31, 88}, {30, 32, 89}, {31, 32, 90}}, {}},
    {"88-southern-castle",
     "castle",
     46,
     0,
     true,
     {{25, 44, 104}, {26, 44, 105}, {25, 45, 108}, {26, 45, 109}},
     {}},
    {"88-eastern-town", "town", 49, 0, true, {{53, 48, 110}, {54, 48, 111}}, {}},
    {"88-mountain-cave", "other", 54, 0, false, {{38, 53, 120}}, {}},
};

// A landmark of one cell has a base row of y + 1, as with the cave at 28, 32 and its base row 33.
const Named kMap102[] = {
    {"102-the-tower", "tower", 52, 1, true, {{10, 49, 64}, {10, 50, 65}, {10, 51, 66}}, {}},
    {"102-northern-palace", "castle", 13, 0, true, {{55, 12, 33}}, {}},
    {"102-island-shrine", "other", 31, 0, true, {{55, 30, 57}}, {}},
    {"102-southern-gate", "other", 55, 0, true, {{19, 54, 68}}, {}},
    {"102-underwater-palace",
     "other",
     17,
     0,
     false,
     {{11, 14, 38},
      {12, 14, 39},
      {13, 14, 40},
      {11, 15, 47},
      {12, 15, 48},
      {13, 15, 49},
      {11, 16, 50},
      {12, 16, 51},
      {13, 16, 52}},
     {}},
    {"102-cave-28-32", "other", 33, 0, true, {{28, 32, 58}}, {}},
    {"102-cave-35-33", "other", 34, 0, true, {{35, 33, 58}}, {}},
    {"102-cave-18-39", "other", 40, 0, true, {{18, 39, 58}}, {}},
    {"102-cave-28-40", "other", 41, 0, true, {{28, 40, 58}}, {}},
    {"102-cave-31-41", "other", 42, 0, true, {{31, 41, 58}}, {}},
    {"102-cave-23-43", "other", 44, 0, true, {{23, 43, 58}}, {}},
    {"102-cave-18-48", "other", 49, 0, true, {{18, 48, 58}}, {}},
    {"102-cave-25-51", "other", 52, 0, true, {{25, 51, 58}}, {}},
};

// The constructor repeats these entries under map 199, so an edit here changes both maps.
const Named kMap122[] = {
    {"122-the-tower", "tower", 56, 1, true, {{53, 53, 17}, {53, 54, 44}, {53, 55, 45}}, {13}},
    {"122-forest-town", "town", 57, 0, true, {{39, 56, 48}}, {}},
    {"122-forest-shrine", "other", 35, 0, true, {{31, 34, 47}}, {}},
    {"122-mountain-cave", "other", 37, 0, true, {{37, 36, 19}}, {}},
};

// Repeated under map 24 together with the ruined blocks.
const Named kMap136[] = {
    {"136-tokyo-tower",
     "tokyo_tower",
     52,
     0,
     true,
     {{35, 49, 109}, {35, 50, 110}, {35, 51, 113}},
     {}},
};

// Kept apart from kMap102 because the constructor adds them after the blocks of map 136. Moving
// them into the first list would change the row order and with it the digest.
const Named kMap102Late[] = {
    {"102-palm-53-53", "other", 54, 0, true, {{53, 53, 53}}, {}},
    {"102-bush-52-10", "other", 11, 0, true, {{52, 10, 29}}, {}},
};

// The ruined blocks of map 136: rectangles of map cells, row by row from the top.
struct Block {
  // Both ends are inclusive, so {54, 54, 8, 8} is a single cell.
  int x0, x1, y0, y1;
};

// The top-left corner becomes part of the id, so no two blocks may share one. Blocks may not
// overlap either, because a load refuses two landmarks on the same map cell even when they are
// disabled.
const Block kRuinedBlocks[] = {
    {27, 28, 3, 6},   {31, 34, 3, 6},   {37, 39, 3, 6},   {41, 44, 3, 6},   {46, 50, 3, 6},
    {58, 59, 3, 6},   {54, 54, 8, 8},   {27, 28, 9, 12},  {31, 34, 9, 12},  {37, 39, 9, 11},
    {41, 44, 9, 12},  {46, 50, 9, 12},  {58, 59, 9, 12},  {3, 3, 11, 11},   {19, 22, 14, 17},
    {25, 28, 14, 17}, {31, 34, 14, 17}, {37, 37, 14, 14}, {41, 44, 14, 17}, {19, 22, 19, 22},
    {25, 28, 19, 22}, {31, 34, 19, 22}, {8, 10, 25, 33},  {13, 16, 25, 33}, {19, 22, 25, 33},
    {25, 28, 25, 30}, {31, 34, 25, 33}, {37, 39, 28, 30}, {40, 40, 28, 28}, {41, 44, 29, 33},
    {46, 47, 29, 33}, {38, 38, 32, 32}, {51, 51, 32, 32}, {8, 10, 36, 41},  {13, 16, 36, 41},
    {25, 28, 36, 41}, {31, 34, 36, 41}, {37, 39, 36, 41}, {41, 44, 36, 41}, {46, 47, 36, 41},
    {54, 54, 36, 36}, {18, 18, 41, 41}, {8, 10, 43, 46},  {13, 16, 43, 46}, {19, 22, 43, 46},
    {25, 28, 43, 46}, {31, 34, 43, 46}, {37, 39, 43, 46}, {41, 44, 43, 46}, {46, 47, 43, 46},
    {8, 10, 48, 51},  {13, 16, 48, 51}, {19, 22, 48, 51}, {25, 28, 48, 51}, {41, 44, 48, 51},
    {46, 47, 48, 51}, {32, 32, 49, 49}, {12, 12, 52, 52}, {51, 51, 52, 52}, {46, 46, 53, 62},
    {8, 8, 54, 54},   {10, 10, 54, 54}, {13, 16, 54, 57}, {19, 22, 54, 57}, {25, 28, 54, 57},
    {31, 34, 54, 57}, {41, 43, 54, 57}, {7, 7, 55, 55},   {9, 9, 55, 55},   {8, 8, 56, 56},
    {10, 10, 56, 56}, {37, 39, 56, 57}, {7, 7, 57, 57},   {9, 9, 57, 57},   {1, 4, 59, 61},
    {7, 10, 59, 61},  {13, 16, 59, 61}, {19, 22, 59, 61}, {25, 28, 59, 61}, {31, 34, 59, 61},
    {37, 39, 59, 61}, {41, 43, 59, 61},
};

// Two blocks are not full rectangles: 19-25 has no cells at x 22, y 31-33, and 37-28 none at
// x 39, y 28.
bool missing_cell(const Block& block, int x, int y) {
  // The block is recognised by its corner alone, so moving that corner in the table means changing
  // it here as well. Here 4 columns by 9 rows lose three cells, which leaves 33.
  if (block.x0 == 19 && block.y0 == 25) return x == 22 && y >= 31 && y <= 33;
  if (block.x0 == 37 && block.y0 == 28) return x == 39 && y == 28;
  return false;
}

// Builds the id from the corner, so {27, 28, 3, 6} becomes "136-ruined-block-27-3" with base row 7
// and eight cells.
Landmark ruined_block(const Block& block) {
  Landmark landmark;
  landmark.id = "136-ruined-block-" + std::to_string(block.x0) + "-" + std::to_string(block.y0);
  landmark.kind = "town";
  landmark.map = 136;
  landmark.tileset = tileset_of_map(136);
  landmark.base_row = block.y1 + 1;
  landmark.enabled = false;
  for (int y = block.y0; y <= block.y1; ++y) {
    for (int x = block.x0; x <= block.x1; ++x) {
      // The metatiles the map shows in these cells are not known to this build; the blocks are
      // disabled, and an untouched file follows once they are filled in here.
      if (!missing_cell(block, x, y)) landmark.cells.push_back({x, y, 0, 0});
    }
  }
  return landmark;
}

// A landmark of a world shown again under another map number.
Landmark copy_to_map(Landmark landmark, int map) {
  // Turns "122-the-tower" into "199-the-tower"; an id without a '-' would throw here. The tileset
  // is carried over unchanged, which fits because tileset_of_map gives the same value for 122 and
  // 199, and for 136 and 24.
  landmark.id = std::to_string(map) + landmark.id.substr(landmark.id.find('-'));
  landmark.map = map;
  return landmark;
}

// The tileset follows from the map, so a ground entry cannot disagree with the landmarks of its
// map.
void add_ground(std::vector<LandmarkGround>& ground, int map,
                std::initializer_list<int> metatiles) {
  for (const int metatile : metatiles) ground.push_back({map, tileset_of_map(map), metatile});
}

}  // namespace

// Fills the ground list, then the landmarks map by map, then the copies for maps 199 and 24. The
// positions noted on the way mark which landmarks to copy. csv() writes both lists in this order,
// so the sequence of these loops is part of the digest.
LandmarkTags::LandmarkTags() {
  add_ground(ground, 88, {36, 38, 39, 40, 41, 42, 44, 45, 46, 48, 114});
  add_ground(ground, 102, {5, 6, 7, 8, 26});
  add_ground(ground, 122, {4, 37});
  add_ground(ground, 199, {4, 37});
  add_ground(ground, 136, {48, 66, 71});
  add_ground(ground, 24, {48, 66, 71});

  for (const Named& entry : kMap88) landmarks.push_back(named(entry));
  for (const Named& entry : kMap102) landmarks.push_back(named(entry));
  const std::size_t world_122 = landmarks.size();
  for (const Named& entry : kMap122) landmarks.push_back(named(entry));
  const std::size_t world_136 = landmarks.size();
  for (const Named& entry : kMap136) landmarks.push_back(named(entry));
  for (const Block& block : kRuinedBlocks) landmarks.push_back(ruined_block(block));
  const std::size_t world_136_end = landmarks.size();
  for (const Named& entry : kMap102Late) landmarks.push_back(named(entry));

  // Works by index because push_back may move the vector's storage. copy_to_map takes its landmark
  // by value, so the source is copied before the vector grows.
  for (std::size_t i = world_122; i < world_136; ++i) {
    landmarks.push_back(copy_to_map(landmarks[i], 199));
  }
  // The end was noted before the late entries of map 102, which keeps them and the copies for 199
  // out of this range.
  for (std::size_t i = world_136; i < world_136_end; ++i) {
    landmarks.push_back(copy_to_map(landmarks[i], 24));
  }
}

}  // namespace tamrok::game
