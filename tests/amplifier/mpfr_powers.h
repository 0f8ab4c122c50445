// Exact references for the gain stage's powers, from MPFR: x^n correctly rounded to a
// double (for a normal result), and where an exact power lies between two doubles.
// One thread at a time.
#pragma once

// x^n rounded once to nearest, ties to even.
double MpfrPower(double x, unsigned long n);

// For y = the correctly rounded x^n (normal), the distance of the exact x^n from the nearest
// midpoint between two doubles, as a fraction of |y|.
double MpfrMidpointDistance(double x, unsigned long n);
