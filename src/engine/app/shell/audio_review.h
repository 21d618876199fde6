#pragma once

// The audio review (--audio-review DIR): instead of starting the game, the game's sound driver
// plays one song while the game's sound path runs frame by frame as fast as the synthesizer
// allows; the music source (Game Boy, handheld, enhanced) switches at chosen frames with the
// levels' 0.5 s cross-fade, and what the audio output would have played is written to WAV
// files, so the switches can be listened to and compared. Without sub-options it makes the two
// standard captures of song 138; with any it makes one custom capture.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "app/music/enhanced_audio.h"
#include "app/shell/audio_capture.h"
#include "app/shell/launch_args.h"

namespace tamrok::emu {
class Wsc;
}

namespace tamrok::app {

class EnhancedObserver;
class GbMusic;

// Makes the captures into `dir`. 0 when every capture was written, else 1 after one "tamrok: "
// line on standard error.
int audio_review(emu::Wsc& wsc, GbMusic& gb, EnhancedObserver& observer,
                 const std::string& soundfont, const std::string& dir,
                 const std::optional<AudioReviewOptions>& options,
                 const RendererFactory& factory = default_renderer_factory());

}  // namespace tamrok::app
