// The game's resources at start on a synthetic 4 MiB cartridge with real data tables, maps and
// the map-bank packer: archives used only when stamped for this cartridge and this build,
// missing entries taken from the ROM, mods laid over in order, and the handover to the (absent)
// scene observer and graphics swap, played here by recording stand-ins.
#include "app/resources/game_resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/resources/archive_currency.h"
#include "app/resources/swap_art_target.h"
#include "app/resources/tmz_zip.h"
#include "app/shell/launch_args.h"
#include "core/debug_log.h"
#include "core/png.h"
#include "core/sha1.h"
#include "emu/wsc/wsc.h"
#include "game/data/data_tables.h"
#include "game/data/map_fixture.h"
#include "game/data/table_fixture.h"
#include "game/gb/gfx_swap.h"
#include "game/runtime/session.h"
#include "game/text/reads/export_text.h"
#include "support/temp_home.h"

namespace tamrok::app {
namespace {

std::size_t count_lines_with(const std::string& text, const std::string& part) {
  std::size_t lines = 0;
  for (std::size_t from = 0, end = 0; from < text.size(); from = end + 1) {
    end = std::min(text.find('\n', from), text.size());
    if (text.substr(from, end - from).find(part) != std::string::npos) ++lines;
  }
  return lines;
}

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using test::bytes_of;
using test::text_of;

const std::string kLandmarks = "id,x,y\n1,2,3\n";

// The scene observer's materials: two tilesets; notes what it was given.
class RecordingMaterials : public MaterialTarget {
 public:
  void seed_lights(const emu::Wsc&, const game::DataTables&) override { seeded = true; }
  std::vector<int> light_tilesets() const override { return tilesets; }
  std::string light_json(int tileset) const override {
    return "{\"seeded\":" + std::to_string(tileset) + "}";
  }
  bool load_lights(int tileset, const std::string& text, std::string* error) override {
    lights.push_back(std::to_string(tileset) + "=" + text);
    if (text.empty()) *error = "empty file";
    return !text.empty();
  }
  std::string landmarks_csv() const override { return kLandmarks; }
  std::string refresh_landmarks(const std::string& text) const override {
    return text == "old defaults" ? kLandmarks : text;
  }
  bool load_landmarks(const std::string& text, std::string* error) override {
    landmarks.push_back(text);
    if (text.empty()) *error = "empty file";
    return !text.empty();
  }
  std::vector<int> tilesets = {0, 3};  // none: a cartridge that seeds no light tags
  bool seeded = false;
  std::vector<std::string> lights;
  std::vector<std::string> landmarks;
};

// The graphics swap: notes each call; the font is refused.
class RecordingArt : public GbArtTarget {
 public:
  bool load_field_maps_cached(const TmzContent& files, const std::string&,
                              std::vector<std::string>* warnings) override {
    calls.push_back(files.count("gb/title.png") != 0 ? "field maps with the mod's" : "field maps");
    warnings->push_back("gb/maps/x.csv: odd");
    return false;
  }
  bool add_sprites(const Bytes&, const std::string& types, std::string*) override {
    calls.push_back("sprites " + types);
    return true;
  }
  void import_field_sprites(const emu::Wsc&) override { calls.push_back("field sprites"); }
  bool add_corpse(const Bytes&, std::string*) override { return note("corpse"); }
  bool add_hand(Bytes, std::string*) override { return note("hand"); }
  bool add_objects(const Bytes&, const std::string&, std::string*) override {
    return note("objects");
  }
  bool add_font(const Bytes&, std::string* error) override {
    *error = "too small";
    return !note("font");
  }
  bool add_monsters(const Bytes&, const std::string&, const std::string&, std::string*) override {
    return note("monsters");
  }
  void preload_battle_effects(TmzContent files,
                              std::map<std::string, std::string> origins) override {
    std::string line = "effects";
    for (const auto& [name, bytes] : files) line += " " + name;
    calls.push_back(line);
    effect_origins = std::move(origins);
  }
  bool add_title(const Bytes& png, std::string* error) override {
    if (text_of(png) == "bad title") *error = "not a title";
    return note("title " + text_of(png)) && text_of(png) != "bad title";
  }
  std::map<std::string, std::string> effect_origins;
  const game::TileBytes* font_glyph(int) const override { return nullptr; }
  std::vector<std::string> calls;

