/*
 * Finds where the cartridge loads each text and where the text lies, by walking routine code and
 * reading pointer tables. For each routine the numbered keys are gathered, the code is walked for
 * candidate loads, and the two are paired by position. Results go into a working copy first; it
 * replaces the given places only after the whole key table has been compared with it. A
 * disagreement therefore returns the given places unchanged, along with the reason.
 */
#include "game/text/recovery/text_key_recovery.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "core/debug_log.h"
#include "emu/v30mz/decode.h"

namespace tamrok::game {
namespace {

constexpr std::uint32_t kBankSize = 0x10000;

// The keys of one routine: their running numbers and keys, in number order.
struct RoutineKeys {
  std::vector<std::pair<int, TextKey>> numbered;
  std::uint16_t segment = 0;
  std::uint8_t kind = kByteText;
};

// The keys named `name` + "_" + a number, among the keys loaded at a site.
RoutineKeys keys_of(std::string_view name) {
  RoutineKeys keys;
  for (std::size_t key = 0; key < kTextKeyCount; ++key) {
    const TextKeyRow& row = kTextKeys[key];
    if (row.site_known && row.site == 0) continue;  // a table text
    const std::string_view key_name = row.name;
    // At least one character must follow the underscore, or there would be no number to read.
    if (key_name.size() <= name.size() + 1 || !key_name.starts_with(name) ||
        key_name[name.size()] != '_') {
      continue;
    }
    // The whole rest must be a number from 1 up. For a routine "draw_item", the key
    // "draw_item_count_1" leaves "count_1" and is passed over, so a longer routine name does not
    // lend its keys to a shorter one.
    const std::string_view digits = key_name.substr(name.size() + 1);
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error != std::errc() || end != digits.data() + digits.size() || number < 1) continue;
    keys.numbered.emplace_back(number, static_cast<TextKey>(key));
    // The last matching row decides segment and kind, which relies on all keys of a routine
    // sharing both.
    keys.segment = row.segment;
    keys.kind = row.kind;
  }
  // Pairs sort by number first, so the last element holds the highest running number.
  std::sort(keys.numbered.begin(), keys.numbered.end());
  return keys;
}

// A view of the image that wraps addresses at its size. The mask works only for a non-empty
// power-of-two size, which `recover_text_keys` checks before building one. The bytes are not
// copied, so the image must outlive this object.
class Cartridge {
 public:
  explicit Cartridge(std::span<const std::uint8_t> rom) : rom_(rom) {}

  std::uint8_t byte(std::uint32_t address) const { return rom_[address & (rom_.size() - 1)]; }
  std::uint16_t word(std::uint32_t address) const {
    // Words are little-endian, and the high byte's address wraps separately.
    return static_cast<std::uint16_t>(byte(address) | byte(address + 1) << 8);
  }
  // The 64 KiB bank holding `address`, as its code is seen from a segment's offset 0.
  std::span<const std::uint8_t> bank(std::uint32_t address) const {
    // First rounds down to the bank, then wraps: in a 1 MiB image 0x351E4F gives 0x350000 and then
    // 0x50000. An image below 64 KiB yields a shorter span.
    const std::size_t start = (address & ~(kBankSize - 1)) & (rom_.size() - 1);
    return rom_.subspan(start, std::min<std::size_t>(kBankSize, rom_.size() - start));
  }

  // A text of the kind at `address`: at least one character and its end mark within
  // kMaxRecoveredChars characters; a glyph-word text's words are each twice a game byte.
  bool holds_text(std::uint32_t address, std::uint8_t kind) const {
    // The bound is inclusive, so the end mark may still stand right after the 1024th character.
    for (int chars = 0; chars <= kMaxRecoveredChars; ++chars) {
      if (kind == kGlyphWordText) {
        const std::uint16_t w = word(address + 2u * static_cast<std::uint32_t>(chars));
        // Tested before the parity check, since 0xFFFF is odd and would otherwise be refused as a
        // character.
        if (w == 0xFFFF) return chars > 0;
        if ((w & 1) != 0 || w > 0x1FE) return false;
      } else if (byte(address + static_cast<std::uint32_t>(chars)) == 0xFF) {
        return chars > 0;
      }
    }
    return false;
  }

