// What the sound device plays below full volume, worked out exactly and independently of it:
// each sample the nearest integer to its exact product with the volume's factor.
#pragma once

#include <cstdint>
#include <vector>

// The integer nearest to x × factor (0 < factor < 1), ties to even: the factor is its 53-bit
// significand over a power of two, and the product is formed in 128-bit integers.
int64_t NearestOfExactProduct(int64_t x, double factor);

// 16-bit samples, each scaled so.
std::vector<uint8_t> Scaled16(const std::vector<uint8_t>& bytes, double factor);
