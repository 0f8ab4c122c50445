#include "tests/support/test_signal.h"

#include <cmath>

namespace {

// One bit of a 32-bit xorshift sequence seeded by the sample's place, so any sample can be
// computed on its own.
bool SignBit(int64_t frame, int channel) {
    uint32_t x = static_cast<uint32_t>(frame * 8 + channel) * 2654435761u + 0x9E3779B9u;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return (x & 0x100) != 0;
}

}  // namespace

double TestSignalValue(int64_t frame, int channel, int sampleRate) {
    const double pi = 3.14159265358979323846;
    const double tone = 440.0 * (channel + 1);
    const double magnitude = 0.1 + 0.4 * std::fabs(std::sin(2.0 * pi * tone * static_cast<double>(frame) / sampleRate));
    return SignBit(frame, channel) ? magnitude : -magnitude;
}