 private:
  std::span<const std::uint8_t> rom_;
};

// `site` is the ROM address of the loading instruction's first byte, not of its immediate; `text`
// is the address the immediate points at.
struct Candidate {
  std::uint32_t site;
  std::uint32_t text;
};

// Walks a routine's code from its entry and collects its candidates in address order. Jumps and
// branches to another routine's entry (`stops`) leave the routine; every other near target is
// followed once.
std::vector<Candidate> walk(const Cartridge& cartridge, std::uint32_t entry,
                            const RoutineKeys& keys,
                            const std::unordered_set<std::uint32_t>& stops) {
  const std::span<const std::uint8_t> code = cartridge.bank(entry);
  if (code.size() < kBankSize) return {};  // an image too small to hold the game's banks
  const std::uint32_t bank = entry & 0xFF0000;
  // Marks instruction starts already decoded. It ends the walk of loops in the code and keeps a
  // site reached by two paths from being counted twice.
  std::vector<bool> seen(kBankSize, false);
  std::vector<std::uint16_t> pending = {static_cast<std::uint16_t>(entry)};
  std::vector<Candidate> found;
  // Targets are offsets, so a followed jump stays in the entry's bank.
  const auto follow = [&](std::uint16_t target) {
    if (!seen[target] && !stops.contains(bank | target)) pending.push_back(target);
  };
  while (!pending.empty()) {
    std::uint16_t ip = pending.back();
    pending.pop_back();
    while (!seen[ip]) {
      seen[ip] = true;
      const emu::V30MZInstruction in = emu::decode_v30mz(code, ip);
      if (in.loads_word) {
        const std::uint32_t text = text_rom_address(keys.segment, in.word);
        // Any immediate that happens to point at a well-formed text gets in here; the caller's
        // count check is what catches a surplus.
        if (cartridge.holds_text(text, keys.kind)) found.push_back({bank | ip, text});
      }
      const auto next = static_cast<std::uint16_t>(ip + in.length);
      using emu::V30MZFlow;
      if (in.flow == V30MZFlow::leave) break;
      if (in.flow == V30MZFlow::jump) {
        follow(in.target);
        break;
      }
      // The target waits on the stack while the walk goes on with the instruction after the
      // branch, so both ways are covered.
      if (in.flow == V30MZFlow::branch) follow(in.target);
      if (stops.contains(bank | next)) break;  // ran into the next routine
      ip = next;
    }
  }
  // Paths are taken last in, first out, so sites turn up out of order, while the running numbers
  // follow the addresses.
  std::sort(found.begin(), found.end(),
            [](const Candidate& a, const Candidate& b) { return a.site < b.site; });
  return found;
}

std::string hex6(std::uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(address));
  return text;
}

}  // namespace

TextKeyRecovery recover_text_keys(std::span<const std::uint8_t> rom) {
  return recover_text_keys(rom, text_routines(), text_pointer_tables());
}

