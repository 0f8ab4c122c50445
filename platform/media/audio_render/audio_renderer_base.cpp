/*
 * Takes samples from one input pin and writes them to a sink, with silence put before them or
 * frames cut from their start as their times require. The derived renderer attaches the sink
 * through UseSink, which starts a fresh timeline. Render then asks that timeline for a placement,
 * writes the silence, converts what is left of the sample and writes that. Graph thread calls hold
 * filterLock and streaming work holds receiveLock; where both are needed, filterLock is taken
 * first.
 */
#include "platform/media/audio_render/audio_renderer_base.h"

#include <algorithm>

#include "platform/dshow/event_codes.h"
#include "platform/media/audio_render/detail/audio_renderer_input.h"
#include "platform/media/samples/single_pin.h"

namespace {

// A flush that turned samples away ends the sample, not the stream.
HRESULT Delivered(HRESULT written) { return written == S_FALSE ? S_OK : written; }

}  // namespace

AudioRendererBase::AudioRendererBase(REFCLSID classId)
    : FilterBase(nullptr, &filterLock, classId), input(std::make_unique<AudioRendererInput>(this, &filterLock)) {}

// Defined here because the header only declares AudioRendererInput, and the unique_ptr needs the
// whole type to delete it.
AudioRendererBase::~AudioRendererBase() = default;

PinBase* AudioRendererBase::PinAt(int index) { return index == 0 ? input.get() : nullptr; }

HRESULT AudioRendererBase::FindPin(LPCWSTR id, IPin** pin) { return FindSinglePin(input.get(), id, pin); }

bool AudioRendererBase::ConnectedFormat(PcmFormat* format) const { return PcmFormatOfMediaType(input->MediaType(), format); }

void AudioRendererBase::UseSink(AudioSink* used, const PcmFormat& connected) {
    sink = used;
    samples = DeviceSamples(connected);
    timeline = AudioTimeline(connected.sampleRate);
    segmentFirstFrame = 0;
    // Counts bytes as they arrive, not as the device takes them: 64-bit float stereo has 16 here
    // and 8 in samples.Format().
    frameBytes = connected.BytesPerFrame();
}

HRESULT AudioRendererBase::Pause() {
    CriticalSectionLock lock(filterLock);
    if (state.load() == State_Paused) return S_OK;
    if (state.load() == State_Stopped && input->IsConnected()) RETURN_IF_FAILED(OpenSink());
    if (sink != nullptr) sink->Pause();
    return BasePause();
}

HRESULT AudioRendererBase::Run(REFERENCE_TIME start) {
    CriticalSectionLock lock(filterLock);
    RETURN_IF_FAILED(FilterBase::Run(start));
    if (sink != nullptr) sink->Start();
    return S_OK;
}

HRESULT AudioRendererBase::Stop() {
    CriticalSectionLock lock(filterLock);
    if (state.load() == State_Stopped) return S_OK;
    // Decommitting fails the upstream filter's buffer requests, so no new sample comes.
    if (input->IsConnected()) input->Deactivate();
    CloseSink();
    state = State_Stopped;
    return S_OK;
}

HRESULT AudioRendererBase::Render(IMediaSample* sample) {
    BYTE* data = nullptr;
    if (sink == nullptr || FAILED(sample->GetPointer(&data))) return S_OK;
    const LONG length = sample->GetActualDataLength();
    const int64_t frames = length > 0 ? length / frameBytes : 0;
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    AudioTimeline::Placement placed;
    // An empty sample with a time is a step into a gap: it brings the silence up to it.
    if (SUCCEEDED(sample->GetTime(&start, &stop))) {
        placed = timeline.Place(start, frames);
    } else {
        timeline.Follow(frames);
    }
    const HRESULT silent = WriteSilence(placed.silenceFrames);
    // Silence turned away by a flush ends the sample here too. Equal counts mean nothing is left
    // to play: an empty sample (0 of 0) or one wholly overlapped.
    if (silent != S_OK || placed.skipFrames == frames) return Delivered(silent);
    const int64_t kept = frames - placed.skipFrames;
    // The skip is in input bytes, the write in device bytes. For 1024 frames of 64-bit float
    // stereo with 24 skipped, reading starts at byte 384 and 1000 * 8 = 8000 bytes are written.
    const uint8_t* device = samples.Of(data + placed.skipFrames * frameBytes, kept);
    return Delivered(sink->Write(device, static_cast<size_t>(kept * samples.Format().BytesPerFrame())));
}

// Repeats one silent run: 10000 frames go as 4096, 4096 and 1808. S_FALSE is returned as it is, so
// that Render drops the rest of the sample.
HRESULT AudioRendererBase::WriteSilence(int64_t frames) {
    const auto deviceFrameBytes = static_cast<size_t>(samples.Format().BytesPerFrame());
    while (frames > 0) {
        const int64_t run = std::min(frames, samples.SilenceFrames());
        const HRESULT written = sink->Write(samples.Silence(), static_cast<size_t>(run) * deviceFrameBytes);
        if (written != S_OK) return written;
        frames -= run;
    }
    return S_OK;
}

void AudioRendererBase::EndOfStream() {
    if (sink != nullptr) {
        sink->EndOfStream();
    } else {
        RaiseGraphEvent(EC_COMPLETE, S_OK, 0);
    }
}

void AudioRendererBase::NewSegment() {
    CriticalSectionLock streaming(receiveLock);
    if (sink == nullptr) return;
    timeline.Reset();
    segmentFirstFrame = sink->FramesTaken();
}

void AudioRendererBase::BeginFlush() {
    CriticalSectionLock lock(filterLock);
    // Does not take receiveLock: the streaming thread may hold it while Write waits for room, and
    // this call is what turns that write away.
    if (sink != nullptr) sink->BeginFlush();
}

void AudioRendererBase::EndFlush() {
    CriticalSectionLock lock(filterLock);
    if (sink == nullptr) return;
    {
        // The queue is empty: what the sink took is what stays of the segment.
        CriticalSectionLock streaming(receiveLock);
        // With 48000 frames taken at the segment's start and 72000 now, 24000 are kept.
        timeline.Rejoin(sink->FramesTaken() - segmentFirstFrame);
    }
    // Comes after the rejoin, so that no write is taken at a place reckoned from frames the flush
    // dropped.
    sink->EndFlush();
}
