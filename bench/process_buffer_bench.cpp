// ProcessBuffer over one second of stereo 44.1 kHz audio in each sample layout, beside a
// floor loop that costs what the gain stage cannot avoid: two pow calls per sample whose
// arguments depend on the previous sample's results. Each benchmark reports ns_per_sample
// and x_realtime; at the end the time per sample of each layout is given as a ratio to the
// floor's.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "amplifier/buffer_processing.h"
#include "platform/dshow/wave_format.h"

namespace {

constexpr int32_t kChannels = 2;
constexpr int32_t kRate = 44100;
constexpr int64_t kSamples = int64_t{kChannels} * kRate;
// A 1 kHz tone at half of full scale: loud enough to be held below full scale, so that
// nearly every sample takes the two-pow path, like the floor.
constexpr double kAmplitude = 0.5;
constexpr double kTwoPi = 6.283185307179586;

double ToneSample(int64_t index) {
    const int64_t frame = index / kChannels;
    return kAmplitude * std::sin(kTwoPi * 1000.0 * static_cast<double>(frame) / kRate);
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
    // Rates divide by the measured time; inverted, they give time per unit.
    state.counters["ns_per_sample"] =
        benchmark::Counter(static_cast<double>(kSamples) * 1e-9,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["x_realtime"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}

void ProcessTone(benchmark::State& state, uint16_t formatTag, int32_t bytesPerSample, const std::vector<BYTE>& tone) {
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
    ReportPerSample(state);
}

void BM_Pcm8(benchmark::State& state) {
    static const std::vector<BYTE> tone = ToneBuffer<uint8_t>(EncodeUnsigned8);
    ProcessTone(state, WAVE_FORMAT_PCM, 1, tone);
}

void BM_Pcm16(benchmark::State& state) {
    static const std::vector<BYTE> tone = ToneBuffer<int16_t>(EncodeSigned16);
    ProcessTone(state, WAVE_FORMAT_PCM, 2, tone);
}

void BM_Pcm32(benchmark::State& state) {
    static const std::vector<BYTE> tone = ToneBuffer<int32_t>(EncodeSigned32);
    ProcessTone(state, WAVE_FORMAT_PCM, 4, tone);
}

void BM_Float32(benchmark::State& state) {
    static const std::vector<BYTE> tone = ToneBuffer<float>(EncodeFloat32);
    ProcessTone(state, WAVE_FORMAT_IEEE_FLOAT, 4, tone);
}

void BM_Float64(benchmark::State& state) {
    static const std::vector<BYTE> tone = ToneBuffer<double>(EncodeFloat64);
    ProcessTone(state, WAVE_FORMAT_IEEE_FLOAT, 8, tone);
}

// Two pows per sample on the stage's arguments 1 - t and 0.5 - t, with t formed from the
// previous sample's results, so that no call can start before the last one finished.
void BM_PowFloor(benchmark::State& state) {
    std::vector<double> tone(static_cast<size_t>(kSamples));
    for (int64_t i = 0; i < kSamples; ++i) tone[static_cast<size_t>(i)] = ToneSample(i);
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

BENCHMARK(BM_PowFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pcm8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pcm16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pcm32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Float32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Float64)->Unit(benchmark::kMillisecond);

// The console report, followed by each benchmark's time per sample relative to the floor.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto found = run.counters.find("ns_per_sample");
            if (found != run.counters.end()) perSample[run.benchmark_name()] = found->second.value;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto floor = perSample.find("BM_PowFloor");
        if (floor == perSample.end() || floor->second <= 0.0) return;
        std::printf("\nTime per sample relative to BM_PowFloor (%.2f ns):\n", floor->second);
        for (const auto& [name, nanoseconds] : perSample) {
            std::printf("  %-12s %7.2f ns  %5.2fx\n", name.c_str(), nanoseconds, nanoseconds / floor->second);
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
