#pragma once

// The battle world: a cartridge and a RAM state in which the battle engine's routines run, for
// the tests of the battle engine, the battle screens and the effect animations.
//
// The cartridge holds the data the engine reads (the item records with their pointers at ROM
// 0x3941E0 / 0x3943E0, the monster records through their pointers at ROM 0x36D1FB, the handler
// table at ROM 0x360000, the random table at ROM 0x340BD7, scripted per case), the battle texts
// (each key from 0x154 on at 0x8000:0xF000 + 8 x (key - 0x154), also loaded into the session's
// text table at the same offsets), a one-character name for every monster and item, and a driver
// that near-calls a bank-0x36 routine. The translated battle screens (the name builders, the word
// list, the status popup, the battle messages) run as in the game. At every other battle-screen
// address the engine calls sits a stand-in that does what the routine's description says of RAM
// the engine reads and otherwise logs into RAM 0xE800-0xEBFF, which the battle does not use.
// Every popup the host is told of (Event 15) goes into one log (a sentence over two popups once,
// with its first line), so tests check messages through `messages()`, the rest through RAM,
// random draws and hooks, and hold when the remaining stand-ins are replaced.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "emu/wsc.h"
#include "game/rig/differential.h"
#include "game/rig/game_rig.h"
#include "game/rig/recorded.h"
#include "game/routines/battle/battle_state.h"
#include "game/routines/battle_screens/routines.h"
#include "game/routines/registry.h"
#include "game/runtime/computed.h"
#include "game/runtime/hooks.h"
#include "game/runtime/routine.h"
#include "game/runtime/session.h"
#include "game/text/text_keys.h"
#include "support/cartridge_image.h"

