#pragma once

// The host's game-side state of one handheld: the hooks registry, the fibers parked while
// interpreted ROM code runs, the generation counter that tells host components the game was
// restarted, the text table and data-table edits, save slots and player names, battle-message
// and dialogue text state, the host yes/no prompt that can hold the game, and the per-frame scene
// settings through which host screens ask the display for an underlay.
//
// A machine gets its session from the first `Session::of` and keeps it until it is destroyed.
// Everything here runs on the thread that runs the game.
//
// Parked fibers form a last-in-first-out stack: a call-out pushes its fiber under the {CS, SP}
// at which the ROM callee will have returned, and the return trap takes back only the top entry
// when CS and SP match. `new_generation` cancels (unwinds) every parked and held fiber.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "emu/wsc/wsc.h"
#include "game/data/data_tables.h"
#include "game/runtime/fiber.h"
#include "game/runtime/hooks.h"
#include "game/runtime/machine.h"
#include "game/runtime/machine_hooks.h"
#include "game/runtime/session_parts.h"
#include "game/runtime/text_table.h"

namespace tamrok::game {

class JoinedBattlePopup;

// What the display leaves out of, or keeps in, its scene-underlay picture this frame.
struct UnderlaySettings {
  std::uint16_t tile_palettes = 0;
  std::uint16_t sprite = 0;  // sprite limit in the low byte, sprite top in the high byte
  std::uint16_t sprite_palettes = 0;
  std::uint8_t keep_npcs = 0;
  std::uint16_t skip_palettes = 0;
  std::uint16_t tile_threshold = 0;

  bool operator==(const UnderlaySettings&) const = default;
};

class Session {
 public:
  // One collected battle-message part.
  struct MessagePart {
    std::int32_t key = -1;      // the part's text key; -1 a RAM part, -2 text from elsewhere
    std::uint16_t address = 0;  // RAM offset of a RAM part
    std::uint16_t count = 0;    // words the game asked to append
    std::vector<std::uint16_t> words;
  };

  // A parked fiber and the CS and SP at which the ROM code it called will have returned.
  struct Suspended {
    std::unique_ptr<Fiber> fiber;
    std::uint16_t cs = 0;
    std::uint16_t sp = 0;
  };

  static constexpr int kPromptDelay = 38;  // frames the prompt ignores the buttons

  Session();
  // Unwinds the held and the parked fibers (newest first) before anything else goes, while the
  // registry and the machine still exist.
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The machine's session, made on first use; making it also installs the per-frame scene
  // settings as the machine's line-0 callback.
  static Session& of(emu::Wsc& wsc);
  // The machine's session, or null; never makes one.
  static Session* find(const emu::Wsc& wsc) { return wsc.session.get(); }

  // Per-frame work at the end of line 0: presentation copies while layer capture is on, the
  // scene requests reset and asked for again (event 38), the underlay settings chosen and stored.
  // Returns the settings it chose.
  UnderlaySettings apply_scene_settings(emu::Wsc& wsc);
  // The underlay settings the current scene requests ask for.
  UnderlaySettings choose_underlay() const;

  // Drops every fiber and the per-game host state, and advances `generation`.
  void new_generation();
  // Starts or continues `fiber`: destroyed when it finishes, held while the prompt is active,
  // parked under the pending call-out otherwise. Returns `cycles` in every case.
  int continue_fiber(std::unique_ptr<Fiber> fiber, int cycles);
  // The top parked fiber when it waits for exactly this CS and SP, removed; otherwise null.
  std::unique_ptr<Fiber> take_returned(std::uint16_t cs, std::uint16_t sp);

