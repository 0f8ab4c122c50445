// x = m * 2^q with m odd, so x^n = m^n * 2^(q n); m^n is at most 53 n bits, 3392 for n = 64,
// and is formed exactly by square-and-multiply on a fixed array of 64-bit words.
#include "amplifier/exact_power.h"

#include <cmath>
#include <cstdint>

namespace {

// 54 words hold 3456 bits, enough for a 53-bit mantissa to the 64th power.
constexpr int kWords = 54;

struct WideUnsigned {
    uint64_t word[kWords] = {};
    int count = 0;  // words in use, the highest nonzero
};

WideUnsigned Multiply(const WideUnsigned& a, const WideUnsigned& b) {
    WideUnsigned product;
    for (int i = 0; i < a.count; ++i) {
        uint64_t carry = 0;
        for (int j = 0; j < b.count; ++j) {
            const unsigned __int128 sum =
                static_cast<unsigned __int128>(a.word[i]) * b.word[j] + product.word[i + j] + carry;
            product.word[i + j] = static_cast<uint64_t>(sum);
            carry = static_cast<uint64_t>(sum >> 64);
        }
        product.word[i + b.count] = carry;
    }
    product.count = a.count + b.count;
    while (product.count > 0 && product.word[product.count - 1] == 0) --product.count;
    return product;
}

int BitLength(const WideUnsigned& v) {
    if (v.count == 0) return 0;
    return (v.count - 1) * 64 + (64 - __builtin_clzll(v.word[v.count - 1]));
}

bool Bit(const WideUnsigned& v, int index) { return (v.word[index / 64] >> (index % 64)) & 1; }

bool AnyBitBelow(const WideUnsigned& v, int index) {
    for (int i = 0; i < index / 64; ++i) {
        if (v.word[i] != 0) return true;
    }
    return index % 64 != 0 && (v.word[index / 64] & ((uint64_t{1} << (index % 64)) - 1)) != 0;
}

// The 53 bits of v from bit `low` up.
uint64_t BitsFrom(const WideUnsigned& v, int low) {
    uint64_t bits = 0;
    for (int i = 52; i >= 0; --i) bits = (bits << 1) | (Bit(v, low + i) ? 1 : 0);
    return bits;
}

// v * 2^exponent rounded to nearest, ties to even; v is nonzero.
double RoundToDouble(const WideUnsigned& v, int exponent) {
    const int length = BitLength(v);
    if (length <= 53) return std::ldexp(static_cast<double>(v.word[0]), exponent);
    const int low = length - 53;
    uint64_t mantissa = BitsFrom(v, low);
    if (Bit(v, low - 1) && (AnyBitBelow(v, low - 1) || (mantissa & 1) != 0)) ++mantissa;
    // A carry out to 2^53 is still exact as a double.
    return std::ldexp(static_cast<double>(mantissa), exponent + low);
}

WideUnsigned Power(uint64_t m, int n) {
    WideUnsigned base;
    base.word[0] = m;
    base.count = 1;
    WideUnsigned result;
    result.word[0] = 1;
    result.count = 1;
    for (int remaining = n; remaining > 0; remaining >>= 1) {
        if ((remaining & 1) != 0) result = Multiply(result, base);
        if (remaining > 1) base = Multiply(base, base);
    }
    return result;
}

}  // namespace

double ExactPower(double x, int n) {
    if (x == 0.0) return (n & 1) != 0 ? x : 0.0;
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(x), &exponent);
    uint64_t mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
    int q = exponent - 53;
    const int zeros = __builtin_ctzll(mantissa);
    mantissa >>= zeros;
    q += zeros;
    const double magnitude = RoundToDouble(Power(mantissa, n), q * n);
    return x < 0.0 && (n & 1) != 0 ? -magnitude : magnitude;
}
