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

// 1 for a negative code, else 0.
inline unsigned SignBit(int16_t v) { return static_cast<uint16_t>(v) >> 15; }
inline unsigned SignBit(int32_t v) { return static_cast<uint32_t>(v) >> 31; }

// The integer layouts pick their scales from two-entry tables by the code's sign, not by a
// branch, which would go either way on noisy material: the same constants, the same results.
struct Unsigned8 {
    using Code = uint8_t;
    static double ToDouble(Code code) {
        static constexpr double kScales[2] = {1.0 / 128.0, 1.0 / 127.0};  // by code >= 128
        return (static_cast<double>(code) - 128.0) * kScales[code >> 7];
    }
    static Code FromDouble(double y, Code code) {
        static constexpr double kScales[2] = {128.0, 127.0};
        return static_cast<Code>(TruncateTowardZero(y * kScales[code >> 7] + 128.0));
    }
};

struct Signed16 {
    using Code = int16_t;
    static double ToDouble(Code v) {
        static constexpr double kScales[2] = {1.0 / 32767.0, 1.0 / 32768.0};  // by v < 0
        return v * kScales[SignBit(v)];
    }
    static Code FromDouble(double y, Code v) {
        static constexpr double kScales[2] = {32767.0, 32768.0};
        return static_cast<Code>(static_cast<uint16_t>(TruncateTowardZero(y * kScales[SignBit(v)])));
    }
};

struct Signed32 {
    using Code = int32_t;
    static double ToDouble(Code v) {
        static constexpr double kScales[2] = {1.0 / 2147483647.0, 1.0 / 2147483648.0};  // by v < 0
        return v * kScales[SignBit(v)];
    }
    static Code FromDouble(double y, Code v) {
        static constexpr double kScales[2] = {2147483647.0, 2147483648.0};
        return static_cast<Code>(static_cast<uint32_t>(TruncateTowardZero(y * kScales[SignBit(v)])));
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
