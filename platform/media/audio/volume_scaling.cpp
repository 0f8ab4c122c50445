#include "platform/media/audio/detail/volume_scaling.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr LONG kSilence = -10000;
// Unsigned 8-bit samples are stored offset by half their range.
constexpr int kOffsetOf8Bit = 128;

// The integer nearest to x × factor, ties to even. The double product may itself have been
// rounded onto a half; its exact error, from a fused multiply-add, tells which side the true
// product lies on. Elsewhere the product's rounding cannot cross a half, which is a double.
double NearestIntegerOfProduct(double x, double factor) {
    const double product = x * factor;
    const double error = std::fma(x, factor, -product);
    double nearest = std::nearbyint(product);
    const double off = product - nearest;
    if (off == 0.5 && error > 0.0) nearest += 1.0;
    if (off == -0.5 && error < 0.0) nearest -= 1.0;
    return nearest;
}

// The float nearest to x × factor. Only a double product that lies exactly halfway between two
// floats can round the wrong way; its exact error then decides.
float NearestFloatOfProduct(float x, double factor) {
    const double product = static_cast<double>(x) * factor;
    const double error = std::fma(static_cast<double>(x), factor, -product);
    float nearest = static_cast<float>(product);
    if (error == 0.0 || static_cast<double>(nearest) == product) return nearest;
    const float other = std::nextafter(nearest, product > nearest ? std::numeric_limits<float>::infinity()
                                                                  : -std::numeric_limits<float>::infinity());
    const double halfway = (static_cast<double>(nearest) + static_cast<double>(other)) / 2.0;
    if (product == halfway && (error > 0.0) == (other > nearest)) nearest = other;
    return nearest;
}

template <class Sample>
void ScaleIntegers(uint8_t* data, size_t size, double factor, int offset) {
    for (size_t at = 0; at + sizeof(Sample) <= size; at += sizeof(Sample)) {
        Sample value;
        std::memcpy(&value, data + at, sizeof value);
        const double scaled = NearestIntegerOfProduct(static_cast<double>(value) - offset, factor) + offset;
        value = static_cast<Sample>(scaled);
        std::memcpy(data + at, &value, sizeof value);
    }
}

void ScaleFloats(uint8_t* data, size_t size, double factor) {
    for (size_t at = 0; at + sizeof(float) <= size; at += sizeof(float)) {
        float value;
        std::memcpy(&value, data + at, sizeof value);
        value = NearestFloatOfProduct(value, factor);
        std::memcpy(data + at, &value, sizeof value);
    }
}

}  // namespace

double VolumeFactor(LONG volume) {
    if (volume <= kSilence) return 0.0;
    if (volume >= 0) return 1.0;
    return std::pow(10.0, volume / 2000.0);
}

// A factor of at most 1.0 keeps every product within its format's range.
void ScaleSamples(uint8_t* data, size_t size, SDL_AudioFormat format, double factor) {
    if (factor == 1.0) return;
    switch (format) {
    case AUDIO_U8: ScaleIntegers<uint8_t>(data, size, factor, kOffsetOf8Bit); break;
    case AUDIO_S16LSB: ScaleIntegers<int16_t>(data, size, factor, 0); break;
    case AUDIO_S32LSB: ScaleIntegers<int32_t>(data, size, factor, 0); break;
    default: ScaleFloats(data, size, factor); break;
    }
}