namespace tamrok::test::battle_world {

using game::Machine;

// --- What the stand-ins log (RAM the battle does not use) ---
inline constexpr std::uint16_t kFrames = 0xE800;          // word: frames waited
inline constexpr std::uint16_t kSkillListDraws = 0xE802;  // count; 0xE803 the last DL mask
inline constexpr std::uint16_t kSkillListMask = 0xE803;
inline constexpr std::uint16_t kLogEnd = 0xE810;           // word: bytes of message log used
inline constexpr std::uint16_t kStatusAtMessage = 0xE81F;  // actor's status when its check spoke
inline constexpr std::uint16_t kLog = 0xE820;              // popups' words, each ended by 0xFFFF
inline constexpr std::uint16_t kLogLimit = 0xEC00;

// --- What the member panels draw ---
// The top-left cell of party member n's figure: screen 1's map, row 16, column 1 + 7 n. The
// world clears them, and a drawn figure cell is never 0 here (its pose word, 0xFFFF in the erased
// image, plus the panel's tile offset 0x3180 + 0x210 n), so a test sees whether the panels were
// drawn since.
inline constexpr std::uint16_t kFigureCells = 0x1800 + 64 * 16 + 2;
inline constexpr std::uint16_t kUndrawnCell = 0x0000;
// The dissolve's step count, which the world clears: the steps of the last group dissolved.
inline constexpr std::uint16_t kDissolveSteps = 0xEC79;

// --- Layout of the world's cartridge ---
inline constexpr std::uint32_t kMonsterNames = 0x396FE0;  // 9 bytes per monster
inline constexpr std::uint32_t kItemNames = 0x394BE0;     // 8 bytes per item
inline constexpr std::uint32_t kItemPointers = 0x3941E0;
inline constexpr std::uint32_t kItemRecords = 0x3943E0;
inline constexpr std::uint32_t kMonsterPointers = 0x36D1FB;
inline constexpr std::uint32_t kMonsterRecords = 0x36D400;  // 16 bytes per id
inline constexpr std::uint32_t kHandlerTable = 0x360000;
inline constexpr std::uint32_t kRandomTable = 0x340BD7;
inline constexpr std::uint32_t kSoundEffects = 0x3D0316;  // 3 bytes per effect
inline constexpr std::uint32_t kKnockedOutLabel = 0x381948;
// The group pictures' directory (segment 0xE000) and Table 6, which names each monster's picture
// and palette variant (segment 0x9000, offset 0x7878).
inline constexpr std::uint32_t kPictureDirectory = 0x3E0000;
inline constexpr std::uint32_t kMonsterPictures = 0x397878;
inline constexpr std::uint16_t kTextSegment = 0x8000;
inline constexpr std::uint16_t kTexts = 0xF000;
inline constexpr game::TextKey kFirstBattleKey = 0x154;
inline constexpr game::TextKey kLastBattleKey = 0x20E;
inline constexpr std::uint32_t kDriver = 0x36F000;  // CALL [0x0302]; done flag; JMP $
inline constexpr std::uint16_t kDriverTarget = 0x0302;
inline constexpr std::uint16_t kDriverDone = 0x0300;
inline constexpr std::uint16_t kStack = 0x2000;
inline constexpr std::uint32_t kIrqVblank = 0x340F00;  // counts VBlanks in RAM 0xC80C

// --- Words the stand-ins and texts produce ---
inline std::uint16_t key_text_offset(game::TextKey key) {
  return static_cast<std::uint16_t>(kTexts + 8 * (key - kFirstBattleKey));
}
// The one word of a battle key's text in this world.
inline std::uint16_t key_word(game::TextKey key) {
  return static_cast<std::uint16_t>(0x0200 + 2 * (key - kFirstBattleKey));
}
// The name word of an actor in the messages of the stand-ins.
inline std::uint16_t name_word(int actor) {
  return static_cast<std::uint16_t>(0x0040 + 2 * actor);
}
// The one character of each name: a monster's and an item's is its id (0xD9 and 0xFF end a name
// at once), party member n's is 0xF0 + n. The builders write character c as word 2c.
inline constexpr std::uint8_t kFirstMemberCharacter = 0xF0;
inline std::uint16_t monster_word(std::uint8_t id) {
  return static_cast<std::uint16_t>(2 * id);
}
inline std::uint16_t item_word(std::uint8_t id) {
  return static_cast<std::uint16_t>(2 * id);
}
inline std::uint16_t member_word(int member) {
  return static_cast<std::uint16_t>(2 * (kFirstMemberCharacter + member));
}
inline std::uint16_t digit_word(int digit) {
  return static_cast<std::uint16_t>(2 * (0xBB + digit));
}
// The number buffer's words for `n`: its digits, no leading zeros.
inline std::vector<std::uint16_t> number_words(unsigned n) {
  std::vector<std::uint16_t> out;
  do {
    out.insert(out.begin(), digit_word(static_cast<int>(n % 10)));
    n /= 10;
  } while (n != 0);
  return out;
}

// The registry's row at `address` (below).
inline game::Routine row_at(std::uint32_t address);

// --- Stand-ins of the battle screens ---
namespace stand_in {

inline std::uint16_t rd16(Machine& m, std::uint16_t at) {
  return m.rd16(0, at);
}
inline void bump(Machine& m, std::uint16_t at) {
  m.wr8(0, at, static_cast<std::uint8_t>(m.rd8(0, at) + 1));
}
inline void write_words(Machine& m, std::uint16_t at, std::initializer_list<std::uint16_t> words) {
  for (const std::uint16_t w : words) {
    m.wr16(0, at, w);
    at = static_cast<std::uint16_t>(at + 2);
  }
  m.wr16(0, at, 0xFFFF);
}
// Copies a 0xFFFF-ended word list into the message log as one popup.
inline void log_words(Machine& m, std::uint16_t segment, std::uint16_t from) {
  std::uint16_t end = rd16(m, kLogEnd);
  for (int i = 0; i < 40; ++i) {
    const std::uint16_t w = m.rd16(segment, static_cast<std::uint16_t>(from + 2 * i));
    if (w == 0xFFFF || kLog + end + 4 > kLogLimit) break;
    m.wr16(0, static_cast<std::uint16_t>(kLog + end), w);
    end = static_cast<std::uint16_t>(end + 2);
  }
  m.wr16(0, static_cast<std::uint16_t>(kLog + end), 0xFFFF);
  m.wr16(0, kLogEnd, static_cast<std::uint16_t>(end + 2));
}
// One popup of the given words in the message log.
inline void log_popup(Machine& m, std::initializer_list<std::uint16_t> words) {
  write_words(m, 0xE900 - 0x40, words);  // scratch just below the log's busy part
  log_words(m, 0, 0xE900 - 0x40);
}
inline std::uint8_t target(Machine& m) {
  return m.rd8(0, game::kActionTarget);
}
inline std::uint8_t actor(Machine& m) {
  return m.rd8(0, game::kActionActor);
}

inline void draw_battle_skill_list(Machine& m) {  // 0x36271F
  bump(m, kSkillListDraws);
  m.wr8(0, kSkillListMask, m.dl());
  game::computed::near_return(m);
}
inline void wait_vblank(Machine& m) {  // 0x340009: one frame, counted
  m.wr16(0, kFrames, static_cast<std::uint16_t>(rd16(m, kFrames) + 1));
  game::computed::far_return(m);
}

}  // namespace stand_in

// The stand-ins as rows; near ones return near.
inline std::vector<game::Routine> stand_in_rows() {
  using game::Routine;
  auto row = [](const char* name, std::uint32_t address, void (*fn)(Machine&), bool near) {
    return Routine{name, address, 0, fn, 1, static_cast<std::uint8_t>(near ? 1 : 0), 0, 0, 0};
  };
  namespace s = stand_in;
  return {
      row("sw_wait_vblank", 0x340009, s::wait_vblank, false),
      row("sw_draw_battle_skill_list", 0x36271F, s::draw_battle_skill_list, true),
      // The battle screens' own member panels, group removals and their line handlers: what
      // they leave is seen in the figure cells (`panels_drawn`), the transition rows, the
      // ports, the frames and the dissolve's steps (`kDissolveSteps`).
      row_at(0x360D6D),  // tally_enemy_type_counts: the standing counts it leaves
      row_at(0x362A39),  // draw_battle_member_panels
      row_at(0x36C4E0),  // run_battle_raster_sweep
      row_at(0x36C6D1),  // run_battle_raster_shutter
      row_at(0x36CD6C),  // dissolve_enemy_group
      row_at(0x36C681),  // the sweep's line handler
      row_at(0x36C7C2),  // the shutter's line handler
  };
}

// The registry's row at `address` (a failure when none is registered there).
inline game::Routine row_at(std::uint32_t address) {
  for (const game::Routine& routine : game::all_routines()) {
    if (routine.address == address) return routine;
  }
  ADD_FAILURE() << "no routine registered at ROM 0x" << std::hex << address;
  return game::Routine{};
}

// The system library's and the sound driver's natives the engine's removal and the message
// window use.
inline std::vector<game::Routine> library_rows() {
  return {row_at(0x34005C), row_at(0x340582), row_at(0x3406EF),
          row_at(0x34075B), row_at(0x34078A), row_at(0x3DD434)};
}

// The translated battle screens the engine calls: the word list and the status popup, the
// selected slot, the number and the name builders, the group suffix, the messages, the battle
// palette reload, the party-hit shake, the damage meter and the frame presented after a
// dissolve.
inline std::vector<game::Routine> screen_rows() {
  std::vector<game::Routine> rows;
  for (const std::uint32_t address :
       {0x34CA20, 0x34CA6E, 0x34CB44, 0x34CB98, 0x36507D, 0x3650C3, 0x365212, 0x369D8E, 0x369DCD,
        0x369E1B, 0x362B62, 0x364AAC, 0x364FB1, 0x3664EF, 0x36A475, 0x36A870, 0x36A8B2, 0x36AA33,
        0x36AC7D, 0x36B073, 0x36B0B5, 0x36B0F7, 0x36B337, 0x36B5FE, 0x36BBBD}) {
    rows.push_back(row_at(address));
  }
  return rows;
}

// --- The cartridge ---

struct ItemRecord {
  std::uint8_t flags = 0, target = 0, action = 0, uses = 0, power = 0, passive_bits = 0;
};

// The world's cartridge on top of `base` (an assembled stand-in cartridge, or an empty image).
class Cartridge {
 public:
  explicit Cartridge(const std::vector<std::uint8_t>& base = {}) : image_(game_image()) {
    if (!base.empty()) image_.put(0, base);
    for (int id = 0; id < 256; ++id) {
      image_.put16(kItemPointers + 2 * id, static_cast<std::uint16_t>(0x43E0 + 8 * id));
    }
    for (int id = 0; id < 200; ++id) {
      image_.put16(kMonsterPointers + 2 * id, static_cast<std::uint16_t>(0xD400 + 16 * id));
    }
    for (game::TextKey key = kFirstBattleKey; key <= kLastBattleKey; ++key) {
      const std::uint16_t w = key_word(key);
      image_.put(0x380000 + key_text_offset(key),
                 {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8), 0xFF, 0xFF});
    }
    for (int id = 0; id < 256; ++id) {
      image_.put(kMonsterNames + 9 * id, {static_cast<std::uint8_t>(id), 0xFF});
      image_.put(kItemNames + 8 * id, {static_cast<std::uint8_t>(id), 0xFF});
    }
    // The label the party boxes show in place of a knocked-out member's HP (0x8000:0x1948), as
    // the damage meter's redraw of the boxes reads it.
    image_.put(kKnockedOutLabel, {0x70, 0x71, 0x72, 0xFF});
    // Every monster shows picture 0: 3 x 3 cells of 4 tiles in one palette, as the cartridge's
    // directory always holds a picture's own counts. Without it a redraw of the enemy groups (the
    // whirlpool's last step) would read a tile count of 0xFFFF and copy over the whole of RAM.
    image_.put16(kPictureDirectory, 0x1000);      // tiles
    image_.put16(kPictureDirectory + 2, 0x6000);  // palettes
    image_.put16(kPictureDirectory + 4, 0x9000);  // map
    image_.put16(kPictureDirectory + 0xD8, 4);    // tile count
    image_.put(kPictureDirectory + 0x120, {3, 3});
    image_.put(kPictureDirectory + 0x168, {1});
    for (int id = 0; id < 256; ++id) image_.put(kMonsterPictures + 2 * id, {0, 0});
    // The formation sets' directory behind port 0xC2 = 0xD0 (the image masks it to 0x100000):
    // one tile a set, so that a reload of the formation (the wave cannon's last phase) copies
    // what a set holds rather than the whole of an empty bank.
    for (int set = 0; set < 47; ++set) {
      image_.put(0x100000 + set, {0xD0});
      image_.put16(0x100000 + 329 + 2 * set, 1);
    }
    // PUSH AX; INC WORD [SS:0xC80C]; INC BYTE [SS:0xC80E]; MOV AL, 0x40; OUT 0xB6, AL; POP AX;
    // IRET: the VBlank handler's counting, for the game's own frame wait.
    image_.put(kIrqVblank, {0x50, 0x36, 0xFF, 0x06, 0x0C, 0xC8, 0x36, 0xFE, 0x06, 0x0E, 0xC8, 0xB0,
                            0x40, 0xE6, 0xB6, 0x58, 0xCF});
    // CALL [0x0302]; MOV BYTE [0x0300], 1; JMP $
    image_.put(kDriver, {0xFF, 0x16, 0x02, 0x03, 0xC6, 0x06, 0x00, 0x03, 0x01, 0xEB, 0xFE});
  }
  Cartridge& item(std::uint8_t id, const ItemRecord& r) {
    image_.put(kItemRecords + 8 * id,
               {r.flags, r.target, r.action, r.uses, r.power, r.passive_bits});
    return *this;
  }
  Cartridge& monster(std::uint8_t id, std::initializer_list<std::uint8_t> record) {
    image_.put(kMonsterRecords + 16 * id, record);
    return *this;
  }
  Cartridge& handler(int index, std::uint16_t offset) {
    image_.put16(kHandlerTable + 2 * index, offset);
    return *this;
  }
  Cartridge& random_table(std::span<const std::uint8_t> bytes) {
    image_.put(kRandomTable, bytes);
    return *this;
  }
  // A sound effect the driver installs on one channel (its dispatch hook then names it).
  Cartridge& sound_effect(std::uint8_t id) {
    image_.put(kSoundEffects + 3 * id, {0x00, 0x00, 0x01});
    image_.put(0x3D0500, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00});  // its track: record 0
    return *this;
  }
  Cartridge& put(std::uint32_t offset, std::initializer_list<std::uint8_t> data) {
    image_.put(offset, data);
    return *this;
  }
  const std::vector<std::uint8_t>& bytes() const { return image_.bytes(); }

 private:
  CartridgeImage image_;
};

