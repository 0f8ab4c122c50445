#include "platform/crt/random.h"

#include <utility>

namespace crt {
namespace {

// A linear congruential generator on 64 bits (Knuth's MMIX constants). Its high bits are the
// ones with long periods, and every seed bit reaches them, so a draw takes bits 48 .. 62.
constexpr uint64_t kMultiplier = 6364136223846793005u;
constexpr uint64_t kIncrement = 1442695040888963407u;

// As after srand(1), like the C library's.
uint64_t generatorState = 1;
std::function<int()> drawSource;

}  // namespace

void srand(uint32_t seed) { generatorState = seed; }

int rand() {
    if (drawSource) return drawSource();
    generatorState = generatorState * kMultiplier + kIncrement;
    return static_cast<int>((generatorState >> 48) & static_cast<uint64_t>(kRandMax));
}

void SetDrawSourceForTesting(std::function<int()> source) { drawSource = std::move(source); }

}  // namespace crt
