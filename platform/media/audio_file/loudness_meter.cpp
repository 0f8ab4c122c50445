/*
 * Turns interleaved samples into running peaks and K-weighted energies, from which the loudness
 * figures are worked out on request. AddSamples scales each sample to full scale 1.0, filters it
 * with its channel's state and sums one energy per frame; EndSubBlock closes each tenth of a
 * second into the rings and the overlapping 400 ms blocks. Filters and true-peak detector carry
 * state across calls, so the sound must come in order; the getters leave that state alone and can
 * be called between calls of Add.
 */
#include "platform/media/audio_file/loudness_meter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kShelfHz = 1681.974450955533;
constexpr double kAbsoluteGate = -70.0;
constexpr double kRelativeGate = -10.0;

double LoudnessOf(double energy) { return -0.691 + 10.0 * std::log10(energy); }

double WeightOf(AVChannel channel) {
    switch (channel) {
    case AV_CHAN_LOW_FREQUENCY:
    case AV_CHAN_LOW_FREQUENCY_2: return 0.0;
    case AV_CHAN_SIDE_LEFT:
    case AV_CHAN_SIDE_RIGHT:
    case AV_CHAN_BACK_LEFT:
    case AV_CHAN_BACK_RIGHT: return 1.41;
    default: return 1.0;
    }
}

// Integers are divided by the magnitude of their most negative value, so none exceeds 1: a byte of
// 0 gives -1.0, 128 gives 0 and 255 gives 0.992.
double ToUnit(uint8_t value) { return (value - 128) / 128.0; }
double ToUnit(int16_t value) { return value / 32768.0; }
double ToUnit(int32_t value) { return value / 2147483648.0; }
double ToUnit(float value) { return value; }
double ToUnit(double value) { return value; }

}  // namespace

