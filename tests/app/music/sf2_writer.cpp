// The tiny soundfont: RIFF "sfbk" with its INFO, sample data and the nine preset-data tables,
// each ending in the terminal record the format requires.

#include "sf2_writer.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <vector>

namespace tamrok::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Low byte first, as RIFF requires. Bits above the sixteenth are dropped.
void put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(Bytes& b, std::uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
// Writes exactly `size` bytes: short text is padded with zeros, longer text is cut without a
// terminator. Chunk ids rely on this, as they are four letters with no zero.
void put_name(Bytes& b, const char* text, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    const char c = *text ? *text++ : '\0';
    b.push_back(static_cast<std::uint8_t>(c));
  }
}
// The size field counts the body alone. An odd body gets a pad byte that is not counted, which
// keeps the next chunk on an even offset.
Bytes chunk(const char* id, const Bytes& body) {
  Bytes out;
  put_name(out, id, 4);
  put32(out, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() % 2) out.push_back(0);
  return out;
}
// The four-letter type is part of the body, so the LIST size includes it.
Bytes list(const char* type, const std::vector<Bytes>& chunks) {
  Bytes body;
  put_name(body, type, 4);
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  return chunk("LIST", body);
}

constexpr std::uint32_t kCycle = 64;  // samples in one sine cycle
constexpr unsigned kGenInstrument = 41, kGenSampleId = 53, kGenSampleModes = 54, kGenRootKey = 58;

}  // namespace

bool write_sine_soundfont(const std::string& path, const std::vector<int>& programs) {
  Bytes ifil, isng, inam;
  put16(ifil, 2);
  put16(ifil, 1);
  // Seven letters and a terminating zero make 8 bytes. The name below likewise fills 12 with its
  // zero, so both strings are terminated and even in length.
  put_name(isng, "EMU8000", 8);
  put_name(inam, "tamrok sine", 12);

  Bytes smpl;
  for (std::uint32_t i = 0; i < kCycle; ++i) {
    const double phase = 2.0 * std::numbers::pi * i / kCycle;
    // The peak is 20000, at i = 16. The cast through int16_t keeps negative samples as two's
    // complement bits.
    put16(smpl, static_cast<std::uint16_t>(
                    static_cast<std::int16_t>(std::lround(20000.0 * std::sin(phase)))));
  }
  for (int i = 0; i < 46; ++i) put16(smpl, 0);  // the format's zero tail after every sample

  // The modulator tables hold just their terminal record, ten zero bytes each.
  Bytes phdr, pbag, pmod(10, 0), pgen, inst, ibag, imod(10, 0), igen, shdr;
  const auto presets = static_cast<unsigned>(programs.size());
  // Preset i owns bag i, which owns generator i, which names instrument 0. All presets therefore
  // share the one instrument and differ only in program number.
  for (unsigned i = 0; i < presets; ++i) {
    put_name(phdr, "Sine", 20), put16(phdr, static_cast<unsigned>(programs[i])), put16(phdr, 0);
    put16(phdr, i), put32(phdr, 0), put32(phdr, 0), put32(phdr, 0);
    put16(pbag, i), put16(pbag, 0);
    put16(pgen, kGenInstrument), put16(pgen, 0);
  }
  // A record's range ends where the next one begins, so the terminal records carry the counts:
  // with two presets, the last preset's bags end at 2.
  put_name(phdr, "EOP", 20), put16(phdr, 0), put16(phdr, 0), put16(phdr, presets);
  put32(phdr, 0), put32(phdr, 0), put32(phdr, 0);
  put16(pbag, presets), put16(pbag, 0);
  put16(pgen, 0), put16(pgen, 0);
  put_name(inst, "Sine", 20), put16(inst, 0);
  put_name(inst, "EOI", 20), put16(inst, 1);
  // The instrument's single zone covers generators 0 to 2, and the terminal bag points at 3.
  // Adding a generator below means raising that 3.
  put16(ibag, 0), put16(ibag, 0), put16(ibag, 3), put16(ibag, 0);
  put16(igen, kGenSampleModes), put16(igen, 1);  // loop continuously
  put16(igen, kGenRootKey), put16(igen, 69);
  // The sample generator has to come last in its zone, since readers ignore those after it.
  put16(igen, kGenSampleId), put16(igen, 0);
  put16(igen, 0), put16(igen, 0);
  // One cycle at 64 × 440 Hz is 440 Hz at the root key.
  put_name(shdr, "sine", 20), put32(shdr, 0), put32(shdr, kCycle), put32(shdr, 0),
      put32(shdr, kCycle), put32(shdr, kCycle * 440);
  // Original key 69, no pitch correction, no linked sample, type 1 for mono. This completes a
  // 46-byte record, the size the terminal one below reaches with 20 + 26.
  shdr.push_back(69), shdr.push_back(0), put16(shdr, 0), put16(shdr, 1);
  put_name(shdr, "EOS", 20);
  for (int i = 0; i < 26; ++i) shdr.push_back(0);

  Bytes body;
  put_name(body, "sfbk", 4);
  for (const Bytes& part :
       {list("INFO", {chunk("ifil", ifil), chunk("isng", isng), chunk("INAM", inam)}),
        list("sdta", {chunk("smpl", smpl)}),
        list("pdta", {chunk("phdr", phdr), chunk("pbag", pbag), chunk("pmod", pmod),
                      chunk("pgen", pgen), chunk("inst", inst), chunk("ibag", ibag),
                      chunk("imod", imod), chunk("igen", igen), chunk("shdr", shdr)})}) {
    body.insert(body.end(), part.begin(), part.end());
  }
  const Bytes file = chunk("RIFF", body);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  // A failed open also ends up here as false, because the stream stays in its failed state and the
  // write does nothing.
  return static_cast<bool>(out);
}

}  // namespace tamrok::test