// --- RAM ---

// Loads the battle texts into the session's table (translated and original) at the offsets of
// their ROM copies, so that native and cartridge code read the same words.
inline void load_battle_texts(emu::Wsc& wsc) {
  game::TextTable& table = game::Session::of(wsc).text_table;
  table.key_offsets.assign(game::kTextKeyCount, -1);
  table.original_key_offsets.assign(game::kTextKeyCount, -1);
  table.blob.assign(0x10000, 0xFF);
  for (game::TextKey key = kFirstBattleKey; key <= kLastBattleKey; ++key) {
    const std::uint16_t at = key_text_offset(key);
    const std::uint16_t w = key_word(key);
    table.blob[at] = static_cast<std::uint8_t>(w);
    table.blob[at + 1] = static_cast<std::uint8_t>(w >> 8);
    table.key_offsets[key] = at;
    table.original_key_offsets[key] = at;
  }
}

struct Actor {
  std::uint8_t status = 0;
  std::uint16_t hp = 100;
  std::uint16_t max_hp = 100;
  std::uint8_t monster = 0;               // enemies: the group's monster id
  std::vector<std::uint16_t> slots = {};  // {item id, uses} words from slot 0
};

inline void put_actor(emu::Wsc& wsc, int index, const Actor& a) {
  const std::uint16_t r = game::battle_actor_record(index);
  for (int i = 0; i < 32; ++i) wsc.ram[r + i] = 0;
  wsc.ram[r + game::kActorStatus] = a.status;
  wsc.ram[r + game::kActorHp] = static_cast<std::uint8_t>(a.hp);
  wsc.ram[r + game::kActorHp + 1] = static_cast<std::uint8_t>(a.hp >> 8);
  wsc.ram[r + game::kActorMaxHp] = static_cast<std::uint8_t>(a.max_hp);
  wsc.ram[r + game::kActorMaxHp + 1] = static_cast<std::uint8_t>(a.max_hp >> 8);
  wsc.ram[r + game::kActorGroupMonster] = a.monster;
  for (int s = 0; s < 8; ++s) {
    const std::uint16_t w = s < static_cast<int>(a.slots.size()) ? a.slots[s] : 0xFFFF;
    wsc.ram[r + game::kActorSlots + 2 * s] = static_cast<std::uint8_t>(w);
    wsc.ram[r + game::kActorSlots + 2 * s + 1] = static_cast<std::uint8_t>(w >> 8);
  }
}