  // The transformation prompt: holds the machine and the calling fiber until `esper_input` has
  // an answer (true at once when the confirmation is switched off).
  bool allow_esper_change(Machine& m, int value_a, int value_b, int value_c);
  // One host frame's buttons (the layout of `Wsc::keys`) while the prompt holds the machine.
  void esper_input(emu::Wsc& wsc, std::uint16_t buttons);
  // The host's part in the prompt, kept across resets: `prompt_source` answers a prompt without
  // asking (1 yes, 0 no; -1 leaves it to the player and the setting), the way a replayed movie
  // gives back its recorded answers; `prompt_answered` hears every answer, however given.
  std::function<int()> prompt_source;
  std::function<void(bool change)> prompt_answered;

  // The joined sentence of the innermost open battle popup, or null.
  const std::u32string* joined_battle_popup_text() const;

  // --- Battle message parts and joined popups (game/text/reads/battle_message.cpp) ---

  // Collects the AX words at DS:SI that the game appends to the message list at 0xD55A (BX =
  // 0x00FF continues the message, any other BX starts a new one).
  void message_part(Machine& m);
  // Rewrites the list at 0000:D55A from the message's translated template; returns the
  // message's character count for the popup's timing (0: the game's own timing).
  std::uint16_t apply_message_template(Machine& m);
  // Inside a joined popup scope: composes the whole translated sentence the first time (true).
  bool present_joined_battle_popup(Machine& m);
  std::vector<std::uint16_t> popup_name_words(Machine& m, NameTable table, std::uint8_t id) const;
  void record_popup_words(std::uint16_t offset, std::vector<std::uint16_t> words);
  void record_popup_name(Machine& m, std::uint16_t offset, NameTable table, std::uint8_t id);

  // --- Dialogue text (game/text/reads/dialogue_text.cpp) ---

  // Called with the top script frame's offset in SS before the interpreter reads its pointer;
  // swaps the pointer between the dialogue bank and a translated run.
  void dialogue_frame(Machine& m, std::uint16_t frame);
  // The readable text from `position` of the current dialogue segment.
  std::u32string dialogue_text(Machine& m, std::uint16_t position) const;
  std::u32string dialogue_tail(Machine& m) const;
  std::u32string dialogue_pending(Machine& m) const;
  std::u32string dialogue_name(Machine& m, int member) const;
  char32_t dialogue_character(std::uint8_t byte) const;
  // Draws a typed glyph with the host font; false leaves the game to draw its own tile.
  bool dialogue_glyph(Machine& m, std::uint8_t byte);

  // --- State ---

