// ProcessBuffer over one second of stereo 44.1 kHz audio in each sample layout, beside a
// loop that costs what a stage built on the C library's pow would at least cost: two pow
// calls per sample whose arguments depend on the previous sample's results (BM_PowFloor).
// The 16-bit and float stages run also with the portable powers (no fused multiply-add) and
// with identity powers, which leave only the stage's own arithmetic: its floor. Each
// benchmark reports its time per_sample and x_realtime (seconds of audio per second); at the
// end the time per sample of each is given in ns, as x realtime and as a ratio to BM_PowFloor.
//
// Steady figures on a shared machine:
//   bench_process_buffer --benchmark_repetitions=20 --benchmark_enable_random_interleaving=true
//       --benchmark_report_aggregates_only=true
// The summary then uses the fastest repetition ("min"); in the console's min rows only
// per_sample means that, since x_realtime's min is its slowest repetition.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "amplifier/buffer_processing.h"
#include "amplifier/gain_state_for_testing.h"
#include "platform/dshow/wave_format.h"

namespace {

constexpr int32_t kChannels = 2;
constexpr int32_t kRate = 44100;
constexpr int64_t kSamples = int64_t{kChannels} * kRate;
// A 1 kHz tone at half of full scale. The stage lifts it to peaks near full scale and keeps
// it just below, so that nearly every sample takes the two-pow path, like the floor.
constexpr double kAmplitude = 0.5;
// The level at which the stage holds that tone: the floor's pow calls see the same arguments
// as the stage's, 0.5 - t of both signs included (a negative base costs pow more).
constexpr double kHeldLevel = 0.99;
constexpr double kTwoPi = 6.283185307179586;

double ToneSample(int64_t index, double amplitude = kAmplitude) {
    const int64_t frame = index / kChannels;
    return amplitude * std::sin(kTwoPi * 1000.0 * static_cast<double>(frame) / kRate);
}

template <class Code>
std::vector<BYTE> ToneBuffer(Code (*encode)(double)) {
    std::vector<BYTE> bytes(static_cast<size_t>(kSamples) * sizeof(Code));
    for (int64_t i = 0; i < kSamples; ++i) {
        const Code code = encode(ToneSample(i));
        std::memcpy(bytes.data() + i * static_cast<int64_t>(sizeof(Code)), &code, sizeof(Code));
    }
    return bytes;
}

uint8_t EncodeUnsigned8(double x) { return static_cast<uint8_t>(std::lround(x * 127.0 + 128.0)); }
int16_t EncodeSigned16(double x) { return static_cast<int16_t>(std::lround(x * 32767.0)); }
int32_t EncodeSigned32(double x) { return static_cast<int32_t>(std::llround(x * 2147483647.0)); }
float EncodeFloat32(double x) { return static_cast<float>(x); }
double EncodeFloat64(double x) { return x; }

void ReportPerSample(benchmark::State& state) {
    // Rates divide by the measured time; inverted, they give the time per sample.
    state.counters["per_sample"] = benchmark::Counter(
        static_cast<double>(kSamples), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["x_realtime"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}

void ProcessTone(benchmark::State& state, uint16_t formatTag, int32_t bytesPerSample, const std::vector<BYTE>& tone,
                 StagePowers powers = StagePowers::kChosen) {
    UseStagePowersForTesting(powers);
    StreamFormat format;
    format.formatTag = formatTag;
    format.bytesPerSample = bytesPerSample;
    format.channelCount = kChannels;
    format.samplesPerSecond = kRate;
    std::vector<BYTE> buffer(tone.size());
    for (auto _ : state) {
        state.PauseTiming();
        buffer = tone;
        state.ResumeTiming();
        ProcessBuffer(format, buffer.data(), static_cast<LONG>(buffer.size()));
        benchmark::ClobberMemory();
    }
    UseStagePowersForTesting(StagePowers::kChosen);
    ReportPerSample(state);
}

const std::vector<BYTE>& Tone16() {
    static const std::vector<BYTE> tone = ToneBuffer<int16_t>(EncodeSigned16);
    return tone;
}

const std::vector<BYTE>& ToneFloat() {
    static const std::vector<BYTE> tone = ToneBuffer<float>(EncodeFloat32);
    return tone;
}

void BM_Pcm8(benchmark::State& state) {
    static const std::vector<BYTE> tone = ToneBuffer<uint8_t>(EncodeUnsigned8);
    ProcessTone(state, WAVE_FORMAT_PCM, 1, tone);
}

void BM_Pcm16(benchmark::State& state) { ProcessTone(state, WAVE_FORMAT_PCM, 2, Tone16()); }

void BM_Pcm16Portable(benchmark::State& state) {
    ProcessTone(state, WAVE_FORMAT_PCM, 2, Tone16(), StagePowers::kPortable);
}

void BM_Pcm16IdentityPowers(benchmark::State& state) { ProcessTone(state, WAVE_FORMAT_PCM, 2, Tone16(), StagePowers::kIdentity); }

void BM_Pcm32(benchmark::State& state) {
    static const std::vector<BYTE> tone = ToneBuffer<int32_t>(EncodeSigned32);
    ProcessTone(state, WAVE_FORMAT_PCM, 4, tone);
}

void BM_Float32(benchmark::State& state) { ProcessTone(state, WAVE_FORMAT_IEEE_FLOAT, 4, ToneFloat()); }

void BM_Float32Portable(benchmark::State& state) {
    ProcessTone(state, WAVE_FORMAT_IEEE_FLOAT, 4, ToneFloat(), StagePowers::kPortable);
}

void BM_Float32IdentityPowers(benchmark::State& state) {
    ProcessTone(state, WAVE_FORMAT_IEEE_FLOAT, 4, ToneFloat(), StagePowers::kIdentity);
}

void BM_Float64(benchmark::State& state) {
    static const std::vector<BYTE> tone = ToneBuffer<double>(EncodeFloat64);
    ProcessTone(state, WAVE_FORMAT_IEEE_FLOAT, 8, tone);
}

// Two pows per sample on the stage's arguments 1 - t and 0.5 - t, with t formed from the
// previous sample's results, so that no call can start before the last one finished.
void BM_PowFloor(benchmark::State& state) {
    std::vector<double> tone(static_cast<size_t>(kSamples));
    for (int64_t i = 0; i < kSamples; ++i) tone[static_cast<size_t>(i)] = ToneSample(i, kHeldLevel);
    double carry = 1.0;
    for (auto _ : state) {
        for (double x : tone) {
            const double t = std::fabs(x * carry);
            const double rise = std::pow(1.0 - t, 64.0);
            const double cube = std::pow(0.5 - t, 3.0);
            carry = 1.0 + (rise * cube) * 1e-9;
        }
        benchmark::DoNotOptimize(carry);
    }
    ReportPerSample(state);
}

// On a shared machine the fastest repetition is the steadiest figure of what a buffer costs.
double Fastest(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

#define LUMORA_BENCHMARK(function) \
    BENCHMARK(function)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest)

LUMORA_BENCHMARK(BM_PowFloor);
LUMORA_BENCHMARK(BM_Pcm8);
LUMORA_BENCHMARK(BM_Pcm16);
LUMORA_BENCHMARK(BM_Pcm16Portable);
LUMORA_BENCHMARK(BM_Pcm16IdentityPowers);
LUMORA_BENCHMARK(BM_Pcm32);
LUMORA_BENCHMARK(BM_Float32);
LUMORA_BENCHMARK(BM_Float32Portable);
LUMORA_BENCHMARK(BM_Float32IdentityPowers);
LUMORA_BENCHMARK(BM_Float64);

// The console report, followed by each benchmark's time per sample relative to the floor:
// that of the fastest repetition when there are repetitions, else of the one run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "min") continue;
            const auto found = run.counters.find("per_sample");
            if (found != run.counters.end()) perSample[run.run_name.str()] = found->second.value * 1e9;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto floor = perSample.find("BM_PowFloor");
        if (floor == perSample.end() || floor->second <= 0.0) return;
        std::printf("\nTime per sample relative to BM_PowFloor:\n");
        for (const auto& [name, nanoseconds] : perSample) {
            std::printf("  %-24s %7.2f ns  %6.1f x realtime  %5.2f x floor\n", name.c_str(), nanoseconds,
                        1e9 / (nanoseconds * static_cast<double>(kSamples)), nanoseconds / floor->second);
        }
    }

private:
    std::map<std::string, double> perSample;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
