#pragma once

// The graphics swap of the "GB" level: the Game Boy edition's art held in memory, read back from
// the "gb" archive's files. Every loader checks its sheet's size and its tables' headers and
// values and either replaces its members wholesale or changes nothing and says why in *error,
// starting with the kind of file, so that a bad mod sheet only leaves that sheet's art out.
//
// Pixel forms: a sprite tile group is a 16 × 16 picture as four packed 8 × 8 tiles (top-left,
// top-right, bottom-left, bottom-right), each 8 rows of 4 bytes with the left pixel in the high
// nibble, the handheld's packed 4-bit tile format. Sheet values are the palette indices of the
// sheet's palette (sprites: 0 transparent, 1 white, 2 light grey, 3 black).

#include <array>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "emu/display/display.h"
#include "game/gb/gb_battle_effects.h"
#include "game/gb/gb_intro.h"
#include "game/runtime/hooks.h"
#include "game/runtime/session_parts.h"

namespace tamrok::emu {
class Wsc;
}

namespace tamrok::game {

struct Machine;

class GfxSwap {
 public:
  using Bytes = std::vector<std::uint8_t>;
  using Files = std::map<std::string, Bytes>;
  using TileGroup = std::array<std::uint8_t, 128>;
  // A resource's bytes by name; empty when the file is absent.
  using Reader = std::function<Bytes(const std::string& name)>;
  // A palette swap of the second picture (the machine's own record).
  using PaletteSwapRecord = emu::Display::PaletteSwap;

  static constexpr int kFieldMaps = 211;
  static constexpr int kMaxMetatiles = 128;
  static constexpr int kFieldSpriteSlots = 64;

  // One monster picture: `width` × `height` tiles of 8 × 8, one byte a pixel, rows from the top,
  // values 0 transparent, 1 white, 2 light grey, 3 dark grey, 4 black.
  struct Pic {
    std::int32_t width = 0;
    std::int32_t height = 0;
    Bytes pixels;
  };

  // Pairs (key, metatile index) in strictly increasing key order, searched by bisection so the
  // per-frame field drawing looks cells up without allocating.
  struct Lookup {
    std::vector<std::pair<std::int32_t, std::int32_t>> entries;

    Lookup& operator=(const std::map<int, int>& pairs);
    // Appends when the key is above every key held; false (and nothing changed) otherwise.
    bool append_sorted(int key, int value);
    // The value of `key`, or -1.
    int find(int key) const;
    // Sets the value of `key`, inserting the pair at its sorted place when it is new.
    void set(int key, int value);
  };

  // One field map's Game Boy art. Every index held is below metatiles.size().
  struct Map {
    std::vector<std::array<std::uint8_t, 256>> metatiles;  // 16 × 16 pixels, values 0-3
    std::array<std::int32_t, 256> tile_lookup{};           // handheld metatile → index, or -1
    Lookup cell_list;  // cell key (y & 0xFF) × 256 + (x & 0xFF) → index
    Lookup variants;   // handheld metatile × 32 + attribute type → index

    Map() { tile_lookup.fill(-1); }
    Map(Map&&) = default;
    Map& operator=(Map&&) = default;
    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;
  };

  GfxSwap();
  ~GfxSwap();
  GfxSwap(const GfxSwap&) = delete;
  GfxSwap& operator=(const GfxSwap&) = delete;

  // ---- Sheets and tables ("gb/sprites.png" and so on); `error` is never null.
  bool add_sprites(const Bytes& png, const std::string& csv, std::string* error);
  bool add_objects(const Bytes& png, const std::string& csv, std::string* error);
  bool add_corpse(const Bytes& png, std::string* error);
  bool add_hand(const Bytes& png, std::string* error);
  bool add_font(const Bytes& png, std::string* error);
  bool add_monsters(const Bytes& png, const std::string& pics_csv, const std::string& types_csv,
                    std::string* error);
  bool add_title(const Bytes& png, std::string* error);

