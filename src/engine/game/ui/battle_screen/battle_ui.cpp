// The battle screen's state: the hooks of the game's battle routines that move it from phase to
// phase, the battle message on show, the HP changes of the last frames, the frozen scenery of the
// menus that take the lower screen, and the names and targets the picture reads.

#include "game/ui/battle_screen/battle_ui.h"

#include <algorithm>

#include "game/runtime/session.h"
#include "game/text/charset.h"
#include "game/text/host_codes.h"
#include "game/text/reads/host_text.h"
#include "game/text/utf.h"

namespace tamrok::game {

namespace {

using hooks::Args;
using hooks::Event;
namespace ram = battle_ram;

// popup_words reads at most this many words, so a list without an end mark still comes to a stop.
constexpr int kWordListLength = 64;
constexpr std::uint16_t kWordListEnd = 0xFFFF;
constexpr std::uint16_t kHostWordBit = 0x8000;
// A character word holds its byte shifted left by one, so this bound lets bytes up to 447 >> 1 =
// 223 through.
constexpr std::uint16_t kLastCharacterWord = 447;
constexpr int kShownNameLength = 8;
// A refusal is not a step of the menu: on_transformation notes the slot and leaves transform_stage
// as it was.
constexpr int kTransformRefused = 5;
constexpr int kTargetSelection = 2;

// The length counts UTF-32 units, so the cut cannot fall inside an encoded character.
std::u32string cut(std::u32string text, std::size_t n) {
  if (text.size() > n) text.resize(n);
  return text;
}

}  // namespace

std::u32string battle_decode(std::uint8_t byte) {
  // The system character set is built once, on first use (thread-safe static).
  return utf8_to_u32(system_charset().decode(byte));
}

// Tests the joined message and the four player-name references before it takes h as an index into
// the string list, so those reserved values win over a list entry with the same number.
std::u32string battle_host_word(emu::Wsc& wsc, std::uint16_t h) {
  const Session* session = Session::find(wsc);
  if (session == nullptr) return {};
  const TextTable& table = session->text_table;
  if (h == kJoinedMessageRef) return table.joined_message;
  if (h >= kPlayerNameRef && h < kPlayerNameRef + 4) {
    return literal_text(utf8_to_u32(session->player_names.names[h - kPlayerNameRef]));
  }
  if (h < table.string_list.size()) return table.string_list[h];
  return {};
}

// Puts the screen back to "no battle" and subscribes its handlers anew. The handlers capture
// `this`, so the object has to outlive its subscriptions. last_hp and meter_noted are left alone
// here, since on_battle_start fills them.
void BattleUi::install(emu::Wsc& wsc) {
  subscriptions.clear();
  in_battle = commanding = round_running = turn_started = strategy_open = false;
  for (Picture& p : strategy_backdrop) p.clear();
  transform_stage = 0;
  for (Picture& p : transform_backdrop) p.clear();
  hp_changes.clear();
  popup_text.clear();
  previous_popup_text.clear();
  wsc.reset_scene_underlay();
  Session& session = Session::of(wsc);
  session.player_names.in_use = 1;
  session.host_battle_screen = 1;

  auto on = [&](Event event, auto handler) {
    subscriptions.push_back(session.registry.subscribe(event, handler));
  };
  // The flags are published only for the generation noted at the last battle start; after the
  // session has moved on, this handler leaves the session's fields untouched.
  on(Event::scene_settings, [this](Machine& m, const Args&) {
    Session& s = Session::of(*m.wsc);
    if (generation != s.generation) return;
    s.underlay_battle = in_battle ? 1 : 0;
    s.underlay_battle_host = enabled ? 1 : 0;
    s.underlay_battle_a = commanding ? 1 : 0;
    s.underlay_battle_b = round_running ? 1 : 0;
    s.underlay_battle_c = turn_started ? 1 : 0;
    s.underlay_battle_menu = static_cast<std::uint32_t>(transform_stage);
  });
  on(Event::battle_start, [this](Machine& m, const Args&) { on_battle_start(*m.wsc); });
  // hp_changes stays filled here, unlike in end_battle; frame() lets the entries age out.
  on(Event::battle_end, [this](Machine& m, const Args&) {
    strategy_open = in_battle = commanding = false;
    for (Picture& p : strategy_backdrop) p.clear();
    for (Picture& p : transform_backdrop) p.clear();
    transform_stage = 0;
    m.wsc->reset_scene_underlay();
  });
  on(Event::battle_menu, [this](Machine&, const Args& a) {
    // This comes before the test below, which reads turn_started: menu 0 reopens commanding after
    // a turn, while another menu during the turn leaves it closed.
    if (a.a == 0) turn_started = false;
    if (in_battle && !turn_started && enabled) {
      commanding = true;
      round_running = false;
      meter_noted.fill(false);
    }
  });
  on(Event::battle_round_start, [this](Machine&, const Args&) { round_running = true; });
  on(Event::auto_target_menu, [this](Machine& m, const Args& a) {
    if (!(in_battle && (commanding || transform_stage != 0 || turn_started) && enabled)) return;
    strategy_open = a.a != 0;
    if (strategy_open) {
      // capture() refreshes the second picture itself only when all_four is false, so it has to be
      // brought up to date here.
      m.wsc->refresh_second();
      capture(*m.wsc, strategy_backdrop, true);
    } else {
      for (Picture& p : strategy_backdrop) p.clear();
    }
  });
  on(Event::battle_input, [this](Machine&, const Args&) {
    turn_started = true;
    commanding = false;
  });
  on(Event::battle_action_announced, [this](Machine&, const Args&) {
    popup_text.clear();
    previous_popup_text.clear();
  });
  on(Event::transformation_menu,
     [this](Machine& m, const Args& a) { on_transformation(*m.wsc, a.a); });
  on(Event::status_popup, [this](Machine& m, const Args& a) { on_popup(*m.wsc, a); });
  // The change is listed as soon as the routine reports it. The meter_noted mark tells frame()
  // that the matching difference in battle RAM is already listed, so one hit does not give two
  // figures. Only the mark needs the actor's range checked, as it is an array index.
  on(Event::battle_damage_dealt, [this](Machine& m, const Args& a) {
    if (!in_battle || a.b == 0) return;
    hp_changes.push_back({a.a, a.b, m.wsc->frame_counter});
    if (a.a >= 0 && a.a < ram::kActorCount) meter_noted[static_cast<std::size_t>(a.a)] = true;
  });
}

void BattleUi::on_battle_start(emu::Wsc& wsc) {
  in_battle = true;
  strategy_open = false;
  for (Picture& p : strategy_backdrop) p.clear();
  turn_started = false;
  wsc.reset_scene_underlay();
  transform_stage = 0;
  popup_text.clear();
  previous_popup_text.clear();
  commanding = round_running = false;
  // frame() and the scene_settings handler compare against this value to tell whether the battle
  // state still belongs to the current session.
  generation = Session::of(wsc).generation;
  hp_changes.clear();
  // With -1 as "no reading yet", the first HP value read for an actor becomes the baseline and not
  // a change.
  last_hp.fill(-1);
  meter_noted.fill(false);
}

// Follows the menu's stage, held to 0 to 4 (7 counts as 4, -1 as 0), and keeps the frozen scenery
// from stage 2 on. Stage 5 is handled first, because the clamp would turn it into 4.
void BattleUi::on_transformation(emu::Wsc& wsc, std::int32_t stage) {
  if (!in_battle || !enabled) return;
  if (stage == kTransformRefused) {
    refused_slot = wsc.ram[ram::kEater];
    return;
  }
  refused_slot = -1;
  const std::int32_t s = std::clamp(stage, 0, 4);
  if (s == 1 || s == 4) {
    popup_text.clear();
    previous_popup_text.clear();
  }
  // Below stage 2 the scenery is dropped, though stage 1 keeps the scene underlay. From stage 2 on
  // it is captured only if there is none, so later stages keep the first picture.
  if (stage < 2) {
    for (Picture& p : transform_backdrop) p.clear();
    if (stage != 1) wsc.reset_scene_underlay();
  } else if (transform_backdrop[0].empty()) {
    capture(wsc, transform_backdrop, false);
  }
  transform_stage = s;
}

// Fills the set by index: bit 0 is the colour mode and indexes 2 and 3 are the second picture. If
// there is no second picture and all_four is false, those two entries keep what they held.
void BattleUi::capture(emu::Wsc& wsc, PictureSet& set, bool all_four) {
  const bool second = all_four || wsc.second_picture() != nullptr;
  for (int k = 0; k < 4; ++k) {
    const bool gb = k >= 2;
    if (gb && !second) break;
    if (k == 2 && !all_four) wsc.refresh_second();
    set[static_cast<std::size_t>(k)] =
        wsc.framebuffer_rgb(static_cast<emu::ColorMode>(k & 1), gb, true, false);
  }
}

std::u32string BattleUi::popup_words(emu::Wsc& wsc, std::uint16_t segment,
                                     std::uint16_t offset) const {
  Machine m = Machine::of(wsc);
  std::u32string text;
  for (int i = 0; i < kWordListLength; ++i) {
    const std::uint16_t w = m.rd16(segment, static_cast<std::uint16_t>(offset + 2 * i));
    // The end mark also has bit 15 set, so it must be tested before the host word bit.
    if (w == kWordListEnd) break;
    if ((w & kHostWordBit) != 0) {
      // A host word without text (an empty stored name, an index past the list) adds nothing.
      text += battle_host_word(wsc, static_cast<std::uint16_t>(w & ~kHostWordBit));
      continue;
    }
    if (w > kLastCharacterWord) continue;
    // Word 130, for example, gives character byte 65.
    text += battle_decode(static_cast<std::uint8_t>((w >> 1) & 0xFF));
  }
  return text;
}

void BattleUi::on_popup(emu::Wsc& wsc, const Args& a) {
  if (!in_battle) return;
  // This must run before popup_text is replaced below. A nonzero a.c keeps the last message as the
  // previous one; zero starts the log afresh.
  previous_popup_text = a.c != 0 ? popup_text : std::u32string{};
  Session& session = Session::of(wsc);
  const std::u32string* joined = session.joined_battle_popup_text();
  // A joined text that is present and not empty wins over the word list at segment a.a, offset
  // a.b.
  std::u32string text =
      joined != nullptr && !joined->empty()
          ? *joined
          : popup_words(wsc, static_cast<std::uint16_t>(a.a), static_cast<std::uint16_t>(a.b));
  popup_text = session.esper_kept == 1 ? host_text(wsc, "ui_battle_esper_kept", U"") : text;
  popup_frame = wsc.frame_counter;
}

// Closes a battle whose session generation changed while in_battle was still set; frame() calls
// it. The HP changes go too, since they belong to the earlier generation.
void BattleUi::end_battle(emu::Wsc& wsc) {
  strategy_open = in_battle = commanding = false;
  for (Picture& p : strategy_backdrop) p.clear();
  for (Picture& p : transform_backdrop) p.clear();
  transform_stage = 0;
  hp_changes.clear();
  wsc.reset_scene_underlay();
}

void BattleUi::frame(emu::Wsc& wsc) {
  const Session* session = Session::find(wsc);
  if (in_battle && session != nullptr && session->generation != generation) end_battle(wsc);
  const std::uint64_t now = wsc.frame_counter;
  // A change seen at frame 100 stays through frame 145 and goes at 146. The subtraction is
  // unsigned, so if the counter has moved back the result is huge and the entry is dropped as
  // well.
  std::erase_if(hp_changes, [now](const HpChange& c) { return now - c.frame > kHistoryFrames; });
  // HP is not followed while the screen is hidden, so last_hp keeps its old readings, and the
  // first frame shown again lists the whole difference as one change.
  if (!shown()) return;
  for (int i = 0; i < ram::kActorCount; ++i) {
    const auto slot = static_cast<std::size_t>(i);
    std::int32_t& last = last_hp[slot];
    if (wsc.ram[ram::actor(i, ram::kActorStatus)] == ram::kEmptyActor) {
      // Forgetting the reading keeps the slot's next occupant from being compared with the last
      // one.
      last = -1;
      continue;
    }
    const std::int32_t hp = ram::ram16(wsc, ram::actor(i, ram::kActorHp));
    if (last >= 0 && last != hp) {
      // A fall from 50 to 38 is listed as 12, a rise from 38 to 50 as -12. A mark left by the
      // damage hook suppresses one such difference and is then used up.
      if (!meter_noted[slot]) hp_changes.push_back({i, last - hp, now});
      meter_noted[slot] = false;
    }
    last = hp;
  }
}

// True only between the round's start and the battle input that clears commanding, with neither
// menu open and the tested end bits in battle RAM clear.
bool BattleUi::live_palette(const emu::Wsc& wsc) const {
  return in_battle && commanding && round_running && !turn_started && transform_stage == 0 &&
         !strategy_open && (wsc.ram[ram::kBattleOver] & 0x04) == 0 &&
         (wsc.ram[ram::kEndMarks] & 0x06) == 0;
}

int BattleUi::enemy_target(const emu::Wsc& wsc) const {
  if (!in_battle || !commanding || transform_stage != 0 || turn_started || round_running ||
      wsc.ram[ram::kMenuState] != kTargetSelection) {
    return -1;
  }
  // Each member has its own target cursor byte, so the member number is capped at 3 to stay within
  // four of them.
  const int m = std::min<int>(wsc.ram[ram::kMember], 3);
  const int g = wsc.ram[ram::kTargetCursor + m];
  // A cursor past the groups present counts as no target: with two groups, cursor 2 gives -1.
  return g < std::min(ram::group_count(wsc), 3) ? g : -1;
}

// Takes the first name that is not empty: the one given to set_party_name, then the session's
// stored name, then up to four character bytes of the party record, ended by 0xFF. For slot 2
// those bytes begin at 0xD000 + 1 + 62 = 0xD03F.
std::u32string BattleUi::party_name(emu::Wsc& wsc, int slot) const {
  // tamrok: the esper prompt's member is any int from the session; a slot outside the party
  // has no name rather than reading past the four records.
  if (slot < 0 || slot > 3) return {};
  const auto k = static_cast<std::size_t>(slot);
  if (!party_names[k].empty()) return cut(party_names[k], kShownNameLength);
  if (const Session* session = Session::find(wsc); session != nullptr) {
    std::u32string stored = literal_text(utf8_to_u32(session->player_names.names[k]));
    if (!stored.empty()) return cut(std::move(stored), kShownNameLength);
  }
  std::u32string name;
  for (int i = 0; i < 4; ++i) {
    const std::uint8_t byte = wsc.ram[ram::kParty + 1 + ram::kPartySize * slot + i];
    if (byte == 0xFF) break;
    name += battle_decode(byte);
  }
  return name;
}

// Switching off clears what shown() depends on, so the screen goes down at once even in battle.
// Switching on only sets the flag; commanding comes back with the next battle menu event.
void BattleUi::set_enabled(bool on) {
  enabled = on;
  if (on) return;
  strategy_open = commanding = false;
  for (Picture& p : strategy_backdrop) p.clear();
  transform_stage = 0;
}

// An empty name removes the override, and party_name falls back to the stored name or the party
// record.
void BattleUi::set_party_name(unsigned slot, std::u32string name) {
  if (slot > 3) return;
  party_names[slot] = cut(std::move(name), kShownNameLength);
}

}  // namespace tamrok::game
