#pragma once

// Numbers in the host's text files (settings, tags, landmarks), always in the "C" form with "."
// as the point, whatever locale the process runs in: a comma-decimal locale must not turn every
// written file into one the readers reject.

#include <string>
#include <string_view>

namespace tamrok {

// As printf's "%g" writes it: at most six significant digits, no trailing zeros or point.
std::string format_general(double value);

// As printf's "%f" writes it: six digits after the point.
std::string format_fixed(double value);

// The decimal number that fills all of text, read in the "C" locale; false when text is empty
// or holds anything besides one number (spaces included). Hexadecimal forms, "inf" and "nan"
// are not numbers here.
bool parse_decimal(std::string_view text, double* value);

}  // namespace tamrok