inline std::uint16_t figure_cell(const emu::Wsc& wsc, int member) {
  const int at = kFigureCells + 14 * member;
  return static_cast<std::uint16_t>(wsc.ram[at] | wsc.ram[at + 1] << 8);
}
inline void mark_panels_undrawn(emu::Wsc& wsc) {
  for (int member = 0; member < game::kPartyActors; ++member) {
    wsc.ram[kFigureCells + 14 * member] = static_cast<std::uint8_t>(kUndrawnCell);
    wsc.ram[kFigureCells + 14 * member + 1] = static_cast<std::uint8_t>(kUndrawnCell >> 8);
  }
}
// Whether the member panels drew a present member's figure since the cells were marked.
inline bool panels_drawn(const emu::Wsc& wsc) {
  for (int member = 0; member < game::kPartyActors; ++member) {
    if (figure_cell(wsc, member) != kUndrawnCell) return true;
  }
  return false;
}

inline void put_group(emu::Wsc& wsc, int group, std::uint8_t monster, std::uint8_t standing) {
  wsc.ram[game::kGroupMonsters + 2 * group] = monster;
  wsc.ram[game::kGroupStanding + 2 * group] = standing;
}

// Order entry n: action, target, target kind, actor.
inline void put_order_entry(emu::Wsc& wsc, int n, std::uint8_t action, std::uint8_t target,
                            std::uint8_t kind, std::uint8_t actor) {
  const auto at = static_cast<std::uint16_t>(0xDB76 + 4 * n);
  wsc.ram[at] = action;
  wsc.ram[at + 1] = target;
  wsc.ram[at + 2] = kind;
  wsc.ram[at + 3] = actor;
}

