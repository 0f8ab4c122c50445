// Integer layouts scale their positive and negative halves by different full-scale values
// (127 / 128, 32767 / 32768, 2^31 - 1 / 2^31), so both extreme codes map to exactly +-1.0
// and back. The way back picks the scale by the sign of the code as it was read, truncates
// toward zero and stores the low bits. Floats are not scaled.
#include "amplifier/buffer_processing.h"

#include <cstring>

#include "amplifier/audio_seen.h"
#include "amplifier/gain_stage.h"
#include "platform/dshow/wave_format.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "samples are read in the host's byte order");

namespace {

// Every value given here lies within +-2^31, so the conversion is defined.
int64_t TruncateTowardZero(double value) { return static_cast<int64_t>(value); }

struct Unsigned8 {
    using Code = uint8_t;
    static double ToDouble(Code code) {
        const double v = static_cast<double>(code) - 128.0;
        return v >= 0.0 ? v * (1.0 / 127.0) : v * (1.0 / 128.0);
    }
    static Code FromDouble(double y, Code code) {
        const double scale = code >= 128 ? 127.0 : 128.0;
        return static_cast<Code>(TruncateTowardZero(y * scale + 128.0));
    }
};

struct Signed16 {
    using Code = int16_t;
    static double ToDouble(Code v) { return v >= 0 ? v * (1.0 / 32767.0) : v * (1.0 / 32768.0); }
    static Code FromDouble(double y, Code v) {
        const double scale = v >= 0 ? 32767.0 : 32768.0;
        return static_cast<Code>(static_cast<uint16_t>(TruncateTowardZero(y * scale)));
    }
};

struct Signed32 {
    using Code = int32_t;
    static double ToDouble(Code v) { return v >= 0 ? v * (1.0 / 2147483647.0) : v * (1.0 / 2147483648.0); }
    static Code FromDouble(double y, Code v) {
        const double scale = v >= 0 ? 2147483647.0 : 2147483648.0;
        return static_cast<Code>(static_cast<uint32_t>(TruncateTowardZero(y * scale)));
    }
};

struct Float32 {
    using Code = float;
    static double ToDouble(Code v) { return v; }
    static Code FromDouble(double y, Code) { return static_cast<float>(y); }
};

struct Float64 {
    using Code = double;
    static double ToDouble(Code v) { return v; }
    static Code FromDouble(double y, Code) { return y; }
};

template <class Layout>
void ProcessSamples(const StreamFormat& format, BYTE* data, LONG length) {
    using Code = typename Layout::Code;
    constexpr LONG kSize = sizeof(Code);
    const int32_t channelCount = format.channelCount;
    const int32_t samplesPerSecond = format.samplesPerSecond;
    for (LONG position = 0; length - position >= kSize; position += kSize) {
        Code code;
        std::memcpy(&code, data + position, kSize);
        double sample = Layout::ToDouble(code);
        AmplifySample(sample, channelCount, samplesPerSecond);
        const Code result = Layout::FromDouble(sample, code);
        std::memcpy(data + position, &result, kSize);
    }
}

}  // namespace

void ProcessBuffer(const StreamFormat& format, BYTE* data, LONG length) {
    audioSeen.store(true, std::memory_order_relaxed);
    if (data == nullptr || length <= 0) return;
    if (format.formatTag == WAVE_FORMAT_PCM) {
        switch (format.bytesPerSample) {
        case 1: return ProcessSamples<Unsigned8>(format, data, length);
        case 2: return ProcessSamples<Signed16>(format, data, length);
        case 4: return ProcessSamples<Signed32>(format, data, length);
        default: return;
        }
    }
    if (format.formatTag == WAVE_FORMAT_IEEE_FLOAT) {
        switch (format.bytesPerSample) {
        case 4: return ProcessSamples<Float32>(format, data, length);
        case 8: return ProcessSamples<Float64>(format, data, length);
        default: return;
        }
    }
}
