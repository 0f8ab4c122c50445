#include "platform/media/audio_file/audio_file_renderer.h"

extern "C" {
#include <libavutil/mathematics.h>
}

#include "platform/dshow/errors.h"
#include "platform/dshow/event_codes.h"
#include "platform/media/audio_file/detail/audio_file_writer.h"

HRESULT AudioFileRenderer::Create(AudioFileTarget target, ComPtr<AudioFileRenderer>* renderer) {
    if (renderer == nullptr || target.type == nullptr) return E_POINTER;
    auto* created = new AudioFileRenderer(std::move(target));
    IBaseFilter* filter = nullptr;
    const HRESULT result = created->InnerQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&filter));
    *renderer = ComPtr<AudioFileRenderer>::Adopt(SUCCEEDED(result) ? created : nullptr);
    return result;
}

AudioFileRenderer::AudioFileRenderer(AudioFileTarget target)
    : AudioRendererBase(CLSID_LumoraAudioFileRenderer), target(std::move(target)) {}

AudioFileRenderer::~AudioFileRenderer() = default;

HRESULT AudioFileRenderer::OpenSink() {
    PcmFormat connected;
    if (!ConnectedFormat(&connected)) return VFW_E_TYPE_NOT_ACCEPTED;
    CriticalSectionLock lock(receiveLock);
    // The descriptor holds one file: what was written before a stop cannot be taken back.
    if (started) return E_UNEXPECTED;
    started = true;
    device = DeviceFormatOf(connected);
    std::string reason;
    const HRESULT opened = AudioFileWriter::Open(target.descriptor, *target.type, device, target.tags, &writer, &reason);
    if (FAILED(opened)) {
        std::lock_guard<std::mutex> guard(failureLock);
        failure = reason;
        return opened;
    }
    sampleRate = device.sampleRate;
    UseSink(&sink, connected);
    return S_OK;
}

void AudioFileRenderer::CloseSink() {
    CriticalSectionLock receiving(receiveLock);
    if (!finished) writer.reset();
    UseSink(nullptr, PcmFormat{});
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
    summary.length = WrittenTime();
    if (writer) {
        summary.encoding = writer->Encoding();
        summary.peak = writer->Meter().Peak();
        summary.truePeak = writer->Meter().TruePeak();
        summary.loudness = writer->Meter().IntegratedLoudness();
    }
    return summary;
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

HRESULT AudioFileRenderer::WriteFrames(const uint8_t* samples, size_t size) {
    if (!writer || finished) return E_UNEXPECTED;
    const int frames = static_cast<int>(size / static_cast<size_t>(device.BytesPerFrame()));
    std::string reason;
    const HRESULT written = writer->Write(samples, frames, &reason);
    if (FAILED(written)) return Fail(written, reason);
    framesWritten += frames;
    return S_OK;
}

void AudioFileRenderer::Finish() {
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