// A battle's common state: colour mode, every actor record empty, no groups, the party's names,
// no log, the action of `actor` on `target`, DS = ES = SS = 0.
inline void empty_battle(emu::Wsc& wsc, int actor, int target) {
  wsc.out8(0x60, 0x80);
  for (int member = 0; member < game::kPartyActors; ++member) {
    const int name = 0xD001 + 31 * member;
    wsc.ram[name] = static_cast<std::uint8_t>(kFirstMemberCharacter + member);
    for (int i = 1; i < 4; ++i) wsc.ram[name + i] = 0xFF;
  }
  for (int n = 0; n < game::kBattleActorCount; ++n) {
    wsc.ram[game::battle_actor_record(n) + game::kActorStatus] = 0xFF;
  }
  for (int g = 0; g < 3; ++g) put_group(wsc, g, 0xFF, 0);
  wsc.ram[0xD6D1] = 0;
  for (std::uint16_t at = 0xE800; at < kLogLimit; ++at) wsc.ram[at] = 0;
  mark_panels_undrawn(wsc);
  wsc.ram[kDissolveSteps] = 0;
  wsc.ram[game::kActionActor] = static_cast<std::uint8_t>(actor);
  wsc.ram[game::kActionTarget] = static_cast<std::uint8_t>(target);
  wsc.cpu.ds = 0;
  wsc.cpu.es = 0;
  wsc.cpu.ss = 0;
}

