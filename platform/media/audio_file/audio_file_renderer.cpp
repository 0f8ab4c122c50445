/*
 * Connects the renderer base to a sound file. OpenSink opens the file and wraps it in a queued
 * writer, FileSink forwards samples, flushes and the end of the stream to that writer, and the
 * writer's callbacks return as Fail and Finished, which raise the graph events. OpenSink and
 * CloseSink change writer under receiveLock; the failure text has a lock of its own, and what the
 * writer's thread updates for others to poll is atomic.
 */
#include "platform/media/audio_file/audio_file_renderer.h"

extern "C" {
#include <libavutil/mathematics.h>
}

#include "platform/dshow/errors.h"
#include "platform/dshow/event_codes.h"
#include "platform/media/audio_file/detail/audio_file_writer.h"
#include "platform/media/audio_file/detail/queued_file_writer.h"

HRESULT AudioFileRenderer::Create(AudioFileTarget target, ComPtr<AudioFileRenderer>* renderer) {
    if (renderer == nullptr || target.type == nullptr) return E_POINTER;
    auto* created = new AudioFileRenderer(std::move(target));
    IBaseFilter* filter = nullptr;
    // The reference this query adds is the one Adopt takes over, so filter is not released here.
    const HRESULT result = created->InnerQueryInterface(IID_IBaseFilter, reinterpret_cast<void**>(&filter));
    *renderer = ComPtr<AudioFileRenderer>::Adopt(SUCCEEDED(result) ? created : nullptr);
    return result;
}

AudioFileRenderer::AudioFileRenderer(AudioFileTarget target)
    : AudioRendererBase(CLSID_LumoraAudioFileRenderer), target(std::move(target)) {}

// The writer's thread calls back into the renderer: it ends before anything it uses goes.
AudioFileRenderer::~AudioFileRenderer() { writer.reset(); }

HRESULT AudioFileRenderer::OpenSink() {
    PcmFormat connected;
    if (!ConnectedFormat(&connected)) return VFW_E_TYPE_NOT_ACCEPTED;
    CriticalSectionLock lock(receiveLock);
    // The descriptor holds one file: what was written before a stop cannot be taken back.
    if (started) return E_UNEXPECTED;
    // Set before the file is opened, so a failed open also uses up the one attempt.
    started = true;
    device = DeviceFormatOf(connected);
    std::string reason;
    std::unique_ptr<AudioFileWriter> file;
    const HRESULT opened = AudioFileWriter::Open(target.descriptor, *target.type, device, target.tags, &file, &reason);
    if (FAILED(opened)) {
        std::lock_guard<std::mutex> guard(failureLock);
        failure = reason;
        return opened;
    }
    writer = std::make_unique<QueuedFileWriter>(
        std::move(file), device.BytesPerFrame(), device.sampleRate, &framesWritten,
        [this](HRESULT result, const std::string& why) { Fail(result, why); }, [this] { Finished(); });
    sampleRate = device.sampleRate;
    UseSink(&sink, connected);
    return S_OK;
}

void AudioFileRenderer::CloseSink() {
    CriticalSectionLock receiving(receiveLock);
    // A finished file keeps its writer, so Summary can still read the meter after a stop.
    if (!finished) writer.reset();
    UseSink(nullptr, PcmFormat{});
}

REFERENCE_TIME AudioFileRenderer::WrittenTime() const {
    // The rate is 0 until OpenSink has stored it, and must not reach the division. At 48000 Hz,
    // 96000 frames give 2 × UNITS, two seconds.
    const int rate = sampleRate.load();
    return rate > 0 ? av_rescale(framesWritten.load(), UNITS, rate) : 0;
}

std::string AudioFileRenderer::Failure() {
    std::lock_guard<std::mutex> guard(failureLock);
    return failure;
}

AudioFileSummary AudioFileRenderer::Summary() {
    // Keeps CloseSink from dropping the writer while its meter is being read.
    CriticalSectionLock lock(receiveLock);
    AudioFileSummary summary;
    summary.length = WrittenTime();
    if (!writer) return summary;
    writer->WithWriter([&](const AudioFileWriter* file) {
        if (file == nullptr) return;
        summary.encoding = file->Encoding();
        summary.peak = file->Meter().Peak();
        summary.truePeak = file->Meter().TruePeak();
        summary.loudness = file->Meter().IntegratedLoudness();
    });
    return summary;
}

void AudioFileRenderer::Fail(HRESULT result, const std::string& reason) {
    {
        std::lock_guard<std::mutex> guard(failureLock);
        // The first reason wins over later ones. The lock is released before the event is raised,
        // so a handler may call Failure.
        if (failure.empty()) failure = reason;
    }
    RaiseGraphEvent(EC_ERRORABORT, result, 0);
}

void AudioFileRenderer::Finished() {
    // Set before the event goes out: a stop made in answer to EC_COMPLETE must find it, or
    // CloseSink would drop the writer.
    finished = true;
    RaiseGraphEvent(EC_COMPLETE, S_OK, 0);
}

HRESULT AudioFileRenderer::WriteFrames(const uint8_t* samples, size_t size) {
    if (!writer || finished) return E_UNEXPECTED;
    return writer->Write(samples, size);
}

void AudioFileRenderer::Finish() {
    if (writer && !finished) writer->Finish();
}

// Flushes do not take receiveLock, which the streaming thread may hold while it waits for room in
// the queue. They come on the graph thread, the same one that makes and drops the writer.
void AudioFileRenderer::FileSink::BeginFlush() {
    if (renderer.writer) renderer.writer->BeginFlush();
}

void AudioFileRenderer::FileSink::EndFlush() {
    if (renderer.writer) renderer.writer->EndFlush();
}

int64_t AudioFileRenderer::FileSink::FramesTaken() { return renderer.writer ? renderer.writer->FramesKept() : 0; }
