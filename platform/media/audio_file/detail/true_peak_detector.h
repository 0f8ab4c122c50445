// The true peak of interleaved float sound, frame by frame: each channel interpolated to four
// times its rate (a windowed sinc of 12 taps per phase), so that the peaks a decoder's
// reconstruction reaches between the samples count too. One thread at a time.
#pragma once

#include <vector>

class TruePeakDetector {
public:
    // Frames come out this many frames late: the interpolator looks as far ahead.
    static constexpr int kDelay = 6;

    explicit TruePeakDetector(int channels);

    // Takes one frame (`channels` samples) and returns the largest magnitude, over every
    // channel, of the frame kDelay frames before it and of the three points interpolated
    // after that frame's samples, before the next ones.
    float Next(const float* frame);

private:
    int channels;
    // The last 12 samples of each channel, written twice (at i and i + 12) so that the
    // newest 12 lie in one run ending at position + 12.
    std::vector<float> history;
    int position = 0;
};
