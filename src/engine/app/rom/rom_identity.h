#pragma once

#include <string>
#include <string_view>

namespace tamrok {

// SHA-1 of the one supported cartridge (the 4 MiB "Ondrevast" image), as to_hex writes it. The
// ROM loader, the ROM checks and the archive checks all compare against supported_rom_sha1(),
// which is this value unless a test replaced it.
inline constexpr std::string_view kSupportedRomSha1 = "6b7a9b810c932974cbda4de7178cf0ea5a90e628";

// The digest every identity check compares to_hex(sha1(bytes)) with.
std::string supported_rom_sha1();

// Test hook: makes a cartridge with the digest `sha1_hex` count as the supported one for the
// whole process, since no test ever holds the real cartridge. An empty text restores
// kSupportedRomSha1. Set it before the checks run; it is not meant to change under them.
void set_supported_rom_sha1_for_testing(std::string_view sha1_hex);

}  // namespace tamrok
