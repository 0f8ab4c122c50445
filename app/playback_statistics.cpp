/*
 * Measures a running graph: loudness before and after the amplifier, its gain, the frame rate and
 * the dropped frames. The constructor looks the interfaces up once, and each figure whose source
 * is absent later reads as zero or as no sound. `input` marks the sound side as ready, and both
 * MeasureSound and the destructor go by it.
 */
#include "app/playback_statistics.h"

#include <cmath>

#include "platform/dshow/filter.h"
#include "platform/media/formats/pcm_format.h"

namespace {

// A read of the amplifier's copies: a tenth of a second of CD sound and more.
constexpr LONG kReadBytes = 64 * 1024;

// The first filter that offers the interface is taken; without one the result is empty and the
// dropped frames read 0.
ComPtr<IQualProp> VideoQualityOf(IGraphBuilder* graph) {
    ComPtr<IQualProp> quality;
    ComPtr<IEnumFilters> filters;
    if (graph == nullptr || FAILED(graph->EnumFilters(filters.Put()))) return quality;
    ComPtr<IBaseFilter> filter;
    while (!quality && filters->Next(1, filter.Put(), nullptr) == S_OK) filter.As(IID_IQualProp, &quality);
    return quality;
}

}  // namespace

PlaybackStatistics::PlaybackStatistics(IGraphBuilder* graph, IBaseFilter* amplifier) {
    if (graph != nullptr) graph->QueryInterface(IID_IBasicVideo, video.PutVoid());
    quality = VideoQualityOf(graph);
    if (amplifier == nullptr || FAILED(amplifier->QueryInterface(IID_IAmplifierMeter, meter.PutVoid()))) return;
    WAVEFORMATEX wave{};
    PcmFormat format;
    // Without a format that PcmFormat can express the meters are not made, and only the video
    // figures remain.
    if (meter->GetStreamFormat(&wave) != S_OK || !PcmFormatOfWaveFormat(wave, &format)) return;
    input = std::make_unique<LoudnessMeter>(format);
    output = std::make_unique<LoudnessMeter>(format);
    frameBytes = format.BytesPerFrame();
    inputBytes.resize(kReadBytes);
    outputBytes.resize(kReadBytes);
    // Comes last, when the meters and buffers are ready, so an early return above leaves nothing
    // to switch off.
    meter->KeepSamples(TRUE);
}

PlaybackStatistics::~PlaybackStatistics() {
    if (input) meter->KeepSamples(FALSE);
}

void PlaybackStatistics::Measure(PlaybackFigures* figures) {
    MeasureSound(figures);
    MeasureVideo(figures);
}

void PlaybackStatistics::MeasureSound(PlaybackFigures* figures) {
    figures->hasSound = static_cast<bool>(input);
    if (!input) return;
    LONG length = 0;
    // Reads until nothing is left, so the meters get all that was kept since the last call. One
    // length in bytes serves both buffers: with 4-byte frames, 65536 bytes are 16384 frames.
    while (SUCCEEDED(meter->ReadSamples(inputBytes.data(), outputBytes.data(), kReadBytes, &length)) && length > 0) {
        input->Add(inputBytes.data(), length / frameBytes);
        output->Add(outputBytes.data(), length / frameBytes);
    }
    double gain = 0.0;
    // Emptied first, so a gain that cannot be read does not leave the previous one standing. A
    // factor of 2 gives about 6.02 dB.
    figures->gainDecibels.reset();
    if (meter->GetGain(&gain) == S_OK) figures->gainDecibels = 20.0 * std::log10(gain);
    figures->inputLoudness = input->ShortTermLoudness();
    figures->outputLoudness = output->ShortTermLoudness();
    // A peak of 1.0 gives 0 dB and 0.5 about -6.02; a peak of zero gives minus infinity, which
    // whoever shows the figure must expect.
    figures->outputPeakDecibels = 20.0 * std::log10(output->RecentPeak());
}

void PlaybackStatistics::MeasureVideo(PlaybackFigures* figures) {
    REFTIME perFrame = 0.0;
    // The interface gives seconds per frame, so 0.04 becomes 25; the test for more than zero keeps
    // the division from yielding infinity.
    figures->framesPerSecond = video && SUCCEEDED(video->get_AvgTimePerFrame(&perFrame)) && perFrame > 0.0 ? 1.0 / perFrame : 0.0;
    int dropped = 0;
    figures->framesDropped = quality && SUCCEEDED(quality->get_FramesDroppedInRenderer(&dropped)) ? dropped : 0;
}
