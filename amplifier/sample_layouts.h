// The five ways a buffer's samples are stored, and each one's conversion to a double (full
// scale +-1.0) and back, inline for the stage's per-buffer loops.
//
// Integer layouts scale their positive and negative halves by different full-scale values
// (127 / 128, 32767 / 32768, 2^31 - 1 / 2^31), so both extreme codes map to exactly +-1.0
// and back. The way back picks the scale by the sign of the code as it was read, truncates
// toward zero and stores the low bits. Floats are not scaled.
#pragma once

#include <cstdint>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "samples are read in the host's byte order");

enum class SampleLayout { kUnsigned8, kSigned16, kSigned32, kFloat32, kFloat64 };

namespace sample_layouts {

// Every value given here lies within +-2^31, so the conversion is defined.
inline int64_t TruncateTowardZero(double value) { return static_cast<int64_t>(value); }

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

}  // namespace sample_layouts
