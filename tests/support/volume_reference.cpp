/*
 * Computes scaled samples in integer arithmetic: Scaled16 copies the bytes and passes each 16-bit
 * sample through NearestOfExactProduct.
 */
#include "tests/support/volume_reference.h"

#include <cmath>
#include <cstring>

int64_t NearestOfExactProduct(int64_t x, double factor) {
    int exponent = 0;
    const double fraction = std::frexp(factor, &exponent);
    // The fraction has at most 53 significant bits, so this scaling yields an integer without
    // loss.
    const auto significand = static_cast<__int128>(std::ldexp(fraction, 53));
    const int shift = 53 - exponent;
    const __int128 product = (x < 0 ? -x : x) * significand;
    __int128 quotient = product >> shift;
    const __int128 remainder = product - (quotient << shift);
    const __int128 half = __int128{1} << (shift - 1);
    // With factor 0.5, 3 gives 1.5 and the odd quotient 1 rises to 2, while 5 gives 2.5 and stays
    // at 2.
    if (remainder > half || (remainder == half && (quotient & 1) != 0)) ++quotient;
    return static_cast<int64_t>(x < 0 ? -quotient : quotient);
}

std::vector<uint8_t> Scaled16(const std::vector<uint8_t>& bytes, double factor) {
    std::vector<uint8_t> scaled(bytes);
    for (size_t at = 0; at + 2 <= scaled.size(); at += 2) {
        int16_t sample;
        std::memcpy(&sample, scaled.data() + at, 2);
        sample = static_cast<int16_t>(NearestOfExactProduct(sample, factor));
        std::memcpy(scaled.data() + at, &sample, 2);
    }
    return scaled;
}