 private:
  bool note(const std::string& call) {
    calls.push_back(call);
    return true;
  }
};

void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  test::write_bytes(path, text);
}

void write_zip(const fs::path& path,
               const std::vector<std::pair<std::string, std::string>>& files) {
  ZipMemoryWriter zip;
  for (const auto& [name, text] : files) {
    std::string error;
    ASSERT_TRUE(zip.add(name, bytes_of(text), &error)) << error;
  }
  ASSERT_TRUE(zip.finish());
  test::write_bytes(path, std::string(zip.bytes().begin(), zip.bytes().end()));
}

TmzContent content_of(const std::vector<std::pair<std::string, std::string>>& files) {
  TmzContent content;
  for (const auto& [name, text] : files) content[name] = bytes_of(text);
  return content;
}

// A map 1 whose metatile 5 draws another graphic: the metatiles file changes, the packed size
// does not.
game::MapData edited_map() {
  game::MapData map = game::testing::sample_map(1);
  map.tile[5] ^= 0x40;
  return map;
}

class GameResources : public ::testing::Test {
 protected:
  GameResources() {
    rom_ = game::testing::table_image(0x400000);
    game::testing::put_map(rom_, 1, 0x20, {0x0100, 0x2000, 0x2100, 0x2200},
                           game::testing::sample_map(1));
    game::testing::put_map(rom_, 2, 0x20, {0x3000, 0x4000, 0x4100, 0x4200},
                           game::testing::sample_map(2));
    sha1_ = to_hex(sha1(rom_.bytes()));
    wsc_ = std::make_unique<emu::Wsc>(rom_.bytes(), 0);
    data_ = dir_.str() + "/";
    fs::create_directories(dir_ / "gb_maps");
  }

  ResourceSources sources() const { return {data_, sha1_, (dir_ / "gb_maps").string()}; }
  game::DataTables& tables() { return game::Session::of(*wsc_).tables; }
  // The first stock byte of shop 0 as the session's tables hold it (0 when not edited).
  int shop0() {
    const auto& rows = tables().records[static_cast<std::size_t>(game::Table::shops)];
    return rows.empty() || rows[0].empty() ? 0 : rows[0][0];
  }

  // Runs the load and returns what it printed.
  std::string load(const ResourceSources& from, MaterialTarget* materials = nullptr,
                   GbArtTarget* art = nullptr) {
    ::testing::internal::CaptureStderr();
    load_game_resources(*wsc_, args_, materials, art, japanese_, english_, hand_, from);
    return ::testing::internal::GetCapturedStderr();
  }

  void write_wsc(const TmzStamp& stamp, const TmzContent& content) {
    std::string error;
    ASSERT_TRUE(write_tmz(wsc_archive_path(data_), stamp, content, &error)) << error;
  }

