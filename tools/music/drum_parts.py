#!/usr/bin/env python3
"""Writes the drum parts of the enhanced music (songs 142, 143 and 145) as C++ rows.

The handheld's songs have no drum tracks, so these parts are our own: a groove per song laid on
the song's tick loop, with fills added in a fixed order until each part has its hit count.
Usage: tools/music/drum_parts.py > src/engine/app/music/enhanced_drum_hits.inc
"""

import sys

CRASH, CRASH2, HAT, PEDAL, OPEN, KICK, SNARE = 49, 57, 42, 44, 46, 36, 38
RIDE, CHINA, SPLASH, TOM_HI, TOM_MID, TOM_LO, TOM_FLOOR, BELL = 51, 52, 55, 50, 47, 41, 41, 53
# Within one tick: cymbals, hats, kick, snare, the rest.
ORDER = {CRASH: 0, CRASH2: 0, CHINA: 0, SPLASH: 0, RIDE: 1, BELL: 1, HAT: 1, PEDAL: 1, OPEN: 1,
         KICK: 2, SNARE: 3}


class Part:
    def __init__(self, name, count):
        self.name, self.count, self.hits = name, count, []

    def add(self, tick, key, velocity, channel=9):
        self.hits.append((tick, channel, key, velocity))

    def fill(self, candidates, channel=None, count=None):
        """Adds candidates in order until the part (or its hits on `channel`) has its count."""
        for hit in candidates:
            have = [h for h in self.hits if channel is None or h[1] == channel]
            if len(have) >= (self.count if count is None else count):
                break
            self.hits.append(hit)

    def rows(self):
        if len(self.hits) != self.count:
            sys.exit(f"{self.name}: {len(self.hits)} hits, want {self.count}")
        seen = set()
        for h in self.hits:
            if (h[0], h[1], h[2]) in seen:
                sys.exit(f"{self.name}: two hits of key {h[2]} at tick {h[0]}")
            seen.add((h[0], h[1], h[2]))
        order = lambda h: (h[0], 0 if h[1] == 0 else 1, ORDER.get(h[2], 4))
        return sorted(self.hits, key=order)


def song_142():
    # Six bars of timpani swell, then a 32-bar loop of 96 ticks from tick 577.
    p = Part("hits_142", 650)
    velocities = [37, 52, 67, 82, 97, 112, 127]
    for i in range(28):
        p.add(1 + 6 * i, 42, velocities[i // 4], 0)
    tonic = [41, 43, 45, 47]
    for i, tick in enumerate(range(169, 577, 12)):
        p.add(tick, tonic[(i // 4) % 4], 70 + (i % 4) * 10, 0)
    p.add(481, SPLASH, 80)
    p.add(553, CHINA, 96)
    loop = 577
    bars = [loop + 96 * b for b in range(32)]
    for b, t in enumerate(bars):
        p.add(t, [41, 45, 48, 52][b % 4], 110, 0)
        p.add(t, KICK, 112)
        p.add(t + 48, KICK, 100)
        p.add(t + 24, SNARE, 104)
        p.add(t + 72, SNARE, 108)
        for off in (12, 36, 60, 84):
            p.add(t + off, HAT, 62 if off % 24 else 70)
        if b % 4 == 0:
            p.add(t, CRASH, 118)
    p.add(bars[31] + 90, TOM_LO, 120)
    timpani = [(t + 48, 0, [43, 47, 52, 53][b % 4], 96) for b, t in enumerate(bars)]
    timpani += [(t + off, 0, [44, 48][off // 48], 84) for t in bars[16:] for off in (24, 72)]
    timpani += [(bars[28 + i // 4] + 12 + 24 * (i % 4), 0, 42 + (i % 3), 76) for i in range(16)]
    p.fill([h for h in timpani if h[0] < 3643], channel=0, count=169)
    kit = []
    for b, t in enumerate(bars):
        if b % 4 == 3:
            kit += [(t + 72, 9, TOM_HI, 100), (t + 78, 9, TOM_MID, 104), (t + 84, 9, TOM_LO, 110)]
        kit.append((t + 66, 9, KICK, 88))
    kit += [(t + off, 9, RIDE, 72) for t in bars[16:] for off in (0, 24, 48, 72)]
    kit += [(t + off, 9, PEDAL, 54) for t in bars for off in (24, 72)]
    kit += [(t + 90, 9, OPEN, 66) for t in bars]
    kit += [(t + 6, 9, BELL, 58) for t in bars]
    p.fill([h for h in kit if h[0] < 3643])
    return p


def song_143():
    # A pickup roll from tick 481, then 15½ bars of 96 ticks looped from tick 513.
    p = Part("hits_143", 323)
    for i, tick in enumerate(range(481, 513, 4)):
        p.add(tick, SNARE, 60 + 8 * i)
    bars = [513 + 96 * b for b in range(16)]
    for b, t in enumerate(bars):
        last = t + 96 > 2001
        p.add(t, KICK, 116)
        p.add(t + 24, SNARE, 110)
        if b % 2 == 0:
            p.add(t, CRASH, 112)
        for off in (0, 12, 24, 36) + (() if last else (48, 60, 72, 84)):
            p.add(t + off, HAT, 68 if off % 24 == 0 else 56)
        if not last:
            p.add(t + 48, KICK, 108)
            p.add(t + 72, SNARE, 112)
    p.add(bars[15] + 44, CRASH2, 127)
    fills = []
    for b, t in enumerate(bars[:15]):
        fills += [(t + 66, 9, KICK, 92), (t + 90, 9, KICK, 86)]
        if b % 4 == 3:
            fills += [(t + 78, 9, TOM_HI, 98), (t + 84, 9, TOM_MID, 102), (t + 90, 9, TOM_FLOOR, 106)]
    fills += [(t + 30, 9, PEDAL, 48) for t in bars[:15]]
    fills += [(t + 84, 9, OPEN, 64) for t in bars[:15]]
    fills += [(t + 36, 9, RIDE, 60) for t in bars[:15]]
    fills += [(t + 12, 9, BELL, 50) for t in bars[:15]]
    fills += [(t + 42, 9, SNARE, 44) for t in bars[:15]]
    fills += [(t + 6, 9, PEDAL, 40) for t in bars[:15]]
    p.fill([h for h in fills if h[0] < 1997])
    return p


def song_145():
    # Crash, hat and kick together, then hats every 8 ticks with the snare on every second one,
    # over a 16-bar loop from tick 1.
    p = Part("hits_145", 373)
    p.add(1, CRASH2, 118)
    for tick in range(1, 1530, 8):
        p.add(tick, HAT, 64)
    for tick in range(1, 1530, 32):
        p.add(tick, KICK, 100)
    for tick in range(17, 1530, 16):
        p.add(tick, SNARE, 98)
    p.add(1533, SPLASH, 96)
    fills = [(t + 24, 9, KICK, 84) for t in range(1, 1530, 96)]
    fills += [(t + 88, 9, TOM_HI, 90) for t in range(1, 1530, 192)]
    fills += [(t + 92, 9, TOM_MID, 94) for t in range(1, 1530, 192)]
    fills += [(t + 64, 9, CRASH, 110) for t in range(1, 1530, 384)]
    p.fill([h for h in fills if 1 < h[0] < 1533])
    return p


def main():
    print("// Generated by tools/music/drum_parts.py; do not edit.")
    for part in (song_142(), song_143(), song_145()):
        print(f"constexpr Hit {part.name}[] = {{")
        for tick, channel, key, velocity in part.rows():
            print(f"    {{{tick}, {channel}, {key}, {velocity}}},")
        print("};")


if __name__ == "__main__":
    main()