  // ---- Field maps.
  // Fills field_maps from the cache at cache_path (empty: no cache) when it holds a sound payload
  // made from these very files, and returns true; otherwise rebuilds every map from `files`,
  // appends "GB field map NNN: ..." to *errors (when given) for each map that fails, writes the
  // cache when none failed, and returns false.
  bool load_field_maps_cached(const Files& files, const std::string& cache_path,
                              std::vector<std::string>* errors);
  // Map m from its four files. False with *error empty when the map has no Game Boy version.
  bool load_field_map(int m, const Reader& reader, std::string* error);
  bool load_field_map(int m, const std::string& folder, std::string* error);
  bool add_map(int m, const Bytes& png, const std::string& lookup_csv, std::string* error);
  bool add_cells(int m, const std::string& cells_csv, std::string* error);
  // "gb/NNN_metatiles.png", "gb/NNN_lookup.csv", "gb/NNN_cells.csv", "gb/NNN_hidden.csv".
  static std::array<std::string, 4> field_map_files(int m);

  // ---- Tiles for the host screens, from the active instance.
  // The first pose of the type's sprite as a sprite tile group with the sheet values unchanged.
  // False, `out` untouched, for a type outside 0-255, no active instance or no sprite row.
  static bool type_sprite_tiles(int type, TileGroup& out);
  // The type's picture as width × height packed tiles in row-major order. False, outputs
  // untouched, for a type outside 0-255, no active instance or no picture.
  static bool monster_picture_tiles(int type, Bytes& out, int& width, int& height);

  // Makes this instance the one the static services answer for and sets its hook targets on
  // the served machine's session (when it serves one). Every loader of art the field and battle
  // draw with calls it on success.
  void install_hooks();
  static GfxSwap* active() { return active_; }
  // The machine whose session the hook targets are set on; set before loading, and by
  // set_enabled. The machine must outlive this instance.
  void serve(emu::Wsc& wsc) { served_ = &wsc; }

  // ---- Switching and the frame.
  // Turns the "GB" level on (a fresh second picture, the hooks and battle handlers installed,
  // one frame run so the first picture is already swapped) or off (the second picture and
  // everything owned in it dropped; the hooks stay and test `enabled`). Nothing when unchanged.
  void set_enabled(emu::Wsc& wsc, bool on);
  // Once per game step: follows a game reset and lets go of a held picture once no battle
  // animation needs it.
  void frame(emu::Wsc& wsc);
  // Whether any Game Boy art is loaded (the shell enables the swap only then).
  bool holds_art() const;
  // Subscribes the eleven battle and field handlers on wsc's session, once per machine.
  void install_battle_hooks(emu::Wsc& wsc);

  // ---- Field cells the game drew, for the field drawing and the world view.
  struct FieldCell {
    std::uint8_t metatile = 0;
    std::int32_t attribute = -1;  // -1 outside the attribute area
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::array<std::uint16_t, 4> words{};  // screen-1 words: top-left, top-right, bottom-...
    std::array<std::uint8_t, 4> same{};    // 1: screen 2 held the same word at address | 0x800
    // The Game Boy metatile the whole-set field found for the cell (-1 none), kept with the
    // metatile, attribute and position it was found from and the round of the map's lookups
    // (CellLookups::round) it was found with; round 0: not found yet.
    std::int32_t gb_metatile = -1;
    std::uint64_t gb_inputs = 0;
    std::uint64_t gb_round = 0;
  };
  // Cell index (y + 8) × 80 + (x + 8) → its four tile words (top-left in the low 16 bits), for
  // the recorded cells that still show their recorded second-bank words on wsc.
  static std::map<int, std::uint64_t> field_world_words(const emu::Wsc& wsc);
  // The same as (cell index, words) pairs in the order the cells were met, into `words`.
  static void field_world_words_into(const emu::Wsc& wsc, FieldWords& words);

