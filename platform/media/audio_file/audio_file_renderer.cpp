#include "platform/media/audio_file/audio_file_renderer.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/mathematics.h>
}

#include "platform/com/wide_string.h"
#include "platform/dshow/errors.h"
#include "platform/dshow/event_codes.h"
#include "platform/media/audio_file/detail/audio_file_renderer_input.h"
#include "platform/media/audio_file/detail/audio_file_writer.h"
#include "platform/media/audio_file/detail/loudness_meter.h"

HRESULT AudioFileRenderer::Create(AudioFileTarget target, ComPtr<AudioFileRenderer>* renderer) {
    if (renderer == nullptr || target.type == nullptr) return E_POINTER;
    auto* created = new AudioFileRenderer(std::move(target));
    IBaseFilter* filter = nullptr;
    const HRESULT result = created->InnerQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&filter));
    *renderer = ComPtr<AudioFileRenderer>::Adopt(SUCCEEDED(result) ? created : nullptr);
    return result;
}

AudioFileRenderer::AudioFileRenderer(AudioFileTarget target)
    : FilterBase(nullptr, &filterLock, CLSID_LumoraAudioFileRenderer), target(std::move(target)),
      input(std::make_unique<AudioFileRendererInput>(this, &filterLock)) {}

AudioFileRenderer::~AudioFileRenderer() = default;

PinBase* AudioFileRenderer::PinAt(int index) { return index == 0 ? input.get() : nullptr; }

HRESULT AudioFileRenderer::FindPin(LPCWSTR id, IPin** pin) {
    if (id == nullptr || pin == nullptr) return E_POINTER;
    *pin = nullptr;
    if (lstrcmpW(id, u"In") != 0) return VFW_E_NOT_FOUND;
    *pin = input.get();
    input->AddRef();
    return S_OK;
}

HRESULT AudioFileRenderer::OpenWriter() {
    PcmFormat connected;
    if (!PcmFormatOfMediaType(input->MediaType(), &connected)) return VFW_E_TYPE_NOT_ACCEPTED;
    CriticalSectionLock lock(receiveLock);
    // The descriptor holds one file: what was written before a stop cannot be taken back.
    if (started) return E_UNEXPECTED;
    started = true;
    format = connected;
    const PcmFormat device = DeviceFormatOf(format);
    std::string reason;
    const HRESULT opened = AudioFileWriter::Open(target.descriptor, *target.type, device, target.tags, &writer, &reason);
    if (FAILED(opened)) {
        std::lock_guard<std::mutex> guard(failureLock);
        failure = reason;
        return opened;
    }
    meter = std::make_unique<LoudnessMeter>(device);
    // The device's silence: unsigned 8-bit sound is silent at its middle value.
    constexpr int kSilenceFrames = 4096;
    silence.assign(static_cast<size_t>(kSilenceFrames) * static_cast<size_t>(device.BytesPerFrame()),
                   device.sampleFormat == AV_SAMPLE_FMT_U8 ? 0x80 : 0x00);
    timeline = AudioTimeline(format.sampleRate);
    sampleRate = format.sampleRate;
    return S_OK;
}

HRESULT AudioFileRenderer::Pause() {
    CriticalSectionLock lock(filterLock);
    if (state.load() == State_Paused) return S_OK;
    if (state.load() == State_Stopped && input->IsConnected()) RETURN_IF_FAILED(OpenWriter());
    return BasePause();
}

HRESULT AudioFileRenderer::Stop() {
    CriticalSectionLock lock(filterLock);
    if (state.load() == State_Stopped) return S_OK;
    // Decommitting fails the upstream filter's buffer requests, so no new sample comes.
    if (input->IsConnected()) input->Deactivate();
    {
        CriticalSectionLock receiving(receiveLock);
        if (!finished) writer.reset();
    }
    state = State_Stopped;
    return S_OK;
}

REFERENCE_TIME AudioFileRenderer::WrittenTime() const {
    const int rate = sampleRate.load();
    return rate > 0 ? av_rescale(framesWritten.load(), UNITS, rate) : 0;
}

