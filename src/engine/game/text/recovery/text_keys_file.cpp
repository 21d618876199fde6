/*
 * Turns text-key addresses into CSV text and reads them back under strict checks. Both directions
 * work against the given places: the writer puts out only the rows that differ, and the reader
 * lays its rows over a fresh copy. That copy reaches the caller only when the whole text has
 * passed.
 */
#include "game/text/recovery/text_keys_file.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <vector>

#include "game/text/csv.h"

namespace tamrok::game {
namespace {

constexpr std::string_view kHeader = "key,site,text\n";

std::string address_cell(std::uint32_t address) {
  // Unknown and zero both become an empty cell, which the reader takes as unknown, never as
  // address zero.
  if (address == kUnknownAddress || address == 0) return "";
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(address));
  return text;
}

// "0x" and six hex digits; an empty cell is kUnknownAddress.
std::optional<std::uint32_t> parse_address(std::string_view cell) {
  // An empty cell is a valid result; `nullopt` is kept for malformed cells.
  if (cell.empty()) return kUnknownAddress;
  if (cell.size() != 8 || cell[0] != '0' || (cell[1] != 'x' && cell[1] != 'X')) return std::nullopt;
  std::uint32_t value = 0;
  // `from_chars` does not accept a "0x" prefix in base 16, so parsing starts after it. It stops at
  // the first non-digit, so "0x12G456" fails the end check.
  const auto [end, error] = std::from_chars(cell.data() + 2, cell.data() + cell.size(), value, 16);
  if (error != std::errc() || end != cell.data() + cell.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string text_keys_file(const TextKeyPlaces& places) {
  const TextKeyPlaces given = given_text_key_places();
  std::string out(kHeader);
  for (std::size_t key = 0; key < kTextKeyCount; ++key) {
    if (places[key] == given[key]) continue;
    out += kTextKeys[key].name;
    out += ',' + address_cell(places[key].site) + ',' + address_cell(places[key].text) + '\n';
  }
  return out;
}

bool read_text_keys_file(std::string_view text, TextKeyPlaces* places, std::string* error) {
  TextKeyPlaces read = given_text_key_places();
  std::vector<bool> seen(kTextKeyCount, false);
  bool header = true;
  std::string failure;
  // Rows are checked as they are read, so a file of any size is held one row at a time; the
  // first fault found is the one reported.
  const auto check = [&](const CsvRow& row, std::size_t line) -> std::string {
    if (header) {
      header = false;
      if (row != CsvRow{"key", "site", "text"}) {
        return "line 1: the header is not \"key,site,text\"";
      }
      return {};
    }
    const std::string where = "line " + std::to_string(line) + ": ";
    if (row.size() != 3) {
      return where + "expected 3 cells, found " + std::to_string(row.size());
    }
    const int key = text_key_named(row[0]);
    if (key < 0) return where + "no text key is named \"" + row[0] + "\"";
    if (seen[key]) return where + "the key " + row[0] + " appears twice";
    seen[key] = true;
    const std::optional<std::uint32_t> site = parse_address(row[1]);
    const std::optional<std::uint32_t> address = parse_address(row[2]);
    if (!site || !address) {
      return where + "an address is not \"0x\" and six hexadecimal digits";
    }
    const TextKeyRow& given = kTextKeys[key];
    // Matches the layout of `text_rom_address`: segment 0x4000 gives bank 0x34, and a text at
    // 0x34ABCD passes because its upper bits are 0x34.
    const std::uint32_t bank = 0x30u + (given.segment >> 12);
    if (*address != kUnknownAddress && *address >> 16 != bank) {
      return where + "the text of " + row[0] + " lies outside its segment's bank";
    }
    // Unknown addresses contradict nothing, so a row may leave out what the table already gives.
    if ((given.text_known && *address != kUnknownAddress && *address != given.text) ||
        (given.site_known && *site != kUnknownAddress && *site != given.site)) {
      return where + "the row of " + row[0] + " contradicts the key table";
    }
    // An empty cell leaves the given address standing instead of erasing it.
    if (*site != kUnknownAddress) read[key].site = *site;
    if (*address != kUnknownAddress) read[key].text = *address;
    return {};
  };
  read_csv(text, [&](CsvRow& row, std::size_t line) {
    // Rows after the first fault are still parsed but no longer checked, which keeps the first
    // message.
    if (failure.empty()) failure = check(row, line);
  });
  // Still set only when no row arrived at all, so an empty file fails like one with a wrong
  // header.
  if (header) failure = "line 1: the header is not \"key,site,text\"";
  if (!failure.empty()) {
    *error = failure;
    return false;
  }
  *places = read;
  return true;
}

}  // namespace tamrok::game