  // ---- Hook targets (nothing happens while no instance is active).
  static void field_cell_hook(Machine& m, std::uint16_t address, std::uint8_t metatile,
                              int attribute, int x, int y);
  static void player_hook(Machine& m, std::uint16_t entries);
  static void npc_hook(Machine& m, std::uint16_t record, std::uint16_t entries, std::uint8_t pose);
  static void portrait_hook(Machine& m, int slot, std::uint16_t position);
  static void dissolve_hook(Machine& m, int slot, int value);

  // ---- The field, the player and people (gb_field_drawing.cpp, gb_actors.cpp).
  // A screen word owned outside the whole-map rewrite: the game's word and the one written.
  struct ScreenWord {
    std::uint16_t game_word = 0;
    std::uint16_t written = 0;
  };
  // An actor drawn with Game Boy art, kept until its record, tile or a hook says otherwise.
  struct ActorDraw {
    std::int32_t palette = 8;  // 8-15
    std::int32_t map = 0;      // the map it was drawn on
    std::uint16_t tile = 0;    // first of its four lower-bank tiles
    std::uint16_t entries = 0;
    std::array<std::uint8_t, 16> entry_bytes{};  // its four sprite entries as drawn
    TileGroup gb_tiles{};
    TileGroup game_tiles{};  // the game's tiles at 0x4000 + 32 tile when drawn
  };
  static constexpr std::uint16_t kPlayerKey = 0xD521;

  // The field pass of the frame, also run when a menu re-lays the field.
  void shadow_field(Machine& m);
  // Whether screen 1 shows the field: more than half its words are metatile definition words.
  bool in_field(const emu::Wsc& wsc, const std::vector<std::uint16_t>& definitions) const;
  // The same test with the definition words as a set of 65,536 bits.
  static bool shows_field(const emu::Wsc& wsc, const std::vector<std::uint64_t>& bits);
  static std::vector<std::uint64_t> definition_bits(const std::vector<std::uint16_t>& definitions);
  // Reads the game's metatile definitions (battery RAM 0x11900) into field_derived, making its
  // word set and palettes again when they changed.
  void read_definitions(emu::Wsc& wsc);
  // field_derived's Game Boy words for `map`, made again when the definitions or its lookup
  // changed since they were made.
  const std::vector<std::uint16_t>& field_gb_words(const Map& map);
  // The round of cell_lookups for `map`'s lookups, taking a new one when they changed.
  std::uint64_t cell_lookup_round(const Map& map);
  // The Game Boy metatile of a recorded cell in the whole-set field of `map`, or -1.
  static int whole_set_metatile(const Map& map, const FieldCell& cell);
  void draw_field_sparkle(emu::Wsc& wsc, const Map& map, int number);
  void release_field_sparkle(emu::Wsc& wsc);
  void draw_player(Machine& m, std::uint16_t entries);
  void release_player(emu::Wsc& wsc);
  void draw_npc(Machine& m, std::uint16_t record, std::uint16_t entries, std::uint8_t pose);
  void shadow_npcs(Machine& m);
  // The four actor tiles of a pose of sprite row `row`, values 0-3 (0 transparent).
  TileGroup actor_tiles(int row, int type, int pose) const;
  // Completes the sprite sheet from the cartridge and maps the game's sprite types to its rows.
  void import_field_sprites(const emu::Wsc& wsc);
  // Paints map `number` centred on world pixel (x, y) into a 224 × 144 picture of 12-bit
  // colours; lines above world line `top` repeat the 16-line band starting there.
  void draw_intro_map(int number, int x, int y, std::vector<std::uint16_t>& pixels, int top) const;

