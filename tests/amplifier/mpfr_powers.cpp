/*
 * Computes reference powers with MPFR. MpfrPower works at the 53 bits of a double, so the power
 * itself is the one rounding of a normal result. MpfrMidpointDistance works with enough bits to
 * keep the power exact, then measures how close it comes to a rounding tie.
 */
#include "tests/amplifier/mpfr_powers.h"

#include <mpfr.h>

#include <cmath>

namespace {

// 64 * 53 bits hold any x^n with n <= 64 exactly.
constexpr mpfr_prec_t kExactBits = 64 * 53 + 64;

class MpfrNumber {
public:
    // mpfr_init2 sets the value to NaN, so each number has to be assigned before it is read.
    explicit MpfrNumber(mpfr_prec_t bits) { mpfr_init2(value, bits); }
    ~MpfrNumber() { mpfr_clear(value); }
    MpfrNumber(const MpfrNumber&) = delete;
    MpfrNumber& operator=(const MpfrNumber&) = delete;
    mpfr_ptr get() { return value; }

private:
    mpfr_t value;
};

}  // namespace

double MpfrPower(double x, unsigned long n) {
    MpfrNumber power(53);
    mpfr_set_d(power.get(), x, MPFR_RNDN);
    mpfr_pow_ui(power.get(), power.get(), n, MPFR_RNDN);
    return mpfr_get_d(power.get(), MPFR_RNDN);
}

double MpfrMidpointDistance(double x, unsigned long n) {
    MpfrNumber exact(kExactBits);
    mpfr_set_d(exact.get(), x, MPFR_RNDN);
    mpfr_pow_ui(exact.get(), exact.get(), n, MPFR_RNDN);
    const double rounded = mpfr_get_d(exact.get(), MPFR_RNDN);
    // The midpoint on the exact value's side of the rounded one.
    MpfrNumber side(kExactBits);
    // Only the sign is used here: it selects the neighbour above or below. A power that is itself
    // a double gives 0 and takes the upper neighbour.
    mpfr_sub_d(side.get(), exact.get(), rounded, MPFR_RNDN);
    const double neighbour = std::nextafter(rounded, mpfr_sgn(side.get()) < 0 ? -INFINITY : INFINITY);
    MpfrNumber midpoint(kExactBits);
    mpfr_set_d(midpoint.get(), rounded, MPFR_RNDN);
    mpfr_add_d(midpoint.get(), midpoint.get(), neighbour, MPFR_RNDN);
    // Halving changes only the exponent, so the midpoint stays exact.
    mpfr_div_2ui(midpoint.get(), midpoint.get(), 1, MPFR_RNDN);
    mpfr_sub(side.get(), exact.get(), midpoint.get(), MPFR_RNDN);
    mpfr_abs(side.get(), side.get(), MPFR_RNDN);
    mpfr_div_d(side.get(), side.get(), std::fabs(rounded), MPFR_RNDN);
    return mpfr_get_d(side.get(), MPFR_RNDN);
}