TextKeyRecovery recover_text_keys(std::span<const std::uint8_t> rom,
                                  std::span<const TextRoutine> routines,
                                  std::span<const TextPointerTable> tables) {
  TextKeyRecovery result;
  result.places = given_text_key_places();
  // The address masks need a power of two: 0x300000 & 0x2FFFFF is 0x200000, so a 3 MiB image is
  // refused. The result then holds the given places and is not marked discarded.
  if (rom.empty() || (rom.size() & (rom.size() - 1)) != 0) return result;
  const Cartridge cartridge(rom);
  TextKeyPlaces found = result.places;

  std::unordered_set<std::uint32_t> entries;
  // All entries are collected before the first walk, so that a routine also stops at those listed
  // after it.
  for (const TextRoutine& routine : routines) entries.insert(routine.entry);
  for (const TextRoutine& routine : routines) {
    const RoutineKeys keys = keys_of(routine.name);
    if (keys.numbered.empty()) continue;
    std::unordered_set<std::uint32_t> stops = entries;
    stops.erase(routine.entry);
    const std::vector<Candidate> candidates = walk(cartridge, routine.entry, keys, stops);
    // The running numbers count every loading site, also one whose key is not in the table (a
    // gap in the numbers): the candidates must fill the numbers up to the highest.
    const int sites = keys.numbered.back().first;
    if (static_cast<int>(candidates.size()) != sites) {
      result.unmatched.push_back(std::string(routine.name) + " (" +
                                 std::to_string(candidates.size()) + "/" + std::to_string(sites) +
                                 ")");
      continue;
    }
    for (const auto& [number, key] : keys.numbered) {
      // With keys numbered 1 and 3 and three candidates, key 3 takes the third and the second goes
      // to no key.
      const Candidate& candidate = candidates[static_cast<std::size_t>(number - 1)];
      found[key] = {candidate.site, candidate.text};
    }
  }

  for (const TextPointerTable& table : tables) {
    bool whole = true;
    std::vector<std::uint32_t> texts;
    for (std::uint16_t i = 0; i < table.count; ++i) {
      const TextKeyRow& row = kTextKeys[table.first + i];
      const std::uint32_t text =
          text_rom_address(row.segment, cartridge.word(table.table + 2u * i));
      // One bad entry rejects the table as a whole, since a failed read casts doubt on the table's
      // address itself.
      whole = whole && cartridge.holds_text(text, row.kind);
      texts.push_back(text);
    }
    if (!whole) {
      result.unmatched.push_back(std::string(table.name) + " (table)");
      continue;
    }
    // Only the text address is written; the site stays as given.
    for (std::uint16_t i = 0; i < table.count; ++i) found[table.first + i].text = texts[i];
  }

  // Covers every key, not just those matched above. The early returns leave `places` as given and
  // `recovered` at 0.
  for (std::size_t key = 0; key < kTextKeyCount; ++key) {
    const TextKeyRow& row = kTextKeys[key];
    const TextKeyPlace& place = found[key];
    if (row.text_known && place.text != row.text) {
      result.discarded = true;
      result.disagreement = std::string(row.name) + ": the table gives text " + hex6(row.text) +
                            ", the cartridge " + hex6(place.text);
      return result;
    }
    if (row.site_known && place.site != row.site) {
      result.discarded = true;
      result.disagreement = std::string(row.name) + ": the table gives site " + hex6(row.site) +
                            ", the cartridge " + hex6(place.site);
      return result;
    }
  }
  for (std::size_t key = 0; key < kTextKeyCount; ++key) {
    // Counts only changes, so an address that merely confirms the given one is not counted.
    if (found[key] != result.places[key]) ++result.recovered;
  }
  result.places = found;
  return result;
}

void log_text_key_recovery(const TextKeyRecovery& recovery) {
  // A discarded recovery logs only its disagreement, not the unmatched routines.
  if (recovery.discarded) {
    debug_log::warnf("text", "text-key recovery discarded: %s (no text address was recovered)",
                     recovery.disagreement.c_str());
    return;
  }
  std::string line = "text: recovered " + std::to_string(recovery.recovered) +
                     " text-key addresses from the cartridge";
  if (!recovery.unmatched.empty()) {
    line += "; left unknown (candidates/sites): ";
    for (std::size_t i = 0; i < recovery.unmatched.size(); ++i) {
      if (i > 0) line += ", ";
      line += recovery.unmatched[i];
    }
  }
  debug_log::info(line);
}

}  // namespace tamrok::game