  // ---- Font, windows, portraits and icons (gb_palettes.cpp, gb_portraits.cpp).
  struct PortraitSlot {
    bool active = false;
    bool hidden = false;
    std::uint16_t position = 0;  // row high byte, column low byte
    std::int32_t area_width = 0;
    std::int32_t area_height = 0;
    std::vector<std::uint16_t> saved_words;  // the game's area, row-major, when painted
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    Bytes tiles;  // width × height packed tiles
    PaletteSwapRecord swap;
  };
  struct IconSlot {
    std::array<std::uint16_t, 4> words{};
    std::int32_t palette = -1;
  };
  void shadow_font(Machine& m);
  void shadow_hand(Machine& m);
  void shadow_portraits(Machine& m);
  void shadow_party_icons(Machine& m);
  void update_palette_swaps(Machine& m);
  void paint_portrait(Machine& m, int slot, std::uint16_t position);
  void release_portrait(emu::Wsc& wsc, int slot);
  void release_icon(emu::Wsc& wsc, int slot);
  void dissolve_step(Machine& m, int slot, int value);

  // ---- Battle effects (gb_battle_effects.cpp).
  // Takes the "gb/effect_" files and decodes them on a task of their own; returns at once. A
  // failure is one ERROR naming the file's origin (`origins`: member name -> the archive's or
  // the mod's path), the member, its line and the reason; rows skipped for their shape are one
  // WARNING per table, named the same way.
  void preload_battle_effects(Files files, std::map<std::string, std::string> origins = {});
  // Decodes the effect tables and sheets read through `reader`. False with *error (when given)
  // on failure, the message opening with the member's name ("gb/effect_rows.csv: line 4: ...");
  // false with no message, nothing changed, when either table is absent. Rows skipped for their
  // number of cells are told in `warnings`, opening with the member's name too.
  bool load_battle_effects(const Reader& reader, std::string* error,
                           std::vector<std::string>* warnings = nullptr);
  // Waits for the background decoding when it is still running.
  void wait_battle_effects();
  // A battle animation starts: {animation ROM address, palette byte, action item}.
  void begin_battle_effect(Machine& m, const hooks::Args& args);
  // Composes the battlefield picture from the portraits and plays the running effect over it.
  void shadow_battlefield(emu::Wsc& wsc);
  void apply_battle_effect(emu::Wsc& wsc);

  std::future<void> effects_ready;
  std::map<int, GbBattleEffect> battle_effects;
  std::array<std::int32_t, 256> action_effect{};
  // Bit 7: the action plays a Game Boy effect; bit 6: its sprite layer covers every portrait.
  std::array<std::int32_t, 256> action_flags{};
  std::int32_t effect_target = 0;  // RAM 0xDC00 when the effect began
  std::int32_t effect_action = 0;
  std::int32_t effect_frames = 1;  // handheld frames the effect is spread over
  std::uint64_t effect_start = 0;  // the handheld's frame counter when it began

  // ---- Intro captions (gb_intro.cpp).
  GbIntro intro;

