/*
 * Turns doubles into text and back with "." as the point under any process locale. The writers use
 * std::to_chars, which never consults a locale; the reader hands strtod_l its own "C" locale
 * object, created on first use and kept for the whole run.
 */
#include "core/c_numbers.h"

#include <locale.h>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <system_error>

#ifdef __APPLE__
#include <xlocale.h>
#endif

namespace tamrok {
namespace {

std::string format(double value, std::chars_format form) {
  // "%f" of the largest double has 309 digits before the point.
  char buffer[400];
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value, form, 6);
  return std::string(buffer, result.ec == std::errc{} ? result.ptr : buffer);
}

locale_t c_locale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return locale;
}

bool is_decimal_byte(char c) {
  return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

}  // namespace

std::string format_general(double value) {
  return format(value, std::chars_format::general);
}

std::string format_fixed(double value) {
  return format(value, std::chars_format::fixed);
}

bool parse_decimal(std::string_view text, double* value) {
  if (text.empty()) return false;
  // strtod_l by itself would also take leading spaces, hexadecimal, "inf" and "nan".
  for (const char c : text) {
    if (!is_decimal_byte(c)) return false;
  }
  const std::string copy(text);  // strtod_l needs the terminating zero
  char* end = nullptr;
  *value = strtod_l(copy.c_str(), &end, c_locale());
  // Text left after the number fails: "1.5e" stops at the "e".
  return end == copy.c_str() + copy.size();
}

}  // namespace tamrok