std::string AudioFileRenderer::Failure() {
    std::lock_guard<std::mutex> guard(failureLock);
    return failure;
}

AudioFileSummary AudioFileRenderer::Summary() {
    CriticalSectionLock lock(receiveLock);
    AudioFileSummary summary;
    if (writer) summary.encoding = writer->Encoding();
    summary.length = WrittenTime();
    if (meter) {
        summary.peak = meter->Peak();
        summary.loudness = meter->IntegratedLoudness();
    }
    return summary;
}

// The device plays 64-bit float as 32-bit float; the file gets the same.
const uint8_t* AudioFileRenderer::DeviceSamples(const BYTE* data, int frames) {
    if (format.sampleFormat != AV_SAMPLE_FMT_DBL) return data;
    const size_t count = static_cast<size_t>(frames) * static_cast<size_t>(format.channels);
    if (narrowed.size() < count * sizeof(float)) narrowed.resize(count * sizeof(float));
    for (size_t i = 0; i < count; ++i) {
        double wide;
        std::memcpy(&wide, data + i * sizeof wide, sizeof wide);
        const auto narrow = static_cast<float>(wide);
        std::memcpy(narrowed.data() + i * sizeof narrow, &narrow, sizeof narrow);
    }
    return narrowed.data();
}

HRESULT AudioFileRenderer::Fail(HRESULT result, const std::string& reason) {
    writer.reset();
    {
        std::lock_guard<std::mutex> guard(failureLock);
        if (failure.empty()) failure = reason;
    }
    RaiseGraphEvent(EC_ERRORABORT, result, 0);
    return result;
}

// A sample goes where the device's renderer would queue it: after the silence its time asks
// for, without the frames that overlap what was written before.
HRESULT AudioFileRenderer::Write(IMediaSample* sample) {
    if (!writer || finished) return E_UNEXPECTED;
    BYTE* data = nullptr;
    if (FAILED(sample->GetPointer(&data))) return S_OK;
    const LONG length = sample->GetActualDataLength();
    const int frames = length > 0 ? length / format.BytesPerFrame() : 0;
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    AudioTimeline::Placement placed;
    // An empty sample with a time is a step into a gap: it brings the silence up to it.
    if (SUCCEEDED(sample->GetTime(&start, &stop))) {
        placed = timeline.Place(start, frames);
    } else {
        timeline.Follow(frames);
    }
    RETURN_IF_FAILED(WriteSilence(placed.silenceFrames));
    if (placed.skipFrames == frames) return S_OK;
    const auto skip = static_cast<int>(placed.skipFrames);
    return WriteFrames(DeviceSamples(data + static_cast<ptrdiff_t>(skip) * format.BytesPerFrame(), frames - skip), frames - skip);
}

HRESULT AudioFileRenderer::WriteSilence(int64_t frames) {
    const int runFrames = static_cast<int>(silence.size() / static_cast<size_t>(DeviceFormatOf(format).BytesPerFrame()));
    while (frames > 0) {
        const auto run = static_cast<int>(std::min<int64_t>(frames, runFrames));
        RETURN_IF_FAILED(WriteFrames(silence.data(), run));
        frames -= run;
    }
    return S_OK;
}

HRESULT AudioFileRenderer::WriteFrames(const uint8_t* samples, int frames) {
    meter->Add(samples, frames);
    std::string reason;
    const HRESULT written = writer->Write(samples, frames, &reason);
    if (FAILED(written)) return Fail(written, reason);
    framesWritten += frames;
    return S_OK;
}

void AudioFileRenderer::EndOfStream() {
    if (!writer || finished) return;
    std::string reason;
    const HRESULT ended = writer->Finish(&reason);
    if (FAILED(ended)) {
        Fail(ended, reason);
        return;
    }
    finished = true;
    RaiseGraphEvent(EC_COMPLETE, S_OK, 0);
}