  // ---- State of the swap.
  bool enabled = false;
  emu::Wsc* hooked_wsc = nullptr;  // the machine the battle handlers are subscribed on
  std::vector<hooks::Subscription> subscriptions;
  std::uint64_t seen_generation = 0;
  // ROM address of the battle animation in progress, kPartyHitShake while the party-hit shake
  // holds the picture, 0 none.
  std::uint32_t effect_rom = 0;
  bool shake_pending = false;  // the last meter change hit a party member
  bool in_battle = false;
  std::int32_t effect_number = 0;  // the battle effect shown, 0 none
  bool effect_playing = false;
  bool battlefield_painted = false;
  bool player_drawn = false;
  std::map<std::uint16_t, FieldCell> drawn_cells;  // by screen-1 address of the top-left word
  const emu::Wsc* drawn_cells_wsc = nullptr;
  std::int32_t drawn_cells_map = -1;
  std::map<std::uint16_t, ScreenWord> screen_words;  // by address
  std::vector<std::uint16_t> field_tiles;            // 32-byte tiles owned by the per-cell drawing
  std::int32_t uploaded_map = -1;                    // whose metatile set fills the upper bank
  std::uint64_t uploaded_bytes = 0;                  // owned from 0x8000 by that upload
  std::array<std::int32_t, 4> sparkle_slots{-1, -1, -1, -1};
  // What the field pass derives from the game's 1,024 metatile definition words and the map's
  // lookup, kept while both read the same as when it was made: the field test's word set, the
  // palettes the definitions name, and the Game Boy word each definition word turns into.
  struct FieldDerived {
    std::vector<std::uint16_t> definitions;
    std::vector<std::uint64_t> definition_bits;  // bit w: w is a definition word
    std::uint16_t palettes = 0;                  // bit p: a definition names palette p
    std::array<std::int32_t, 256> tile_lookup{};  // the map's lookup the words were made with
    // Per word w: the Game Boy word a screen word w turns into, 0 when it stays the game's
    // (no Game Boy word is 0: they all name palette 6).
    std::vector<std::uint16_t> gb_words;
  };
  FieldDerived field_derived;
  // The map lookups the recorded cells' Game Boy metatiles were last found with, and their
  // round, a new one whenever any of them reads differently.
  struct CellLookups {
    std::array<std::int32_t, 256> tile_lookup{};
    std::vector<std::pair<std::int32_t, std::int32_t>> cell_list;
    std::vector<std::pair<std::int32_t, std::int32_t>> variants;
    std::uint64_t round = 0;
  };
  CellLookups cell_lookups;
  std::map<std::uint16_t, ActorDraw> actors;      // by NPC record, kPlayerKey for the player
  std::vector<std::uint16_t> actor_tile_list;     // 128 bytes each, owned this frame
  std::vector<std::uint16_t> actor_palette_list;  // 32 bytes each
  std::array<PortraitSlot, 3> portraits;
  std::array<IconSlot, 4> icons;
  std::vector<PaletteSwapRecord> portrait_swaps;

  static constexpr std::uint32_t kPartyHitShake = 0x362B62;

  // ---- Loaded art.
  std::map<int, std::vector<TileGroup>> object_sets;  // per set, its poses in order
  TileGroup corpse_tiles{};
  bool corpse_loaded = false;
  TileGroup hand_tiles{};  // in cursor colours: white 2, light grey 12, black 1
  bool hand_loaded = false;
  // 1,024 bytes a sprite row: pose p of row r is 16 × 16 pixels at 1,024 r + 256 p.
  Bytes sprites;
  std::array<std::int32_t, 256> sprite_rows{};  // character type → sprite row, or -1
  // Sprite rows of the field's own characters; rebuilt after every sprite sheet.
  std::array<std::int32_t, kFieldSpriteSlots> field_sprite_rows{};
  bool font_loaded = false;
  std::array<std::uint8_t, 224 * 32> font_tiles{};  // code c's glyph at 32 c, handheld colours
  std::array<bool, 224> font_glyphs{};
  std::map<int, Pic> monster_pics;
  std::array<std::int32_t, 256> monster_pic_ids{};  // monster type → key of monster_pics, or -1
  std::vector<std::uint16_t> title_picture;         // 224 × 144 words 0x0RGB, rows from the top
  std::map<int, Map> field_maps;

 private:
  static inline GfxSwap* active_ = nullptr;
  emu::Wsc* served_ = nullptr;

  // The handlers, one per event (Events 1 and 2 share one).
  void on_raster_effect(emu::Wsc& wsc, const hooks::Args& args);
  void on_field_display_saved(emu::Wsc& wsc, const hooks::Args& args);
  void on_main_routine(emu::Wsc& wsc);
  void on_battle_or_field_step(emu::Wsc& wsc);
  void on_animation_start(Machine& m, const hooks::Args& args);
  void on_party_hit_shake(emu::Wsc& wsc, const hooks::Args& args);
  // Forgets which bytes of the shadow were owned, since the shadow is gone or new.
  void forget_owned();
  void clear_hooks();
};

}  // namespace tamrok::game
