// The sound driver's music requests, effects and track installation (bank 0x3D): an id names a
// run of consecutive tracks in the track table, each installed into the channel record it names,
// to start at the next tick.

#include "game/routines/story/sound_internal.h"
#include "game/runtime/hooks.h"

namespace tamrok::game {
namespace sound {

// AX holds the first track number. The mask has one bit per track, and the fade step compares its
// done bits with it to tell when the whole song has arrived.
void sound_reserve_channels_core(Machine& m, std::uint8_t count, std::uint8_t mask) {
  if (ram8(m, kInstallingEffect) == 0) {  // music: the song's records and silent channels
    set8(m, kSongRecords, mask);
    for (std::uint16_t i = 0; i < count; ++i) m.out8(static_cast<std::uint16_t>(0x88 + i), 0);
  }
  std::uint16_t track = m.regs->ax;
  for (std::uint8_t i = 0; i < count; ++i) {
    set16(m, kInstallTrack, track);
    // A track entry takes 6 bytes: the record's offset at 0, its channel byte at 2 and the header
    // word at 4. An offset of 250 gives the record at 0x062C + 250 = 0x0726.
    const auto entry = static_cast<std::uint16_t>(kTrackTable + 6 * track);
    const auto r = static_cast<std::uint16_t>(kRecords + rom16(m, entry));
    if (ram16(m, at(r, kEvent)) != kIdle) {  // the record's old channel is no longer keyed
      // Read before the clearing below wipes the channel byte. Channel 2 gives 0x44, so its bit
      // goes from both nibbles.
      const std::uint8_t c = ram8(m, at(r, kChannelByte)) & 3;
      set8(m, kKeyed, static_cast<std::uint8_t>(ram8(m, kKeyed) & ~(0x11 << c)));
    }
    // Zeroing also leaves the event word at 0, which marks the start as pending rather than idle.
    for (std::uint16_t b = 0; b < kRecordSize; ++b) set8(m, at(r, b), 0);
    set8(m, at(r, kChannelByte), rom8(m, static_cast<std::uint16_t>(entry + 2)));
    set16(m, at(r, kHeader), rom16(m, static_cast<std::uint16_t>(entry + 4)));
    ++track;
    set16(m, kInstallTrack, track);
  }
  m.regs->ax = track;
  m.regs->cx = count;
}

// DI is the table and DX the id; entries are 3 bytes, a first track word and a count. A count
// outside 1-4 installs nothing, yet the registers are still set at the end.
void sound_dispatch_record_core(Machine& m) {
  const std::uint16_t table = m.regs->di;
  const std::uint16_t id = m.regs->dx;
  const auto entry = static_cast<std::uint16_t>(table + 3 * id);
  const std::uint16_t first = rom16(m, entry);
  const std::uint8_t count = rom8(m, static_cast<std::uint16_t>(entry + 2));
  if (count >= 1 && count <= 4) {
    static constexpr std::uint8_t kMasks[] = {0x01, 0x03, 0x07, 0x0F};
    m.regs->ax = first;
    sound_reserve_channels_core(m, count, kMasks[count - 1]);
    int records = 0;
    for (std::uint16_t i = 0; i < count; ++i) {
      const std::uint16_t offset =
          rom16(m, static_cast<std::uint16_t>(kTrackTable + 6 * (first + i)));
      // Offset 200 is record 4 and sets bit 0x10; an offset off the 50-byte grid or past record 7
      // is not reported.
      if (offset % kRecordSize == 0 && offset < 8 * kRecordSize) {
        records |= 1 << (offset / kRecordSize);
      }
    }
    hooks::emit(hooks::Event::sound_dispatch, m,
                {static_cast<std::uint8_t>(id), table == kEffectTable ? 1 : 0, records});
  }
  m.regs->ax = first;
  m.regs->cx = count;
  m.regs->dx = static_cast<std::uint16_t>(3 * id);
  m.regs->di = static_cast<std::uint16_t>(entry + 2);
}

}  // namespace sound

using namespace sound;

void sound_request_core(Machine& m) {
  hooks::emit(hooks::Event::music_requested, m, {m.al(), 0, 0});
  const emu::V30MZRegisters kept = *m.regs;
  m.regs->ds = 0;
  set8(m, kInstallingEffect, 0);
  // Must be read before the mute overwrites the port, since the end of the request writes it back.
  set8(m, kMutedControl, m.in8(0x90));
  m.out8(0x90, 0);  // silent while the records change
  set8(m, kFirstIndex, 4);
  set8(m, kKeyed, 0);
  // With the fade mode at 0, the new tracks' volume commands set the playing volume, not just the
  // base volume.
  sound_channel_reset_al0(m);
  m.regs->di = kMusicTable;
  m.regs->dx = kept.ax & 0xFF;
  sound_dispatch_record_core(m);
  set8(m, kFirstIndex, 0);
  set8(m, kKeyed, 0);
  m.out8(0x90, ram8(m, kMutedControl));
  m.regs->ax = kept.ax;
  m.regs->cx = kept.cx;
  m.regs->dx = kept.dx;
  m.regs->bx = kept.bx;
  m.regs->si = kept.si;
  m.regs->di = kept.di;
  m.regs->bp = kept.bp;
  m.regs->ds = kept.ds;
  set_interrupt_flag(m);
}

void play_sound_effect_core(Machine& m, std::uint8_t id) {
  const emu::V30MZRegisters kept = *m.regs;
  m.regs->ds = 0;
  // Keeps the song's record mask intact, so a running fade can still complete.
  set8(m, kInstallingEffect, 1);
  m.regs->di = kEffectTable;
  m.regs->dx = id;
  sound_dispatch_record_core(m);
  *m.regs = kept;
}

void play_sound_effect_entry_core(Machine& m) {
  play_sound_effect_core(m, m.al());
}

}  // namespace tamrok::game
