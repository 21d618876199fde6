// The system library's digit texts, bank 0x34: the decimal digits of 16- and 32-bit values
// (plain values 0-9, highest first), texts of two or three characters with blank leading zeros,
// the six-character gold amount, and the BCD form of a value for the BCD drawers.

#include <array>

#include "game/routines/menus/text_digits/routines.h"
#include "game/runtime/computed.h"

namespace tamrok::game {

namespace {

constexpr std::uint8_t kEnd = 0xFF;
constexpr std::uint8_t kBlank = 0xD9;
constexpr std::uint8_t kDigitZero = 0xBB;
constexpr std::uint16_t kDigits = 0xD82B;  // the digit scratch
constexpr std::uint16_t kDigitsEnd = 0xD830;
constexpr std::uint16_t kAmountText = 0xD7EF;
constexpr std::uint16_t kGoldLow = 0xD0A2;
constexpr std::uint16_t kGoldHigh = 0xD0A4;

// Writes `count` digits from DS:SI at DS:DI as characters, then 0xFF. With `blank_leading`,
// leading zeros become blanks, never the last digit. SI and DI end after what they read and
// wrote, CX = 0, AL = 0xFF.
void digits_to_text(Machine& m, int count, bool blank_leading) {
  const std::uint16_t ds = m.regs->ds;
  int digits = count;
  while (blank_leading && digits > 1 && m.rd8(ds, m.regs->si) == 0) {
    m.wr8(ds, m.regs->di, kBlank);
    ++m.regs->si;
    ++m.regs->di;
    --digits;
  }
  for (; digits > 0; --digits) {
    m.wr8(ds, m.regs->di, static_cast<std::uint8_t>(m.rd8(ds, m.regs->si) + kDigitZero));
    ++m.regs->si;
    ++m.regs->di;
  }
  m.regs->cx = 0;
  m.set_al(kEnd);
  m.wr8(ds, m.regs->di, kEnd);
  m.regs->di = computed::increment<std::uint16_t>(m, m.regs->di, false);
}

// AX, at most `limit`, into the five digits of the scratch at DS:0xD82B.
void clamped_digits(Machine& m, std::uint16_t limit) {
  if (m.regs->ax > limit) m.regs->ax = limit;
  m.regs->si = kDigits;
  number_to_digits_core(m);
}

}  // namespace

void number_to_digits_core(Machine& m) {
  const std::uint16_t ds = m.regs->ds;
  const std::uint16_t si = m.regs->si;
  std::uint16_t value = m.regs->ax;
  constexpr std::array<std::uint16_t, 4> kPowers = {10000, 1000, 100, 10};
  for (std::size_t i = 0; i < kPowers.size(); ++i) {
    m.wr8(ds, static_cast<std::uint16_t>(si + i), static_cast<std::uint8_t>(value / kPowers[i]));
    value = static_cast<std::uint16_t>(value % kPowers[i]);
  }
  m.wr8(ds, static_cast<std::uint16_t>(si + 4), static_cast<std::uint8_t>(value));
  // The last division is a byte one (AL tens, AH ones); AX then takes the ones digit.
  m.regs->ax = value;
  computed::bit_xor<std::uint8_t>(m, 0, 0);
}

void number_to_digits_entry_core(Machine& m) {
  number_to_digits_core(m);
}

void number_to_digits(Machine& m) {
  number_to_digits_entry_core(m);
  computed::far_return(m);
}

void number32_to_digits_core(Machine& m) {
  const std::uint16_t ds = m.regs->ds;
  std::uint32_t value = std::uint32_t{m.regs->dx} << 16 | m.regs->ax;
  std::uint32_t power = 1'000'000'000;
  for (int i = 0; i < 9; ++i, power /= 10) {
    m.wr8(ds, static_cast<std::uint16_t>(m.regs->si + i), static_cast<std::uint8_t>(value / power));
    value %= power;
  }
  m.wr8(ds, static_cast<std::uint16_t>(m.regs->si + 9), static_cast<std::uint8_t>(value));
  m.regs->ax = static_cast<std::uint16_t>(value);
  m.regs->dx = computed::bit_xor<std::uint16_t>(m, 0, 0);
}

void number32_to_digits(Machine& m) {
  number32_to_digits_core(m);
  computed::far_return(m);
}

void format_decimal_core(Machine& m, std::uint16_t limit, int width) {
  clamped_digits(m, limit);
  m.regs->si = static_cast<std::uint16_t>(kDigitsEnd - width);
  digits_to_text(m, width, true);
}

void format_stat_3digit_core(Machine& m) {
  format_decimal_core(m, 999, 3);
}

void format_stat_3digit(Machine& m) {
  format_stat_3digit_core(m);
  computed::near_return(m);
}

void format_hours_2digit_core(Machine& m) {
  format_decimal_core(m, 23, 2);
}

void format_hours_2digit(Machine& m) {
  format_hours_2digit_core(m);
  computed::near_return(m);
}

void format_stat_2digit_core(Machine& m) {
  format_decimal_core(m, 99, 2);
}

void format_stat_2digit(Machine& m) {
  format_stat_2digit_core(m);
  computed::near_return(m);
}

void format_seconds_2digit_core(Machine& m) {
  // A leading zero stays a zero: both digits are written.
  clamped_digits(m, 59);
  m.regs->si = static_cast<std::uint16_t>(kDigitsEnd - 2);
  digits_to_text(m, 2, false);
}

void format_seconds_2digit(Machine& m) {
  format_seconds_2digit_core(m);
  computed::near_return(m);
}

void format_stat_1digit_core(Machine& m) {
  clamped_digits(m, 9);
  const std::uint16_t ds = m.regs->ds;
  m.wr8(ds, m.regs->di, static_cast<std::uint8_t>(m.rd8(ds, kDigitsEnd - 1) + kDigitZero));
  ++m.regs->di;
  m.set_al(kEnd);
  m.wr8(ds, m.regs->di, kEnd);
  m.regs->di = computed::increment<std::uint16_t>(m, m.regs->di, false);
}

void format_stat_1digit(Machine& m) {
  format_stat_1digit_core(m);
  computed::near_return(m);
}

void format_amount_core(Machine& m, std::uint16_t low_address, std::uint16_t high_address) {
  const std::uint16_t ds = m.regs->ds;
  const std::uint16_t es = m.regs->es;
  const std::uint16_t si = m.regs->si;
  const std::uint16_t di = m.regs->di;
  m.regs->ds = 0;
  m.regs->es = 0;
  m.regs->ax = m.rd16(0, low_address);
  m.regs->dx = m.rd16(0, high_address);
  m.regs->si = kDigits;
  number32_to_digits_core(m);
  // The game shows six digits, from the 10^5 digit: the digits above it are dropped.
  m.regs->si = kDigits + 4;
  m.regs->di = kAmountText;
  m.regs->dx = 0;
  digits_to_text(m, 6, true);
  m.regs->ds = ds;
  m.regs->es = es;
  m.regs->si = si;
  m.regs->di = di;
}

void format_gold_core(Machine& m) {
  format_amount_core(m, kGoldLow, kGoldHigh);
}

void format_gold(Machine& m) {
  format_gold_core(m);
  computed::near_return(m);
}

void decimal_to_bcd_clamped_core(Machine& m) {
  const std::uint16_t value = m.regs->dx;
  if (value >= 10000) {
    computed::compare<std::uint16_t>(m, value, 10000);
    m.regs->dx = 0x9999;
    return;
  }
  m.regs->dx = static_cast<std::uint16_t>((value / 1000) << 12 | (value / 100 % 10) << 8 |
                                          (value / 10 % 10) << 4 | value % 10);
  computed::bit_or<std::uint8_t>(m, static_cast<std::uint8_t>(m.regs->dx & 0xF0),
                                 static_cast<std::uint8_t>(value % 10));
}

void decimal_to_bcd_clamped(Machine& m) {
  decimal_to_bcd_clamped_core(m);
  computed::near_return(m);
}

}  // namespace tamrok::game
