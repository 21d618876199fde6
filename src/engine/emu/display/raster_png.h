#pragma once

// The machine's own tiny PNG writer for screenshots and debugging masks: 8-bit RGB, the image
// data kept uncompressed inside stored deflate blocks, so it needs nothing but a CRC-32 and an
// Adler-32. About 3 bytes a pixel; fast for screenshot-sized pictures.

#include <cstdint>
#include <string>
#include <vector>

namespace tamrok::emu {

// A PNG file of `width` × `height` pixels 0x00RRGGBB (row-major; the top byte is dropped).
// A picture without pixels (either side 0 or less, or no pixel data) has no valid PNG form: the
// result is then empty, with the reason in *error when given.
std::vector<std::uint8_t> encode_png(const std::uint32_t* pixels, int width, int height,
                                     std::string* error = nullptr);

// Writes `bytes` to `path` in place (created or truncated, no temporary file). True when every
// byte was written and the file closed cleanly; false, writing nothing, for an empty vector (a
// picture `encode_png` refused).
bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace tamrok::emu