  test::CartridgeImage rom_{0x10000};
  std::string sha1_;
  std::unique_ptr<emu::Wsc> wsc_;
  test::TempDir dir_;
  std::string data_;
  LaunchArgs args_;
  std::string japanese_ = "unset";
  std::string english_;
  Bytes hand_ = bytes_of("as passed");
};

TEST_F(GameResources, WithoutADataDirectoryEverythingComesFromTheRom) {
  write_text(dir_ / "cli" / "tables" / "shops.csv", "");
  args_.mods = {(dir_ / "cli").string()};
  RecordingMaterials materials;
  const Bytes banks_before(rom_.bytes().begin() + game::kMapBanksAddress,
                           rom_.bytes().begin() + game::kMapBanksAddress + game::kMapBanksSize);
  test::SessionLog log;
  const std::string err = load({}, &materials);
  const std::string logged = log.text();

  // With no row changed the summary is news to no player: the log has it, the terminal not.
  // Without an archive it names the ROM.
  const std::size_t summary = logged.find("\ndata tables from the ROM: ");
  ASSERT_NE(summary, std::string::npos) << "the summary names no archive: " << logged;
  EXPECT_NE(logged.find(" rows, 0 differ from the ROM\n", summary), std::string::npos) << logged;
  EXPECT_EQ(err.find("differ from the ROM"), std::string::npos) << err;
  EXPECT_EQ(japanese_, game::export_text(*wsc_)) << "the Japanese text is the ROM's own";
  EXPECT_TRUE(materials.seeded);
  EXPECT_EQ(materials.lights, (std::vector<std::string>{"0={\"seeded\":0}", "3={\"seeded\":3}"}));
  EXPECT_EQ(materials.landmarks, std::vector<std::string>{kLandmarks});
  EXPECT_TRUE(std::equal(banks_before.begin(), banks_before.end(),
                         wsc_->rom.begin() + game::kMapBanksAddress))
      << "no map came from a mod, so the map banks are the ROM's";
  // A command-line mod is still read; its empty table fails to load and still counts.
  const std::string cli = (dir_ / "cli").string();
  EXPECT_NE(err.find(cli + ": tables/shops.csv: empty file (the ROM's values are used)"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("tamrok: mod \"cli\" (" + cli + "): 1 files\n"), std::string::npos) << err;
  EXPECT_EQ(err.find("no GB pictures"), std::string::npos) << "no archive is looked for";
}

// A mod's tag or landmark file that does not load is named with the mod and the file's path, so
// that the modder knows which file of which mod to fix.
TEST_F(GameResources, AModsRefusedMaterialsNameTheModAndTheFile) {
  write_text(dir_ / "cli" / "materials" / "tileset-03.json", "");
  write_text(dir_ / "cli" / "materials" / "landmarks.csv", "");
  args_.mods = {(dir_ / "cli").string()};
  RecordingMaterials materials;
  const std::string err = load({}, &materials);
  const std::string cli = (dir_ / "cli").string();
  for (const char* file : {"materials/tileset-03.json", "materials/landmarks.csv"}) {
    EXPECT_NE(err.find(cli + ": " + file + ": empty file"), std::string::npos) << file << "\n"
                                                                               << err;
  }
}

TEST_F(GameResources, AnArchiveLackingEntriesTakesThemFromTheRom) {
  write_wsc(wsc_stamp(sha1_),
            content_of({{"tables/shops.csv", "id,items\n0,9 8\n"},
                        {"tables/items.csv", ""},
                        {"text/ja.csv", "key,text\nui_status_stone,いし\n"},
                        {"maps/001_metatiles.csv", game::map_metatiles_csv(edited_map())},
                        {"materials/tileset-03.json", "{\"edited\":3}"},
                        {"materials/landmarks.csv", "old defaults"}}));
  RecordingMaterials materials;
  const std::string err = load(sources(), &materials);

  EXPECT_EQ(shop0(), 9) << "the archive's shops table is loaded";
  EXPECT_EQ(japanese_, "key,text\nui_status_stone,いし\n");
  EXPECT_EQ(materials.lights, (std::vector<std::string>{"0={\"seeded\":0}", "3={\"edited\":3}"}));
  EXPECT_EQ(materials.landmarks, std::vector<std::string>{kLandmarks})
      << "an untouched landmarks file of an earlier build gives the current defaults";
  EXPECT_EQ(game::extract_map(1, *wsc_), game::testing::sample_map(1))
      << "maps from the archive are the ROM's and are not packed back";
  EXPECT_NE(err.find("tamrok: data tables from " + wsc_archive_path(data_) + ": "),
            std::string::npos)
      << err;
  EXPECT_EQ(err.find("items.csv"), std::string::npos) << "an empty table file is skipped";
  EXPECT_EQ(err.find("the ROM's own data is used"), std::string::npos) << err;
}

// An archive made for another cartridge or by another build never reaches the ROM image.
TEST_F(GameResources, AStaleArchiveIsIgnored) {
  const std::string other_sha1(40, 'a');
  const TmzStamp stamps[] = {wsc_stamp(other_sha1), TmzStamp{"wsc", std::string(64, '0'), sha1_}};
  for (const TmzStamp& stamp : stamps) {
    SCOPED_TRACE(stamp.build + " " + stamp.rom_sha1);
    wsc_ = std::make_unique<emu::Wsc>(rom_.bytes(), 0);
    write_wsc(stamp, content_of({{"tables/shops.csv", "id,items\n0,9 8\n"},
                                 {"text/ja.csv", "key,text\nui_status_stone,いし\n"}}));
    test::SessionLog log;
    load(sources());
    EXPECT_EQ(shop0(), 0) << "the ROM's shops stay";
    EXPECT_EQ(japanese_, game::export_text(*wsc_));
    EXPECT_NE(log.text().find("0 differ from the ROM"), std::string::npos);
  }
}

// An archive that is not there (never built, or not kept) is no unreadable one: the ROM is used
// without a word about it. One that is there and cannot be read is named, each once.
TEST_F(GameResources, AMissingArchiveIsNotCalledUnreadableAndTheRomUsed) {
  test::SessionLog log;
  const std::string err = load(sources());
  EXPECT_EQ(err.find(".tmz"), std::string::npos) << err;
  // The summary of unchanged tables is the log's (it names the ROM, not a missing archive).
  EXPECT_NE(log.text().find("data tables from the ROM: "), std::string::npos) << log.text();
  EXPECT_EQ(japanese_, game::export_text(*wsc_));

  write_text(wsc_archive_path(data_), "not a zip");
  write_text(gb_archive_path(data_), "not a zip");
  wsc_ = std::make_unique<emu::Wsc>(rom_.bytes(), 0);
  const std::string unreadable = load(sources());
  EXPECT_NE(unreadable.find(wsc_archive_path(data_) +
                            ": not a readable archive (the ROM's own data is used)"),
            std::string::npos)
      << unreadable;
  EXPECT_NE(unreadable.find(gb_archive_path(data_) + ": not a readable archive (no GB pictures)"),
            std::string::npos)
      << "the GB archive is still tried\n"
      << unreadable;
  EXPECT_EQ(japanese_, game::export_text(*wsc_));
}

// Command-line mods first, then the mods folder in name order; a later mod wins, texts merge,
// and a mod's map file is parsed and packed into the map banks.
TEST_F(GameResources, ModsApplyInOrder) {
  write_wsc(wsc_stamp(sha1_), {});
  write_text(dir_ / "cli" / "text" / "en.csv", "key,text\nui_status_stone,Stone\n");
  write_text(dir_ / "cli" / "tables" / "shops.csv", "id,items\n0,5\n");
  args_.mods = {(dir_ / "cli").string(), (dir_ / "patch.tmr").string()};
  write_text(dir_ / "mods" / "a" / "tables" / "shops.csv", "id,items\n0,6\n");
  write_text(dir_ / "mods" / "a" / "text" / "ja.csv", "key,text\nui_status_dead,しぼう\n");
  write_text(dir_ / "mods" / "a" / "maps" / "001_metatiles.csv", "broken");
  write_text(dir_ / "mods" / "a" / "maps" / "000.csv", "no map 0");
  write_zip(dir_ / "mods" / "b.tmz",
            {{"mod.toml", "name = \"Bee\"\n"},
             {"tables/shops.csv", "id,items\n0,7\n"},
             {"text/en.csv", "key,text\nui_status_dead,Dead\n"},
             {"maps/001_metatiles.csv", game::map_metatiles_csv(edited_map())}});
  english_ = "key,text\nui_status_stone,Petrified\n";
  const std::string err = load(sources());

  const std::string cli = (dir_ / "cli").string();
  const std::string a = (dir_ / "mods" / "a").string();
  const std::string b = (dir_ / "mods" / "b.tmz").string();
  const std::size_t cli_line = err.find("tamrok: mod \"cli\" (" + cli + "): 2 files\n");
  const std::size_t a_line = err.find("tamrok: mod \"a\" (" + a + "): 3 files\n");
  const std::size_t b_line = err.find("tamrok: mod \"Bee\" (" + b + "): 3 files\n");
  ASSERT_NE(cli_line, std::string::npos) << err;
  ASSERT_NE(a_line, std::string::npos) << err;
  ASSERT_NE(b_line, std::string::npos) << err;
  EXPECT_LT(cli_line, a_line);
  EXPECT_LT(a_line, b_line);
  EXPECT_EQ(err.find("patch.tmr"), std::string::npos) << "asset packs are not mods";
  EXPECT_EQ(shop0(), 7) << "the last mod's shops win";
  EXPECT_NE(japanese_.find("ui_status_dead,しぼう"), std::string::npos) << japanese_;
  EXPECT_NE(english_.find("Stone"), std::string::npos) << english_;
  EXPECT_NE(english_.find("Dead"), std::string::npos) << english_;
  EXPECT_EQ(english_.find("Petrified"), std::string::npos) << "the mod's key replaces";
  EXPECT_EQ(game::extract_map(1, *wsc_), edited_map())
      << "the later mod's map file replaced the broken one and was packed";
  EXPECT_EQ(game::extract_map(2, *wsc_), game::testing::sample_map(2));
}

// What a mod holds that nothing loads is named once, so that "N files" never hides a misspelt
// column or path: an unknown table column, a file no part of the game reads, a downloaded .zip
// left in the mods folder. Notes for people (README.md) and the reader-only name columns pass.
TEST_F(GameResources, ModFilesAndColumnsNotTakenAreNamedOnce) {
  write_wsc(wsc_stamp(sha1_), {});
  write_text(dir_ / "mods" / "a" / "tables" / "shops.csv", "id,itemz,items,name\n0,9,6,x\n1,,,\n");
  write_text(dir_ / "mods" / "a" / "tables" / "shop.csv", "id,items\n0,1\n");
  write_text(dir_ / "mods" / "a" / "README.md", "about this mod");
  write_zip(dir_ / "mods" / "c.zip", {{"text/en.csv", "key,text\n"}});
  const std::string err = load(sources());
  const std::string a = (dir_ / "mods" / "a").string();
  const auto count = [&err](const std::string& text) {
    std::size_t n = 0;
    for (std::size_t at = err.find(text); at != std::string::npos; at = err.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("tables/shops.csv: line 1: unknown column 'itemz' (its cells are ignored)"), 1u)
      << err;
  EXPECT_EQ(count("unknown column"), 1u) << "only the misspelt one: " << err;
  EXPECT_EQ(count(a + ": tables/shop.csv: not taken"), 1u) << err;
  EXPECT_EQ(count("README.md"), 0u) << err;
  EXPECT_EQ(count((dir_ / "mods" / "c.zip").string() + ": not taken"), 1u) << err;
  EXPECT_NE(err.find("tamrok: mod \"a\" (" + a + "): 1 files\n"), std::string::npos) << err;
  EXPECT_EQ(shop0(), 6) << "the known column still loads";
}

// A light tag file by its right name, for a cartridge whose archive holds no light tags, is
// named for what is true rather than as a misspelt file, and the tag reader still judges it; with
// the game's tags, a tileset the game has no tags for is a name no file of the game has. The mod's
// line is in the session log as on the terminal: a log handed in with a report must say which
// mods the run had.
TEST_F(GameResources, LightTagFilesWithoutTheGamesTagsSayWhyAndModLinesAreLogged) {
  write_wsc(wsc_stamp(sha1_), {});
  const std::string good = R"({"version": 4, "tileset": 7, "metatiles": []})";
  write_text(dir_ / "mods" / "a" / "materials" / "tileset-07.json", good);
  write_text(dir_ / "mods" / "a" / "materials" / "tileset-08.json", R"({"version": 4})");
  write_text(dir_ / "mods" / "a" / "materials" / "tileset-7.json", good);
  const std::string a = (dir_ / "mods" / "a").string() + ": materials/";
  const std::string none = "this cartridge's archive holds no light tags: not taken";
  const std::string misspelt = "not taken (no file of the game has this name)";
  const struct {
    std::vector<int> tilesets;
    std::vector<std::string> lines;
  } kCases[] = {
      {{},
       {a + "tileset-07.json: " + none + "\n",
        a + "tileset-08.json: " + none + "; the file itself: ", a + "tileset-7.json: " + misspelt}},
      {{0, 3},
       {a + "tileset-07.json: " + misspelt, a + "tileset-08.json: " + misspelt,
        a + "tileset-7.json: " + misspelt}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.tilesets.empty() ? "no light tags" : "the game's light tags");
    RecordingMaterials materials;
    materials.tilesets = c.tilesets;
    ASSERT_TRUE(debug_log::start(dir_ / "logs", "test"));
    const std::string log_path = debug_log::current_file();
    const std::string err = load(sources(), &materials);
    debug_log::stop();
    // The terminal shows the first of several files not taken with their count; the log each.
    const std::string log = test::read_text(log_path);
    for (const std::string& line : c.lines)
      EXPECT_NE((err + log).find(line), std::string::npos) << line << "\n" << err << log;
    const std::string absent = c.tilesets.empty() ? a + "tileset-07.json: " + misspelt : none;
    EXPECT_EQ(err.find(absent), std::string::npos) << err;
    const std::string mod_line = "mod \"a\" (" + (dir_ / "mods" / "a").string() + "): 0 files";
    EXPECT_NE(err.find("tamrok: " + mod_line + "\n"), std::string::npos) << err;
    for (const std::string& given : materials.lights) {
      EXPECT_FALSE(given.starts_with("7=")) << "a tag file not taken reached the scene: " << given;
    }
    EXPECT_NE(log.find(mod_line), std::string::npos) << "the session log:\n" << log;
  }
}

// A mod named on the command line that cannot be had ends the start with its reason; a folder,
// a zip and an asset patch pack (the ROM loader's business) pass.
TEST_F(GameResources, CommandLineModsThatCannotBeReadAreNamed) {
  write_text(dir_ / "folder" / "tables" / "shops.csv", "id,items\n0,6\n");
  write_zip(dir_ / "zipped.tmz", {{"tables/shops.csv", "id,items\n0,6\n"}});
  write_text(dir_ / "notes.txt", "not a zip");
  const std::string missing = (dir_ / "nowhere").string();
  const std::string notes = (dir_ / "notes.txt").string();
  const struct {
    std::vector<std::string> mods;
    std::string line;  // the start of the line that ends the start; empty: it goes on
  } kCases[] = {
      {{(dir_ / "folder").string(), (dir_ / "zipped.tmz").string(), (dir_ / "x.tmr").string()}, ""},
      {{(dir_ / "folder").string(), missing},
       "tamrok: --mod " + missing + ": there is no such file or folder\n"},
      {{notes, missing}, "tamrok: --mod " + notes + ": "},
  };
  for (const auto& c : kCases) {
    args_.mods = c.mods;
    const std::string line = unreadable_command_line_mod(args_);
    if (c.line.empty()) {
      EXPECT_EQ(line, "") << c.mods.back();
    } else {
      EXPECT_EQ(line.rfind(c.line, 0), 0u) << "expected " << c.line << "saw " << line;
      EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line: " << line;
    }
  }
}

// A mod file the game reads but could not have (a link out of the mod) is named once with its
// reason, never also as a name no file of the game has. A mod's column name and cell are file
// text: a line feed and an escape sequence in them reach the terminal as escapes, so they can
// neither forge a line nor drive the terminal. (One load serves both: each costs seconds.)
TEST_F(GameResources, AModFileRefusedIsNamedOnceAndModTextIsEscaped) {
  write_wsc(wsc_stamp(sha1_), {});
  write_text(dir_ / "secret.csv", "id,items\n0,9\n");
  fs::create_directories(dir_ / "mods" / "a" / "tables");
  fs::create_symlink(dir_ / "secret.csv", dir_ / "mods" / "a" / "tables" / "shops.csv");
  fs::create_symlink("..", dir_ / "mods" / "a" / "raw");
  write_text(dir_ / "mods" / "b" / "tables" / "shops.csv",
             "id,\"items\ntamrok: forged\x1b[2J\"\n0,\"x\ny\x1b[31m\"\n");
  const std::string err = load(sources());
  const std::string a = (dir_ / "mods" / "a").string();
  EXPECT_NE(err.find(a + "/tables/shops.csv leaves the mod folder: not read\n"), std::string::npos)
      << err;
  // Every region file the loader asks for lies under raw/: one line for the link.
  EXPECT_EQ(count_lines_with(err, "leaves the mod folder"), 2u) << err;
  EXPECT_NE(err.find(a + "/raw leaves the mod folder: not read"), std::string::npos) << err;
  EXPECT_EQ(err.find("not taken"), std::string::npos) << err;
  EXPECT_EQ(shop0(), 0) << "the linked file was read";
  EXPECT_EQ(err.find('\x1b'), std::string::npos) << err;
  EXPECT_EQ(err.find("\ntamrok: forged"), std::string::npos) << err;
  EXPECT_NE(err.find("items\\ntamrok: forged\\x1b[2J"), std::string::npos) << err;
}

TEST_F(GameResources, AModsBrokenMapIsNamedAndTheRomsMapKept) {
  write_wsc(wsc_stamp(sha1_), {});
  write_text(dir_ / "mods" / "a" / "maps" / "001_types.csv", "");
  const std::string err = load(sources());
  const std::string a = (dir_ / "mods" / "a").string();
  EXPECT_NE(err.find(wsc_archive_path(data_) + "/maps/001.csv: "), std::string::npos)
      << "the cells file's label names the map: " << err;
  EXPECT_NE(err.find("(the ROM's map is used)"), std::string::npos) << err;
  EXPECT_EQ(game::extract_map(1, *wsc_), game::testing::sample_map(1));
}

TEST_F(GameResources, GameBoyArtGoesToTheGraphicsSwap) {
  std::string error;
  ASSERT_TRUE(write_tmz(gb_archive_path(data_), gb_stamp(sha1_, sources().gb_maps_dir),
                        content_of({{"gb/sprites.png", "sheet"},
                                    {"gb/hand.png", "hand"},
                                    {"gb/effect_b.png", "b"},
                                    {"gb/effect_a.csv", "a"},
                                    {"gb/font.png", "font"},
                                    {"gb/monsters.png", "m"},
                                    {"gb/monster_types.csv", "t"}}),
                        &error))
      << error;
  write_text(dir_ / "mods" / "a" / "gb" / "title.png", "mod title");
  RecordingArt art;
  const std::string err = load(sources(), nullptr, &art);
  EXPECT_EQ(art.calls, (std::vector<std::string>{
                           "field maps with the mod's", "field sprites", "hand", "font",
                           "effects gb/effect_a.csv gb/effect_b.png", "title mod title"}))
      << "sprites without their types and monsters without their sizes are not loaded";
  EXPECT_EQ(text_of(hand_), "hand");
  EXPECT_NE(err.find(gb_archive_path(data_) + ": gb/font.png: too small"), std::string::npos)
      << err;
  EXPECT_NE(err.find("gb/maps/x.csv: odd"), std::string::npos) << err;
}

// A Game Boy file a mod replaced is blamed on the mod, one the archive gave on the archive.
TEST_F(GameResources, GameBoyMessagesNameTheModThatGaveTheFile) {
  std::string error;
  ASSERT_TRUE(write_tmz(gb_archive_path(data_), gb_stamp(sha1_, sources().gb_maps_dir),
                        content_of({{"gb/effect_actions.csv", "a"}, {"gb/title.png", "title"}}),
                        &error))
      << error;
  write_text(dir_ / "mods" / "a" / "gb" / "title.png", "bad title");
  write_text(dir_ / "mods" / "a" / "gb" / "effect_rows.csv", "r");
  RecordingArt art;
  const std::string err = load(sources(), nullptr, &art);
  const std::string a = (dir_ / "mods" / "a").string();
  EXPECT_NE(err.find("tamrok: " + a + ": gb/title.png: not a title\n"), std::string::npos) << err;
  EXPECT_EQ(err.find(gb_archive_path(data_) + ": gb/title.png"), std::string::npos) << err;
  EXPECT_EQ(art.effect_origins,
            (std::map<std::string, std::string>{{"gb/effect_actions.csv", gb_archive_path(data_)},
                                                {"gb/effect_rows.csv", a}}));
}

// An indexed sheet of five palette entries whose pixel values come from `value`.
std::string sheet(int width, int height, int (*value)(int, int)) {
  IndexedImage image{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.pixels.push_back(static_cast<std::uint8_t>(value(x, y)));
  }
  const Bytes png = encode_indexed_png(image, {0xFFFFFF, 0xAAAAAA, 0x555555, 0, 0xFF00FF});
  return std::string(png.begin(), png.end());
}

TEST_F(GameResources, TheGraphicsSwapTakesTheArtThroughItsTarget) {
  std::string error;
  // Font: code 2's cell is magenta (no glyph), every other cell has ink.
  const auto font_value = [](int x, int y) { return x / 8 == 2 && y < 8 ? 4 : (x + y) % 4; };
  ASSERT_TRUE(
      write_tmz(gb_archive_path(data_), gb_stamp(sha1_, sources().gb_maps_dir),
                content_of({{"gb/font.png", sheet(128, 112, font_value)},
                            {"gb/hand.png", sheet(16, 16, [](int x, int) { return x % 4; })}}),
                &error))
      << error;
  game::GfxSwap swap;
  {
    SwapArtTarget art(swap, *wsc_);
    load(sources(), nullptr, &art);
    EXPECT_TRUE(swap.font_loaded);
    EXPECT_TRUE(swap.hand_loaded);
    EXPECT_TRUE(swap.holds_art());
    const game::TileBytes* glyph = art.font_glyph(1);
    ASSERT_NE(glyph, nullptr);
    EXPECT_TRUE(std::equal(glyph->begin(), glyph->end(), swap.font_tiles.begin() + 32));
    EXPECT_EQ(art.font_glyph(2), nullptr) << "a magenta cell has no glyph";
    EXPECT_EQ(art.font_glyph(224), nullptr);
    EXPECT_EQ(art.font_glyph(-1), nullptr);
  }
  EXPECT_EQ(game::GfxSwap::active(), &swap);
  EXPECT_EQ(game::Session::of(*wsc_).machine_hooks.field_cell_hook, &game::GfxSwap::field_cell_hook)
      << "the hooks go onto the served machine's session";
}

TEST_F(GameResources, WithoutGameBoyArtTheHandPictureStaysAsPassed) {
  RecordingArt art;
  load({}, nullptr, &art);
  EXPECT_TRUE(art.calls.empty());
  EXPECT_EQ(text_of(hand_), "as passed");
}

}  // namespace
}  // namespace tamrok::app
