// Reads what a sound device played of a tone that changes to another tone: the two
// films' tracks of ToneTrack (cosines whose phase 0 lies at the stream's time 0), one of them
// switched to the other while playing. Every 10 ms window of the capture is matched against
// both tones at the phase its own time gives them, counted from the capture's first sounding
// frame; a gap, a repeat or a skip where they meet shows as a window that fits neither, or as
// a phase that is off.
#pragma once

#include <cstdint>
#include <vector>

struct ToneSwitchReading {
    int64_t firstFrame = -1;   // the capture's first frame that sounds: the stream's time 0
    int64_t switchFrame = -1;  // the start of the first window of the second tone
    int beforeWindows = 0;     // windows that are the first tone, at its phase
    int afterWindows = 0;      // windows that are the second tone, at its phase
    int otherWindows = 0;      // windows between the first and the last sounding frame that are neither
    double worstPhaseFrames = 0.0;  // the largest phase error of any tone window, in frames
};

// `capture` holds interleaved 16-bit frames of `channels` channels at `rate`; the first
// channel is read. Frames after the last sounding one (the device's padding) are left out.
ToneSwitchReading ReadToneSwitch(const std::vector<uint8_t>& capture, int channels, int rate, double firstTone,
                                 double secondTone);

// The capture without the silence a paused device writes: every run of at least 64 frames
// that are zero in all their bytes, which no tone has.
std::vector<uint8_t> WithoutPauses(const std::vector<uint8_t>& capture, int channels);
