/*
 * Sums code units and seconds, so "ab" and "ba" seed alike within one second.
 */
#include "app/random_seed.h"

uint32_t RandomSeed(const WideText& lastArgument, uint32_t timeSeconds) {
    uint32_t sum = 0;
    for (int32_t i = 0; i < lastArgument.Count(); ++i) sum += lastArgument.Data()[i];
    return sum + timeSeconds;
}