  // 1 once a save was loaded through the field menu's Load row: the field's next menu attempt
  // rebuilds its controls and display instead of restoring them.
  std::uint8_t field_menu_rebuild = 0;
  std::uint8_t confirm_esper_change = 0;
  std::uint8_t host_battle_screen = 0;
  std::uint8_t esper_kept = 0;
  // A second machine that receives the presentation state while layer capture is on.
  std::unique_ptr<emu::Wsc> second_machine;
  // The field world words the Game Boy graphics swap showed, kept for the presentation machine:
  // per world cell index, its four tile words packed top-left lowest.
  std::map<int, std::uint64_t> raster_world_words;
  // The words as the last scene settings took them, in the order the hook gave them (a later
  // word for the same cell wins), while `raster_world_words` does not hold them yet.
  FieldWords raster_world_words_taken;
  bool raster_world_words_pending = false;
  // `raster_world_words`, first brought up to the last scene settings.
  const std::map<int, std::uint64_t>& world_words();
  JoinedBattlePopup* current_popup = nullptr;
  std::vector<EnemyHpBox> enemy_hp_boxes;
  hooks::Registry registry;
  // Scene requests, written by the host battle and dialogue screens during event 38.
  std::uint8_t underlay_battle = 0;
  std::uint8_t underlay_battle_host = 0;
  std::uint8_t underlay_battle_a = 0;
  std::uint8_t underlay_battle_b = 0;
  std::uint8_t underlay_battle_c = 0;
  std::uint32_t underlay_battle_menu = 0;
  std::uint8_t underlay_dialogue = 0;
  SaveSlots save_slots;
  PlayerNames player_names;
  TextTable text_table;
  MachineHooks machine_hooks;  // the machine view's observers and drawing hooks
  DataTables tables;
  std::vector<MessagePart> message_parts;
  // The message being built: its character count and whether it names an actor, target or item.
  std::uint16_t message_characters = 0;
  std::uint8_t message_name_flag = 0;
  // Dialogue state, written by `dialogue_frame` and `dialogue_glyph`.
  struct Dialogue {
    std::uint8_t in_translation = 0;  // 1 while the top frame reads the text blob
    std::uint16_t next = 0;           // the frame's offset + 1
    std::uint16_t pending = 0;        // the frame's offset (- 1 after a byte of value 1 at +4)
    std::uint16_t segment = 0;        // the frame's segment after the swap; 0 before any dialogue
    std::uint32_t frames = 0;
    char32_t pending_glyph = 0;  // the host character of the byte about to be typed, or 0
    std::uint16_t run_start = 0;  // the proportional run being typed: first cell address,
    std::uint16_t run_end = 0;    // the cell address after it,
    std::u32string run_text;      // and its text
    // The runs typed in the window's rows since its first line, first cell and text: the game's
    // scroll moves the rows' map words up, which drops the pixels drawn for them.
    std::vector<std::pair<std::uint16_t, std::u32string>> window_runs;
    std::uint32_t runs = 0;       // proportional runs started, for the host box's speaker guess
    std::uint8_t host_font = 0;   // 1 while typed glyphs are drawn with the host font
  } dialogue;
  // The last key given to `text` and the far pointer it returned (the battle message
  // collector reads them).
  std::int32_t last_text_key = -1;
  std::uint32_t last_text_pointer = 0;
  // Set by a native that declines at entry (`decline_native`); its adapter clears it and lets
  // the interpreter run the ROM routine instead.
  bool native_declined = false;
  // How many natives have declined so far: a comparison of a native against the cartridge's code
  // that declined compared the cartridge with itself, and its test must say so.
  std::uint32_t natives_declined = 0;
  std::vector<Suspended> parked;
  std::uint64_t generation = 0;
  std::array<std::int32_t, 3> prompt_values{};
  std::uint8_t prompt_choice = 1;
  std::uint8_t prompt_active = 0;
  std::uint8_t prompt_answer = 1;
  std::uint16_t prompt_last_buttons = 0;
  std::int32_t prompt_delay = 0;
  std::unique_ptr<Fiber> held_fiber;
  emu::Wsc* held_machine = nullptr;

  // Set by the Game Boy graphics swap: the field words the world view shows, per frame.
  static inline std::map<int, std::uint64_t> (*raster_world_words_hook)(const emu::Wsc& wsc) =
      nullptr;
  // tamrok: the same words as pairs put into `words` (whose memory is kept from frame to frame),
  // set and cleared beside the hook by the swap. The scene settings take them this way every
  // frame, and the ordered map is made only when the world view reads it: a map made afresh
  // every frame, a node per shown cell, cost a twentieth of the game step.
  static inline void (*raster_world_words_into_hook)(const emu::Wsc& wsc,
                                                     FieldWords& words) = nullptr;

 private:
  emu::Wsc* owner_ = nullptr;  // the machine whose slot holds this session
};

// The scope of one battle message drawn as a joined popup: while open, reads of the text records
// serve the game's own text, so that the message parts are collected as the game wrote them.
// An empty routine name leaves it inactive.
class JoinedBattlePopup {
 public:
  JoinedBattlePopup(Machine& m, std::string_view routine);
  ~JoinedBattlePopup();
  JoinedBattlePopup(const JoinedBattlePopup&) = delete;
  JoinedBattlePopup& operator=(const JoinedBattlePopup&) = delete;

  Machine* machine;
  std::uint8_t saved_text_mode;
  Session* session = nullptr;
  JoinedBattlePopup* previous = nullptr;
  std::string routine;
  std::u32string text;
  std::vector<Session::MessagePart> parts;
  std::uint8_t flag = 0;
};

}  // namespace tamrok::game