// The VBlank interrupt on, through the world's counting handler (RAM 0xC80C counts them).
inline void vblank_interrupt(emu::Wsc& wsc) {
  route_vblank_interrupt(wsc, kIrqVblank);
}

// The popups the host was told of and the stand-ins' messages so far, each as its words. A
// joined popup is told once, with its first line.
inline Recorded<std::vector<std::uint16_t>> messages(const emu::Wsc& wsc) {
  Recorded<std::vector<std::uint16_t>> out("message");
  const std::uint16_t end =
      static_cast<std::uint16_t>(wsc.ram[kLogEnd] | wsc.ram[kLogEnd + 1] << 8);
  std::vector<std::uint16_t> current;
  for (std::uint16_t at = 0; at < end; at = static_cast<std::uint16_t>(at + 2)) {
    const auto w = static_cast<std::uint16_t>(wsc.ram[kLog + at] | wsc.ram[kLog + at + 1] << 8);
    if (w == 0xFFFF) {
      out.push_back(current);
      current.clear();
    } else {
      current.push_back(w);
    }
  }
  return out;
}

inline std::uint16_t ram16(const emu::Wsc& wsc, std::uint16_t at) {
  return static_cast<std::uint16_t>(wsc.ram[at] | wsc.ram[at + 1] << 8);
}

// The words at 0000:`at` up to the end mark (at most 64).
inline std::vector<std::uint16_t> words_at(const emu::Wsc& wsc, std::uint16_t at) {
  std::vector<std::uint16_t> out;
  for (int i = 0; i < 64; ++i) {
    const std::uint16_t word = ram16(wsc, static_cast<std::uint16_t>(at + 2 * i));
    if (word == 0xFFFF) break;
    out.push_back(word);
  }
  return out;
}

// Logs each popup the host is told of (Event 15: ES, SI) as the words it shows.
// The acting actor's status at that moment is noted, so a test sees whether a message came
// before the status changed.
inline game::hooks::Subscription log_told_popups(game::Session& session) {
  return session.registry.subscribe(
      game::hooks::Event::status_popup, [](Machine& m, const game::hooks::Args& a) {
        stand_in::log_words(m, static_cast<std::uint16_t>(a.a), static_cast<std::uint16_t>(a.b));
        const std::uint16_t record = game::battle_actor_record(stand_in::actor(m));
        m.wr8(0, kStatusAtMessage, m.rd8(0, static_cast<std::uint16_t>(record + 2)));
      });
}

// The party-hit shakes the host was told of (Event 14 opening with {1, 0, 0}): the action's
// target at each, and how many popups had been told by then, in order.
struct PartyHitShakes {
  std::vector<int> targets;
  std::vector<std::size_t> popups_before;
  game::hooks::Subscription subscription;
  explicit PartyHitShakes(game::Session& session)
      : subscription(session.registry.subscribe(game::hooks::Event::party_hit_shake,
                                                [this](Machine& m, const game::hooks::Args& a) {
                                                  if (a.a != 1) return;
                                                  targets.push_back(m.rd8(0, game::kActionTarget));
                                                  popups_before.push_back(messages(*m.wsc).size());
                                                })) {}
  PartyHitShakes(const PartyHitShakes&) = delete;
  PartyHitShakes& operator=(const PartyHitShakes&) = delete;
};