// The K-weighting filters for any rate, from their analogue prototypes by the bilinear
// transform: a high shelf of +4 dB above about 1.7 kHz, then a high-pass at 38 Hz.
LoudnessMeter::LoudnessMeter(const PcmFormat& pcm)
    : format(pcm.sampleFormat), sampleRate(pcm.sampleRate), weighable(sampleRate > 2.0 * kShelfHz), truePeaks(pcm.channels),
      frameSamples(static_cast<size_t>(pcm.channels)) {
    // The tangent pre-warps the corner, so that the bilinear transform puts it at kShelfHz
    // whatever the rate. That holds only for a corner below half the rate; otherwise the
    // coefficients mean nothing, and `weighable` keeps them from being used.
    double k = std::tan(kPi * kShelfHz / sampleRate);
    double q = 0.7071752369554196;
    const double vh = std::pow(10.0, 3.999843853973347 / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1.0 + k / q + k * k;
    shelf = {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
             2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    k = std::tan(kPi * 38.13547087602444 / sampleRate);
    q = 0.5003270373238773;
    a0 = 1.0 + k / q + k * k;
    highPass = {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
    const AVChannelLayout layout = ChannelLayoutOf(pcm);
    channels.resize(static_cast<size_t>(pcm.channels));
    for (int i = 0; i < pcm.channels; ++i) {
        channels[static_cast<size_t>(i)].weight = WeightOf(av_channel_layout_channel_from_index(&layout, static_cast<unsigned>(i)));
    }
}

// Two second-order sections in series: the shelf's output y is the high-pass's input. Only the
// state passed in changes, so each channel needs its own.
double LoudnessMeter::Weighted(ChannelState& c, double x) const {
    const double y = shelf.b0 * x + shelf.b1 * c.x1 + shelf.b2 * c.x2 - shelf.a1 * c.y1 - shelf.a2 * c.y2;
    c.x2 = c.x1;
    c.x1 = x;
    c.y2 = c.y1;
    c.y1 = y;
    const double z = highPass.b0 * y + highPass.b1 * c.u1 + highPass.b2 * c.u2 - highPass.a1 * c.v1 - highPass.a2 * c.v2;
    c.u2 = c.u1;
    c.u1 = y;
    c.v2 = c.v1;
    c.v1 = z;
    return z;
}

void LoudnessMeter::Add(const uint8_t* data, int frames) {
    switch (format) {
    case AV_SAMPLE_FMT_U8: AddSamples<uint8_t>(data, frames); break;
    case AV_SAMPLE_FMT_S16: AddSamples<int16_t>(data, frames); break;
    case AV_SAMPLE_FMT_S32: AddSamples<int32_t>(data, frames); break;
    case AV_SAMPLE_FMT_DBL: AddSamples<double>(data, frames); break;
    default: AddSamples<float>(data, frames); break;
    }
}

template <class Sample>
void LoudnessMeter::AddSamples(const uint8_t* data, int frames) {
    const size_t count = channels.size();
    for (int frame = 0; frame < frames; ++frame) {
        double energy = 0.0;
        for (size_t i = 0; i < count; ++i) {
            Sample raw;
            std::memcpy(&raw, data + (static_cast<size_t>(frame) * count + i) * sizeof raw, sizeof raw);
            const double x = ToUnit(raw);
            quarterPeak = std::max(quarterPeak, std::fabs(x));
            frameSamples[i] = static_cast<float>(x);
            if (weighable) {
                const double z = Weighted(channels[i], x);
                energy += channels[i].weight * z * z;
            }
        }
        // The detector answers for the frame kDelay before this one, so the newest frames are
        // still inside it when Add returns; TruePeak brings them out.
        truePeak = std::max(truePeak, truePeaks.Next(frameSamples.data()));
        quarterEnergy += energy;
        ++quarterFrames;
        ++framesSeen;
        // Quarter boundaries fall on whole frames nearest below each tenth of a second.
        if (framesSeen == (quarterCount + 1) * sampleRate / 10) EndSubBlock();
    }
}

void LoudnessMeter::EndSubBlock() {
    // Divided by the frames counted, since quarters can differ by one: at 11025 Hz they end at
    // frames 1102, 2205 and 3307, and so hold 1102, 1103 and 1102.
    const double quarterMean = quarterEnergy / static_cast<double>(quarterFrames);
    recentEnergies[static_cast<size_t>(quarterCount) % recentEnergies.size()] = quarterMean;
    recentPeaks[static_cast<size_t>(quarterCount) % recentPeaks.size()] = quarterPeak;
    peak = std::max(peak, quarterPeak);
    quarterPeak = 0.0;
    // `quarterCount` does not include this quarter yet, so 3 means this is the fourth and the
    // first block is complete. From then on each quarter adds an entry, 36000 an hour, all kept
    // because the relative gate depends on the whole sound.
    if (quarterCount >= 3) blocks.push_back((quarters[0] + quarters[1] + quarters[2] + quarterMean) / 4.0);
    quarters[0] = quarters[1];
    quarters[1] = quarters[2];
    quarters[2] = quarterMean;
    ++quarterCount;
    quarterEnergy = 0.0;
    quarterFrames = 0;
}

std::optional<double> LoudnessMeter::ShortTermLoudness() const {
    if (!weighable || quarterCount < static_cast<int64_t>(recentEnergies.size())) return std::nullopt;
    double sum = 0.0;
    for (const double energy : recentEnergies) sum += energy;
    return LoudnessOf(sum / static_cast<double>(recentEnergies.size()));
}

// The ring's quarters not yet measured hold 0, which no magnitude is below.
double LoudnessMeter::RecentPeak() const {
    return std::max(quarterPeak, *std::max_element(recentPeaks.begin(), recentPeaks.end()));
}

double LoudnessMeter::TruePeak() const {
    // The silence goes through a copy, so that the detector's real history stays as it is and Add
    // can go on afterwards.
    TruePeakDetector tail = truePeaks;
    const std::vector<float> silence(frameSamples.size(), 0.0f);
    float found = truePeak;
    for (int i = 0; i < TruePeakDetector::kDelay; ++i) found = std::max(found, tail.Next(silence.data()));
    return std::max(static_cast<double>(found), Peak());
}

std::optional<double> LoudnessMeter::IntegratedLoudness() const {
    if (!weighable) return std::nullopt;
    const double absoluteEnergy = std::pow(10.0, (kAbsoluteGate + 0.691) / 10.0);
    double sum = 0.0;
    size_t count = 0;
    for (const double block : blocks) {
        if (block > absoluteEnergy) {
            sum += block;
            ++count;
        }
    }
    if (count == 0) return std::nullopt;
    // Blocks at -20, -20 and -40 LUFS average -21.7, which puts the gate at -31.7: the last is
    // dropped and the result is -20. The loudest block is never below the mean, so at least one
    // passes and the final count is above 0.
    const double relativeEnergy = sum / static_cast<double>(count) * std::pow(10.0, kRelativeGate / 10.0);
    sum = 0.0;
    count = 0;
    for (const double block : blocks) {
        if (block > absoluteEnergy && block > relativeEnergy) {
            sum += block;
            ++count;
        }
    }
    return LoudnessOf(sum / static_cast<double>(count));
}
