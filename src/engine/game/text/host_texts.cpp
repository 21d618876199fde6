// The host texts: the options overlay's rows, then the texts of the other host screens.

#include "game/text/host_texts.h"

#include <string>
#include <unordered_map>
#include <utility>

#include "game/text/options_text.h"

namespace tamrok::game {
namespace {

// clang-format off
constexpr std::array<HostTextRow, kHostTextCount - kOptionsHostTexts> kScreenTexts = {{
    {"title_new_game", "はじめから", "New Game", "Title menu, first native row"},
    {"title_continue", "つづき", "Continue", "Title menu, second native row"},
    {"title_original", "オリジナル", "Original", "Title menu, third native row (when enabled)"},
    {"world_card_1", "たいりくせかい", "The Earth", "GB world-entry white page: 大陸世界; centered, typed"},
    {"world_card_2", "かいようせかい", "The Waters", "GB world-entry white page: 海洋世界; centered, typed"},
    {"world_card_3", "くうちゅうせかい", "The Heavens", "GB world-entry white page: 空中世界; centered, typed"},
    {"world_card_4", "としせかい", "The City", "GB world-entry white page: 都市世界; centered, typed"},
    {"intro_copyright", "© Ondrevast", "© Ondrevast", "Opening splash: copyright line, the same in both languages"},
    {"intro_caption_1", "そらまで　のびる　とうが　あった", "A tower once rose into the sky.", "Opening caption 1 of 8"},
    {"intro_caption_2", "とうは　よっつの　せかいを　つないでいた", "It bound four worlds together.", "Opening caption 2 of 8"},
    {"intro_caption_3", "だが　ある日　とうの　とびらは　とざされた", "Then one day its gates were sealed.", "Opening caption 3 of 8"},
    {"intro_caption_4", "せかいは　わかれ　まものが　あふれた", "The worlds drifted apart, and monsters spread.", "Opening caption 4 of 8"},
    {"intro_caption_5", "ひとびとは　エスパーと　ともに　たたかった", "People fought on beside the Espers.", "Opening caption 5 of 8"},
    {"intro_caption_6", "とうの　うえには　なにが　あるのか", "What waits at the top of the tower?", "Opening caption 6 of 8"},
    {"intro_caption_7", "それを　しる　ものは　いない", "No one has ever found out.", "Opening caption 7 of 8"},
    {"intro_caption_8", "いま　あたらしい　たびが　はじまる", "Now a new journey begins.", "Opening caption 8 of 8"},
    {"intro_prologue", "そらまで　のびる　とうが　あった{n}とうは　よっつの　せかいを　つないでいた{n}だが　ある日　とうの　とびらは　とざされた{n}せかいは　わかれ　まものが　あふれた{n}ひとびとは　エスパーと　ともに　たたかった{n}とうの　うえには　なにが　あるのか{n}それを　しる　ものは　いない{n}いま　あたらしい　たびが　はじまる", "A tower once rose into the sky.{n}It bound four worlds together.{n}Then one day its gates were sealed.{n}The worlds drifted apart, and monsters spread.{n}People fought on beside the Espers.{n}What waits at the top of the tower?{n}No one has ever found out.{n}Now a new journey begins.", "Opening: the eight captions as one text"},
    {"ui_dialogue_item_obtained", "{item} を てにいれた", "Obtained {item}.", "field acquired-item message"},
    {"ui_dialogue_inventory_full", "もちものが いっぱいです", "Inventory is full.", "field item refused: inventory full"},
    {"ui_inventory_passive", "もっているだけで　きく", "Works while carried", "inventory: an item that acts without being used"},
    {"ui_save_unreadable", "よめません　ほかをえらんでください", "Can't read slot. Choose another.", "protected save slot refusal"},
    {"ui_service_buy", "かう", "Buy", "shop: buy command"},
    {"ui_service_sell", "うる", "Sell", "shop: sell command"},
    {"ui_service_exit", "でる", "Leave", "shop and inn: leave command"},
    {"ui_service_inn_rate", "1ぱく", "a night", "inn: under the price, what it buys"},
    {"ui_service_revive_price", "いきかえらせる", "Revival", "temple: the service offered"},
    {"ui_service_revive_question", "だれを　いきかえらせますか？", "Whom shall we revive?", "temple: choose the member to revive"},
    {"ui_service_sale_offer", "{gold}ケロ", "Offer: {gold} Kero", "native calculated sale offer"},
    {"ui_party_items", "アイテム", "Items", "party menu: items tab"},
    {"ui_party_menu", "メニュー", "Menu", "party menu: title"},
    {"ui_party_time", "じかん", "Time", "party menu: play time label"},
    {"ui_party_status", "つよさ", "Status", "party menu: status tab"},
    {"ui_party_equip", "そうび", "Equip", "party menu: equipment tab"},
    {"ui_party_order", "ならびかえ", "Order", "party menu: formation tab"},
    {"ui_party_bestiary", "ずかん", "Bestiary", "party menu: bestiary tab"},
    {"ui_party_config", "せってい", "Config", "party menu: game settings tab"},
    {"ui_party_load", "ロード", "Load", "party menu: load tab"},
    {"ui_party_options", "オプション", "Options", "party menu: opens the host options"},
    {"ui_party_save", "セーブ", "Save", "party menu: save tab"},
    {"ui_party_current_floor", "いまのかい {floor}", "Current Floor {floor}", "field/save menu current floor"},
    {"ui_party_highest_floor", "さいこうのかい {topfloor}", "Highest Floor {topfloor}", "field/save menu highest floor"},
    {"ui_party_kero", "ケロ", "Kero", "party menu: money label"},
    {"ui_status_dead", "しぼう", "Dead", "member panel: condition shown in place of max HP"},
    {"ui_status_stone", "せきか", "Stone", "member panel: condition shown in place of max HP"},
    {"ui_status_curse", "のろい", "Curse", "member panel: condition shown in place of max HP"},
    {"ui_status_blind", "やみ", "Blind", "member panel: condition shown in place of max HP"},
    {"ui_ending_notice", "ここで　ずかんの　データを　セーブすると{n}まえの　データは　きえます{n}ロードすると　ずかんを　ひきついで{n}はじめから　あそびます", "Saving the bestiary data here{n}erases the earlier data.{n}Loading it starts the game over{n}with the bestiary carried over.", "ending: notice before saving the bestiary data"},
    {"ui_party_str", "ちから", "STR", "member panel: strength"},
    {"ui_party_def", "まもり", "DEF", "member panel: defense"},
    {"ui_party_agi", "すばやさ", "AGI", "member panel: agility"},
    {"ui_party_mag", "まりょく", "MAG", "member panel: magic"},
    {"ui_party_order_source", "だれと？", "Move whom?", "formation: pick the member to move"},
    {"ui_party_order_target", "どこへ？", "Move where?", "formation: pick the place to move to"},
    {"ui_party_picked_hint", "{A}で　いれかえ　{B}で　やめる", "{A}: swap  {B}: cancel", "formation: hint while a member is picked"},
    {"ui_party_gear", "そうび", "Gear", "member summary: equipment heading"},
    {"ui_party_abilities", "とくぎ", "Abilities", "member summary: abilities heading"},
    {"ui_inventory_items", "どうぐ", "Items", "inventory: items tab"},
    {"ui_inventory_keys", "だいじなもの", "Key Items", "inventory: key items tab"},
    {"ui_inventory_crystals", "クリスタル", "Crystals", "inventory: crystals tab"},
    {"ui_inventory_trash", "すてる", "Discard", "inventory: discard command"},
    {"ui_inventory_crystal_hint", "{A}で　つかう", "{A}: use", "inventory: hint on the crystals tab"},
    {"ui_inventory_trash_hint", "{A}で　すてる　{B}で　やめる", "{A}: discard  {B}: cancel", "inventory: hint while discarding"},
    {"ui_inventory_key_item", "だいじなもの", "Key item", "inventory: kind of the selected item"},
    {"ui_inventory_field_item", "フィールドで　つかう", "Field item", "inventory: kind of the selected item"},
    {"ui_inventory_status", "じょうたい", "Status", "inventory: the ailments an item treats"},
    {"ui_inventory_guard", "ぼうぎょ", "Guard", "inventory: gear guard value label"},
    {"ui_inventory_healing", "かいふく　{amount}", "Healing {amount}", "inventory: base potion healing before random spread"},
    {"ui_inventory_str", "ちから", "STR", "inventory: strength change of a gear item"},
    {"ui_inventory_agl", "すばやさ", "AGL", "inventory: agility change of a gear item"},
    {"ui_inventory_mana", "まりょく", "Mana", "inventory: magic change of a gear item"},
    {"ui_inventory_power", "こうか　{amount}", "Power {amount}", "inventory: item's numeric effect power (not final damage)"},
    {"ui_inventory_defense", "ぼうぎょ　{amount}", "Defense {amount}", "inventory: gear defense"},
    {"ui_item_target", "だれに　つかう？", "Use on whom?", "item use: choose the target member"},
    {"ui_item_refill_hint", "{A}で　ほじゅう　{B}で　やめる", "{A}: refill  {B}: cancel", "item use: refilling an item's uses"},
    {"ui_item_floor", "{floor}かい", "Floor {floor}", "item travel: the tower floor being chosen"},
    {"ui_battle_meat", "{monster}の　にく", "{monster} Meat", "meat reward: the dropping monster's meat"},
    {"ui_battle_meat_prompt", "{monster}の　にくを　だれが　たべる？", "Who will eat the {monster} Meat?", "meat reward: wrapped eater prompt"},
    {"ui_battle_meat_eat", "たべる！", "Eat It!", "meat reward: eat command"},
    {"ui_battle_meat_dont", "たべない", "Don't", "meat reward: leave the meat"},
    {"ui_battle_esper_change", "{actor}の　{ability}が　{new_ability}に　かわろうとしている", "{actor}'s {ability} is changing to {new_ability}.", "Esper replacement confirmation: wrapped proposal"},
    {"ui_battle_esper_allow", "よろしいですか？", "Allow it?", "Esper replacement confirmation: question"},
    {"ui_battle_esper_yes", "はい", "Yes", "Esper replacement confirmation: accept"},
    {"ui_battle_esper_no", "いいえ", "No", "Esper replacement confirmation: refuse"},
    {"ui_battle_esper_kept", "かわりません", "No change.", "Esper replacement refused: result"},
    {"ui_battle_meat_refused", "にくを　たべられない！", "Can't eat meat!", "meat reward: nobody ate"},
    {"ui_battle_hp", "HP", "HP", "battle: hit point label"},
    {"ui_battle_fight", "たたかう", "Fight", "battle: fight command"},
    {"ui_battle_run", "にげる", "Run", "battle: run command"},
    {"ui_battle_empty_slot", "なし", "Empty", "battle: empty ability or item slot"},
    {"ui_battle_no_uses", "ーー", "--", "battle: an ability or item with no uses left"},
    {"ui_battle_group_count", "×{count}", " x{count}", "monster plate: how many in a group of more than one"},
    {"ui_battle_preview_element_fire", "ほのお", "Fire", "battle preview: element of the action"},
    {"ui_battle_preview_element_ice", "こおり", "Ice", "battle preview: element of the action"},
    {"ui_battle_preview_element_thunder", "かみなり", "Thunder", "battle preview: element of the action"},
    {"ui_battle_preview_element_poison", "どく", "Poison", "battle preview: element of the action"},
    {"ui_battle_preview_element_stone", "いし", "Stone", "battle preview: element of the action"},
    {"ui_battle_preview_element_status", "じょうたい", "Status", "battle preview: element of the action"},
    {"ui_battle_preview_element_quake", "じしん", "Quake", "battle preview: element of the action"},
    {"ui_battle_preview_element_multiple", "ふくすう", "Multiple", "battle preview: element of the action"},
    {"ui_battle_preview_range_melee", "ちかく", "Melee", "battle preview: reach of the action"},
    {"ui_battle_preview_range_ranged", "とおく", "Ranged", "battle preview: reach of the action"},
    {"ui_battle_preview_target_group", "グループ", "Group", "battle preview: whom the action hits"},
    {"ui_battle_preview_target_all", "ぜんたい", "All", "battle preview: whom the action hits"},
    {"ui_battle_preview_target_ally", "みかた", "Ally", "battle preview: whom the action hits"},
    {"ui_battle_preview_target_self", "じぶん", "Self", "battle preview: whom the action hits"},
    {"ui_battle_preview_separator", "・", " / ", "battle preview: between two preview words"},
    {"ui_battle_empty_member", "なし", "Empty", "battle: an empty party place"},
    {"ui_save_overwrite", "うわがき　しますか？", "Overwrite this save?", "save: confirm writing over a slot"},
    {"ui_save_inherit_first", "ずかんを　ひきついで", "Keep the bestiary", "save: bestiary carry-over, first line"},
    {"ui_save_inherit_second", "はじめから　あそぶ", "and start over", "save: bestiary carry-over, second line"},
    {"ui_save_autosave", "オートセーブ", "Autosave", "save: the automatic slot"},
    {"ui_name_entry_label", "なまえ", "Name", "name entry: field label"},
    {"ui_name_entry_space", "スペース", "Space", "name entry: space key"},
    {"ui_name_entry_delete", "けす", "Delete", "name entry: delete key"},
    {"ui_name_entry_done", "おわり", "Done", "name entry: finish key"},
    {"ui_name_entry_hiragana", "ひらがな {page}", "Hiragana {page}", "name entry (Japanese only): page title, {page} = 1/2"},
    {"ui_name_entry_katakana", "カタカナ {page}", "Katakana {page}", "name entry (Japanese only): page title, {page} = 1/2"},
    {"ui_creation_hp", "HP", "HP", "character creation: hit points of the preview"},
    {"ui_bestiary_title", "モンスターずかん", "Bestiary", "Bestiary: screen title"},
    {"ui_bestiary_history", "へんしんりれき", "History", "Bestiary: the member's form history"},
    {"ui_bestiary_abilities", "のうりょく", "Abilities", "Bestiary: abilities heading"},
    {"ui_bestiary_unseen", "みはっけん", "Not seen", "Bestiary: a monster not met yet"},
    {"ui_bestiary_back", "{B} もどる", "{B} Back", "Bestiary: leave the screen"},
    {"ui_bestiary_hint", "{A} くわしく {B} もどる", "{A} Details {B} Back", "Bestiary: hint line"},
    {"ui_bestiary_family", "しゅぞく", "Family", "Bestiary: family heading"},
    {"ui_bestiary_hp", "HP", "HP", "Bestiary: hit points"},
    {"ui_bestiary_family_0", "こんちゅうじん", "Insect Man", "Bestiary: name of monster family 0"},
    {"ui_bestiary_family_1", "さかな", "Fish", "Bestiary: name of monster family 1"},
    {"ui_bestiary_family_2", "しょくぶつ", "Plant", "Bestiary: name of monster family 2"},
    {"ui_bestiary_family_3", "こんちゅう", "Insect", "Bestiary: name of monster family 3"},
    {"ui_bestiary_family_4", "カニ", "Crab", "Bestiary: name of monster family 4"},
    {"ui_bestiary_family_5", "とら", "Tiger", "Bestiary: name of monster family 5"},
    {"ui_bestiary_family_6", "サイ", "Rhino", "Bestiary: name of monster family 6"},
    {"ui_bestiary_family_7", "とりにんげん", "Birdman", "Bestiary: name of monster family 7"},
    {"ui_bestiary_family_8", "へび", "Snake", "Bestiary: name of monster family 8"},
    {"ui_bestiary_family_9", "タコ", "Octopus", "Bestiary: name of monster family 9"},
    {"ui_bestiary_family_10", "いもむし", "Caterpillar", "Bestiary: name of monster family 10"},
    {"ui_bestiary_family_11", "とかげ", "Lizard", "Bestiary: name of monster family 11"},
    {"ui_bestiary_family_12", "おおかみおとこ", "Werewolf", "Bestiary: name of monster family 12"},
    {"ui_bestiary_family_13", "おに", "Ogre", "Bestiary: name of monster family 13"},
    {"ui_bestiary_family_14", "キマイラ", "Chimera", "Bestiary: name of monster family 14"},
    {"ui_bestiary_family_15", "めだま", "Eyeball", "Bestiary: name of monster family 15"},
    {"ui_bestiary_family_16", "がいこつ", "Skeleton", "Bestiary: name of monster family 16"},
    {"ui_bestiary_family_17", "スライム", "Slime", "Bestiary: name of monster family 17"},
    {"ui_bestiary_family_18", "あくま", "Demon", "Bestiary: name of monster family 18"},
    {"ui_bestiary_family_19", "へびおんな", "Snake Woman", "Bestiary: name of monster family 19"},
    {"ui_bestiary_family_20", "ゾンビ", "Zombie", "Bestiary: name of monster family 20"},
    {"ui_bestiary_family_21", "ゆうれい", "Ghost", "Bestiary: name of monster family 21"},
    {"ui_bestiary_family_22", "ゴーレム", "Golem", "Bestiary: name of monster family 22"},
    {"ui_bestiary_family_23", "とり", "Bird", "Bestiary: name of monster family 23"},
    {"ui_bestiary_family_24", "ドラゴン", "Dragon", "Bestiary: name of monster family 24"},
    {"ui_bestiary_generation", "だい {generation}", "Generation {generation}", "Bestiary: the member's current form generation, {generation} = number up to 9999"},
}};

// The keys that fill one value, and the value's name.
constexpr std::pair<std::string_view, std::string_view> kParams[] = {
    {"ui_dialogue_item_obtained", "item"},   {"ui_service_sale_offer", "gold"},
    {"ui_party_current_floor", "floor"},     {"ui_party_highest_floor", "topfloor"},
    {"ui_inventory_healing", "amount"},      {"ui_inventory_power", "amount"},
    {"ui_inventory_defense", "amount"},      {"ui_item_floor", "floor"},
    {"ui_battle_meat", "monster"},           {"ui_battle_meat_prompt", "monster"},
    {"ui_battle_group_count", "count"},      {"ui_name_entry_hiragana", "page"},
    {"ui_name_entry_katakana", "page"},      {"ui_bestiary_generation", "generation"},
};
// clang-format on

// Translators' notes of the options rows: where the overlay shows them.
const std::array<std::string, kOptionsHostTexts> kOptionsNotes = [] {
  // The notes need storage of their own because a HostTextRow holds only a pointer, while these
  // texts are put together at start-up. The array is const and lasts for the whole run, so the
  // pointers kHostText takes from it stay good. It must stay defined above kHostText: globals of
  // one source file are initialized in the order of their definitions, and the other way round
  // c_str() would be called on strings that are not yet constructed.
  std::array<std::string, kOptionsHostTexts> notes;
  // Note i belongs to entry i of kOptionsText, and kHostText pairs the two by the same index. The
  // loop runs to kOptionsHostTexts and not to the size of the source table, so that constant must
  // not exceed the number of entries there.
  for (std::size_t i = 0; i < kOptionsHostTexts; ++i) {
    // Held as a view so that the == below compares characters; comparing two C strings directly
    // would compare their addresses.
    const std::string_view id = ui::kOptionsText[i].id;
    // One id gets a fixed note; the note of every other row is built from its English text, so
    // rewording an option in English also changes what translators read about it. An English text
    // of "Volume" would give "Options: Volume". The std::string around the English text is needed
    // because two C strings cannot be joined with +, and it makes both branches of the choice end
    // up as a std::string.
    notes[i] = id == "ui_options_menu_buttons"
                   ? "Options: gamepad menu controls"
                   : "Options: " + std::string(ui::kOptionsText[i].english);
  }
  // The strings may be moved on their way out of the lambda, and a short string often keeps its
  // characters inside the object itself. Pointers to the characters may therefore be taken only
  // from the finished kOptionsNotes, as kHostText does, and not from this local array.
  return notes;
}();

}  // namespace

// Joins the options rows and the screen rows into one table, so that a lookup by key need not know
// which source a text comes from. The table is filled while the program starts, because the notes
// do not exist at compile time. Until then its rows are zero, with null keys, so the initializer
// of a global in another source file must not count on it.
const std::array<HostTextRow, kHostTextCount> kHostText = [] {
  // The braces start every row with four null pointers. The two loops below then write rows 0-234
  // and rows 235-386, which leaves no gap and no overlap as long as both are driven by
  // kOptionsHostTexts and the size of kScreenTexts.
  std::array<HostTextRow, kHostTextCount> rows{};
  // The options rows come first and keep the order of kOptionsText, so a row number below 235 is
  // also an index into that table. Sorting or filtering here would break that match, and with it
  // the pairing with kOptionsNotes.
  for (std::size_t i = 0; i < kOptionsHostTexts; ++i) {
    const ui::OptionsText& option = ui::kOptionsText[i];
    // The values are matched to the fields of HostTextRow by position: key, Japanese, English,
    // note. All four fields are plain character pointers, so swapping two of them would still
    // compile and would show the wrong language or the wrong key. Only pointers are stored, not
    // text, so whatever they point to must live as long as the table.
    rows[i] = {option.id, option.japanese, option.english, kOptionsNotes[i].c_str()};
  }
  // Screen row i lands at 235 + i: "title_new_game" is row 235 and "ui_bestiary_generation", at
  // index 151, is row 386. Adding a screen text means raising kHostTextCount by one as well. With
  // the count too low the initializer of kScreenTexts does not compile; with it too high the last
  // rows stay empty with null keys, which host_text_info cannot turn into string views.
  for (std::size_t i = 0; i < kScreenTexts.size(); ++i)
    rows[kOptionsHostTexts + i] = kScreenTexts[i];
  return rows;
}();

// Finds a row through a hash map from key to row, built on the first call and kept for the rest of
// the run, so later calls cost one hash lookup instead of a scan of 387 rows. The first call must
// come after kHostText has been filled, since the map is never rebuilt and would keep whatever it
// saw then.
const HostTextRow* host_text_info(std::string_view key) {
  // As a local static the map is initialized exactly once, even when several threads make the
  // first call together. After that it is const and only read, so lookups need no lock. Being
  // built on first use, it also does not depend on where it stands among the globals of this file.
  static const std::unordered_map<std::string_view, const HostTextRow*> by_key = [] {
    std::unordered_map<std::string_view, const HostTextRow*> map;
    // The loop variable has to be a reference: the map stores the address of the row, and the
    // address of a copy would dangle after each pass. The map's key is a view of the row's own
    // characters, so nothing is copied there either. emplace keeps the first entry for a repeated
    // key, so an options row would win over a screen row of the same name, and the later row could
    // not be found by key.
    for (const HostTextRow& row : kHostText) map.emplace(row.key, &row);
    return map;
  }();
  // The match is on the whole key, byte for byte: "ui_battle_meat" finds its own row and not
  // "ui_battle_meat_eat", and a different letter case finds nothing. The caller's text is used
  // only during the search, so it may be a temporary.
  const auto found = by_key.find(key);
  // The pointer leads into kHostText itself, so it stays valid for the rest of the run and the
  // caller must not free it. A key without a row gives null, which callers have to check before
  // reading a field.
  return found == by_key.end() ? nullptr : found->second;
}

// Answers from the kParams list alone and does not look into the text for tokens. A new text with
// a single value therefore needs a pair in kParams too; without it the key reads here as one that
// takes no value. The name comes back without braces: "ui_battle_group_count" gives "count", while
// the text itself holds "{count}".
std::string_view host_param(std::string_view key) {
  // A plain scan in list order is enough for the 14 pairs. The names repeat, as "amount" does for
  // three inventory keys, but each key stands in the list once, so the order of the pairs does not
  // matter.
  for (const auto& [param_key, name] : kParams) {
    // The view returned points at a string literal, so it stays valid after the call and does not
    // depend on the caller's key.
    if (param_key == key) return name;
  }
  // Empty covers several cases that the caller cannot tell apart here: a key whose text takes no
  // value, such as "ui_battle_run", a key with several values, and a key that does not exist. Use
  // host_text_info to find out whether a key exists.
  return {};
}

}  // namespace tamrok::game