// A rig on the world's cartridge with the stand-ins, the library's natives, the translated
// battle screens and `rows` installed.
struct World {
  GameRig rig;
  game::hooks::Subscription told;
  explicit World(const Cartridge& cartridge, std::vector<game::Routine> rows = {})
      : rig(cartridge.bytes()), told(log_told_popups(rig.session())) {
    load_battle_texts(rig.wsc());
    std::vector<game::Routine> all = stand_in_rows();
    for (const game::Routine& r : library_rows()) all.push_back(r);
    for (const game::Routine& r : screen_rows()) all.push_back(r);
    all.insert(all.end(), rows.begin(), rows.end());
    rig.install(all);
  }
  emu::Wsc& wsc() { return rig.wsc(); }
  // Near-calls the bank-0x36 routine at `address` from the driver and runs it to its return.
  ::testing::AssertionResult call(std::uint32_t address, int frame_budget = 200) {
    const std::uint16_t ds = rig.wsc().cpu.ds;
    rig.start_at(0x6000, static_cast<std::uint16_t>(kDriver));
    rig.set_ram16(kDriverTarget, static_cast<std::uint16_t>(address));
    rig.set_ram8(kDriverDone, 0);
    rig.wsc().cpu.ss = 0;
    rig.wsc().cpu.sp = kStack;
    (void)ds;
    return rig.run_until([this] { return rig.ram8(kDriverDone) == 1; }, frame_budget,
                         "the driver's call");
  }
};

// A differential case of the bank-0x36 routine at `address` (near call) on `rom`: its registry
// row on the native side; the world's stand-ins, the library's natives, the game's own frame
// wait, the translated battle screens and `more_callees` on both. The registers start at fixed
// values, then `setup` runs with the battle texts loaded. With `waits`, frame by frame with the
// VBlank interrupt taken as a frame begins, for routines whose popups type their lines out.
// `rom` is an image the case takes over; a test's kept image is copied into reused memory by
// the overload below.
inline DiffCase world_case(std::uint32_t address, std::vector<std::uint8_t>&& rom,
                           const std::vector<game::Routine>& more_callees,
                           std::function<void(emu::Wsc&)> setup, bool waits = true) {
  const game::Routine row = row_at(address);
  DiffCase c;
  c.name = row.name;
  c.address = address;
  c.entry = Entry::near_call;
  c.rom = case_cartridge(std::move(rom));
  c.natives = {row};
  for (const game::Routine& r : stand_in_rows()) {
    if (r.address != 0x340009) c.stand_ins.push_back(r);
  }
  c.callees = library_rows();
  c.callees.push_back(row_at(0x340009));
  for (const game::Routine& r : screen_rows()) c.callees.push_back(r);
  c.callees.insert(c.callees.end(), more_callees.begin(), more_callees.end());
  c.frame_waits = waits;
  c.interrupts_at_frames = waits;
  c.setup = [setup = std::move(setup)](emu::Wsc& wsc) {
    load_battle_texts(wsc);
    wsc.cpu.ax = 0x1234;
    wsc.cpu.bx = 0x5678;
    wsc.cpu.cx = 0x9ABC;
    wsc.cpu.dx = 0xDEF0;
    wsc.cpu.si = 0x1111;
    wsc.cpu.di = 0x2222;
    wsc.cpu.bp = 0x3333;
    wsc.cpu.flags = 0x0002 | emu::V30MZ::kZF | emu::V30MZ::kIF;
    setup(wsc);
    vblank_interrupt(wsc);
  };
  return c;
}

// The same on a copy of `rom`, an image the test keeps (a static image, a world's cartridge).
inline DiffCase world_case(std::uint32_t address, std::span<const std::uint8_t> rom,
                           const std::vector<game::Routine>& more_callees,
                           std::function<void(emu::Wsc&)> setup, bool waits = true) {
  return world_case(address, cartridge_copy(rom), more_callees, std::move(setup), waits);
}

}  // namespace tamrok::test::battle_world
