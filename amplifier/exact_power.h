// The exact power behind the gain stage's fast powers: x^n formed from x's integer mantissa
// with exact multi-word integer arithmetic (64-bit words, 128-bit products), then rounded once
// to the nearest double, ties to even. Slow (up to a few microseconds for n = 64); the fast
// powers call it only for results within their error bound of a rounding midpoint.
#pragma once

// Correctly rounded x^n for finite x and 1 <= n <= 64 whenever the result is a normal double;
// a result below the normal range is rounded a second time into it. Any thread.
double ExactPower(double x, int n);
